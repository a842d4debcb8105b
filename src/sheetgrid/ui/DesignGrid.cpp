// The spreadsheet control: construction, lay-out from the sheet, the current cell and the
// operations the editors call.
#include "DesignGrid.h"

#include "MemoControl.h"
#include "controls/ui/CheckBoxCell.h"
#include "formula/RPXls.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "sheetgrid/SheetLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

namespace zq {

namespace {
const QString kSheetFont = QStringLiteral("ＭＳ ゴシック");
}

TDesignGrid::TDesignGrid(QWidget *parent)
    : TCtrlGrid(parent)
    , m_book(std::make_unique<TBook>())
{
    // While this is set, SheetChanged ignores the model, so the half-built control does not react
    // to its own set-up. It is reset before the first UpdateLayout.
    m_constructing = true;
    // One memo editor, one drop list and one check box serve the whole grid. They wait hidden
    // above the viewport until a cell is given one of them through SetCellControl.
    m_memo = new TMemoControl(viewport());
    m_memo->hide();
    m_memo->setTabChangesFocus(true);
    m_memo->setLineWrapMode(QTextEdit::WidgetWidth);
    m_memo->setFrameStyle(QFrame::NoFrame);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setAcceptRichText(false);
    m_memo->move(0, -100);
    m_dropList = new QComboBox(viewport());
    m_dropList->hide();
    m_dropList->move(0, -100);
    // Qt emits activated only when the user picks an entry, so filling the list from code writes
    // nothing into the cell.
    connect(m_dropList, &QComboBox::activated, this, [this] { DropListExit(); });
    InstallDropDelegate();
    m_checkBox = new TCheckBoxCell(viewport());
    m_checkBox->hide();
    m_checkBox->move(0, -100);
    connect(m_checkBox, &TCheckBoxCell::OnClick, this, [this] { CheckBoxClick(); });
    SetDefaultDrawing(false);
    // Cells touch without a gap, which makes the pixel left of or above a cell its neighbour's
    // last one, as the border placement expects.
    SetGridLineWidth(0);
    SetColor(GridColors::Window);
    SetFixedColor(GridColors::BtnFace);
    SetOptions({});
    m_fixedSubCaption = QStringLiteral("連番");
    // Sheet() is used all over the control without a check, and UpdateLayout returns at once
    // without a sheet, so the book gets one here.
    m_book->AddSheet(QStringLiteral("Sheet1"));
    m_hint = new QLabel(this, Qt::ToolTip);
    m_hint->setAutoFillBackground(true);
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::Window, GridColors::InfoBk);
    pal.setColor(QPalette::WindowText, GridColors::WindowText);
    m_hint->setPalette(pal);
    m_hint->hide();
    m_book->DesignMode = 1;
    m_book->AddObserver(this);
    m_constructing = false;
    UpdateLayout(7);
}

TDesignGrid::~TDesignGrid()
{
    // Silences SheetChanged during the teardown. The observer is removed while the book is still
    // alive, as m_book is freed only after this body has run.
    m_constructing = true;
    m_book->RemoveObserver(this);
    BeginDestroy();
    Ctrls().Clear();
}

QColor PaletteColor(int32_t bgr)
{
    return ToQColor(TColor(bgr));
}

QColor Darken80(const QColor &color)
{
    auto d = [](int v) { return int(std::lround(v * 0.8)); };
    return QColor(d(color.red()), d(color.green()), d(color.blue()));
}

// Keeps the hue, scales the saturation and replaces the lightness outright.
static QColor WithLightness(const QColor &color, double satFactor, int lightness)
{
    THSL hsl;
    RGBToHSL(FromQColor(color), hsl);
    hsl.Saturation = int(std::lround(hsl.Saturation * satFactor));
    hsl.Lightness = lightness;
    return PaletteColor(int32_t(HSLToRGB(hsl)));
}

QColor SelectionColor(const QColor &back)
{
    // Only the exact window colour takes the caption tint; a background of 254, 255, 255 is
    // already darkened instead.
    if (back == GridColors::Window)
        return WithLightness(GridColors::ActiveCaption, 1.0, 230);
    return Darken80(back);
}

// The colour of cut or copied lines on a window-coloured background.
QColor CopiedLineColor()
{
    // Differs from the selection tint in all three parts: hue and saturation at 0.8, lightness 180
    // against 230.
    THSL hsl;
    RGBToHSL(FromQColor(GridColors::ActiveCaption), hsl);
    hsl.Hue = int(std::lround(hsl.Hue * 0.8));
    hsl.Saturation = int(std::lround(hsl.Saturation * 0.8));
    hsl.Lightness = 180;
    return PaletteColor(int32_t(HSLToRGB(hsl)));
}

// ---- properties ----

void TDesignGrid::SetViewModeColsNo(TViewModeNo value)
{
    m_viewModeColsNo = value;
    InvalidateGrid();
}

void TDesignGrid::SetViewModeRowsNo(TViewModeNo value)
{
    m_viewModeRowsNo = value;
    InvalidateGrid();
}

TPaperOrnt TDesignGrid::APaperOrnt() const
{
    // Any value but 0 reads as portrait, while the setter writes 2. The setter ignores numbers
    // outside the enum.
    return Sheet()->PaperOrient != 0 ? Portrait : Landscape;
}

void TDesignGrid::SetAPaperOrnt(int value)
{
    if (value == Landscape)
        Sheet()->PaperOrient = 0;
    else if (value == Portrait)
        Sheet()->PaperOrient = 2;
}

TPaperSize TDesignGrid::APaperSize() const
{
    return Sheet()->PaperSize == 8 ? A3 : A4;
}

void TDesignGrid::SetAPaperSize(int value)
{
    if (value == A3)
        Sheet()->PaperSize = 8;
    else if (value == A4)
        Sheet()->PaperSize = 9;
}

TEnterCursor TDesignGrid::AEnterCursor() const
{
    const uint8_t v = Sheet()->CursorDir;
    // Stored values other than 0, 2 and 3 read as CursorRight, so an out-of-range byte never
    // reaches the enum.
    return v == 0 || v == 2 || v == 3 ? TEnterCursor(v) : CursorRight;
}

void TDesignGrid::SetAEnterCursor(int value)
{
    if (value >= 0 && value <= 3)
        Sheet()->CursorDir = uint8_t(value);
}

void TDesignGrid::SetADefaultRowHeight(Extended value)
{
    // The sheet keeps the height in points, the control in pixels. Rows sized one by one follow
    // with UpdateLayout(4).
    Sheet()->DefRowHeight = value;
    SetDefaultRowHeight(PointToPixel(false, value));
}

void TDesignGrid::SetPaletteColor(int index, int32_t color, const QString &name)
{
    m_book->GetPalette()->SetColor(index, color);
    m_book->GetPalette()->SetName(index, name);
    InvalidateGrid();
}

void TDesignGrid::SetLinkViewList(TLnkCellList *list)
{
    Sheet()->SetLinkViewList(list);
    InvalidateGrid();
}

void TDesignGrid::SetPrintArea(const TGridRect &rect)
{
    Sheet()->PrintArea = rect;
    InvalidateGrid();
}

void TDesignGrid::SetActiveGrid(bool value)
{
    if (m_activeGrid == value)
        return;
    m_activeGrid = value;
    InvalidateCells(MergeRect(Col(), Row()));
}

// ---- lay-out ----

int TDesignGrid::ColPixels(int col, bool showHidden) const
{
    return Sheet()->ColPixels(col, showHidden);
}

int TDesignGrid::RowPixels(int row, bool showHidden) const
{
    return Sheet()->RowPixels(row, showHidden);
}

// Brings the control in line with the current sheet; call it after changing the sheet's structure.
// The flags combine, and their blocks run in this order because the edit area is checked against
// the new counts and the sizes are set line by line up to them. Any call repaints the grid and
// emits OnGridChange.
void TDesignGrid::UpdateLayout(int flags)
{
    TSheet *s = Sheet();
    if (!s)
        return;
    const bool design = GetDesignMode();
    const bool headerLike = HeaderInput() || s->LinkMode;
    if (flags & 1) {
        SetOptions(Options() | goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
        TCustomGridEx::SetColCount(s->GetColCount() + 1);
        TCustomGridEx::SetRowCount(s->GetRowCount() + 1);
        const int fixedCols = headerLike ? 1 : s->GetFixedCols() + 1;
        const int fixedRows =
            headerLike ? (RowCount() > 1 ? 1 : FixedRows()) : s->GetFixedRows() + 1;
        // The fixed part must stay smaller than the grid, otherwise the old count remains. A sheet
        // of 3 columns, all fixed, would ask for 4 of 4 and is passed over.
        if (fixedCols != FixedCols() && fixedCols < ColCount())
            TCustomGridEx::SetFixedCols(fixedCols);
        if (fixedRows != FixedRows() && fixedRows < RowCount())
            TCustomGridEx::SetFixedRows(fixedRows);
    }
    if (flags & 2) {
        const bool fromSheet = design || headerLike;
        // Design mode, header input and link mode take the start from the sheet; otherwise it is
        // the first column after the fixed ones, 3 for two fixed columns. A start outside the grid
        // becomes 0 below.
        const int editCols = fromSheet ? s->FirstEditCol : s->GetFixedCols() + 1;
        const int editRows = fromSheet ? s->FirstEditRow : s->GetFixedRows() + 1;
        SetEditCols(editCols < ColCount() ? editCols : 0);
        SetEditRows(editRows < RowCount() ? editRows : 0);
        TGridOptions o = Options();
        if ((s->Options & tsRangeSelect) || design)
            o |= goRangeSelect;
        else
            o &= ~TGridOptions(goRangeSelect);
        SetOptions(o);
        QFont f(kSheetFont);
        f.setPointSize(10);
        f.setStyleStrategy(QFont::NoAntialias);
        setFont(f);
    }
    if (flags & 4) {
        // Sizes are applied in one go: one scroll-range update instead of one per line.
        ++m_layingOut;
        const int defCol = ExcelWidthToPixel(false, s->DefColWidth);
        const int defRow = PointToPixel(false, s->DefRowHeight);
        if (defCol != DefaultColWidth())
            SetDefaultColWidth(defCol);
        if (defRow != DefaultRowHeight())
            SetDefaultRowHeight(defRow);
        // Design mode and header input bring up a table's hidden columns but not its hidden rows.
        // Sheets that are no table request both in every mode.
        const bool showHidden = design || HeaderInput();
        const bool table = TableForm();
        for (int c = 1; c <= s->GetColCount(); ++c)
            SetColWidths(c, ColPixels(c, !table || showHidden));
        for (int r = 1; r <= s->GetRowCount(); ++r)
            SetRowHeights(r, RowPixels(r, !table));
        // A header that is switched off gets size 0 and is not removed, so line numbers stay the
        // same either way.
        SetColWidths(0, (s->Options & tsRowsVisible) ? 44 : 0);
        SetRowHeights(0, (s->Options & tsColsVisible) ? PointToPixel(false, 13.5L) : 0);
        // Has to be reached on every path: while the counter is above 0, both size handlers below
        // return at once. The base versions are called directly here to make up for the skipped
        // calls.
        --m_layingOut;
        TCtrlGrid::ColWidthsChanged();
        TCtrlGrid::RowHeightsChanged();
    }
    InvalidateGrid();
    Q_EMIT OnGridChange(this);
}

void TDesignGrid::ColWidthsChanged()
{
    if (m_layingOut > 0)
        return;
    TCtrlGrid::ColWidthsChanged();
    Q_EMIT OnGridChange(this);
}

void TDesignGrid::RowHeightsChanged()
{
    if (m_layingOut > 0)
        return;
    TCtrlGrid::RowHeightsChanged();
    Q_EMIT OnGridChange(this);
}

// ---- merged areas and the current cell ----

TGridRect TDesignGrid::MergeRect(int col, int row)
{
    // Header lines and positions outside the sheet come back as this single cell.
    TGridRect r{col, row, col, row};
    if (col >= 1 && row >= 1 && col <= GetColCount() && row <= GetRowCount())
        Sheet()->GetMergeRect(col, row, r);
    return r;
}

void TDesignGrid::GotoCell(int col, int row)
{
    col = std::max(col, 1);
    row = std::max(row, 1);
    if (ColCount() > 1 && RowCount() > 1) {
        // Going to the first cell beforehand leaves a valid current cell when the target lies
        // outside the grid.
        FocusCell(1, 1, true);
        if (col < ColCount() && row < RowCount())
            FocusCell(col, row, true);
    }
    PlaceCellControl();
}

// Records the current cell in the sheet and puts the control its input type needs over it. The
// type is that of the merged area's top left cell, but the control is registered at the current
// position. Edit cells pass null, which removes a control registered there before.
void TDesignGrid::PlaceCellControl()
{
    TSheet *s = Sheet();
    // The sheet reports this change to its observers, this grid included; the flag keeps
    // SheetChanged from acting on it.
    m_selfNotify = true;
    s->SetCurrentCell(Col(), Row());
    m_selfNotify = false;
    m_placed = {Col(), Row()};
    QWidget *ctrl = nullptr;
    if (Col() >= 1 && Row() >= 1) {
        const TGridRect area = MergeRect(Col(), Row());
        const TCellObj *cell = s->GetCell(area.Left, area.Top, 2);
        switch (cell->InputType) {
        case CellCode::ItEdit:
            break;
        case CellCode::ItMemo: {
            QPalette pal = m_memo->palette();
            // The memo editor is shared, so colour and length limit are set anew for each cell. A
            // negative colour index means the window colour.
            pal.setColor(QPalette::Base,
                         cell->BackColor >= 0
                             ? PaletteColor(s->GetPalette()->GetColor(cell->BackColor))
                             : GridColors::Window);
            m_memo->setPalette(pal);
            m_memo->SetMaxLength(cell->InputLength);
            ctrl = m_memo;
            break;
        }
        case CellCode::ItDropList:
            m_dropItemHeight = std::max(RowHeights(Row()) - 4, 1);
            ctrl = m_dropList;
            break;
        case CellCode::ItCheckBox:
            ctrl = m_checkBox;
            break;
        default:
            Q_EMIT OnSelectionChange(this);
            // Other input types leave the cell's registered control untouched.
            return;
        }
    }
    SetCellControl(Col(), Row(), ctrl);
    Q_EMIT OnSelectionChange(this);
}

bool TDesignGrid::ReselectCell()
{
    if (!isEnabled())
        return false;
    // Selecting the same cell again refreshes its text, its Escape text and the right to edit
    // after the model has changed.
    return SelectCell(Col(), Row());
}

void TDesignGrid::CommitEdit()
{
    // The focus leaves the editor before it is hidden. Processing events then runs waiting
    // handlers inside this call, so callers must expect cells and selection to have changed on
    // return.
    setFocus(Qt::OtherFocusReason);
    HideEditor();
    QCoreApplication::processEvents();
}

bool TDesignGrid::HasPendingEdit() const
{
    // Compared with the text the editor opened with, so an editor that is merely open does not
    // count. The memo editor is compared with the grid's own cell text.
    if (EditorMode() && InplaceEditor() && InplaceEditor()->isVisible())
        return InplaceEditor()->text() != m_editText;
    QWidget *ctrl = ControlAt(Col(), Row());
    return ctrl == m_memo && m_memo->isVisible() && ControlText(m_memo) != Cells(Col(), Row());
}

bool TDesignGrid::CommitPendingEdit()
{
    if (!HasPendingEdit())
        return false;
    if (EditorMode())
        HideEditor();
    else
        HideControl();
    return true;
}

// Expects the top left cell of a merged area. Design mode lifts the block, centre line and formula
// checks, but not header input, protection or read-only.
bool TDesignGrid::IsEditableCell(int col, int row)
{
    using namespace CellCode;
    TSheet *s = Sheet();
    const bool design = GetDesignMode();
    const TCellObj *cell = s->GetCell(col, row, 2);
    // With two fixed rows, header input allows rows 1 and 2 and locks row 3 onwards.
    if (HeaderInput() && row > s->GetFixedRows())
        return false;
    if (cell->IsBlocked() && !design)
        return false;
    if (cell->FirstRowMode == RhCenterLine && row == s->FirstDataRow() && !design)
        return false;
    if (!MemoMode() && (cell->Protect & PrValue))
        return false;
    if (MemoMode() && (cell->Protect & PrMemo))
        return false;
    if (cell->HasFormula(cell->CurrentIndex(2)) && !design)
        return false;
    return !s->ReadOnly;
}

// Moves the selection to the top left cell of the merged area and refreshes what depends on it:
// the sheet's selected area, the grid's cell text, the Escape text and the editing option. The
// base class runs last, when these already fit the new cell. Header lines go straight to it.
bool TDesignGrid::SelectCell(int col, int row)
{
    if (col <= 0 || row <= 0)
        return TCtrlGrid::SelectCell(col, row);
    TSheet *s = Sheet();
    const TGridRect area = MergeRect(col, row);
    m_selfNotify = true;
    s->SetSelectedArea(area);
    m_selfNotify = false;
    const TCellObj *cell = s->GetCell(area.Left, area.Top, 2);
    // In memo mode the memo text is shown, except where MemoInput is 255: there the value stays.
    const bool memo = MemoMode() && cell->MemoInput != 255;
    const QString valueText = cell->ValueText(memo ? 1 : 0);
    if (Cells(area.Left, area.Top) != valueText)
        SetCells(area.Left, area.Top, valueText);
    // What Escape gives back is what editing starts from: a formula with its "=".
    s->GetEditText(area.Left, area.Top, m_editText, !GetDesignMode());
    const bool editable = IsEditableCell(area.Left, area.Top);
    TGridOptions o = Options();
    // The option applies to the whole grid while the right to edit belongs to a cell, so it is
    // switched on moving between editable and locked cells.
    if (editable != bool(o & goEditing))
        SetOptions(editable ? (o | goEditing) : (o & ~TGridOptions(goEditing)));
    const bool merged = area.Left != area.Right || area.Top != area.Bottom;
    // A cursor on a merged area spans several cells, so both entering and leaving one repaint
    // everything. Moves between single cells skip this.
    if (merged || m_mergedCursor)
        InvalidateGrid();
    m_mergedCursor = merged;
    return TCtrlGrid::SelectCell(area.Left, area.Top);
}

QString TDesignGrid::GetEditText(int col, int row)
{
    TSheet *s = Sheet();
    // Opening the editor ends whole-line selections and pending line copies; the repaint removes
    // their marks.
    for (TGridSelection *sel :
         {s->GetSelectedRows(), s->GetCopiedRows(), s->GetSelectedCols(), s->GetCopiedCols()})
        if (sel && sel->GetCount() > 0) {
            sel->Clear();
            InvalidateGrid();
        }
    const TGridRect area = MergeRect(col, row);
    QString text;
    s->GetEditText(area.Left, area.Top, text, !GetDesignMode());
    // The editor opens with this text; Escape returns to it.
    m_editText = text;
    return text;
}

// Stores an entry in the sheet, but only once EditorMode is off; calls during editing go to the
// base class alone. In a merged area the text goes to the top left cell.
void TDesignGrid::SetEditText(int col, int row, const QString &value)
{
    if (!EditorMode() && col >= 1 && row >= 1) {
        TSheet *s = Sheet();
        const TGridRect area = MergeRect(col, row);
        QString current;
        s->GetEditText(area.Left, area.Top, current, !GetDesignMode());
        // Closing an editor whose text was left as it was stores nothing (no recalculation).
        if (value != current) {
            const bool asValue = !GetDesignMode() || MemoMode();
            QString entry = value;
            // A number cell would turn empty on a text that is no number: the number it held
            // stays, and the user is told.
            if (!ReadEnteredField(*s->GetCell(area.Left, area.Top, 2), asValue, entry)) {
                ShowInfo(
                    QStringLiteral("%1%2「%3」は数値として読めないため、入力前の値に戻しました。")
                        .arg(XlsColName(area.Left), XlsRowName(area.Top), value));
                // The grid's text is reset to the old entry, and the return comes before anything
                // is stored or marked as modified.
                TCtrlGrid::SetEditText(col, row, current);
                InvalidateCells(area);
                return;
            }
            // Stores entry and not value, because the check above takes it by reference and can
            // rewrite it.
            s->SetEntryText(area.Left, area.Top, entry, asValue);
            if (TCellObj *cell = s->CellForWrite(area.Left, area.Top)) {
                cell->Modified = 1;
                cell->ColRec->Modified = 1;
                cell->RowRec->Modified = 1;
            }
            InvalidateCells(area);
        }
    }
    TCtrlGrid::SetEditText(col, row, value);
}

int TDesignGrid::GetEditLimit()
{
    const TGridRect area = Sheet()->SelectedArea;
    int limit = Sheet()->GetCell(area.Left, area.Top, 2)->InputLength;
    // Handlers receive the limit by reference and can change it; a negative result becomes 0.
    Q_EMIT OnEditLimit(this, Col(), Row(), limit);
    return std::max(limit, 0);
}

// ---- selection methods ----

TSelectionMethod *TDesignGrid::GetRangeMethod(int col, int row, int col2, int row2)
{
    TSelectionMethod *m = Sheet()->SelectionMethod();
    // A second corner of 0 or less repeats the first: (2, 3, 0, 5) covers rows 3 to 5 of column 2.
    // The two -1 say that no whole column or row is meant.
    m->Aim(-1, -1, {col, row, col2 <= 0 ? col : col2, row2 <= 0 ? row : row2});
    return m;
}

TSelectionMethod *TDesignGrid::GetCellMethod(int col, int row)
{
    return GetRangeMethod(col, row, 0, 0);
}

TSelectionMethod *TDesignGrid::GetColMethod(int col)
{
    TSelectionMethod *m = Sheet()->SelectionMethod();
    // The column number up front marks a whole-column target, and the range spans all rows of the
    // sheet. GetRowMethod does the same with the second argument.
    m->Aim(col, -1, {col, 1, col, GetRowCount()});
    return m;
}

TSelectionMethod *TDesignGrid::GetRowMethod(int row)
{
    TSelectionMethod *m = Sheet()->SelectionMethod();
    m->Aim(-1, row, {1, row, GetColCount(), row});
    return m;
}

// ---- hosted controls ----

void TDesignGrid::SetCellControl(int col, int row, QWidget *control)
{
    // A cell holds one control at most: the same one is only refreshed, another is taken out
    // before the new one goes in, and null just takes it out. Other cells keep theirs.
    const int index = Ctrls().IndexOf(col, row);
    if (index >= 0) {
        if (Ctrls().Items(index).Ctrl == control) {
            RefreshControl();
            return;
        }
        Ctrls().Delete(index);
    }
    if (control)
        Ctrls().Add(col, row, control, QString());
    RefreshControl();
}

void TDesignGrid::UpdateCheckBoxes()
{
    // Drops every registered control, a memo editor or drop list included, before the check box
    // cells are entered again. The same check box widget is registered for each of them.
    Ctrls().Clear();
    TSheet *s = Sheet();
    for (int c = 1; c <= s->GetColCount(); ++c)
        for (int r = 1; r <= s->GetRowCount(); ++r) {
            const TCellObj *cell = s->GetCell(c, r, 2);
            if (cell->InputType != CellCode::ItCheckBox)
                continue;
            Ctrls().Add(c, r, m_checkBox, QString());
            // Everything but "1", an empty value too, becomes "0" in the grid; the sheet's value
            // is not changed.
            SetCells(c, r, cell->ValueText(0) == u"1" ? QStringLiteral("1") : QStringLiteral("0"));
        }
}

void TDesignGrid::DropListExit()
{
    GetCellMethod(Col(), Row())->SetCellStr(4, m_dropList->currentText());
    // The choice becomes the new starting text, as it was written without going through
    // SetEditText.
    m_editText = m_dropList->currentText();
}

void TDesignGrid::CheckBoxClick()
{
    // Must come first: SetEditText stores nothing while EditorMode is on.
    HideEditor();
    SetEditText(Col(), Row(), m_checkBox->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- what the model tells ----

void TDesignGrid::SheetChanged(const TSheetChange &change)
{
    if (m_constructing || m_selfNotify)
        return;
    // News of another sheet is dropped unless it says that the current sheet changed. A change
    // without a sheet counts for this one.
    if (change.Sheet && change.Sheet != Sheet() && change.Kind != TSheetChangeKind::CurrentSheet)
        return;
    switch (change.Kind) {
    case TSheetChangeKind::Cells:
    case TSheetChangeKind::Merges:
        InvalidateCells(change.Area);
        break;
    case TSheetChangeKind::Figures:
        break;
    default:
        InvalidateGrid();
        break;
    }
}

// Cells changed: collected and repainted once the model is done, and only where they show.
void TDesignGrid::InvalidateCells(const TGridRect &area)
{
    if (area.Left < 0 || area.Top < 0) {
        InvalidateGrid();
        return;
    }
    // Only the first area of a batch starts the timer, and the rest join it. FlushPending empties
    // the list, so the next change starts a new one. Qt drops the call if the grid is destroyed
    // before it comes.
    if (m_pending.empty())
        QTimer::singleShot(0, this, [this] { FlushPending(); });
    m_pending.push_back(area);
}

void TDesignGrid::FlushPending()
{
    std::vector<TGridRect> pending;
    // Swapped out first, so that areas arriving during the repaint form a new batch. A hidden grid
    // can drop its areas, as it is painted in full when shown.
    pending.swap(m_pending);
    if (pending.empty() || !isVisible())
        return;
    const int firstCol = LeftCol(), firstRow = TopRow();
    // Counted generously to include partly visible lines: first column 5 with 10 visible gives 16.
    // The excess is cut to the grid's size below.
    const int lastCol = firstCol + VisibleColCount() + 1;
    const int lastRow = firstRow + VisibleRowCount() + 1;
    const int fixedCols = FixedCols(), fixedRows = FixedRows();
    for (TGridRect a : pending) {
        // Texts overflow into the cells beside them: the rest of the row repaints too.
        a.Right = lastCol;
        a.Left = std::min(a.Left, firstCol);
        const bool rowsShown = a.Bottom >= firstRow && a.Top <= lastRow;
        // Fixed rows stay on screen however far the grid is scrolled, so an area starting in them
        // is kept even if its rows lie above the first scrolled one.
        const bool rowsFixed = a.Top < fixedRows;
        if (!rowsShown && !rowsFixed)
            continue;
        if (a.Left > lastCol && a.Left >= fixedCols)
            continue;
        // Cuts the area to what shows: rows 2 to 40, with rows 20 to 35 on screen and only the
        // header fixed, become 20 to 35, then 19 to 35 with the line above.
        a.Top = std::max(a.Top, rowsFixed ? 0 : firstRow);
        a.Bottom = std::min(a.Bottom, lastRow);
        a.Left = std::max(a.Left - 1, 0); // lines one pixel out on the left and the top
        a.Top = std::max(a.Top - 1, 0);
        a.Right = std::min(a.Right, ColCount() - 1);
        a.Bottom = std::min(a.Bottom, RowCount() - 1);
        InvalidateRect(a);
    }
}

} // namespace zq
