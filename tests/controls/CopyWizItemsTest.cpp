/*
 * Checks how two list types pair source items with destination items for copying. A list is built
 * from item pointers, BuildRows turns it into rows of text, a test may overwrite a row's Source as
 * the user would, and Result turns those texts back into pointers. TCopyWizList matches equal
 * items in order and adds rows for sources, while TCopyWizUList hands out its entries in turn and
 * treats the sketch apart. The lists get bare pointers, so the Items or Listed that owns them must
 * outlive them.
 */
#include "controls/CopyWizItems.h"
#include "ZqTest.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zq;

namespace {

// Owns the test items behind the bare pointers given to the lists. Each item has its own heap
// block, so a pointer returned by Add stays valid when the vector grows.
struct Items
{
    std::vector<std::unique_ptr<TTrObj>> owned;
    const TTrObj *Add(const char *name, const char *kika, const char *unit, bool pickedUp = true)
    {
        auto item = NewTrObj(5);
        item->TrNam = QString::fromUtf8(name);
        item->TrKika = QString::fromUtf8(kika);
        item->TrTani = QString::fromUtf8(unit);
        item->TrISlt = pickedUp ? 1 : 0;
        owned.push_back(std::move(item));
        return owned.back().get();
    }
};

TEST(CopyWiz, TextsAndNumbers)
{
    // A specification of just a blank adds no brackets. Numbers are padded to the digits of the
    // total, but to three places at least: 12 gives "[  7]", 1234 gives "[   7]".
    Items items;
    EXPECT_EQ(CopyWizItemText(*items.Add("型枠", "小型", "m2")), QStringLiteral("型枠（小型）"));
    EXPECT_EQ(CopyWizItemText(*items.Add("型枠", " ", "m2")), QStringLiteral("型枠"));
    EXPECT_EQ(NumberedItemText(7, 12, QStringLiteral("a")), QStringLiteral("[  7] a"));
    EXPECT_EQ(NumberedItemText(7, 1234, QStringLiteral("a")), QStringLiteral("[   7] a"));
}

TEST(CopyWiz, WithoutPickedUpSourcesNothingIsCopied)
{
    // Result has a place for each destination, then one for each source. The source not picked up
    // gets neither an entry nor an added row, yet keeps its place, hence one row but two results.
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2", false);
    const TTrObj *d1 = items.Add("型枠", "", "m2");
    TCopyWizList list({s1}, {d1});
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(list.Entries()[0].Text, QStringLiteral("[複写なし]"));
    const auto rows = list.BuildRows(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Source, QStringLiteral("[複写なし]"));
    EXPECT_EQ(list.Result(rows), (std::vector<const TTrObj *>{nullptr, nullptr}));
}

TEST(CopyWiz, EqualItemsInOrderMatchAndADifferentOneHoldsThePointer)
{
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2");
    const TTrObj *s2 = items.Add("鉄筋", "D13", "t");
    const TTrObj *s3 = items.Add("足場", "", "m2");
    const TTrObj *d1 = items.Add("型枠", "", "m2");
    const TTrObj *d2 = items.Add("鉄筋", "D16", "t"); // differs: holds the pointer at 鉄筋 D13
    const TTrObj *d3 = items.Add("足場", "", "m2");
    const TTrObj *d4 = items.Add("鉄筋", "D13", "t", false);
    TCopyWizList list({s1, s2, s3}, {d1, d2, d3, d4});
    ASSERT_EQ(list.Entries().size(), 4u);
    EXPECT_EQ(list.Entries()[2].Text, QStringLiteral("[  2] 鉄筋（D13）"));

    // The pointer moves on after a match: d1 takes s1, d2 and d3 differ from s2 and get nothing,
    // d4 takes s2. Rows 4 to 6 are added for s1 to s3; as s1 and s2 are used, s3 alone is filled
    // in, at row 6.
    auto rows = list.BuildRows(false);
    ASSERT_EQ(rows.size(), 7u); // four destinations, three added
    const QStringList sources = [&] {
        QStringList out;
        for (const auto &r : rows)
            out << r.Source;
        return out;
    }();
    EXPECT_EQ(sources,
              (QStringList{QStringLiteral("[  1] 型枠"), QStringLiteral("[複写なし]"),
                           QStringLiteral("[複写なし]"), QStringLiteral("[  2] 鉄筋（D13）"),
                           QStringLiteral("[複写なし]"), QStringLiteral("[複写なし]"),
                           QStringLiteral("[  3] 足場")}));
    EXPECT_EQ(rows[4].Mark, QStringLiteral("追加"));
    EXPECT_EQ(rows[6].Target, QStringLiteral("[  7] 足場"));
    EXPECT_EQ(list.Result(rows),
              (std::vector<const TTrObj *>{s1, nullptr, nullptr, s2, nullptr, nullptr, s3}));

    // The user's choice for a row goes to its item's place; text that names no entry is none.
    rows[1].Source = list.Entries()[2].Text;
    rows[5].Source = QStringLiteral("[ 99] 無い");
    // The same source may be chosen twice: s2 now fills places 1 and 3.
    EXPECT_EQ(list.Result(rows),
              (std::vector<const TTrObj *>{s1, s2, nullptr, s2, nullptr, nullptr, s3}));
}

TEST(CopyWiz, SelectedOnlyLeavesOutItemsNotPickedUp)
{
    Items items;
    const TTrObj *s1 = items.Add("型枠", "", "m2");
    const TTrObj *d1 = items.Add("足場", "", "m2", false);
    const TTrObj *d2 = items.Add("型枠", "", "m2");
    TCopyWizList list({s1}, {d1, d2});
    const auto rows = list.BuildRows(true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Item, d2);
    EXPECT_EQ(rows[0].Target, QStringLiteral("[  1] 型枠"));
    // The shown number restarts at 1, but Result goes by the position in the full destination
    // list: d2 is row 0 and place 1, and the place of the left-out d1 stays null.
    EXPECT_EQ(list.Result(rows), (std::vector<const TTrObj *>{nullptr, s1, nullptr}));
}

} // namespace

namespace {

// Items of a drawing or a sheet: the sketch (level, parent and order 0) and numbered items.
struct Listed
{
    Items items;
    std::vector<const TTrObj *> list;
    Listed &Sketch()
    {
        TTrObj *s = const_cast<TTrObj *>(items.Add("略図", "", ""));
        s->TrLvl = 0;
        s->TrPNo = 0;
        s->TrOrder = 0;
        list.push_back(s);
        return *this;
    }
    Listed &Item(const char *name, bool pickedUp = true, const char *kika = "")
    {
        TTrObj *i = const_cast<TTrObj *>(items.Add(name, kika, "", pickedUp));
        i->TrLvl = 1;
        // Position plus one, so an item never gets the order 0 of the sketch; right after a sketch
        // the first item has order 2.
        i->TrOrder = int(list.size()) + 1;
        list.push_back(i);
        return *this;
    }
};

QStringList Texts(const std::vector<TCopyWizEntry> &entries)
{
    QStringList out;
    for (const TCopyWizEntry &e : entries)
        out << e.Text;
    return out;
}

QStringList Sources(const std::vector<TCopyWizRow> &rows)
{
    QStringList out;
    for (const TCopyWizRow &r : rows)
        out << r.Source + u'→' + r.Target;
    return out;
}

} // namespace

TEST(CopyWizU, EntriesNumberEveryCopyableSourceAndRowsTakeThemInTurn)
{
    Listed source, destination;
    source.Sketch().Item("砂").Item("砕石", false).Item("鉄筋", true, "D13").Item("型枠");
    destination.Sketch().Item("掘削").Item("盛土").Item("法面").Item("舗装").Item("側溝");
    // 砕石 is not picked up and gets no entry but still uses up number 2, so 鉄筋 is 3; the sketch
    // takes no number. Names play no part in the pairing: three entries fill the first three of
    // five rows.
    TCopyWizUList list(source.list, destination.list, 0, skGeneralCalc);
    EXPECT_EQ(Texts(list.Entries()),
              (QStringList{QStringLiteral("[複写なし]"), QStringLiteral("[  1] 砂"),
                           QStringLiteral("[  3] 鉄筋（D13）"), QStringLiteral("[  4] 型枠")}));
    EXPECT_EQ(Sources(list.BuildRows(false)),
              (QStringList{QStringLiteral("[  1] 砂→[  1] 掘削"),
                           QStringLiteral("[  3] 鉄筋（D13）→[  2] 盛土"),
                           QStringLiteral("[  4] 型枠→[  3] 法面"),
                           QStringLiteral("[複写なし]→[  4] 舗装"),
                           QStringLiteral("[複写なし]→[  5] 側溝")}));
    EXPECT_EQ(list.TargetCaption(), QStringLiteral("複写先細別名[規格]"));
    EXPECT_TRUE(list.OffersSketch());
    EXPECT_FALSE(list.OffersPerQuantity()) << "not a material sheet";
    // Only the picked-up destinations, numbered again; nothing chosen before is kept.
    const_cast<TTrObj *>(destination.list[1])->TrISlt = 0;
    // The flag was cleared after the list was built, so BuildRows has to read it from the item
    // when called. Without 掘削, 盛土 becomes number 1 and takes the first source.
    EXPECT_EQ(Sources(list.BuildRows(true)).value(0), QStringLiteral("[  1] 砂→[  1] 盛土"));
}

TEST(CopyWizU, ResultPlacesTheChosenSourcesAndTheSketchFlags)
{
    Listed source, destination;
    source.Sketch().Item("砂").Item("鉄筋");
    // With the sketch in the middle, row and place differ: the sketch has no row, and its place 1
    // receives the source sketch in each case below, even where the sketch flag stays off.
    destination.Item("掘削").Sketch().Item("盛土");
    const struct
    {
        const char *what;
        int sourceKind, destinationKind;
        bool sketch, perQuantity;
        // The value 1 stands for the sketch and 2 for per quantity; each is added when the option
        // is both offered and checked.
        quint8 flags;
    } cases[] = {
        {"both offered and checked", 0, skUnitQuantityCalc, true, true, 3},
        {"per unit only on a material sheet", 0, skGeneralCalc, true, true, 1},
        {"the sketch only from a sheet without variant", 0x100, skPriceBreakdown, true, true, 2},
        {"offered, not checked", 0, skUnitQuantityCalc, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TCopyWizUList list(source.list, destination.list, c.sourceKind, c.destinationKind);
        std::vector<TCopyWizRow> rows = list.BuildRows(false);
        ASSERT_EQ(rows.size(), 2u);
        rows[0].Source = QString::fromUtf16(kNoCopy);
        rows[1].Source = list.Entries()[1].Text;
        const TCopyWizUResult result = list.Result(rows, c.sketch, c.perQuantity);
        EXPECT_EQ(result.Items,
                  (std::vector<const TTrObj *>{nullptr, source.list[0], source.list[1]}));
        EXPECT_EQ(result.SketchFlags, c.flags);
    }
    // A thousand copyable items take four places; no sketch on either side, no sketch entry.
    Listed many, target;
    for (int i = 0; i < 1000; ++i)
        many.Item("材");
    target.Item("掘削");
    TCopyWizUList wide(many.list, target.list, 0, skGeneralCalc);
    EXPECT_EQ(wide.Entries()[1].Text, QStringLiteral("[   1] 材"));
    EXPECT_FALSE(wide.OffersSketch() || wide.OffersPerQuantity());
    EXPECT_EQ(wide.Result(wide.BuildRows(false), true, true).Items,
              (std::vector<const TTrObj *>{many.list[0]}));
}
