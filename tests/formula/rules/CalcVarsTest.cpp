// Variables of other sheets and of Excel links read from a design's work tables.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "database/SchemaTool.h"
#include "formula/rules/CalcVars.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <deque>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Nodes with parents only; the hidden root has no record.
class ChainTree : public TCalcTree
{
public:
    // The handle given out as TTreeNode is the address of such a node.
    struct Node
    {
        TTrObj Tr;
        Node *Parent = nullptr;
    };
    Node *Add(Node *parent, qint16 level)
    {
        // A deque does not move its elements when it grows at the end, so the returned pointers
        // and the Parent links stay valid as long as the tree lives. The sheet list is created at
        // once because AddSheet uses it without a check.
        Node &n = m_nodes.emplace_back();
        n.Tr.TrLvl = level;
        n.Tr.LsList = std::make_unique<TLsObjOwnList>();
        n.Parent = parent;
        return &n;
    }
    static void AddSheet(Node *n, int kind, qint32 no)
    {
        auto ls = std::make_unique<TLsObj>();
        ls->LsTyp = kind;
        ls->LsNo = no;
        n->Tr.LsList->Add(std::move(ls));
    }
    TTrObj *GetTrObj(TTreeNode node) const override
    {
        // A null handle stands for the hidden root and has no record. GetParent below makes no
        // such check and must be given a real node.
        return node ? &static_cast<Node *>(const_cast<void *>(node))->Tr : nullptr;
    }
    TTreeNode GetParent(TTreeNode node) const override
    {
        return static_cast<const Node *>(node)->Parent;
    }
    // Only the way up to the root is modelled; nodes never report children or siblings.
    TTreeNode GetFirstChild(TTreeNode) const override { return nullptr; }
    TTreeNode GetNextSibling(TTreeNode) const override { return nullptr; }

private:
    std::deque<Node> m_nodes;
};

// Gives each test a work schema and a table tool for it. The schema and the tool must use the same
// work number.
class CalcVarsTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_saved = GlobalSettings;
        GlobalSettings.BasicSysAnsCaseSensitive = false;
        CreateWorkSchema(Db(), QStringLiteral("0001"));
        m_tool = std::make_unique<TDbTblTool>(&Db());
        m_tool->SetWorkNo(QStringLiteral("0001"));
    }
    void TearDown() override
    {
        // The tool holds a pointer to the database, so it goes before the base class takes the
        // database down.
        m_tool.reset();
        GlobalSettings = m_saved;
        DbTest::TearDown();
    }

    // A sheet-list row whose settings document holds the variables "name,value" given.
    void AddSheetRow(qint32 no, std::initializer_list<const char *> vars)
    {
        TTblSLW *t = m_tool->GetWorkTable<TTblSLW>(true);
        TXMLTag doc;
        TXMLNode *block =
            doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc"), QStringLiteral("%blvar")});
        for (const char *v : vars)
            doc.AddString(block, U(v), QStringLiteral("%clval"));
        t->Append();
        // These fields are first set to 0; the number and the order are then overwritten with the
        // real value, so the loop has to come first.
        for (const char *f : {"SUMLISTNO", "CONNECTFLAG", "TREENO", "SUMLISTORDER", "RENKEICODE"})
            t->SetInteger(t->IndexOfField(QString::fromLatin1(f)), 0);
        t->SetInteger(t->IndexOfField(QStringLiteral("SUMLISTNO")), no);
        t->SetInteger(t->IndexOfField(QStringLiteral("SUMLISTORDER")), no);
        t->SetXML(t->IndexOfField(QStringLiteral("SUMLISTSANSIKI")), &doc);
        t->Post();
        m_tool->ReleaseTable(t);
    }

    // Keeps the order of the list, so comparing the names also checks the sorting.
    static QStringList Names(const TRPItems &items)
    {
        QStringList out;
        for (int i = 0; i < items.Count(); ++i)
            out << items.GetItem(i)->Name();
        return out;
    }

    std::unique_ptr<TDbTblTool> m_tool;

private:
    TZQRegistry m_saved;
};

} // namespace

TEST_P(CalcVarsTest, NodeVariablesFromTheRootDownStopAtTheCurrentSheet)
{
    ChainTree tree;
    ChainTree::Node *top = tree.Add(nullptr, 1);
    ChainTree::Node *node = tree.Add(top, 2);
    ChainTree::AddSheet(top, 0x113000, 1); // 共通計算書
    ChainTree::AddSheet(top, 0x431000, 2); // 一般計算書: not taken here
    ChainTree::AddSheet(top, 0x491000, 3); // 単位数量計算書
    ChainTree::AddSheet(node, 0x113000, 4);
    ChainTree::AddSheet(node, 0x113000, 8); // no record: nothing
    ChainTree::AddSheet(node, 0x491100, 5);
    ChainTree::AddSheet(node, 0x431000, 6); // the current sheet
    ChainTree::AddSheet(node, 0x113000, 7); // after the current sheet: not taken
    AddSheetRow(1, {"Ab,1", "top,10"});
    AddSheetRow(2, {"general,2"});
    AddSheetRow(3, {"unit,3"});
    AddSheetRow(4, {"aB,4"}); // one variable with Ab, the nearer sheet's value
    // The fourth part of the entry comes back as the rounding kind, 2.
    AddSheetRow(5, {"near,5,1,2"});
    AddSheetRow(7, {"late,7"});

    // A separate object with only the number set: the current sheet is recognised by its number
    // and not by its address.
    TLsObj current;
    current.LsNo = 6;
    TRPItems items;
    // Ab and aB merge into one, and top, unit and near make four. Sheet 2 has the wrong kind,
    // sheet 8 has no row, and the search ends at sheet 6.
    EXPECT_EQ(GatherNodeVariables(items, *m_tool, tree, node, &current), 4);
    EXPECT_EQ(Names(items), (QStringList{U("ab"), U("near"), U("top"), U("unit")}));
    EXPECT_EQ(items.FindName(U("AB"))->Value().Number(), 4);
    EXPECT_EQ(items.FindName(U("near"))->RoundKind(), 2);

    // Without a current sheet on the node every sheet of the chain counts.
    TRPItems all;
    // Sheet 7 now counts too and adds late, which makes five.
    EXPECT_EQ(GatherNodeVariables(all, *m_tool, tree, node, nullptr), 5);
    EXPECT_NE(all.FindName(U("late")), nullptr);
}

TEST_P(CalcVarsTest, GeneralSheetsOfTheNodeWithTheCurrentSheetsOwnVariables)
{
    ChainTree tree;
    ChainTree::Node *node = tree.Add(nullptr, 4);
    ChainTree::AddSheet(node, 0x431000, 1);
    ChainTree::AddSheet(node, 0x113000, 2); // not a general sheet
    ChainTree::AddSheet(node, 0x431000, 3); // the current sheet
    AddSheetRow(1, {"z1,1"});
    AddSheetRow(2, {"common,2"});
    // Row 3 belongs to the current sheet. Its stored variables must not appear, because the list
    // passed in takes their place.
    AddSheetRow(3, {"stale,3"});

    TRPItems current;
    for (const char *name : {"mine", "a0"}) {
        TRPItem *v = current.NewItem();
        v->SetName(U(name));
        v->SetKind(RPKind::Name);
        v->SetValue(TRPValue(Extended(9)));
    }
    TLsObj sheet;
    sheet.LsNo = 3;
    TRPItems items;
    // z1 comes from sheet 1, and mine and a0 from the list passed in. They were added in the other
    // order and come back sorted.
    EXPECT_EQ(GatherSheetVariables(items, *m_tool, &node->Tr, &sheet, current), 3);
    EXPECT_EQ(Names(items), (QStringList{U("a0"), U("mine"), U("z1")}));
    EXPECT_EQ(items.FindName(U("a0"))->Value().Number(), 9);
}

TEST_P(CalcVarsTest, ExcelLinkVariablesOfEveryEntryComeBackSorted)
{
    TTblEXW *t = m_tool->GetWorkTable<TTblEXW>(true);
    // The names are out of order both within an entry and across the two, so a sorted result shows
    // that the entries were merged.
    const char *const entries[][2] = {{"zz,1", "bb,2"}, {"aa,3", "yy,4"}};
    int no = 0;
    for (const auto &entry : entries) {
        TXMLTag doc;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blexfl")});
        doc.AddString(block, U(entry[0]), QStringLiteral("%xlvar_1"));
        doc.AddString(block, U(entry[1]), QStringLiteral("%xlvar_2"));
        t->Append();
        t->SetInteger(exwExcelNo, ++no);
        // Uses the number already raised on the line above, so the two lines cannot be swapped.
        t->SetInteger(exwExcelOrder, no);
        t->SetInteger(exwDelCount, 0);
        t->SetString(exwSansiki, doc.GetTagText());
        t->Post();
    }
    m_tool->ReleaseTable(t);

    TRPItems items;
    EXPECT_EQ(GatherExcelVariables(items, *m_tool), 4);
    EXPECT_EQ(Names(items), (QStringList{U("aa"), U("bb"), U("yy"), U("zz")}));
    for (const char *name : {"zz", "bb", "aa", "yy"}) {
        const TRPItem *v = items.FindName(U(name));
        ASSERT_NE(v, nullptr) << name;
        // External is the state that makes an engine report an outside value once a row reads the
        // variable.
        EXPECT_EQ(v->State(), RPState::External);
    }
}

// Tests written with TEST_P run only when their suite is instantiated.
ZQ_DB_TEST_SUITE(CalcVarsTest);
