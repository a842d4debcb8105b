// The sheets of the schedule editor and their columns.
#include "schedule/editor/CoEditSheets.h"

#include "schedule/model/ScheduleLists.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/SheetStart.h"

#include <array>

namespace zq {

using namespace CellCode;
using namespace coedit;

// The remarks follow the last period block, so this column moves with the period count: three
// periods of nine columns put it 27 columns after kColFirstPeriod. Ask again after the count may
// have changed instead of keeping the result.
int coedit::RemarksCol()
{
    return kColFirstPeriod + kPeriodCols * SchedulePeriodCount();
}

bool coedit::IsPeriodCol(int Col)
{
    return Col >= kColFirstPeriod && Col < RemarksCol();
}

// Valid only for columns that pass IsPeriodCol. Periods count from 1: offset 8 from the first
// period column is still period 1, offset 9 is period 2.
int coedit::PeriodNoOfCol(int Col)
{
    return (Col - kColFirstPeriod) / kPeriodCols + 1;
}

// The remainder is the place within the block: offset 11 is place 2 of period 2. The enum's order
// must therefore match the column order.
TPeriodCell coedit::PeriodCellOfCol(int Col)
{
    return TPeriodCell((Col - kColFirstPeriod) % kPeriodCols);
}

// The inverse of PeriodNoOfCol and PeriodCellOfCol; PeriodNo starts at 1.
int coedit::PeriodCol(int PeriodNo, TPeriodCell Cell)
{
    return kColFirstPeriod + kPeriodCols * (PeriodNo - 1) + int(Cell);
}

namespace {

constexpr Extended kHeadHeight = 16;
// Two lines of the body font: the compared value above the current one.
constexpr Extended kBodyHeight = 30;
constexpr int kBodyFont = 9;

// What every sheet of the editor starts with.
TSheet *StartSheet(TBook &work, TBook &foot, const QString &name, int cols, int fixedCols,
                   TCoSheetHead *head)
{
    TSheet &s = *NewDesignSheet(work, foot, name, 0, cols, 15, fixedCols, kHeadRows, 0, 0).Work;
    s.AutoCalc = 0;
    // The sheet keeps the pointer itself, so the record has to live as long as the sheet uses it.
    s.HeadRecord = head;
    s.PaperOrient = 0;
    s.CursorDir = 1;
    TMarumeList *marume = s.GetMarumeList();
    for (int i = 0; i < 7; ++i) {
        TMarumeObj *m = marume->GetItem(marume->AddMarume());
        m->Kind = 1;
        m->Digits = 3;
    }
    // Rows carry links to tasks, so they are to be inserted by code only, not by moving past the
    // last row. Range selection is left for each sheet's builder to decide.
    s.Options = TSheetOptions(s.Options &
                              ~(tsColsSelect | tsRowsSelect | tsMultiSelect | tsAutoRowsInsert));
    for (int r = 1; r <= kHeadRows; ++r)
        s.GetRowRecord(r, 1)->Size = kHeadHeight;
    // Only the template row gets the body height; LoadTasks copies it to each row it inserts.
    s.GetRowRecord(kFirstBodyRow, 1)->Size = kBodyHeight;
    return &s;
}

// With down the heading fills its columns to the last head row; without it, it stays in its own
// row and leaves the rows below for subheadings.
void Heading(TSheet &s, int col, int row, const QString &text, int cols = 1, bool down = true)
{
    CoSheetHeading(s, col, row, down ? kHeadRows : row, text, cols);
}

void HeadCells(TSheet &s, int col)
{
    CoHeadCells(s, col, kHeadRows);
}

// A body cell's look; new rows are copies of the template row.
TCellObj *BodyCell(TSheet &s, int col, uint8_t align, int input, int wrap = 0,
                   int row = kFirstBodyRow)
{
    TCellObj *cell = s.CellForWrite(col, row);
    // Every body cell starts out locked, so a column accepts input only after its protection has
    // been lifted elsewhere.
    cell->Protect = PrAll;
    cell->VAlign = VaBottom;
    cell->HAlign = align;
    cell->DataType = DtText;
    cell->FontSize = kBodyFont;
    cell->InputLength = input;
    cell->WrapWidth = uint8_t(wrap);
    return cell;
}

void Width(TSheet &s, int col, Extended width)
{
    s.GetColRecord(col, 1)->Size = width;
}

// Columns 2, 3, 5-11 and the period columns show the compared value when there is one.
bool ComparedColumn(int col)
{
    return col == kColAmount || col == kColQuantity ||
           (col >= kColStdDays && col <= kColRainRate) || IsPeriodCol(col);
}

void SetComparison(TSheet &data, int col, bool comparison)
{
    // Goes over every body row, not just the template, because existing rows do not follow later
    // changes to it. The else value also takes the mark away again when the comparison ends.
    for (int r = kFirstBodyRow; r <= data.GetRowCount(); ++r)
        data.CellForWrite(col, r)->MemoInput = comparison ? MiAbove : 255;
}

} // namespace

void CoSheetHeading(TSheet &S, int Col, int Row, int Bottom, const QString &Text, int Cols)
{
    // Takes the lines out from inside the merged block; the top border of the first row stays as
    // the block's edge.
    for (int c = Col; c < Col + Cols; ++c)
        for (int r = Row + 1; r <= Bottom; ++r)
            S.CellForWrite(c, r)->Borders[bsTop].Style = 0;
    S.SetCellValue(Col, Row, false, false, Text, 0);
    // MergeCells takes the rows and columns beyond the first: a heading over rows 1 to 3 and four
    // columns passes 2 and 3. A single cell is not merged.
    if (Cols > 1 || Bottom > Row)
        S.MergeCells(Col, Row, Bottom - Row, Cols - 1);
}

void CoHeadCells(TSheet &S, int Col, int HeadRows)
{
    for (int r = 1; r <= HeadRows; ++r) {
        TCellObj *cell = S.CellForWrite(Col, r);
        cell->HAlign = HaCenter;
        cell->VAlign = VaCenter;
        cell->DataType = DtText;
        cell->Protect = PrAll;
    }
}

TSheet *NewCoTreeSheet(TBook &Work, TBook &Foot, bool Items, TCoSheetHead *Head)
{
    Head->Tag = Items ? kTagSaibetsu : kTagKosyu;
    const int cols = Items ? 4 : 2;
    TSheet &s = *StartSheet(Work, Foot, Items ? QStringLiteral("細別毎") : QStringLiteral("工種毎"),
                            cols, 0, Head);
    if (Items)
        s.Options = TSheetOptions(s.Options | tsRangeSelect);
    else
        s.Options = TSheetOptions(s.Options & ~tsRangeSelect);
    static const std::array<const char16_t *, 4> headings = {u"工　種", u"種　別", u"細　別",
                                                             u"規　格"};
    for (int c = 1; c <= cols; ++c) {
        Width(s, c, Items && c < 4 ? 10 : 30);
        HeadCells(s, c);
        // The work-type tree has a heading over its first column only; its second column gets an
        // empty one.
        Heading(s, c, 1, Items || c == 1 ? QString::fromUtf16(headings[size_t(c - 1)]) : QString());
        const bool kikaku = Items && c == 4;
        // The wrap width equals the column width set above: 10 for the three name columns of the
        // item tree, 30 otherwise.
        BodyCell(s, c, HaLeft, kikaku ? 90 : 30, Items && !kikaku ? 10 : 30);
    }
    return &s;
}

TSheet *NewCoDataSheet(TBook &Work, TBook &Foot, bool Comparison, TCoSheetHead *Head)
{
    Head->Tag = kTagData;
    TSheet &s = *StartSheet(Work, Foot, QStringLiteral("データ"), RemarksCol(), 0, Head);
    s.Options = TSheetOptions((s.Options | tsRangeSelect) & ~tsRowsVisible);
    struct Fixed
    {
        int Col;
        Extended Width;
        int Input;
    };
    static const Fixed fixed[] = {{1, 8, 12}, {2, 15, 10}, {3, 13, 10}, {4, 12, 8}, {5, 9, 6},
                                  {6, 7, 6},  {7, 7, 6},   {8, 7, 6},   {9, 7, 6},  {10, 9, 6},
                                  {11, 9, 6}, {12, 4, 0},  {13, 4, 4},  {14, 4, 4}, {15, 4, 4}};
    for (const Fixed &f : fixed) {
        Width(s, f.Col, f.Width);
        HeadCells(s, f.Col);
        const uint8_t align = f.Col == kColUnit      ? HaCenter
                              : f.Col == kColHoliday ? HaLeft
                                                     : HaRight;
        BodyCell(s, f.Col, align, f.Input);
    }
    s.CellForWrite(kColHoliday, kFirstBodyRow)->InputType = ItCheckBox;
    Heading(s, 1, 1, QStringLiteral("単位"));
    Heading(s, 2, 1, QStringLiteral("金額"));
    Heading(s, 3, 1, QStringLiteral("数量"));
    // The headings nest: this one spans columns 4 to 9 in row 1, the rain and rest days span 6 to
    // 9 in row 2, and their four parts stand in row 3. Moving a column means changing all three
    // levels.
    Heading(s, 4, 1, QStringLiteral("1班当り"), 6, false);
    Heading(s, 4, 2, QStringLiteral("日当り\r\n作業量"));
    Heading(s, 5, 2, QStringLiteral("標準作業\r\n　日数"));
    Heading(s, 6, 2, QStringLiteral("雨休日"), 4, false);
    Heading(s, 6, 3, QStringLiteral("合計"));
    Heading(s, 7, 3, QStringLiteral("雨休率\r\nによる"));
    Heading(s, 8, 3, QStringLiteral(" 現場\r\n閉所日"));
    Heading(s, 9, 3, QStringLiteral(" 気象\r\nによる"));
    Heading(s, 10, 1, QStringLiteral("設定残\r\n 日数"));
    Heading(s, 11, 1, QStringLiteral("雨休率"));
    Heading(s, 12, 1, QStringLiteral("抑制\r\n期間"));
    Heading(s, 13, 1, QStringLiteral("供用"), 3, false);
    Heading(s, 13, 2, QStringLiteral("①"));
    Heading(s, 14, 2, QStringLiteral("②"));
    Heading(s, 15, 2, QStringLiteral("③"));
    // Besides the period columns this sets the number colour and the comparison mark of the fixed
    // columns made above.
    BuildPeriodColumns(s, Comparison);
    return &s;
}

TSheet *NewCoChartSheet(TBook &Work, TBook &Foot, TCoSheetHead *Head)
{
    Head->Tag = kTagChart;
    TSheet &s = *StartSheet(Work, Foot, QStringLiteral("バーチャート"), 2, 1, Head);
    s.Options = TSheetOptions(s.Options & ~(tsRangeSelect | tsRowsVisible));
    // The cells only form the grid under the painted bars. The sheet's rows are matched to the
    // item tree after a rebuild, and its header is redone at each recalculation.
    s.ReadOnly = 1;
    for (int c = 1; c <= 2; ++c) {
        Width(s, c, 3);
        HeadCells(s, c);
        BodyCell(s, c, HaLeft, 0);
    }
    return &s;
}

// Runs at creation and again at every load, on a sheet that may already hold rows and another
// number of periods. It therefore formats all body rows afresh instead of the template alone,
// which also locks every period cell again.
void BuildPeriodColumns(TSheet &Data, bool Comparison)
{
    const int remarks = RemarksCol();
    Data.SetColCount(remarks);
    static const std::array<const char16_t *, kPeriodCols> labels = {
        u"開\r\n始", u"日\r\n数", u"加\r\n算", u"班\r\n数", u"ク\r\nリ",
        u"日\r\n補", u"雨\r\n休", u"他",       u"終\r\n了"};
    // Input lengths by place in the block; labels, lengths and TPeriodCell must keep the same
    // order.
    static const std::array<int, kPeriodCols> inputs = {4, 7, 4, 3, 6, 6, 6, 4, 4};
    for (int n = 1; n <= SchedulePeriodCount(); ++n) {
        const int first = PeriodCol(n, pcStart);
        for (int k = 0; k < kPeriodCols; ++k) {
            const int c = first + k;
            Width(Data, c, k == pcDays ? 6 : 4);
            // When the period count has grown, the former remarks column, whose heading was merged
            // down through the head rows, now lies inside a period block. This has to come before
            // Heading merges the cells for the new layout.
            for (int r = 1; r <= kHeadRows; ++r)
                Data.MergeCells(c, r, -1, -1);
            HeadCells(Data, c);
            for (int r = kFirstBodyRow; r <= Data.GetRowCount(); ++r)
                BodyCell(Data, c, HaRight, inputs[size_t(k)], 0, r);
        }
        Heading(Data, first, 1, QStringLiteral("期間%1").arg(n), kPeriodCols, false);
        for (int k = 0; k < kPeriodCols; ++k) {
            TCellObj *cell = Data.CellForWrite(first + k, 2);
            cell->VAlign = VaBottom;
            Heading(Data, first + k, 2, QString::fromUtf16(labels[size_t(k)]));
            // A column that held the remarks before lost this border when its heading was merged
            // from row 1 down; setting it here restores the line between the period's title and
            // its labels.
            Data.CellForWrite(first + k, 2)->Borders[bsTop].Style = 1;
        }
    }
    Width(Data, remarks, 30);
    for (int r = 1; r <= kHeadRows; ++r)
        Data.MergeCells(remarks, r, -1, -1);
    HeadCells(Data, remarks);
    Heading(Data, remarks, 1, QStringLiteral("摘　　　要"));
    for (int r = kFirstBodyRow; r <= Data.GetRowCount(); ++r) {
        BodyCell(Data, remarks, HaLeft, 90, 30, r)->BackColor = -1;
        // Amounts to rain rate and the period columns get the number colour; the fixed columns in
        // between and the remarks keep theirs.
        for (int c = kColAmount; c < remarks; ++c)
            if (c <= kColRainRate || IsPeriodCol(c))
                Data.CellForWrite(c, r)->FontColor = kColorNumber;
    }
    // Covers every column, so those without a compared value are explicitly switched off,
    // including a remarks column that used to be a period column.
    for (int c = 1; c <= remarks; ++c)
        SetComparison(Data, c, Comparison && ComparedColumn(c));
}

} // namespace zq
