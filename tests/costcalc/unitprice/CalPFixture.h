/*
 * Writes the rows of one sheet straight into the tables and then reads them back through the
 * model, so loading and storing can be checked apart from each other. A test first calls
 * AddUnitSheet and AddUnitRow, then Load, and after changing the model Store; UnitRows and Dump
 * look at the tables, TreeNames and ItemNamed at the loaded tree. Load must come before Store and
 * before the tree helpers, because it creates the model, the node list and the table set they use.
 * The kind given to AddUnitSheet is remembered and handed to the model by Load.
 */
#pragma once
// A work with one unit-price sheet on the test database (SQLite, and PostgreSQL when the run has
// a server): its tree node, its SUMLISTDAT row and TANSLISTDAT rows written directly, and a
// model of the sheet loaded from them.
#include "../../calcsheets/BodyFixture.h"
#include "controls/VstNodes.h"
#include "costcalc/unitprice/CalPSheet.h"

namespace zqtest {

using namespace zq::unitprice;

class CalPTest : public BodyTest
{
protected:
    // The tree row and the sheet row share this number; kSheet likewise ties the item rows and the
    // model's header to the one sheet row.
    static constexpr qint32 kNode = 3;
    static constexpr qint32 kSheet = 40;

    void SetUp() override
    {
        BodyTest::SetUp();
        units = Make<TTblTLW>();
        tree->Append();
        tree->SetInteger(trwTREENO, kNode);
        tree->SetSmallint(trwTREELEVEL, 4);
        tree->SetInteger(trwPARENTNO, 1);
        tree->SetInteger(trwTREEORDER, 0);
        tree->SetInteger(trwRENKEICODE, 0);
        tree->SetInteger(trwDELCOUNT, 0);
        tree->SetString(trwMSYOCODE, QStringLiteral("A1234567890123"));
        tree->SetString(trwMSYONAME, QStringLiteral("コンクリート打設"));
        tree->SetString(trwMSYOTANI, QStringLiteral("m3"));
        tree->Post();
    }
    void TearDown() override
    {
        // The model goes first, since it was built over the cycle and node list and loaded from
        // the tables closed next.
        model.reset();
        units->Close();
        BodyTest::TearDown();
    }
    void AddUnitSheet(qint32 kind)
    {
        sheets->Append();
        sheets->SetInteger(slwSUMLISTNO, kSheet);
        sheets->SetSmallint(slwCONNECTFLAG, 0);
        sheets->SetInteger(slwTREENO, kNode);
        sheets->SetInteger(slwSUMLISTORDER, 0);
        sheets->SetInteger(slwRENKEICODE, 0);
        sheets->SetInteger(slwDELCOUNT, 0);
        sheets->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        sheets->SetString(slwLISTNAME, QStringLiteral("代価表"));
        sheets->Post();
        kindOfSheet = kind;
    }
    // An aggregate whose members from Flags on have defaults, so a test need spell out just the
    // first six.
    struct Row
    {
        qint32 No;
        qint16 Level;
        qint32 Parent;
        qint32 Order;
        QString Name;
        QString Memo; // tag text or XML of TANSLISTSANSIKI
        QString Flags = QString();
        // A value other than 0 makes UnitRows skip the row, though it stays in the table.
        qint32 Del = 0;
        QString Answer = QString();
        double Num1 = 0;
        qint16 Selected = 1;
        double MstTanka = 0;
        QString Ymd = QString();
    };
    void AddUnitRow(const Row &r)
    {
        units->Append();
        units->SetInteger(tlwTANSLISTNO, r.No);
        units->SetSmallint(tlwTANSLISTLEVEL, r.Level);
        units->SetInteger(tlwPARENTNO, r.Parent);
        units->SetInteger(tlwTANSLISTORDER, r.Order);
        units->SetInteger(tlwSUMLISTNO, kSheet);
        units->SetInteger(tlwRENKEICODE, 0);
        units->SetInteger(tlwDELCOUNT, r.Del);
        units->SetSmallint(tlwSENTAKUSIGN, r.Selected);
        units->SetFloat(tlwMSTTANKA, r.MstTanka);
        units->SetString(tlwTEKIYOUYMD, r.Ymd);
        units->SetString(tlwTANSLISTNAME, r.Name);
        units->SetString(tlwFLAG, r.Flags);
        units->SetString(tlwTANSLISTANSWER, r.Answer);
        units->SetFloat(tlwTANSLISTNUM1, r.Num1);
        // An empty memo leaves the field unset; other text is parsed and written again as tag
        // text, so both notations are stored in one form.
        if (!r.Memo.isEmpty()) {
            TXMLTag doc;
            doc.LoadFromString(r.Memo);
            units->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        }
        units->Post();
    }
    // A fresh model of the sheet, loaded.
    TCalPSheet &Load(bool expectRow = true)
    {
        // The old model must be gone before the cycle and node list it was built on are replaced
        // below.
        model.reset();
        FreshModel();
        cycle = std::make_unique<TRecalcCycle>();
        lvl = std::make_unique<zq::TVstNodes>();
        model = std::make_unique<TCalPSheet>(Model(), *cycle, *lvl);
        // Number and kind are set ahead of the load, which has no other argument naming the sheet.
        model->Header.LsNo = kSheet;
        model->Header.LsTyp = kindOfSheet;
        model->RemarksBlock = remarksBlock;
        calp = std::make_unique<TCalPTables>(TCalPTables{*tables, *units});
        // EXPECT, not ASSERT, as the function returns a value; on a mismatch the model is still
        // returned.
        EXPECT_EQ(model->Load(*calp), expectRow);
        return *model;
    }
    void Store() { model->Store(Db(), *calp); }
    // The live rows of the sheet as "no:level:parent:order:name".
    QStringList UnitRows()
    {
        QStringList out;
        // Dropping the range and choosing index 0 lets the walk cover the whole table, whatever
        // position earlier calls left.
        units->CancelRange();
        units->SelectIndex(0);
        for (units->First(); !units->Eof(); units->Next()) {
            units->ReadRecord();
            if (units->GetInteger(tlwDELCOUNT) != 0)
                continue;
            out << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(units->GetInteger(tlwTANSLISTNO))
                       .arg(units->GetSmallint(tlwTANSLISTLEVEL))
                       .arg(units->GetInteger(tlwPARENTNO))
                       .arg(units->GetInteger(tlwTANSLISTORDER))
                       .arg(units->GetString(tlwTANSLISTNAME));
        }
        return out;
    }
    // The tree as "name(level)" in pre-order.
    QStringList TreeNames()
    {
        QStringList out;
        for (zq::TVstNode *n = lvl->GetFirst(); n; n = n->GetNext())
            out << QStringLiteral("%1(%2)").arg(TCalPSheet::ItemOf(n)->Sub.Name).arg(n->GetLevel());
        return out;
    }
    // The first match in pre-order wins when names repeat. A missing name fails the test but
    // yields the root item, so the caller still holds a valid reference.
    TSbtItem &ItemNamed(const QString &name)
    {
        for (zq::TVstNode *n = lvl->GetFirst(); n; n = n->GetNext())
            if (TCalPSheet::ItemOf(n)->Sub.Name == name)
                return *TCalPSheet::ItemOf(n);
        ADD_FAILURE() << name.toStdString();
        return *model->Root;
    }
    QStringList Dump()
    {
        return TableRows(Db(), units->TableName()) + TableRows(Db(), sheets->TableName());
    }

    qint32 kindOfSheet = zq::skPriceBreakdown;
    bool remarksBlock = false;
    // Members are destroyed in reverse order, so the model declared last goes before everything it
    // was built from.
    std::unique_ptr<TTblTLW> units;
    std::unique_ptr<TRecalcCycle> cycle;
    std::unique_ptr<zq::TVstNodes> lvl;
    std::unique_ptr<TCalPTables> calp;
    std::unique_ptr<TCalPSheet> model;
};

} // namespace zqtest
