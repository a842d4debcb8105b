// The shift schedule without its window: the rows OK keeps and the checks that keep the
// caller's list as it was.
#include "costcalc/SekouSch.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Builds one input row from compact times: the first two characters are the hour and the rest the
// minute, so "2230" gives "22" and "30", while "08" gives an hour with an empty minute. A null
// labour or night leaves a null string, meaning no choice was made; "" is a choice that counts.
TShiftRowInput Row(int group, int row, const char *labour, const char *night,
                   const char *start = "2230", const char *end = "0500")
{
    TShiftRowInput r;
    r.Group = group;
    r.Row = row;
    if (labour)
        r.Labour = QString::fromLatin1(labour);
    if (night)
        r.Night = QString::fromLatin1(night);
    r.StartHour = QString::fromLatin1(start).left(2);
    r.StartMinute = QString::fromLatin1(start).mid(2);
    r.EndHour = QString::fromLatin1(end).left(2);
    r.EndMinute = QString::fromLatin1(end).mid(2);
    return r;
}

QStringList Texts(const TRShift_DList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i]->Text;
    return out;
}

TEST(SekouSch, OkKeepsCompleteRowsOfTheOpenGroupsOrRefusesAndKeepsTheList)
{
    const struct
    {
        const char *shift;
        // In the last case the rows arrive as groups 2, 1, 3 under shift "2": group 3 is dropped
        // and the other two are stored in group order.
        std::vector<TShiftRowInput> rows;
        // Empty means that the rows are accepted.
        const char *refusal;
        // Left empty in the refused cases, where the list is compared with its old content
        // instead.
        QStringList stored;
    } cases[] = {
        // No order between start and end is enforced.
        {"1", {Row(1, 1, "2", "2")}, "", {QStringLiteral("1,1,2,2,2230,0500")}},
        {"", {Row(1, 1, "2", "2")}, "交替制区分を設定してください。", {}},
        {"2", {Row(1, 1, "2", "2"), Row(3, 1, "0", "0")}, "２の組を設定してください。", {}},
        {"3", {Row(1, 1, "2", "2"), Row(2, 1, "1", "")}, "３の組を設定してください。", {}},
        // Without a choice, or with a time missing, a row does not count.
        {"2",
         {Row(1, 1, "2", "2"), Row(2, 1, nullptr, "1"), Row(2, 2, "1", "1", "08", "1700")},
         "２の組を設定してください。",
         {}},
        {"2",
         {Row(2, 4, "", "", "0800", "1200"), Row(1, 2, "5", "0"), Row(3, 1, "0", "0")},
         "",
         {QStringLiteral("1,2,5,0,2230,0500"), QStringLiteral("2,4,,,0800,1200")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        TRShift_DList list;
        // The old code "9" and the item "kept" appear in no case, so a partly changed list shows
        // up after a refusal, and a leftover item after a success.
        list.ShiftCode = QStringLiteral("9");
        list.NewItem()->Text = QStringLiteral("kept");
        const QString refusal = StoreShiftRows(QString::fromLatin1(c.shift), c.rows, list);
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        if (refusal.isEmpty()) {
            EXPECT_EQ(list.ShiftCode, QString::fromLatin1(c.shift));
            EXPECT_EQ(Texts(list), c.stored);
        } else {
            EXPECT_EQ(list.ShiftCode, QStringLiteral("9"));
            EXPECT_EQ(Texts(list), QStringList{QStringLiteral("kept")});
        }
    }
}

// Both functions get the same typed text. Hours are clamped to 0 to 23, so "29" gives "23" and
// "-3" gives "00"; minutes drop to the half hour below, so "29" gives "00" and "45" gives "30".
// Text that is no number counts as zero, but an empty field stays empty.
TEST(SekouSch, TimeFieldsTakeHoursOfTheDayAndHalfHours)
{
    const struct
    {
        const char *typed, *hour, *minute;
    } cases[] = {{"", "", ""},       {"0", "00", "00"},  {"7", "07", "00"},  {"29", "23", "00"},
                 {"30", "23", "30"}, {"-3", "00", "00"}, {"45", "23", "30"}, {"x", "00", "00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormalizeShiftHour(QString::fromLatin1(c.typed)), QString::fromLatin1(c.hour));
        EXPECT_EQ(NormalizeShiftMinute(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.minute));
    }
}

} // namespace
