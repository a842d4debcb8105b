// The calculation conditions without their window: the stored labour rule, loading several
// items with values that differ, the checks of OK in their order, what each item code receives,
// and the write over a tree branch in the work tables of both back ends.
#include "costcalc/SekPaJkn.h"
#include "ConditionsFixture.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// A unit-price item in memory.
struct PlainItem : ISekPaItem
{
    QString code;
    TXMLTag doc;
    bool updated = false;
    // Children are owned through pointers, so the address returned by Add stays valid when more
    // are added.
    std::vector<std::unique_ptr<PlainItem>> children;
    // Counts the notifications, which shows whether a write reached this item.
    int refreshed = 0;

    explicit PlainItem(const QString &c = QString(), const QString &tagText = QString())
        : code(c)
    {
        doc.SetTagText(tagText);
    }
    PlainItem *Add(const QString &c)
    {
        children.push_back(std::make_unique<PlainItem>(c));
        return children.back().get();
    }
    QString Code() const override { return code; }
    TXMLTag &Document() override { return doc; }
    bool Updated() const override { return updated; }
    int ChildCount() const override { return int(children.size()); }
    ISekPaItem *Child(int i) override { return children[size_t(i)].get(); }
    void SettingsChanged() override { ++refreshed; }
    // Returns an empty string for a missing block as well as for an empty value; Has is there to
    // tell a missing key from an empty one.
    QString Read(const char *key) const
    {
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {kConditionsBlock});
        return block ? doc.ReadString(block, QString::fromLatin1(key)) : QString();
    }
    bool Has(const char *key) const
    {
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {kConditionsBlock});
        return block && doc.FindNode(block, {QString::fromLatin1(key)});
    }
};

// The text is a rule code with an optional schedule code after a comma. An empty or unknown rule
// becomes 02, but the part after the comma is kept: ",1" gives 02 with 1.
TEST(SekPaJknRule, StoredRuleTextsGiveTheirRuleOrRule02)
{
    // Needed only for its list of known rules.
    TSekPaJkn model(TSekPaJknKind::Rules);
    const struct
    {
        const char *text, *code, *shift;
    } cases[] = {
        {"01,2", "01", "2"}, {"99", "02", ""},    {"", "02", ""},
        {"10", "10", ""},    {"05,3", "05", "3"}, {",1", "02", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TLabourRule r = ParseLabourRule(QString::fromLatin1(c.text), model.Rules());
        EXPECT_EQ(r.Code, QString::fromLatin1(c.code));
        EXPECT_EQ(r.ShiftCode, QString::fromLatin1(c.shift));
    }
}

TEST(SekPaJknItems, ValuesThatDifferAreEmptyAndOnlyCheckedValuesReachEveryItemBelow)
{
    PlainItem a(QString(),
                ConditionsBlock({{"%st_roumuhoseirtu", "5"}, {"%st_zairyohoseikeisu", "1.2"}}));
    PlainItem b(QString(),
                ConditionsBlock({{"%st_roumuhoseirtu", "5"}, {"%st_zairyohoseikeisu", "1.2"}}));
    PlainItem c(QString(),
                ConditionsBlock({{"%st_roumuhoseirtu", "7"}, {"%st_zairyohoseikeisu", "1.2"}}));
    // The child and grandchild are not handed to SetupItems; the model has to reach them through
    // their parent.
    PlainItem *child = a.Add(QStringLiteral("M0001"));
    PlainItem *grandChild = child->Add(QStringLiteral("R0001"));
    TSekPaJkn model(TSekPaJknKind::Plain);
    model.SetupItems({}, {&a, &b, &c});
    // Labour rates 5, 5 and 7 differ, so no value is shown, while the coefficient 1.2 is common to
    // all three.
    EXPECT_FALSE(model.Shown().RoumuRate.has_value());
    ASSERT_TRUE(model.Shown().ZairyoCoef.has_value());
    EXPECT_DOUBLE_EQ(double(*model.Shown().ZairyoCoef), 1.2);
    EXPECT_FALSE(model.ReadOnly());

    // The labour box left cleared: nothing changes.
    TSekPaJknInput in;
    in.Material = true;
    in.ZairyoCoef = 1.2L;
    const QString before = c.doc.GetTagText();
    model.Write(in);
    EXPECT_EQ(c.Read("%st_roumuhoseirtu"), QStringLiteral("7"));
    // Plain conditions write whatever the item's code.
    EXPECT_EQ(grandChild->Read("%st_zairyohoseikeisu"), QStringLiteral("1.2"));

    in = {};
    in.Labour = true;
    in.RoumuRate = 6.5L;
    model.Write(in);
    // Two writes so far, so each item has been notified twice, at every depth, although the first
    // write changed no coefficient.
    for (PlainItem *item : {&a, &b, &c, child, grandChild}) {
        EXPECT_EQ(item->Read("%st_roumuhoseirtu"), QStringLiteral("6.5"));
        EXPECT_EQ(item->refreshed, 2);
    }
    EXPECT_NE(c.doc.GetTagText(), before);
    // Nothing checked writes nothing.
    const QString written = a.doc.GetTagText();
    // With no part checked, the items are not even notified: the count stays at 2.
    model.Write(TSekPaJknInput{});
    EXPECT_EQ(a.doc.GetTagText(), written);
    EXPECT_EQ(a.refreshed, 2);
}

// An empty code and C take everything. R takes labour, Z and Q take material, M neither, X nothing
// at all. Productivity reaches R, Z, M and Q only when their own class is checked, the first to
// fourth flag in that order.
TEST(SekPaJknItems, RulesWriteEachCorrectionOnlyToTheCodesItConcerns)
{
    TSekPaJkn model(TSekPaJknKind::Rules);
    model.SetupItems({}, {});
    TSekPaJknInput in;
    in.Labour = in.Material = in.Productivity = true;
    in.RuleCode = QStringLiteral("02");
    in.RoumuRate = 3;
    in.ZairyoCoef = 0.95L;
    in.Bugakari = 1.05L;
    const struct
    {
        const char *code;
        std::array<bool, 4> classes;
        bool labour, material, productivity;
    } cases[] = {
        {"", {false, false, false, false}, true, true, true},
        {"C0101", {false, false, false, false}, true, true, true},
        {"R0001", {false, false, false, false}, true, false, false},
        {"R0001", {true, false, false, false}, true, false, true},
        {"Z0001", {false, false, false, false}, false, true, false},
        {"Z0001", {false, true, false, false}, false, true, true},
        {"M0001", {true, true, false, true}, false, false, false},
        {"M0001", {false, false, true, false}, false, false, true},
        {"Q0001", {false, false, false, true}, false, true, true},
        {"X0001", {true, true, true, true}, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        in.Classes = c.classes;
        // A fresh item for each case, so that a key found in it was written by this call.
        PlainItem item;
        model.WriteValues(item.doc, QString::fromLatin1(c.code), in);
        EXPECT_EQ(item.Has("%st_roumuhoseikbn"), c.labour);
        EXPECT_EQ(item.Has("%st_roumuhoseirtu"), c.labour);
        EXPECT_EQ(item.Has("%st_zairyohoseikeisu"), c.material);
        EXPECT_EQ(item.Has("%st_bugakarihoseirtu"), c.productivity);
        if (c.productivity) {
            // Stored as the percentage above 1: (1.05 - 1) * 100 = 5.
            EXPECT_EQ(item.Read("%st_bugakarihoseirtu"), QStringLiteral("5"));
            // The flags are written whole and not just the one that concerns this code.
            EXPECT_EQ(
                item.Read("%st_bugakarihoseikbn"),
                FormatCorrectionFlags(c.classes[0], c.classes[1], c.classes[2], c.classes[3]));
        }
        if (c.labour) {
            EXPECT_EQ(item.Read("%st_roumuhoseikbn"), QStringLiteral("02"));
        }
    }
}

TEST(SekPaJknItems, AScheduleRuleRoundTripsWithItsRowsAndRateZero)
{
    // The rows are stored out of order and one is empty. Loading drops the empty one and sorts the
    // others, which leaves two, starting with "1,1,2,2,2230,0500"; the first field is the group.
    PlainItem item(QString(), ConditionsBlock({{"%st_roumuhoseikbn", "01,2"},
                                               {"%st_roumuhoseirtu", "4"},
                                               {"%st_roumusch", "2,1,3,1,0800,1700"},
                                               {"%st_roumusch", "1,1,2,2,2230,0500"},
                                               {"%st_roumusch", ""},
                                               {"%st_bugakarihoseikbn", "0010"},
                                               {"%st_bugakarihoseirtu", "-10"}}));
    TSekPaJkn model(TSekPaJknKind::Rules);
    model.SetupItems({}, {&item});
    EXPECT_EQ(model.Shown().RuleCode.value_or(QString()), QStringLiteral("01"));
    EXPECT_EQ(model.Shifts().ShiftCode, QStringLiteral("2"));
    ASSERT_EQ(model.Shifts().Count(), 2);
    EXPECT_EQ(model.Shifts()[0]->Text, QStringLiteral("1,1,2,2,2230,0500"));
    EXPECT_EQ(model.Shifts()[1]->Group, 2);
    // A stored rate of -10 shows as the coefficient 0.9.
    EXPECT_DOUBLE_EQ(double(model.Shown().Bugakari.value_or(0)), 0.9);
    // The four digits are the four classes in order, so "0010" sets the third.
    EXPECT_EQ(model.Shown().Classes, (std::array<bool, 4>{false, false, true, false}));

    TSekPaJknInput in;
    in.Labour = true;
    in.RuleCode = QStringLiteral("01");
    in.RoumuRate = 8; // not a rate-1 rule: stored as 0
    // The rule needs a schedule, and the one loaded from the item satisfies the check.
    EXPECT_EQ(model.Check(in), QString());
    model.Write(in);
    // The schedule code is not part of the input; it comes from Shifts() and is joined to the rule
    // again.
    EXPECT_EQ(item.Read("%st_roumuhoseikbn"), QStringLiteral("01,2"));
    EXPECT_EQ(item.Read("%st_roumuhoseirtu"), QStringLiteral("0"));
    // Written back in sorted order, without the empty row.
    EXPECT_EQ(ScheduleOf(item.doc), (QStringList{QStringLiteral("1,1,2,2,2230,0500"),
                                                 QStringLiteral("2,1,3,1,0800,1700")}));
    // The productivity part was not checked and stays.
    EXPECT_EQ(item.Read("%st_bugakarihoseirtu"), QStringLiteral("-10"));

    // A rule without schedule still writes the list; the coefficient 1.05 is stored as 5.
    model.Shifts().Clear();
    // The input is reused with its rate of 8, which rule 01 stored as 0 and rule 03 keeps.
    in.RuleCode = QStringLiteral("03");
    in.Productivity = true;
    in.Classes = {true, false, false, false};
    in.Bugakari = 1.05L;
    model.Write(in);
    EXPECT_EQ(item.Read("%st_roumuhoseikbn"), QStringLiteral("03"));
    EXPECT_EQ(item.Read("%st_roumuhoseirtu"), QStringLiteral("8"));
    EXPECT_EQ(ScheduleOf(item.doc), QStringList());
    EXPECT_EQ(item.Read("%st_bugakarihoseirtu"), QStringLiteral("5"));
}

TEST(SekPaJknItems, RulesThatDifferClearTheRuleAndUpdatedItemsOfARevisionAreReadOnly)
{
    PlainItem a(QString(), ConditionsBlock({{"%st_roumuhoseikbn", "99"}}));
    PlainItem b(QString(), ConditionsBlock({{"%st_roumuhoseikbn", "02"}}));
    PlainItem c(QString(), ConditionsBlock({{"%st_roumuhoseikbn", "10"}}));
    TSekPaJkn model(TSekPaJknKind::Rules);
    model.SetupItems({}, {&a, &b});
    // The stored 99 is read as rule 02, so the two items agree although their texts differ.
    EXPECT_EQ(model.Shown().RuleCode.value_or(QString()), QStringLiteral("02"));
    model.SetupItems({}, {&a, &b, &c});
    // The third item's rule 10 is different, so no rule is shown.
    EXPECT_FALSE(model.Shown().RuleCode.has_value());

    // One updated item among the three makes the whole selection read-only, but only when the
    // revision is above 0. At revision 0 the mark has no effect.
    b.updated = true;
    const struct
    {
        int revision;
        bool readOnly;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.revision);
        // Resets the document, since the write at revision 0 leaves a coefficient that would hide
        // whether the later ones wrote.
        a.doc.SetTagText(ConditionsBlock({{"%st_roumuhoseikbn", "99"}}));
        model.SetupItems({k.revision, 0}, {&a, &b, &c});
        EXPECT_EQ(model.ReadOnly(), k.readOnly);
        TSekPaJknInput in;
        in.Material = true;
        in.ZairyoCoef = 2;
        model.Write(in);
        // Item a is not marked as updated itself, yet it must not be written while the selection
        // is read-only.
        EXPECT_EQ(a.Has("%st_zairyohoseikeisu"), !k.readOnly);
    }
}

TEST(SekPaJknItems, OkChecksRunInTheirOrder)
{
    TSekPaJkn model(TSekPaJknKind::Rules);
    model.SetupItems({}, {});
    // Builds one input; aClass checks the third class, which is enough to satisfy the class check.
    const auto input = [](bool labour, const char *rule, bool material, Extended coef,
                          bool productivity, bool aClass, Extended bugakari) {
        TSekPaJknInput in;
        in.Labour = labour;
        in.RuleCode = QString::fromLatin1(rule);
        in.Material = material;
        in.ZairyoCoef = coef;
        in.Productivity = productivity;
        in.Classes = {false, false, aClass, false};
        in.Bugakari = bugakari;
        return in;
    };
    // Each failing case also leaves the later parts wrong, so the message shows which check comes
    // first: rule, schedule, material coefficient, classes, productivity coefficient. 1e-11 counts
    // as zero, a negative coefficient passes, and an unchecked part is not tested.
    const struct
    {
        TSekPaJknInput in;
        const char *message;
    } cases[] = {
        {input(false, "", false, 0, false, false, 0), ""},
        {input(true, "", true, 0, true, false, 0), "労務単価補正「規制」を選択してください。"},
        {input(true, "01", true, 0, true, false, 0),
         "労務単価補正「施工時間帯補正」を設定してください。"},
        {input(true, "02", true, 1e-11L, true, false, 0),
         "材料単価補正「補正係数」を設定してください。"},
        {input(true, "02", true, 1, true, false, 0), "歩掛補正の対象区分を設定してください。"},
        {input(true, "02", true, 1, true, true, 0), "歩掛補正「補正係数」を設定してください。"},
        {input(true, "02", true, 1, true, true, 1), ""},
        {input(false, "", false, 0, true, true, -0.5L), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(model.Check(c.in), QString::fromUtf8(c.message));
    }
    // A schedule with its system and a row passes the schedule check.
    model.Shifts().ShiftCode = QStringLiteral("1");
    // The schedule needs both parts: with this row and system "1" the check passes, and once the
    // system is cleared the row alone is refused.
    model.Shifts().NewItem()->Text = QStringLiteral("1,1,2,0,0800,1700");
    EXPECT_EQ(model.Check(input(true, "01", false, 0, false, false, 0)), QString());
    model.Shifts().ShiftCode.clear();
    EXPECT_NE(model.Check(input(true, "01", false, 0, false, false, 0)), QString());
    // Plain conditions have no checks.
    TSekPaJkn plain(TSekPaJknKind::Plain);
    // An input of this kind, refused under rules, passes here without a message.
    EXPECT_EQ(plain.Check(input(true, "", true, 0, true, false, 0)), QString());
}

// ---------------------------------------------------------------- a branch in the work tables

class SekPaJknTreeTest : public ConditionsWorkTest
{
protected:
    void SetUp() override
    {
        ConditionsWorkTest::SetUp();
        // A fatal failure in the base SetUp does not end this one, so it is asked for before the
        // tables are used.
        if (HasFatalFailure())
            return;
        BuildWork(work);
        // 護岸工 (8) holds the conditions; ブロック積 (9) has a 代価表 with a root line, a
        // material, a machine and a deleted line; 石積 (14) a deleted 代価表.
        SetTreeText(8,
                    ConditionsBlock({{"%st_roumuhoseirtu", "5"}, {"%st_zairyohoseikeisu", "1.1"}}));
        // Sheet 95 belongs to node 9 and is live; sheet 96 belongs to node 14 and is marked as
        // deleted through DELCOUNT just below.
        Sheet(work, 95, 9, skPriceBreakdown, "代価", 2);
        Sheet(work, 96, 14, skPriceBreakdown, "消えた代価", 1);
        {
            // The block limits the table's lifetime, so it is gone before the lines are added and
            // the tree is loaded.
            auto t = WorkTable<TTblSLW>(work);
            ASSERT_TRUE(t->FindKey({96}));
            t->ReadRecord();
            t->Edit();
            t->SetInteger(slwDELCOUNT, 2);
            t->Post();
        }
        // 501 is the root line with the others below it; 504, with its extra last argument, is the
        // deleted one. Their codes decide which corrections they can take.
        Line(501, 0, 0, 0, 95, "");
        Line(502, 1, 501, 0, 95, "Z1001");
        Line(503, 1, 501, 1, 95, "M2002");
        Line(504, 1, 501, 2, 95, "Z1003", 4);
        Line(505, 1, 501, 3, 95, "R3001");
        // A material line that would take the coefficient if its sheet were not deleted.
        Line(601, 1, 0, 1, 96, "Z1001");
        // Loaded last, when all rows are in the tables; a fatal failure inside it stops SetUp
        // here.
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    // Reads the stored text again, from the tree for table 0 and from the price lines otherwise.
    // The result is a snapshot, so it has to be fetched anew after each write.
    PlainItem Stored(int table, qint32 no)
    {
        return PlainItem(QString(), table == 0 ? TreeText(no) : LineText(no));
    }
};

TEST_P(SekPaJknTreeTest, ABranchLoadsFromItsNodeAndWritesNodesAndPriceLinesByCode)
{
    TSekPaJkn model(TSekPaJknKind::Rules);
    model.SetupTree(db, disp, Node(8));
    EXPECT_FALSE(model.ReadOnly());
    EXPECT_DOUBLE_EQ(double(model.Shown().RoumuRate.value_or(-1)), 5.0);
    EXPECT_DOUBLE_EQ(double(model.Shown().ZairyoCoef.value_or(-1)), 1.1);
    // The node stores a rate but no rule, and a missing rule is shown as 02.
    EXPECT_EQ(model.Shown().RuleCode.value_or(QString()), QStringLiteral("02"));
    // The node's record holds the stored document.
    EXPECT_EQ(disp.Record(Node(8))->TrXml->GetTagText(), Stored(0, 8).doc.GetTagText());

    // Taken before the write, so that Changed can list every row it touched.
    const QStringList before = Dump(work);
    TSekPaJknInput in;
    in.Labour = in.Material = in.Productivity = true;
    in.RuleCode = QStringLiteral("02");
    in.RoumuRate = 2.5L;
    // This second rate is not read from a node afterwards but through DesignRate2, as one value
    // for the whole design.
    in.RoumuRate2 = 1.5L;
    in.ZairyoCoef = 0.98L;
    in.Bugakari = 1.1L;
    // With the first two classes checked, labour and material lines take the productivity rate and
    // machine lines do not.
    in.Classes = {true, true, false, false};
    model.Write(in);

    // Node 8 and the nodes below it take all three parts. That includes 14, whose sheet is
    // deleted: the sheet's line is left out, the node is not.
    for (qint32 no : {8, 9, 10, 11, 14, 12, 13}) {
        SCOPED_TRACE(no);
        const PlainItem node = Stored(0, no);
        EXPECT_EQ(node.Read("%st_roumuhoseirtu"), QStringLiteral("2.5"));
        EXPECT_EQ(node.Read("%st_zairyohoseikeisu"), QStringLiteral("0.98"));
        EXPECT_EQ(node.Read("%st_bugakarihoseirtu"), QStringLiteral("10"));
        EXPECT_EQ(node.Read("%st_bugakarihoseikbn"), QStringLiteral("1100"));
    }
    // The material line takes the coefficient, the machine line nothing without 機械損料, the
    // labour line its rule.
    EXPECT_EQ(Stored(1, 502).Read("%st_zairyohoseikeisu"), QStringLiteral("0.98"));
    EXPECT_EQ(Stored(1, 502).Read("%st_bugakarihoseirtu"), QStringLiteral("10"));
    EXPECT_FALSE(Stored(1, 503).Has("%st_zairyohoseikeisu"));
    EXPECT_FALSE(Stored(1, 503).Has("%st_bugakarihoseirtu"));
    EXPECT_EQ(Stored(1, 505).Read("%st_roumuhoseikbn"), QStringLiteral("02"));
    EXPECT_FALSE(Stored(1, 505).Has("%st_zairyohoseikeisu"));
    EXPECT_EQ(DesignRate2(), QStringLiteral("1.5"));
    // Outside the branch, the root line, the deleted line and the deleted sheet's line stay.
    QStringList changed;
    // A row starting with a minus is the earlier state of a changed row, and its second field is
    // the row number. The numbers are sorted as text, so "10" comes before "8".
    for (const QString &row : Changed(before))
        if (row.startsWith(u'-'))
            changed << row.section(u'|', 1, 1);
    changed.sort();
    EXPECT_EQ(changed,
              (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                           QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("502"),
                           QStringLiteral("503"), QStringLiteral("505"), QStringLiteral("8"),
                           QStringLiteral("9")}));
    // The machine line is written (its block made) but holds no correction; with 機械損料 checked
    // it takes the productivity rate.
    in.Classes = {false, false, true, false};
    model.Write(in);
    EXPECT_EQ(Stored(1, 503).Read("%st_bugakarihoseirtu"), QStringLiteral("10"));
    EXPECT_FALSE(Stored(1, 503).Has("%st_zairyohoseikeisu"));
}

TEST_P(SekPaJknTreeTest, AnUpdatedNodeOfARevisionIsReadOnlyAndAMissingRowKeepsTheFields)
{
    SetRevision(1);
    TSekPaJkn model(TSekPaJknKind::Plain);
    // Read-only needs both the revision set above and the mark on this node.
    model.SetupTree(db, disp, Node(6)); // carries the updated mark
    EXPECT_EQ(model.RevisionCount(), 1);
    EXPECT_TRUE(model.ReadOnly());
    const QStringList before = Dump(work);
    TSekPaJknInput in;
    in.Labour = true;
    in.RoumuRate = 9;
    model.Write(in);
    // The write on a read-only node must not touch a single row of the work tables.
    EXPECT_EQ(Changed(before), QStringList());
    // The same model is set up again for a node without the mark; the revision alone does not lock
    // it.
    model.SetupTree(db, disp, Node(8));
    EXPECT_FALSE(model.ReadOnly());
    // Plain conditions leave the design-wide rate alone.
    model.Write(in);
    EXPECT_EQ(Stored(0, 8).Read("%st_roumuhoseirtu"), QStringLiteral("9"));
    EXPECT_EQ(DesignRate2(), QString());

    // A node whose row has gone shows the initial values.
    auto t = WorkTable<TTblTRW>(work);
    // Only the table row is removed. The loaded tree still has the node, and the 9 just written
    // must not show up again: the rate falls back to 0.
    ASSERT_TRUE(t->FindKey({8}));
    t->Delete();
    model.SetupTree(db, disp, Node(8));
    EXPECT_DOUBLE_EQ(double(model.Shown().RoumuRate.value_or(-1)), 0.0);
}

// Supplies the back ends as the parameter with which the TEST_P cases above are run.
ZQ_DB_TEST_SUITE(SekPaJknTreeTest);

} // namespace
