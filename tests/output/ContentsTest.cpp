// The numbering of the table of contents, its list rebuilt from the chosen sheets, and the
// contents sheet written into a print book.
#include "output/Contents.h"
#include "foundation/Cp932.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs each test on the built-in defaults. Tests change the copy o and hand it to the functions;
// GlobalSettings is put back afterwards, so no test leaves its options to the next.
class ContentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalSettings;
        // The defaults must be in place before o is copied, or o would carry the settings of
        // whatever ran before.
        ApplyBuiltInDefaults(GlobalSettings, {});
        o = GlobalSettings;
    }
    void TearDown() override { GlobalSettings = m_saved; }

    TZQRegistry o;

private:
    TZQRegistry m_saved;
};

// ---- numbering

TEST_F(ContentsTest, NumeralKindsTakeTheirListItems)
{
    struct Case
    {
        int Kind;
        int Value;
        const char *Numeral;
    };
    // Kind 1 writes full-width digits of any length. The other kinds pick from a list and give an
    // empty text outside it: circled numbers end at 20, upper-case Roman ones at 10, letters at
    // 26, and the two kana orders at 46 and 47. Zero lies before the first item, and kinds 8 and 9
    // have no list.
    const Case cases[] = {
        {1, 3, "３"}, {1, 12, "１２"}, {2, 1, "①"},   {2, 20, "⑳"}, {2, 21, ""},   {3, 4, "Ⅳ"},
        {3, 11, ""},  {4, 10, "ⅹ"},    {5, 26, "Ｚ"}, {5, 27, ""},  {6, 46, "ン"}, {6, 1, "ア"},
        {7, 3, "ハ"}, {7, 47, "ス"},   {7, 48, ""},   {2, 0, ""},   {8, 1, ""},    {9, 1, ""},
    };
    for (const Case &c : cases) {
        o.MTC_DanrakuNoKind = qint16(c.Kind);
        EXPECT_EQ(FormatNumber(o, c.Value, 0), U(c.Numeral)) << c.Kind << " " << c.Value;
    }
}

TEST_F(ContentsTest, SectionFormsWithEveryNumeralKind)
{
    // Chapter 2, section 3 at level 2 for each form; numbers unpadded.
    struct Case
    {
        int Form;
        int Kind;
        const char *Text;
    };
    // Form 1 is the number and a full-width blank, form 2 puts a full stop after the number of
    // each level, form 3 joins the levels with a hyphen, form 4 adds the unit and form 5 also the
    // leading 第. Only forms 2 and 3 show the chapter. Forms 0 and 6 write nothing.
    const Case cases[] = {
        {1, 1, "３　"},     {2, 1, "２．３．"}, {3, 1, "２－３　"}, {4, 1, "３節　"},
        {5, 1, "第３節　"}, {1, 2, "③　"},      {2, 2, "②．③．"},   {3, 3, "Ⅱ－Ⅲ　"},
        {4, 4, "ⅲ節　"},    {5, 5, "第Ｃ節　"}, {5, 6, "第ウ節　"}, {5, 7, "第ハ節　"},
        {0, 1, ""},         {6, 1, ""},
    };
    for (const Case &c : cases) {
        o.MTC_DanrakuModify2 = qint16(c.Form);
        o.MTC_DanrakuNoKind = qint16(c.Kind);
        EXPECT_EQ(SectionNumberText(o, 2, {2, 3}, {}), U(c.Text)) << c.Form << " " << c.Kind;
    }
}

TEST_F(ContentsTest, FormsOnDeepLevelsAndEmptyNumerals)
{
    // Level 4 has no unit, so form 5 leaves the bare number, without even a closing blank.
    o.MTC_DanrakuModify4 = 5;
    EXPECT_EQ(SectionNumberText(o, 4, {1, 1, 1, 7}, {}), U("７"));
    // The 21st circled number is empty: form 1 writes no blank, forms 4 and 5 nothing at all.
    o.MTC_DanrakuNoKind = 2;
    for (int form : {1, 4, 5}) {
        o.MTC_DanrakuModify1 = qint16(form);
        EXPECT_EQ(SectionNumberText(o, 1, {21}, {}), QString()) << form;
    }
    o.MTC_DanrakuModify1 = 1;
    // One below the end of the list the numeral exists, and form 1 adds its blank again.
    EXPECT_EQ(SectionNumberText(o, 1, {20}, {}), U("⑳　"));
    o.MTC_DanrakuNoKind = 8;
    EXPECT_EQ(SectionNumberText(o, 1, {1}, {}), QString());
    o.MTC_DanrakuNoKind = 1;
    // No number for the level asked for gives an empty text, not a zero.
    EXPECT_EQ(SectionNumberText(o, 1, {}, {}), QString());
}

TEST_F(ContentsTest, DigitsArePaddedToTheLevelsLargestNumber)
{
    // Defaults: form 5, full-width digits padded on both sides; largest chapter 12.
    TSectionCounter counter;
    // Twelve steps on level 1 make 12 the largest chapter, which sets the width for all chapters.
    for (int i = 0; i < 12; ++i)
        counter.Next(1);
    const std::vector<int> digits = counter.Digits();
    // A full-width digit takes two bytes in code page 932. Chapter 1 is two bytes short of chapter
    // 10, and these are split into one half-width blank on each side.
    EXPECT_EQ(SectionNumberText(o, 1, {1}, digits), U("第 １ 章　"));
    EXPECT_EQ(SectionNumberText(o, 1, {10}, digits), U("第１０章　"));
    // Both texts come to 10 bytes: 2 + 1 + 2 + 1 + 2 + 2 for chapter 1 and 2 + 4 + 2 + 2 for
    // chapter 10. Names printed after them therefore start in the same column.
    EXPECT_EQ(Cp932Length(SectionNumberText(o, 1, {1}, digits)),
              Cp932Length(SectionNumberText(o, 1, {10}, digits)));
    struct Case
    {
        int Align;
        const char *Text;
    };
    // The two missing bytes go behind the number for 1, before it for 3 and to both sides for 2.
    for (const Case &c : {Case{1, "１  "}, Case{3, "  １"}, Case{2, " １ "}}) {
        o.MTC_DanrakuNoAlignH = qint16(c.Align);
        EXPECT_EQ(PadNumber(o, U("１"), 1, 1), U(c.Text)) << c.Align;
    }
    // Covers get no digit list: never padded.
    o.MTC_DanrakuNoAlignH = 2;
    EXPECT_EQ(SectionNumberText(o, 1, {1}, {}), U("第１章　"));
}

TEST_F(ContentsTest, AShiftedStartKeepsThePaddingOfTheUnshiftedNumbers)
{
    // The start number is added less one: with 3, chapter 1 prints as 3 and chapter 12 as 14. The
    // width comes from the digit list alone.
    o.MTC_DanrakuSttNo1 = 3;
    const std::vector<int> digits = {1}; // largest chapter 12
    EXPECT_EQ(SectionNumberText(o, 1, {1}, digits), U("第 ３ 章　"));
    EXPECT_EQ(SectionNumberText(o, 1, {12}, digits), U("第１４章　"));
    o.MTC_DanrakuSttNo1 = 1;
    EXPECT_EQ(SectionNumberText(o, 1, {1}, digits), U("第 １ 章　"));
}

TEST_F(ContentsTest, ContentsLevelsOfTreeLevels)
{
    // By default tree levels 0 to 2 map to contents levels 1 to 3. The root, level -1, has none.
    EXPECT_EQ(TocLevelOf(o, 0), 1);
    EXPECT_EQ(TocLevelOf(o, 2), 3);
    EXPECT_EQ(TocLevelOf(o, 3), -1); // level 4 lies below MTC_OutLine 3
    EXPECT_EQ(TocLevelOf(o, -1), -1);
    o.MTC_Kosyu2 = 0; // two options on tree level 0: the lower contents level wins
    EXPECT_EQ(TocLevelOf(o, 0), 1);
    // Contents level 2 was moved away to tree level 0, so no option points to tree level 1 any
    // more.
    EXPECT_EQ(TocLevelOf(o, 1), -1);
    EXPECT_TRUE(LevelHasCover(o, 0));
    EXPECT_FALSE(LevelHasCover(o, 3));
    EXPECT_FALSE(LevelHasCover(o, 4));
    EXPECT_FALSE(LevelHasCover(o, -1));
}

TEST_F(ContentsTest, LeadersEndAtTheByteWidth)
{
    struct Case
    {
        const char *Text;
        int Kind;
        const char *Result;
    };
    const Case cases[] = {
        {"ABCD", 2, "ABCD・・"},                                // even gap of 4
        {"ABC", 3, "ABC －－"},                                 // odd gap: one blank first
        {"土工", 1, "土工　　"},                                // 4 bytes, gap 4
        {"土工", 4, "土工――"},         {"土工", 9, "土工　　"}, // any other kind: full-width blanks
        {"ABCDEFGH", 2, "ABCDEFGH"},                            // as long as the width
        {"ABCDEFGHI", 2, "ABCDEFGHI"},
    };
    // The width of 8 counts code page 932 bytes, and a leader character takes two. ABCD leaves 4
    // bytes, so two leaders; ABC leaves 5, so a blank and two leaders. Text of 8 bytes or more
    // comes back unchanged and is never cut.
    for (const Case &c : cases)
        EXPECT_EQ(PadWithLeader(U(c.Text), 8, c.Kind), U(c.Result)) << c.Text;
    // The half-width blanks of a padded number count one byte each: 14 bytes of text leave 54,
    // filled by 27 leaders.
    EXPECT_EQ(Cp932Length(PadWithLeader(U("第 １ 章　土工"), 68, 2)), 68);
}

// ---- the contents list

// Nodes are told apart by their records' addresses.
struct Fixture
{
    // The items keep pointers to these records, so a Fixture has to outlive the list made from it.
    TTrObj Root, Chapter1, Chapter2, Section;
};

// Makes a chosen sheet whose node has content; a test sets RowFound or AfterChildren on the item
// afterwards. The page text holds two counts: the first with A3 pages counting once, the second
// with them counting twice.
TContentsItem Sheet(const TTrObj *node, int level, const char *name, int kindBase, int editor,
                    const char *pages, const char *entryName = "")
{
    TContentsItem item;
    item.Node = node;
    item.NodeLevel = level;
    item.NodeName = U(name);
    item.KindBase = kindBase;
    item.EditorType = editor;
    item.Chosen = true;
    item.NodeHasContent = true;
    item.PageCountText = U(pages);
    item.EntryName = U(entryName);
    return item;
}

// A design: cover, contents and the two root summaries; a chapter with an inner cover and a
// section below it, a second chapter with its own sheet.
std::vector<TContentsItem> DesignItems(const Fixture &f)
{
    // The order matters: page numbers are added up along the list, and sheets of one node stand
    // together.
    return {
        Sheet(&f.Root, -1, "設計", 0x111000, 1, ""),
        Sheet(&f.Root, -1, "設計", 0x114000, 4, ""),
        Sheet(&f.Root, -1, "設計", 0x221000, 257, "1,1", "元設計数量総括表"),
        Sheet(&f.Root, -1, "設計", 0x222000, 258, "2,3", "設計数量総括表"),
        Sheet(&f.Chapter1, 0, "道路改良（L=100m）", 0x112000, 2, ""),
        Sheet(&f.Chapter1, 0, "道路改良（L=100m）", 0x330000, 513, "2,2"),
        Sheet(&f.Section, 1, "道路土工", 0x112000, 2, ""),
        Sheet(&f.Section, 1, "道路土工", 0x431000, 865, "3,4"),
        Sheet(&f.Chapter2, 0, "舗装", 0x330000, 513, " , "),
        Sheet(&f.Chapter2, 0, "舗装", 0x330000, 513, "1,2"),
    };
}

TEST_F(ContentsTest, EntriesOfADesignInPrintOrder)
{
    const Fixture f;
    // The last argument is the number of the first page. The cover takes page 1, the summaries
    // start on 2 and 3, and the three pages of the second put chapter 1 on 6. Its inner cover and
    // two pages lead to 9, and five more to 14. The contents sheet itself adds no page.
    const std::vector<TContentsEntry> entries = BuildEntries(o, DesignItems(f), 1);
    // Pages (A3 counting twice): cover 1, summaries 1 and 3, inner cover 1, summary 2, inner
    // cover 1, general sheet 4, blank count 0, 2.
    const std::vector<TContentsEntry> expected = {
        {1, U("元設計数量総括表"), U("第１章　"), 2, std::nullopt},
        {1, U("設計数量総括表"), U("第２章　"), 3, std::nullopt},
        {1, U("道路改良（L=100m）"), U("第３章　"), 6, 1},
        {2, U("道路土工"), U("第１節　"), 9, std::nullopt},
        {1, U("舗装"), U("第４章　"), 14, 2},
    };
    EXPECT_EQ(entries, expected);
    // A3 pages counting once take the first fields.
    o.PrintA3PageCount = 1;
    // The first fields give 1 + 1 + 2 + 1 + 2 + 1 + 3 = 11 pages before the last chapter. The
    // start may be negative.
    EXPECT_EQ(BuildEntries(o, DesignItems(f), -9).back().Page, std::optional<int>(-9 + 11));
}

TEST_F(ContentsTest, NodesAndSheetsThatGiveNoEntry)
{
    Fixture f;
    std::vector<TContentsItem> items = DesignItems(f);
    items[3].RowFound = false;          // a missing row adds nothing
    items[7].PageCountText = QString(); // blank: no pages, and no entry of its own
    o.MTC_PrintHCvr_LvlJ = false;       // sections are listed without a number
    const std::vector<TContentsEntry> entries = BuildEntries(o, items, 1);
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(entries.size(), 4u);
    // The summary without a row takes no number either, so the first chapter moves up from 3 to 2.
    EXPECT_EQ(entries[1].Number, U("第２章　"));
    EXPECT_EQ(entries[2].Name, U("道路土工"));
    EXPECT_EQ(entries[2].Number, QString());
    // Cover 1, first summary 1, inner cover 1, chapter summary 2 and inner cover 1 fill pages 1 to
    // 6.
    EXPECT_EQ(entries[3].Page, std::optional<int>(7));
    // Level-1 summaries are numbered whatever the level options say.
    o.MTC_Kosyu1 = 9;
    EXPECT_EQ(BuildEntries(o, items, 1)[0].Number, U("第１章　"));
}

TEST_F(ContentsTest, NumberedGeneralSheetsOfLevelThreeNodes)
{
    // Levels 4 and 5 appear only when the outline reaches that deep.
    o.MTC_OutLine = 5;
    o.MTC_PrintHCvr_CGG = true;
    const TTrObj node{};
    std::vector<TContentsItem> items = {
        Sheet(&node, 3, "掘削工", 0x431000, 865, "2,2", "掘削"),
        Sheet(&node, 3, "掘削工", 0x431000, 865, "1,1", "床掘"),
        Sheet(&node, 3, "掘削工", 0x491000, 866, "1,1"),
    };
    items[2].AfterChildren = true;
    const std::vector<TContentsEntry> entries = BuildEntries(o, items, 1);
    // The node on contents level 4 without a number (level 3 has none), its general sheets on
    // level 5 numbered in form 2.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Level, 4);
    EXPECT_EQ(entries[0].Number, QString());
    EXPECT_EQ(entries[1].Level, 5);
    EXPECT_EQ(entries[1].Number, U("１．"));
    EXPECT_EQ(entries[2].Number, U("２．"));
    // The first general sheet fills pages 1 and 2, so the second starts on 3. The sheet that comes
    // after the children gives no entry.
    EXPECT_EQ(entries[2].Page, std::optional<int>(3));
}

TEST_F(ContentsTest, TheBlockRoundTripsAndShifts)
{
    TXMLTag xml;
    const std::vector<TContentsEntry> entries = {
        {1, U("土工"), U("第１章　"), 3, 1},
        {1, U("設計数量総括表"), U("第２章　"), 5, std::nullopt},
        {2, U("掘削"), QString(), std::nullopt, std::nullopt},
    };
    // A tag without a block reads as no list at all, which differs from the stored empty list at
    // the end of this test.
    EXPECT_FALSE(ReadContentsBlock(xml));
    StoreContentsBlock(xml, entries);
    EXPECT_EQ(ReadContentsBlock(xml), entries);
    // Only entries that have a page move: 3 becomes 5 and 5 becomes 7, while the third stays
    // without one.
    ShiftPageNumbers(xml, 2);
    const std::vector<TContentsEntry> shifted = *ReadContentsBlock(xml);
    EXPECT_EQ(shifted[0].Page, std::optional<int>(5));
    EXPECT_EQ(shifted[1].Page, std::optional<int>(7));
    EXPECT_FALSE(shifted[2].Page);
    // Storing replaces the earlier entries and leaves an empty block behind.
    StoreContentsBlock(xml, {});
    EXPECT_EQ(ReadContentsBlock(xml)->size(), 0u);
}

// ---- the contents sheet

class ContentsSheetTest : public ContentsTest
{
protected:
    // Creates the book, selects its sheet and writes the contents into it. The options go to
    // GlobalSettings as well as into the call, so both agree. Passing nullopt means there is no
    // list. A failed ASSERT leaves only this method, not the test that called it.
    void Write(const std::optional<std::vector<TContentsEntry>> &entries, bool pageNumbers = true)
    {
        GlobalSettings = o;
        ASSERT_EQ(book.CreateBook(U("目次"), 0, 0), 0);
        book.SelectBook(U("目次"));
        entry.SheetName = U("目次");
        WriteContents(book, entry, o, entries, pageNumbers, nullptr);
    }
    // Valid only after Write, which creates the sheet and selects it.
    TSheet *Grid() { return static_cast<TXlsPrnSheet *>(book.GetSheets())->CurrentSheet()->Sheet; }
    QString Text(int col, int row) { return Grid()->GetCell(col, row, 2)->ValueText(0); }
    // Rows of each page that hold an entry (below the title rows).
    std::vector<int> EntriesPerPage(int firstEntryRow)
    {
        // Called for its effect on the page areas read below; the result is not used.
        TSheet *sheet = Grid();
        sheet->GetPages();
        std::vector<int> counts;
        for (const TGridRect &page : sheet->PageAreas()) {
            int n = 0;
            // Starts at the first entry row on the page that holds the title, so title text isn't
            // counted. The bottom row belongs to the page.
            for (int r = std::max(page.Top, firstEntryRow); r <= page.Bottom; ++r)
                n += Text(1, r).isEmpty() ? 0 : 1;
            counts.push_back(n);
        }
        return counts;
    }

    TXlsPrnBook book{nullptr};
    TAXType entry;
};

// Entry i gets page 2 * i and chapter i, but no number text, so its line starts with the name.
std::vector<TContentsEntry> Chapters(int count)
{
    std::vector<TContentsEntry> entries;
    for (int i = 1; i <= count; ++i)
        entries.push_back({1, QStringLiteral("工種%1").arg(i), QString(), i * 2, i});
    return entries;
}

TEST_F(ContentsSheetTest, TitleAndEntriesWithLeaders)
{
    Write(std::vector<TContentsEntry>{{1, U("道路改良"), U("第１章　"), 3, 1},
                                      {2, U("道路土工"), U("第１節　"), 4, std::nullopt},
                                      {3, U("深い"), U("１　"), 5, std::nullopt},
                                      {4, U("表に出ない"), QString(), 6, std::nullopt}});
    EXPECT_EQ(Text(1, 4), U("数量計算書　目次"));
    EXPECT_TRUE(Text(1, 6).startsWith(U("第１章　道路改良・")));
    EXPECT_TRUE(Text(1, 6).endsWith(U("・")));
    EXPECT_EQ(Cp932Length(Text(1, 6)), 68);
    // Each level below the first is indented by one full-width blank. The indent counts towards
    // the 68 bytes, so fewer leaders follow and the line ends in the same column.
    EXPECT_TRUE(Text(1, 7).startsWith(U("　第１節　道路土工・")));
    EXPECT_EQ(Cp932Length(Text(1, 7)), 68);
    EXPECT_EQ(Text(2, 6), U("3"));
    EXPECT_TRUE(Text(1, 8).startsWith(U("　　１　深い")));
    EXPECT_EQ(Text(1, 9), QString()); // level 4 lies below MTC_OutLine
}

TEST_F(ContentsSheetTest, TwentyFiveEntriesOnTheFirstPageAndTwentySevenOnTheNext)
{
    Write(Chapters(60));
    // The title takes room on the first page, which holds two entries fewer: 25 + 27 + 8 = 60.
    EXPECT_EQ(EntriesPerPage(6), (std::vector<int>{25, 27, 8}));
}

TEST_F(ContentsSheetTest, EveryChapterOnANewPage)
{
    o.MTC_PrintKaiPage = true;
    std::vector<TContentsEntry> entries = Chapters(2);
    // The summary carries no chapter index. Chapter 1 stays on its page and the break comes before
    // chapter 2, which gives 2 and 1 entries.
    entries.insert(entries.begin(), {1, U("設計数量総括表"), U("第１章　"), 1, std::nullopt});
    Write(entries);
    EXPECT_EQ(EntriesPerPage(6), (std::vector<int>{2, 1}));
}

TEST_F(ContentsSheetTest, WithoutPageNumbersOrEntries)
{
    Write(Chapters(1), false);
    // Without page numbers there is nothing to lead to, so the name stands alone without leaders.
    EXPECT_EQ(Text(1, 6), U("工種1"));
    EXPECT_EQ(Text(2, 6), QString());
}

TEST_F(ContentsSheetTest, TheTitleTakesBoldItalicAndUnderlineTogether)
{
    o.MTC_HeadFontType_Bold = o.MTC_HeadFontType_Italic = o.MTC_HeadFontType_Line = true;
    Write(std::nullopt);
    // The styles are bits of one value, so setting one must not wipe out another.
    const uint8_t style = Grid()->GetCell(1, 4, 2)->FontStyle;
    EXPECT_TRUE(style & CellCode::FsBold);
    EXPECT_TRUE(style & CellCode::FsItalic);
    EXPECT_TRUE(style & CellCode::FsUnderline);
}

TEST_F(ContentsSheetTest, TitleOnlyWithoutAList)
{
    // This setting moves the title from row 4 up to row 1. The first entry would then stand in row
    // 3, two rows below it as before.
    o.MTC_HeadTate = 1;
    Write(std::nullopt);
    EXPECT_EQ(Text(1, 1), U("数量計算書　目次"));
    EXPECT_EQ(Text(1, 3), QString());
}

} // namespace
