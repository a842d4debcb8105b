// The period conditions the non-working-day rate reads and writes in the schedule document, and
// the field rules of its working and non-working days.
#include "schedule/weather/XcoConditions.h"

#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Loads, stores and reloads one document. The shown text comes from each element's content and the
// computed value from its 計算値 attribute, where blanks around the number are accepted.
TEST(XcoConditions, WhatIsReadComesBackAndOnlyAChangeCounts)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral(
        "<ROOT><鏡ブロック><工期設定条件><実工事日数><日数>150</日数></実工事日数>"
        "<不能日数その他><率 計算値=\" 0.4898 \">0.49</率><日数>74</日数></不能日数その他>"
        "</工期設定条件></鏡ブロック></ROOT>"));
    const TFieldData loaded = LoadConditions(doc);
    EXPECT_EQ(loaded.KSJDay.Text, QStringLiteral("150"));
    EXPECT_EQ(loaded.Rate[0].Text, QStringLiteral("0.49"));
    EXPECT_EQ(double(loaded.Rate[0].Value), 0.4898);
    EXPECT_EQ(loaded.Days[0].Text, QStringLiteral("74"));
    EXPECT_TRUE(loaded.Rate[1].Text.isEmpty()) << "a missing element reads blank";

    // Data equal to the original returns 2, while a differing field below returns 1.
    EXPECT_EQ(StoreConditions(doc, loaded, loaded), 2);
    TFieldData changed = loaded;
    // The text stays 0.49, so only the value behind it differs from the original.
    changed.Rate[0].Value = 0.5L;
    EXPECT_EQ(StoreConditions(doc, changed, loaded), 1) << "the computed value alone";
    changed = loaded;
    changed.Rate[1].Text = QStringLiteral("0.10");
    changed.Rate[1].Value = 0.1L;
    // Its value is still 0.4898 here, so the 0 read back later shows that storing follows the
    // blank text.
    changed.Rate[0].Text.clear();
    EXPECT_EQ(StoreConditions(doc, changed, loaded), 1);
    const TFieldData again = LoadConditions(doc);
    EXPECT_EQ(double(again.Rate[1].Value), 0.1);
    EXPECT_EQ(double(again.Rate[0].Value), 0) << "a blank rate keeps no computed value";
    EXPECT_EQ(again.KSJDay.Text, QStringLiteral("150"));
}

TEST(XcoConditions, TheComputedTextDecidesWhetherTheComputedValueIsKept)
{
    TXMLTag doc;
    doc.LoadFromString(
        QStringLiteral("<ROOT><鏡ブロック><工期設定条件><不能日数降雨><率 計算値=\"0.12\">0.12</率>"
                       "</不能日数降雨></工期設定条件></鏡ブロック></ROOT>"));
    // Runs parallel to Rate: index 1 is the rain rate in both, and index 0 has no element in this
    // document.
    std::array<TEntExtended, 3> computed;
    const TFieldData loaded = LoadConditions(doc, &computed);
    EXPECT_EQ(computed[1].Text, QStringLiteral("0.12"));
    EXPECT_TRUE(computed[0].Text.isEmpty());
    // A rate typed without a calculation behind it keeps no computed value; a rate shown as
    // "－" keeps the one it was computed from.
    TFieldData data = loaded;
    data.Rate[0].Text = QStringLiteral("0.40");
    data.Rate[1].Text = QStringLiteral("－");
    // Only the value changes and Text still says 0.12, so reading back 0.125 proves the attribute
    // is written from the value.
    computed[1].Value = 0.125L;
    data.Rate[1].Value = computed[1].Value;
    EXPECT_EQ(StoreConditions(doc, data, loaded, &computed), 1);
    std::array<TEntExtended, 3> again;
    const TFieldData stored = LoadConditions(doc, &again);
    EXPECT_TRUE(again[0].Text.isEmpty());
    EXPECT_EQ(stored.Rate[0].Text, QStringLiteral("0.40"));
    EXPECT_EQ(again[1].Text, QStringLiteral("0.125"));
    EXPECT_EQ(stored.Rate[1].Text, QStringLiteral("－"));
}

TEST(XcoConditions, RatesAndDaysFollowTheFieldRules)
{
    // A lone full-width space counts as blank and shows as the dash.
    EXPECT_EQ(RateFieldText(QStringLiteral("　")), QStringLiteral("－"));
    EXPECT_EQ(RateFieldText(QStringLiteral("0.455")), QStringLiteral("0.46"));
    EXPECT_EQ(NonWorkDaysText(QStringLiteral("150"), QStringLiteral("0.49"), QString()),
              QStringLiteral("74")); // 73.5 rounded half away from zero
    // Without a numeric rate, or without a period as in the next check, nothing can be multiplied
    // and the days passed in come back unchanged.
    EXPECT_EQ(NonWorkDaysText(QStringLiteral("150"), QStringLiteral("－"), QStringLiteral("9")),
              QStringLiteral("9"));
    EXPECT_EQ(NonWorkDaysText(QString(), QStringLiteral("0.49"), QStringLiteral("9")),
              QStringLiteral("9"));
    // 120 - 5 - 3 - 10 = 102 days at a rate of 0.7: 60 working days.
    EXPECT_EQ(WorkingDaysText(120, 5, 3, 10, 0.7L), QStringLiteral("60"));
    // A negative rate gives blank text instead of a day count.
    EXPECT_TRUE(WorkingDaysText(120, 0, 0, 0, -1).isEmpty());
}

} // namespace
