/*
 * Gives summary windows a design grid with a tree pane beside it and keeps the two in step. A
 * derived window sets up the synthetic sheet, builds its columns, fills the pane from a root node
 * and then shows one grid row per body row. The link between the sides is the body row index: grid
 * rows are converted by subtracting the first data row, and BodyRowNode names the pane node of
 * each index. Selection travels either way through TreeFromGrid and GridFromTree, each of which
 * silences the side it changes. Head texts come from the open work's attributes and are left as
 * they are when those cannot be read.
 */
#include "summaries/ui/FrmPaneSummary.h"

#include "controls/TrNodeRules.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/SumX.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

namespace zq {

// The pane's two callbacks end in the virtual BodyRowCount and BodyRowNode, so a window with its
// own row model is followed without setting them again.
TFrmPaneSummary::TFrmPaneSummary(TDbZQ &db, int kind, const QString &caption, const QString &topic,
                                 QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
    , m_topic(topic)
{
    m_sheet.LsTyp = kind;
    m_sheet.LsNam = caption;
    Pane = new TTreePane(*this);
    PaneDisp = std::make_unique<TVstDisp>(Pane->View(), db);
    Pane->SetDisp(*PaneDisp);
    Pane->RowOfNode = [this](const TVstNode *node) { return RowOfNode(node); };
    Pane->NodeOfRow = [this](int row) { return NodeOfRow(row); };
}

// The pane's nodes are cleared here while PaneDisp, which holds their records, still exists;
// members are destroyed only after this body. RowNodes goes before the nodes it points to.
TFrmPaneSummary::~TFrmPaneSummary()
{
    DesignBook->Clear();
    RowNodes.clear();
    Pane->View().Clear();
}

// Falls back to 1 while the grid has no sheet, so the row arithmetic below still works.
int TFrmPaneSummary::FirstRow() const
{
    const TSheet *work = WorkGrid()->Sheet();
    return work ? work->FirstDataRow() : 1;
}

// With the first data row at 2 and five body rows, grid row 2 gives 0 and row 6 gives 4, while
// rows 1 and 7 give -1.
int TFrmPaneSummary::DataRow(int gridRow) const
{
    const int i = gridRow - FirstRow();
    return i >= 0 && i < int(BodyRowCount()) ? i : -1;
}

TVstNode *TFrmPaneSummary::NodeOfRow(int row) const
{
    const int i = DataRow(row);
    return i < 0 ? nullptr : BodyRowNode(size_t(i));
}

// Searches from the top, so a node linked to several rows gives the first of them. A null node, or
// one without a row, gives -1.
int TFrmPaneSummary::RowOfNode(const TVstNode *node) const
{
    if (!node)
        return -1;
    for (size_t i = 0; i < BodyRowCount(); ++i)
        if (BodyRowNode(i) == node)
            return FirstRow() + int(i);
    return -1;
}

// Automatic calculation is off while the rows are filled, so that single cell writes do not each
// set it going. It is switched on again before the optional full recalculation.
void TFrmPaneSummary::ShowBodyRows(int columns, bool recalc)
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work)
        return;
    work->AutoCalc = 0;
    const int first = FirstRow();
    const int count = int(BodyRowCount());
    // At least one data row remains: with the first data row at 2, five body rows give 6 sheet
    // rows, and none still gives 2.
    work->SetRowCount(first + std::max(count, 1) - 1);
    for (int i = 0; i < count; ++i)
        ShowRow(i);
    if (count == 0)
        // The row left without a record shows nothing and takes nothing.
        for (int c = 1; c <= columns; ++c) {
            work->SetCellValue(c, first, false, false, QString(), 0);
            work->CellForWrite(c, first)->Protect = CellCode::PrAll;
        }
    work->AutoCalc = 1;
    if (recalc)
        work->RecalcAll();
    WorkGrid()->UpdateLayout(7);
    WorkGrid()->InvalidateGrid();
}

// m_sheet, which carries only the kind and the caption from the constructor, is passed as the
// sheet; the other arguments are null.
void TFrmPaneSummary::SetupSheet()
{
    Setup(nullptr, nullptr, &m_sheet, nullptr, nullptr, nullptr, nullptr);
    SetPropertyRows(PaneSummaryPageRow, SummaryCellRow);
    ApplyColors(DesignBook);
}

// RowNodes holds plain pointers into the view, so it is emptied before the nodes go.
void TFrmPaneSummary::ClearPaneNodes()
{
    RowNodes.clear();
    Pane->View().Clear();
}

// Builds the work sheet and its foot sheet as a pair with one column for each entry, then shows
// them. The data rows are not filled here; ShowBodyRows does that on the returned sheet.
TSheet &TFrmPaneSummary::BuildSheet(const std::vector<TPaneColumn> &columns, int fontSize,
                                    TSheetOptions cleared, const TPaneSheetLayout &layout)
{
    using namespace CellCode;
    const int cols = int(columns.size());
    TSheetPair pair =
        NewDesignSheet(*WorkGrid()->Book(), *FootGrid()->Book(), m_sheet.LsNam, 0, cols,
                       layout.RowsPerPage, layout.FixedCols, 1, 0, layout.TotalRows);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    work.AutoCalc = foot.AutoCalc = 0;
    SetSummaryHead(m_head);
    // The sheet keeps a pointer to m_head, which is a member so that it lives on after this method
    // returns.
    work.HeadRecord = &m_head;
    AddSummaryRoundingItems(work);
    // Takes off just the bits given in cleared; the other options of the new sheet stay set.
    work.Options = TSheetOptions(work.Options & ~cleared);
    work.CursorDir = layout.Cursor;
    int c = 0;
    for (const TPaneColumn &column : columns) {
        ++c;
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = column.Width;
        // The column's default cell carries the format of its data cells, protected throughout, so
        // a window that allows typing has to lift the protection itself.
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = column.HAlign;
        def->DataType = column.DataType;
        def->Protect = PrAll;
        def->FontSize = fontSize;
        def->MarumeKind = RoundKindToIndex(1);
        def->MarumeDigits = 3;
        // The heading cell gets settings of its own, since the column default would give it the
        // data's alignment, type and protection.
        TCellObj *head = work.CellForWrite(c, 1);
        head->Protect = 0;
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        head->FontSize = uint8_t(layout.HeadFontSize);
        work.SetCellValue(c, 1, false, false, QString::fromUtf16(column.Head), 0);
        // The foot column takes the same width, so the totals stand under their columns.
        foot.GetColRecord(c, 1)->Size = rec->Size;
        TCellObj *footDef = foot.GetColRecord(c, 1)->DefCell.get();
        footDef->Protect = PrAll;
        // Only the second foot column is made numeric and right-aligned.
        if (c == 2) {
            footDef->DataType = DtNumber;
            footDef->HAlign = HaRight;
        }
    }
    work.GetRowRecord(1, 1)->Size = layout.HeadHeight;
    work.AutoCalc = foot.AutoCalc = 1;
    // Calculation is on again before the book is shown. A Cursor of 1 moves right after Enter, any
    // other value down only.
    ShowBuiltBook(m_sheet.LsTyp, false, layout.Cursor == 1 ? CursorRight : CursorDownOnly);
    return work;
}

// Change notifications from the view are off until the guard runs, so that the new selection is
// not taken for the user's own and sent back to the grid.
void TFrmPaneSummary::TreeFromGrid()
{
    TDesignGrid *grid = WorkGrid();
    TVstView &view = Pane->View();
    view.EnableOnChange(false);
    const auto restore = qScopeGuard([&] { view.EnableOnChange(true); });
    TVstNode *current = NodeOfRow(grid->Row());
    if (grid->HasSelectedRows()) {
        std::vector<TVstNode *> nodes;
        const TGridSelection *rows = grid->GetSelectedRows();
        for (int i = 0; i < rows->GetCount(); ++i)
            if (TVstNode *node = NodeOfRow(rows->GetItem(i)))
                nodes.push_back(node);
        view.SelectNodes(nodes, false, false);
        view.SetFocused(current);
    } else if (current) {
        // A node that is already the only selected and focused one is left alone, which also keeps
        // the tree from scrolling.
        if (view.GetSelectedCount() != 1 || view.GetFocused() != current) {
            view.SelectNodes({current}, true, false);
            view.MakeVisible(current);
        }
    } else {
        view.ClearSelected();
    }
    view.viewport()->update();
}

// The grid's signals are blocked so that moving its cursor does not start a selection back towards
// the tree. Selected and copied rows are cleared first, so with a single node just the current
// cell moves.
void TFrmPaneSummary::GridFromTree()
{
    TDesignGrid *grid = WorkGrid();
    TSheet *work = grid->Sheet();
    if (!work)
        return;
    const QSignalBlocker quiet(grid);
    grid->GetSelectedRows()->Clear();
    grid->GetCopiedRows()->Clear();
    const std::vector<TVstNode *> &selected = Pane->View().GetSelectedItems();
    if (!selected.empty())
        if (const int row = RowOfNode(selected.front()); row > 0)
            grid->GotoCell(std::max(grid->Col(), work->GetFixedCols() + 1), row);
    if (selected.size() > 1)
        for (TVstNode *node : selected) {
            // The first node without a record ends the loop, and later nodes are not added either.
            if (!GetTrObj(node))
                break;
            if (const int row = RowOfNode(node); row > 0)
                grid->GetSelectedRows()->Add(row);
        }
    grid->InvalidateGrid();
}

void TFrmPaneSummary::SelectCurrentGridRow()
{
    TDesignGrid *grid = WorkGrid();
    if (!grid->Sheet() || !grid->HasSelectedRows())
        return;
    TGridSelection *rows = grid->GetSelectedRows();
    // When the current row is already the only selected one, nothing is cleared or repainted.
    if (rows->GetCount() == 1 && rows->First() == grid->Row())
        return;
    rows->Clear();
    grid->GetCopiedRows()->Clear();
    rows->Add(grid->Row());
    grid->InvalidateGrid();
}

// Climbs from the first selected node until one is fully visible. If none is found, or nothing was
// selected, the selection stays as it is.
void TFrmPaneSummary::ReselectShownNode()
{
    TVstView &view = Pane->View();
    TVstNode *node = view.GetFirstSelected();
    while (node && !view.IsFullyVisible(node))
        node = node->GetParent();
    if (node) {
        view.SelectNodes({node}, true, false);
        view.scrollTo(view.TreeNodeOf(node), QAbstractItemView::PositionAtCenter);
    }
}

// The base form handles the key first. In the tree the arrow, page, Home and End keys refresh the
// menus; in the grid it is Up and Down while whole rows are selected, and the page keys otherwise.
void TFrmPaneSummary::keyReleaseEvent(QKeyEvent *event)
{
    TFrmDesign::keyReleaseEvent(event);
    const int key = event->key();
    const bool arrows =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    const bool pages = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    TDesignGrid *grid = WorkGrid();
    const bool rows = grid->Sheet() && grid->HasSelectedRows();
    if (Pane->View().hasFocus() && (arrows || pages || key == Qt::Key_Home || key == Qt::Key_End))
        SetMenus();
    else if (grid->hasFocus() &&
             ((rows && (key == Qt::Key_Up || key == Qt::Key_Down)) || (!rows && pages)))
        SetMenus();
}

void TFrmPaneSummary::ApplyPlanColors(TDesignSpred *book)
{
    book->SetPaletteColor(48, int32_t(GetColorFontSumMInp(false)),
                          QStringLiteral("システム色：手入力の色"));
    book->SetPaletteColor(49, int32_t(GetColorFontSumMRen(false)),
                          QStringLiteral("システム色：積算入力の色"));
}

// The const is cast away for the sheet's accessors. A position without a stored cell is drawn in
// the plain window colours.
void TFrmPaneSummary::DrawCellText(const TSheet &sheet, QPainter &painter, int col, int row,
                                   const QRect &rect, const QString &text, int indent)
{
    using namespace CellCode;
    TSheet &work = const_cast<TSheet &>(sheet);
    const TCellObj *cell = work.StoredCell(col, row);
    TColorPalette *palette = work.GetPalette();
    QColor back = cell && (cell->Protect & PrValue) ? PaletteColor(palette->GetColor(44))
                                                    : GridColors::Window;
    if (work.HasSelectedRows() && work.GetSelectedRows()->Contains(row))
        back = SelectionColor(back);
    // The fill stays one pixel inside the cell on every side, so its edge is not painted over.
    const QRect area = rect.adjusted(1, 1, -1, -1);
    painter.save();
    painter.fillRect(area, back);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(cell && cell->FontColor >= 0 ? PaletteColor(palette->GetColor(cell->FontColor))
                                                : GridColors::WindowText);
    painter.drawText(area.adjusted(indent + 1, 0, -1, -1),
                     Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, text);
    painter.restore();
}

// When the open work's attributes cannot be read, the head is still built, with these texts empty.
// The three flags are only passed on and do not empty any text.
TPaneHeadPrint TFrmPaneSummary::DesignPrintHead(int first, int last, bool koji, bool jigo,
                                                bool kubn) const
{
    TSumAHead design;
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        design.KojiName = work->KojiName;
        design.Jigo = work->KojiJigo;
        design.Kubn = work->KojiKubnName;
    }
    TPaneHeadPrint head = Pane->PrintHead(design, first, last, false, 30);
    head.Names = {design.Jigo, design.Kubn};
    head.Koji = koji;
    head.Jigo = jigo;
    head.Kubn = kubn;
    return head;
}

// The root's fields are copied from the main tree's first record, so the pane does not share that
// record. With an empty main tree the root carries just its level and the picked-up mark.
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

// Takes over the record and marks it as picked up before it is inserted.
TVstNode *TFrmPaneSummary::AddPaneNode(TVstNode *parent, std::unique_ptr<TTrObj> record)
{
    record->TrISlt = 1;
    return PaneDisp->InsertNode(parent, amAddChildLast, std::move(record));
}

// Call it once all nodes are added, because captions, expansion and the selection apply to the
// nodes present at that moment. A work whose attributes cannot be read counts as not linked.
void TFrmPaneSummary::FinishPane()
{
    TVstView &view = Pane->View();
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    Pane->RefreshNodes(work && work->RenkeiKubn != 0);
    view.Expand(nullptr, true);
    if (TVstNode *first = view.GetFirst())
        view.SelectNodes({first}, true, false);
}

// Pane is null until the constructor has made it, hence the test. It takes the opposite flag: true
// when design mode is off.
void TFrmPaneSummary::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    HideInsertItems();
    if (Pane)
        Pane->ApplyMode(!value);
}

// The base form sets its own title first and is then overridden by the sheet's name. Head labels
// are filled only where they exist.
void TFrmPaneSummary::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(m_sheet.LsNam);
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

// The base form sets its menu states first, so the items hidden here stay hidden after each
// refresh.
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
    // Comes last, so that the popup menu takes over the final states of the items.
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
