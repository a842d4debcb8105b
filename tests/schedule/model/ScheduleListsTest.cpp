// The schedule's task, period, link, usage and work-class lists.
#include "schedule/model/ScheduleLists.h"
#include "schedule/model/CoLibData.h"

#include "ZqTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Restores the program-wide period count.
struct PeriodCount
{
    // The count is global to the program, so a test that changes it would affect later ones. The
    // destructor sets it to 1 rather than to the value found before, so these guards are not meant
    // to be nested.
    explicit PeriodCount(int n) { SetSchedulePeriodCount(n); }
    ~PeriodCount() { SetSchedulePeriodCount(1); }
};

std::vector<int> Numbers(const TDtListBase &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]->Number);
    return out;
}

// Covers the search by number in a list filled out of order, the insertion that follows a failed
// search, and the values a new task starts with.
TEST(SlList, FindByKeySortsTasksAppendedOutOfOrder)
{
    TSlList list;
    for (int no : {30, 10, 50, 20, 40}) {
        TSlObj *task = list.AddNew(true);
        task->TaskNo = no;
        // The row order runs opposite to the number, 30 for task 30 but 50 for task 10, so sorting
        // by the wrong field would show up at once.
        task->RowOrder = 60 - no;
    }
    for (int no : {10, 20, 30, 40, 50}) {
        ASSERT_NE(list.FindByKey(no), nullptr) << no;
        EXPECT_EQ(list.FindByKey(no)->TaskNo, no);
    }
    EXPECT_EQ(list.FindByKey(35), nullptr);
    EXPECT_EQ(list.IndexOfKey(35), -1);
    // A search then AddNew(false) keeps the number order.
    list.FindByKey(35);
    // The number is assigned only after the entry is in the list, so its place comes from the
    // search just made for 35. Adding without that search would leave the place undefined by this
    // test.
    list.AddNew(false)->TaskNo = 35;
    std::vector<int> order;
    for (int i = 0; i < list.Count(); ++i)
        order.push_back(list[i]->TaskNo);
    EXPECT_EQ(order, std::vector<int>({10, 20, 30, 35, 40, 50}));

    TSlObj *task = list.FindByKey(10);
    EXPECT_FALSE(TSlList::IsTask(task)); // not in use, no node
    // Each value set has a period list of its own, and that list points back to the task.
    for (const TTlObj &set : task->Sets) {
        ASSERT_NE(set.Periods, nullptr);
        EXPECT_EQ(set.Periods->Owner(), task);
        EXPECT_EQ(set.Holiday, QStringLiteral("1"));
    }
    EXPECT_EQ(task->RoundKind, 1);
    EXPECT_EQ(task->RoundDigits, 3);
    EXPECT_EQ(task->NormalTask, 1);
}

// The second argument of the mode selects the value set: 5 reaches vsJisseki, where the period was
// created, while 0 looks in a set that has none.
TEST(SlList, FindPeriodLooksInTheEditedValueSet)
{
    TSlList list;
    TSlObj *task = list.AddNew(true);
    task->TaskNo = 7;
    task->Sets[vsJisseki].Periods->FindPeriod(1, true);
    TSlObj *found = nullptr;
    TDtObj *period = nullptr;
    EXPECT_FALSE(list.FindPeriod(MakeScheduleMode(0, 0), 7, 1, found, period));
    // The task is handed back even though the period was not found, so callers must go by the
    // return value and not by this pointer.
    EXPECT_EQ(found, task);
    EXPECT_TRUE(list.FindPeriod(MakeScheduleMode(0, 5), 7, 1, found, period));
    EXPECT_EQ(period->Owner, task);
    EXPECT_FALSE(list.FindPeriod(MakeScheduleMode(0, 5), 8, 1, found, period));
}

TEST(DtList, FindPeriodInsertsInNumberOrder)
{
    TSlObj owner;
    TDspDtList list(&owner);
    // Raised first because periods numbered above the count are hidden, and this test uses numbers
    // up to 5.
    PeriodCount count(9);
    list.FindPeriod(5, true);
    list.FindPeriod(1, true);
    TDtObj *three = list.FindPeriod(3, true);
    EXPECT_EQ(three->Number, 3);
    EXPECT_EQ(three->Owner, &owner);
    EXPECT_EQ(three->LinkPoint, 1);
    EXPECT_EQ(three->LinkDay, 1);
    EXPECT_EQ(three->AllSettings, 1);
    EXPECT_EQ(Numbers(list), std::vector<int>({1, 3, 5}));
    EXPECT_EQ(list.FindPeriod(3, false), three);
    // With false a search leaves the list as it is, which the count of 3 confirms.
    EXPECT_EQ(list.FindPeriod(4, false), nullptr);
    EXPECT_EQ(list.Count(), 3);
}

TEST(DtList, PeriodsPastThePeriodCountAreHidden)
{
    TDspDtList list;
    PeriodCount count(3);
    for (int n : {1, 2, 3})
        list.FindPeriod(n, true);
    // Lowering the count removes nothing from the list; period 3 is merely no longer counted or
    // found.
    SetSchedulePeriodCount(2);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.FindPeriod(3, false), nullptr);
    EXPECT_NE(list.FindPeriod(2, false), nullptr);
    // A work list shows them all.
    TWrkDtList work;
    for (int n : {1, 2, 3})
        work.FindPeriod(n, true);
    EXPECT_EQ(work.ItemCount(), 3);
    // A count of 0 is raised to 1, so there is at least one period.
    SetSchedulePeriodCount(0);
    EXPECT_EQ(SchedulePeriodCount(), 1);
}

TEST(DtList, SortsByStartAndByEndDescending)
{
    TWrkDtList owned;
    // Only refers to periods owned by the other list, so clearing it must not delete them.
    TDtLinkList view;
    const struct
    {
        const char *start, *end;
    } spans[] = {{"5", "9"}, {"1", "4"}, {"5", "7"}, {"10", "12"}, {"1", "2"}};
    for (const auto &s : spans) {
        TDtObj *p = owned.AddNew(true);
        p->EffStart = QString::fromLatin1(s.start);
        p->End = QString::fromLatin1(s.end);
        p->Number = owned.Count();
        view.Add(p);
    }
    const auto text = [](auto &list) {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list[i]->EffStart + u'-' + list[i]->End;
        return out.join(u' ');
    };
    // Days are text but compare as numbers, otherwise 10 would come before 5. Equal starts are
    // ordered by their end, so 1-2 precedes 1-4.
    view.SortByStart();
    EXPECT_EQ(text(view), QStringLiteral("1-2 1-4 5-7 5-9 10-12"));
    owned.SortByEndDesc();
    EXPECT_EQ(text(owned), QStringLiteral("10-12 5-9 5-7 1-4 1-2"));
    // The view still reaches the periods the other list owns.
    EXPECT_EQ(owned.Count(), 5);
    view.Clear();
    EXPECT_EQ(owned.Count(), 5);
}

TEST(PaList, FindLinkSortsByTaskThenPeriod)
{
    TPaList links;
    links.AddLink(20, 2);
    links.AddLink(10, 3);
    links.AddLink(20, 1);
    links.AddLink(10, 1);
    // In sorted order the links are 10/1, 10/3, 20/1 and 20/2, which puts 10/3 at index 1.
    EXPECT_EQ(links.IndexOfLink(10, 3), 1);
    ASSERT_NE(links.FindLink(20, 1), nullptr);
    EXPECT_EQ(links.FindLink(20, 1)->InUse, 1);
    EXPECT_EQ(links.FindLink(20, 3), nullptr);
    // A plain new entry has task 0, period 0 and is not in use, unlike those made by AddLink.
    links.AddNew(false);
    EXPECT_EQ(links.FindLink(0, 0)->InUse, 0); // re-sorted after the new entry
}

TEST(UDnList, FindKeyThenAddNewKeepsTheKeyOrder)
{
    TUDnList list;
    for (int key : {5, 2, 9, 2, 7}) {
        // The search both filters out the second 2 and sets the place where AddNew(false) inserts.
        if (!list.FindKey(key))
            list.AddNew(false)->Key = key;
    }
    std::vector<int> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list[i]->Key);
    EXPECT_EQ(keys, std::vector<int>({2, 5, 7, 9}));
    EXPECT_EQ(list.FindKey(7)->Spans.Owner(), nullptr);
}

TEST(TAbList, LoadFromFileReadsMissingValuesAsZero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工事区分Ab.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<工事区分Ab>"
                       "<工事区分 名称=\"河川工事\" A=\"1.25\" b=\"30\" 準備=\"10\" 後片付=\"5\"/>"
                       "<その他/><工事区分 名称=\"道路改良\"/></工事区分Ab>")
            .toUtf8());
    // Closed before loading so that the buffered text is really in the file.
    f.close();
    TTAbList list;
    // An entry from before the load, which must be gone afterwards: loading replaces the list
    // instead of adding to it.
    list.AddNew(true)->Name = QStringLiteral("古い");
    list.LoadFromFile(path);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Name, QStringLiteral("河川工事"));
    EXPECT_DOUBLE_EQ(double(list[0]->A), 1.25);
    EXPECT_DOUBLE_EQ(double(list[0]->B), 30);
    EXPECT_EQ(list[0]->Prep, 10);
    EXPECT_EQ(list[0]->Cleanup, 5);
    EXPECT_EQ(list[1]->Name, QStringLiteral("道路改良"));
    EXPECT_EQ(double(list[1]->A) + double(list[1]->B) + list[1]->Prep + list[1]->Cleanup, 0);
}

} // namespace
