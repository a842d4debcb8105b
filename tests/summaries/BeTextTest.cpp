// The attached-sheet text: the writer's lines for a small sheet, a round trip of every attribute
// it carries, the reader's tolerance, its blocks, and lines that must not break a sheet.
#include "summaries/quantityclasses/BeText.h"
#include "foundation/ZQTypes.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetStart.h"

#include "Utf8Text.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

// Sheets are made in the fixture's two books, so one test can hold several sheets at once and
// compare them. The test framework builds a new fixture for each test, so no sheet carries over to
// the next.
class BeTextTest : public ::testing::Test
{
protected:
    // The name given here, 別紙, is what a test finds when the text it read did not rename the
    // sheet.
    TSheet &NewSheet(int cols = kAttachStartCols, int rows = kAttachStartRows)
    {
        TSheet &s = *NewDesignSheet(work, foot, U("別紙"), 2, cols, rows, 0, 0, 0, 0).Work;
        StartAttachSheet(s);
        return s;
    }
    // One block of the attribute lines and the data lines.
    static QStringList Block(const QStringList &attributes, const QStringList &data)
    {
        // There is no surrounding %sheet=0 pair here. ReadAttachSheetText takes these lines as
        // they are, while LoadAttachSheetText needs the pair added round them.
        return QStringList{U("%sheetattr")} + attributes + QStringList{U("/%sheetattr")} +
               QStringList{U("%sheetdata")} + data + QStringList{U("/%sheetdata")};
    }
    static QString Entry(TSheet &s, int c, int r)
    {
        // Gives the text as one would edit it: a formula comes back with its equals sign, such as
        // =B2*2, and an empty cell as an empty string.
        QString text;
        s.GetEditText(c, r, text, false);
        return text;
    }
    // The sheet as a stored text and read back into a fresh sheet.
    TSheet &RoundTrip(TSheet &s)
    {
        // A fresh sheet, so whatever the caller finds in it came through the text or from the
        // starting state, not from the source sheet.
        TSheet &back = NewSheet();
        const QStringList skipped = LoadAttachSheetText(back, AttachSheetContent(s));
        EXPECT_TRUE(skipped.isEmpty()) << skipped.join(u'|').toStdString();
        return back;
    }
    TBook work, foot;
};

// A 3 x 2 sheet with one fixed row: a merged heading, a hidden column, a row that cannot be
// deleted, a formula, a text of two lines.
TSheet &Fixture(TSheet &s)
{
    s.SetColCount(3);
    s.SetRowCount(2);
    s.SetFixedRows(1);
    s.Name = U("土工数量");
    s.PaperSize = 8;
    s.PaperOrient = 0;
    s.Zoom = 80;
    s.CursorDir = 0;
    s.GetColRecord(2, 1)->Size = 12.5L;
    s.GetColRecord(3, 1)->Visible = 0;
    s.GetRowRecord(2, 1)->Selectable = 0;
    s.GetRowRecord(2, 1)->Size = 20;
    // The comma and the quotes are there on purpose: the written item must be quoted and its inner
    // quotes doubled.
    s.SetEntryText(1, 1, U("区分, \"名称\""), false);
    TCellObj *head = s.CellForWrite(1, 1);
    head->HAlign = 1;
    head->VAlign = 1;
    head->BackColor = kAttachFixedRowColor;
    head->FontStyle = CellCode::FsBold;
    head->Borders[bsTop].Style = 7;
    head->Borders[bsDiag1].Style = 0;
    // The last two arguments are the further rows and the further columns: 0 and 1 here, so the
    // merge covers columns 2 and 3 of row 1.
    s.MergeCells(2, 1, 0, 1);
    s.CellForWrite(2, 1)->HAlign = CellCode::HaCenterAcross;
    s.SetEntryText(2, 1, U("数量"), false);
    s.SetEntryText(1, 2, U("=B2*2"), false);
    TCellObj *formula = s.CellForWrite(1, 2);
    formula->NumberFormat = U("#,##0.0");
    formula->Protect = CellCode::PrAll;
    formula->FontSize = 11;
    // The line break has to travel inside a single line of the file, where it is written as
    // [$D$A].
    s.SetEntryText(2, 2, U("一行目\r\n二行目"), false);
    TCellObj *memo = s.CellForWrite(2, 2);
    memo->WrapWidth = 1;
    memo->BackColor = 12; // not carried
    memo->Borders[bsBottom].Style = 12;
    return s;
}

TEST_F(BeTextTest, WritesTheSheetAsTheGoldenLines)
{
    TSheet &s = Fixture(NewSheet());
    QStringList lines;
    WriteAttachSheetText(s, lines);
    // Counts in the file are one higher than the sheet's: 3 columns go as 4, 2 rows as 3, no fixed
    // column as 1 and one fixed row as 2. Hidden columns and rows that cannot be selected get a
    // line of their own, the others none. In fomula==B2*2 the first equals sign ends the key and
    // the second belongs to the formula. Cell 3,1 has no line because the merge covers it, while
    // the empty cell 3,2 is written with an empty caption.
    const QStringList golden = {
        U("%sheetattr"),
        U("  sheetname=土工数量"),
        U("  colcnt=4"),
        U("  rowcnt=3"),
        U("  fixedcolcnt=1"),
        U("  fixedrowcnt=2"),
        U("  colinsert=1"),
        U("  rowinsert=1"),
        U("  entercursor=0"),
        U("  papersize=8"),
        U("  paperornt=0"),
        U("  paperzoom=80"),
        U("/%sheetattr"),
        U("%sheetdata"),
        U("  colsize[1]=8.38"),
        U("  colsize[2]=12.5"),
        U("  colsize[3]=8.38"),
        U("  coloutflag[3]=0"),
        U("  rowsize[1]=13.5"),
        U("  rowsize[2]=20"),
        U("  delrow[2]=0"),
        U("  cell[1,1]=walign=c,halign=m,formatlocal=3,color=3,\"caption=区分, \"\"名称\"\"\","
          "font=bold=1,\"linetop=style=1,size=2\""),
        U("  cell[2,1]=formatlocal=3,margecol=1,caption=数量"),
        U("  cell[1,2]=\"format=#,##0.0\",formatlocal=3,locked=0,fomula==B2*2,font=size=11"),
        U("  cell[2,2]=formatlocal=3,wraptext=t,caption=一行目[$D$A]二行目,linebottom=style=0"),
        U("  cell[3,2]=formatlocal=3,caption="),
        U("/%sheetdata"),
    };
    // Stops the test on a different number of lines, since the loop below indexes both lists
    // together.
    ASSERT_EQ(lines.size(), golden.size()) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < golden.size(); ++i)
        EXPECT_EQ(lines[i], golden[i]) << "line " << i;
    const QString stored = AttachSheetContent(s);
    // The stored form wraps the same lines in a numbered block and ends them with CR LF.
    EXPECT_TRUE(stored.startsWith(U("%sheet=0\r\n%sheetattr\r\n")));
    EXPECT_TRUE(stored.endsWith(U("/%sheetdata\r\n/%sheet\r\n")));
}

TEST_F(BeTextTest, KeepsEveryCarriedAttributeThroughARoundTrip)
{
    TSheet &s = Fixture(NewSheet());
    s.SetFixedCols(1);
    // With this option off the writer leaves out the line for row 2 that cannot be deleted, so
    // that row reads back as selectable.
    s.Options &= ~tsRowsSelect;
    // One further row and no further column, so the merge at row 1 must come back with its bottom
    // at 2.
    s.MergeCells(-1, 1, 1, 0);
    TCellObj *memo = s.CellForWrite(2, 2);
    memo->FontColor = 3;
    memo->VAlign = 2;
    memo->DecimalAlign = 0;
    memo->FontStyle = CellCode::FsItalic | CellCode::FsUnderline | CellCode::FsStrikeOut;
    memo->Borders[bsRight].Style = 9;
    memo->Borders[bsLeft].Style = 3;
    memo->Borders[bsDiag2].Style = 6;
    memo->Borders[bsTop].Color = 5;
    memo->HAlign = 2;
    // Cleared only to show that the flag is not carried: the fresh sheet still has 1.
    s.GetColRecord(1, 1)->Flag = 0;
    TSheet &b = RoundTrip(s);

    EXPECT_EQ(b.Name, U("土工数量"));
    EXPECT_EQ(b.GetColCount(), 3);
    EXPECT_EQ(b.GetRowCount(), 2);
    EXPECT_EQ(b.GetFixedCols(), 1);
    EXPECT_EQ(b.GetFixedRows(), 1);
    EXPECT_TRUE(b.Options & tsColsSelect);
    EXPECT_FALSE(b.Options & tsRowsSelect);
    EXPECT_EQ(b.CursorDir, 0);
    EXPECT_EQ(b.PaperSize, 8);
    EXPECT_EQ(b.PaperOrient, 0);
    EXPECT_EQ(b.Zoom, 80);
    EXPECT_DOUBLE_EQ(double(b.GetColRecord(2, 0)->Size), 12.5);
    EXPECT_DOUBLE_EQ(double(b.GetRowRecord(2, 0)->Size), 20);
    EXPECT_EQ(b.GetColRecord(3, 0)->Visible, 0);
    EXPECT_EQ(b.GetColRecord(2, 0)->Visible, 1);
    // Selectable flags travel only while their option bit is set; sizable flags never.
    EXPECT_EQ(b.GetRowRecord(2, 0)->Selectable, 1);
    EXPECT_EQ(b.GetColRecord(1, 0)->Flag, 1);
    // Starts as the single place asked about, so the check on Bottom fails if no merge was read.
    TGridRect rows{-1, 1, -1, 1};
    b.GetMergeRect(-1, 1, rows);
    EXPECT_EQ(rows.Bottom, 2);

    const TCellObj &head = *b.GetCell(1, 1, 0);
    EXPECT_EQ(Entry(b, 1, 1), U("区分, \"名称\""));
    EXPECT_EQ(head.HAlign, 1);
    EXPECT_EQ(head.VAlign, 1);
    EXPECT_EQ(head.BackColor, kAttachFixedRowColor);
    EXPECT_EQ(head.FontStyle, CellCode::FsBold);
    // No size was set on this cell and none was written, so it has the starting size.
    EXPECT_EQ(head.FontSize, 9);
    EXPECT_EQ(head.Borders[bsTop].Style, 7);
    EXPECT_EQ(head.Borders[bsDiag1].Style, 0); // the header rows' lines start at 0
    TGridRect merge{2, 1, 2, 1};
    b.GetMergeRect(2, 1, merge);
    EXPECT_EQ(merge, (TGridRect{2, 1, 3, 1}));
    EXPECT_EQ(Entry(b, 2, 1), U("数量"));

    const TCellObj &formula = *b.GetCell(1, 2, 0);
    EXPECT_EQ(Entry(b, 1, 2), U("=B2*2"));
    EXPECT_TRUE(formula.HasFormula(0));
    EXPECT_EQ(formula.NumberFormat, U("#,##0.0"));
    EXPECT_EQ(formula.Protect, CellCode::PrAll);
    EXPECT_EQ(formula.FontSize, 11);

    const TCellObj &m = *b.GetCell(2, 2, 0);
    EXPECT_EQ(Entry(b, 2, 2), U("一行目\r\n二行目"));
    EXPECT_EQ(m.HAlign, 2);
    EXPECT_EQ(m.VAlign, 2);
    EXPECT_EQ(m.DecimalAlign, 0);
    EXPECT_EQ(m.WrapWidth, 1);
    EXPECT_EQ(m.BackColor, -1); // palette entry 12 is not carried
    EXPECT_EQ(m.FontColor, -1); // nor font colours
    EXPECT_EQ(m.FontStyle, CellCode::FsItalic | CellCode::FsUnderline | CellCode::FsStrikeOut);
    // Code 12 is written as style=0 and reads back as 0, so this border does change in a round
    // trip.
    EXPECT_EQ(m.Borders[bsBottom].Style, 0); // code 12 went as style 0
    EXPECT_EQ(m.Borders[bsRight].Style, 9);
    EXPECT_EQ(m.Borders[bsLeft].Style, 3);
    EXPECT_EQ(m.Borders[bsDiag2].Style, 6);
    EXPECT_EQ(m.Borders[bsTop].Color, -1);
    EXPECT_EQ(m.FontName, U("ＭＳ Ｐゴシック"));
    // The first trip drops what the text cannot carry. From then on, writing and reading again
    // must give the same text.
    EXPECT_EQ(AttachSheetContent(b), AttachSheetContent(RoundTrip(b)));
}

// A line to read and the values expected after it, where -1 stands for a value the line must leave
// as it was.
struct AttrCase
{
    const char *line;
    int zoom, size, orient;
};

TEST_F(BeTextTest, ReadsPaperAttributesTolerantly)
{
    // A zoom outside 10 to 400 becomes 100, and x75% still gives 75. A paper size that is empty or
    // not a number becomes 9. Keys match in capitals and with a space before the equals sign.
    const AttrCase cases[] = {
        {"paperzoom=5", 100, -1, -1},   {"paperzoom=401", 100, -1, -1},
        {"paperzoom=10", 10, -1, -1},   {"paperzoom=400", 400, -1, -1},
        {"paperzoom=x75%", 75, -1, -1}, {"papersize=", -1, 9, -1},
        {"papersize=A3", -1, 9, -1},    {"papersize=8", -1, 8, -1},
        {"PAPERSIZE =8", -1, 8, -1},    {"paperornt=1", -1, -1, 2},
        {"paperornt=", -1, -1, 0},      {"paperornt=x", -1, -1, 1},
    };
    for (const AttrCase &c : cases) {
        TSheet &s = NewSheet();
        // The starting zoom and size differ from the fallbacks 100 and 9, so a value that was
        // replaced can be told from one left alone.
        s.Zoom = 50;
        s.PaperSize = 7;
        s.PaperOrient = 1;
        ReadAttachSheetText(s, {U("%sheetattr"), U(c.line), U("/%sheetattr")});
        EXPECT_EQ(s.Zoom, c.zoom < 0 ? 50 : c.zoom) << c.line;
        EXPECT_EQ(s.PaperSize, c.size < 0 ? 7 : c.size) << c.line;
        EXPECT_EQ(s.PaperOrient, c.orient < 0 ? 1 : c.orient) << c.line;
    }
}

TEST_F(BeTextTest, OnlyZeroClearsTheInsertOptions)
{
    TSheet &s = NewSheet();
    // Both options start cleared, so finding them set proves that the lines were read.
    s.Options &= ~(tsColsSelect | tsRowsSelect);
    // Neither the word false nor a zero with a space before it counts as zero, so both options are
    // switched on.
    ReadAttachSheetText(
        s, {U("%sheetattr"), U("  colinsert=false"), U("  rowinsert= 0"), U("/%sheetattr")});
    EXPECT_TRUE(s.Options & tsColsSelect);
    EXPECT_TRUE(s.Options & tsRowsSelect);
    ReadAttachSheetText(s, {U("%sheetattr"), U("  colinsert=0"), U("/%sheetattr")});
    EXPECT_FALSE(s.Options & tsColsSelect);
}

TEST_F(BeTextTest, ReadsTheCellItemsAsTheRulesSay)
{
    TSheet &s = NewSheet();
    // The counts give 16 columns, 4 rows and 2 header rows. Cells 20,1 and 1,5 therefore lie
    // outside the sheet, and row 3 is the first below the header.
    const QStringList block =
        Block({U("  colcnt=17"), U("  rowcnt=5"), U("  fixedrowcnt=3")},
              {U("  cell[20,1]=caption=外"), U("  cell[1,5]=caption=外"),
               U("  cell[1,1]=caption=前,fomula=後"), U("  cell[2,1]=\"linetop=style=1,size=2\""),
               U("  cell[3,1]=linetop=style=7"), U("  cell[3,2]=linetop=style=7"),
               U("  cell[3,3]=linetop=style=7"), U("  cell[3,4]=linetop=style=7"),
               U("  cell[4,3]=\"linetop=style=1,size=4\""), U("  cell[5,3]=color=4"),
               U("  cell[6,3]=caption=x"), U("  cell[7,3]=color= 5 "),
               U("  cell[8,3]=\"FONT= size=12,Bold=1 ,color=7\",WRAPTEXT=x,walign=q,halign=d"),
               U("  cell[9,3]=margecol=2,margerow=1,caption=結合")});
    // A colour set beforehand on two cells shows the difference between an item that leaves the
    // colour alone and a line that resets it.
    s.CellForWrite(5, 3)->BackColor = 12;
    s.CellForWrite(6, 3)->BackColor = 12;
    ReadAttachSheetText(s, block);
    ASSERT_EQ(s.GetColCount(), 16);
    ASSERT_EQ(s.GetRowCount(), 4);
    // The text meant for row 5 must not land in the last row either.
    EXPECT_EQ(Entry(s, 1, 4), QString());
    // Caption and formula both set the cell's text, and the later item wins.
    EXPECT_EQ(Entry(s, 1, 1), U("後"));
    // Style 1 with size 2 is the pair the writer uses for border code 7. The bare style=7 in the
    // next cells is not that code.
    EXPECT_EQ(s.GetCell(2, 1, 0)->Borders[bsTop].Style, 7);
    EXPECT_EQ(s.GetCell(3, 1, 0)->Borders[bsTop].Style, 0); // a header row
    EXPECT_EQ(s.GetCell(3, 2, 0)->Borders[bsTop].Style, 0);
    EXPECT_EQ(s.GetCell(3, 3, 0)->Borders[bsTop].Style, 0); // the row just below them
    EXPECT_EQ(s.GetCell(3, 4, 0)->Borders[bsTop].Style, -1);
    // Also in row 3, but style 1 with size 4 gives -1 where style=7 gave 0.
    EXPECT_EQ(s.GetCell(4, 3, 0)->Borders[bsTop].Style, -1);
    // color=4 keeps the earlier colour, whereas the next cell's line has no colour item and resets
    // it to -1.
    EXPECT_EQ(s.GetCell(5, 3, 0)->BackColor, 12);
    EXPECT_EQ(s.GetCell(6, 3, 0)->BackColor, -1);
    EXPECT_EQ(s.GetCell(7, 3, 0)->BackColor, kAttachGreenColor);
    const TCellObj &f = *s.GetCell(8, 3, 0);
    // The key was in capitals and its parts had spaces round them. The reader takes the font
    // colour too, although the writer does not write one.
    EXPECT_EQ(f.FontSize, 12);
    EXPECT_EQ(f.FontColor, 7);
    EXPECT_EQ(f.FontStyle, CellCode::FsBold);
    EXPECT_EQ(f.WrapWidth, 0);
    EXPECT_EQ(f.VAlign, 2);
    // halign=d changes nothing: the cell has the same alignment as the one above it, which no line
    // names.
    EXPECT_EQ(f.HAlign, s.GetCell(8, 2, 0)->HAlign);
    TGridRect merge{9, 3, 9, 3};
    s.GetMergeRect(9, 3, merge);
    // Two further columns and one further row from 9,3 reach column 11 and row 4.
    EXPECT_EQ(merge, (TGridRect{9, 3, 11, 4}));
    EXPECT_EQ(s.GetCell(9, 3, 0)->HAlign, CellCode::HaCenterAcross);
    // The head rows are centred vertically.
    EXPECT_EQ(s.GetCell(10, 2, 0)->VAlign, 1);
    EXPECT_NE(s.GetCell(10, 3, 0)->VAlign, 1);
}

TEST_F(BeTextTest, AppliesTheNumberedBlocksInOrder)
{
    const QString one = U("%sheet=1\r\n%sheetattr\r\n  sheetname=一\r\n/%sheetattr\r\n/%sheet\r\n");
    const QString zero = U("%sheet= 0 \r\n%sheetattr\r\n  sheetname=零\r\n  paperzoom=50\r\n"
                           "/%sheetattr\r\n/%sheet\r\n");
    // Blocks apply in number order, so with both present block 1 renames the sheet and the zoom of
    // 50 from block 0 stays. Block 1 alone is not read, and neither is block 1 after an empty
    // block 0.
    struct Case
    {
        QString text;
        const char *name;
        int zoom;
    } cases[] = {
        {zero + one, "一", 50},
        {one, "別紙", 100},
        {U("%sheet=0\r\n/%sheet\r\n") + one, "別紙", 100},
        // Never closed: the block runs to the end of the text.
        {U("%sheet=0\r\n%sheetattr\r\n  sheetname=開\r\n"), "開", 100},
        // Sections outside any block are not read.
        {U("%sheetattr\r\n  sheetname=外\r\n/%sheetattr\r\n"), "別紙", 100},
    };
    for (const Case &c : cases) {
        TSheet &s = NewSheet();
        LoadAttachSheetText(s, c.text);
        EXPECT_EQ(s.Name, U(c.name)) << c.text.toStdString();
        EXPECT_EQ(s.Zoom, c.zoom) << c.text.toStdString();
    }
}

TEST_F(BeTextTest, SkipsLinesWithBadSubscriptsAndNamesThem)
{
    TSheet &s = NewSheet();
    const QStringList skipped = LoadAttachSheetText(
        s, U("%sheet=0\r\n") +
               Block({U("  colcnt=4"), U("  rowcnt=4")},
                     {U("  cell[1,x#]=caption=悪い"), U("  colsize[]=3"), U("  rowsize[,2]=3"),
                      U("  cell[２,１]=caption=全角"), U("  colsize[9]=30"), U("  rowsize[0]=30")})
                   .join(U("\r\n")) +
               U("\r\n/%sheet\r\n"));
    // Bad lines come back word for word, with their indent. The empty subscript and the places
    // outside the sheet are passed over without being listed.
    EXPECT_EQ(skipped, (QStringList{U("  cell[1,x#]=caption=悪い"), U("  rowsize[,2]=3")}));
    // Full-width digits are accepted as subscripts.
    EXPECT_EQ(Entry(s, 2, 1), U("全角"));
    // A line outside the sheet never grows it.
    EXPECT_EQ(s.GetColCount(), 3);
    EXPECT_EQ(s.GetRowCount(), 3);
}

TEST_F(BeTextTest, KeepsAFixedAreaBeyondTheStartingSheet)
{
    // The text is read into a sheet of the starting size, so the fixed area must be judged by the
    // counts in the text and not by the size the sheet had before.
    TSheet &s = NewSheet(30, 80);
    s.SetFixedCols(20);
    s.SetFixedRows(70);
    TSheet &b = RoundTrip(s);
    EXPECT_EQ(b.GetColCount(), 30);
    EXPECT_EQ(b.GetFixedCols(), 20);
    EXPECT_EQ(b.GetFixedRows(), 70);
}

TEST_F(BeTextTest, RefusesCountsBeyondTheSheetsLimits)
{
    // One column too many, a count that leaves no row, and a count that is not a number.
    for (const char *line : {"  colcnt=257", "  rowcnt=1", "  rowcnt=abc"}) {
        TSheet &s = NewSheet();
        try {
            ReadAttachSheetText(s, Block({U(line)}, {}));
            // Reached only if nothing was thrown.
            ADD_FAILURE() << line;
        } catch (const EZQError &e) {
            // The message has to name the attribute at fault: for the first line the key is
            // colcnt, looked for between the corner brackets.
            const QString key = U(line).section(u'=', 0, 0).trimmed();
            EXPECT_TRUE(e.Message().contains(U("「") + key + U("」"))) << e.what();
        }
    }
    TSheet &s = NewSheet();
    // The outermost counts still accepted: 256 is the highest for columns, and 2 leaves a single
    // row.
    ReadAttachSheetText(s, Block({U("  colcnt=256"), U("  rowcnt=2")}, {}));
    EXPECT_EQ(s.GetColCount(), kAttachMaxLines);
    EXPECT_EQ(s.GetRowCount(), 1);
}

TEST_F(BeTextTest, FixesTheLayoutsOfThreeKinds)
{
    TSheet &dots = NewSheet();
    dots.SetEntryText(10, 5, U("1.234.5"), false);
    // The layout number picks the fix. This one takes the dots out of the entry in column 10, row
    // 5.
    AdjustKindLayout(dots, U("010-00030"));
    EXPECT_EQ(Entry(dots, 10, 5), U("12345"));

    TSheet &formulas = NewSheet(16, 8);
    formulas.SetEntryText(14, 7, U("=A1"), false);
    formulas.SetEntryText(15, 8, U("text"), false);
    formulas.SetEntryText(16, 6, U("=A2"), false);
    // Of the three entries only the formula in row 7 is cleared. The plain text in row 8 and the
    // formula in row 6 stay.
    AdjustKindLayout(formulas, U("010-10040"));
    EXPECT_EQ(Entry(formulas, 14, 7), QString());
    EXPECT_EQ(Entry(formulas, 15, 8), U("text"));
    EXPECT_EQ(Entry(formulas, 16, 6), U("=A2"));

    // With 25 columns the width of 4 applies to columns 22 to 25. With 21 there is no such column,
    // and columns 20 and 21 must keep another width.
    for (int cols : {25, 21}) {
        TSheet &wide = NewSheet(cols, 4);
        AdjustKindLayout(wide, U("010-20010"));
        for (int c = 20; c <= cols; ++c)
            EXPECT_EQ(wide.GetColRecord(c, 0)->Size == 4, c >= 22) << cols << " " << c;
    }
}

} // namespace
