// The work-type tree operations: finding task elements, building trees level by level and
// completing every task with its current history entry and first period.
#include "schedule/model/TaskTree.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/CoMainLib.h"

#include "ZqTest.h"
#include "database/MasterSubtree.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>
#include <map>

using namespace zq;

namespace {

// The first period of the current history of the only task, as "開始[V,X]|日数[V]|班数[V]",
// and its standard days.
struct Normalized
{
    // Each part is the element's text followed by its V in brackets, so an element with neither
    // shows as "[]".
    QString period;
    QString stdDays;
};

// Takes only the inner XML of a task. The wrapper supplies the enclosing level 3 node and the
// task's own element, runs NormalizeTaskTree on the whole document and reads the result back out
// of it.
Normalized Normalize(const QString &task)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT><体系ブロック><体系><レベル>3</レベル><体系>") + task +
                       QStringLiteral("</体系></体系></体系ブロック></ROOT>"));
    NormalizeTaskTree(doc);
    // Shared by both lookups. Given a list, FindTaskNodes returns the list's first entry, so with
    // a single task in the document the second call can only give that same task again.
    std::vector<TXMLNode *> found;
    TXMLNode *e = nullptr;
    for (const QString &name : {sched::kPreparation, QStringLiteral("掘削工")})
        if (TXMLNode *n = FindTaskNodes(doc, name, 4, &found))
            e = n;
    // Gives two empty strings. No case expects an empty period, so a task that isn't found fails
    // the comparison.
    if (!e)
        return {};
    // The fourth argument is the number of the history entry: 0 is the current one, as 2 picks the
    // later one in the test below.
    TXMLNode *history = FindKindNode(0, doc, e, 0, false);
    TXMLNode *period = doc.FindNode(history, {sched::kPeriod});
    QStringList parts;
    for (const QString &name : {sched::kStart, sched::kDays, sched::kCrews}) {
        TXMLNode *c = doc.FindNode(period, {name});
        QString text =
            doc.ReadString(c, QString()) + u'[' + doc.ReadAttrString(c, QStringLiteral("V"));
        // X is shown for the start alone, so an X on the days or crews would go unnoticed here.
        if (name == sched::kStart)
            text += u',' + doc.ReadAttrString(c, QStringLiteral("X"));
        parts << text + u']';
    }
    return {parts.join(u'|'), doc.ReadString(history, sched::kStdDays)};
}

TEST(NormalizeTaskTree, GivesEachTaskItsFirstPeriod)
{
    const struct
    {
        // The first two cases differ only in the unit: 日 turns the quantity 5 into 5 days, while
        // 日間 leaves the days empty.
        const char *task;
        // With a quantity of 10 and 3 a day, 10 / 3 = 3.33 is expected as 4 whole days; a daily
        // amount of 0 must leave the days empty. X comes only together with a missing V: a start
        // of 7 gives "7[7,1]", but one that already has V 4 stays "7[4,]". 準備工 gets no X at all.
        const char *period;
        // Filled from the quantity when the unit is 日, but left empty when the days come from the
        // daily amount. A stored 0.5 is kept, yet gives the period no days.
        const char *stdDays;
    } cases[] = {
        {"<名称>掘削工</名称><レベル>4</レベル><単位>日</単位><数量>5</数量>", "1[1,1]|5[5]|1[1]",
         "5"},
        {"<名称>掘削工</名称><レベル>4</レベル><単位>日間</単位><数量>5</数量>", "1[1,1]|[]|1[1]",
         ""},
        {"<名称>掘削工</名称><レベル>4</レベル><数量>10</数量>"
         "<工程履歴 番号=\"0\"><日当り作業量>3</日当り作業量></工程履歴>",
         "1[1,1]|4[4]|1[1]", ""},
        {"<名称>掘削工</名称><レベル>4</レベル><数量>10</数量>"
         "<工程履歴><日当り作業量>0</日当り作業量></工程履歴>",
         "1[1,1]|[]|1[1]", ""},
        {"<名称>掘削工</名称><レベル>4</レベル><工程履歴 番号=\"0\">"
         "<標準作業日数>0.5</標準作業日数></工程履歴>",
         "1[1,1]|[]|1[1]", "0.5"},
        // An existing first period keeps its texts and only gains the missing V (and X).
        {"<名称>掘削工</名称><レベル>4</レベル><工程履歴 番号=\"0\"><期間 番号=\"1\">"
         "<開始>7</開始><日数 V=\"2\">3</日数><班数>2</班数></期間></工程履歴>",
         "7[7,1]|3[2]|2[2]", ""},
        {"<名称>掘削工</名称><レベル>4</レベル><工程履歴 番号=\"0\"><期間 番号=\"1\">"
         "<開始 V=\"4\">7</開始></期間></工程履歴>",
         "7[4,]|[]|[]", ""},
        {"<名称>準備工</名称><レベル>4</レベル><単位>日</単位><数量>12</数量>", "1[1,]|12[12]|1[1]",
         "12"},
        {"<名称>準備工</名称><レベル>4</レベル><工程履歴 番号=\"0\"><期間 番号=\"1\">"
         "<開始>7</開始></期間></工程履歴>",
         "7[7,]|[]|[]", ""},
    };
    for (const auto &c : cases) {
        const Normalized n = Normalize(QString::fromUtf8(c.task));
        EXPECT_EQ(n.period, QString::fromUtf8(c.period)) << c.task;
        EXPECT_EQ(n.stdDays, QString::fromUtf8(c.stdDays)) << c.task;
    }
}

// The level 4 node sits directly under a level 2 node and has only history 2, so both the skipped
// level and the untouched later entry can be checked in one document.
TEST(NormalizeTaskTree, LeavesOtherLevelsAndLaterHistoriesAlone)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral(
        "<ROOT><体系ブロック><体系><名称>道路改良</名称><レベル>2</レベル><体系><レベル>4</レベル>"
        "<工程履歴 番号=\"2\"><期間 番号=\"1\"><開始>3</開始></期間></工程履歴></体系></体系>"
        "</体系ブロック></ROOT>"));
    NormalizeTaskTree(doc);
    TXMLNode *work = doc.FindNode(doc.FindRoot(), {sched::kTreeBlock, sched::kTreeNode});
    EXPECT_EQ(doc.FindNode(work, {sched::kHistory}), nullptr);
    TXMLNode *task = doc.FindNode(work, {sched::kTreeNode});
    // The loaded history 2 and the current one that NormalizeTaskTree adds beside it.
    EXPECT_EQ(doc.CountNodes(task, sched::kHistory), 2);
    TXMLNode *later = FindKindNode(0, doc, task, 2, false);
    // In the current history a start without V would have gained one; in history 2 it must not.
    EXPECT_EQ(
        doc.FindAttr(doc.FindNode(later, {sched::kPeriod, sched::kStart}), QStringLiteral("V")),
        nullptr);
}

TEST(FindTaskNodes, WalksTheTreeBlockInDocumentOrder)
{
    TXMLTag empty;
    // Only a root here: the lookup finds nothing but still creates the tree block, so a search can
    // change the document.
    empty.ForceRoot();
    EXPECT_EQ(FindTaskNodes(empty, sched::kPreparation, 4, nullptr), nullptr);
    EXPECT_NE(empty.FindNode(empty.FindRoot(), {sched::kTreeBlock}), nullptr);

    TXMLTag doc;
    doc.LoadFromString(
        QStringLiteral("<ROOT><体系ブロック><体系><名称>A</名称><レベル>4</レベル><番号>1</番号>"
                       "<体系><名称>A</名称><レベル>4</レベル><番号>2</番号></体系></体系>"
                       "<体系><名称>A</名称><レベル>3</レベル><番号>3</番号>"
                       "<体系><名称>A</名称><レベル>4</レベル><番号>4</番号></体系></体系>"
                       "<体系><名称>A </名称><レベル>4</レベル><番号>5</番号></体系>"
                       "<他><体系><名称>A</名称><レベル>4</レベル><番号>6</番号></体系></他>"
                       "</体系ブロック></ROOT>"));
    // The null placeholder proves that matches are appended to what the list holds, and that the
    // return value is the list's first entry, here null in spite of three matches.
    std::vector<TXMLNode *> list{nullptr};
    EXPECT_EQ(FindTaskNodes(doc, QStringLiteral("A"), 4, &list), nullptr); // the list's first
    QStringList numbers;
    for (size_t i = 1; i < list.size(); ++i)
        numbers << doc.ReadString(list[i], QStringLiteral("番号"));
    // A match is searched for further matches below it, so 1 comes before 2. Node 3 has the wrong
    // level, but its child 4 still counts. Node 5 fails on the trailing space in its name, and 6
    // because it lies under an element that is no tree node.
    EXPECT_EQ(numbers,
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
}

TEST(TreeBuilding, AddTreeNodeElementNestsUnderTheLevelAbove)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceNode(doc.ForceRoot(), {sched::kTreeBlock});
    // Carried from call to call: it is how a new element finds the latest one of the level above.
    // The calls must therefore come in document order.
    TTrNodeList levels;
    const auto add = [&](int level, const char *name) {
        doc.WriteString(AddTreeNodeElement(levels, level, root, doc), QString::fromUtf8(name),
                        sched::kName);
    };
    add(2, "工種A");
    add(3, "種別A");
    add(4, "細別1");
    add(4, "細別2");
    add(3, "種別B");
    // Goes under 種別B, the latest level 3 element, and no longer under 種別A.
    add(4, "細別3");
    add(5, "下位"); // below a 細別 all go under level 4
    // Returns to the top after level 5, so it must become a sibling of 工種A.
    add(2, "工種B");
    // Without indentation the elements follow each other directly; any line breaks left are
    // removed before the comparison.
    doc.SetIndent(false);
    const QString xml = doc.SaveToString();
    const QString expected = QStringLiteral(
        "<体系ブロック><体系><名称>工種A</名称><体系><名称>種別A</名称><体系><名称>細別1</名称>"
        "</体系><体系><名称>細別2</名称></体系></体系><体系><名称>種別B</名称><体系>"
        "<名称>細別3</名称><体系><名称>下位</名称></体系></体系></体系></体系><体系>"
        "<名称>工種B</名称></体系></体系ブロック>");
    EXPECT_TRUE(QString(xml).remove(u'\r').remove(u'\n').contains(expected)) << xml.toStdString();
}

// A tree of records kept by parent.
class FakeTree : public IVstNodeTree
{
public:
    // Owns the records. A node handle is just the address of its record, which stays valid when
    // the vector grows because the records are held by pointer.
    std::vector<std::unique_ptr<TTrObj>> records;
    // A top node is stored with a null parent. GetParent uses at(), so a node that was never
    // inserted throws instead of passing for a top one.
    std::map<TDesignNode *, TDesignNode *> parents;
    TTrObj *GetTrObj(TDesignNode *node) const override { return reinterpret_cast<TTrObj *>(node); }
    TDesignNode *GetParent(TDesignNode *node) const override { return parents.at(node); }
    void SetHasChildren(TDesignNode *, bool) override {}
    // With imLastChild the node passed in is the parent of the new one, which is why it can be
    // stored as such. The handle is taken before the record is moved away.
    TDesignNode *InsertTrNode(TDesignNode *node, int mode, std::unique_ptr<TTrObj> record) override
    {
        EXPECT_EQ(mode, imLastChild);
        auto *n = reinterpret_cast<TDesignNode *>(record.get());
        parents[n] = node;
        records.push_back(std::move(record));
        return n;
    }
};

TEST(TreeBuilding, AddTreeViewNodeMakesPickedUpNodes)
{
    FakeTree tree;
    TTrNodeList levels;
    TTrObj *top = AddTreeViewNode(levels, 0, tree);
    TTrObj *work = AddTreeViewNode(levels, 2, tree); // level 1 missing: at the top too
    TTrObj *kind = AddTreeViewNode(levels, 3, tree);
    TTrObj *task = AddTreeViewNode(levels, 4, tree);
    const auto node = [](TTrObj *r) { return reinterpret_cast<TDesignNode *>(r); };
    EXPECT_EQ(tree.GetParent(node(top)), nullptr);
    EXPECT_EQ(tree.GetParent(node(work)), nullptr);
    EXPECT_EQ(tree.GetParent(node(kind)), node(work));
    EXPECT_EQ(tree.GetParent(node(task)), node(kind));
    // Level 3 gets its number in the upper 16 bits (3 << 16 = 0x30000), while the level 4 task
    // gets 0.
    EXPECT_EQ(kind->TrGrp, 0x30000);
    EXPECT_EQ(task->TrGrp, 0);
    EXPECT_EQ(task->TrLvl, 4);
    for (TTrObj *r : {top, work, kind, task})
        EXPECT_EQ(r->TrISlt, 1);
}

} // namespace
