// The 設計数量総括表's own print-outs: printed, previewed and written to Excel by the hidden
// quantity summary editor set up on the same tree, node and sheet after the quantities were
// transferred; in the cost views the print command opens the cost print dialog.
#include "costcalc/costsheet/ui/FrmSethubi.h"

#include "foundation/CommandGuard.h"
#include "output/ui/FrmPrn.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmTenki.h"

namespace zq::costsheet {

void TFrmSethubi::ConnectPrintCommands()
{
    const std::pair<QAction *, void (TFrmSethubi::*)()> commands[] = {
        {MIPrint, &TFrmSethubi::MIPrintClick}, {TBPrint, &TFrmSethubi::MIPrintClick},
        {MIView, &TFrmSethubi::MIViewClick},   {TBView, &TFrmSethubi::MIViewClick},
        {MIExcel, &TFrmSethubi::MIExcelClick}, {TBExcel, &TFrmSethubi::MIExcelClick}};
    for (const auto &[item, handler] : commands) {
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, handler);
    }
}

void TFrmSethubi::MIPrintClick()
{
    if (CostMode != cmSummary)
        RunCommand(sbSekPaPrn);
    else
        SummaryOutput(&TFrmDesign::PrintSheet);
}

void TFrmSethubi::MIViewClick()
{
    SummaryOutput(&TFrmDesign::PreviewSheet);
}

void TFrmSethubi::MIExcelClick()
{
    SummaryOutput(&TFrmDesign::ExportSheet);
}

void TFrmSethubi::SummaryOutput(void (TFrmDesign::*command)())
{
    // The summary editor's command takes the guard; while another holds it nothing happens.
    if (CostMode != cmSummary || !m_tree || CommandGuard().IsSet())
        return;
    RunQuantityTransfer(m_db, *m_tree, this);
    if (!m_sumForm)
        m_sumForm = std::make_unique<TFrmSumA>(m_db, this);
    m_sumForm->SetupSheet(*m_tree, FNode, FLsObj ? FLsObj : &FLsData);
    // Its preview is this window's: the same icon, and help, web page and version from here.
    TFrmPrn &preview = m_sumForm->PreviewForm();
    preview.setWindowIcon(windowIcon());
    preview.HookHelpItems(
        this, [this] { MITopicClick(); }, [this] { MIMorlaWebClick(); },
        [this] { MIVersionClick(); });
    (m_sumForm.get()->*command)();
}

} // namespace zq::costsheet
