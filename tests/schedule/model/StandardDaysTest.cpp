// Standard work days: sub-items' daily quantities from the standard rows and their conditions,
// the tasks' first periods, the default rain and holiday rates and the required construction
// days.
#include "schedule/model/StandardDays.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/TaskTree.h"

#include "ZqTest.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>
#include <map>

using namespace zq;

namespace {

// The standard rows by productivity code; remembers what was asked.
struct FakeLookup : ISekouNichiLookup
{
    // The answers to give, by code. A code without an entry yields no rows, which is how the later
    // tests run without any standard data.
    std::map<QString, std::vector<TNichiSagyouRow>> rows;
    QStringList asked;
    std::vector<TNichiSagyouRow> Rows(const QString &code, const QString &key) override
    {
        // Logs each request as code@key, so a test can check the order of the requests as well as
        // the key passed along.
        asked << code + u'@' + key;
        auto it = rows.find(code);
        return it == rows.end() ? std::vector<TNichiSagyouRow>() : it->second;
    }
};

// Wraps the body in a document with one level 4 task and returns that task. The pointer belongs to
// the document, which must stay alive while it is used.
TXMLNode *Task(TXMLTag &doc, const QString &body)
{
    doc.LoadFromString(
        QStringLiteral("<ROOT><鏡ブロック><雨休率>0.7</雨休率></鏡ブロック><体系ブロック>"
                       "<体系><名称>掘削</名称><レベル>4</レベル>") +
        body + QStringLiteral("</体系></体系ブロック></ROOT>"));
    return TaskElements(doc).front();
}

// Without a unit quantity the amount is the task's quantity over the summed days: 50 / (3 + 2) =
// 10. With one, it is the unit quantity over the sub-item's days per unit: 10 / (2 / 4) = 20, or
// 10 / 3 = 3.333 for a task counted in days. Full-width and capital letters still match the unit,
// a different unit does not.
TEST(StandardDays, DailyAmountFromSubItems)
{
    const struct
    {
        const char *task;
        bool ok;
        const char *amount;
    } cases[] = {
        {"<単位>m3</単位><数量>50</数量><体系><単位>ｍ３</単位><施工日数>3</施工日数></体系>"
         "<体系><単位>M3</単位><施工日数>2</施工日数></体系>",
         true, "10"},
        {"<単位>m3</単位><数量>50</数量><体系><単位>m2</単位><施工日数>3</施工日数></体系>", false,
         ""},
        {"<単位>m3</単位><数量>50</数量><体系><単位>m3</単位></体系>", false, ""},
        {"<単位>m3</単位><単位数量>10</単位数量><体系><単位>m3</単位><数量>2</数量>"
         "<日当り施工量>4</日当り施工量><施工日数>1</施工日数></体系>",
         true, "20"},
        {"<単位>日</単位><単位数量>10</単位数量><体系><単位>日</単位><数量>3</数量>"
         "<施工日数>1</施工日数></体系>",
         true, "3.333"},
        {"<単位>m3</単位><単位数量>10</単位数量><体系><単位>m3</単位><数量>0</数量>"
         "<施工日数>1</施工日数></体系>",
         true, "0"},
    };
    for (const auto &c : cases) {
        TXMLTag doc;
        TXMLNode *task = Task(doc, QString::fromUtf8(c.task));
        // The amount is looked at only when the call succeeds. A zero quantity is a success with
        // amount 0, not a failure or a division by zero.
        Extended amount = -1;
        EXPECT_EQ(DailyAmountFromSubItems(doc, task, amount), c.ok) << c.task;
        if (c.ok) {
            EXPECT_EQ(FloatToPlainStr(amount), QString::fromLatin1(c.amount)) << c.task;
        }
    }
}

// Follows one task through DeriveStandardDays: row lookup, the days of its sub-items, the task's
// daily amount and its existing first period.
TEST(StandardDays, SubItemsTakeTheFirstRowWhoseConditionHolds)
{
    TXMLTag doc;
    TXMLNode *task = Task(
        doc,
        QStringLiteral(
            "<単位>m3</単位><数量>100</数量><単位数量>10</単位数量>"
            "<体系><レベル>6</レベル><単位>m3</単位><数量>5</数量><コード>D001</コード>"
            "<歩掛適用年月>20240401</歩掛適用年月><J条件><設問>J01</設問><回答>2</回答></J条件>"
            "<J条件><設問> </設問><回答>9</回答></J条件></体系>"
            "<体系><レベル>6</レベル><単位>m3</単位><数量>5</数量><コード>D002</コード>"
            "<日当り施工量>7</日当り施工量><施工日数>9</施工日数></体系>"
            "<工程履歴 番号=\"0\"><期間 "
            "番号=\"1\"><開始>3</開始><日数>0</日数></期間></工程履歴>"));
    FakeLookup lookup;
    // The answer to J01 is 2, so the second row wins with 25. The row with an empty condition
    // comes later and is not reached, since the first match decides.
    lookup.rows[QStringLiteral("D001")] = {
        {QStringLiteral("J01=1"), 5}, {QStringLiteral("J01=2"), 25}, {QString(), 3}};
    // Neither row applies: this sub-item has no answers, and the other condition cannot be parsed.
    // A malformed condition therefore counts as not met instead of stopping the run.
    lookup.rows[QStringLiteral("D002")] = {{QStringLiteral("J01=1"), 5}, {QStringLiteral("(("), 6}};
    DeriveStandardDays(doc, lookup);
    // The key is the sub-item's year and month of application; without one the request still goes
    // out, with an empty key.
    EXPECT_EQ(lookup.asked,
              QStringList({QStringLiteral("D001@20240401"), QStringLiteral("D002@")}));
    const std::vector<TXMLNode *> subs = [&] {
        std::vector<TXMLNode *> out;
        for (TXMLNode *e = doc.GetNode(task, {sched::kTreeNode}); e; e = doc.NextNode(e))
            out.push_back(e);
        return out;
    }();
    EXPECT_EQ(doc.ReadString(subs[0], QStringLiteral("日当り施工量")), QStringLiteral("25"));
    // (100 / 10) x 5 / 25
    EXPECT_EQ(doc.ReadString(subs[0], QStringLiteral("施工日数")), QStringLiteral("2"));
    // The old values of 7 and 9 are removed when no row applies, so outdated days cannot enter the
    // task's total.
    EXPECT_EQ(doc.FindNode(subs[1], {QStringLiteral("日当り施工量")}), nullptr);
    EXPECT_EQ(doc.FindNode(subs[1], {QStringLiteral("施工日数")}), nullptr);
    // The task's only sub-item with days gives its daily quantity; the period keeps its start
    // and takes the sub-items' days for its empty ones.
    TXMLNode *history = FindKindNode(0, doc, task, 0, false);
    TXMLNode *daily = doc.FindNode(history, {sched::kDailyAmount});
    // The task's 100 m3 over the 2 days just derived gives 50. The V attribute keeps the derived
    // standard beside the value in use.
    EXPECT_EQ(doc.ReadAttrString(daily, QStringLiteral("V")), QStringLiteral("50"));
    EXPECT_EQ(doc.ReadString(daily, QString()), QStringLiteral("50"));
    TXMLNode *period = doc.FindNode(history, {sched::kPeriod});
    EXPECT_EQ(doc.ReadString(period, sched::kStart), QStringLiteral("3"));
    EXPECT_EQ(doc.ReadAttrString(doc.FindNode(period, {sched::kStart}), QStringLiteral("V")),
              QStringLiteral("3"));
    EXPECT_EQ(doc.ReadString(period, sched::kDays), QStringLiteral("2"));
    // The period already existed, so no crew number is added to it; a newly made one gets 1, as
    // the next test shows.
    EXPECT_EQ(doc.FindNode(period, {sched::kCrews}), nullptr);
}

// The days are the quantity over the daily amount, 100 / 30 = 3.33 to two decimals, unless the
// history has standard days, which win. The preparation task, with a daily amount of 0, gets a
// period without days.
TEST(StandardDays, ANewFirstPeriodComesFromTheDailyQuantity)
{
    const struct
    {
        const char *name, *history;
        const char *start, *x, *days;
    } cases[] = {
        {"掘削", "<日当り作業量>30</日当り作業量>", "1", "1", "3.33"},
        {"掘削", "<日当り作業量>30</日当り作業量><標準作業日数>6</標準作業日数>", "1", "1", "6"},
        {"準備工", "<日当り作業量>0</日当り作業量>", "1", "", ""},
    };
    for (const auto &c : cases) {
        TXMLTag doc;
        doc.LoadFromString(
            QStringLiteral("<ROOT><体系ブロック><体系><名称>%1</名称><レベル>4</レベル>"
                           "<数量>100</数量><工程履歴>%2</工程履歴></体系></体系ブロック>"
                           "</ROOT>")
                .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.history)));
        FakeLookup lookup;
        DeriveStandardDays(doc, lookup);
        TXMLNode *task = TaskElements(doc).front();
        TXMLNode *history = FindKindNode(0, doc, task, 0, false);
        ASSERT_NE(history, nullptr) << c.name;
        TXMLNode *period = doc.FindNode(history, {sched::kPeriod});
        TXMLNode *start = doc.FindNode(period, {sched::kStart});
        EXPECT_EQ(doc.ReadString(start, QString()), QString::fromUtf8(c.start));
        // The excavation's start carries the X attribute, while the preparation's does not,
        // although both begin on day 1.
        EXPECT_EQ(doc.ReadAttrString(start, QStringLiteral("X")), QString::fromUtf8(c.x));
        EXPECT_EQ(doc.ReadString(period, sched::kDays), QString::fromUtf8(c.days)) << c.history;
        EXPECT_EQ(doc.ReadString(period, sched::kCrews), QStringLiteral("1"));
        // No sub-items: no standard daily quantity.
        EXPECT_EQ(doc.FindAttr(doc.FindNode(history, {sched::kDailyAmount}), QStringLiteral("V")),
                  nullptr);
    }
}

TEST(StandardDays, RainRatesAndRequiredDays)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral(
        "<ROOT><鏡ブロック><雨休率>0.7</雨休率><対象工事区分><A>0.5</A><b>0.35</b></対象工事区分>"
        "</鏡ブロック><体系ブロック><体系><名称>準備工</名称><レベル>4</レベル></体系>"
        "<体系><名称>掘削</名称><レベル>4</レベル></体系>"
        "<体系><名称>盛土</名称><レベル>4</レベル><工程履歴><雨休率>0.2</雨休率></工程履歴></体系>"
        "<体系><名称>後片付け工</名称><レベル>4</レベル></体系></体系ブロック></ROOT>"));
    // Fills in the project's rate of 0.7 only where a task has none: the 0.2 already entered
    // stays, and both chains get 0 whatever the project says.
    ApplyRainRateDefaults(doc);
    QStringList rates;
    for (TXMLNode *task : TaskElements(doc))
        rates << doc.ReadString(FindKindNode(0, doc, task, 0, false), QStringLiteral("雨休率"));
    EXPECT_EQ(rates, QStringList({QStringLiteral("0"), QStringLiteral("0.7"), QStringLiteral("0.2"),
                                  QStringLiteral("0")}));

    // The days are A times the amount to the power b: 50000000 to the power 0.35 is about 495, and
    // half of that, about 247.5, comes out as 248.
    const int required = RequiredDays(doc, Extended(50000000));
    EXPECT_EQ(required, 248);
    EXPECT_EQ(PeriodVerdict(220, required).Text, QStringLiteral("工期不十分"));
    EXPECT_TRUE(PeriodVerdict(220, required).Short);
    // 230 is still under the required 248 yet passes, while 220 does not, so the verdict allows
    // some shortfall before calling the period too short.
    EXPECT_EQ(PeriodVerdict(230, required).Text, QStringLiteral("－"));
    EXPECT_FALSE(PeriodVerdict(230, required).Short);
    // A requirement of 0 means it could not be worked out, and the verdict is then left blank.
    // That is what RequiredDays returns below for a document without the two factors.
    EXPECT_EQ(PeriodVerdict(230, 0).Text, QString());
    TXMLTag none;
    none.ForceRoot();
    EXPECT_EQ(RequiredDays(none, Extended(50000000)), 0);
}

} // namespace
