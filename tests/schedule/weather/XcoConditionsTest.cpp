// The period conditions the non-working-day rate reads and writes in the schedule document, and
// the field rules of its working and non-working days.
#include "schedule/weather/XcoConditions.h"

#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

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

    EXPECT_EQ(StoreConditions(doc, loaded, loaded), 2);
    TFieldData changed = loaded;
    changed.Rate[0].Value = 0.5L;
    EXPECT_EQ(StoreConditions(doc, changed, loaded), 1) << "the computed value alone";
    changed = loaded;
    changed.Rate[1].Text = QStringLiteral("0.10");
    changed.Rate[1].Value = 0.1L;
    changed.Rate[0].Text.clear();
    EXPECT_EQ(StoreConditions(doc, changed, loaded), 1);
    const TFieldData again = LoadConditions(doc);
    EXPECT_EQ(double(again.Rate[1].Value), 0.1);
    EXPECT_EQ(double(again.Rate[0].Value), 0) << "a blank rate keeps no computed value";
    EXPECT_EQ(again.KSJDay.Text, QStringLiteral("150"));
}

TEST(XcoConditions, RatesAndDaysFollowTheFieldRules)
{
    EXPECT_EQ(RateFieldText(QStringLiteral("　")), QStringLiteral("－"));
    EXPECT_EQ(RateFieldText(QStringLiteral("0.455")), QStringLiteral("0.46"));
    EXPECT_EQ(NonWorkDaysText(QStringLiteral("150"), QStringLiteral("0.49"), QString()),
              QStringLiteral("74")); // 73.5 rounded half away from zero
    EXPECT_EQ(NonWorkDaysText(QStringLiteral("150"), QStringLiteral("－"), QStringLiteral("9")),
              QStringLiteral("9"));
    EXPECT_EQ(NonWorkDaysText(QString(), QStringLiteral("0.49"), QStringLiteral("9")),
              QStringLiteral("9"));
    // 120 - 5 - 3 - 10 = 102 days at a rate of 0.7: 60 working days.
    EXPECT_EQ(WorkingDaysText(120, 5, 3, 10, 0.7L), QStringLiteral("60"));
    EXPECT_TRUE(WorkingDaysText(120, 0, 0, 0, -1).isEmpty());
}

} // namespace
