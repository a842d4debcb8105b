// The unit-quantity table: layout, heading, calculated quantities and subtotal rows.
#include "CalESheet.h"

#include "CalEQuantity.h"
#include "CalXFormulas.h"
#include "SheetCells.h"

#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetStart.h"

namespace zq {

namespace {

using namespace CellCode;

constexpr int kFontSize = 9;
// The rounding item of the survey basis in the heading.
constexpr int32_t kSurveyMarume = 4;

// Sets what the columns have in common; rounding, second value, protection and foot settings are
// added by the caller where needed.
TCalXColumn Column(const char16_t *heading, const char16_t *name, const char16_t *tag,
                   Extended width, uint8_t dataType, uint8_t align, TInputRule input)
{
    TCalXColumn c;
    c.Heading = QString::fromUtf16(heading);
    c.Name = QString::fromUtf16(name);
    c.Tag = QString::fromUtf16(tag);
    c.Width = width;
    c.DataType = dataType;
    c.HAlign = align;
    c.Input = input;
    c.NoTopBorder = true;
    return c;
}

} // namespace

// Gives the builder a plain description and touches no sheet. FinishCalESheet then makes the
// changes that the description does not cover.
TCalXLayout CalELayout(int numPosition)
{
    TCalXLayout l;
    l.Kind = skUnitQuantityTable;
    const TFootRowRoles foot = FootRowRoles(numPosition);
    l.Roles.RowSubCur = foot.SubCur;
    l.Roles.RowSubPrv = foot.SubPrv;
    l.Roles.RowTotCur = foot.TotCur;
    l.Roles.RowTotPrv = foot.TotPrv;
    l.Roles.ColAns = kCalEQuantityCol;
    l.ColCount = 5;
    l.FixedRows = 2;
    l.RowsPerPage = 25;
    l.Portrait = true;
    // Six entries for five columns: the list is indexed by grid column, so entry 0 stays unused.
    l.Cols.resize(6);
    l.Cols[1] = Column(u"名　　称", u"名称", u"%skn", 32, DtText, HaLeft, TInputRule::Doubled40);
    l.Cols[2] = Column(u"単位", u"単位", u"%unt", 9, DtText, HaCenter, TInputRule::None);
    TCalXColumn &unitQuantity = l.Cols[3] =
        Column(u"単位数量", u"単位数量", u"%tni", 14, DtNumber, HaRight, TInputRule::None);
    unitQuantity.Marume = 0;
    unitQuantity.TwoValue = true;
    TCalXColumn &quantity = l.Cols[4] =
        Column(u"計算数量", u"計算数量", u"%val", 14, DtNumber, HaRight, TInputRule::None);
    quantity.Marume = 5;
    quantity.TwoValue = true;
    quantity.Protected = true;
    // The cell's text is supplied by OnCalc, not by an ordinary formula result.
    quantity.ValueKind = VkCalcEvent;
    // Refers to the unit quantity in column 3 of row 3, the first data row below the two header
    // rows. SetQuantityRef writes the same kind of reference for the other rows.
    quantity.Formula = QStringLiteral("=C3");
    quantity.FootDataType = DtNumber;
    quantity.FootHAlign = HaRight;
    quantity.FootMarume = 5;
    quantity.FootValue = true;
    quantity.FootColors = true;
    l.Cols[5] =
        Column(u"摘　　要", u"摘要", u"%bik", 18.88L, DtText, HaLeft, TInputRule::Doubled60);
    l.HeaderFontSize = kFontSize;
    l.HeaderHeight = 18;
    l.TemplateFontSize = kFontSize;
    l.TemplateHeight = 26;
    l.FootFontSize = kFontSize;
    l.FootHeight = 14;
    l.FootFirstStation = false;
    // 工種 0, 種別 2, 細別 2, 規格 2, 名称 3, 単位 0, the unit on line 0; the survey head editable.
    l.HeadBytes = {0, 2, 2, 2, 3, 0, 0};
    l.HeadMode = 1;
    l.Links[0] = kCalEQuantityCol;
    return l;
}

// Runs once after the sheet is built and expects two header rows with the first data row at 3.
void FinishCalESheet(TSheet &work)
{
    // The builder puts the headings on the last header row: here they stand on the first,
    // with the survey basis below the unit-quantity heading.
    for (int c = 1; c <= work.GetColCount(); ++c) {
        const QString heading = work.GetCell(c, 2, 2)->ValueText(0);
        work.SetCellValue(c, 1, false, false, heading, 0);
        work.SetCellValue(c, 2, false, false, QString(), 0);
    }
    // Set after the plain heading has been moved up; the refresh then writes it again so that
    // OnDisplay can add the unit.
    work.CellForWrite(kCalEUnitQuantityCol, 1)->ValueKind = VkDisplayEvent;
    RefreshCalEHeading(work);
    // The basis is shown here by ShowCalEBasis and cannot be typed into.
    TCellObj *basis = work.CellForWrite(kCalEUnitQuantityCol, 2);
    basis->Protect = PrAll;
    basis->MemoInput = NotSet;
    TCellObj *unit = work.CellForWrite(kCalEUnitCol, 3);
    unit->InputLength = 8;
    unit->InputType = ItDropList;
    // Set-up is not to count as a change to the row.
    work.GetRowRecord(3, 1)->Modified = 0;
}

// Call this after Unit changes. It reads the plain value, not the shown text, so the unit is not
// added a second time.
void RefreshCalEHeading(TSheet &work)
{
    // The display event runs when the value is set.
    const QString heading = work.GetCell(kCalEUnitQuantityCol, 1, 2)->ValueText(0);
    work.SetCellValue(kCalEUnitQuantityCol, 1, false, false, heading, 0);
}

// The brackets belong to the number format, so the cell still holds the plain number: a basis of
// 100 shows as [100]. Negative rounding digits count as 0 decimals.
void ShowCalEBasis(TSheet &work, const QString &basis, const TMarumeItem &survey)
{
    TCellObj *cell = work.CellForWrite(kCalEUnitQuantityCol, 2);
    cell->DataType = DtNumber;
    cell->MarumeDef = kSurveyMarume;
    cell->NumberFormat = QStringLiteral("\"[\"%1\"]\"")
                             .arg(MakeNumberFormat(basis, std::max(0, int(survey.Digits)), 11));
    work.SetCellValue(kCalEUnitQuantityCol, 2, false, false, basis, 0);
}

// ---- rows

bool TCalERows::IsSubtotalRow(TSheet &work, int row)
{
    // The value kind of the quantity cell is what marks a subtotal row, and FormatRow sets it. The
    // caption plays no part.
    return TSheetCells(work).InputKind(kCalEQuantityCol, row);
}

// Switches a row between ordinary and subtotal. The quantity cell is protected either way, as its
// content is calculated or summed.
void TCalERows::FormatRow(TSheet &work, int row, bool subtotal)
{
    TSheetCells cells(work);
    cells.SetValueKind(kCalEQuantityCol, row, subtotal ? VkColumnTotal : VkCalcEvent);
    cells.SetProtected(kCalEQuantityCol, row, true);
    cells.SetAlign(kCalENameCol, row, subtotal ? HaCenter : HaLeft);
    if (subtotal)
        work.SetCellValue(kCalENameCol, row, true, false, QString::fromUtf16(CalXSubtotalCaption),
                          0);
}

// Acts only on a change of the unit quantity in an ordinary data row, so callers need not check
// first. For row 5 it writes "=C5".
void TCalERows::SetQuantityRef(TSheet &work, int col, int row)
{
    TSheetCells cells(work);
    if (col != kCalEUnitQuantityCol || !cells.IsDataRow(row) || IsSubtotalRow(work, row))
        return;
    // A blank unit quantity empties the result, so no zero or old quantity remains beside it.
    if (cells.Blank(kCalEUnitQuantityCol, row))
        cells.Empty(kCalEQuantityCol, row);
    else
        cells.Write(kCalEQuantityCol, row, u'=' + TSheetCells::Ref(kCalEUnitQuantityCol, row));
}

// Writes each row's reference again; SetQuantityRef passes over the subtotal rows itself. Use it
// after Survey, Basis or Rounding has changed.
void TCalERows::RecalcCells(TSheet &work)
{
    TCalcPause calc(work);
    for (int row = work.FirstDataRow(); row <= work.GetRowCount(); ++row)
        SetQuantityRef(work, kCalEUnitQuantityCol, row);
}

// Works upwards from the last row and gives each subtotal row the sum that SumSince builds for the
// rows above it, or empties it when clear is set.
void TCalERows::SetRowFormulas(TSheet &work, bool clear)
{
    TSheetCells cells(work);
    TInputModePause input(work);
    TCalcPause calc(work);
    for (int row = work.GetRowCount(); row >= work.FirstDataRow();) {
        if (!IsSubtotalRow(work, row)) {
            --row;
            continue;
        }
        int stop = 0;
        const QString sum = cells.SumSince(kCalEQuantityCol, row, stop);
        if (clear)
            cells.Empty(kCalEQuantityCol, row);
        else
            cells.Write(kCalEQuantityCol, row, sum);
        // Jumps straight to the row where the sum stopped: if SumSince reports 6 for row 10, rows
        // 7 to 9 are not visited. A stop of 0 means there was none, and the search goes on one row
        // up.
        row = stop > 0 ? stop : row - 1;
    }
}

// Formats only rows still marked Dirty and then clears the mark, so a second call leaves them
// alone. With fromKind, a row that already has a subtotal's value kind keeps it.
void TCalERows::SetupNewRows(TSheet &work, bool subtotal, bool fromKind)
{
    for (int row = work.FirstDataRow(); row <= work.GetRowCount(); ++row) {
        TCalERowObj *obj = RowObject(work, row);
        if (!obj || !obj->Dirty)
            continue;
        FormatRow(work, row, subtotal || (fromKind && IsSubtotalRow(work, row)));
        obj->Dirty = 0;
    }
}

// Formats the row whatever its Dirty mark says, and leaves the mark as it is.
void TCalERows::SetupRow(TSheet &work, int row, bool subtotal)
{
    FormatRow(work, row, subtotal);
}

void TCalERows::ClearNewRow(TSheet &work, int row)
{
    TSheetCells(work).Empty(kCalEQuantityCol, row);
}

// A unit quantity of 2.5 with a survey quantity of 200 and a basis of 100 gives 5 before rounding.
// The shown text is used, so the result agrees with what the user sees in the unit-quantity cell.
QString TCalERows::QuantityText(TSheet &work, int row) const
{
    return CalEQuantityText(work.GetCell(kCalEUnitQuantityCol, row, 2)->DisplayText(0), Survey,
                            Basis, Rounding);
}

// Returns false for cells it does not supply: other columns, the memo value, header rows and rows
// beyond the last.
bool TCalERows::OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text)
{
    if (valueIndex != 0 || col != kCalEQuantityCol || row <= sheet.GetFixedRows() ||
        row > sheet.GetRowCount())
        return false;
    text = QuantityText(sheet, row);
    return true;
}

// Answers for every cell it is asked about, with an empty text for all but the unit-quantity
// heading. With the unit m, that heading reads 単位数量(m); with a blank unit it stays plain.
bool TCalERows::OnDisplay(TSheet &sheet, int col, int row, int valueIndex, QString &text)
{
    text.clear();
    if (col != kCalEUnitQuantityCol || row != 1 || valueIndex != 0)
        return true;
    text = sheet.GetCell(col, row, 2)->ValueText(0);
    if (!Unit.trimmed().isEmpty())
        text += u'(' + Unit + u')';
    return true;
}

} // namespace zq
