/*
 * Checks the list classes, the shell sort under them and the splitting of texts. Records write
 * their tag into a shared log when they are destroyed, which makes ownership and the order of
 * release visible. Searching and sorting go through callbacks that receive the list and indexes,
 * so the tests count or record the calls as well as the results. The value lists are then checked
 * for their own sort order and for copying items in and out.
 */
#include "foundation/LibList.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

struct Rec
{
    int key;
    int tag;
    // Not owned, and null for records that are not logged. The log must outlive the record,
    // because the destructor writes to it.
    std::vector<int> *freed = nullptr;
    ~Rec()
    {
        if (freed)
            freed->push_back(tag);
    }
};

class RecordingList : public TListObject<Rec>
{
public:
    std::vector<int> freeCalls;
    // Clearing has to happen here: once the base destructor runs, virtual calls no longer reach
    // the FreeItem below. The index log is still alive at this point, since members are destroyed
    // after the destructor body.
    ~RecordingList() override { Clear(); }
    Rec *AddNew() override { return AppendNew(); }

protected:
    void FreeItem(int Index) override
    {
        // Notes the index first, then lets the base class release the item.
        freeCalls.push_back(Index);
        TListObject<Rec>::FreeItem(Index);
    }
};

std::unique_ptr<Rec> MakeRec(int key, int tag, std::vector<int> *freed = nullptr)
{
    auto r = std::make_unique<Rec>();
    r->key = key;
    r->tag = tag;
    r->freed = freed;
    return r;
}

} // namespace

TEST(TListObject, OwnsAndFreesItsItems)
{
    // Declared before the list, so that it is still there when the list's end destroys the last
    // records.
    std::vector<int> freed;
    {
        RecordingList list;
        for (int i = 0; i < 3; ++i)
            list.Add(MakeRec(i, 10 + i, &freed));
        list.Clear();
        // Items are released from the front, each under its original index, so nothing moves up
        // while the list is being cleared.
        EXPECT_EQ(list.freeCalls, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(freed, (std::vector<int>{10, 11, 12}));
        EXPECT_EQ(list.Count(), 0);

        list.Add(MakeRec(0, 20, &freed));
        // The order is now 21, 20, 22, so deleting index 1 releases 20 and the other two close up.
        list.Insert(0, MakeRec(0, 21, &freed));
        list.Add(MakeRec(0, 22, &freed));
        list.Delete(1);
        EXPECT_EQ(freed.back(), 20);
        EXPECT_EQ(list[0]->tag, 21);
        EXPECT_EQ(list[1]->tag, 22);
        // Index 2 is one past the end; the failed call leaves both items in place.
        EXPECT_THROW(list.Delete(2), EListError);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_THROW(list.GetItem(-1), EListError);
    }
    // The last two tags come from the list's destructor.
    EXPECT_EQ(freed, (std::vector<int>{10, 11, 12, 20, 21, 22}));

    TListObject<Rec> base;
    // The base class does not create items itself: it returns null and the list stays empty. A
    // derived class has to override AddNew.
    EXPECT_EQ(base.AddNew(), nullptr);
    EXPECT_EQ(base.Count(), 0);
    RecordingList typed;
    Rec *fresh = typed.AddNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(typed.Count(), 1);
    EXPECT_EQ(typed[0], fresh);
}

TEST(TListObject, SearchesAndSortsThroughCallbacks)
{
    int calls = 0;
    // Gives a negative, zero or positive number as the item lies before, at or after the key. The
    // small keys here cannot overflow the subtraction.
    auto cmp = [&](const TListObject<Rec> &l, int i, int key) {
        ++calls;
        return l[i]->key - key;
    };
    TListObject<Rec> list;
    EXPECT_EQ(list.BinarySearch(5, cmp), -1);
    EXPECT_EQ(calls, 0);

    const int keys[] = {5, 1, 4, 1, 3, 9, 2, 6, 5, 3, 5};
    for (int i = 0; i < int(std::size(keys)); ++i)
        list.Add(MakeRec(keys[i], i));
    // Keys 1 stand at indexes 1 and 3; the linear search returns the first.
    EXPECT_EQ(list.LinearSearch(1, cmp), 1);
    EXPECT_EQ(list.LinearSearch(7, cmp), -1);
    // The callback does the swap itself and reports whether it swapped. Equal keys must give
    // false, so that they are left where they are.
    list.Sort([](TListObject<Rec> &l, int i, int j) {
        if (l[j]->key >= l[i]->key)
            return false;
        l.Exchange(i, j);
        return true;
    });
    // Keys ascend; among equal keys the order is the one this gap sequence gives.
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < list.Count(); ++i)
        got.emplace_back(list[i]->key, list[i]->tag);
    // The tags show that the sort is not stable: among the keys 5, tag 10 comes before tag 8.
    const std::vector<std::pair<int, int>> expected = {
        {1, 1}, {1, 3}, {2, 6}, {3, 4}, {3, 9}, {4, 2}, {5, 0}, {5, 10}, {5, 8}, {6, 7}, {9, 5}};
    EXPECT_EQ(got, expected);
    // With equal keys the search may land on any of them, so the key found is checked and not its
    // index.
    for (int k = 1; k <= 9; ++k) {
        const int at = list.BinarySearch(k, cmp);
        if (k == 7 || k == 8) {
            EXPECT_EQ(at, -1);
        } else {
            EXPECT_EQ(list[at]->key, k);
        }
    }
}

TEST(ShellSort, UsesHalvingGapsAndCallsNothingForTinyLists)
{
    std::vector<std::pair<int, int>> calls;
    // Answering false means "no swap", so each start is compared once and not followed further
    // down.
    auto record = [&](int &, int i, int j) {
        calls.emplace_back(i, j);
        return false;
    };
    // The sort hands its first argument on to the callback, so a number can stand in for a list.
    int dummy = 0;
    ShellSort(dummy, 0, record);
    ShellSort(dummy, 1, record);
    EXPECT_TRUE(calls.empty());
    ShellSort(dummy, 5, record);
    // gap 2: starts 0..2; gap 1: starts 0..3
    const std::vector<std::pair<int, int>> expected = {{0, 2}, {1, 3}, {2, 4}, {0, 1},
                                                       {1, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(calls, expected);
}

TEST(ValueLists, IntegersStringsAndRects)
{
    TListInteger ints;
    for (int v : {5, 1, 3})
        ints.Add(v);
    // Find relies on this order; IndexOf further down gives a position in the sorted list too.
    ints.Sort();
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 3);
    EXPECT_EQ(ints[2], 5);
    EXPECT_EQ(ints.Find(3), 1);
    EXPECT_EQ(ints.Find(4), -1);
    EXPECT_EQ(ints.IndexOf(5), 2);
    // extremes compare correctly (no overflow of item - key)
    ints.Clear();
    for (int32_t v : {INT32_MAX, INT32_MIN, 0, -1})
        ints.Add(v);
    ints.Sort();
    EXPECT_EQ(ints[0], INT32_MIN);
    EXPECT_EQ(ints[3], INT32_MAX);
    EXPECT_EQ(ints.Find(INT32_MIN), 0);
    EXPECT_EQ(ints.Find(INT32_MAX), 3);
    // Index 4 is one past the last item: PutItem replaces and does not extend.
    EXPECT_THROW(ints.PutItem(4, 1), EListError);

    TListString strs;
    for (const char *s : {"a", "B", "ｱ", "あ", "A"})
        strs.Add(QString::fromUtf8(s));
    strs.Sort();
    QStringList order;
    for (int i = 0; i < strs.Count(); ++i)
        order << strs[i];
    // CP932 byte order: ASCII, then あ (0x82A0), then half-width ｱ (0xB1)
    EXPECT_EQ(order, QString::fromUtf8("A,B,a,あ,ｱ").split(u','));
    EXPECT_EQ(strs.Find(QString::fromUtf8("あ")), 3);
    // Case matters: "B" is in the list, "b" is not.
    EXPECT_EQ(strs.Find(QStringLiteral("b")), -1);
    EXPECT_EQ(strs.IndexOf(QStringLiteral("a")), 2);

    TListRect rects;
    rects.Add(TRect{1, 2, 3, 4});
    TRect r = rects[0];
    r.Right = 9;
    EXPECT_EQ(rects[0].Right, 3) << "items are copied in and out";
    rects.PutItem(0, r);
    EXPECT_EQ(rects[0], (TRect{1, 2, 9, 4}));
    TListGridRect grid;
    EXPECT_EQ(grid.Add(TGridRect{0, 0, 1, 1}), 0);
    EXPECT_EQ(grid.Add(TGridRect{2, 2, 3, 3}), 1);
}

TEST(SplitToList, KeepsEmptyTokens)
{
    std::unique_ptr<QStringList> list;
    // Called with an empty pointer, it creates the list.
    EXPECT_EQ(SplitToList(list, QStringLiteral("a,,b"), QStringLiteral(",")), 3);
    EXPECT_EQ(*list, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // An empty text gives no tokens, not one empty token; the list stays allocated and the three
    // old entries are gone.
    EXPECT_EQ(SplitToList(list, QString(), QStringLiteral(",")), 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
    // Each character of the last argument separates on its own, so both marks split this text.
    EXPECT_EQ(SplitToList(list, QString::fromUtf8("あ、い;う"), QString::fromUtf8("、;")), 3);
    EXPECT_EQ(list->at(2), QString::fromUtf8("う"));
    FreeSplitList(list);
    EXPECT_FALSE(list);
}
