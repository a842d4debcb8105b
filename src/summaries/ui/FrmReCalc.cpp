/*
 * Runs a tree recalculation inside a modal dialog. TReCalcRunner builds a new form for each run,
 * hands it the tree and the arguments and shows it; the form's Execute then passes the form itself
 * to m_run as the progress sink. The outcome is read from Failed() once the modal call has
 * returned.
 */
#include "summaries/ui/FrmReCalc.h"

#include <QCoreApplication>

namespace zq {

TFrmReCalc::TFrmReCalc(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner)
    : TFrmRunOnShow(owner, QStringLiteral("再計算"),
                    QStringLiteral("再計算しています、しばらくお待ち下さい。"))
    , m_run(db, editors)
{
    setObjectName(QStringLiteral("FrmReCalc"));
    m_run.EditorOwner = this;
}

void TFrmReCalc::Setup(TVstDisp *tree, TVstNode *node, int mode, TSimlAnsList *data, bool linkFlag,
                       std::optional<std::vector<const TLsObj *>> sheetFilter)
{
    m_run.Setup(tree, node, mode, data, linkFlag, std::move(sheetFilter));
}

void TFrmReCalc::Execute()
{
    m_run.Run(*this);
}

void TFrmReCalc::ProcessMessages()
{
    // Repaints go through while mouse and keyboard input is held back, so no other command can be
    // started by the user in mid-run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TReCalcRunner::RunRecalc(TVstNode *node, int mode, bool autoSelect)
{
    return Run(node, mode, nullptr, autoSelect);
}

bool TReCalcRunner::RunSimulationRecalc(TSimlAnsList &answers)
{
    return Run(nullptr, 1, &answers, false);
}

bool TReCalcRunner::Run(TVstNode *node, int mode, TSimlAnsList *data, bool autoSelect)
{
    TFrmReCalc form(m_db, m_editors, m_owner);
    form.Setup(&m_tree, node, mode, data, autoSelect);
    form.ShowModal(m_owner);
    return !form.Failed();
}

} // namespace zq
