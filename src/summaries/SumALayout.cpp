/*
 * Turns the summary's options into a two-digit layout code, the code into a list of columns, and
 * the list into a work sheet with its foot sheet. SumALayoutDigits chooses the code, SumALayout
 * looks up its columns and row sizes, and LaySumASheet applies them to new sheets. Each column
 * carries a role, and the formatting goes by that role, so a column may stand at a different
 * position in each layout. Options or digits that match no layout give an empty layout, and that
 * in turn an empty sheet pair.
 */
#include "summaries/SumALayout.h"

#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "summaries/SumX.h"

namespace zq {

namespace {

using namespace CellCode;
using R = TSumARole;

// Palette entries of the previous and the current quantity's font.
constexpr int32_t kPrevColor = 43;
constexpr int32_t kCurColor = 45;

const char16_t *const kKosy = u"工　種";
const char16_t *const kSyub = u"種　別";
const char16_t *const kSaib = u"細　別";
const char16_t *const kKika = u"規　　格";
const char16_t *const kUnit = u"単位";
const char16_t *const kCode = u"コード";
const char16_t *const kCalcGroup = u"計算数量";
const char16_t *const kPlanGroup = u"設計数量";

TSumAColumn C(TSumARole role, Extended width, const char16_t *heading = u"",
              const char16_t *group = u"")
{
    return {role, width, QString::fromUtf16(heading), QString::fromUtf16(group)};
}

// The item columns: an optional code, the three names, 規格 of Kika and, with Level6, the
// material name after it.
std::vector<TSumAColumn> Items(bool code, Extended codeWidth, Extended names, Extended kika,
                               Extended level6 = 0)
{
    std::vector<TSumAColumn> out;
    if (code)
        out.push_back(C(R::Code, codeWidth, kCode));
    out.push_back(C(R::Kosy, names, kKosy));
    out.push_back(C(R::Syub, names, kSyub));
    out.push_back(C(R::Saib, names, kSaib));
    out.push_back(C(R::Kika, kika, kKika));
    // The width doubles as the switch: 0 leaves the material name column out. The column has no
    // heading text of its own.
    if (level6 > 0)
        out.push_back(C(R::Level6Name, level6));
    out.push_back(C(R::Unit, 6, kUnit));
    return out;
}

void Append(std::vector<TSumAColumn> &to, std::initializer_list<TSumAColumn> more)
{
    to.insert(to.end(), more);
}

// 前回, 今回 and 増減 in their own columns.
void ThreeQuantities(std::vector<TSumAColumn> &cols, Extended width)
{
    Append(cols, {C(R::Prev, width, u"前回数量"), C(R::Cur, width, u"今回数量"),
                  C(R::Diff, width, u"数量増減")});
}

// The two groups side by side, each with Previous when the layout has that column.
void TwoGroups(std::vector<TSumAColumn> &cols, Extended width, bool previous)
{
    // Columns of one group must stay next to each other, because LayHeader merges only an unbroken
    // run of equal group texts. With previous quantities this gives 3 + 3 columns, without them 2
    // + 2.
    const char16_t *cur = previous ? u"今回" : u"数量";
    if (previous)
        cols.push_back(C(R::Prev, width, u"前回", kCalcGroup));
    Append(cols, {C(R::Cur, width, cur, kCalcGroup), C(R::Diff, width, u"増減", kCalcGroup)});
    if (previous)
        cols.push_back(C(R::Prev2, width, u"前回", kPlanGroup));
    Append(cols, {C(R::Cur2, width, cur, kPlanGroup), C(R::Diff2, width, u"増減", kPlanGroup)});
}

TSumAColumn Remarks(Extended width, bool narrow)
{
    return C(R::Remarks, width, narrow ? u"摘　要" : u"摘　　要");
}

// The column widths of codes 0 to 15 add up to between 129 and 132, those of 20 and 21 to about
// 90, so a column that is added takes its width from the others. Code 0 has 36 for 規格; code 1 cuts
// it to 23 and gives 12 to the material name, for a total of 130 instead of 131. A code without a
// case returns an empty list, which SumALayout takes as no layout.
std::vector<TSumAColumn> Columns(int code)
{
    std::vector<TSumAColumn> cols;
    switch (code) {
    case 0:
    case 1:
    case 2:
        cols = Items(code == 2, 12, 12, code == 0 ? 36 : 23, code == 1 ? 12 : 0);
        ThreeQuantities(cols, 10);
        cols.push_back(Remarks(23, false));
        break;
    case 3:
        cols = Items(true, 12, 9, 23, 9);
        ThreeQuantities(cols, 10);
        cols.push_back(Remarks(23, false));
        break;
    case 4:
    case 5:
        cols = Items(code == 5, 12, 12, code == 4 ? 24 : 16);
        TwoGroups(cols, code == 4 ? 9 : 8, true);
        cols.push_back(Remarks(12, true));
        break;
    case 10:
    case 11:
    case 12:
        cols = Items(code == 12, 12, 12, code == 10 ? 36.5L : 23, code == 11 ? 12 : 0);
        Append(cols, {C(R::Cur, 11, u"数　量"), C(R::Diff, 11, u"数量増減")});
        cols.push_back(Remarks(30, false));
        break;
    case 13:
        cols = Items(true, 12, 11, 23, 11);
        Append(cols, {C(R::Cur, 11, u"数　量"), C(R::Diff, 11, u"数量増減")});
        cols.push_back(Remarks(23, false));
        break;
    case 14:
    case 15:
        cols = Items(code == 15, 12, 12, code == 14 ? 28 : 20);
        TwoGroups(cols, code == 14 ? 12 : 10, false);
        cols.push_back(Remarks(code == 14 ? 12 : 15, true));
        break;
    case 20:
        cols = Items(false, 0, 12, 18.5L);
        cols.push_back(C(R::Cur, 11, u"数　量"));
        cols.push_back(Remarks(18.5L, false));
        break;
    case 21:
        cols = Items(false, 0, 12, 16.5L);
        // The group texts serve as plain headings here. With no group set, SumALayout does not
        // raise this layout to two heading rows.
        Append(cols, {C(R::Cur, 9, kCalcGroup), C(R::Cur2, 9, kPlanGroup)});
        cols.push_back(Remarks(12, true));
        break;
    default:
        break;
    }
    return cols;
}

bool IsQuantity(TSumARole role)
{
    switch (role) {
    case R::Prev:
    case R::Cur:
    case R::Diff:
    case R::Prev2:
    case R::Cur2:
    case R::Diff2:
        return true;
    default:
        return false;
    }
}

void LayColumns(TSheet &work, const TSumALayout &layout)
{
    // Sheet columns count from 1, the vector from 0. The settings go into each column's default
    // cell; LayHeader and LayTemplateRow then set single cells on top of them.
    for (int c = 1; c <= int(layout.Columns.size()); ++c) {
        const TSumAColumn &d = layout.Columns[size_t(c - 1)];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = d.Width;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = HaLeft;
        def->DataType = DtText;
        // Remarks is the one column left open to typing; its cells are read back when the summary
        // is stored.
        def->Protect = d.Role == R::Remarks ? 0 : PrAll;
        if (d.Role == R::Unit)
            def->HAlign = HaCenter;
        if (IsQuantity(d.Role)) {
            def->HAlign = HaRight;
            def->DataType = DtNumber;
            // Both values of a shared column show: the previous above the current.
            if (layout.SharedColumn())
                def->MemoInput = MiAbove;
        }
        if (d.Role == R::Prev || d.Role == R::Prev2)
            def->FontColor = kPrevColor;
        if (d.Role == R::Cur || d.Role == R::Cur2)
            def->FontColor = kCurColor;
    }
}

void LayHeader(TSheet &work, const TSumALayout &layout)
{
    const int top = layout.HeaderRows;
    for (int row = 1; row <= top; ++row)
        work.GetRowRecord(row, 1)->Size = top == 1 ? 18 : 15.75L;
    for (int c = 1; c <= int(layout.Columns.size()); ++c) {
        const TSumAColumn &d = layout.Columns[size_t(c - 1)];
        for (int row = 1; row <= top; ++row) {
            // A heading sets again what the column default holds, as a quantity column's right
            // alignment, number type, font color and MiAbove are meant for its data cells.
            TCellObj *head = work.CellForWrite(c, row);
            head->Protect = 0;
            head->VAlign = VaCenter;
            head->HAlign = HaCenter;
            head->DataType = DtText;
            head->FontColor = -1;
            head->FontSize = 9;
            head->MemoInput = NotSet;
        }
        // The column's own heading goes into the lowest heading row, which leaves row 1 of a
        // two-row head to the groups.
        work.SetCellValue(c, top, false, false, d.Heading, 0);
        if (top == 1)
            continue;
        // An ungrouped column keeps two separate cells with the upper one blank; only the border
        // between them changes.
        if (d.Group.isEmpty()) {
            work.CellForWrite(c, 1)->Borders[bsBottom].Style = -1;
            continue;
        }
        // The group heading once, merged over its columns.
        if (c == 1 || layout.Columns[size_t(c - 2)].Group != d.Group) {
            // Only the first column of a run gets here. In layout 04 the first group starts at
            // column 6 and span grows to 3, so columns 6 to 8 are merged by passing 2 further
            // columns; the second group does the same from column 9.
            int span = 1;
            while (c + span <= int(layout.Columns.size()) &&
                   layout.Columns[size_t(c + span - 1)].Group == d.Group)
                ++span;
            work.SetCellValue(c, 1, false, false, d.Group, 0);
            if (span > 1)
                work.MergeCells(c, 1, 0, span - 1);
        }
    }
}

// The first data row is the template of every row the summary adds.
void LayTemplateRow(TSheet &work, const TSumALayout &layout)
{
    const int row = layout.HeaderRows + 1;
    work.GetRowRecord(row, 1)->Size = layout.DataHeight;
    for (int c = 1; c <= int(layout.Columns.size()); ++c) {
        const TSumARole role = layout.Columns[size_t(c - 1)].Role;
        TCellObj *cell = work.CellForWrite(c, row);
        cell->FontSize = 8;
        if (role == R::Kosy || role == R::Syub || role == R::Saib) {
            // The input and wrap lengths go by role alone and stay the same however wide the
            // layout makes the column.
            cell->InputLength = 30;
            cell->WrapWidth = 16;
        } else if (role == R::Kika) {
            cell->InputLength = 90;
            cell->WrapWidth = 48;
        } else if (role == R::Remarks) {
            cell->InputLength = 90;
            cell->WrapWidth = 30;
        }
    }
}

void LayFoot(TSheet &work, TSheet &foot, int cols)
{
    for (int c = 1; c <= cols; ++c) {
        // Takes the widths LayColumns has set, so it must run after it.
        foot.GetColRecord(c, 1)->Size = work.GetColRecord(c, 0)->Size;
        for (int row = 1; row <= std::min(2, foot.GetRowCount()); ++row)
            foot.CellForWrite(c, row)->Protect = PrAll;
    }
    if (cols >= 2) {
        TCellObj *def = foot.GetColRecord(2, 1)->DefCell.get();
        def->DataType = DtNumber;
        def->HAlign = HaRight;
    }
}

} // namespace

TSumAOptions TSumAOptions::FromSettings(int typeIndex)
{
    const TZQRegistry &s = GlobalSettings;
    // Entry 0 belongs to type index 0, entry 1 to every other index; the last three options are
    // shared by both.
    const size_t i = typeIndex == 0 ? 0 : 1;
    TSumAOptions o;
    o.Style = s.BasicSumAStyle[i];
    o.Quantities = s.BasicSumADspMSSK[i];
    o.TwoLine = s.BasicSumA2Line[i];
    o.Code = s.BasicSumADspCode[i];
    o.Level6 = s.BasicSumADspLvl6[i];
    o.AbsoluteVal = s.BasicAbsoluteVal;
    o.UnitOutput = s.BasicUnitOutput;
    o.VolExist = s.BasicVolExist;
    return o;
}

int SumATypeIndex(int sheetType)
{
    return sheetType == 258 ? 0 : 1;
}

// Style 0 looks only at Quantities and gives 20 or 21. Style 1 puts TwoLine in the first digit and
// the column choice, 0 to 5, in the second: TwoLine with Code and Level6 gives 13 when Quantities
// is 0, but 15 when it is 2. Any other style has no layout.
QString SumALayoutDigits(const TSumAOptions &o)
{
    if (o.Style == 0)
        return o.Quantities == 2 ? QStringLiteral("21") : QStringLiteral("20");
    if (o.Style != 1)
        return {};
    // Level6 counts only while Quantities is 0, since layouts 4, 5, 14 and 15 have no material
    // name column.
    const bool level6 = o.Level6 && o.Quantities == 0;
    int second = 0;
    if (!o.Code)
        second = level6 ? 1 : (o.Quantities == 2 ? 4 : 0);
    else
        second = level6 ? 3 : (o.Quantities == 2 ? 5 : 2);
    return QString::number(o.TwoLine ? 1 : 0) + QString::number(second);
}

// The result is also the key under which the layout difference is stored, and an empty code stores
// nothing.
QString SumALayoutCode(int sheetKind, const TSumAOptions &options)
{
    const QString digits = SumALayoutDigits(options);
    const TSheetKind *kind = FindSheetKind(sheetKind);
    if (digits.isEmpty() || !kind)
        return {};
    return kind->Mnemonic + digits;
}

// The result is a sheet column counted from 1, so 0 can stand for a role the layout lacks.
int TSumALayout::Col(TSumARole role) const
{
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Role == role)
            return int(i) + 1;
    return 0;
}

TSumALayout SumALayout(const QString &digits)
{
    TSumALayout layout;
    bool ok = false;
    const int code = digits.toInt(&ok);
    // Both characters are needed: "05" is read as decimal 5, while "5" is refused.
    if (digits.size() != 2 || !ok)
        return layout;
    layout.Columns = Columns(code);
    if (layout.Columns.empty())
        return layout;
    // Set only once columns were found, so a refused code leaves the layout as constructed.
    layout.Digits = digits;
    for (const TSumAColumn &c : layout.Columns)
        if (!c.Group.isEmpty())
            layout.HeaderRows = 2;
    if (code >= 20) {
        layout.DataHeight = 42;
        layout.StartRows = 17;
    }
    return layout;
}

// The sheet keeps a pointer to head, so the caller must hold that record for as long as the sheet
// is in use.
TSheetPair LaySumASheet(TBook &workBook, TBook &footBook, const QString &name,
                        const TSumALayout &layout, TSheetHead &head)
{
    if (layout.Empty())
        return {};
    const int cols = int(layout.Columns.size());
    TSheetPair pair = NewDesignSheet(workBook, footBook, name, 0, cols, layout.StartRows, 0,
                                     layout.HeaderRows, 1, 1);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    // Calculation stays off in both sheets while cells are written and is turned on again as the
    // last step.
    work.AutoCalc = foot.AutoCalc = 0;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsAutoRowsInsert));
    work.CursorDir = 0;
    work.PaperOrient = 0;
    work.XlsDivMode = 0;
    SetSummaryHead(head);
    work.HeadRecord = &head;
    LayColumns(work, layout);
    LayHeader(work, layout);
    LayTemplateRow(work, layout);
    LayFoot(work, foot, cols);
    work.AutoCalc = foot.AutoCalc = 1;
    return pair;
}

} // namespace zq
