#pragma once
// A work with a small design tree for the cost build-up sheet: main-tree nodes with their
// TREEDAT rows, sheets, 代価表 rows and tag texts, and the sheet loaded on it.
#include "ControllerFixture.h"
#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/productivity/STModule.h"
#include "database/DesignTables.h"
#include "mainwindow/VstDisp.h"

#include <functional>

namespace zqtest {

using namespace zq;
using namespace zq::costsheet;
using namespace Qt::StringLiterals;

// A work with a design tree: the main tree's records, TREEDAT rows, sheets and material rows.
class SethubiSheetTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, u"A"_s));
        AddAttributeRow(db.WorkId(), u"A"_s);
        root = Node(nullptr, 1, 0, u"工事"_s);
    }

    // A main-tree node with its TREEDAT row; picked up and counted unless changed afterwards.
    TVstNode *Node(TVstNode *parent, qint32 no, qint16 level, const QString &name,
                   double calcNum = 0, const QString &memo = QString())
    {
        auto obj = NewTrObj(level);
        obj->TrNo = no;
        obj->TrNam = name;
        obj->TrPNo = parent ? GetTrObj(parent)->TrNo : 0;
        obj->TrISlt = 1;
        obj->TrSryInp = true;
        auto t = WorkTable<TTblTRW>(db);
        t->Append();
        t->SetInteger(trwTREENO, no);
        t->SetSmallint(trwTREELEVEL, level);
        t->SetInteger(trwPARENTNO, parent ? GetTrObj(parent)->TrNo : 0);
        t->SetInteger(trwTREEORDER, 0);
        t->SetInteger(trwRENKEICODE, 0);
        t->SetInteger(trwDELCOUNT, 0);
        t->SetSmallint(trwSENTAKUSIGN, 1);
        t->SetString(trwMSYOCODE, u"E%1"_s.arg(no));
        t->SetString(trwMSYONAME, name);
        t->SetString(trwMSYOTANI, u"m3"_s);
        t->SetFloat(trwKONKCALCNUM, calcNum);
        t->SetString(trwTREESANSIKI, memo);
        t->Post();
        return disp.InsertNode(parent, amAddChildLast, std::move(obj));
    }
    TTrObj &Obj(TVstNode *n) { return *GetTrObj(n); }
    // Changes the work row of table T with key Key (its first index).
    template <class T> void EditRow(qint32 key, const std::function<void(T &)> &change)
    {
        auto t = WorkTable<T>(db);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({key})) << key;
        t->ReadRecord();
        t->Edit();
        change(*t);
        t->Post();
    }
    // A sheet of Kind under the node, with its SUMLISTDAT row.
    TLsObj &Sheet(TVstNode *n, int kind)
    {
        TLsObj &sheet = *AddLsObj(Obj(n), kind);
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        db.OpenWorkTables();
        db.AddListRecord(Obj(n), sheet, tool);
        db.CloseWorkTables();
        return sheet;
    }
    struct Row
    {
        qint32 No;
        qint16 Level;
        QString Name;
        QString Memo; // tag text of TANSLISTSANSIKI
        QString Answer = QString();
        double Num1 = 0;
        qint16 Selected = 1;
        qint32 Del = 0;
    };
    void MaterialRow(const TLsObj &sheet, const Row &r)
    {
        auto t = WorkTable<TTblTLW>(db);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, r.No);
        t->SetSmallint(tlwTANSLISTLEVEL, r.Level);
        t->SetInteger(tlwPARENTNO, r.Level == 0 ? 0 : 1);
        t->SetInteger(tlwTANSLISTORDER, r.Level == 0 ? 0 : r.No);
        t->SetInteger(tlwSUMLISTNO, sheet.LsNo);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, r.Del);
        t->SetSmallint(tlwSENTAKUSIGN, r.Selected);
        t->SetString(tlwTANSLISTNAME, r.Name);
        t->SetString(tlwTANSLISTANSWER, r.Answer);
        t->SetFloat(tlwTANSLISTNUM1, r.Num1);
        t->SetString(tlwTANSLISTSANSIKI, r.Memo);
        t->SetFlagBoolean(rfCounted, true);
        t->Post();
    }
    // Tag text with the given values in their blocks ("%block/%sub/%tag" paths).
    static QString Memo(std::initializer_list<std::pair<QString, QString>> values)
    {
        TXMLTag doc;
        TXMLNode *r = doc.ForceRoot();
        for (const auto &[path, value] : values) {
            QStringList parts = path.split(u'/');
            const QString tag = parts.takeLast();
            doc.WriteString(doc.ForceNode(r, parts), value, tag);
        }
        return doc.GetTagText();
    }
    std::unique_ptr<TSethubiSheet> Load(TCostMode mode = cmPublicWorks)
    {
        auto sheet = std::make_unique<TSethubiSheet>(db, main, mode);
        sheet->Disp = &disp;
        sheet->UnitPriceRounding = TPsMarume{2, 0}; // whole units, toward zero
        sheet->LoadData();
        return sheet;
    }
    static QStringList RowNames(const TSethubiSheet &s)
    {
        QStringList out;
        for (const TSBRow &r : s.Rows())
            out << u"%1:%2"_s.arg(r.Obj->SbTyp).arg(r.Obj->SbName);
        return out;
    }
    static const TSBObj &RowNamed(const TSethubiSheet &s, const QString &name)
    {
        for (const TSBRow &r : s.Rows())
            if (r.Obj->SbName == name)
                return *r.Obj;
        ADD_FAILURE() << name.toStdString();
        return *s.Rows().front().Obj;
    }

    // The live rows of a 代価表 in order as "level:name", the root row as "root".
    QStringList PriceRows(const TLsObj &sheet)
    {
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(1);
        t->SetRange({sheet.LsNo}, {sheet.LsNo});
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(tlwDELCOUNT) == 0)
                out << (IsTLWRootRow(*t) ? u"root"_s
                                         : u"%1:%2"_s.arg(t->GetSmallint(tlwTANSLISTLEVEL))
                                               .arg(t->GetString(tlwTANSLISTNAME)));
        }
        return out;
    }
    // A 代価表 of Item with its root row (number RootNo) and a material row per name, numbered on.
    TLsObj &PriceSheet(TVstNode *item, qint32 rootNo, const QStringList &materials)
    {
        TLsObj &p = Sheet(item, skPriceBreakdown);
        MaterialRow(p, {rootNo, 0, QString(), QString()});
        for (int i = 0; i < materials.size(); ++i)
            MaterialRow(p, {rootNo + 1 + i, 6, materials[i], QString()});
        return p;
    }
    qint16 TreeSign(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(db);
        t->SelectIndex(0);
        return t->FindKey({no}) ? (t->ReadRecord(), t->GetSmallint(trwSENTAKUSIGN)) : -1;
    }
    qint16 RowSign(qint32 no)
    {
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(0);
        return t->FindKey({no}) ? (t->ReadRecord(), t->GetSmallint(tlwSENTAKUSIGN)) : -1;
    }
    // Flags of a material row as "flag=value".
    QStringList RowFlags(qint32 no, std::initializer_list<int> flags)
    {
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(0);
        QStringList out;
        if (!t->FindKey({no}))
            return out;
        t->ReadRecord();
        for (int f : flags)
            out << u"%1=%2"_s.arg(f).arg(t->GetFlag(f));
        return out;
    }

    TDbZQ db;
    TVstNodes main;
    // The main tree's display owns the nodes' records.
    TVstDisp disp{main, db};
    TVstNode *root = nullptr;
};

// Records the recalculation runs the sheet starts: node number (0 the whole design), mode and
// the program-wide switches set (1 module rebuild, 2 name refresh, 4 master price refresh).
class FakeRecalc : public IRecalcRunner
{
public:
    QStringList runs;
    bool RunRecalc(TVstNode *node, int mode, bool) override
    {
        runs << u"%1 %2 %3"_s.arg(node ? GetTrObj(node)->TrNo : 0)
                    .arg(mode)
                    .arg(ForceModuleRebuild + 2 * ForceNameRefresh + 4 * PriceRefreshRecalc);
        return true;
    }
};

// Records what the sheet asks of its host.
class FakeHost : public ITreeRowHost
{
public:
    QStringList calls;
    void SheetAdded(TVstNode *mainNode, TLsObj &sheet) override
    {
        calls << u"added %1 %2"_s.arg(GetTrObj(mainNode)->TrNo).arg(sheet.LsNam);
    }
    void SheetChanged(TVstNode *mainNode, TLsObj *sheet) override
    {
        calls << u"changed %1 %2"_s.arg(GetTrObj(mainNode)->TrNo)
                     .arg(sheet ? sheet->LsNam : QString());
    }
    void RecalcAfterEdit(TVstNode *mainNode) override
    {
        calls << u"recalc %1"_s.arg(GetTrObj(mainNode)->TrNo);
    }
    // The progress window: "message maximum" when shown, then one "+" per step, "hidden".
    QStringList progress;
    void ProgressShow(const QString &message, int maximum) override
    {
        progress << u"%1 %2"_s.arg(message).arg(maximum);
    }
    void ProgressStep() override { progress.last() += u'+'; }
    void ProgressHide() override { progress << u"hidden"_s; }
};

// The values of one work row, by key, as "FIELD=value" for the fields asked.
template <class T>
QStringList Stored(std::unique_ptr<T> table, qint32 key, std::initializer_list<int> fields)
{
    table->SelectIndex(0);
    QStringList out;
    if (!table->FindKey({key}))
        return out;
    table->ReadRecord();
    for (int f : fields)
        out << table->GetString(f);
    return out;
}

} // namespace zqtest
