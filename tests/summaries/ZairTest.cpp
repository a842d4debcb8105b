// The material summary over a small work on both back ends: the rows of the tallied items (their
// 代価表's materials scaled to the item's quantity, items without one by themselves), the three
// summing methods with their merges and pane parents, the byte order of the keys and the stored
// method.
#include "ZairWorkFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::summaries;
using namespace zqtest;

using ZairTest = ZairWorkTest;

// 工事単位 merges equal materials of every item; 25 × 3 / 10 = 7.5 and 10 × 2 / 5 = 4. An item
// without a 代価表 counts by itself; one whose 代価表 has no per-quantity adds nothing and is
// named; an untallied item is left out.
TEST_P(ZairTest, WholeDesignMergesEqualMaterials)
{
    EXPECT_EQ(
        Dump(TZairMethod::Koji),
        (QStringList{U("5:||砕石|m3=3^-1"), U("5:||生コン|m3=11.5^-1"), U("4:||路盤|m2=4.5^-1")}));
    EXPECT_EQ(rows.ItemsWithoutPer, QStringList{U("集水桝")});
}

// 工種単位 keeps the same material apart under two work types; a work type of unit 式 shows 1.
TEST_P(ZairTest, PerWorkTypeKeepsMaterialsApart)
{
    EXPECT_EQ(
        Dump(TZairMethod::Kosy),
        (QStringList{U("2:工種A|||=^-1"), U("5:||砕石|m3=3^0"), U("5:||生コン|m3=7.5^0"),
                     U("4:||路盤|m2=4.5^0"), U("2:工種B|||式=1^-1"), U("5:||生コン|m3=4^4")}));
}

// 種別単位 lists the work at the pane's top, each kind under its work type and the materials
// under their kind.
TEST_P(ZairTest, PerKindNestsTheLines)
{
    const std::vector<TZairLine> lines = rows.Lines(TZairMethod::Syub);
    EXPECT_EQ(Dump(TZairMethod::Syub),
              (QStringList{U("1:|||=^-1"), U("2:工種A|||=^0"), U("3:|種別A||=^1"),
                           U("5:||砕石|m3=3^2"), U("5:||生コン|m3=7.5^2"), U("4:||路盤|m2=4.5^2"),
                           U("2:工種B|||式=1^0"), U("3:|種別B||=^6"), U("5:||生コン|m3=4^7")}));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_FALSE(lines[0].GridRow);
    EXPECT_TRUE(lines[1].GridRow);
    // The group row of unit 式 rounds down to units; a material by its merged total rounding.
    EXPECT_EQ(lines[6].RoundKind, 2);
    EXPECT_EQ(lines[6].RoundDigits, 0);
    EXPECT_EQ(lines[4].ShownQuantity(), U("7.500"));
}

// With 有無の入力 a material row marked for it whose volume is 0 is left out; without the option
// it counts.
TEST_P(ZairTest, VolumeEntryLeavesOutMaterialsWithoutVolume)
{
    Set<TTblTLW>(2002, {{tlwKONKVOLEXIST, 0}});
    {
        auto t = WorkTable<TTblTLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({2002}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(29, 1);
        t->Post();
    }
    for (const bool volExist : {false, true}) {
        SCOPED_TRACE(volExist);
        rows.Load(db, disp, {volExist});
        QStringList names;
        for (const TZairLine &line : rows.Lines(TZairMethod::Koji))
            names << line.Name;
        EXPECT_EQ(names.contains(U("砕石")), !volExist);
    }
}

// Keys compare as CP932 bytes: a full-width Latin letter (0x82..) before katakana (0x83..),
// which UTF-16 orders the other way round.
TEST_P(ZairTest, KeysCompareByTheirBytes)
{
    TZryObj a, b;
    a.ZairName = U("Ａ材");
    b.ZairName = U("ア材");
    EXPECT_TRUE(ZairKeyLess(ZairKey(a, TZairMethod::Koji), ZairKey(b, TZairMethod::Koji)));
    EXPECT_FALSE(ZairKeyLess(ZairKey(b, TZairMethod::Koji), ZairKey(a, TZairMethod::Koji)));
    EXPECT_LT(ZairKey(b, TZairMethod::Koji), ZairKey(a, TZairMethod::Koji));
    // Each part is padded to its length, so a longer name does not reach into the standard.
    EXPECT_EQ(ZairKey(a, TZairMethod::Koji).size(), 40 + 90 + 8);
    a.Code2 = U("00000002");
    EXPECT_TRUE(ZairKey(a, TZairMethod::Kosy).startsWith(U("00000002Ａ材")));
}

// No stored method opens 種別単位; a stored one is read back.
TEST_P(ZairTest, TheMethodIsKeptWithTheDesign)
{
    EXPECT_EQ(ReadZairMethod(db), TZairMethod::Syub);
    WriteZairMethod(db, TZairMethod::Kosy);
    EXPECT_EQ(ReadZairMethod(db), TZairMethod::Kosy);
    WriteZairMethod(db, TZairMethod::Koji);
    EXPECT_EQ(ReadZairMethod(db), TZairMethod::Koji);
}

ZQ_DB_TEST_SUITE(ZairTest);

} // namespace
