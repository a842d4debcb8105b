#pragma once
// The work of the tree-editing tests: tree, sheet and row tables of a small design on both back
// ends, and dumps of them for comparing before and after an edit.
#include "ControllerFixture.h"

#include "database/DbTblTool.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/TreeClipboard.h"
#include "mainwindow/VstDisp.h"

namespace zqtest {

using namespace zq;

// What the recalculation window would run.
struct Recalcs : IRecalcRunner
{
    QStringList runs;
    TVstDisp *disp = nullptr;
    bool RunRecalc(TVstNode *node, int mode, bool) override
    {
        // -1: the whole design.
        runs << QStringLiteral("%1:%2").arg(node ? disp->Record(node)->TrNo : -1).arg(mode);
        return true;
    }
};

// A small work on either back end: its rows, a dump of its tables, and a tree view of it that
// the test supplies (a headless one or a window's).
class TreeWorkTest : public WorkTest
{
protected:
    virtual TVstDisp &View() = 0;
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        work = db.WorkId();
        sideSets = &db;
        AddAttributeRow(work, QStringLiteral("T"));
        recalcs.disp = &View();
        View().SetRecalcRunner(&recalcs);
        GlobalSettings.BasicSysCopyName = false;
        SystemClipboard().Clear();
    }
    void TearDown() override
    {
        SystemClipboard().Clear();
        WorkTest::TearDown();
    }
    // A tree row with a full flag text: picked up, expanded and shown.
    void Row(const QString &work, qint32 no, qint16 level, qint32 parent, qint32 order,
             const char *name, int group = 0, const char *flag = "000001100")
    {
        AddNamedTreeRow(work, no, level, parent, order, name, group, flag);
    }
    void Sheet(const QString &work, qint32 no, qint32 treeNo, int kind, const char *name,
               qint32 order)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->Append();
        t->SetInteger(slwSUMLISTNO, no);
        t->SetSmallint(slwCONNECTFLAG, 0);
        t->SetInteger(slwTREENO, treeNo);
        t->SetInteger(slwSUMLISTORDER, order);
        t->SetInteger(slwRENKEICODE, 0);
        t->SetInteger(slwDELCOUNT, 0);
        t->SetSmallint(slwSENTAKUSIGN, 1);
        t->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        t->SetString(slwLISTNAME, QString::fromUtf8(name));
        t->SetString(slwFLAG, QString().leftJustified(32, u'0'));
        t->Post();
    }
    // A sheet row's quantity, deduction and deletion.
    void SheetQuantity(const QString &work, qint32 no, double quantity, int deducted = 0,
                       int del = 0)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFloat(slwSUMLISTNUM1, quantity);
        t->SetSmallint(slwSUMLISTKOJO, qint16(deducted));
        t->SetInteger(slwDELCOUNT, del);
        t->Post();
    }
    void Calc(const QString &work, qint32 no, qint32 sheet, qint32 order)
    {
        auto t = WorkTable<TTblCLW>(work);
        t->Append();
        t->SetInteger(clwCALCLISTNO, no);
        t->SetInteger(clwSUMLISTNO, sheet);
        t->SetInteger(clwCALCLISTORDER, order);
        t->SetInteger(clwRENKEICODE, 0);
        t->SetInteger(clwDELCOUNT, 0);
        t->SetSmallint(clwSENTAKUSIGN, 1);
        t->SetString(clwFLAG, QString().leftJustified(32, u'0'));
        t->Post();
    }
    // 河川 > 護岸工事 > 護岸工 > ブロック積 (general, items 基礎 and 天端), 石積 (general), 土工
    // (volume, item 掘削 with its volume sheet); 河川 > 築堤工事 > 盛土工 > 盛土 (volume), and
    // a standard 工種 with a locked 種別.
    void BuildWork(const QString &d)
    {
        Row(d, 1, 0, 0, 0, "河川");
        Row(d, 2, 1, 1, 0, "護岸工事");
        Row(d, 3, 1, 1, 1, "築堤工事");
        Row(d, 8, 2, 2, 0, "護岸工");
        Row(d, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(d, 10, 4, 9, 0, "基礎");
        Row(d, 11, 4, 9, 1, "天端");
        Row(d, 14, 3, 8, 1, "石積", 0x30000);
        Row(d, 12, 3, 8, 2, "土工", 0x40000);
        Row(d, 13, 4, 12, 0, "掘削", 0x40000);
        Row(d, 4, 2, 3, 0, "盛土工");
        Row(d, 7, 3, 4, 0, "盛土", 0x40000);
        Row(d, 5, 2, 3, 1, "標準工", 0, "00000110000000100");
        Row(d, 6, 3, 5, 0, "更新済", 0x40000, "010001100");
        Sheet(d, 90, 9, 0x431000, "計算A", 0);
        Sheet(d, 93, 9, 0x330000, "集計", 1);
        Sheet(d, 140, 14, 0x431000, "計算B", 0);
        Sheet(d, 130, 13, 0x441000, "体積", 0);
        Calc(d, 1, 90, 11);
        Calc(d, 2, 90, 10);
        Calc(d, 5, 130, 0);
    }
    void Load()
    {
        ASSERT_TRUE(db.OpenDesignTree(View(), false)) << Shown();
        script->shown.clear();
    }
    template <class T> QStringList Rows(const QString &work)
    {
        QStringList out;
        auto t = WorkTable<T>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            QStringList values;
            for (size_t i = 0; i < t->Fields().size(); ++i)
                values << t->GetVariant(int(i)).toString();
            out << values.join(u'|');
        }
        out.sort();
        return out;
    }
    // Every row of the tables a deletion marks.
    QStringList Dump(const QString &d)
    {
        return Rows<TTblTRW>(d) + Rows<TTblSLW>(d) + Rows<TTblCLW>(d) + Rows<TTblTLW>(d) +
               Rows<TTblFGW>(d);
    }
    // The rows that differ from Before: "-" gone, "+" new.
    QStringList Changed(const QStringList &before)
    {
        const QStringList now = Dump(work);
        QStringList out;
        for (const QString &row : before)
            if (!now.contains(row))
                out << QStringLiteral("-") + row;
        for (const QString &row : now)
            if (!before.contains(row))
                out << QStringLiteral("+") + row;
        return out;
    }
    TVstNode *Node(qint32 no) { return View().FindNodeByTreeNo(no); }
    void Select(std::initializer_list<qint32> nos)
    {
        std::vector<TVstNode *> list;
        for (qint32 no : nos)
            list.push_back(Node(no));
        View().Tree().SelectNodes(std::span<TVstNode *const>(list), true, false);
    }
    QStringList Children(qint32 no)
    {
        QStringList out;
        TVstNode *n = Node(no);
        for (int i = 0; i < n->ChildCount(); ++i)
            out << n->Child(i)->Text();
        return out;
    }
    QString LastShown() { return script->shown.empty() ? QString() : script->shown.back().text; }
    qint32 Field(qint32 treeNo, int field)
    {
        return (ColumnOf<TTblTRW>(db, trwTREENO, field))[treeNo];
    }

    TDbZQ db;
    QString work;
    Recalcs recalcs;
};

} // namespace zqtest
