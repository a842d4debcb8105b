// The surplus-soil summary over a small work on both back ends: which items and soil rows it
// lists, in which class columns, the volumes from the change and use rates, the balance per soil
// class, and the rates and remarks typed in and stored back into the blocks.
#include "DokoWorkFixture.h"

#include "foundation/LibNumber.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

class DokoTest : public DokoWorkTest
{
protected:
    void Open()
    {
        ASSERT_NO_FATAL_FAILURE(Load());
        model.Load(db, disp);
    }
    TModObj *Entry(const char *name) { return DokoWorkTest::Entry(model, name); }
    TDokoModel model;
};

TEST_P(DokoTest, ListsTheClassedRowsInTheColumnsOfTheirCombinations)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    QStringList listed;
    for (const auto &e : model.Entries)
        listed << QStringLiteral("%1:%2").arg(e->Level).arg(e->Name);
    // The excavation of reused soil has no column: it and its empty ancestors are gone; an item
    // without classes stays above its soil row.
    EXPECT_EQ(
        listed.join(u','),
        U("0:河川,1:工事,2:土工,3:掘削工,4:掘削,4:路体盛土（流用）,4:路体盛土（購入）,4:不良土のみ,"
          "4:代価の細別,5:床掘り土,4:代価の式,5:式の土"));
    QStringList columns;
    for (const TDokoColumn &c : model.Columns)
        columns << QStringLiteral("%1/%2/%3")
                       .arg(DokoWorkClassName(c.Work), DokoProcurementName(c.Procurement),
                            DokoSoilClassName(c.Soil));
    EXPECT_EQ(columns.join(u','),
              U("掘削/　/砂質土及び砂,掘削/　/粘性土,路体盛土/流用土/粘性土,路体盛土/購入土/粘性土,"
                "不良土/　/砂質土及び砂,不良土/　/粘性土,不良土/　/レキ質土"));
    EXPECT_EQ(model.Soils, QStringList({U("1"), U("2"), U("3")}));
    EXPECT_EQ(model.RemarkColumn(), 17);
    const TModObj *cut = Entry("掘削");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->UseCol, 11);
    EXPECT_EQ(cut->WasteCol, 15);
    EXPECT_EQ(Entry("不良土のみ")->UseCol, 16);
    EXPECT_EQ(Entry("不良土のみ")->WasteCol, -1);
    EXPECT_EQ(Entry("床掘り土")->Parent, Entry("代価の細別"));
}

TEST_P(DokoTest, VolumesFollowTheRatesAndTheBalanceCountsCutAgainstReusedFill)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const struct
    {
        const char *name;
        const char *change, *use, *quantity, *used, *waste;
    } rows[] = {
        // 100 × 1.000 × 0.8: 80.0 usable, 20.0 unsuitable.
        {"掘削", "1.000", "0.800", "100", "80.0", "20.0"},
        // A use rate of 1 leaves nothing unsuitable.
        {"路体盛土（流用）", "1.000", "1.000", "30", "30.0", ""},
        {"路体盛土（購入）", "1.000", "1.000", "50", "50.0", ""},
        // 3 per 10 of an item of 25, and a lump sum keeping its 3.
        {"床掘り土", "1.000", "1.000", "7.5", "7.5", ""},
        {"式の土", "1.000", "1.000", "3", "3.0", ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const TModObj *e = Entry(r.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ChangeRate, U(r.change));
        EXPECT_EQ(e->UseRate, U(r.use));
        EXPECT_EQ(FloatToPlainStr(e->Quantity), U(r.quantity));
        EXPECT_EQ(e->UseQty, U(r.used));
        EXPECT_EQ(e->WasteQty, U(r.waste));
    }
    // 粘性土: 80 cut + 20 unsuitable − 30 reused fill; bought fill does not count.
    EXPECT_EQ(model.FootSum(2, 11), U("80"));
    EXPECT_EQ(model.FootSum(2, 15), U("20"));
    EXPECT_EQ(model.FootSum(2, 13), U("50"));
    EXPECT_EQ(model.Balance(2), U("70"));
    EXPECT_EQ(model.Balance(1), U("10.5"));
    // A soil class with only unsuitable-soil items: its foot rows stand, empty, balance 0.
    EXPECT_EQ(model.FootSum(3, 16), QString());
    EXPECT_EQ(model.Balance(3), U("0"));
    EXPECT_EQ(TDokoModel::FootLabelRow(3), 5);
    EXPECT_EQ(TDokoModel::FootValueRow(3), 6);
}

TEST_P(DokoTest, TypedRatesAreNormalisedClampedAndStoredWithTheRemarks)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TModObj &cut = *Entry("掘削");
    const struct
    {
        const char *typed, *shown, *used, *waste;
    } uses[] = {
        {"１．５", "1.000", "100.0", ""}, // clamped
        {"-0.5", "0.000", "0.0", "100.0"},
        {"abc", "0.000", "0.0", "100.0"}, // no number reads as 0
        {"0。25", "0.250", "25.0", "75.0"},
        {"", "1.000", "100.0", ""},
        {"0.8", "0.800", "80.0", "20.0"},
    };
    for (const auto &u : uses) {
        SCOPED_TRACE(u.typed);
        EXPECT_EQ(model.AcceptUseRate(cut, U(u.typed)), U(u.shown));
        EXPECT_EQ(cut.UseQty, U(u.used));
        EXPECT_EQ(cut.WasteQty, U(u.waste));
    }
    EXPECT_EQ(model.Balance(2), U("70"));
    // A cleared change rate takes the setting of the row's classes.
    GlobalSettings.DOKODoryoRate2 = U("1.250");
    EXPECT_EQ(model.AcceptChangeRate(cut, U("")), U("1.250"));
    EXPECT_EQ(cut.UseQty, U("100.0"));
    EXPECT_EQ(cut.WasteQty, U("25.0"));
    EXPECT_EQ(model.Balance(2), U("95"));
    TModObj &row = *Entry("床掘り土");
    EXPECT_EQ(model.AcceptChangeRate(row, U("１．２")), U("1.200"));
    EXPECT_EQ(row.UseQty, U("9.0"));
    // A remark on a 工種 row, written as typed: even a formula stays text.
    model.AcceptRemark(*Entry("土工"), U("=1+1"));
    const QString before = GetText<TTblTRW>(3, trwTREESANSIKI);
    model.Save(db);
    EXPECT_TRUE(db.Modified);
    const QString block10 = GetText<TTblTRW>(10, trwTREESANSIKI);
    EXPECT_EQ(Stored(block10, "%changerate"), U("1.250"));
    EXPECT_EQ(Stored(block10, "%userate"), U("0.800"));
    const QString block3 = GetText<TTblTRW>(3, trwTREESANSIKI);
    EXPECT_EQ(Stored(block3, "%dokobiko"), U("=1+1"));
    EXPECT_EQ(Stored(block3, "%changerate"), U("(none)")) << "a 工種 keeps no rates";
    EXPECT_EQ(Stored(block3, "%userate"), U("(none)"));
    const QString rowBlock = GetText<TTblTLW>(1001, tlwTANSLISTSANSIKI);
    EXPECT_EQ(Stored(rowBlock, "%changerate"), U("1.200"));
    EXPECT_EQ(Stored(rowBlock, "%zcd"), U("Z1")) << "the row's other items stay";
    // An item not edited is not written.
    EXPECT_EQ(Stored(GetText<TTblTRW>(12, trwTREESANSIKI), "%userate"), U("(none)"));

    // Opened again, the stored values are the rows' own.
    TDokoModel again;
    again.Load(db, disp);
    EXPECT_EQ(again.Balance(2), U("95"));
    (void)before;
}

ZQ_DB_TEST_SUITE(DokoTest);

} // namespace
