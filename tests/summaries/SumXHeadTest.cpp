// The page head of a printed calculation-table summary written into the print book: the caption,
// the 細別 line with the unit, the 規格 wrapped at 30 bytes into at most three lines, and the
// unit on the line the head record's code chooses.
#include "PrintBookFixture.h"
#include "ZqTest.h"

#include "output/PageHead.h"
#include "sheetgrid/DesignHead.h"
#include "summaries/SumX.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

class SumXHeadTest : public zqtest::PrintBookTest
{
protected:
    // Writes Head at output row 1 of a page of four output columns; the rows the head took.
    int Write(const TSumXHead &head)
    {
        state = TPageState();
        TPrnSheetInfo info;
        info.Book = book.get();
        info.Caption = u"体積数量集計表"_s;
        info.OutCols = 4;
        info.Blocks = 1;
        state.BlockWidth = info.OutCols + 1;
        state.BlocksAcross = 51;
        TPageHead page(info, state);
        WriteSumXHead(page, head);
        return state.OutRow - 1;
    }
    QString Text(int col, int row) const { return Cell(col, row)->ValueText(0); }
    QStringList Lines(int rows) const
    {
        QStringList out;
        for (int r = 2; r <= rows; ++r)
            out << Text(1, r);
        return out;
    }
    // The summary's own head: 細別, 規格 and the unit printed, the unit on the 細別 line.
    static TSumXHead Head()
    {
        TSumXHead head;
        for (THeadItem item : {hiSaib, hiKika, hiTani})
            head.Items[item] = 3;
        head.Items[hiTaniMode] = 3;
        head.SaibCaption = u"細　別"_s;
        head.Saib = u"路体盛土"_s;
        head.KikaCaption = u"規　格"_s;
        // 46 bytes: two lines.
        head.Kika = u"敷均し・締固め　土砂　ＤＩＤ区間無し　夜間施工"_s;
        head.MsyoCaption = u"名　称"_s;
        head.Msyo = u"盛土"_s;
        head.UnitCaption = u"単　位"_s;
        head.Unit = u"m3"_s;
        return head;
    }

    TPageState state;
};

TEST_F(SumXHeadTest, TheSummaryPrintsItsCaptionTheItemAndTheWrappedKikaWithTheUnit)
{
    const int rows = Write(Head());
    EXPECT_EQ(Text(1, 1), u"体積数量集計表");
    EXPECT_EQ(Cell(1, 1)->FontSize, 16);
    EXPECT_DOUBLE_EQ(double(Grid()->GetRowRecord(1, 0)->Size), 18);
    EXPECT_EQ(Lines(rows),
              QStringList({u"細　別：路体盛土"_s, u"規　格：敷均し・締固め　土砂　ＤＩＤ区"_s,
                           u"　　　　間無し　夜間施工"_s}));
    EXPECT_DOUBLE_EQ(double(Grid()->GetRowRecord(2, 0)->Size), 13.5);
    EXPECT_EQ(Text(4, 2), u"単　位：m3");
    EXPECT_EQ(Cell(4, 2)->HAlign, 2);
    EXPECT_EQ(Text(4, 3), QString());
}

TEST_F(SumXHeadTest, TheUnitStandsWhereItsCodeSaysAndOnlyOnAPrintedLine)
{
    struct Case
    {
        uint8_t code;
        bool msyoPrinted, saibPrinted;
        int unitRow; // 0: none
    };
    const Case cases[] = {
        {3, false, true, 2}, {5, false, true, 2},  {0, false, true, 2}, {4, true, true, 5},
        {0, true, false, 4}, {3, false, false, 0}, {1, true, true, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        TSumXHead head = Head();
        head.Items[hiTaniMode] = c.code;
        head.Items[hiMsyo] = c.msyoPrinted ? 3 : 1;
        head.Items[hiSaib] = c.saibPrinted ? 3 : 1;
        head.UnitCaption.clear();
        const int rows = Write(head);
        SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.msyoPrinted << c.saibPrinted);
        for (int r = 2; r <= rows; ++r)
            EXPECT_EQ(Text(4, r), r == c.unitRow ? u"m3"_s : QString()) << r;
    }
}

} // namespace
