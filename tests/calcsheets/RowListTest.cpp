/*
 * Exercises the row object list and the view list without any window. Objects get panels only
 * through a factory set on the list, and without panels an item holds its figure as plain bytes.
 * The view list is checked for the defaults of a new entry and for its sort order.
 */
#include "calcsheets/RowList.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/ViewList.h"
#include "foundation/ObjectBytes.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {
// Counts the panels it makes.
struct CountingFactory : IObjPanelFactory
{
    int made = 0;
    // The panels offer no container, which is enough here because the test only counts them and
    // checks the pointers.
    std::unique_ptr<IObjPanels> NewPanels(TObjItem &) override
    {
        struct Panels : IObjPanels
        {
            TObjectContainer *Container() override { return nullptr; }
        };
        ++made;
        return std::make_unique<Panels>();
    }
};
} // namespace

// Kind 1 belongs to mode 0 alone, kinds 3 and 6 to mode 1 alone, and kinds 2 and 7 to both. A
// refused kind returns null and must leave the list empty.
TEST(ObjList, ModesAllowTheirKinds)
{
    const struct
    {
        int mode, kind;
        bool allowed;
    } cases[] = {
        {0, 1, true},  {0, 2, true}, {0, 7, true}, {0, 3, false}, {0, 6, false}, {0, 0, false},
        {1, 1, false}, {1, 2, true}, {1, 3, true}, {1, 6, true},  {1, 7, true},  {1, 8, false},
    };
    for (const auto &c : cases) {
        TObjList list(nullptr, quint8(c.mode));
        EXPECT_EQ(list.AddObject(c.kind, false) != nullptr, c.allowed)
            << "mode " << c.mode << " kind " << c.kind;
        EXPECT_EQ(list.Count(), c.allowed ? 1 : 0);
    }
}

TEST(ObjList, PanelsComeFromTheFactory)
{
    CountingFactory factory;
    TObjList list(nullptr, 1);
    // The factory is set before the first object is added, since panels are made during AddObject.
    // Only the call that passes true reaches it.
    list.PanelFactory = &factory;
    TObjItem *with = list.AddObject(rkSheet, true);
    TObjItem *without = list.AddObject(rkPageBreak, false);
    EXPECT_EQ(factory.made, 1);
    EXPECT_NE(with->Panels, nullptr);
    EXPECT_EQ(without->Panels, nullptr);
    EXPECT_EQ(list.IndexOf(without), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST(ObjList, ItemWithoutFrameKeepsItsFigure)
{
    const QByteArray bmp = zqtest::BmpBytes(4, 3);
    TObjList list(nullptr, 1);
    TObjItem *item = list.AddObject(rkDrawingA4, true); // no factory: no panels
    EXPECT_EQ(item->Container().GetContentKind(), 0);
    // The picture goes in wrapped by SavePoleStream together with its content kind 2, and must
    // come out as the bare BMP bytes.
    item->Container().LoadFromStreamEx(SavePoleStream(bmp, true), 2);
    EXPECT_EQ(item->Container().GetContentKind(), 2);
    EXPECT_EQ(item->Container().SaveToStreamEx(false), bmp);
}

TEST(ViewList, SortsByNameInByteOrder)
{
    TViewList list;
    for (const char16_t *name : {u"b", u"ｱ", u"A", u"￥", u"a"})
        list.AddNew()->SortKey = QString::fromUtf16(name);
    // Taken before sorting, while index 0 is still the first entry added; the loop set only its
    // sort key, so the other fields show their defaults.
    const TViewItem *fresh = list[0];
    EXPECT_EQ(fresh->FontColor, -1);
    EXPECT_EQ(fresh->BackColor, -1);
    EXPECT_EQ(fresh->Total, 1);
    list.Sort();
    QStringList order;
    for (const auto &item : list)
        order << item->SortKey;
    // CP932 bytes: "A" 0x41, "a" 0x61, "b" 0x62, "￥" 0x818F, half-width "ｱ" 0xB1 (in UTF-16
    // "ｱ" U+FF71 would come before "￥" U+FFE5).
    EXPECT_EQ(order, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("￥"), QStringLiteral("ｱ")}));
}
