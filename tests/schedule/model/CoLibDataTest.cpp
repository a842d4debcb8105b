// Schedule modes and value kinds, and how value sets and the history list go into the schedule
// document and come back.
#include "schedule/model/CoLibData.h"

#include "ZqTest.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// These tests check how a schedule mode picks the value set to edit and the one to compare with,
// and how value sets and the history list survive a trip through the XML document. Mode tests work
// on plain records. The value set tests build a small task element with TaskDoc, read it with
// ReadValueSet and check the record, or write first and read back into a fresh record. The number
// of periods is process-wide state that reading depends on, so a test that needs more than one
// holds a PeriodCount, whose destructor puts it back to 1 even when an ASSERT leaves the test
// early.
struct PeriodCount
{
    explicit PeriodCount(int n) { SetSchedulePeriodCount(n); }
    ~PeriodCount() { SetSchedulePeriodCount(1); }
};

TEST(ScheduleMode, ChoosesTheEditedAndTheComparedKind)
{
    // The revision matters only in some rows. Mode 0 compares with vkKonkai at revision 0 and with
    // vkTousho at revision 2, and mode 3 changes in the same way, while mode 4 at revision 1 still
    // compares with vkKonkai. An empty caption goes with each row that compares with vkKonkai.
    const struct
    {
        int mode, revision;
        bool plan, implementation, actual;
        int edit, compare;
        const char *caption;
    } cases[] = {
        {0, 0, true, false, false, vkKonkai, vkKonkai, ""},
        {0, 2, true, false, false, vkKonkai, vkTousho, "当初"},
        {1, 0, true, false, false, vkKonkai, vkZenkai, "前回"},
        {2, 1, true, false, false, vkKonkai, vkTousho, "当初"},
        {3, 0, false, true, false, vkJissi, vkKonkai, ""},
        {3, 1, false, true, false, vkJissi, vkTousho, "当初"},
        {4, 1, false, false, true, vkJisseki, vkKonkai, ""},
        {5, 1, false, false, true, vkJisseki, vkTousho, "当初"},
        {6, 0, false, false, true, vkJisseki, vkJissi, "実施"},
    };
    for (const auto &c : cases) {
        // MakeScheduleMode takes the revision first and the mode second, the reverse of the
        // table's columns. Both are integers, so swapping them would still compile.
        const TCoScheduleMode m = MakeScheduleMode(c.revision, c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " revision " << c.revision);
        EXPECT_EQ(IsPlanMode(m), c.plan);
        EXPECT_EQ(IsImplementationMode(m), c.implementation);
        EXPECT_EQ(IsActualMode(m), c.actual);
        EXPECT_EQ(EditKindOf(m), c.edit);
        EXPECT_EQ(CompareKindOf(m), c.compare);
        EXPECT_EQ(CompareCaption(m), QString::fromUtf8(c.caption));
    }
    // Bit 0x80 on top of a kind must not change its caption: 3 | 0x80 is 131 and still reads as
    // kind 3.
    EXPECT_EQ(ValueKindCaption(3 | 0x80), QStringLiteral("実施"));
    EXPECT_EQ(ValueKindCaption(4), QStringLiteral("実績"));
    // 5 is one past the last kind that has a caption, and gives an empty string instead of
    // failing.
    EXPECT_EQ(ValueKindCaption(5), QString());
}

TEST(ScheduleMode, KindsMapToTheTasksValueSets)
{
    TSlObj task;
    // Kind 9 is not one of the named kinds. It falls back to the vsKonkai set, so a caller gets a
    // usable reference for it too.
    const struct
    {
        int kind;
        int set;
    } cases[] = {{vkKonkai, vsKonkai}, {vkTousho, vsTousho},   {vkZenkai, vsZenkai},
                 {vkJissi, vsJissi},   {vkJisseki, vsJisseki}, {9, vsKonkai}};
    // Addresses are compared, not contents: the function has to return the set inside the task
    // itself, so that an edit through the reference changes the task.
    for (const auto &c : cases)
        EXPECT_EQ(&ValueSetOfKind(c.kind, task), &task.Sets[size_t(c.set)]) << c.kind;
    // Mode 4 edits vkJisseki, and mode 6 compares with vkJissi, so the two calls must land in
    // different sets of the same task.
    EXPECT_EQ(&TaskKindData(MakeScheduleMode(1, 4), task), &task.Sets[vsJisseki]);
    EXPECT_EQ(&CompareKindData(MakeScheduleMode(1, 6), task), &task.Sets[vsJissi]);
}

TEST(ScheduleMode, CompareDisplayTextShowsOnlyDifferences)
{
    const TCoScheduleMode plan = MakeScheduleMode(1, 0);
    const TCoScheduleMode actual = MakeScheduleMode(1, 5);
    // In a plan mode the difference between 3 and 4 alone shows nothing; the flag has to be set as
    // well. In the actual mode below, a difference is enough with the flag off.
    EXPECT_EQ(CompareDisplayText(plan, false, QStringLiteral("3"), QStringLiteral("4")), QString());
    EXPECT_EQ(CompareDisplayText(plan, true, QStringLiteral("3"), QStringLiteral("4")),
              QStringLiteral("3"));
    EXPECT_EQ(CompareDisplayText(actual, false, QStringLiteral("3"), QStringLiteral("3")),
              QString());
    // An empty compare text against a filled one is a difference too. It is shown as "-", since an
    // empty result already means that there is nothing to show.
    EXPECT_EQ(CompareDisplayText(actual, false, QString(), QStringLiteral("3")),
              QStringLiteral("-"));
    EXPECT_EQ(CompareDisplayText(actual, false, QStringLiteral("3"), QString()),
              QStringLiteral("3"));
}

TEST(ScheduleMode, ClosureAndWeatherDaysDecideThePeriodsRainDays)
{
    TTlObj set;
    TDtObj period;
    // Rain and RainSet get different numbers so that the result tells which of the two was used.
    // Rain applies while the set has neither closure nor weather days, RainSet once it has them.
    period.Rain = QStringLiteral("4");
    period.RainSet = QStringLiteral("6");
    EXPECT_EQ(PeriodRainDays(set, period), QStringLiteral("4"));
    set.SiteClosure = QStringLiteral("1.6");
    set.Weather = QStringLiteral("2.7");
    // The two texts are added before the fraction goes: 1.6 + 2.7 = 4.3 gives 4. Rounding each
    // first would give 2 + 3 = 5, and cutting each first 1 + 2 = 3.
    EXPECT_EQ(ClosureWeatherDays(set, false), 4);
    EXPECT_EQ(PeriodRainDays(set, period), QStringLiteral("6"));
    set.SiteClosure = QStringLiteral("0");
    set.Weather = QStringLiteral("0.0");
    // With true the call also changes its argument: texts that amount to zero, whether "0" or
    // "0.0", are emptied in the set. An empty text is what makes PeriodRainDays use Rain, as in
    // the first check.
    EXPECT_EQ(ClosureWeatherDays(set, true), 0);
    EXPECT_EQ(set.SiteClosure, QString());
    EXPECT_EQ(set.Weather, QString());
}

TEST(ScheduleMode, KindElementsAndTheirValues)
{
    TXMLTag doc;
    // One quantity element carries all the kinds: its text is the current value and the attributes
    // hold the others. Each has its own number, 9 down to 5, so a wrong choice shows up in the
    // result.
    doc.LoadFromString(
        QStringLiteral("<ROOT><体系><数量 当初=\"8\" 前回=\"7\" 実施=\"6\" 実績=\"5\">9</数量>"
                       "<工程履歴 番号=\"2\"/><工程履歴/><工程当初/></体系></ROOT>"));
    TXMLNode *task = doc.FindNode(doc.FindRoot(), {sched::kTreeNode});
    TXMLNode *quantity = doc.FindNode(task, {sched::kQuantity});
    // Compare follows the same choice as CompareKindOf, for example mode 3 at revision 1 reads 当初
    // and gives 8. Actual is the element's text, 9, for modes 0 and 1, and the 実績 attribute, 5,
    // for modes 3 to 6. Mode 5 at revision 0 has no first plan to compare with and falls back to
    // the text.
    const struct
    {
        int mode, revision;
        double compare, actual;
    } cases[] = {{0, 0, 9, 9}, {0, 1, 8, 9}, {1, 1, 7, 9}, {3, 1, 8, 5},
                 {4, 1, 9, 5}, {6, 0, 6, 5}, {5, 0, 9, 5}};
    for (const auto &c : cases) {
        const TCoScheduleMode m = MakeScheduleMode(c.revision, c.mode);
        EXPECT_EQ(double(ReadCompareValue(m, doc, quantity)), c.compare) << c.mode;
        EXPECT_EQ(double(ReadActualValue(m, doc, quantity)), c.actual) << c.mode;
    }
    // The history element without 番号 stands for the current data.
    EXPECT_EQ(FindKindNode(0, doc, task, 0, false),
              doc.GetNode(task, {sched::kHistory})->NextSibling());
    EXPECT_EQ(doc.ReadAttrInteger(FindKindNode(0, doc, task, 2, false), sched::kNumber), 2);
    // The last argument decides what happens on a miss: false gives null and leaves the document
    // as it was, true adds the element and gives it the number asked for.
    EXPECT_EQ(FindKindNode(0, doc, task, 3, false), nullptr);
    TXMLNode *made = FindKindNode(0, doc, task, 3, true);
    EXPECT_EQ(doc.ReadAttrInteger(made, sched::kNumber), 3);
    // For kind 1 the element name alone identifies the element; this one has no 番号 and is still
    // found.
    EXPECT_EQ(FindKindNode(1, doc, task, 0, false),
              doc.FindNode(task, {QStringLiteral("工程当初")}));
    // Mode 4 edits vkJisseki, for which the document has no element yet. The lookup gives null
    // until it is repeated with true, and then the element is made under the name of that kind.
    EXPECT_EQ(FindEditKindNode(MakeScheduleMode(0, 4), doc, task, 0, false), nullptr);
    TXMLNode *actual = FindEditKindNode(MakeScheduleMode(0, 4), doc, task, 0, true);
    EXPECT_EQ(actual->NodeName(), QStringLiteral("工程実績"));
}

// A task element of level 4 with its unit, quantity and sub-items.
struct TaskDoc
{
    TXMLTag doc;
    TXMLNode *task = nullptr;
    TSlObj rec;
    std::unique_ptr<TTrObj> node = NewTrObj(4);
    explicit TaskDoc(const QString &body)
    {
        doc.LoadFromString(QStringLiteral("<ROOT><体系><レベル>4</レベル>") + body +
                           QStringLiteral("</体系></ROOT>"));
        task = doc.FindNode(doc.FindRoot(), {sched::kTreeNode});
        node->TrTani = doc.ReadString(task, sched::kUnit);
        // The record reaches its tree node through a plain pointer and does not keep it alive; the
        // unique_ptr above owns the node. Tests that share rec.Node with other records therefore
        // need this TaskDoc to stay in scope.
        rec.Node = node.get();
        for (TTlObj &set : rec.Sets)
            ResetValueSet(set, &rec, true);
    }
    // Reads one kind from the document into the record's own set and returns a reference to it, so
    // a second Read of the same kind overwrites what an earlier reference shows. The kind element
    // is looked up without creating it. In a document that lacks it, ReadValueSet gets null and
    // still delivers the values kept directly under the task, such as the quantity.
    TTlObj &Read(int kind, bool preparation = false)
    {
        TTlObj &set = ValueSetOfKind(kind, rec);
        ReadValueSet(doc, task, FindKindNode(kind == 0 ? 0 : kind, doc, task, 0, false), kind, set,
                     rec, preparation);
        return set;
    }
};

TEST(ValueSet, QuantityOfALumpSumTaskIsOne)
{
    // With the unit 式 a quantity other than zero is read as 1, so 2.5 becomes 1, but 0 and an
    // empty text stay as they are. With another unit the number is kept and only its trailing
    // zeros go: 2.50 becomes 2.5.
    const struct
    {
        const char *unit, *quantity, *read;
    } cases[] = {{"式", "2.5", "1"}, {"式", "0", "0"}, {"m3", "2.50", "2.5"}, {"式", "", ""}};
    for (const auto &c : cases) {
        // The marker %2 stands twice in the pattern and arg fills both places, so the attribute 当初
        // and the text get the same quantity, and both kinds are tested against one expected
        // value.
        TaskDoc t(QStringLiteral("<単位>%1</単位><数量 当初=\"%2\">%2</数量>")
                      .arg(QString::fromUtf8(c.unit), QString::fromUtf8(c.quantity)));
        EXPECT_EQ(t.Read(vkKonkai).Quantity, QString::fromUtf8(c.read)) << c.unit << c.quantity;
        EXPECT_EQ(t.Read(vkTousho).Quantity, QString::fromUtf8(c.read));
    }
}

TEST(ValueSet, SubItemsGiveTheStandardDaysOnlyWhenTheyFit)
{
    // A flag of 0 goes with sub-items that fit: their unit equals the task's, where the full-width
    // ｍ and the capital M both match m, and they state a daily amount. The days are summed before
    // rounding: 1.234 + 2.001 = 3.235 gives 3.24, while rounding each first would give 1.23 + 2.00
    // = 3.23. In the third case the daily amount is missing, so the flag is 1 although the day is
    // still counted.
    const struct
    {
        const char *subItems;
        int flag;
        const char *days;
    } cases[] = {
        {"", 1, "0"},
        {"<体系><単位>ｍ</単位><日当り施工量>5</日当り施工量><施工日数>1.234</施工日数></体系>"
         "<体系><単位>M</単位><日当り施工量>2</日当り施工量><施工日数>2.001</施工日数></体系>",
         0, "3.24"},
        {"<体系><単位>m</単位><施工日数>1</施工日数></体系>", 1, "1"},
        {"<体系><単位>m2</単位><日当り施工量>5</日当り施工量></体系>", 1, "0"},
    };
    for (const auto &c : cases) {
        TaskDoc t(QStringLiteral("<単位>m</単位>") + QString::fromUtf8(c.subItems));
        const TTlObj &set = t.Read(vkKonkai);
        EXPECT_EQ(set.SubItemFlag, c.flag) << c.subItems;
        EXPECT_EQ(set.SubItemDays, QString::fromUtf8(c.days)) << c.subItems;
        // When NormalTask is 0 the flag is 0 whatever the sub-items are, including the cases that
        // gave 1 just before.
        t.rec.NormalTask = 0;
        EXPECT_EQ(t.Read(vkKonkai).SubItemFlag, 0);
    }
}

TEST(ValueSet, PeriodsOutsideThePeriodCountAndActualRainAreLeftOut)
{
    PeriodCount count(2);
    // Of the four periods only number 2 lies in the range 1 to 2 set by the guard. Number 0, the
    // one without a number and number 3 are dropped without an error. The start text 5 differs
    // from its V and X attributes, and the rain text 3 from its N attribute, so each field shows
    // where it came from.
    const QString kind = QStringLiteral(
        "<雨休率>0.7</雨休率><期間 番号=\"0\"><開始>9</開始></期間><期間><開始>9</開始></期間>"
        "<期間 番号=\"3\"><開始>9</開始></期間>"
        "<期間 番号=\"2\"><開始 V=\"*\" X=\"1\">5</開始><雨休 N=\"2\">3</雨休></期間>");
    // Both kind elements get identical children, so any difference between the two reads comes
    // from the kind alone.
    TaskDoc t(QStringLiteral("<単位>m</単位><工程履歴>") + kind +
              QStringLiteral("</工程履歴><工程実績>") + kind + QStringLiteral("</工程実績>"));
    const TTlObj &current = t.Read(vkKonkai);
    EXPECT_EQ(current.RainRate, QStringLiteral("0.7"));
    // One period in the list means that it is found at index 0 although its number is 2: list
    // positions and period numbers are not the same thing.
    ASSERT_EQ(current.Periods->Count(), 1);
    const TDtObj &p = *current.Periods->GetItem(0);
    EXPECT_EQ(p.Number, 2);
    EXPECT_EQ(p.Start, QStringLiteral("5"));
    EXPECT_EQ(p.EffStart, QStringLiteral("5"));
    EXPECT_EQ(p.LinkStart, 1);
    EXPECT_EQ(p.Rain, QStringLiteral("3"));
    EXPECT_EQ(p.RainSet, QStringLiteral("2"));
    // For the actual kind the rain rate, the rain days and the rain setting all stay empty,
    // although the document holds 0.7, 3 and 2 for them.
    const TTlObj &actual = t.Read(vkJisseki);
    EXPECT_EQ(actual.RainRate, QString());
    EXPECT_EQ(actual.Periods->GetItem(0)->Rain, QString());
    EXPECT_EQ(actual.Periods->GetItem(0)->RainSet, QString());
    // The preparation work is never placed after itself.
    TaskDoc prep(QStringLiteral("<単位>式</単位><工程履歴>") + kind +
                 QStringLiteral("</工程履歴>"));
    const TDtObj &first = *prep.Read(vkKonkai, true).Periods->GetItem(0);
    // The same start element with X="1" gave LinkStart 1 for the normal task above. Read as
    // preparation work it gives 0, while the standard start from V is still taken over.
    EXPECT_EQ(first.LinkStart, 0);
    EXPECT_EQ(first.StdStart, QStringLiteral("*"));
}

TEST(ValueSet, WriteThenReadGivesTheSameValues)
{
    PeriodCount count(3);
    // The quantity element exists beforehand with an attribute of another kind. Writing has to
    // replace its text and leave 当初 alone, or saving the current plan would lose the first one.
    TaskDoc t(QStringLiteral("<単位>m</単位><数量 当初=\"4\">0</数量>"));
    TTlObj &set = t.rec.Sets[vsKonkai];
    set.Quantity = QStringLiteral("12.50");
    set.Amount = QStringLiteral("1200");
    set.DailyAmount = QStringLiteral("3");
    set.StdDays = QStringLiteral("4");
    set.RainTotal = QStringLiteral("2");
    set.DaysLeft = QStringLiteral("1");
    set.RainRate = QStringLiteral("0.7");
    set.Holiday = QStringLiteral("0");
    // The middle entry is empty on purpose: it has to come back as the second one, without the
    // third moving up.
    set.Usage = {QStringLiteral("1"), QString(), QStringLiteral("3")};
    set.Remarks = QStringLiteral("一行目\r\n二行目");
    // The pointer is used until the end of the test, after period 3 has been added, so the list
    // must not move its periods when it grows.
    TDtObj *own = set.Periods->FindPeriod(1, true);
    own->Start = QStringLiteral("3");
    own->StdStart = QStringLiteral("1");
    own->Days = QStringLiteral("4.5");
    own->Crews = QStringLiteral("2");
    own->Priority = 1;
    // LinkPoint 0, and AllSettings 0 further down, differ from what an untouched period holds.
    // With the defaults, a value lost in writing would go unnoticed.
    own->LinkPoint = 0;
    own->LinkDay = 3;
    own->Links.AddLink(20, 1);
    own->Successors.AddLink(30, 2);
    own->AllSettings = 0;
    own->Restdays.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("10"), QString(), true);
    own->Holidays.AddItem(QStringLiteral("盆"), 8, 13, 8, 15, 2016, 9999, false, true);
    // Number 2 is skipped on purpose to see how a gap between periods is written.
    TDtObj *shared = set.Periods->FindPeriod(3, true);
    shared->Start = QStringLiteral("10");

    // The document has no history element yet, so it must be created here; WriteValueSet is handed
    // the element that it fills.
    TXMLNode *kindElement = FindKindNode(0, t.doc, t.task, 0, true);
    WriteValueSet(t.doc, t.task, kindElement, set, t.rec);
    EXPECT_EQ(t.doc.ReadString(t.task, sched::kQuantity), QStringLiteral("12.5"));
    EXPECT_EQ(
        t.doc.ReadAttrString(t.doc.FindNode(t.task, {sched::kQuantity}), QStringLiteral("当初")),
        QStringLiteral("4"));
    // One element is written for each number up to the last period, so the position matches the
    // number: 1 is filled, 2 is empty and 3 is filled.
    EXPECT_EQ(t.doc.CountNodes(kindElement, sched::kPeriod), 3);
    TXMLNode *second = t.doc.NextNode(t.doc.GetNode(kindElement, {sched::kPeriod}));
    EXPECT_FALSE(second->HasChildNodes()); // no period 2: left empty
    TXMLNode *third = t.doc.NextNode(second);
    // Values at their default are left out of the document. Period 3 has AllSettings 1 and no rest
    // days, and reading takes the missing elements as exactly that.
    EXPECT_EQ(t.doc.FindNode(third, {QStringLiteral("全設定")}), nullptr);
    EXPECT_EQ(t.doc.FindNode(third, {QStringLiteral("制限制約")}), nullptr);

    // A second record is filled from the document, so the comparison below cannot pass on values
    // that were merely still in memory.
    TSlObj back;
    back.Node = t.rec.Node;
    ResetValueSet(back.Sets[0], &back, true);
    ReadValueSet(t.doc, t.task, kindElement, vkKonkai, back.Sets[0], back, false);
    const TTlObj &r = back.Sets[0];
    // The written quantity was 12.50 and comes back as 12.5, hence the one character taken off the
    // expected text. The other texts must match exactly, including the CR LF in the remarks.
    EXPECT_EQ(QStringList({r.Quantity, r.Amount, r.DailyAmount, r.StdDays, r.RainTotal, r.DaysLeft,
                           r.RainRate, r.Holiday, r.Usage[0], r.Usage[1], r.Usage[2], r.Remarks}),
              QStringList({set.Quantity.chopped(1), set.Amount, set.DailyAmount, set.StdDays,
                           set.RainTotal, set.DaysLeft, set.RainRate, set.Holiday, set.Usage[0],
                           set.Usage[1], set.Usage[2], set.Remarks}));
    // The empty element in the middle produces no period, so the list holds numbers 1 and 3 at the
    // indexes 0 and 1.
    ASSERT_EQ(r.Periods->Count(), 2);
    const TDtObj &p = *r.Periods->GetItem(0);
    EXPECT_EQ(QStringList({p.Start, p.StdStart, p.Days, p.Crews}),
              QStringList({own->Start, own->StdStart, own->Days, own->Crews}));
    EXPECT_EQ(p.Priority, 1);
    EXPECT_EQ(p.LinkPoint, 0);
    EXPECT_EQ(p.LinkDay, 3);
    ASSERT_NE(p.Links.Count(), 0);
    EXPECT_NE(const_cast<TPaList &>(p.Links).FindLink(20, 1), nullptr);
    EXPECT_NE(const_cast<TPaList &>(p.Successors).FindLink(30, 2), nullptr);
    EXPECT_EQ(p.AllSettings, 0);
    ASSERT_EQ(p.Restdays.Count(), 1);
    // The text record puts the whole entry into one string, so a single comparison covers its
    // fields together.
    EXPECT_EQ(p.Restdays[0]->TextRecord(), own->Restdays[0]->TextRecord());
    ASSERT_EQ(p.Holidays.Count(), 1);
    EXPECT_EQ(p.Holidays[0]->TextRecord(), own->Holidays[0]->TextRecord());
    const TDtObj &q = *r.Periods->GetItem(1);
    EXPECT_EQ(q.Number, 3);
    EXPECT_EQ(q.AllSettings, 1);
    EXPECT_EQ(q.Restdays.Count(), 0);

    // CopyValueSet carries the same values and periods.
    TTlObj copy;
    // The target has not been reset and belongs to no record before the call; the last argument
    // names the record it is copied for.
    CopyValueSet(copy, r, &back);
    ASSERT_EQ(copy.Periods->Count(), 2);
    EXPECT_EQ(copy.Remarks, r.Remarks);
    EXPECT_EQ(copy.Periods->GetItem(0)->Holidays[0]->TextRecord(), own->Holidays[0]->TextRecord());
    EXPECT_EQ(copy.Periods->GetItem(0)->Links.Count(), 1);
}

TEST(HistoryList, PresentEntriesGoBackIntoTheMirrorBlock)
{
    TXMLTag doc;
    // The element with number 7 lies outside the entries 0 to 5 that the list holds, and その他 is no
    // history at all. They show what writing drops and what it keeps.
    doc.LoadFromString(QStringLiteral(
        "<ROOT><鏡ブロック><工程履歴 番号=\"3\"><開始日>20240401</開始日><備考>変更</備考>"
        "<期間数>0</期間数></工程履歴><工程履歴 番号=\"7\"/><その他/></鏡ブロック></ROOT>"));
    TCoHisLst list;
    ReadHistoryList(doc, list);
    // Reading gives six entries whatever the document contains. Those without an element exist
    // with Present 0, so the history number can be used as the index.
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i]->Number, i);
        EXPECT_EQ(list[i]->Present, i == 3 ? 1 : 0);
    }
    EXPECT_EQ(list[3]->StartDate, QStringLiteral("20240401"));
    EXPECT_EQ(list[3]->Remarks, QStringLiteral("変更"));
    // The stored 0 is kept as read, while an entry without an element has 1. Raising 0 to a usable
    // count is left to LoadPeriodCount.
    EXPECT_EQ(list[3]->PeriodCount, 0);
    EXPECT_EQ(list[0]->PeriodCount, 1);

    list[0]->Present = 1;
    list[0]->PeriodCount = 2;
    WriteHistoryList(doc, list);
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {sched::kMirrorBlock});
    // Two elements remain, for the entries 0 and 3. The element numbered 7 has no entry in the
    // list and is gone, while the sibling that is not history survives.
    EXPECT_EQ(doc.CountNodes(mirror, sched::kHistory), 2);
    EXPECT_NE(doc.FindNode(mirror, {QStringLiteral("その他")}), nullptr);
    TCoHisLst again;
    ReadHistoryList(doc, again);
    EXPECT_EQ(again[0]->Present, 1);
    EXPECT_EQ(again[0]->PeriodCount, 2);
    EXPECT_EQ(again[3]->Remarks, QStringLiteral("変更"));
    EXPECT_EQ(again[5]->Present, 0);
}

TEST(HistoryList, ThePeriodCountFollowsTheLoadedHistory)
{
    TXMLTag doc;
    doc.LoadFromString(
        QStringLiteral("<ROOT><鏡ブロック><工程履歴 番号=\"0\"><期間数>0</期間数></工程履歴>"
                       "<工程履歴 番号=\"3\"><期間数>4</期間数></工程履歴></鏡ブロック></ROOT>"));
    TCoHisLst list;
    // History 0 stores a count of 0, which is raised to 1. History 2 has no element, and 7 and -1
    // are outside the list, so all of these give 1 as well; only history 3 gives its stored 4.
    const struct
    {
        int history, count;
    } cases[] = {{0, 1}, {3, 4}, {2, 1}, {7, 1}, {-1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(LoadPeriodCount(doc, list, c.history), c.count) << c.history;
        // Loading also puts the count into force for the whole process. It is reset by hand at the
        // end, because no PeriodCount guards this test.
        EXPECT_EQ(SchedulePeriodCount(), c.count);
    }
    SetSchedulePeriodCount(1);
}

TEST(HistoryList, StoringTasksWritesTheCurrentPlanAndItsHistoryEntry)
{
    PeriodCount count(2);
    TaskDoc t(QStringLiteral("<単位>m</単位><数量 当初=\"3\">5</数量><工程履歴 番号=\"0\">"
                             "<期間 番号=\"1\"><開始>4</開始><日数>2</日数></期間></工程履歴>"
                             "<工程当初><期間 番号=\"1\"><開始>1</開始></期間></工程当初>"
                             "<工程実績><雨休率>0.5</雨休率></工程実績>"));
    // ReadTaskValueSets is passed only the record, so the task's XML element has to be set in it
    // before the call.
    t.rec.Element = t.task;
    t.rec.InUse = 1;
    ReadTaskValueSets(t.doc, t.rec, 0, false);
    EXPECT_EQ(t.rec.Sets[vsKonkai].Quantity, QStringLiteral("5"));
    EXPECT_EQ(t.rec.Sets[vsTousho].Quantity, QStringLiteral("3"));
    EXPECT_EQ(t.rec.Sets[vsTousho].Periods->GetItem(0)->Start, QStringLiteral("1"));
    // The rain rate 0.5 in the document is ignored for the actual kind here too, just as when a
    // single set is read.
    EXPECT_EQ(t.rec.Sets[vsJisseki].RainRate, QString());
    ASSERT_EQ(t.rec.Sets[vsKonkai].Periods->Count(), 1);

    TSlList tasks;
    TSlObj *task = tasks.AddNew(true);
    task->InUse = 1;
    task->Node = t.rec.Node;
    task->Element = t.task;
    CopyValueSet(task->Sets[vsKonkai], t.rec.Sets[vsKonkai], task);
    task->Sets[vsKonkai].Periods->FindPeriod(2, true)->Start = QStringLiteral("9");
    TSlObj *unused = tasks.AddNew(true); // not in use: never written
    // It points at the same element as the task in use. If it were written as well, its empty
    // values would replace those just stored, and the checks below would fail.
    unused->Element = t.task;
    TCoHisLst list;
    ReadHistoryList(t.doc, list);
    StoreTaskValueSets(t.doc, tasks, list, 0, true, QStringLiteral("20240401"),
                       QStringLiteral("20240930"));
    // The entry for history 0 is marked present in the document, but the caller's list still says
    // 0. Whoever needs the new state has to read the list again, as the next lines do.
    EXPECT_EQ(list[0]->Present, 0);
    TXMLNode *current = FindKindNode(0, t.doc, t.task, 0, false);
    EXPECT_EQ(t.doc.CountNodes(current, sched::kPeriod), 2);
    TCoHisLst stored;
    ReadHistoryList(t.doc, stored);
    EXPECT_EQ(stored[0]->Present, 1);
    EXPECT_EQ(stored[0]->StartDate, QStringLiteral("20240401"));
    EXPECT_EQ(stored[0]->EndDate, QStringLiteral("20240930"));
    EXPECT_EQ(stored[0]->PeriodCount, 2);
    TSlObj back;
    back.Node = t.rec.Node;
    back.Element = t.task;
    for (TTlObj &set : back.Sets)
        ResetValueSet(set, &back, true);
    ReadTaskValueSets(t.doc, back, 0, false);
    ASSERT_NE(back.Sets[vsKonkai].Periods->FindPeriod(2, false), nullptr);
    EXPECT_EQ(back.Sets[vsKonkai].Periods->FindPeriod(2, false)->Start, QStringLiteral("9"));
    // Without the store flag only the history list is written.
    task->Sets[vsKonkai].Periods->FindPeriod(2, false)->Start = QStringLiteral("11");
    // The period was changed to 11 in memory before this call. Reading again must still give 9,
    // which shows that the task's element was not touched.
    StoreTaskValueSets(t.doc, tasks, list, 0, false, QStringLiteral("20240401"), QString());
    TSlObj again;
    again.Node = t.rec.Node;
    again.Element = t.task;
    for (TTlObj &set : again.Sets)
        ResetValueSet(set, &again, true);
    ReadTaskValueSets(t.doc, again, 0, false);
    EXPECT_EQ(again.Sets[vsKonkai].Periods->FindPeriod(2, false)->Start, QStringLiteral("9"));
}

} // namespace
