#include "summaries/quantityclasses/SkSheet.h"

#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

namespace zq {

namespace {

using namespace CellCode;

struct TSkColumn
{
    const char16_t *Heading;
    Extended Width;
    uint8_t Align;
    uint8_t Protect;
    int Length;
};

// Columns 1 to 14.
const TSkColumn kColumns[] = {
    {u"工　種", 14.5, HaLeft, PrAll, 0}, {u"種　別", 14.5, HaLeft, PrAll, 0},
    {u"細　別", 15, HaLeft, PrAll, 0},   {u"規　　　格", 19, HaLeft, PrAll, 0},
    {u"単 位", 6.5, HaCenter, 0, 10},    {u"数量計算\r\n単 位", 6.5, HaCenter, 0, 10},
    {u"数量区分１", 16, HaLeft, 0, 60},  {u"数量区分２", 16, HaLeft, 0, 60},
    {u"数量区分３", 16, HaLeft, 0, 80},  {u"合　計", 8.25, HaRight, PrAll, 0},
    {u"別　紙", 10, HaLeft, PrInput, 0}, {u"内訳書", 10, HaLeft, PrInput, 0},
    {u"備　　　考", 22, HaLeft, 0, 60},  {u"注　　　意", 22, HaLeft, PrAll, 120},
};

// Three lines of the 8-point font and 4 points.
constexpr Extended kRowHeight = 3 * 11 + 4;

bool Protected(const TSkRowObj &row, int col)
{
    if (kColumns[col - 1].Protect == PrAll)
        return true;
    switch (row.Level) {
    case 2:
        return col >= skcUnit && col <= skcClass3;
    case 3:
        return col == skcUnit || (col >= skcClass1 && col <= skcClass3);
    default:
        return col == skcCalcUnit;
    }
}

} // namespace

void LaySkEditSheet(TSheet &sheet)
{
    sheet.PaperOrient = 0;
    sheet.Options = TSheetOptions(sheet.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    sheet.SetRowCount(2);
    sheet.GetRowRecord(1, 1)->Size = kRowHeight;
    sheet.GetRowRecord(2, 1)->Size = kRowHeight;
    for (int c = 1; c <= skcColCount; ++c) {
        const TSkColumn &column = kColumns[c - 1];
        sheet.GetColRecord(c, 1)->Size = column.Width;
        TCellObj *head = sheet.CellForWrite(c, 1);
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        head->WrapWidth = uint8_t(column.Width * 11 / 8);
        sheet.SetCellValue(c, 1, false, false, QString::fromUtf16(column.Heading), 0);
        TCellObj *cell = sheet.CellForWrite(c, 2);
        cell->DataType = DtText;
        cell->HAlign = column.Align;
        cell->VAlign = VaCenter;
        cell->Protect = column.Protect;
        cell->InputLength = column.Length;
        cell->WrapWidth = uint8_t(column.Width * 11 / 8);
    }
}

void FillSkEditSheet(TSheet &sheet, const TSkEditModel &model)
{
    const int first = sheet.GetFixedRows() + 1;
    const int count = int(model.Rows.size());
    if (count == 0) {
        sheet.DeleteRow(first, true);
        sheet.ReadOnly = 1;
        return;
    }
    sheet.AutoCalc = 0;
    sheet.SetRowCount(first + count - 1);
    for (int r = 1; r < count; ++r) {
        sheet.GetRowRecord(first + r, 1)->Size = kRowHeight;
        for (int c = 1; c <= skcColCount; ++c)
            sheet.CellForWrite(c, first + r)->AssignFormat(*sheet.CellForWrite(c, first));
    }
    for (int r = 0; r < count; ++r)
        WriteSkEditRow(sheet, first + r, *model.Rows[size_t(r)]);
    sheet.AutoCalc = 1;
}

void WriteSkEditRow(TSheet &sheet, int row, const TSkRowObj &data)
{
    for (int c = 1; c <= skcColCount; ++c) {
        TCellObj *cell = sheet.CellForWrite(c, row);
        cell->Protect = Protected(data, c) ? PrAll : kColumns[c - 1].Protect;
        cell->BackColor = SkEditBackColor(data, c);
        cell->FontColor = SkEditFontColor(data, c);
        sheet.SetCellValue(c, row, false, false, data.Cell(c), 0);
    }
}

int SkEditBackColor(const TSkRowObj &row, int col)
{
    if (!row.IsItem())
        return -1;
    const TSkbObj &k = row.ClassObj;
    switch (col) {
    case skcItem:
        return row.NeedsAttachment || row.NeedsBreakdown || !k.Attachments.isEmpty() ||
                       !k.Breakdowns.isEmpty()
                   ? skpNeedSheet
                   : -1;
    case skcUnit:
    case skcClass1:
    case skcClass2:
    case skcClass3:
    case skcRemark:
        return k.Pattern >= 1 && k.Pattern <= 10 ? skpSelectClass : -1;
    case skcAttach:
        return row.NeedsAttachment ? skpSelectSheet : skpWindow;
    case skcBreakdown:
        return row.NeedsBreakdown ? skpSelectSheet : skpWindow;
    default:
        return -1;
    }
}

int SkEditFontColor(const TSkRowObj &row, int col)
{
    return col == skcCalcUnit && row.UnitsDiffer() ? skpError : -1;
}

} // namespace zq
