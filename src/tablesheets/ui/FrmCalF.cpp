// The figure sheet editor: set-up, the figure dialog on a row, the commands that keep the rows'
// texts following their figures, loading and saving.
#include "FrmCalF.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/IncompleteMarks.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/CalFPrintOut.h"
#include "tablesheets/ui/FrmFigr.h"
#include "tablesheets/ui/TablePanelItems.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

namespace zq {

// Rows receives the sheet's row events through Table, so both must be in place before a sheet is
// built. The three grid signals all lead to the figure dialog: each handler decides whether its
// event counts, FigureCellQualifies checks the cell, and OpenFigureLater opens the dialog once the
// event is over.
TFrmCalF::TFrmCalF(TDbZQ *db, QWidget *owner)
    : TFrmTableForm(db, owner)
{
    Table.RowEvents = &Rows;
    m_printOut = std::make_unique<TCalFPrintOut>(*this);
    FPrintOut = m_printOut.get();
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *grid) { GridSelectionChange(grid); });
    connect(DesignBook, &TDesignSpred::OnMouseDown, this,
            [this](TDesignGrid *grid, Qt::MouseButton button, TShiftState, int, int) {
                GridMouseDown(grid, button);
            });
    connect(DesignBook, &TDesignSpred::OnKeyPress, this,
            [this](TDesignGrid *grid, QChar &key) { GridKeyPress(grid, key); });
}

// Clearing the book in this body means that Rows is still alive when the rows hand over their
// records.
TFrmCalF::~TFrmCalF()
{
    // The grids' rows hand their records to the row events while the book goes.
    DesignBook->Clear();
}

// True unless the head record has page type 1; a missing sheet or head record therefore also
// counts as true.
bool TFrmCalF::Volume() const
{
    const TSheet *work = Work();
    return !(work && work->HeadRecord && work->HeadRecord->PageType == 1);
}

void TFrmCalF::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    // The callback's order matters: rows are loaded into the sheet just built, and the title is
    // set from the sheet record after loading.
    SetupTable(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl, kFigurePageItems,
               m_printOut->PreviewForm(), [this] {
                   BuildSheet();
                   LoadData();
                   SetTitle();
                   ColorHeadPanels();
               });
}

void TFrmCalF::BuildSheet()
{
    // For any other sheet kind no layout is built.
    if (!IsFigureSheet(FLsData.LsTyp))
        return;
    Table.Options = {GlobalSettings.BasicNumPosition, false};
    const TCalXLayout layout = CalFLayout(FLsData.LsTyp, GlobalSettings.BasicNumPosition);
    const TSheetPair pair =
        Table.BuildLayout(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData, layout);
    // Takes away only the column sizing option and leaves the others as the layout set them. The
    // cast is needed because the bit operation yields a plain integer.
    pair.Work->Options = TSheetOptions(pair.Work->Options & ~tsColsSizing);
    pair.Work->XlsDivMode = pair.Foot->XlsDivMode = 1;
    ShowBuiltSheet();
    StoreBaseLayout();
}

void TFrmCalF::LoadData()
{
    TFrmDesign::LoadData();
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    const QString kindName = LoadRows();
    if (!Work())
        return;
    if (HeadValues[hiSyub])
        HeadValues[hiSyub]->setText(kindName);
    InitMarume(FLsData.LsTyp, FMarume);
    ReadSheetHead();
    ApplyMarume(Work(), FMarume);
    // The foot's total shows by the quantity's rounding too.
    ApplyMarume(Foot(), FMarume);
    // Rows is given its settings before Load, because the rows are read and their texts built
    // under them. Volume depends on the sheet's head record, so it can be asked only after
    // BuildSheet.
    Rows.Volume = Volume();
    Rows.SheetNo = FLsData.LsNo;
    Rows.KindCode = SheetKindCode(FLsData.LsTyp);
    Rows.Collapse = GlobalSettings.BasicCalF1Count;
    Rows.GroupDigits = GlobalSettings.BasicCalComPutSepComma;
    Rows.Marume = FMarume;
    const TCalXLoadFlags flags = Rows.Load(*Work(), *FMemCLW);
    NeedsRecalc = flags.NeedsRecalc;
    HasUnsplittable = flags.HasUnsplittable;
    // Links exist only for a table embedded in an item, and are restored once the rows are in the
    // sheet.
    if (m_item)
        RestoreLinks(*Work()->GetLnkCellList(), m_item->Links, *Work(), *Foot(), Table.Roles);
    for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
        Rows.ProcessNewRow(*Work(), r);
    RecalcRows();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
}

void TFrmCalF::SetTitle()
{
    // Stays 0 when there is no sheet record, no XML or no name block in it, so a value from an
    // earlier load does not linger.
    m_nameKind = 0;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            ReadLayout(*xml);
            TXMLNode *names = xml->FindNode(xml->FindRoot(), {QStringLiteral("%bltpna")});
            m_nameKind = names ? xml->ReadInteger(names, QStringLiteral("%cdefna"), 0) : 0;
        }
    }
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiMsyo])
        HeadValues[hiMsyo]->setText(m_sheetName);
}

void TFrmCalF::RecalcRows()
{
    if (!Work())
        return;
    const uint8_t autoCalc = Work()->AutoCalc;
    Work()->AutoCalc = 0;
    Work()->AutoCalc = autoCalc;
}

void TFrmCalF::UpdateChangedRows(int)
{
    if (!Work())
        return;
    for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
        if (TCalFRowObj *obj = FigureRowObject(*Work(), r); obj && obj->Dirty)
            obj->Dirty = 0;
    DesignBook->Recalculate();
    Repaint();
    WorkGrid()->ReselectCell();
}

// ---- the figure dialog

TFrmFigr &TFrmCalF::FigureDialog()
{
    // The dialog is created on first use and then reused. The form is its parent, so Qt deletes it
    // together with the form.
    if (!m_figure)
        m_figure = new TFrmFigr(this);
    return *m_figure;
}

// Returns true only if the row was given a figure; no sheet, no row object, an open dialog or a
// cancelled one gives false and leaves the row as it was.
bool TFrmCalF::EditRowFigure(int row, bool interactive)
{
    TSheet *work = Work();
    TCalFRowObj *obj = work ? FigureRowObject(*work, row) : nullptr;
    if (!obj)
        return false;
    // The head may have changed since loading, so the setting is read again before the figure is
    // used.
    Rows.Volume = Volume();
    // The dialog edits this copy, so cancelling needs no undo.
    TRecFigr figure = obj->Figure;
    if (interactive) {
        // One dialog at a time: a request that comes while it is open is dropped.
        if (m_figure && m_figure->isVisible())
            return false;
        TFrmFigr &dialog = FigureDialog();
        dialog.Setup(Rows.Volume, &figure, FMarume, TCalFRows::FormulaLines(*work, row));
        // Marks the formula column as already visited, so that selection events around the dialog
        // do not ask for it again.
        m_lastCol = kCalFFormulaCol;
        if (dialog.ShowOver(this) != 1)
            return false;
        obj->Figure = figure;
        // The formula comes from the dialog's final text and replaces the one in the copied
        // figure.
        obj->Figure.Formula = dialog.FinalFormula();
        Rows.ShowFormula(*work, row);
    } else {
        obj->Figure = figure;
        Rows.Recompute(*work, row);
    }
    // A row given a figure holds data, also one that was still empty.
    SetRowInUse(*work, row, true);
    DesignBook->Recalculate();
    SetModified(true);
    return true;
}

// Accepts a single selected cell in the formula column, in data edit mode, with no dialog open or
// about to open. The comparison with m_lastCol also demands that the cursor has just come from
// another column, so moving up or down within the column does not open the dialog at every row.
bool TFrmCalF::FigureCellQualifies()
{
    TDesignGrid *grid = WorkGrid();
    TSheet *work = grid->Sheet();
    if (!work || DesignBook->DesignMode() || !MIEditData->isChecked() || m_opening)
        return false;
    if (m_figure && m_figure->isVisible())
        return false;
    const int col = grid->Col(), row = grid->Row();
    if (col != kCalFFormulaCol || col == m_lastCol || !FigureRowObject(*work, row))
        return false;
    const TGridRect sel = grid->Selection();
    return sel.Left == sel.Right && sel.Top == sel.Bottom;
}

void TFrmCalF::OpenFigureLater()
{
    // Set at once, not in the timer, so that a second event arriving before the timer fires is
    // turned away by FigureCellQualifies.
    m_opening = true;
    m_lastCol = kCalFFormulaCol;
    // A zero timer lets the grid finish its mouse or key handling before a dialog takes over. With
    // the form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Releases the flag on every way out, including the early return; left set, it would block
        // the dialog for good.
        const auto done = qScopeGuard([this] { m_opening = false; });
        if (!Work() || !isVisible())
            return;
        // The row is read when the timer fires, so it is the cursor's row at that moment.
        if (EditRowFigure(WorkGrid()->Row(), true))
            Repaint();
        DesignBook->RefocusGrid();
    });
}

void TFrmCalF::GridSelectionChange(TDesignGrid *grid)
{
    if (grid != WorkGrid() || !Work())
        return;
    const int col = grid->Col(), row = grid->Row();
    QString entry;
    if (col == kCalFFormulaCol && row >= Work()->FirstDataRow())
        Work()->GetEditText(col, row, entry, false);
    // Merely moving onto a cell opens the dialog only if its formula is blank. Coming from another
    // column to an empty cell opens it; one step further down does not, as m_lastCol is then the
    // formula column.
    if (col == kCalFFormulaCol && entry.trimmed().isEmpty() && FigureCellQualifies())
        OpenFigureLater();
    // Updated after the check, which needs the previous column.
    if (!m_opening)
        m_lastCol = col;
}

void TFrmCalF::GridMouseDown(TDesignGrid *grid, Qt::MouseButton button)
{
    if (grid != WorkGrid() || button != Qt::LeftButton || grid->Col() != kCalFFormulaCol)
        return;
    // No column has this number, so a click counts as an arrival even if the cursor was already in
    // the formula column. The cell's text is not looked at, so a click can open a filled formula
    // too.
    m_lastCol = -1;
    if (FigureCellQualifies())
        OpenFigureLater();
}

void TFrmCalF::GridKeyPress(TDesignGrid *grid, QChar &key)
{
    if (grid != WorkGrid() || key != u' ' || grid->EditorMode())
        return;
    if (FigureCellQualifies()) {
        // The key is passed by reference; clearing it keeps the space from being entered into the
        // cell.
        key = QChar();
        OpenFigureLater();
    }
}

// Recomputes each row that has a figure object and is in use, whatever its Dirty mark says. The
// sheet must exist, as it is not checked here.
void TFrmCalF::RecomputeChangedRows()
{
    TSheet &work = *Work();
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (FigureRowObject(work, r) && RowInUse(work, r))
            Rows.Recompute(work, r);
}

// ---- commands

void TFrmCalF::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    MIImport->setEnabled(work->Sheet() && (work->HasSelectedRows() || work->HasSelectedCols()));
    // While the head is being edited the row commands are off. This comes after the base class has
    // set the items and before the popups copy their state.
    if (!DesignBook->DesignMode() && MIEditHead->isVisible() && MIEditHead->isChecked())
        for (QAction *item : {MISktnCopy, MISktnPaste, MISktnSaiban})
            item->setEnabled(false);
    MirrorPopups(
        {{PMSktnCopy, MISktnCopy}, {PMSktnPaste, MISktnPaste}, {PMSktnSaiban, MISktnSaiban}});
}

bool TFrmCalF::RowsReady() const
{
    return Work() != nullptr;
}

void TFrmCalF::SetupPastedRows()
{
    TSheet &work = *Work();
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        TCalFRowObj *obj = FigureRowObject(work, r);
        if (obj && obj->Dirty)
            obj->Dirty = 0;
    }
    RecomputeChangedRows();
    SetModified(true);
}

std::unique_ptr<TListAttachment> TFrmCalF::NewRowObject() const
{
    return std::make_unique<TCalFRowObj>();
}

void TFrmCalF::SetupEntryRow(int row)
{
    Rows.ProcessNewRow(*Work(), row);
    Repaint();
}

void TFrmCalF::MarumeApplied()
{
    if (!Work())
        return;
    // Rows must have the new rounding before the rows are recomputed, or their texts would be
    // built with the old one.
    Rows.Marume = FMarume;
    ApplyMarume(Foot(), FMarume);
    RecomputeChangedRows();
}

// ---- saving

void TFrmCalF::SaveData()
{
    if (!Work())
        return;
    OutputBatchExcel(BatchRun(), m_db ? m_db->ReCalcMode : 0);
    const TLnkCellObj *link = Work()->GetLnkCellList()->FindLink(1, QString());
    // The total is read from the linked cell's shown text; without a link or cell it is saved as
    // 0.
    const Extended total[] = {link && link->Cell ? NumberTextValue(link->Cell->DisplayText(0))
                                                 : Extended(0)};
    if (WriteSheetRow(FLsData, FMarume, FCaseConfirmed, total, *FMemSLW, *FMemTRW))
        StoreSheetDocument();
    // Set before Save, which fills the records that StoreRows then stores.
    Rows.DropUnsplittable = FSplitConfirmed;
    Rows.Save(*Work(), *FMemCLW);
    StoreRows();
}

} // namespace zq
