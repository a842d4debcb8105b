// The correction days of the periods marked in the chart: the box state and the merged values
// shown for them, what OK writes into the periods, and copy and paste through the clipboard.
#include "schedule/model/CoHosei.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"
#include "schedule/model/CoLibData.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class CoHoseiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        restdays.AddItem(QStringLiteral("夜間"), QStringLiteral("0.2"), QString(), true);
        restdays.AddItem(QStringLiteral("交通規制"), QString(), QStringLiteral("3"), true);
        holidays.AddBuiltInEntries();
    }
    // A period with its own lists: the schedule's entries, 夜間 at Rate.
    void Own(TDtObj &p, const char *rate)
    {
        p.AllSettings = 0;
        p.Restdays.CopyFrom(restdays);
        p.Holidays.CopyFrom(holidays);
        for (int i = 0; i < p.Restdays.Count(); ++i)
            if (p.Restdays[i]->Name == u"夜間")
                p.Restdays[i]->Rate = QString::fromLatin1(rate);
    }
    static const TCoRestday_Item *Night(const TCoRestday_List &list)
    {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i]->Name == u"夜間")
                return list[i];
        return nullptr;
    }

    TCoRestday_List restdays;
    TCoHoliday_List holidays;
    TDtObj a, b, c;
};

TEST_F(CoHoseiTest, TheBoxAndTheSharedValuesOfTheSelection)
{
    TCoHoseiEdit edit;
    Own(a, "0.5");
    EXPECT_EQ(edit.Load(restdays, holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a}),
              THoseiCheck::Unchecked);
    ASSERT_NE(Night(edit.Restdays), nullptr);
    EXPECT_EQ(Night(edit.Restdays)->Rate, QStringLiteral("0.5"));
    EXPECT_FALSE(edit.Differs(Night(edit.Restdays)->Count)) << "one period always agrees";

    // One period follows the schedule, one has its own lists: grayed; OK sets both to follow.
    EXPECT_EQ(edit.Load(restdays, holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a, &b}),
              THoseiCheck::Partial);
    edit.Store(THoseiCheck::Partial, nullptr);
    for (TDtObj *p : {&a, &b}) {
        EXPECT_EQ(p->AllSettings, 1);
        EXPECT_EQ(p->Restdays.Count(), 0);
        EXPECT_EQ(p->Holidays.Count(), 0);
    }

    // Two periods that differ in one entry: that entry differs, the others do not.
    Own(a, "0.5");
    Own(b, "0.4");
    EXPECT_EQ(edit.Load(restdays, holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a, &b}),
              THoseiCheck::Unchecked);
    for (int i = 0; i < edit.Restdays.Count(); ++i)
        EXPECT_EQ(edit.Differs(edit.Restdays[i]->Count), edit.Restdays[i]->Name == u"夜間")
            << edit.Restdays[i]->Name.toStdString();
    edit.Store(THoseiCheck::Unchecked, nullptr);
    EXPECT_EQ(Night(a.Restdays)->Rate, QStringLiteral("0.5")) << "the first period's value";
    EXPECT_EQ(Night(b.Restdays)->Rate, QStringLiteral("0.5"));
}

TEST_F(CoHoseiTest, CopyChangesNoPeriodAndPasteWritesTheCopy)
{
    TCoHoseiSet clipboard;
    TCoHoseiEdit edit;
    // Paste before any copy: the clipboard's empty lists and the ticked box.
    EXPECT_EQ(edit.Load(restdays, holidays, &clipboard, TCoHoseiEdit::Paste, {&b}),
              THoseiCheck::Checked);
    EXPECT_EQ(edit.Restdays.Count(), 0);

    Own(a, "0.7");
    ASSERT_EQ(edit.Load(restdays, holidays, &clipboard, TCoHoseiEdit::Copy, {&a}),
              THoseiCheck::Unchecked);
    edit.Store(THoseiCheck::Unchecked, &clipboard);
    EXPECT_EQ(clipboard.AllSettings, 0);
    EXPECT_EQ(Night(a.Restdays)->Rate, QStringLiteral("0.7"));

    ASSERT_EQ(edit.Load(restdays, holidays, &clipboard, TCoHoseiEdit::Paste, {&b, &c}),
              THoseiCheck::Unchecked);
    edit.Store(THoseiCheck::Unchecked, &clipboard);
    for (TDtObj *p : {&b, &c}) {
        EXPECT_EQ(p->AllSettings, 0);
        ASSERT_NE(Night(p->Restdays), nullptr);
        EXPECT_EQ(Night(p->Restdays)->Rate, QStringLiteral("0.7"));
        EXPECT_EQ(p->Holidays.Count(), holidays.Count());
    }
}

TEST_F(CoHoseiTest, MarkedPeriodsAreThoseWithDaysOfTasksInUse)
{
    SetSchedulePeriodCount(2);
    auto node = std::make_unique<TTrObj>();
    TSlList tasks;
    TSlObj *t = tasks.AddNew(true);
    t->Node = node.get();
    t->InUse = 1;
    TDtObj &p1 = *t->Sets[vsKonkai].Periods->FindPeriod(1, true);
    TDtObj &p2 = *t->Sets[vsKonkai].Periods->FindPeriod(2, true);
    p1.Selection = p2.Selection = 1;
    p1.Days = QStringLiteral("3");
    const auto marked = MarkedPeriods(MakeScheduleMode(0, 0), tasks);
    EXPECT_EQ(marked, std::vector<TDtObj *>{&p1}) << "period 2 has no days";
    SetSchedulePeriodCount(1);
}

} // namespace
