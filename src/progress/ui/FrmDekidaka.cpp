#include "progress/ui/FrmDekidaka.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>

namespace zq::progress {

using namespace Qt::StringLiterals;

namespace {

// Menu image of the window.
constexpr int kDekidakaImage = 54;

// Heading, width, input length and wrap width of each field's column.
struct TColumnDef
{
    const char16_t *Head;
    int Width;
    int InputLength;
    int WrapWidth;
    bool Number;
};
constexpr TColumnDef kColumns[dcCount] = {
    {u"コード", 13, 0, 0, false},   {u"工種・種別・細別・内訳", 32, 60, 30, false},
    {u"規　格", 24, 60, 30, false}, {u"単　位", 6, 10, 8, false},
    {u"契約高", 11, 0, 0, true},    {u"合計出来高", 11, 0, 0, true},
    {u"差引残", 11, 0, 0, true},    {u"備　考", 23, 60, 30, false},
};

QAction *NotReadyItem(QWidget *owner, QMenu *menu, const char *name, const QString &caption,
                      const char *icon)
{
    auto *item = new QAction(ControlsIcon(QLatin1String(icon)), caption, menu);
    item->setObjectName(QLatin1String(name));
    menu->addAction(item);
    QObject::connect(item, &QAction::triggered, owner, [caption] {
        ShowInfo(u"「%1」は、まだ用意されていません。"_s.arg(QString(caption).remove(u"..."_s)));
    });
    return item;
}

} // namespace

TFrmDekidaka::TFrmDekidaka(TDbZQ &db, QWidget *owner)
    : TFrmPaneSummary(db, kDekidakaKind, u"出来高数量表"_s, u"SETHUBI"_s, owner)
{
    setObjectName(u"FrmDekidaka"_s);
    setWindowTitle(u"zadezizov(簡易入力システム)"_s);
    Pane->Retitle = [this] { SetTitle(); };
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) { DesignBookDrawCell(grid, *painter, col, row, rect); });
    // After the base handler stored the entry: a refused progress quantity keeps the cursor.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int, int, const QString &, bool &returnNext) {
                returnNext = returnNext && m_moveOn;
                m_moveOn = true;
            });
    // The Excel exchange and reports of the table.
    QAction *close = MIClose;
    auto *excel = new QMenu(this);
    excel->addSeparator();
    MIExcelPutDeki =
        NotReadyItem(this, excel, "MIExcelPutDeki", u"出来高数量 Excel出力..."_s, "export");
    MIExcelGetDeki =
        NotReadyItem(this, excel, "MIExcelGetDeki", u"出来高数量 Excel取込..."_s, "import");
    MIExcelReport =
        NotReadyItem(this, excel, "MIExcelReport", u"出来高設計書(金抜)作成..."_s, "sheet");
    excel->addSeparator();
    for (QAction *item : excel->actions())
        MIFile->insertAction(close, item);
    // The view item of the 内訳 nodes, after the pane's item.
    QAction *afterBar = MIShow->actions().value(MIShow->actions().indexOf(Pane->MITreeBar) + 1);
    MIShow->insertSeparator(afterBar);
    MIZryPickUpDisp = new QAction(ControlsIcon(u"tree-item"_s), u"材料 (レベル６) (&Z)"_s, MIShow);
    MIZryPickUpDisp->setObjectName(u"MIZryPickUpDisp"_s);
    MIShow->insertAction(afterBar, MIZryPickUpDisp);
    PopupMenu->addSeparator();
    PMZryPickUpDisp = new QAction(MIZryPickUpDisp->icon(), MIZryPickUpDisp->text(), PopupMenu);
    PMZryPickUpDisp->setObjectName(u"PMZryPickUpDisp"_s);
    PopupMenu->addAction(PMZryPickUpDisp);
    for (QAction *item : {MIZryPickUpDisp, PMZryPickUpDisp}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    connect(MIZryPickUpDisp, &QAction::triggered, this, [this] { MIZryPickUpDispClick(); });
    connect(PMZryPickUpDisp, &QAction::triggered, this, [this](bool on) {
        MIZryPickUpDisp->setChecked(on);
        MIZryPickUpDispClick();
    });
    connect(&Pane->View(), &TVstView::Change, this, [this](TVstNode *) {
        if (!m_syncing)
            SetMenus();
    });
    // Nothing is saved here: every edit is in the work already. The save keys still store the
    // entry being typed.
    for (QAction *item : {MISave, TBSave, MIImport, MIExport, MILoadText, MIExcel, MIView, MIPrint,
                          TBPrint, TBView, TBExcel, MIInsert, TBInsert})
        if (item)
            item->setVisible(false);
    auto *store = new QAction(this);
    store->setShortcuts(QKeySequence::Save);
    store->setShortcutContext(Qt::WindowShortcut);
    addAction(store);
    connect(store, &QAction::triggered, this, [this] { CommitPendingEdits(); });
}

TFrmDekidaka::~TFrmDekidaka()
{
    DesignBook->Clear();
    Model.reset();
}

// ---------------------------------------------------------------- set-up

void TFrmDekidaka::SetupTree(TVstDisp &tree)
{
    m_tree = &tree;
    Model = std::make_unique<TDekidakaSheet>(m_db, tree.Tree(), GlobalSettings.BasicSumADspCode[0],
                                             &Pane->View());
    Model->DesignTree = &tree.Tree();
    Setup(nullptr, nullptr, &m_sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmDekidaka::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                         void *hostRow, void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    if (!Model)
        return;
    setWindowIcon(
        ResImages(TResImageList::ImgMenu).value(kDekidakaImage, ControlsIcon(u"sheet"_s)));
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PaneSummaryPageRow(i));
        SetCellItem(i, SummaryCellRow(i));
    }
    ApplyColors(DesignBook);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    DesignBook->Clear();
    BuildLayout();
    LoadData();
    Pane->RefreshNodes(Model->RenkeiKubn != 0);
    SetTitle();
    SetMenus();
}

void TFrmDekidaka::BuildLayout()
{
    using namespace CellCode;
    const TDekidakaColumns &cols = Model->Columns;
    std::vector<TPaneColumn> columns;
    for (int f = 0; f < dcCount; ++f)
        if (cols[TDekidakaColumn(f)] > 0) {
            const TColumnDef &d = kColumns[f];
            columns.push_back(
                {d.Head, d.Width, d.Number ? HaRight : HaLeft, d.Number ? DtNumber : DtText});
        }
    TPaneSheetLayout layout;
    layout.RowsPerPage = 25;
    layout.FixedCols = 0;
    layout.TotalRows = 0;
    layout.HeadFontSize = 9;
    layout.HeadHeight = 22;
    layout.Cursor = 0; // down
    TSheet &work = BuildSheet(
        columns, 9, TSheetOptions(tsColsSelect | tsRangeSelect | tsAutoRowsInsert), layout);
    work.PaperOrient = 0; // landscape
    work.PaperSize = 9;   // A4
    for (int f = 0; f < dcCount; ++f)
        if (const int c = cols[TDekidakaColumn(f)]; c > 0) {
            TCellObj *def = work.GetColRecord(c, 1)->DefCell.get();
            def->InputLength = kColumns[f].InputLength;
            def->WrapWidth = uint8_t(kColumns[f].WrapWidth);
        }
}

void TFrmDekidaka::LoadData()
{
    TFrmDesign::LoadData();
    if (!Model)
        return;
    TFrmProgress progress(this);
    progress.SetMin(0);
    progress.SetMax(Model->MainTree.GetTotalCount());
    progress.ShowProgress(parentWidget() ? parentWidget() : this);
    Model->OnProgressStep = [&progress] { progress.SetPosition(progress.GetPosition() + 1); };
    const auto done = qScopeGuard([this] { Model->OnProgressStep = nullptr; });
    Model->LoadData();
    ShowRows();
}

void TFrmDekidaka::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    ApplyPlanColors(book);
}

void TFrmDekidaka::SetTitle()
{
    TFrmPaneSummary::SetTitle();
    setWindowTitle(u"出来高数量表"_s);
    if (Model && HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(WrapFixedLines(Model->KojiName, 40, 3).trimmed());
}

// ---------------------------------------------------------------- rows

int TFrmDekidaka::DataRow(int gridRow) const
{
    const int i = gridRow - FirstRow();
    return Model && i >= 0 && i < int(Model->Rows().size()) ? i : -1;
}

int TFrmDekidaka::RowOfNode(const TVstNode *node) const
{
    const int i = Model && node ? Model->RowOfNode(node) : -1;
    return i < 0 ? -1 : FirstRow() + i;
}

TVstNode *TFrmDekidaka::NodeOfRow(int gridRow) const
{
    const int i = DataRow(gridRow);
    return i < 0 ? nullptr : Model->Rows()[size_t(i)].Node;
}

void TFrmDekidaka::ShowRows()
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work || !Model)
        return;
    using namespace CellCode;
    work->AutoCalc = 0;
    const int first = FirstRow();
    const int count = int(Model->Rows().size());
    work->SetRowCount(first + std::max(count, 1) - 1);
    for (int i = 0; i < count; ++i)
        ShowRow(i);
    if (count == 0)
        // The row left without a record shows nothing and takes nothing.
        for (int c = 1; c <= Model->Columns.Count(); ++c) {
            work->SetCellValue(c, first, false, false, QString(), 0);
            work->CellForWrite(c, first)->Protect = PrAll;
        }
    work->AutoCalc = 1;
    work->RecalcAll();
    WorkGrid()->UpdateLayout(7);
    WorkGrid()->InvalidateGrid();
}

void TFrmDekidaka::ShowRow(int index)
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work || index < 0 || index >= int(Model->Rows().size()))
        return;
    using namespace CellCode;
    const int row = FirstRow() + index;
    TListObj *rec = work->GetRowRecord(row, 1);
    rec->Size = 22;
    rec->Modified = 1; // a table-form grid shows the rows in use
    for (int f = 0; f < dcCount; ++f) {
        const int col = Model->Columns[TDekidakaColumn(f)];
        if (col < 0)
            continue;
        const TSBCell cell = Model->CellOf(index, TDekidakaColumn(f), FirstRow());
        TCellObj *c = work->CellForWrite(col, row);
        c->Protect = cell.Protected ? PrAll : 0;
        c->FontColor = cell.FontColor;
        c->FontSize = 9;
        c->InputLength = kColumns[f].InputLength;
        c->WrapWidth = uint8_t(kColumns[f].WrapWidth);
        if (kColumns[f].Number) {
            c->MarumeKind = cell.KindIndex;
            c->MarumeDigits = cell.Digits;
        }
        work->SetCellValue(col, row, false, f == dcZan && !cell.Text.isEmpty(), cell.Text, 0);
    }
}

bool TFrmDekidaka::CommitCell(int col, int row)
{
    TSheet *work = WorkGrid()->Sheet();
    const int index = DataRow(row);
    if (!work || index < 0)
        return true;
    const TCellObj *cell = work->StoredCell(col, row);
    QString text = cell ? cell->ValueText(0) : QString();
    const bool taken = Model->CommitCell(Model->Columns.FieldAt(col), index, text);
    // The record decides what the row shows: a refused entry goes back to the stored value.
    ShowRow(index);
    work->RecalcAll();
    WorkGrid()->InvalidateGrid();
    return taken;
}

void TFrmDekidaka::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    const bool escaped = FEscPressed;
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (!escaped && grid == WorkGrid() && !grid->EditorMode() && !DesignBook->DesignMode())
        m_moveOn = CommitCell(col, row);
}

void TFrmDekidaka::MIPasteClick()
{
    TFrmDesign::MIPasteClick();
    TDesignGrid *grid = WorkGrid();
    if (grid->Sheet())
        CommitCell(grid->Col(), grid->Row());
    grid->InvalidateGrid();
}

void TFrmDekidaka::DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                      const QRect &rect)
{
    const TSheet *work = grid->Sheet();
    const int index = grid == WorkGrid() ? DataRow(row) : -1;
    if (!work || index < 0)
        return;
    const TDekidakaColumn field = Model->Columns.FieldAt(col);
    const TSBObj &o = *Model->Rows()[size_t(index)].Obj;
    if (field == dcName && !o.Name.isEmpty())
        DrawCellText(*work, painter, col, row, rect, o.Name, 8 * std::max(0, o.Level));
    else if (field == dcTani)
        DrawCellText(*work, painter, col, row, rect, Model->UnitText(index), 0);
    else if (field == dcBiko && o.Level == 4)
        DrawCellText(*work, painter, col, row, rect, Model->RemarkText(index), 0);
}

void TFrmDekidaka::MIZryPickUpDispClick()
{
    if (!Model)
        return;
    // A text being typed belongs to its row: stored before the rows move.
    CommitPendingEdits();
    const bool on = MIZryPickUpDisp->isChecked();
    PMZryPickUpDisp->setChecked(on);
    Model->MaterialsShown = on;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TVstView &view = Pane->View();
        view.BeginUpdate();
        const auto end = qScopeGuard([&] { view.EndUpdate(); });
        Model->ShowMaterialNodes(nullptr, on, false);
        Model->SyncRows(on ? 0 : 1);
    }
    ShowRows();
    ReselectShownNode();
    SetMenus();
}

void TFrmDekidaka::SetMenus()
{
    TFrmPaneSummary::SetMenus();
    if (Model && WorkGrid()->Sheet() && !DesignBook->DesignMode()) {
        ++m_syncing;
        const auto restore = qScopeGuard([this] { --m_syncing; });
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == WorkGrid() || WorkGrid()->isAncestorOf(focus)))
            TreeFromGrid();
        else
            GridFromTree();
    }
    for (QAction *item : {MICut, MICopy, MIDelete, MIInsert})
        if (item)
            item->setEnabled(false);
    MirrorPopupItems();
}

void TFrmDekidaka::closeEvent(QCloseEvent *event)
{
    // Every change has been written already: closing asks nothing.
    CommitPendingEdits();
    SetModified(false);
    TFrmDesign::closeEvent(event);
}

bool ShowProgressTable(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmDekidaka form(db, owner);
    form.SetupTree(tree);
    form.ShowModalOver(owner);
    return form.DataChanged();
}

} // namespace zq::progress
