// The calculation-process text: display lines, hidden function parts and numbered steps.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPZQ.h"
#include "foundation/ZQRegistry.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::FormulaLines;
using zqtest::FormulaRun;
using zqtest::RunFormula;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// An empty literal becomes an empty entry, which the case with a blank source line depends on.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << U(l);
    return out;
}

// Options of the display, restored after each test.
class ProcessText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GlobalSettings is shared by the whole test program, so the copy must be taken before the
        // defaults overwrite it; TearDown puts it back.
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
    }
    void TearDown() override { GlobalSettings = m_saved; }

    // Runs the earlier rows, then the formula, and marks the hidden parts.
    void Run(TRPZQ &engine, std::initializer_list<const char *> before, const char *formula)
    {
        // The earlier rows run one by one on the same engine, which keeps the names they assign.
        // "5 = a" thus makes a available to the formula that follows.
        for (const char *row : before) {
            FormulaRun r;
            RunFormula(engine, FormulaLines(row), r);
            // A fatal failure returns from Run only; the calling test goes on with whatever m_run
            // then holds.
            ASSERT_EQ(r.code, 0) << row;
        }
        RunFormula(engine, FormulaLines(formula), m_run);
        ASSERT_EQ(m_run.code, 0) << zqtest::Describe(m_run);
        // Marking comes after the run because the part to hide depends on the outcome: if(a > 0,
        // a, 0) shows a or 0 according to the value of a.
        ASSERT_EQ(engine.MarkSkipped(m_run.tokens, m_run.lines), 0);
    }

    // Kept as a member because the tests build lines and steps from these tokens after Run has
    // returned.
    FormulaRun m_run;

private:
    TZQRegistry m_saved;
};

// The two lists differ mainly in their ends: a calculated display line closes with the result, a
// step with the target's name, as in "1 + 2 = 3" and "1 + 2 = a".
struct Case
{
    const char *what;
    std::initializer_list<const char *> before;
    const char *formula;
    QStringList lines; // display lines, values substituted, width 80
    QStringList steps; // step text, values substituted, width 80
};

} // namespace

TEST_F(ProcessText, DisplayLinesAndStepsOfSampleFormulas)
{
    // In the third case 5 > 9 is false, so the if shrinks to its last argument, and max stays
    // visible because only the if is hidden. The blank before the 5 in " 5 = 5" is left over from
    // the source. Hash text counts although it is not shown: 2 × 3 × 4 gives 24 behind "2 × 3".
    const Case cases[] = {
        {"hidden if keeps the branch taken",
         {"5 = a"},
         "if(a > 0, a, 0) = x",
         L({" 5 = 5"}),
         L({" 5 = x"})},
        {"hidden if, other branch",
         {"-5 = a"},
         "if(a > 0, a, 1) = x",
         L({" 1 = 1"}),
         L({" 1 = x"})},
        {"shown max inside a hidden if",
         {"5 = a"},
         "if(a > 9, a, max(a, 2)) = x",
         L({" max(5, 2) = 5"}),
         L({" max(5, 2) = x"})},
        {"names on the right of a one-token target by name",
         {"4 = a"},
         "a = x",
         L({"4 = x"}),
         L({"4 = x"})},
        {"single-quoted text without its marks",
         {},
         "'長さ'3 × 2 = L",
         L({"長さ3 × 2 = 6"}),
         L({"長さ3 × 2 = L"})},
        {"hash text is calculated, not shown",
         {},
         "2 × 3#×4# = y",
         L({"2 × 3 = 24"}),
         L({"2 × 3 = y"})},
        {"double-quoted text is neither shown nor calculated",
         {},
         "2 + 1\"注\" = z",
         L({"2 + 1 = 3"}),
         L({"2 + 1 = z"})},
        {"each statement is a step; a statement over two lines stays one",
         {},
         "1 + 2 = a\na × 3 = b\n1 +\n2 = c",
         L({"1 + 2 = 3", "3 × 3 = 9", "1 +", "2 = 3"}),
         L({"1 + 2 = a", "3 × 3 = b", "1 +\n2 = c"})},
        {"an empty source line gives an empty line and entry",
         {},
         "1 = a\n\n2 = b",
         L({"1 = a", "", "2 = b"}),
         L({"1 = a", "", "2 = b"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TRPZQ engine;
        Run(engine, c.before, c.formula);
        QStringList lines;
        engine.ItemsToLines(lines, m_run.tokens, 80, true, false, true, false);
        EXPECT_EQ(lines, c.lines);
        QStringList steps;
        engine.ItemsToSteps(steps, m_run.tokens, 80, true, false, true, true);
        EXPECT_EQ(steps, c.steps);
    }
}

// With the function hidden, the step shows the bare argument 2.345, not the rounded value that c
// receives.
TEST_F(ProcessText, RoundingFunctionShownOnlyWhenItsDisplayIsOn)
{
    for (const bool hidden : {false, true}) {
        GlobalSettings.SansikiNoDispROUND = hidden;
        TRPZQ engine;
        Run(engine, {"2.345 = b"}, "round(b, 2) = c");
        QStringList steps;
        engine.ItemsToSteps(steps, m_run.tokens, 80, true, false, true, true);
        EXPECT_EQ(steps, hidden ? L({"2.345 = c"}) : L({"round(2.345, 2) = c"}));
    }
}

TEST_F(ProcessText, LongTokensAreCutWithoutSplittingDoubleByteCharacters)
{
    TRPZQ engine;
    Run(engine, {}, "'aあいうえおか' 1 = x");
    QStringList lines;
    // The width counts single-byte columns, and a full-width character takes two. "aあい" fills 1 +
    // 2 + 2 = 5, while "うえ" stops at 4 because one more character would need 6.
    engine.ItemsToLines(lines, m_run.tokens, 5, true, false, true, false);
    EXPECT_EQ(lines, L({"aあい", "うえ", "おか ", "1 = x"}));
    QStringList steps;
    // The text is 13 columns wide and so covers three rows of 5. With " 1 = " and "x" that makes
    // five rows, hence four line breaks, two of them trailing.
    engine.ItemsToSteps(steps, m_run.tokens, 5, true, false, true, true);
    // Quoted text is one unbreakable piece; the rows it runs over are kept free.
    EXPECT_EQ(steps, L({"aあいうえおか\n 1 = \nx\n\n"}));

    // Wrapping at tokens moves a token that would overflow to the next line; without it the
    // line is cut where the width ends.
    Run(engine, {}, "12 + 34567 = x");
    // "12 + " takes 5 columns and 34567 would bring it to 10, so the number moves down whole. The
    // list still holds the earlier lines at this point, so the check also shows that the call
    // replaces its contents.
    engine.ItemsToLines(lines, m_run.tokens, 8, true, false, true, false);
    EXPECT_EQ(lines, L({"12 + ", "34567 = ", "34579"}));
    // Without wrapping at tokens, even a number is split: the result 34579 ends as 345 and 79.
    engine.ItemsToLines(lines, m_run.tokens, 8, false, false, true, false);
    EXPECT_EQ(lines, L({"12 + 345", "67 = 345", "79"}));
    // A wrapped statement remains one entry with line breaks inside it, unlike the separate
    // entries of ItemsToLines.
    engine.ItemsToSteps(steps, m_run.tokens, 8, true, false, true, true);
    EXPECT_EQ(steps, L({"12 + \n34567 = \nx"}));
    engine.ItemsToSteps(steps, m_run.tokens, 8, false, false, true, true);
    EXPECT_EQ(steps, L({"12 + 345\n67 = x"}));
}

TEST_F(ProcessText, MarkersBreakLinesAndGroupedDigits)
{
    TRPZQ engine;
    Run(engine, {"1234.5 = a"}, "<A>a × 2 = x");
    QStringList lines;
    // The marker takes a line of its own and comes out in lower case.
    engine.ItemsToLines(lines, m_run.tokens, 80, true, true, true, true);
    EXPECT_EQ(lines, L({"<a>", "1,234.5 × 2 = 2,469"}));
    // With the last three options off, the same tokens give names instead of values, and the
    // marker disappears.
    engine.ItemsToLines(lines, m_run.tokens, 80, true, false, false, false);
    EXPECT_EQ(lines, L({"a × 2 = x"}));
}

TEST_F(ProcessText, CellModeStepsAreQuotedEntriesWithTheirWrappedRows)
{
    TRPZQ engine;
    Run(engine, {"7 = a"}, "'説明' a × 2 = x\n#3# + a = y");
    QStringList steps;
    // In cell mode each entry starts with an added single quote, so the first one shows two: the
    // added one and the mark of the quoted text, which is kept here.
    engine.ItemsToSteps(steps, m_run.tokens, 80, true, true, true, true);
    EXPECT_EQ(steps, L({"''説明' 7 × 2 = x", "'#3# + 7 = y"}));
    // Turning off the option after the cell mode drops "#3#" from the second entry and leaves the
    // quoted text of the first alone.
    engine.ItemsToSteps(steps, m_run.tokens, 80, true, true, false, true);
    EXPECT_EQ(steps, L({"''説明' 7 × 2 = x", "' + 7 = y"}));

    // An unbreakable piece wider than the column is not cut; its extra rows are kept free.
    Run(engine, {}, "'あいうえおかきくけこ' 1 = x");
    // The ten full-width characters and their two marks need 22 columns, three rows of 8. With the
    // row for " 1 = x" that makes four rows, hence three line breaks.
    engine.ItemsToSteps(steps, m_run.tokens, 8, true, true, true, true);
    EXPECT_EQ(steps, L({"''あいうえおかきくけこ'\n 1 = x\n\n"}));
}

// Kind 1 rounds half up and pads to the digits asked for, so 2 with two digits reads "2.00" and
// 1234.5 with none reads "1235". Kind 0 prints at most 15 significant digits here, as 1/3 shows.
TEST(ProcessValueText, NumbersAsRoundedOrShortestExactText)
{
    struct V
    {
        Extended value;
        uint8_t kind;
        int32_t digits;
        const char *text;
    } cases[] = {
        {2.345L, 1, 2, "2.35"},
        {2.0L, 1, 2, "2.00"},
        {1234.5L, 1, -1, "1230"},
        {1234.5L, 1, 0, "1235"},
        {0.012345L, 1, -902, "0.012"},
        {0.1L, 0, 0, "0.1"},
        {1.0L / 3, 0, 0, "0.333333333333333"},
        {-2.5L, 0, 0, "-2.5"},
        {1e20L, 0, 0, "1E20"},
        {0, 0, 0, "0"},
    };
    for (const V &c : cases) {
        TRPItem item;
        item.SetValue(TRPValue(c.value));
        item.SetRoundKind(c.kind);
        item.SetDigits(c.digits);
        QString text;
        TRPCore::ValueText(&item, text);
        EXPECT_EQ(text, U(c.text)) << double(c.value);
    }
    TRPItem textItem;
    textItem.SetValue(TRPValue::FromText(QStringLiteral("abc")));
    QString text;
    TRPCore::ValueText(&textItem, text);
    EXPECT_EQ(text, QStringLiteral("abc"));
    // text still holds "abc" from the call before, so the check proves that a null item clears the
    // output.
    TRPCore::ValueText(nullptr, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(ProcessMarkSkipped, FunctionWithoutBracketsIsAFormatError)
{
    TRPZQ engine;
    FormulaRun run;
    // This test has no fixture, so it applies the defaults itself. The engine exists already,
    // which is why its operator texts are applied again after them and before the formula is read.
    ApplyBuiltInDefaults(GlobalSettings, {});
    engine.ApplyOperatorTexts();
    RunFormula(engine, FormulaLines("if 1 = x"), run);
    // The code of the run itself is not checked; what matters is that MarkSkipped reports an if
    // that has no opening bracket to find its parts by.
    EXPECT_EQ(engine.MarkSkipped(run.tokens, run.lines), RPError::Format);
}
