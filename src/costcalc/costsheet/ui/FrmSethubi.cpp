/*
 * Drives the window that lists a design's tree items as grid rows beside a tree pane, either for a
 * 設計数量総括表 or for a cost view. SetupSheet picks the mode and column look, creates the host and the
 * row model, and then runs the form's Setup; the model owns the rows, and the grid is a picture of
 * them. An edit travels from the grid cell through WriteCell into the model, after which ShowRows
 * fills the grid again from the model. The window is opened through the registered sheet editor or
 * modally by ShowCostView.
 */
#include "costcalc/costsheet/ui/FrmSethubi.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"
#include "costcalc/ui/FrmSekPaSkhOpt.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/SumA.h"
#include "summaries/SumX.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/SummaryEditor.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QToolBar>

namespace zq::costsheet {

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- the form

namespace {

// Menu image of the cost views' windows.
constexpr int kCostViewImage = 53;

// The order here is the order in the tool menu. CreateCommands makes one item per entry, so a new
// entry appears without further menu code, but its command still needs a handler for RunCommand to
// reach.
constexpr TCommandDef kToolItems[] = {
    {sbSekPaSkh, "MISekPaSkh", u"諸経費設定...", "settings"},
    {sbSekPaIkkatsu, "MISekPaIkkatsu", u"一括更新処理...", "update"},
    {sbSekPaPrn, "MISekPaPrn", u"帳票印刷...", "print"},
    {sbSekSupJLst, "MISekSupJLst", u"積算条件一覧表作成...", "sheet"},
    {sbSekSupJLstDPut, "MISekSupJLstDPut", u"積算条件事例データ登録...", "export"},
    {sbSekSupJLstDSim, "MISekSupJLstDSim", u"積算条件事例データ判定...", "find"},
};

bool TrackWorkEdition()
{
    // Without a resource the edition counts as not track work, so callers need no null check of
    // their own.
    const TZQResource *resource = ZQResource();
    return resource && ReadInstallOptions(*resource).OptQZQMode;
}

} // namespace

TFrmSethubi::TFrmSethubi(TDbZQ &db, QWidget *owner)
    : TFrmTreeRowSheet(db, kCostViewKind, QString(), u"SETHUBI"_s, owner)
{
    setObjectName(u"FrmSethubi"_s);
    setWindowTitle(u"zadezizov(簡易入力システム)"_s);
    // The head shows names from the branch of the pane's selected node, so the pane needs a way to
    // have the title built again.
    Pane->Retitle = [this] { SetTitle(); };
    MaterialItemsShown = false; // the material commands are reached through the unit-price sheet
    // The pane's sheet list, linked with the pane's tree both ways; the design's sheets are
    // listed in the main window, so it stays empty and out of sight.
    LsvDispL4 = new TLsvDisp(this);
    LsvDispL4->setObjectName(u"LsvDispL4"_s);
    LsvDispL4->LinkTree(PaneDisp.get());
    PaneDisp->LinkListView(LsvDispL4);
    LsvDispL4->Clear();
    CreateCommands();
    ConnectTreeCommands();
    ConnectModelCommands();
    ConnectDialogItems();
    ConnectDialogCommands();
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) { DesignBookDrawCell(grid, *painter, col, row, rect); });
}

TFrmSethubi::~TFrmSethubi()
{
    // The work sheet holds a pointer to m_head and cell drawing reads Model unchecked, so the book
    // is emptied while both still exist.
    DesignBook->Clear();
    Model.reset();
}

// Runs from the constructor, before SetupSheet has created the model or set the tree. Handlers
// made here must therefore read those members when they run and not capture their present values.
void TFrmSethubi::CreateCommands()
{
    CreateTreeCommands(u"単価表 (レベル６) 参照 (&Z)"_s);
    const auto add = [&](QMenu *menu, const TCommandDef &d) {
        QAction *item = NewAction(menu, d.Name, QString::fromUtf16(d.Caption), d.Icon);
        menu->addAction(item);
        m_items[size_t(d.Command)] = item;
        // The command is copied into the handler because the handler outlives both this lambda and
        // its parameter d.
        connect(item, &QAction::triggered, this, [this, c = d.Command] { RunCommand(c); });
    };
    // The cost views' tool menu.
    MIDruvoTool = new QMenu(u"ツール(&S)"_s, MainMenu);
    MIDruvoTool->setObjectName(u"MIDruvoTool"_s);
    MIDruvoTool->menuAction()->setObjectName(u"MIDruvoTool"_s);
    MainMenu->insertMenu(MIHelp->menuAction(), MIDruvoTool);
    m_items[sbDruvoTool] = MIDruvoTool->menuAction();
    for (const TCommandDef &d : kToolItems)
        add(MIDruvoTool, d);
    // The states depend on focus and selection, so they are worked out again each time the menu is
    // about to open.
    connect(MIDruvoTool, &QMenu::aboutToShow, this, [this] { SetMenus(); });

    ConnectPrintCommands();
    // Reached from the tool menu and, in the looks without file output, from the print button as
    // well. Model and CostMode are read at the moment of printing.
    SetHandler(sbSekPaPrn, [this] {
        printouts::OpenCostPrintDialog(m_db, m_tree, Model.get(), CostMode, this);
    });
}

// ---------------------------------------------------------------- set-up

void TFrmSethubi::SetupSheet(TVstDisp &tree, TVstNode *node, TLsObj *sheet,
                             const TCostModeContext &context)
{
    // The tree is kept by address here, in the host and in the model, so it must outlive the form.
    m_tree = &tree;
    m_trackWork = context.QZQMode;
    CostMode = DecideCostMode(context);
    // The look depends on the mode decided just above, and BuildLayout takes its columns from the
    // look, so this order has to stay.
    Look = LookOf(CostMode, GlobalSettings.BasicSumADspCode[0]);
    m_host = std::make_unique<TTreeRowHost>(m_db, tree);
    // The model must exist before Setup is called, since Setup stops after its base part when
    // there is none. The pane's view is handed over as the tree the model puts its own nodes into.
    Model = std::make_unique<TSethubiSheet>(m_db, tree.Tree(), CostMode, &Pane->View());
    Model->Host = m_host.get();
    Model->Disp = &tree;
    Setup(nullptr, node, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmSethubi::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                        void *hostRow, void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    if (!Model)
        return;
    // The 設計数量総括表 shows its kind's image, the cost views theirs.
    setWindowIcon(
        CostMode == cmSummary
            ? ResImages(TResImageList::ImgLsvSmall)
                  .value(SheetKindImage(FLsData.LsTyp), ControlsIcon(u"sheet"_s))
            : ResImages(TResImageList::ImgMenu).value(kCostViewImage, ControlsIcon(u"sheet"_s)));
    ApplyModeItems();
    // The callback unticks the picked-up display in the menu and its popup twin, hides the
    // material nodes of the whole tree, and then rebuilds with mode 1. The hiding has to come
    // first because mode 1 drops the rows of material nodes that are hidden at that time.
    SetupTreeRows([this] {
        Command(sbZryPickUpDisp)->setChecked(false);
        PopupTwin(Command(sbZryPickUpDisp))->setChecked(false);
        Model->ShowMaterialNodes(nullptr, false, false);
        Model->RebuildRows(1);
        ShowRows();
    });
}

void TFrmSethubi::ApplyModeItems()
{
    // The cost views print through their own print dialog.
    for (QAction *item : {MIExcel, MIView, MIPrint, TBView, TBExcel})
        item->setVisible(Look.FileOutputItems);
    if (!Look.FileOutputItems) {
        TBPrint->setText(u"帳票印刷..."_s);
        TBPrint->setToolTip(TBPrint->text());
        // The button's existing connections to this form are removed first; otherwise one click
        // would run the ordinary print as well as the cost print dialog.
        disconnect(TBPrint, &QAction::triggered, this, nullptr);
        connect(TBPrint, &QAction::triggered, this, [this] { RunCommand(sbSekPaPrn); });
    }
    // The popup menu has its own copies of the items, so each twin must be hidden along with its
    // item.
    for (QAction *item : {Command(sbZryIns), Command(sbZrySucIns)}) {
        item->setVisible(false);
        PopupTwin(item)->setVisible(false);
    }
}

// Builds the empty book: column defaults, two heading rows and the foot. Model must be set, as its
// change count decides how number cells show their second value. Body rows are filled later by
// ShowRows.
void TFrmSethubi::BuildLayout()
{
    using namespace CellCode;
    Columns = BuildColumns(Look);
    TSheetPair pair = NewDesignSheet(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData.LsNam, 0,
                                     Columns.LastCol, 25, Columns[scName], 2, 0, 0);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    // Calculation is off while the cells are being set up and is switched on again below, once
    // both sheets are complete.
    work.AutoCalc = foot.AutoCalc = 0;
    SetSummaryHead(m_head);
    // The sheet keeps the address of the form's own member, so it must not outlive the form.
    work.HeadRecord = &m_head;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsRangeSelect | tsAutoRowsInsert));
    // Its many columns print across the (A4) page.
    work.PaperOrient = 0;
    // The count is 0 for the first issue, so the value above appears from the first change onward.
    const bool revised = Model->KojiUpCount > 0;
    for (int f = 0; f < scCount; ++f) {
        // A negative column means that this look does not show the field; such fields are skipped
        // here, in ShowRow and in the paste snapshot.
        const int c = Columns[TSBColumn(f)];
        if (c < 0)
            continue;
        const TSBColumnDef &d = ColumnDef(TSBColumn(f));
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = d.Width;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = d.Number ? HaRight : HaLeft;
        def->DataType = d.Number ? DtNumber : DtText;
        def->Protect = PrAll;
        def->FontSize = 9;
        def->InputLength = d.InputLength;
        def->WrapWidth = uint8_t(d.WrapWidth);
        // A changed design shows the previous revision's value above this one's.
        if (d.Number && revised)
            def->MemoInput = MiAbove;
        // Heading cells would otherwise take the column's defaults. They are set back to centred
        // text without protection, and MemoInput is cleared so that a heading in a revised number
        // column does not get a second value above it.
        for (int row = 1; row <= 2; ++row) {
            TCellObj *head = work.CellForWrite(c, row);
            head->Protect = 0;
            head->HAlign = HaCenter;
            head->VAlign = VaCenter;
            head->DataType = DtText;
            head->FontSize = 9;
            head->MemoInput = NotSet;
        }
        work.SetCellValue(c, 2, false, false, d.Heading2, 0);
        // A field with no upper heading loses the line between the two heading rows, so both cells
        // read as one. Where there is an upper heading, its text is written for scZenkNum and
        // scKonkNum alone, each with a merge; other fields leave their upper cell as it is.
        if (d.Heading1.isEmpty())
            work.CellForWrite(c, 1)->Borders[bsBottom].Style = -1;
        else if (f == scZenkNum || f == scKonkNum) {
            work.SetCellValue(c, 1, false, false, d.Heading1, 0);
            work.MergeCells(c, 1, 0, 1);
        }
        // The foot is a separate sheet, so it needs the same widths for its columns to line up
        // with those of the body.
        foot.GetColRecord(c, 1)->Size = rec->Size;
        TCellObj *footDef = foot.GetColRecord(c, 1)->DefCell.get();
        footDef->Protect = PrAll;
        if (c == 2) {
            footDef->DataType = DtNumber;
            footDef->HAlign = HaRight;
        }
    }
    for (int row = 1; row <= 2; ++row)
        work.GetRowRecord(row, 1)->Size = 22;
    work.AutoCalc = foot.AutoCalc = 1;
    ShowBuiltBook(FLsData.LsTyp, false, CursorDownOnly);
}

// The model reads the design before the rows are shown, as ShowRows draws from the model alone.
// Without a model just the base form loads.
void TFrmSethubi::LoadData()
{
    TFrmDesign::LoadData();
    if (!Model)
        return;
    Model->LoadData();
    ShowRows();
}

void TFrmSethubi::SaveData()
{
    // Every edit is in the work already.
    TFrmDesign::SaveData();
}

void TFrmSethubi::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    // The plan's colours come after the base form's, so they win where both set the same one.
    ApplyPlanColors(book);
}

void TFrmSethubi::SetTitle()
{
    TFrmDesign::SetTitle(); // the pane summaries' head is the design's own
    if (!Model)
        return;
    // The summary's title puts the name of the sheet kind before the sheet's own name; a cost view
    // shows its name alone.
    if (CostMode == cmSummary)
        setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + u" － "_s + FLsData.LsNam);
    else
        setWindowTitle(FLsData.LsNam);
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(
            WrapTextLines(Model->KojiName, 30, 3, true, QStringLiteral("\r\n")));
    // The names of the selected node's branch, or the design's own.
    TVstNode *node = Pane->FocusedNode();
    // Finds the name on the selected node or its nearest ancestor of the level. The fallback is
    // used when nothing is selected, when the branch has no such level or record, or when
    // BasicDefJigoKoji is set. With a 細別 selected, level 0 gives the name of the level 0 item
    // above it.
    const auto nameAt = [&](qint16 level, const QString &fallback) {
        TVstNode *a = node ? TSethubiSheet::FindAncestorOfType(node, level) : nullptr;
        const TTrObj *obj = a ? GetTrObj(a) : nullptr;
        return GlobalSettings.BasicDefJigoKoji || !obj ? fallback : obj->TrNam;
    };
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(nameAt(0, Model->KojiJigo));
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(nameAt(1, Model->KojiKubnName));
    // The pane's title stands level with the grid's two heading rows.
    if (TDesignGrid *grid = WorkGrid(); grid->Sheet() && grid->RowCount() > 2) {
        // Row 2 is the lower heading row, and the check above makes sure it exists. A rectangle's
        // bottom is its last pixel, so one is added to get a height: a bottom of 43 gives 44. The
        // label never becomes lower than its own size hint.
        const int bottom = grid->viewport()->mapTo(grid, grid->CellRect(1, 2).bottomLeft()).y();
        Pane->LblTree->setFixedHeight(std::max(bottom + 1, Pane->LblTree->sizeHint().height()));
    }
}

// ---------------------------------------------------------------- rows

void TFrmSethubi::ShowRows()
{
    if (Model)
        ShowBodyRows(Columns.LastCol, false);
}

void TFrmSethubi::ShowRow(int index)
{
    // The first function fetches a field's cell from the model, or an empty field when the column
    // is not shown; the second writes it into the sheet. Value 0 is this revision's and value 1
    // the previous one's, each with its own rounding kind and digits. Text columns leave the
    // rounding untouched.
    ShowModelRow(
        index, int(Model->Rows().size()), 24, scCount,
        [this, index](int f) -> TRowField {
            const int col = Columns[TSBColumn(f)];
            return col < 0 ? TRowField{} : TRowField{col, Model->CellOf(index, TSBColumn(f))};
        },
        [](TSheet &work, int f, const TRowField &field, int row, TCellObj &c) {
            const TSBCell &cell = field.Cell;
            if (ColumnDef(TSBColumn(f)).Number) {
                c.MarumeKind = cell.KindIndex;
                c.MarumeDigits = cell.Digits;
                c.MemoMarumeKind = cell.KindIndex2;
                c.MemoMarumeDigits = cell.Digits2;
            }
            work.SetCellValue(field.Col, row, false, false, cell.Text, 0);
            work.SetCellValue(field.Col, row, false, false, cell.Second, 1);
        });
}

// Writes one cell and then shows the rows again even if the model refused the entry, so a refused
// text is replaced by what the record holds.
bool TFrmSethubi::CommitCell(int col, int row)
{
    const bool taken = WriteCell(col, row);
    // The row's record decides what every row shows (the level totals follow each edit).
    ShowRows();
    return taken;
}

void TFrmSethubi::MIPasteClick()
{
    // The grid leaves only the cursor's cell selected after a paste: the cells it changed are
    // found against what the editable columns held before.
    struct TEntered
    {
        int Col, Row;
        QString Text;
    };
    // Holds the texts of the editable columns from before the paste. These are the three fields
    // WriteCell accepts, so a new editable field has to be added in both places.
    std::vector<TEntered> before;
    const auto text = [this](int col, int row) {
        // A cell that was never stored reads as empty text, so pasting into it still shows up as a
        // change.
        const TCellObj *cell = WorkGrid()->Sheet()->StoredCell(col, row);
        return cell ? cell->ValueText(0) : QString();
    };
    if (WorkGrid()->Sheet())
        for (int row = FirstRow(); row < FirstRow() + int(BodyRowCount()); ++row)
            for (const TSBColumn field : {scKonkNum, scTanka, scTekiyo})
                if (const int col = Columns[field]; col >= 0)
                    before.push_back({col, row, text(col, row)});
    TFrmDesign::MIPasteClick();
    TDesignGrid *grid = WorkGrid();
    if (!grid->Sheet())
        return;
    // Showing the rows again puts back what the records hold, so every pasted cell is written
    // first: a block pasted over several rows loses none of them.
    WriteCell(grid->Col(), grid->Row());
    // Compares each remembered cell with its present text and writes those that differ. If 5 was
    // pasted over 3 the cell is written; 3 over 3 is passed over. The cursor's cell was written
    // just before and is left out so that it is not committed twice.
    for (const TEntered &e : before)
        if ((e.Col != grid->Col() || e.Row != grid->Row()) && text(e.Col, e.Row) != e.Text)
            WriteCell(e.Col, e.Row);
    ShowRows();
    grid->InvalidateGrid();
}

// Hands one cell's text to the model and returns whether it was taken. It does not show the rows
// again, which is what lets a paste call it repeatedly; callers do that afterwards. Heading rows,
// unknown columns and fields that cannot be edited give false.
bool TFrmSethubi::WriteCell(int col, int row)
{
    TSheet *work = WorkGrid()->Sheet();
    const int index = DataRow(row);
    if (!work || col < 0 || index < 0)
        return false;
    const TSBColumn field = Columns.FieldAt(col);
    const TCellObj *cell = work->StoredCell(col, row);
    const QString entered = cell ? cell->ValueText(0) : QString();
    bool taken = true;
    switch (field) {
    case scKonkNum: {
        QString text = entered;
        const QString shown = cell ? cell->DisplayText(0) : QString();
        // A typed number is stored as typed: the display is rounded, and is read wrongly where it
        // shows an exponent.
        Extended value = 0;
        // A typed 1234.567 parses and is passed on in full even if the cell shows 1234.57. Text
        // that does not parse is read from the display, or from the entry itself when the display
        // is empty. The model receives both the text and the number.
        if (!TryTextToFloat(text.trimmed(), value))
            value = StrToFloatSafe(shown.isEmpty() ? text : shown);
        taken = Model->CommitQuantity(index, text, value);
        break;
    }
    case scTanka:
        taken = Model->CommitPrice(index, entered);
        break;
    case scTekiyo:
        taken = Model->CommitRemark(index, entered);
        break;
    default:
        taken = false;
        break;
    }
    return taken;
}

void TFrmSethubi::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // The escape flag is read before the base call, so nothing that call does to it can turn a
    // cancelled edit into a commit.
    const bool escaped = FEscPressed;
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // While the editor is still open the text is unfinished, so the commit waits until the editor
    // has closed.
    if (!escaped && grid == WorkGrid() && !grid->EditorMode())
        CommitCell(col, row);
}

// Draws the name and unit columns of body rows from the model's record. Foot cells, headings,
// other columns and rows without a node are left to the grid.
void TFrmSethubi::DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                     const QRect &rect)
{
    using namespace CellCode;
    const TSheet *work = grid->Sheet();
    const int index = grid == WorkGrid() ? DataRow(row) : -1;
    if (!work || index < 0 || (col != Columns[scName] && col != Columns[scTani]))
        return;
    const TSBRow &r = Model->Rows()[size_t(index)];
    if (!r.Node)
        return;
    const TSBObj &o = *r.Obj;
    QString text = o.SbTani;
    int indent = 0;
    if (col == Columns[scName]) {
        text = o.SbName;
        // Eight units per level: a 細別 at level 4 is indented by 32 and a material row at level 5
        // by 40. Negative types count as 0.
        indent = 8 * std::max(0, o.SbTyp);
        if (text.isEmpty())
            return;
    } else if (o.SbTyp == kMaterialLevel && o.SbLsCnv.Active) {
        // An active conversion replaces the row's own unit with the converted one; material rows
        // and level 4 items keep theirs in different records.
        text = o.SbLsCnv.Unit;
    } else if (o.SbTyp == 4 && o.SbTrCnv.Active) {
        text = o.SbTrCnv.Unit;
    }
    DrawCellText(*work, painter, col, row, rect, text, indent);
}

// A cell still being edited is committed first, so its text reaches the model before the modified
// mark is cleared and the base form closes.
void TFrmSethubi::closeEvent(QCloseEvent *event)
{
    // Every change has been written already: closing asks nothing.
    CommitPendingEdits();
    SetModified(false);
    TFrmDesign::closeEvent(event);
}

// ---------------------------------------------------------------- menus

TSBCommandFacts TFrmSethubi::CommandFacts() const
{
    TSBCommandFacts f = TreeFacts();
    f.Mode = CostMode;
    f.QZQMode = m_trackWork;
    f.CanPaste = m_tree && m_tree->CanPaste();
    return f;
}

void TFrmSethubi::SetMenus()
{
    if (!BeginTreeMenus())
        return;
    // These facts tell which side has the focus, and that side's selection is then carried over to
    // the other. The command states further down take fresh facts, because the carrying over can
    // change the selected node.
    const TSBCommandFacts facts = CommandFacts();
    TDesignGrid *grid = WorkGrid();
    const bool rows = grid->HasSelectedRows(), cols = grid->HasSelectedCols();
    if (facts.GridFocused) {
        SyncTreeFromGrid();
        for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
            item->setVisible(true);
        for (QAction *item : {MICut, MIPaste, MIDelete})
            item->setEnabled(!rows && !cols);
        MICopy->setEnabled(!cols);
    } else {
        SyncGridFromTree();
        for (QAction *item : {MICut, MICopy, MIPaste, MIDelete}) {
            item->setEnabled(false);
            item->setVisible(false);
        }
    }
    EditButtonsFollowItems();
    ApplyCommandStates(CostCommandStates(CommandFacts()));
    if (facts.TreeFocused)
        if (TVstNode *node = Pane->FocusedNode())
            m_pickUpFiltered = PickUpFiltered(node);
    // Comes last, so that the popup items copy the final states.
    MirrorPopupItems();
}

// ---------------------------------------------------------------- registration

namespace {

// The window as the main window opens it; a hidden recalculation run stores the 設計数量総括表
// through the quantity summary's model.
class TSethubiEditor : public TSumAStoringEditor<TFrmSethubi>
{
public:
    TSethubiEditor(TDbZQ &db, const TSheetEditorContext &context,
                   const TSheetEditorFactory *editors)
        : TSumAStoringEditor(db, context)
    {
        // A hidden run, or one without a tree or sheet, gets no form. The other methods therefore
        // test m_form before using it.
        if (context.Hidden || !context.Tree || !context.Sheet)
            return;
        m_form = std::make_unique<TFrmSethubi>(db);
        m_form->Editors = editors;
        TCostModeContext mode;
        // The editor type of the sheet's kind decides between the summary and the cost views.
        mode.SummarySheet = SheetKindEditor(context.Sheet->LsTyp) == kSummarySheetType;
        mode.BatchRecalc = db.ReCalcRunning;
        mode.QZQMode = TrackWorkEdition();
        mode.DruvoMode = CostCalcMode();
        m_form->SetupSheet(*context.Tree, context.TreeNode, context.Sheet, mode);
    }
    void SaveData() override
    {
        // The base stores the summary first, because the rebuild below works from the recalculated
        // amounts.
        TSumAStoringEditor::SaveData();
        // Outside the page-count run the cost build-up of the sheet is rebuilt as well: its
        // overhead statements follow the recalculated amounts.
        if (!m_form && m_context.Hidden && m_context.Tree &&
            m_context.RecalcMode != kPageCountRunKind)
            RecalcSummaryCostSheet(m_db, *m_context.Tree, TrackWorkEdition());
    }
    TEditorResult Result() const override
    {
        TEditorResult result = TSummaryEditor::Result();
        // Every edit is stored as it is made.
        result.Saved = m_form && m_form->DataChanged();
        // Saved tells whether this window changed the design, and is false for an editor without a
        // form.
        return result;
    }
};

} // namespace

// The registered function keeps references to the database and to the factory itself, so both must
// live as long as the registration is used.
void RegisterSethubiEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    editors.Register(kSummarySheetType, [&db, &editors](const TSheetEditorContext &context) {
        // A batch print's job is written by the quantity summary, as this window's own print is.
        if (context.XlsCtrl && !context.Hidden)
            return MakeSumAEditor(db, context);
        return std::unique_ptr<ISheetEditor>(
            std::make_unique<TSethubiEditor>(db, context, &editors));
    });
}

bool ShowCostView(TDbZQ &db, TVstDisp &tree, const QString &name, QWidget *owner,
                  const TSheetEditorFactory *editors)
{
    // The public-works views need the overhead settings first; the track-work view has its own.
    bool settingsStored = false;
    if (name != u"ホルテナ"_s && !EnsureOverheadSettings(db, owner, &settingsStored))
        return false;
    // A cost view has no stored sheet, so a temporary header carries its kind and name. It is
    // declared before the form, so it is destroyed after the form that was given its address.
    TLsObj header;
    header.LsTyp = kCostViewKind;
    header.LsNam = name;
    TFrmSethubi form(db, owner);
    form.Editors = editors;
    TCostModeContext mode;
    mode.QZQMode = TrackWorkEdition();
    mode.DruvoMode = CostCalcMode();
    form.SetupSheet(tree, tree.Tree().GetFocused(), &header, mode);
    form.ShowModalOver(owner);
    // Overhead settings stored on the way in count as a change even if nothing was edited in the
    // window.
    return form.DataChanged() || settingsStored;
}

} // namespace zq::costsheet
