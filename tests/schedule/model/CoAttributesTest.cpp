// The project attributes of a schedule: read from and stored into its document, the day count
// of the construction period, and a changed rate passed on to all or to the matching tasks.
#include "schedule/model/CoAttributes.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "schedule/model/TaskTree.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Both ends of a period count as days, so PeriodEndForDays is the inverse of PeriodDayCount: ten
// days from April 1 end on April 10, not April 11.
TEST(CoAttributesTest, DayCountAndEndDate)
{
    EXPECT_EQ(PeriodDayCount(QStringLiteral("2024/04/01"), QStringLiteral("2024/04/30")), 30);
    EXPECT_EQ(PeriodEndForDays(QStringLiteral("2024/04/01"), 10), QStringLiteral("2024/04/10"));
    // An end before the start counts negative (and the dialog blanks the field).
    EXPECT_EQ(PeriodDayCount(QStringLiteral("2024/04/10"), QStringLiteral("2024/04/01")), -10);
    // An unreadable date gives a result that tests false, which keeps it apart from a reversed
    // period, whose -10 is still a value.
    EXPECT_FALSE(PeriodDayCount(QStringLiteral("2024/04/01"), QStringLiteral("あ")));
    EXPECT_EQ(PeriodEndForDays(QString(), 10), QString());
    EXPECT_EQ(AttributeDateText(QStringLiteral("2024/4/1")), QStringLiteral("2024/04/01"));
    EXPECT_EQ(AttributeRateText(QStringLiteral("-1")), QStringLiteral("0.00"));
    // Rates are rounded half up to two decimals, unlike the correction values of the entry
    // dialogs, which are cut. AttributeWholeText rounds the same way, so 1234567.5 becomes
    // 1,234,568.
    EXPECT_EQ(AttributeRateText(QStringLiteral("0.845")), QStringLiteral("0.85"));
    EXPECT_EQ(AttributeWholeText(QStringLiteral("1234567.5")), QStringLiteral("1,234,568"));
}

// Gives each test a document with a header block and three level 4 tasks, plus a task list whose
// entries point at the elements of that same document. A test can therefore check what
// StoreAttributes does to the document and to the list.
class CoAttributesDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 当初 attributes hold the comparison values beside the current ones. There is no 開始日,
        // so loading has to fill in the start, and the 5 days of 準備工 are the source of the
        // preparation days.
        doc.LoadFromString(QStringLiteral(
            "<ROOT><鏡ブロック><工事名>道路改良</工事名><工期自>20240401</工期自>"
            "<工期至 当初=\"20240331\">20240930</工期至><直接工事費 当初=\"500000\">1000000"
            "</直接工事費><変更回数>1</変更回数><雨休率>1.5</雨休率></鏡ブロック>"
            "<体系ブロック><体系><名称>準備工</名称><レベル>4</レベル><施工日数>5</施工日数></体系>"
            "<体系><名称>掘削</名称><レベル>4</レベル></体系>"
            "<体系><名称>盛土</名称><レベル>4</レベル></体系></体系ブロック></ROOT>"));
        std::vector<TXMLNode *> elements = TaskElements(doc);
        for (TXMLNode *e : elements) {
            TSlObj *t = tasks.AddNew(true);
            // The task keeps a bare pointer while the vector owns the record. Growth of the vector
            // moves the owning pointers but not the records, so addresses handed out earlier stay
            // valid.
            nodes.push_back(NewTrObj(4));
            t->Node = nodes.back().get();
            t->InUse = 1;
            t->Element = e;
            t->Sets[vsKonkai].RainRate = QStringLiteral("1.5");
        }
        // With one task at a different rate, passing a change on to matching tasks gives another
        // result than passing it on to all.
        tasks[2]->Sets[vsKonkai].RainRate = QStringLiteral("1.2");
    }
    TXMLNode *Mirror() { return doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")}); }

    // Members are destroyed in reverse order, so the task list goes before the records and the
    // document its entries point into.
    TXMLTag doc;
    std::vector<std::unique_ptr<TTrObj>> nodes;
    TSlList tasks;
    const TCoScheduleMode mode = MakeScheduleMode(1, 2); // 当初 compared
};

TEST_F(CoAttributesDocTest, LoadedWithTheComparisonAndStoredKeepingIt)
{
    TCoAttributes f = LoadAttributes(mode, doc);
    EXPECT_EQ(f.KokiStt, QStringLiteral("2024/04/01"));
    EXPECT_EQ(f.KokiEnd2, QStringLiteral("2024/09/30"));
    EXPECT_EQ(f.KokiEnd1, QStringLiteral("2024/03/31"));
    EXPECT_EQ(f.Kojihi, QStringLiteral("1,000,000"));
    EXPECT_EQ(f.KojihiZenk, 500000);
    EXPECT_EQ(f.ChangeCount, 1);
    EXPECT_EQ(f.KoteiStt, QStringLiteral("2024/04/01")) << "blank start: the period's start";
    EXPECT_EQ(f.Ukyu, QStringLiteral("1.50"));
    // The preparation days come from the 施工日数 of the task 準備工, not from the header block.
    EXPECT_EQ(f.Junbi, QStringLiteral("5"));

    f.KokiEnd2 = QStringLiteral("2024/10/31");
    f.Junbi = QStringLiteral("7");
    // Of these numbers, the 6 is the one read back below as 準備.
    TTAbItem category{QStringLiteral("道路改良"), 1.5L, 2, 6, 4};
    StoreAttributes(mode, doc, f, &category, TRatePropagation::None, QString(), &tasks);
    EXPECT_EQ(doc.ReadString(Mirror(), QStringLiteral("工期至")), QStringLiteral("20241031"));
    TXMLNode *end = doc.FindNode(Mirror(), {QStringLiteral("工期至")});
    // Storing a new end replaces the element's text but leaves its attribute, otherwise the
    // comparison date would be lost with the first save.
    EXPECT_EQ(doc.ReadAttrString(end, QStringLiteral("当初")), QStringLiteral("20240331"));
    // The start that loading derived from the period is now written out as an element of its own.
    EXPECT_EQ(doc.ReadString(Mirror(), QStringLiteral("開始日")), QStringLiteral("20240401"));
    EXPECT_EQ(doc.ReadString(Mirror(), QStringLiteral("直接工事費")), QStringLiteral("1000000"));
    TXMLNode *c = doc.FindNode(Mirror(), {QStringLiteral("対象工事区分")});
    EXPECT_EQ(doc.ReadString(c, QStringLiteral("名称")), QStringLiteral("道路改良"));
    EXPECT_EQ(doc.ReadString(c, QStringLiteral("準備")), QStringLiteral("6"));
    TXMLNode *prep = FindTaskNodes(doc, QStringLiteral("準備工"), 4, nullptr);
    EXPECT_EQ(doc.ReadString(prep, QStringLiteral("施工日数")), QStringLiteral("7"));
    // The preparation days are stored in two places, in the task itself and in its edit kind node,
    // and both must show the 7.
    EXPECT_EQ(
        doc.ReadString(FindEditKindNode(mode, doc, prep, 0, false), QStringLiteral("標準作業日数")),
        QStringLiteral("7"));
    // Without a work class the element goes.
    StoreAttributes(mode, doc, f, nullptr, TRatePropagation::None, QString(), &tasks);
    EXPECT_EQ(doc.FindNode(Mirror(), {QStringLiteral("対象工事区分")}), nullptr);
}

TEST_F(CoAttributesDocTest, AChangedRateReachesAllOrTheMatchingTasksButNeverThePreparation)
{
    // Reads the rates from the task list at each call. The list isn't reset between the three
    // stores below, so each expectation builds on the one before.
    const auto rates = [this] {
        QStringList r;
        for (int i = 0; i < tasks.Count(); ++i)
            r << tasks[i]->Sets[vsKonkai].RainRate;
        return r;
    };
    TCoAttributes f = LoadAttributes(mode, doc);
    f.Ukyu = QStringLiteral("1.70");
    StoreAttributes(mode, doc, f, nullptr, TRatePropagation::None, QStringLiteral("1.50"), &tasks);
    EXPECT_EQ(rates(), QStringList({"1.5", "1.5", "1.2"})) << "only the header rate";
    // The header drops the trailing zero, while the tasks below receive the text 1.70 as it was
    // entered.
    EXPECT_EQ(doc.ReadString(Mirror(), QStringLiteral("雨休率")), QStringLiteral("1.7"));
    // The old rate is compared as a number, since 1.50 matches the 1.5 of the second task. The
    // first task has 1.5 too but is 準備工 and keeps it; the third differs with 1.2.
    StoreAttributes(mode, doc, f, nullptr, TRatePropagation::Matching, QStringLiteral("1.50"),
                    &tasks);
    EXPECT_EQ(rates(), QStringList({"1.5", "1.70", "1.2"}));
    StoreAttributes(mode, doc, f, nullptr, TRatePropagation::All, QStringLiteral("1.50"), &tasks);
    EXPECT_EQ(rates(), QStringList({"1.5", "1.70", "1.70"}));
}

} // namespace
