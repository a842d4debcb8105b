// Estimating contents and the cells of a list row: the rows a contents document gives, the lines
// a text needs when cut by bytes, and the mark, received and figure rules of the cells.
#include "foundation/LibText.h"
#include "handover/inputsupport/SekiContents.h"
#include "handover/inputsupport/SupRows.h"
#include "handover/inputsupport/UISLCells.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// The last value is 0 for each row made here, so the line count of 2 expected after loading in
// LinesCutByBytes has to be worked out by the tag and cannot simply come back from the input row.
TItemSekiJNo Row(const QString &select, const QString &reason, const QString &basis)
{
    return {select, reason, basis, 0};
}

} // namespace

TEST(SekiContentsTest, FirstThreeRowsAreJoined)
{
    TLstSekiJNo rows;
    // Five rows, two more than the joined texts hold: Count and GetItem still reach all five,
    // while the texts stop after the third. The zero padding to two digits makes i = 1 read J01.
    for (int i = 1; i <= 5; ++i)
        rows.push_back(Row(QStringLiteral("J%1 選択").arg(i, 2, 10, QLatin1Char('0')),
                           i == 2 ? QString() : QStringLiteral("説明%1").arg(i),
                           QStringLiteral("基準%1").arg(i)));
    TSekiTXMLTag tag;
    tag.LoadContents(SekiContentsXML(rows));
    EXPECT_EQ(tag.Count, 5);
    EXPECT_EQ(tag.SelectText, QStringLiteral("J01 選択\r\nJ02 選択\r\nJ03 選択"));
    // The empty reason of the second row becomes a single space in the joined text, so each of the
    // three texts keeps one line per row and they stay level with each other. The item itself is
    // not altered: GetItem counts from 0, and GetItem(1) still gives the empty reason.
    EXPECT_EQ(tag.ReasonText, QStringLiteral("説明1\r\n \r\n説明3"));
    EXPECT_EQ(tag.BasisText, QStringLiteral("基準1\r\n基準2\r\n基準3"));
    EXPECT_EQ(tag.GetItem(4).JnoBasis, QStringLiteral("基準5"));
    EXPECT_EQ(tag.GetItem(1).JnoReason, QString());
}

TEST(SekiContentsTest, NothingToShowGivesNoRows)
{
    const QString noContents = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT><OTHER/></ROOT>\r\n");
    // A JNO element without children is still a row, unlike the texts in the loop below: it counts
    // as 1, and its absent selection text shows as the same single space that stands for an empty
    // value.
    const QString missingChildren =
        QStringLiteral("<?xml version=\"1.0\"?><ROOT><SEKI_CONTENTS><JNO/></SEKI_CONTENTS></ROOT>");
    TSekiTXMLTag tag;
    // Four ways to have no rows: no text, complete XML without SEKI_CONTENTS, XML that breaks off,
    // and text that is not XML. LoadContents has to take each of them without throwing.
    for (const QString &text : {QString(), noContents, QStringLiteral("<ROOT><SEKI_CONTENTS>"),
                                QStringLiteral("壊れた内容")}) {
        tag.LoadContents(text);
        EXPECT_EQ(tag.Count, 0) << text.toStdString();
        EXPECT_TRUE(tag.SelectText.isEmpty() && tag.ReasonText.isEmpty() &&
                    tag.BasisText.isEmpty());
    }
    tag.LoadContents(missingChildren);
    EXPECT_EQ(tag.Count, 1);
    EXPECT_EQ(tag.SelectText, QStringLiteral(" "));
}

TEST(SekiContentsTest, LinesCutByBytes)
{
    const QString a62(62, QLatin1Char('a'));
    struct Case
    {
        QString text;
        int width, lines;
    };
    // Widths count bytes, a kanji being 2: 31 of them fill 62 bytes exactly and stay on one line,
    // 32 make 64 and need two. An empty text needs 0 lines, not 1.
    const Case cases[] = {
        {QString(), 62, 0},
        {a62, 62, 1},
        {a62 + QLatin1Char('a'), 62, 2},
        // A double-byte character across the 62-byte boundary moves to the next line.
        {QString(61, QLatin1Char('a')) + QStringLiteral("漢"), 62, 2},
        {QString(60, QLatin1Char('a')) + QStringLiteral("漢"), 62, 1},
        {QString(31, QChar(0x6F22)), 62, 1},
        {QString(32, QChar(0x6F22)), 62, 2},
        {QString(19, QLatin1Char('b')), 18, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountCutLines(c.text, c.width), c.lines)
            << LengthMB(c.text) << " bytes at " << c.width;
    TSekiTXMLTag tag;
    // Lines is not a sum over the three texts, since three non-empty texts would add up to at
    // least 3.
    tag.LoadContents(
        SekiContentsXML({Row(a62, QString(57, QLatin1Char('r')), QStringLiteral("b"))}));
    EXPECT_EQ(tag.GetItem(0).Lines, 2);
}

TEST(SekiContentsTest, HeadLabelsWrapByBytes)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    const QString kanji20(20, QChar(0x6CB3));
    // The result is padded with empty strings to three lines. Twenty kanji fill the 40 bytes, so a
    // 21st character wraps; after 39 single bytes a kanji would end at 41 and wraps too. In the
    // last case CR ends a line and LF is dropped, which joins 二 and 三, and 五 would be a fourth
    // line and is lost.
    const Case cases[] = {
        {QStringLiteral("河川改修"), {QStringLiteral("河川改修"), QString(), QString()}},
        {kanji20 + QStringLiteral("堤"), {kanji20, QStringLiteral("堤"), QString()}},
        {QString(39, QLatin1Char('x')) + QStringLiteral("堤"),
         {QString(39, QLatin1Char('x')), QStringLiteral("堤"), QString()}},
        {QStringLiteral("一\r\n二\n三\r四\r五"),
         {QStringLiteral("一"), QStringLiteral("二三"), QStringLiteral("四")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapBytesLines(c.text, 40, 3), c.lines) << c.text.toStdString();
}

namespace {

// Tests change config before calling Cells, which builds the layout and the maker from its state
// at that moment. GoogleTest creates a new fixture for each test, so no setting carries over.
struct CellsFixture : ::testing::Test
{
    TUISLConfigObj config;
    TUISLOptions options;
    TSupObj Item(int level, const char *name)
    {
        TSupObj r;
        r.Level = level;
        r.Name = QString::fromUtf8(name);
        r.Unit = QStringLiteral("m3");
        r.CalcNow = 12.5L;
        r.PlanNow = 12;
        r.CalcPrev = 10;
        r.PlanPrev = 11;
        // One decimal for the current design figure: 12 becomes "12.0" plus two spaces, as wide as
        // a figure with three decimals. The previous figure does not follow it and reads 11.000.
        r.PlanDigits = 1;
        return r;
    }
    std::vector<TUISLRowCells> Cells(const std::vector<TSupObj> &rows, int revisions, int renkei)
    {
        const TUISLLayout layout = UISLLayout(config, revisions);
        // One maker serves the whole list because a row's mark can depend on the rows before it.
        // Each call of Cells starts with a new maker, so copy paths seen in an earlier list do not
        // count.
        TUISLCellMaker maker(config, layout, revisions, renkei, options);
        std::vector<TUISLRowCells> out;
        for (const TSupObj &r : rows)
            out.push_back(maker.Make(r));
        return out;
    }
};

} // namespace

TEST_F(CellsFixture, MarksFollowTheHandOverKindAndTheCopyPath)
{
    config.NorName = QStringLiteral("N");
    config.CopName = QStringLiteral("C");
    config.RefName = QStringLiteral("R");
    config.SpcName = QStringLiteral("S");
    // With renkei 0, a special record gives S, one of another category R, and otherwise the first
    // use of a copy path gives N and a repeat C. With renkei 1, TaikeiCheck leads: 1 gives N even
    // for a special record, 9 gives C, and C gives R, or S when special.
    struct Case
    {
        int renkei;
        const char *taikei;
        qint16 special;
        bool same;
        const char *path;
        const char *mark;
    };
    // One list: the marks of records in list order.
    const Case cases[] = {
        {0, "", 0, true, "A,B", "N"},  {0, "", 0, true, "A,B", "C"}, {0, "", 0, true, "A,X", "N"},
        {0, "", 0, false, "A,B", "R"}, {0, "", 1, true, "A,B", "S"}, {1, "1", 1, false, "", "N"},
        {1, "9", 0, true, "", "C"},    {1, "C", 0, false, "", "R"},  {1, "c", 1, false, "", "S"},
    };
    for (const int renkei : {0, 1}) {
        std::vector<TSupObj> rows;
        std::vector<const char *> expected;
        for (const Case &c : cases) {
            if (c.renkei != renkei)
                continue;
            TSupObj r = Item(3, "種別");
            // The lower-case "c" case reaches the maker as "C", so the maker is only tested with
            // upper-case codes.
            r.TaikeiCheck = QString::fromLatin1(c.taikei).toUpper();
            r.Special = c.special;
            r.SameCategory = c.same;
            r.CopyPath = QString::fromLatin1(c.path);
            rows.push_back(r);
            expected.push_back(c.mark);
        }
        const auto cells = Cells(rows, 0, renkei);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(cells[i].First[1], QString::fromLatin1(expected[i]))
                << renkei << " row " << i;
    }
    // The second record repeats path P and would be marked C; with DspCopName off its mark is
    // empty although CopName is still set.
    config.DspCopName = false;
    TSupObj copy = Item(3, "x");
    copy.SameCategory = true;
    copy.CopyPath = QStringLiteral("P");
    EXPECT_EQ(Cells({copy, copy}, 0, 0)[1].First[1], QString());
}

TEST_F(CellsFixture, ReceivedFiguresUnderDiffSeki)
{
    config.SekiNum = true;
    TSupObj r = Item(4, "細別");
    r.SSNow = QStringLiteral("12.0");
    r.SSPrev = QStringLiteral("9.25");
    for (const bool diff : {false, true}) {
        // The comparison is by value, not by text: "12.0" equals the design figure 12, so DiffSeki
        // blanks it. Without DiffSeki it is shown as "12", its trailing zero removed.
        config.DiffSeki = diff;
        const auto cells = Cells({r}, 1, 1);
        EXPECT_EQ(cells[0].First[15], QStringLiteral("12.0  "));
        EXPECT_EQ(cells[0].First[16], diff ? QString() : QStringLiteral("12")) << diff;
        // The previous received figure differs from the previous design figure.
        EXPECT_EQ(cells[0].Second[16], QStringLiteral("9.25")) << diff;
        EXPECT_EQ(cells[0].TwoValue[15], 0);
    }
}

TEST_F(CellsFixture, WhichFiguresAreShown)
{
    TSupObj level2 = Item(2, "工種");
    TSupObj element = Item(5, "要素");
    element.ElementFlag = 9;
    TSupObj level4 = Item(4, "細別");
    level4.PerUnit = QStringLiteral("2.5");
    for (const bool dspNum : {false, true}) {
        config.DspNum = dspNum;
        const auto cells = Cells({level2, element, level4}, 1, 0);
        // DspNum true is the setting that blanks the unit and design figure of the level 2 row;
        // the level 4 row below keeps its figures either way.
        EXPECT_EQ(cells[0].First[10].isEmpty(), dspNum);
        EXPECT_EQ(cells[0].First[15].isEmpty(), dspNum);
        // An element of flag 9 shows its unit and previous figures but no current ones.
        EXPECT_EQ(cells[1].First[8], QStringLiteral("要素"));
        EXPECT_EQ(cells[1].First[10], QStringLiteral("m3"));
        EXPECT_TRUE(cells[1].First[14].isEmpty() && cells[1].First[15].isEmpty());
        EXPECT_EQ(cells[1].Second[15], QStringLiteral("11.000"));
        // The element has Level 5 but is shown as 6, and its name stands in column 8.
        EXPECT_EQ(cells[1].First[2], QStringLiteral("6"));
        EXPECT_TRUE(cells[1].RemarksEditable);
        EXPECT_EQ(cells[2].First[15], QStringLiteral("12.0  "));
        EXPECT_EQ(cells[2].First[17], QStringLiteral("2.500"));
        EXPECT_FALSE(cells[2].RemarksEditable);
    }
}

TEST_F(CellsFixture, BusinessSupportFormIndentsNamesAndShowsContents)
{
    config.FormGYO = true;
    // Setting FormGYO alone changes only the flag; Effective fills in the settings that the form
    // prescribes, and the layout has to be built from those.
    config = config.Effective();
    TSupObj element = Item(5, "要素");
    TLstSekiJNo rows{
        Row(QStringLiteral("J01 標準"), QStringLiteral("理由"), QStringLiteral("基準"))};
    element.Contents = SekiContentsXML(rows);
    const auto cells = Cells({Item(1, "工事"), Item(3, "種別"), element}, 0, 0);
    EXPECT_EQ(cells[0].First[4], QStringLiteral("工事"));
    EXPECT_EQ(cells[1].First[4], QStringLiteral("　　種別"));
    // Names of all levels share column 4, indented by one full-width space less than the level
    // shown: none for 1, two for 3, and five for the element, which is shown as 6.
    EXPECT_EQ(cells[2].First[4], QStringLiteral("　　　　　要素"));
    EXPECT_EQ(cells[2].First[14], QStringLiteral("J01 標準"));
    EXPECT_EQ(cells[2].First[16], QStringLiteral("基準"));
    EXPECT_FALSE(cells[2].RemarksEditable);
    // The initial design keeps one value in the cells.
    EXPECT_EQ(cells[2].TwoValue[10], kSingleValue);
}
