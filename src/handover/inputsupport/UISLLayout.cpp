/*
 * Turns the settings into a plan of the list's 18 columns and then builds a sheet pair from that
 * plan. UISLLayout picks one of six kinds and runs its builder, which fills in sizes, headings and
 * visibility; the standard layouts also widen the text columns by what the hidden columns free.
 * The shared helpers find columns through Roles, so a builder that moves roles must do so before
 * it calls them. BuildUISLSheet only reads the finished layout, so column rules belong in the
 * builders and not there.
 */
#include "handover/inputsupport/UISLLayout.h"

#include "handover/inputsupport/UISLConfig.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"

namespace zq {

namespace {

using namespace CellCode;

// Widths of mark, L, code, the names, 規格, unit, quantities, unit quantity, remarks.
struct TWidths
{
    Extended Mark, Level, Code, Names, Spec, Unit, Quantity, PerUnit, Remarks;
};
// Input length and wrap width of the names, 規格, unit and remarks.
struct TInputs
{
    int NameIn, NameWrap, SpecIn, SpecWrap, UnitIn, UnitWrap, RemIn, RemWrap;
};

// Gives 1 for a column that is off, so that the width formulas can add a share of its room to the
// text columns. The argument is the hidden state, which is why the callers negate the settings.
int Flag(bool off)
{
    return off ? 1 : 0;
}

// Gives the level names and the element column one common size. The level columns are replaced
// whole, keeping only their heading, and so become visible and output again; the element column
// keeps its flags. Hiding a level column must therefore come after this call. Note that the
// parameters run wrap, input while the column struct runs Input, Wrap.
void SetNames(TUISLLayout &l, Extended width, int wrap, int input)
{
    for (int c : l.Roles.Names)
        l.Cols[size_t(c)] = {width, input, wrap, true, true, l.Cols[size_t(c)].Heading};
    TUISLColumn &six = l.Cols[size_t(l.Roles.Name6)];
    six.Width = width;
    six.Wrap = wrap;
    six.Input = input;
}

void SetSpec(TUISLLayout &l, Extended width, int wrap, int input)
{
    TUISLColumn &c = l.Cols[size_t(l.Roles.Spec)];
    c.Width = width;
    c.Wrap = wrap;
    c.Input = input;
}

void Show(TUISLLayout &l, int col, bool shown)
{
    l.Cols[size_t(col)].Visible = shown;
    l.Cols[size_t(col)].Output = shown;
}

// Spreads a layout's base sizes over the columns by role. The sizes of the names and 規格 are only a
// start, since the builders call SetNames and SetSpec again once they know what is hidden. The A4
// two-row layout is the exception: its 規格 column keeps the base size.
void ApplyBase(TUISLLayout &l, const TWidths &w, const TInputs &in)
{
    const TUISLRoles &r = l.Roles;
    const auto set = [&](int col, Extended width) { l.Cols[size_t(col)].Width = width; };
    set(r.Mark, w.Mark);
    set(r.Level, w.Level);
    set(r.Code, w.Code);
    for (int c : r.Names)
        set(c, w.Names);
    set(r.Name6, w.Names);
    set(r.Spec, w.Spec);
    set(r.Unit, w.Unit);
    for (size_t g = 0; g < 2; ++g)
        for (int c : {r.Calc[g], r.Plan[g], r.Recv[g]})
            set(c, w.Quantity);
    set(r.PerUnit, w.PerUnit);
    set(r.Remarks, w.Remarks);
    for (int c : {r.Mark, r.Level}) {
        l.Cols[size_t(c)].Input = 4;
        l.Cols[size_t(c)].Wrap = 2;
    }
    SetNames(l, w.Names, in.NameWrap, in.NameIn);
    SetSpec(l, w.Spec, in.SpecWrap, in.SpecIn);
    l.Cols[size_t(r.Unit)].Input = in.UnitIn;
    l.Cols[size_t(r.Unit)].Wrap = in.UnitWrap;
    l.Cols[size_t(r.Remarks)].Input = in.RemIn;
    l.Cols[size_t(r.Remarks)].Wrap = in.RemWrap;
}

void StandardHeadings(TUISLLayout &l, const TUISLConfigObj &c)
{
    const TUISLRoles &r = l.Roles;
    const auto h = [&](int col, const char16_t *text) {
        l.Cols[size_t(col)].Heading = QString::fromUtf16(text);
    };
    h(r.Mark, u"体");
    h(r.Level, u"L");
    h(r.Code, u"コード");
    h(r.Names[0], u"工 事");
    h(r.Names[1], u"工 種");
    h(r.Names[2], u"種 別");
    h(r.Names[3], u"細 別");
    l.Cols[size_t(r.Name6)].Heading = c.Lvl6Name;
    h(r.Spec, u"規 格");
    h(r.Unit, u"単位");
    for (size_t g = 0; g < 2; ++g) {
        h(r.Calc[g], u"計算数量");
        h(r.Plan[g], u"設計数量");
        h(r.Recv[g], u"積算SSの数量");
    }
    h(r.PerUnit, u"単位数量");
    h(r.Remarks, u"摘 要");
}

// Here 規格 stands before the element column, the reverse of the default roles. The settings have no
// say in this form; only the revision count changes it.
void BuildQOB(TUISLLayout &l, int revisionCount)
{
    TUISLRoles &r = l.Roles;
    r.Spec = 8;
    r.Name6 = 9;
    // Group A holds the previous figures in 11-13 of a changed design; in an initial design the
    // current figures stand there.
    const bool changed = revisionCount >= 1;
    // Index 1 stays the current revision and its columns move instead: the current design quantity
    // is in column 12 when revisionCount is 0 and in column 15 from 1 on. Code that goes through
    // Roles needs no case for this.
    r.Calc = changed ? std::array<int, 2>{11, 14} : std::array<int, 2>{14, 11};
    r.Plan = changed ? std::array<int, 2>{12, 15} : std::array<int, 2>{15, 12};
    r.Recv = changed ? std::array<int, 2>{13, 16} : std::array<int, 2>{16, 13};
    l.TwoRow = false;
    l.HeadingRows = 2;
    l.FixedCols = 9;
    l.InitialRows = 14;
    l.RowHeights = {18, 18, 34};
    l.FontSizes = {8, 8, 7};
    ApplyBase(l, {2, 1, 24.25L, 8.38L, 27.13L, 4.63L, 8.38L, 8.38L, 10.25L},
              {30, 10, 30, 10, 10, 4, 60, 20});
    const char16_t *const headings[] = {u"体",
                                        u"L",
                                        u"体系コード",
                                        u"レベル１\r\n工事区分",
                                        u"レベル２\r\n工種",
                                        u"レベル３\r\n種別",
                                        u"レベル４\r\n細別",
                                        u"レベル５\r\n規格",
                                        u"積算要素",
                                        u"単位",
                                        u"計算数量",
                                        u"計上数量",
                                        u"積算SSの数量",
                                        u"計算数量",
                                        u"計上数量",
                                        u"積算SSの数量",
                                        u"単位数量",
                                        u"摘要"};
    // The table starts at 0 and the columns at 1, so it must keep exactly kUISLCols entries in
    // column order; Cols[0] is not used.
    for (int c = 1; c <= kUISLCols; ++c)
        l.Cols[size_t(c)].Heading = QString::fromUtf16(headings[c - 1]);
    l.Spans = {{11, 13, QStringLiteral("当初数量")}, {14, 16, QStringLiteral("変更数量")}};
    for (int c : {11, 12, 14, 15})
        Show(l, c, true);
    // Columns 13 and 16 are the received figures in both arrangements of the groups, so the plain
    // numbers hold for initial and changed designs alike.
    for (int c : {13, 16, r.PerUnit, r.Code})
        Show(l, c, false);
    SetNames(l, 11, 17, 51);
    SetSpec(l, 19, 28, 84);
}

// Sets every column itself instead of using ApplyBase, because the level names are split: level 1
// is in column 4 and levels 2 to 4 are in 14 to 16, right of the quantities. In group B the design
// quantity also stands left of the calculated one.
void BuildGYO(TUISLLayout &l)
{
    TUISLRoles &r = l.Roles;
    r.Names = {4, 14, 15, 16};
    r.Name6 = 17;
    r.Spec = 5;
    r.Unit = 6;
    r.Calc = {7, 11};
    r.Plan = {8, 10};
    r.Recv = {9, 12};
    r.PerUnit = 13;
    l.A3 = true;
    l.TwoRow = true;
    l.HeadingRows = 1;
    l.FixedCols = 4;
    l.InitialRows = 20;
    l.RowHeights = {18, 36};
    l.FontSizes = {10, 9};
    // Resets all columns to width 1 with a blank heading, so that those not listed below, the
    // level column and the ones hidden at the end, need no entry.
    for (int c = 1; c <= kUISLCols; ++c)
        l.Cols[size_t(c)] = {1, 0, 0, true, true, QStringLiteral(" ")};
    const auto set = [&](int col, Extended width, const char16_t *heading) {
        l.Cols[size_t(col)].Width = width;
        l.Cols[size_t(col)].Heading = QString::fromUtf16(heading);
    };
    set(4, 25, u"工事区分・工種・種別・細別");
    set(5, 25, u"規格");
    set(6, 7, u"単位");
    set(10, 12, u"設計数量");
    set(11, 12, u"計算数量");
    set(13, 12, u"単位数量");
    set(14, 25, u"積算内容");
    set(15, 25, u" ");
    set(16, 18, u"基準書及び参考書等");
    set(18, 12, u"施工歩掛ｺｰﾄﾞ");
    for (int c : {r.Mark, r.Level}) {
        l.Cols[size_t(c)].Input = 4;
        l.Cols[size_t(c)].Wrap = 2;
    }
    l.Cols[4].Input = 90;
    l.Cols[4].Wrap = 30;
    l.Cols[5].Input = 90;
    l.Cols[5].Wrap = 30;
    l.Cols[6].Input = 10;
    l.Cols[6].Wrap = 8;
    // With one heading row the span shares row 1 with the column headings, and BuildUISLSheet
    // writes it last; its text therefore has to match the heading of column 14.
    l.Spans = {{14, 15, QStringLiteral("積算内容")}};
    for (int c : {r.Mark, r.Code, r.Calc[0], r.Plan[0], r.Recv[0], r.Recv[1], r.Name6})
        Show(l, c, false);
}

void BuildTwoRow(TUISLLayout &l, const TUISLConfigObj &cfg)
{
    const TUISLRoles &r = l.Roles;
    l.TwoRow = true;
    l.HeadingRows = 1;
    l.FixedCols = 8;
    if (l.A3) {
        l.InitialRows = 20;
        l.RowHeights = {18, 36};
        l.FontSizes = {10, 9};
        ApplyBase(l, {2, 1, 12, 13, 25, 7, 12, 12, 25}, {48, 16, 90, 30, 10, 8, 60, 30});
    } else {
        l.InitialRows = 14;
        l.RowHeights = {18, 34};
        l.FontSizes = {9, 8};
        ApplyBase(l, {2, 1, 10, 8, 15, 5, 10, 9, 15}, {30, 10, 60, 20, 10, 6, 60, 20});
    }
    StandardHeadings(l, cfg);
    // In two-row style both revisions share the cells of group B, so group A stays hidden whatever
    // the settings say.
    for (int c : {r.Calc[0], r.Plan[0], r.Recv[0]})
        Show(l, c, false);
    // One column serves both kinds of code, so it goes only when neither is wanted.
    const bool k = !cfg.DspSpcCode && !cfg.DspNorCode;
    Show(l, r.Calc[1], cfg.CalcNum);
    Show(l, r.PerUnit, cfg.DspPER);
    Show(l, r.Code, !k);
    Show(l, r.Recv[1], cfg.SekiNum);
    // Each hidden column adds 2, so c runs from 0 to 8. With the default settings CalcNum, the
    // codes and SekiNum are off and c is 6.
    const int c =
        2 * Flag(!cfg.CalcNum) + 2 * Flag(!cfg.DspPER) + 2 * Flag(k) + 2 * Flag(!cfg.SekiNum);
    if (l.A3) {
        SetNames(l, c + 13, c + 16, 3 * c + 48);
        SetSpec(l, c + 25, c + 30, 3 * c + 90);
    } else {
        // From two hidden columns on, the wrap width grows by 2 more. For c = 6, g is 8: the names
        // become 14 wide, wrap at 18 and take 54 characters. Input stays three times the wrap
        // width here, as in the other formulas for names and 規格; keep that ratio when changing
        // one.
        const int g = c < 4 ? c : c + 2;
        SetNames(l, c + 8, g + 10, 3 * g + 30);
    }
}

void BuildOneRow(TUISLLayout &l, const TUISLConfigObj &cfg)
{
    const TUISLRoles &r = l.Roles;
    l.TwoRow = false;
    l.HeadingRows = 2;
    l.FixedCols = 8;
    if (l.A3) {
        l.InitialRows = 20;
        l.RowHeights = {18, 18, 36};
        l.FontSizes = {10, 10, 9};
        ApplyBase(l, {2, 1, 12, 10, 17, 7, 12, 12, 17}, {36, 12, 60, 20, 10, 8, 60, 20});
    } else {
        l.InitialRows = 14;
        l.RowHeights = {18, 18, 34};
        l.FontSizes = {8, 8, 7};
        ApplyBase(l, {2, 1, 9, 7, 7, 3, 8, 7, 13}, {30, 10, 30, 10, 10, 4, 60, 20});
    }
    StandardHeadings(l, cfg);
    const bool calc = cfg.CalcNum;
    const bool recv = cfg.SekiNum;
    const bool k = !cfg.DspSpcCode && !cfg.DspNorCode;
    for (size_t g = 0; g < 2; ++g) {
        Show(l, r.Calc[g], calc);
        Show(l, r.Recv[g], recv);
        // The span covers only the shown columns of the group, and relies on Calc, Plan and Recv
        // standing side by side in that order. For group B it is 14 to 16 with both settings on
        // and 15 to 15 with both off.
        const int from = calc ? r.Calc[g] : r.Plan[g];
        const int to = recv ? r.Recv[g] : r.Plan[g];
        const QString text = g == 0 ? QStringLiteral("前回数量") : QStringLiteral("今回数量");
        l.Spans.push_back({from, from == to ? from : to, text});
    }
    Show(l, r.PerUnit, cfg.DspPER);
    Show(l, r.Code, !k);
    const int a = Flag(!calc), b = Flag(!cfg.DspPER), kk = Flag(k), s = Flag(!recv);
    if (l.A3) {
        // Calc and Recv count 4 because each setting hides a column in both groups, the others 2.
        // The default settings give 4 + 0 + 2 + 4 = 10: names 20 wide with wrap 22, 規格 27 wide
        // with wrap 30.
        const int o = 4 * a + 2 * b + 2 * kk + 4 * s;
        SetNames(l, o + 10, o + 12, 3 * o + 36);
        SetSpec(l, o + 17, o + 20, 3 * o + 60);
    } else {
        // On A4 the names and 規格 grow at different rates, and a hidden received column is added in
        // the calls below. The default settings give v = 3, u = 10, o = 8 and t = 14: names 12
        // wide with wrap 18, 規格 23 wide with wrap 32 and input 96.
        const int v = 2 * a + b + kk;
        const int u = 6 * a + 2 * b + 4 * kk;
        const int o = 3 * a + 2 * b + 2 * kk + 3 * s;
        const int t = 8 * a + 4 * b + 6 * kk;
        SetNames(l, v + (s ? 9 : 7), o + 10, 3 * o + 30);
        SetSpec(l, u + (s ? 13 : 7), t + (s ? 18 : 10), 3 * (t + 8 * s) + 30);
    }
}

} // namespace

// The form flags are tested before paper and style, and QOB before GYO, so the result is the same
// for the stored settings and for their Effective() copy. Any Size but 1 counts as A4, and any
// Style but 1 as one-row.
TUISLLayoutKind ChooseUISLLayout(const TUISLConfigObj &c)
{
    if (c.FormQOB)
        return TUISLLayoutKind::QOB;
    if (c.FormGYO)
        return TUISLLayoutKind::GYO;
    if (c.Size == 1)
        return c.Style == 1 ? TUISLLayoutKind::A3TwoRow : TUISLLayoutKind::A3OneRow;
    return c.Style == 1 ? TUISLLayoutKind::A4TwoRow : TUISLLayoutKind::A4OneRow;
}

// Goes by role and not by fixed numbers, since two of the forms move the quantity columns.
// BuildUISLSheet right-aligns the columns named here.
bool TUISLLayout::IsQuantityCol(int col) const
{
    for (size_t g = 0; g < 2; ++g)
        if (col == Roles.Calc[g] || col == Roles.Plan[g] || col == Roles.Recv[g])
            return true;
    return col == Roles.PerUnit;
}

TUISLLayout UISLLayout(const TUISLConfigObj &config, int revisionCount)
{
    TUISLLayout l;
    l.Kind = ChooseUISLLayout(config);
    switch (l.Kind) {
    case TUISLLayoutKind::QOB:
        BuildQOB(l, revisionCount);
        break;
    case TUISLLayoutKind::GYO:
        BuildGYO(l);
        break;
    case TUISLLayoutKind::A4TwoRow:
    case TUISLLayoutKind::A3TwoRow:
        // A3 has to be set before the builder runs, because the builder chooses its base sizes and
        // width formulas by it.
        l.A3 = l.Kind == TUISLLayoutKind::A3TwoRow;
        BuildTwoRow(l, config);
        break;
    case TUISLLayoutKind::A4OneRow:
    case TUISLLayoutKind::A3OneRow:
        l.A3 = l.Kind == TUISLLayoutKind::A3OneRow;
        BuildOneRow(l, config);
        break;
    }
    return l;
}

TSheetPair BuildUISLSheet(TBook &workBook, TBook &footBook, const TUISLLayout &l,
                          const QString &name, TSheetHead *head)
{
    TSheetPair pair = NewDesignSheet(workBook, footBook, name, 0, kUISLCols, l.InitialRows,
                                     l.FixedCols, l.HeadingRows, 0, 0);
    TSheet &work = *pair.Work;
    // Stays off while the cells are filled and is switched on again as the last step; a new early
    // return would have to restore it.
    work.AutoCalc = 0;
    work.HeadRecord = head;
    TMarumeList *marume = work.GetMarumeList();
    for (const char16_t *item :
         {u"入力値１", u"入力値２", u"入力値３", u"入力値４", u"算出数量", u"集計数量", u"数量"}) {
        TMarumeObj *m = marume->GetItem(marume->AddMarume());
        m->Code = 1;
        m->Name = QString::fromUtf16(item);
        m->Kind = 1;
        m->Digits = 3;
    }
    work.Options = TSheetOptions(work.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    work.PaperOrient = 0;
    work.PaperSize = l.A3 ? 8 : 9;
    const int data = l.FirstDataRow();
    // RowHeights and FontSizes need one entry per heading row and one for the data row. With two
    // heading rows the data row is row 3 and reads entry 2.
    for (int r = 1; r <= data; ++r)
        work.GetRowRecord(r, 1)->Size = l.RowHeights[size_t(r - 1)];
    std::vector<bool> underSpan(kUISLCols + 1, false);
    if (l.HeadingRows == 2)
        for (const TUISLHeadSpan &s : l.Spans)
            for (int c = s.Col; c <= s.Col2; ++c)
                underSpan[size_t(c)] = true;
    for (int c = 1; c <= kUISLCols; ++c) {
        const TUISLColumn &d = l.Cols[size_t(c)];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = d.Width;
        TSelectionMethod *col = work.GetColMethod(c);
        col->SetListBool(2, d.Visible);
        col->SetListBool(4, d.Output);
        for (int r = 1; r <= l.HeadingRows; ++r) {
            TCellObj *cell = work.CellForWrite(c, r);
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->FontSize = l.FontSizes[size_t(r - 1)];
            // A column under no span has nothing of its own in row 1, so the line between its two
            // heading rows is removed and they look like one cell.
            if (r == 2 && !underSpan[size_t(c)])
                cell->Borders[bsTop].Style = 0;
        }
        work.SetCellValue(c, l.HeadingRows, false, false, d.Heading, 0);
        // The first data row is the pattern for all others: its format becomes the column default
        // below, so a setting for data cells has to be made here.
        TCellObj *cell = work.CellForWrite(c, data);
        cell->Protect = PrAll;
        cell->VAlign = VaBottom;
        cell->HAlign = c == l.Roles.Unit ? HaCenter : l.IsQuantityCol(c) ? HaRight : HaLeft;
        cell->DataType = DtText;
        cell->FontSize = l.FontSizes.back();
        cell->InputLength = d.Input;
        // Wrap is narrowed to eight bits, so a layout must keep it at 255 or less; the 規格 column
        // of A3 two-row reaches 38 at most.
        cell->WrapWidth = uint8_t(d.Wrap);
    }
    for (const TUISLHeadSpan &s : l.Spans) {
        if (s.Col2 > s.Col)
            work.GetRangeMethod(s.Col, 1, 1, s.Col2)->SetCellByte(1, HaCenterAcross);
        work.SetCellValue(s.Col, 1, false, false, s.Text, 0);
    }
    // The data rows take their format from the column, so that a cell is made only where a row
    // shows something: a large list would otherwise hold a cell for every empty column.
    for (int c = 1; c <= kUISLCols; ++c) {
        TCellObj *def = work.GetColRecord(c, 1)->DefCell.get();
        // Has to follow the heading loop, which completes the pattern cell copied here.
        def->AssignFormat(*work.CellForWrite(c, data));
        def->Modified = 0;
    }
    TSheet &foot = *pair.Foot;
    // The foot sheet takes its widths from the same layout, so both sheets line up column by
    // column.
    for (int c = 1; c <= kUISLCols; ++c)
        foot.GetColRecord(c, 1)->Size = l.Cols[size_t(c)].Width;
    // The foot may have fewer than two rows, so only rows that exist are protected.
    for (int r = 1; r <= std::min(2, foot.GetRowCount()); ++r)
        for (int c = 1; c <= kUISLCols; ++c)
            foot.CellForWrite(c, r)->Protect = PrAll;
    if (TListObj *second = foot.GetColRecord(2, 1)) {
        second->DefCell->DataType = DtNumber;
        second->DefCell->HAlign = HaRight;
    }
    work.AutoCalc = 1;
    return pair;
}

} // namespace zq
