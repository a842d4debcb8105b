// What the restriction and non-work-day entry dialogs accept and show, and the texts and slot
// bookkeeping of the schedule's history.
#include "schedule/model/CoEntryInput.h"
#include "schedule/model/CoHistory.h"

#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Cut toward zero at two decimals, held within ±999,999.99, an exponent read as one.
TEST(CoEntryInputTest, CorrectionValuesAreCutToTwoDecimals)
{
    // Blank input, the full-width space included, stays empty, while text that is no number
    // becomes 0.00. A field left open can thus be told from one filled in wrongly.
    const struct
    {
        const char *typed, *shown;
    } cases[] = {
        {"12.345", "12.34"},
        {"1234", "1,234.00"},
        {"999999", "999,999.00"},
        {" 0.5　", "0.50"},
        {"-1.239", "-1.23"},
        {"", ""},
        {" 　", ""},
        {"abc", "0.00"},
        {"999999999999", "999,999.99"},
        {"1e3", "1,000.00"},
        {"-99999999", "-999,999.99"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeCorrectionText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown))
            << c.typed;
}

TEST(CoEntryInputTest, MonthsDaysAndYearsAreNormalisedOrEmptied)
{
    // The day is checked against its month without a year, so February allows 29. A day that
    // doesn't fit is emptied and the month kept: 2/30 gives 02 and nothing. Without a usable month
    // the day is held to 31, so 13/1 keeps 01 and 0/32 loses both.
    const struct
    {
        const char *month, *day, *month2, *day2;
    } dates[] = {
        {"2", "29", "02", "29"}, {"2", "30", "02", ""}, {"4", "31", "04", ""},
        {"13", "1", "", "01"},   {"x", "5", "", "05"},  {"0", "32", "", ""},
        {"", "31", "", "31"},    {"12", "", "12", ""},
    };
    for (const auto &c : dates) {
        // The function rewrites both texts in place, so each row starts from fresh copies.
        QString m = QString::fromUtf8(c.month), d = QString::fromUtf8(c.day);
        NormalizeMonthDay(m, d);
        EXPECT_EQ(m, QString::fromUtf8(c.month2)) << c.month << "/" << c.day;
        EXPECT_EQ(d, QString::fromUtf8(c.day2)) << c.month << "/" << c.day;
    }
    // Years below 1900 are raised to it, even 0, while text that is no number is emptied. If the
    // end lies before the start, the end is the one dropped: 2020 to 2019 leaves 2020 and nothing.
    // Equal years are accepted.
    const struct
    {
        const char *start, *end, *start2, *end2;
    } years[] = {
        {"1850", "2000", "1900", "2000"},
        {"2020", "2019", "2020", ""},
        {"2020", "9999", "2020", "9999"},
        {"abc", "", "", ""},
        {"", "0", "", "1900"},
        {"2026", "2026", "2026", "2026"},
    };
    for (const auto &c : years) {
        QString s = QString::fromUtf8(c.start), e = QString::fromUtf8(c.end);
        NormalizeYears(s, e);
        EXPECT_EQ(s, QString::fromUtf8(c.start2)) << c.start << "-" << c.end;
        EXPECT_EQ(e, QString::fromUtf8(c.end2)) << c.start << "-" << c.end;
    }
}

TEST(CoEntryInputTest, ARestrictionNeedsAKindAndExactlyOneValue)
{
    const QString kind = QStringLiteral("道路の荷重制限");
    // The third argument is the rate and the fourth the days; either one alone is enough.
    EXPECT_EQ(CheckRestdayInput(true, kind, QStringLiteral("1.00"), QString()).Field,
              TEntryField::None);
    EXPECT_EQ(CheckRestdayInput(true, kind, QString(), QStringLiteral("3.00")).Field,
              TEntryField::None);
    // With both values given or both missing, the error points at the rate field, and the message
    // tells the two cases apart.
    const TEntryInputError both =
        CheckRestdayInput(true, kind, QStringLiteral("1.00"), QStringLiteral("3.00"));
    EXPECT_EQ(both.Field, TEntryField::Rate);
    EXPECT_EQ(both.Message, QStringLiteral("補正率と補正日数は、いずれか一方に入力してください。"));
    // A full-width space counts as no entry, so this is the case with neither value.
    const TEntryInputError neither = CheckRestdayInput(true, kind, QStringLiteral("　"), QString());
    EXPECT_EQ(neither.Field, TEntryField::Rate);
    EXPECT_EQ(neither.Message, QStringLiteral("補正率または補正日数を入力してください。"));
    const TEntryInputError noKind =
        CheckRestdayInput(true, QStringLiteral(" 　"), QStringLiteral("1.00"), QString());
    EXPECT_EQ(noKind.Field, TEntryField::Name);
    EXPECT_EQ(noKind.Message, QStringLiteral("補正日数の種類を入力してください。"));
    EXPECT_EQ(CheckRestdayInput(false, QString(), QStringLiteral("1.00"), QString()).Field,
              TEntryField::None)
        << "a kind fixed by the caller is not checked";
}

TEST(CoEntryInputTest, ANonWorkDayNeedsItsFieldsAndASpanOfAtMost360Days)
{
    // Builds an input with a valid name and, unless given, valid years, so that a row fails for
    // the one field it is about.
    const auto input = [](const char *sm, const char *sd, const char *em, const char *ed,
                          const char *sy = "2020", const char *ey = "9999") {
        return THolidayInput{QStringLiteral("夏季休暇"), QString::fromUtf8(sm),
                             QString::fromUtf8(sd),      QString::fromUtf8(em),
                             QString::fromUtf8(ed),      QString::fromUtf8(sy),
                             QString::fromUtf8(ey)};
    };
    // An end earlier in the calendar than the start means the following year, so December 25 to
    // January 5 passes and April 1 to March 31 is refused for its length, not its order. In a year
    // of 365 days, January 1 to December 26 is 360 days with both ends counted, and one day more
    // is too many. When month and day are both missing, the month is reported.
    const struct
    {
        THolidayInput in;
        TEntryField field;
        const char *message;
    } cases[] = {
        {input("12", "25", "01", "05"), TEntryField::None, ""},
        {input("02", "29", "02", "29"), TEntryField::None, ""},
        {input("02", "29", "03", "01"), TEntryField::None, ""},
        {input("01", "01", "12", "26"), TEntryField::None, ""},
        {input("01", "01", "12", "27"), TEntryField::StartMonth, "日付の範囲が大きすぎます。"},
        {input("04", "01", "03", "31"), TEntryField::StartMonth, "日付の範囲が大きすぎます。"},
        {input("", "01", "03", "31"), TEntryField::StartMonth, "期間 自を入力してください。"},
        {input("04", "", "03", "31"), TEntryField::StartDay, "期間 自を入力してください。"},
        {input("04", "01", "", ""), TEntryField::EndMonth, "期間 至を入力してください。"},
        {input("04", "01", "05", " "), TEntryField::EndDay, "期間 至を入力してください。"},
        {input("04", "01", "05", "01", ""), TEntryField::StartYear,
         "開始適用年を入力してください。"},
        {input("04", "01", "05", "01", "2020", ""), TEntryField::EndYear,
         "終了適用年を入力してください。"},
        {input("04", "01", "05", "01", "2020", "2019"), TEntryField::StartYear,
         "適用年の範囲を正しく入力してください。"},
    };
    for (const auto &c : cases) {
        const TEntryInputError e = CheckHolidayInput(c.in);
        EXPECT_EQ(e.Field, c.field)
            << c.in.StartMonth.toStdString() << "/" << c.in.StartDay.toStdString() << "-"
            << c.in.EndMonth.toStdString() << "/" << c.in.EndDay.toStdString();
        EXPECT_EQ(e.Message, QString::fromUtf8(c.message));
    }
    // Everything but the name is valid here, so the message can come from the blank kind alone.
    THolidayInput noKind = input("04", "01", "05", "01");
    noKind.Name = QStringLiteral("　");
    EXPECT_EQ(CheckHolidayInput(noKind).Message,
              QStringLiteral("工事抑制期間の種類を入力してください。"));
}

TEST(CoEntryInputTest, RowsAndSumsOfTheLists)
{
    // The last argument enables an entry. The first and third share a name, and both count in the
    // sum: 1,234.50 and 0.75 give 1,235.25, so the separator must be read as part of the number.
    TCoRestday_List restdays;
    restdays.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("1,234.50"), QString(), true);
    restdays.AddItem(QStringLiteral("荷揚げ設備による制約"), QString(), QStringLiteral("2.25"),
                     false);
    restdays.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("0.75"), QString(), true);
    const TRestdaySums sums = RestdaySums(restdays);
    EXPECT_EQ(sums.Rate, QStringLiteral("1,235.25"));
    EXPECT_EQ(sums.Days, QString()) << "the only days are disabled: the panel is empty";
    const TCoRestday_Item *disabled = restdays.FindByName(QStringLiteral("荷揚げ設備による制約"));
    // Values are followed by a space in the row, which leaves a lone space for the missing rate.
    // The last column is empty for a disabled entry, where an enabled one shows 有効.
    EXPECT_EQ(EntryRowTexts(*disabled),
              (QStringList{QStringLiteral("荷揚げ設備による制約"), QStringLiteral(" "),
                           QStringLiteral("2.25 "), QString()}));

    TCoHoliday_Item day;
    day.Name = QStringLiteral("余裕日");
    // Start and end on the same day give a single date in the row instead of a range.
    day.StartMonth = day.EndMonth = 5;
    day.StartDay = day.EndDay = 3;
    day.StartYear = 2026;
    day.EndYear = 9999;
    day.Enabled = true;
    EXPECT_EQ(EntryRowTexts(day), (QStringList{QStringLiteral("05月03日"), QStringLiteral("余裕日"),
                                               QStringLiteral("2026"), QStringLiteral("9999"),
                                               QStringLiteral("有効")}));
    // The end now falls before the start in the calendar, and the row shows the range as entered,
    // without marking the change of year.
    day.EndMonth = 1;
    day.EndDay = 5;
    EXPECT_EQ(EntryRowTexts(day).first(), QStringLiteral("05月03日～01月05日"));
}

TEST(CoHistoryTest, PeriodTextsRowsAndSavingIntoASlot)
{
    // Both ends count: 30, 31, 30, 31, 31 and 30 days from April to September make 183.
    EXPECT_EQ(HistoryPeriodText(QStringLiteral("20260401"), QStringLiteral("20260930")),
              QStringLiteral("2026年04月01日 ～ 2026年09月30日 (183日)"));
    // Month 13 is no date, and one bad or empty end is enough to give no text at all.
    EXPECT_EQ(HistoryPeriodText(QStringLiteral("20261301"), QStringLiteral("20260930")),
              std::nullopt);
    EXPECT_EQ(HistoryPeriodText(QString(), QStringLiteral("20260930")), std::nullopt);

    TCoHisLst list;
    // AddNew returns a position counted from one, while the list is indexed from zero, hence the
    // subtraction. Each slot's number then equals its index.
    for (int i = 0; i < 6; ++i)
        list[list.AddNew() - 1]->Number = i;
    // Slot 0 holds the schedule being edited. HistoryPlanText reads it, and FillHistorySlot copies
    // from it.
    TCoHisFld &current = *list[0];
    current.StartDate = QStringLiteral("20270101");
    current.EndDate = QStringLiteral("20271231");
    current.PeriodCount = 3;
    EXPECT_EQ(HistoryPlanText(list),
              QStringLiteral("編集中の工期：2027年01月01日 ～ 2027年12月31日 (365日)"));
    // A slot not yet saved shows its number padded to four characters, a placeholder for the
    // period and an empty remark.
    EXPECT_EQ(HistoryRowTexts(*list[3]),
              (QStringList{QStringLiteral("   3"), QStringLiteral("<履歴データはありません>"),
                           QString()}));

    // Saving takes the dates and the period count from slot 0 and marks the slot as present. The
    // slot keeps its own number 4 instead of taking over the 0 of its source.
    FillHistorySlot(list, 4, QStringLiteral("第1回変更"));
    const TCoHisFld &saved = *list[4];
    EXPECT_TRUE(saved.Present);
    EXPECT_EQ(saved.Number, 4);
    EXPECT_EQ(saved.PeriodCount, 3);
    EXPECT_EQ(HistoryRowTexts(saved),
              (QStringList{QStringLiteral("   4"),
                           QStringLiteral("2027年01月01日 ～ 2027年12月31日 (365日)"),
                           QStringLiteral("第1回変更")}));
    // The slot is still present but its end can't be read, so the row says unknown, not that there
    // is no history. The reference taken above sees the change because it refers to the same slot.
    list[4]->EndDate = QStringLiteral("2027");
    EXPECT_EQ(HistoryRowTexts(saved).at(1), QStringLiteral("<不明>"));
    current.StartDate.clear();
    EXPECT_EQ(HistoryPlanText(list), std::nullopt);
}

} // namespace
