// The six layouts of the input-support list: for every combination of the settings that size
// and show columns, the widths, wrap widths, input lengths, visibility and headings, each
// computed here from the layout rules; the effective settings of the two printed forms; and the
// sheet a layout builds.
#include "handover/inputsupport/UISLLayout.h"
#include "handover/inputsupport/UISLConfig.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// The five settings that show or hide columns; size and style are passed separately to Config.
struct Combo
{
    bool calc, per, spc, nor, seki;
};

std::vector<Combo> AllCombos()
{
    std::vector<Combo> out;
    // Each bit of the counter is one setting, in the order of the members, so 0 to 31 gives each
    // combination once. For example, 5 is binary 00101 and turns on calc and spc only.
    for (int bits = 0; bits < 32; ++bits)
        out.push_back(
            {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
    return out;
}

// Size 0 is A4 and 1 is A3; style 0 puts a record on one row and 1 on two. The unusual Lvl6Name
// lets the heading check prove that column 8 takes its heading from the settings.
TUISLConfigObj Config(const Combo &c, int size, int style)
{
    TUISLConfigObj cfg;
    cfg.CalcNum = c.calc;
    cfg.DspPER = c.per;
    cfg.DspSpcCode = c.spc;
    cfg.DspNorCode = c.nor;
    cfg.SekiNum = c.seki;
    cfg.Size = size;
    cfg.Style = style;
    cfg.Lvl6Name = QStringLiteral("単価項目X");
    return cfg;
}

std::string Describe(const Combo &c, const char *layout)
{
    return std::string(layout) + " calc=" + std::to_string(c.calc) +
           " per=" + std::to_string(c.per) + " spc=" + std::to_string(c.spc) +
           " nor=" + std::to_string(c.nor) + " seki=" + std::to_string(c.seki);
}

// Names (levels 1-4 and 6) and 規格: width, wrap, input.
struct Sizes
{
    int nameW, nameWrap, nameIn, specW, specWrap, specIn;
};

void ExpectSizes(const TUISLLayout &l, const Sizes &s, const std::string &what)
{
    // Column 8 holds the level 6 name and must be sized like the names of levels 1 to 4. Width is
    // converted to double so that it can be compared with the int and printed on failure.
    for (int c : {4, 5, 6, 7, 8}) {
        EXPECT_EQ(double(l.Cols[size_t(c)].Width), s.nameW) << what << " col " << c;
        EXPECT_EQ(l.Cols[size_t(c)].Wrap, s.nameWrap) << what << " col " << c;
        EXPECT_EQ(l.Cols[size_t(c)].Input, s.nameIn) << what << " col " << c;
    }
    EXPECT_EQ(double(l.Cols[9].Width), s.specW) << what;
    EXPECT_EQ(l.Cols[9].Wrap, s.specWrap) << what;
    EXPECT_EQ(l.Cols[9].Input, s.specIn) << what;
}

// Visible and output alike; Hidden lists the hidden data columns.
void ExpectHidden(const TUISLLayout &l, std::set<int> hidden, const std::string &what)
{
    // Columns count from 1, so element 0 of Cols is not checked. Going through every column also
    // catches one that is hidden without being listed.
    for (int c = 1; c <= kUISLCols; ++c) {
        const bool shown = !hidden.count(c);
        EXPECT_EQ(l.Cols[size_t(c)].Visible, shown) << what << " col " << c;
        EXPECT_EQ(l.Cols[size_t(c)].Output, shown) << what << " col " << c;
    }
}

void ExpectStandardHeadings(const TUISLLayout &l, const std::string &what)
{
    // The leading empty string fills index 0, so that the list can be indexed by column number.
    const QStringList expected{QString(),
                               QStringLiteral("体"),
                               QStringLiteral("L"),
                               QStringLiteral("コード"),
                               QStringLiteral("工 事"),
                               QStringLiteral("工 種"),
                               QStringLiteral("種 別"),
                               QStringLiteral("細 別"),
                               QStringLiteral("単価項目X"),
                               QStringLiteral("規 格"),
                               QStringLiteral("単位"),
                               QStringLiteral("計算数量"),
                               QStringLiteral("設計数量"),
                               QStringLiteral("積算SSの数量"),
                               QStringLiteral("計算数量"),
                               QStringLiteral("設計数量"),
                               QStringLiteral("積算SSの数量"),
                               QStringLiteral("単位数量"),
                               QStringLiteral("摘 要")};
    for (int c = 1; c <= kUISLCols; ++c)
        EXPECT_EQ(l.Cols[size_t(c)].Heading, expected[c]) << what << " col " << c;
}

// Gives 1 for a true argument. The callers pass negated settings, so the result is 1 when a column
// is hidden, and the formulas below add up the width that hidden columns free for the names.
int On(bool off)
{
    return off ? 1 : 0;
}

} // namespace

TEST(UISLLayoutTest, A4TwoRowFollowsTheSettings)
{
    for (const Combo &c : AllCombos()) {
        const TUISLLayout l = UISLLayout(Config(c, 0, 1), 0);
        const std::string what = Describe(c, "A4 two-row");
        ASSERT_EQ(l.Kind, TUISLLayoutKind::A4TwoRow);
        // Column 3 serves both codes and is hidden only when neither is shown; one of the two is
        // enough to keep it.
        const bool k = !c.spc && !c.nor;
        const int cc = 2 * On(!c.calc) + 2 * On(!c.per) + 2 * On(k) + 2 * On(!c.seki);
        // The gain in wrap width jumps by 2 once two columns are hidden: one hidden gives cc = 2
        // and g = 2, so wrap 12 and input 36; two give cc = 4 and g = 6, so wrap 16 and input 48.
        // 規格 keeps its fixed size whatever is hidden.
        const int g = cc < 4 ? cc : cc + 2;
        ExpectSizes(l, {cc + 8, g + 10, 3 * g + 30, 15, 20, 60}, what);
        // Columns 11 to 13, which the one-row layouts head 前回数量, are hidden here under every
        // combination.
        std::set<int> hidden{11, 12, 13};
        if (!c.calc)
            hidden.insert(14);
        if (!c.per)
            hidden.insert(17);
        if (k)
            hidden.insert(3);
        if (!c.seki)
            hidden.insert(16);
        ExpectHidden(l, hidden, what);
        ExpectStandardHeadings(l, what);
        EXPECT_TRUE(l.Spans.empty()) << what;
        EXPECT_EQ(l.FontSizes, (std::vector<int>{9, 8})) << what;
    }
}

TEST(UISLLayoutTest, A3TwoRowFollowsTheSettings)
{
    for (const Combo &c : AllCombos()) {
        const TUISLLayout l = UISLLayout(Config(c, 1, 1), 0);
        const std::string what = Describe(c, "A3 two-row");
        ASSERT_EQ(l.Kind, TUISLLayoutKind::A3TwoRow);
        const bool k = !c.spc && !c.nor;
        const int cc = 2 * On(!c.calc) + 2 * On(!c.per) + 2 * On(k) + 2 * On(!c.seki);
        // Unlike A4, 規格 widens together with the names and there is no jump. With only per on, cc
        // = 6: names get 19, 22 and 66, and 規格 gets 31, 36 and 108. Input stays three times the
        // wrap width.
        ExpectSizes(l, {cc + 13, cc + 16, 3 * cc + 48, cc + 25, cc + 30, 3 * cc + 90}, what);
        EXPECT_EQ(l.Cols[14].Visible, c.calc) << what;
        EXPECT_EQ(l.Cols[16].Visible, c.seki) << what;
        EXPECT_FALSE(l.Cols[11].Visible) << what;
        EXPECT_EQ(l.FontSizes, (std::vector<int>{10, 9})) << what;
        EXPECT_EQ(l.InitialRows, 20);
    }
}

TEST(UISLLayoutTest, OneRowLayoutsFollowTheSettings)
{
    for (const int size : {0, 1})
        for (const Combo &c : AllCombos()) {
            const TUISLLayout l = UISLLayout(Config(c, size, 0), 1);
            const std::string what = Describe(c, size ? "A3 one-row" : "A4 one-row");
            const bool k = !c.spc && !c.nor;
            const int a = On(!c.calc), b = On(!c.per), kk = On(k), s = On(!c.seki);
            if (size == 0) {
                // Width and wrap grow by different weights here, so each size has its own sum: v
                // and o for the names, u and t for 規格.
                const int v = 2 * a + b + kk, u = 6 * a + 2 * b + 4 * kk;
                const int o = 3 * a + 2 * b + 2 * kk + 3 * s, t = 8 * a + 4 * b + 6 * kk;
                // Hiding the received figures also changes the base values. With only seki off, s
                // = 1, o = 3 and the other sums are 0: names get 9, 13 and 39, and 規格 gets 13, 18
                // and 54, so input is again three times wrap.
                ExpectSizes(l,
                            {s ? v + 9 : v + 7, o + 10, 3 * o + 30, s ? u + 13 : u + 7,
                             s ? t + 18 : t + 10, 3 * (t + 8 * s) + 30},
                            what);
                EXPECT_EQ(l.FontSizes, (std::vector<int>{8, 8, 7})) << what;
            } else {
                // Calc and seki weigh 4 because each hides two columns, one in each quantity
                // group; per and the code column hide one each and weigh 2.
                const int o = 4 * a + 2 * b + 2 * kk + 4 * s;
                ExpectSizes(l, {o + 10, o + 12, 3 * o + 36, o + 17, o + 20, 3 * o + 60}, what);
                EXPECT_EQ(l.FontSizes, (std::vector<int>{10, 10, 9})) << what;
            }
            std::set<int> hidden;
            if (!c.calc)
                hidden.insert({11, 14});
            if (!c.seki)
                hidden.insert({13, 16});
            if (!c.per)
                hidden.insert(17);
            if (k)
                hidden.insert(3);
            ExpectHidden(l, hidden, what);
            ExpectStandardHeadings(l, what);
            // The group headings span the visible quantity columns of their group.
            const int first = c.calc ? 0 : 1, last = c.seki ? 2 : 1;
            const std::vector<TUISLHeadSpan> spans{
                {11 + first, 11 + last, QStringLiteral("前回数量")},
                {14 + first, 14 + last, QStringLiteral("今回数量")}};
            EXPECT_EQ(l.Spans, spans) << what;
            EXPECT_EQ(l.HeadingRows, 2) << what;
        }
}

TEST(UISLLayoutTest, A4TwoRowNamesAtTheExtremes)
{
    // All off: wrap 20 gives an input of three wrap widths, 60, as in every other layout.
    const TUISLLayout off = UISLLayout(Config({false, false, false, false, false}, 0, 1), 0);
    EXPECT_EQ(double(off.Cols[4].Width), 16);
    EXPECT_EQ(off.Cols[4].Wrap, 20);
    EXPECT_EQ(off.Cols[4].Input, 60);
    const TUISLLayout on = UISLLayout(Config({true, true, true, true, true}, 0, 1), 0);
    EXPECT_EQ(double(on.Cols[4].Width), 8);
    EXPECT_EQ(on.Cols[4].Wrap, 10);
    EXPECT_EQ(on.Cols[4].Input, 30);
}

TEST(UISLLayoutTest, PrintedFormsFixTheirLayouts)
{
    for (const Combo &c : AllCombos()) {
        // Starts from A3 and two-row, the opposite of what the form uses, so the checks pass only
        // if Effective overrides them. The GYO case below does the same from A4 and one-row.
        TUISLConfigObj qob = Config(c, 1, 1);
        qob.FormQOB = true;
        for (const int revisions : {0, 2}) {
            const TUISLLayout l = UISLLayout(qob.Effective(), revisions);
            const std::string what = Describe(c, "QOB") + " rev " + std::to_string(revisions);
            ASSERT_EQ(l.Kind, TUISLLayoutKind::QOB) << what;
            EXPECT_FALSE(l.A3);
            ExpectHidden(l, {3, 13, 16, 17}, what);
            for (int col : {4, 5, 6, 7, 9}) {
                EXPECT_EQ(double(l.Cols[size_t(col)].Width), 11) << what;
                EXPECT_EQ(l.Cols[size_t(col)].Wrap, 17) << what;
                EXPECT_EQ(l.Cols[size_t(col)].Input, 51) << what;
            }
            EXPECT_EQ(double(l.Cols[8].Width), 19) << what;
            EXPECT_EQ(l.Cols[8].Input, 84) << what;
            EXPECT_EQ(l.Cols[9].Heading, QStringLiteral("積算要素")) << what;
            // These spans are fixed and include the hidden columns 13 and 16, whereas the one-row
            // layouts trim theirs to the visible columns.
            EXPECT_EQ(l.Spans, (std::vector<TUISLHeadSpan>{{11, 13, QStringLiteral("当初数量")},
                                                           {14, 16, QStringLiteral("変更数量")}}));
            // The current figures stand under 当初数量 in an initial design only.
            EXPECT_EQ(l.Roles.Plan[1], revisions ? 15 : 12) << what;
            EXPECT_EQ(l.Roles.Plan[0], revisions ? 12 : 15) << what;
        }
        TUISLConfigObj gyo = Config(c, 0, 0);
        gyo.FormGYO = true;
        const TUISLLayout g = UISLLayout(gyo.Effective(), 0);
        const std::string what = Describe(c, "GYO");
        ASSERT_EQ(g.Kind, TUISLLayoutKind::GYO);
        EXPECT_TRUE(g.A3);
        // The hidden set is the same for all 32 combinations, since the form ignores the stored
        // column settings.
        ExpectHidden(g, {1, 3, 7, 8, 9, 12, 17}, what);
        EXPECT_EQ(g.Cols[10].Heading, QStringLiteral("設計数量"));
        EXPECT_EQ(g.Cols[18].Heading, QStringLiteral("施工歩掛ｺｰﾄﾞ"));
        EXPECT_EQ(g.Spans, (std::vector<TUISLHeadSpan>{{14, 15, QStringLiteral("積算内容")}}));
    }
}

TEST(UISLLayoutTest, EffectiveSettingsOfThePrintedForms)
{
    // The values are chosen to differ from what the forms prescribe, so an override that is not
    // applied shows up. With neither form flag set, Effective must return the settings unchanged.
    TUISLConfigObj stored;
    stored.CalcNum = false;
    stored.DspNorName = true;
    stored.SekiNum = true;
    stored.Lvl6Name = QStringLiteral("要素");
    EXPECT_EQ(stored.Effective(), stored);
    struct Case
    {
        bool qob, gyo;
        int size, style;
    };
    // In the last case both flags are set: they both survive in the result, but QOB decides size,
    // style and layout.
    for (const Case &c :
         {Case{true, false, 0, 0}, Case{false, true, 1, 1}, Case{true, true, 0, 0}}) {
        TUISLConfigObj s = stored;
        s.FormQOB = c.qob;
        s.FormGYO = c.gyo;
        const TUISLConfigObj e = s.Effective();
        EXPECT_EQ(e.FormQOB, c.qob);
        EXPECT_EQ(e.FormGYO, c.gyo);
        EXPECT_TRUE(e.CalcName);
        EXPECT_EQ(e.CalcNameBuf, QStringLiteral("数量総括表"));
        EXPECT_FALSE(e.DspNorName || e.SekiNum || e.DspPER || e.KojiName);
        EXPECT_TRUE(e.CalcNum && e.DspTaikei);
        EXPECT_EQ(e.Lvl6Name, QStringLiteral("積算要素"));
        EXPECT_EQ(e.Size, c.size);
        EXPECT_EQ(e.Style, c.style);
        EXPECT_EQ(ChooseUISLLayout(e), c.qob ? TUISLLayoutKind::QOB : TUISLLayoutKind::GYO);
    }
}

TEST(UISLLayoutTest, SheetCarriesTheLayout)
{
    TBook work, foot;
    TSheetHead head;
    TUISLConfigObj cfg;
    // Style 0 gives a one-row layout with two heading rows: row 1 holds the group headings, row 2
    // the column headings, and data starts at row 3. The cell checks below rely on these row
    // numbers.
    cfg.Style = 0;
    const TUISLLayout l = UISLLayout(cfg, 1);
    const TSheetPair pair = BuildUISLSheet(work, foot, l, QStringLiteral("入力支援リスト"), &head);
    TSheet &s = *pair.Work;
    EXPECT_EQ(s.GetColCount(), 18);
    EXPECT_EQ(s.GetFixedRows(), 2);
    EXPECT_EQ(s.GetFixedCols(), 8);
    EXPECT_EQ(s.PaperOrient, 0);
    EXPECT_EQ(s.GetMarumeList()->Count(), 7);
    for (int c = 1; c <= kUISLCols; ++c) {
        EXPECT_EQ(s.GetColMethod(c)->GetListBool(2), l.Cols[size_t(c)].Visible) << c;
        EXPECT_EQ(double(s.GetColRecord(c, 0)->Size), double(l.Cols[size_t(c)].Width)) << c;
        TCellObj *cell = s.GetCell(c, 3, 0);
        EXPECT_EQ(cell->InputLength, l.Cols[size_t(c)].Input) << c;
        EXPECT_EQ(cell->Protect, CellCode::PrAll) << c;
        EXPECT_EQ(s.GetCell(c, 2, 0)->ValueText(0), l.Cols[size_t(c)].Heading) << c;
    }
    // Column 15 is a sure place to read the group heading, because the 今回数量 span includes it
    // whatever the calc and seki settings are.
    EXPECT_EQ(s.GetCell(15, 1, 0)->ValueText(0), QStringLiteral("今回数量"));
    EXPECT_EQ(s.GetCell(10, 3, 0)->HAlign, CellCode::HaCenter);
    EXPECT_EQ(s.GetCell(15, 3, 0)->HAlign, CellCode::HaRight);
    // Rows below the first read its format from their columns, cell or no cell.
    s.SetRowCount(6);
    for (int c = 1; c <= kUISLCols; ++c) {
        const TCellObj *first = s.GetCell(c, 3, 0);
        const TCellObj *below = s.GetCell(c, 6, 2);
        EXPECT_EQ(below->InputLength, first->InputLength) << c;
        EXPECT_EQ(below->WrapWidth, first->WrapWidth) << c;
        EXPECT_EQ(below->HAlign, first->HAlign) << c;
        EXPECT_EQ(below->Protect, CellCode::PrAll) << c;
        EXPECT_EQ(s.GetCell(c, 6, 1)->FontSize, first->FontSize) << c;
    }
}
