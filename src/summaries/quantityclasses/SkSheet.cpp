/*
 * Lays out the two class tables from column descriptions and fills them from row models. Laying
 * writes the headings into row 1 and a row of cell formats into row 2; filling spreads that
 * pattern row over the rows needed and then has a callback write each one. Laying therefore has to
 * come before filling. The row writers set the colours that depend on the data, and also
 * protection in the summary table and alignment in the breakdown table.
 */
#include "summaries/quantityclasses/SkSheet.h"

#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>
#include <functional>

namespace zq {

namespace {

using namespace CellCode;

// Columns 1 to 14.
const TClassColumn kColumns[] = {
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

// Columns 1 to 10 of the breakdown table.
const TClassColumn kUkColumns[] = {
    {u"項　目", 15, HaLeft, PrAll, 0},   {u"規　　　格", 20, HaLeft, PrAll, 0},
    {u"数量区分１", 16, HaLeft, 0, 60},  {u"数量区分２", 16, HaLeft, 0, 60},
    {u"数量区分３", 16, HaLeft, 0, 60},  {u"単 位", 6.5, HaCenter, PrAll, 10},
    {u"全　体", 9, HaRight, PrAll, 12},  {u"当り", 9, HaRight, PrAll, 12},
    {u"別　紙", 10, HaLeft, PrInput, 0}, {u"備　　　考", 22, HaLeft, 0, 60},
};

// Two lines of the 9-point font and 4 points.
constexpr Extended kUkRowHeight = 2 * 12 + 4;

// A column locked for the whole table stays locked. Otherwise level 2 locks the units and the
// three classes, level 3 locks the same but leaves the calculation unit open, and other levels
// lock just the calculation unit. The column must be 1 to 14, as it indexes kColumns.
bool Protected(const TSkRowObj &row, int col)
{
    if (kColumns[size_t(col - 1)].Protect == PrAll)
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

void LayClassSheet(TSheet &sheet, std::span<const TClassColumn> columns, Extended rowHeight,
                   int wrapDivisor)
{
    sheet.PaperOrient = 0;
    sheet.Options = TSheetOptions(sheet.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    sheet.SetRowCount(2);
    sheet.GetRowRecord(1, 1)->Size = rowHeight;
    sheet.GetRowRecord(2, 1)->Size = rowHeight;
    for (int c = 1; c <= int(columns.size()); ++c) {
        const TClassColumn &column = columns[size_t(c - 1)];
        // The fraction is cut: width 14.5 with divisor 8 gives 19.9, stored as 19. The result has
        // to stay below 256, which with divisor 8 allows widths up to about 186.
        const auto wrap = uint8_t(column.Width * 11 / wrapDivisor);
        sheet.GetColRecord(c, 1)->Size = column.Width;
        TCellObj *head = sheet.CellForWrite(c, 1);
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        head->WrapWidth = wrap;
        sheet.SetCellValue(c, 1, false, false, QString::fromUtf16(column.Heading), 0);
        TCellObj *cell = sheet.CellForWrite(c, 2);
        cell->DataType = DtText;
        cell->HAlign = column.Align;
        cell->VAlign = VaCenter;
        cell->Protect = column.Protect;
        cell->InputLength = column.Length;
        cell->WrapWidth = wrap;
    }
}

void FillClassSheet(TSheet &sheet, int count, const std::function<void(int row, int index)> &write)
{
    // The pattern row is the first row below the fixed ones, so the sheet's fixed row count must
    // agree with the layout.
    const int first = sheet.GetFixedRows() + 1;
    // With nothing to show, the pattern row itself is deleted so that no blank line can be edited.
    if (count == 0) {
        sheet.DeleteRow(first, true);
        sheet.ReadOnly = 1;
        return;
    }
    // Calculation is held back while the cells are written and switched on at the end, whatever
    // its state was before.
    sheet.AutoCalc = 0;
    sheet.SetRowCount(first + count - 1);
    const Extended height = sheet.GetRowRecord(first, 1)->Size;
    // Starts at 1 because the pattern row becomes the first data row. With one fixed row and three
    // data rows, the format of row 2 is copied to rows 3 and 4.
    for (int r = 1; r < count; ++r) {
        sheet.GetRowRecord(first + r, 1)->Size = height;
        for (int c = 1; c <= sheet.GetColCount(); ++c)
            sheet.CellForWrite(c, first + r)->AssignFormat(*sheet.CellForWrite(c, first));
    }
    // Writing waits until the formats are copied, since the callbacks change colours and
    // protection in the pattern row, and later rows would inherit them.
    for (int r = 0; r < count; ++r)
        write(first + r, r);
    sheet.AutoCalc = 1;
}

void LaySkEditSheet(TSheet &sheet)
{
    LayClassSheet(sheet, kColumns, kRowHeight, 8);
}

void FillSkEditSheet(TSheet &sheet, const TSkEditModel &model)
{
    FillClassSheet(sheet, int(model.Rows.size()), [&](int row, int index) {
        WriteSkEditRow(sheet, row, *model.Rows[size_t(index)]);
    });
}

void LayUkEditSheet(TSheet &sheet, const TUkEditModel &model)
{
    LayClassSheet(sheet, kUkColumns, kUkRowHeight, 9);
    // The reference quantity names the column: it is made wide enough for its heading.
    Extended units = 0;
    // Characters from U+0100 up count as two units. "100m当り" gives 4 + 4 = 8, and with the 1 added
    // below 9, which is just the laid-out width.
    for (const QChar c : model.PerRefHeading)
        units += c.unicode() < 0x100 ? 1 : 2;
    TListObj *column = sheet.GetColRecord(ukcPerRef, 1);
    column->Size = std::max(column->Size, units + 1);
    // Takes back the wrap width that LayClassSheet set, so this has to follow that call.
    sheet.CellForWrite(ukcPerRef, 1)->WrapWidth = 0;
    sheet.SetCellValue(ukcPerRef, 1, false, false, model.PerRefHeading, 0);
    FillClassSheet(sheet, int(model.Rows.size()), [&](int row, int index) {
        WriteUkEditRow(sheet, row, *model.Rows[size_t(index)]);
    });
}

void WriteUkEditRow(TSheet &sheet, int row, const TUkRowObj &data)
{
    const bool classes = data.ClassObj.Pattern >= 1 && data.ClassObj.Pattern <= 8;
    for (int c = 1; c <= ukcColCount; ++c) {
        TCellObj *cell = sheet.CellForWrite(c, row);
        // Starting from the default for each cell lets a rewritten row lose a colour that no
        // longer applies.
        int back = -1;
        if (c == ukcAttach)
            back = data.NeedsAttachment ? skpSelectSheet : skpWindow;
        else if (classes && ((c >= ukcClass1 && c <= ukcClass3) || c == ukcRemark))
            back = skpSelectClass;
        cell->BackColor = back;
        // A dash standing in for a quantity is centred, a number is right-aligned. Both cases are
        // set, so a rewrite can switch either way.
        if (c == ukcWhole || c == ukcPerRef)
            cell->HAlign = data.Cell(c) == QStringLiteral("－") ? HaCenter : HaRight;
        sheet.SetCellValue(c, row, false, false, data.Cell(c), 0);
    }
}

void WriteSkEditRow(TSheet &sheet, int row, const TSkRowObj &data)
{
    for (int c = 1; c <= skcColCount; ++c) {
        TCellObj *cell = sheet.CellForWrite(c, row);
        // Falls back to the column's own protection, so a row whose level has changed gives up its
        // former locks.
        cell->Protect = Protected(data, c) ? PrAll : kColumns[size_t(c - 1)].Protect;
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
        // The colour stays once sheets are attached: it marks items that need a sheet as well as
        // those that already have one.
        return row.NeedsAttachment || row.NeedsBreakdown || !k.Attachments.isEmpty() ||
                       !k.Breakdowns.isEmpty()
                   ? skpNeedSheet
                   : -1;
    case skcUnit:
    case skcClass1:
    case skcClass2:
    case skcClass3:
    case skcRemark:
        // Patterns 1 to 10 count here, against 1 to 8 in the breakdown table.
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
    // Only the calculation unit is marked when the units differ; the other unit column keeps its
    // default colour.
    return col == skcCalcUnit && row.UnitsDiffer() ? skpError : -1;
}

} // namespace zq
