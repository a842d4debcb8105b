// The summary sheet of the non-working-day rate: what each day's row shows and how its cells
// are coloured from the day, the three averaging periods and the error counts.
#include "schedule/weather/XcoSheets.h"

#include "foundation/DateUtil.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetStart.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::xcosheet;

namespace {

TEST(XcoSheets, SummaryRowsShowEachDayAndItsCauseColours)
{
    TBook work, foot;
    const TSheetPair pair = NewDesignSheet(work, foot, QStringLiteral("集計"), 0, kSdatCols, 15, 0,
                                           kSdatHeadRows, 0, 1);
    BuildSummarySheet(*pair.Work, *pair.Foot);

    // Saturday 2023/4/1 rainy, Sunday without precipitation data, Monday a calendar holiday
    // with rain and 1.25 days of heat; the WBGT period starts on the Sunday.
    const qint32 first = DateToDayNumber(QDate(2023, 4, 1));
    TXCO_SDATList list;
    for (int i = 0; i < 3; ++i) {
        TXCO_SDATItem *item = list.AddItem(true);
        item->Date.Number = first + i;
        item->Date.Text = QStringLiteral("2023/4/%1").arg(i + 1);
        item->HolidayFlag = 1;
        if (i != 1)
            item->PrecDay->AddItem(true)->Precip.Text = QStringLiteral("12");
    }
    list[0]->RainFlag = 1;
    list[2]->RainFlag = 1;
    list[2]->CalendarHoliday = true;
    list[2]->HolidayName = QStringLiteral("振替休日");
    list[2]->WbgtDays = 1.25L;
    TXCO_SDATLink link;
    for (int i = 0; i < 3; ++i)
        link.Items.push_back(list[i]);
    link.HolidayFrom = link.PrecFrom = first;
    link.HolidayTo = link.PrecTo = link.WbgtTo = first + 2;
    link.WbgtFrom = first + 1;
    link.PrecErrorDays = 1;
    link.WbgtErrorDays = 0;
    link.HolidayTotal = 3;
    link.RainTotal = 0;
    link.WbgtTotal = 0;
    FillSummarySheet(*pair.Work, *pair.Foot, link);

    const int row0 = kSdatHeadRows + 1;
    ASSERT_EQ(pair.Work->GetRowCount(), row0 + 2);
    const auto text = [&](TSheet &s, int col, int row) {
        return s.GetCell(col, row, 0)->ValueText(0);
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), grey(128, 128, 128), none;
    struct Case
    {
        int col, day;
        const char16_t *text;
        QColor font, back;
        bool shade;
    } cases[] = {
        {2, 0, u"土", blue, none, false},
        {2, 1, u"日", red, none, false},
        {2, 2, u"月", red, none, false}, // a calendar holiday
        {kSdatHoliday, 2, u"振替休日", red, none, false},
        {kSdatPrecStatus, 0, u"", none, none, false},
        {kSdatPrecStatus, 1, u"×", none, red, false},
        {kSdatWbgtStatus, 0, u"×", none, none, true}, // before its period: shaded, not red
        {kSdatWbgtStatus, 1, u"×", none, red, false},
        {kSdatHolidayFlag, 0, u"1", none, none, false},
        {kSdatRainFlag, 0, u"1", grey, none, false}, // rain on a holiday
        {kSdatRainFlag, 1, u"", grey, none, false},
        {kSdatWbgtDays, 2, u"1.25", grey, none, false},
        {kSdatWbgtDays, 0, u"", grey, none, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "col " << c.col << " day " << c.day);
        EXPECT_EQ(text(*pair.Work, c.col, row0 + c.day), QString::fromUtf16(c.text));
        const TXcoCellLook look = SummaryCellLook(link, c.col, row0 + c.day);
        EXPECT_EQ(look.Font, c.font);
        EXPECT_EQ(look.Back, c.back);
        EXPECT_EQ(look.Shade, c.shade);
    }
    // The status headings, and the totals in the foot row.
    EXPECT_EQ(text(*pair.Work, kSdatPrecStatus, kSdatHeadRows), QStringLiteral("データの確認"));
    EXPECT_EQ(SummaryCellLook(link, kSdatPrecStatus, kSdatHeadRows).Back, red);
    EXPECT_EQ(text(*pair.Work, kSdatWbgtStatus, kSdatHeadRows), QStringLiteral("ＯＫ"));
    EXPECT_FALSE(SummaryCellLook(link, kSdatWbgtStatus, kSdatHeadRows).Back.isValid());
    EXPECT_EQ(text(*pair.Foot, kSdatHolidayFlag, 1), QStringLiteral("3"));
    EXPECT_TRUE(text(*pair.Foot, kSdatRainFlag, 1).isEmpty()) << "a zero total shows nothing";
    EXPECT_EQ(ShadeColor(QColor(255, 200, 100)), QColor(153, 120, 60));

    // Fewer days: the rows follow; none leaves one blank row.
    link.Items.resize(1);
    FillSummarySheet(*pair.Work, *pair.Foot, link);
    EXPECT_EQ(pair.Work->GetRowCount(), row0);
    link.Items.clear();
    FillSummarySheet(*pair.Work, *pair.Foot, link);
    EXPECT_EQ(pair.Work->GetRowCount(), row0);
    EXPECT_TRUE(text(*pair.Work, 1, row0).isEmpty());
}

} // namespace
