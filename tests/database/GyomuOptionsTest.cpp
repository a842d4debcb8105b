/*
 * Checks how option descriptors, whose ident strings hold comma-separated codes, turn into lists
 * of work categories and master systems, and how a resource document pairs the two. A small holder
 * owns the descriptors and hands their addresses to the lists, so results can be compared by
 * pointer. Sorting and look-up come first, then the selection of masters on a short XML text, then
 * the same path on the resource file of the source tree. Both lists have to be filled before the
 * pairs are read, because each row is matched against them.
 */
#include "database/GyomuOptions.h"
#include "ZqTest.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

#include <deque>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The categories and master systems as the controller declares them.
struct Options
{
    // The lists are given addresses of the stored descriptors. A deque keeps those valid when
    // push_back grows it; a vector would move its elements and leave the pointers dangling.
    std::deque<TOptionDescriptor> categoryDescriptors, masterDescriptors;
    TGkbnOptions categories;
    TSMstOptions masters;

    const TOptionDescriptor *Category(const QString &ident, const QString &caption,
                                      bool enabled = true)
    {
        categoryDescriptors.push_back({ident, caption, enabled});
        categories.Add(&categoryDescriptors.back());
        return &categoryDescriptors.back();
    }
    const TOptionDescriptor *Master(const QString &ident, const QString &caption,
                                    bool enabled = true)
    {
        masterDescriptors.push_back({ident, caption, enabled});
        masters.Add(&masterDescriptors.back());
        return &masterDescriptors.back();
    }
};

// Codes in the list's present order, so one comparison checks the whole sort.
QList<int> Codes(const TGkbnOptions &list)
{
    QList<int> out;
    for (const auto &item : list)
        out << item->Code;
    return out;
}

} // namespace

// An ident reads as letter, code, order. Without an order, or with order 0, the zero-based
// position is used: "G,70" is the seventh row and gets 6, "G,9,0" is the tenth and gets 9. The
// orders 6, 8, 9, 10, 20 and so on then give the codes 70, 0, 9, 1, 2.
TEST(GyomuOptions, CategoriesSortByOrderAndPositionWithoutOne)
{
    Options o;
    struct Row
    {
        const char *ident;
        int code, order;
    } rows[] = {
        {"G,1,10", 1, 10}, {"G,2,20", 2, 20}, {"G,3,30", 3, 30}, {"G,5,130", 5, 130},
        {"G,6,70", 6, 70}, {"G,7,50", 7, 50}, {"G,70", 70, 6},   {"G,61,40", 61, 40},
        {"G", 0, 8},       {"G,9,0", 9, 9},
    };
    for (const Row &r : rows) {
        o.Category(QString::fromLatin1(r.ident), QStringLiteral("業務"));
        // Has to be read before the sort, while the option just added is still the last one.
        EXPECT_EQ(o.categories[o.categories.Count() - 1]->Code, r.code) << r.ident;
        EXPECT_EQ(o.categories[o.categories.Count() - 1]->Order, r.order) << r.ident;
    }
    o.categories.SortByOrder();
    EXPECT_EQ(Codes(o.categories), (QList<int>{70, 0, 9, 1, 2, 3, 61, 7, 6, 5}));

    const TGkbnOption *park = o.categories.FindByCode(6);
    ASSERT_TRUE(park);
    EXPECT_EQ(o.categories.FindByDescriptor(park->Descriptor), park);
    // Code 4 is in no row, and a null descriptor must find nothing rather than some first entry.
    EXPECT_FALSE(o.categories.FindByCode(4));
    EXPECT_FALSE(o.categories.FindByDescriptor(nullptr));
}

TEST(GyomuOptions, MasterSystemsFollowTheirCategoryFromTheResourceFile)
{
    Options o;
    o.Category(QStringLiteral("G,1,10"), QStringLiteral("一般土木"));
    o.Category(QStringLiteral("G,7,50"), QStringLiteral("下水道"));
    const auto *sekiage =
        o.Master(QStringLiteral("R,101,00020"), QStringLiteral("国土交通省(積上型積算方式)"));
    const auto *national = o.Master(QStringLiteral("M,1,99999"), QStringLiteral("国土交通省"));
    const auto *ur = o.Master(QStringLiteral("M,2,99999"), QStringLiteral("ＵＲ都市機構"), false);
    const auto *rusaki = o.Master(QStringLiteral("R,201,07000"), QStringLiteral("ルサキ県"));
    const auto *odd = o.Master(QStringLiteral("R"), QStringLiteral("区分なし"));

    // Five masters were added and one of them is disabled.
    EXPECT_EQ(o.masters.CountEnabled(), 4);
    EXPECT_FALSE(o.masters.FindByDescriptor(ur)->Selected); // starts as Enabled
    EXPECT_TRUE(o.masters.FindByDescriptor(rusaki)->Selected);
    EXPECT_EQ(o.masters.FindByDescriptor(rusaki)->Position, 3);
    // An ident with only the letter yields class 0 and an empty code text instead of an error.
    EXPECT_EQ(o.masters.FindByDescriptor(odd)->SystemClass, 0);
    EXPECT_EQ(o.masters.FindByDescriptor(odd)->CodeText, QString());
    EXPECT_EQ(o.masters.FindByClassAndCode(201, QStringLiteral("07000"))->Descriptor, rusaki);
    // Codes are compared as text, so the leading zero counts: "7000" is not "07000".
    EXPECT_FALSE(o.masters.FindByClassAndCode(201, QStringLiteral("7000")));

    // Each row reads category, system class, code. Of the six, "4,1,99999" drops out because
    // category 4 was not added and "7,999,99999" because no master has class 999, which leaves
    // four.
    TXMLTag resource;
    resource.LoadFromString(
        QStringLiteral("<ROOT><ParamGyomuMaster>"
                       "<Data>1,101,00020</Data><Data>1,1,99999</Data><Data>1,2,99999</Data>"
                       "<Data>7,201,07000</Data><Data>4,1,99999</Data><Data>7,999,99999</Data>"
                       "</ParamGyomuMaster></ROOT>"));
    const TCategoryMasterPairs pairs = ReadCategoryMasterPairs(resource, o.categories, o.masters);
    ASSERT_EQ(pairs.size(), 4u); // rows naming an unknown category or master are left out

    // Collects in list order, so the expected lists below must name the masters in the order they
    // were added.
    auto selected = [&o] {
        QList<const TOptionDescriptor *> out;
        for (const auto &m : o.masters)
            if (m->Selected)
                out << m->Descriptor;
        return out;
    };
    struct Case
    {
        int code;
        QList<const TOptionDescriptor *> expected;
    } cases[] = {
        {1, {sekiage, national}}, // the disabled UR master stays unselected
        {7, {rusaki}},
        {4, {}}, // unknown category: nothing selected
    };
    for (const Case &c : cases) {
        // Each call replaces the selection of the one before: after category 1 has picked two
        // masters, category 7 must leave only its own.
        o.masters.SelectForCategory(c.code, o.categories, pairs);
        EXPECT_EQ(selected(), c.expected) << c.code;
    }
}

TEST(GyomuOptions, ShippedResourceFilePairsNameKnownCategoriesAndMasters)
{
    Options o;
    for (int code : {1, 2, 3, 5, 6, 7, 9, 11, 12, 13, 31, 32, 41, 61})
        o.Category(QStringLiteral("G,%1").arg(code), QStringLiteral("業務"));
    const char *masters[] = {"R,101,00020", "R,101,00021", "M,1,99999",   "M,2,99999",
                             "M,3,99999",   "M,4,99999",   "R,101,99999", "R,101,01100",
                             "R,101,12100", "R,201,02000", "R,201,07000", "R,201,27000",
                             "R,201,43000", "R,201,47000", "R,202,07000"};
    for (const char *ident : masters)
        o.Master(QString::fromLatin1(ident), QStringLiteral("マスタ"));

    TXMLTag resource;
    ASSERT_TRUE(resource.LoadFromFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res")));
    TXMLNode *block = resource.FindNode(resource.FindRoot(), {QStringLiteral("ParamGyomuMaster")});
    ASSERT_TRUE(block);
    const TCategoryMasterPairs pairs = ReadCategoryMasterPairs(resource, o.categories, o.masters);
    // Unmatched rows are dropped while reading, so equal counts prove that no row of the file
    // names a category or master absent from the lists above.
    EXPECT_EQ(int(pairs.size()), resource.CountNodes(block, QStringLiteral("Data")));
    for (const auto &category : o.categories) {
        o.masters.SelectForCategory(category->Code, o.categories, pairs);
        int selected = 0;
        for (const auto &m : o.masters)
            selected += m->Selected ? 1 : 0;
        EXPECT_GE(selected, 1) << "category " << category->Code << " has no master system";
    }
}
