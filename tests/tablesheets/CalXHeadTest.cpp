// The page head of a printed standard table written into the print book: the lines of each
// default-name kind, the unit on the line the head record chooses, and one head per copy.
#include "PrintBookFixture.h"
#include "ZqTest.h"

#include "output/PageHead.h"
#include "sheetgrid/DesignHead.h"
#include "tablesheets/CalXHead.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

class CalXHeadTest : public zqtest::PrintBookTest
{
protected:
    // Writes Head as the print-out does at output row 1 of a page of four output columns;
    // gives the rows the head took.
    int Write(const TCalXHead &head, int blocks = 1)
    {
        state = TPageState();
        TPrnSheetInfo info;
        info.Book = book.get();
        info.Caption = u"平均断面体積計算表"_s;
        info.OutCols = 4;
        info.Blocks = blocks;
        state.BlockWidth = info.OutCols + 1;
        state.BlocksAcross = 51;
        TPageHead page(info, state);
        WriteCalXHead(page, head);
        return state.OutRow - 1;
    }
    QString Text(int col, int row) const { return Cell(col, row)->ValueText(0); }
    // The first column's texts of rows 2..Rows.
    QStringList Lines(int rows) const
    {
        QStringList out;
        for (int r = 2; r <= rows; ++r)
            out << Text(1, r);
        return out;
    }
    Extended Height(int row) const { return Grid()->GetRowRecord(row, 0)->Size; }

    static TCalXHead Head(int nameKind, int level, int unitAt)
    {
        TCalXHead head;
        for (THeadItem item : {hiSyub, hiSaib, hiKika, hiMsyo, hiTani})
            head.Items[item] = 3;
        head.Items[hiTaniMode] = uint8_t(unitAt);
        head.NameKind = nameKind;
        head.Level = level;
        head.LevelName = u"細　　別"_s;
        head.NameCaption = u"名　称"_s;
        head.Name = u"土工"_s;
        head.Kind = u"掘削工"_s;
        head.Saib = u"床掘り"_s;
        head.Kika = QStringList{u"土砂"_s, u"BH0.45"_s, u"人力併用"_s};
        head.SheetName = u"A工区"_s;
        head.SheetType = u"本体"_s;
        head.ConnectFlag = 1;
        head.UnitCaption = u"単　位"_s;
        head.Unit = CalXUnitText(u"m3"_s, true, true, u"100"_s);
        return head;
    }

    TPageState state;
};

TEST_F(CalXHeadTest, NameKindZeroPrintsTheCaptionAndThreeRowsLowerTheName)
{
    const int rows = Write(Head(0, 4, 0));
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(Text(1, 1), u"平均断面体積計算表");
    EXPECT_EQ(Cell(1, 1)->FontSize, 16);
    EXPECT_EQ(Cell(1, 1)->HAlign, 3); // centred across the page's columns
    EXPECT_DOUBLE_EQ(double(Height(1)), 19.5);
    EXPECT_EQ(Lines(6), QStringList({u""_s, u""_s, u""_s, u"名　称：土工"_s, u""_s}));
    EXPECT_DOUBLE_EQ(double(Height(5)), 14.25);
    EXPECT_EQ(Text(4, 5), u"単　位：100m3当り");
    EXPECT_EQ(Cell(4, 5)->HAlign, 2);
}

TEST_F(CalXHeadTest, NameKindOneWritesTheClassLinesAndTheKikaLines)
{
    struct Case
    {
        int level, unitAt;
        bool kika;
        int unitRow; // 0: no unit
    };
    const QStringList level4 = {u"種　　別：掘削工"_s,  u"ブロック：A工区"_s, u"区　　分：本体"_s,
                                u"細　　別：床掘り"_s,  u"規　　格：土砂"_s,  u"　        BH0.45"_s,
                                u"　        人力併用"_s};
    const Case cases[] = {
        {4, 2, false, 2},
        {4, 3, false, 5},
        {4, 0, false, 5},
        {4, 9, false, 0},
        // The last 規格 line takes the unit whatever the position.
        {4, 2, true, 8},
        // Below level 4 the class lines stay empty; below level 2 one empty 規格 line.
        {1, 3, true, 6},
    };
    for (const Case &c : cases) {
        SetUp();
        TCalXHead head = Head(1, c.level, c.unitAt);
        if (!c.kika)
            head.Items[hiKika] = 1;
        const int rows = Write(head);
        SCOPED_TRACE(testing::Message() << c.level << " " << c.unitAt << " " << c.kika);
        QStringList lines = c.kika ? level4 : level4.mid(0, 4);
        if (c.level == 1)
            lines = {u""_s, u""_s, u""_s, u"細　　別：床掘り"_s, u""_s};
        ASSERT_EQ(rows, 1 + int(lines.size()));
        EXPECT_EQ(Lines(rows), lines);
        EXPECT_DOUBLE_EQ(double(Height(2)), 14.25);
        for (int r = 2; r <= rows; ++r)
            EXPECT_EQ(Text(4, r), r == c.unitRow ? u"単　位：100m3当り"_s : QString()) << r;
    }
}

TEST_F(CalXHeadTest, UnprintedItemsAndOtherKindsLeaveTheirLinesOut)
{
    TCalXHead head = Head(1, 4, 5);
    head.Items[hiSyub] = 1; // shown, not printed
    head.Items[hiTani] = 1;
    head.ConnectFlag = 0;
    head.Kika.clear();
    EXPECT_EQ(Write(head), 3);
    EXPECT_EQ(Lines(3), QStringList({u"細　　別：床掘り"_s, u"規　　格："_s}));
    EXPECT_EQ(Text(4, 3), QString());

    SetUp();
    EXPECT_EQ(Write(Head(2, 4, 0)), 1);
}

TEST_F(CalXHeadTest, EveryCopyOfThePageGetsItsHead)
{
    TCalXHead head = Head(0, 4, 0);
    head.UnitCaption.clear();
    head.Unit = CalXUnitText(u"m"_s, false, false, u"9"_s);
    EXPECT_EQ(Write(head, 2), 6);
    for (int left : {1, 6}) {
        EXPECT_EQ(Text(left, 1), u"平均断面体積計算表") << left;
        EXPECT_EQ(Text(left, 5), u"名　称：土工") << left;
        EXPECT_EQ(Text(left + 3, 5), u"m") << left;
    }
}

} // namespace
