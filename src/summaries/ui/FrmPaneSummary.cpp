#include "summaries/ui/FrmPaneSummary.h"

#include "controls/TrNodeRules.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace zq {

TFrmPaneSummary::TFrmPaneSummary(TDbZQ &db, const QString &caption, const QString &topic,
                                 QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
    , m_caption(caption)
    , m_topic(topic)
{
    Pane = new TTreePane(*this);
    PaneDisp = std::make_unique<TVstDisp>(Pane->View(), db);
    Pane->SetDisp(*PaneDisp);
    Pane->RowOfNode = [this](const TVstNode *node) { return RowOfNode(node); };
    Pane->NodeOfRow = [this](int row) { return NodeOfRow(row); };
}

TFrmPaneSummary::~TFrmPaneSummary()
{
    DesignBook->Clear();
    RowNodes.clear();
    Pane->View().Clear();
}

int TFrmPaneSummary::FirstRow() const
{
    const TSheet *work = WorkGrid()->Sheet();
    return work ? work->FirstDataRow() : 1;
}

TVstNode *TFrmPaneSummary::NodeOfRow(int row) const
{
    const int i = row - FirstRow();
    return i >= 0 && i < int(RowNodes.size()) ? RowNodes[size_t(i)] : nullptr;
}

int TFrmPaneSummary::RowOfNode(const TVstNode *node) const
{
    if (!node)
        return -1;
    for (size_t i = 0; i < RowNodes.size(); ++i)
        if (RowNodes[i] == node)
            return FirstRow() + int(i);
    return -1;
}

void TFrmPaneSummary::SetupProperties()
{
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PaneSummaryPageRow(i));
        SetCellItem(i, SummaryCellRow(i));
    }
    ApplyColors(DesignBook);
}

void TFrmPaneSummary::ClearPaneNodes()
{
    RowNodes.clear();
    Pane->View().Clear();
}

TVstNode *TFrmPaneSummary::ClearPane(const TVstDisp &tree, qint16 level)
{
    ClearPaneNodes();
    auto root = NewTrObj(level);
    if (const TTrObj *first = tree.Record(tree.FirstNode())) {
        root->TrCode = first->TrCode;
        root->TrNam = first->TrNam;
        root->TrKika = first->TrKika;
        root->TrTani = first->TrTani;
        root->TrHonFutai = first->TrHonFutai;
        root->TrStd = first->TrStd;
        root->TrSpc = first->TrSpc;
    }
    root->TrISlt = 1;
    return PaneDisp->InsertNode(nullptr, amAddChildLast, std::move(root));
}

TVstNode *TFrmPaneSummary::AddPaneNode(TVstNode *parent, std::unique_ptr<TTrObj> record)
{
    record->TrISlt = 1;
    return PaneDisp->InsertNode(parent, amAddChildLast, std::move(record));
}

void TFrmPaneSummary::FinishPane()
{
    TVstView &view = Pane->View();
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    Pane->RefreshNodes(work && work->RenkeiKubn != 0);
    view.Expand(nullptr, true);
    if (TVstNode *first = view.GetFirst())
        view.SelectNodes({first}, true, false);
}

void TFrmPaneSummary::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    for (QAction *item : {MIInsert, MISelectAll, N_AfterInsert, PMInsert, PMSelectAll})
        if (item)
            item->setVisible(false);
    if (Pane)
        Pane->ApplyMode(!value);
}

void TFrmPaneSummary::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(m_caption);
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        if (HeadValues[hiKoji])
            HeadValues[hiKoji]->setText(
                WrapTextLines(work->KojiName, 30, 3, true, QStringLiteral("\r\n")));
        if (HeadValues[hiJigo])
            HeadValues[hiJigo]->setText(work->KojiJigo);
        if (HeadValues[hiKubn])
            HeadValues[hiKubn]->setText(work->KojiKubnName);
    }
    // The pane's title stands level with the grid's first row.
    if (WorkGrid()->RowCount() > 0)
        Pane->LblTree->setFixedHeight(
            std::max(WorkGrid()->RowHeights(0), Pane->LblTree->sizeHint().height()));
}

void TFrmPaneSummary::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool whole = work->Sheet() && (work->HasSelectedCols() || work->HasSelectedRows());
    const bool gridActive = work->hasFocus() || FootGrid()->hasFocus();
    Pane->SetMenus(gridActive, whole);
    // A synthetic sheet has no settings of its own, and nothing is typed in an input mode.
    for (QAction *item : {MILsEdit, PMLsEdit})
        if (item) {
            item->setVisible(false);
            item->setEnabled(false);
        }
    if (MIEditEntry)
        MIEditEntry->menuAction()->setVisible(false);
    MirrorPopupItems();
}

void TFrmPaneSummary::MITopicClick()
{
    if (!CommandGuard().Enter())
        return;
    if (!ShowManual(m_topic))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

} // namespace zq
