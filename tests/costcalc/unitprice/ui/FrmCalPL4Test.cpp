// The 細別 conditions and the productivity module on the unit-price sheet, on both databases:
// 細別条件入力 of the general sheet answers its item's level-4 conditions through the hidden
// 代価表 (answers and 規格 stored with the node, package answers select or create items, the
// other items end unselected), Cancel changes nothing; the window's 規格変更 changes only the
// 規格, and a rebuild chosen at OK empties the sheet before the package items are made;
// 施工条件入力 rebuilds a composite item's rows from its standard and prices them.
#include "../../../mainwindow/ui/WhenModal.h"
#include "../../productivity/ProductivityMasterFixture.h"
#include "../../productivity/ui/PressAnswer.h"
#include "FrmCalPFixture.h"

#include "calcsheets/ui/FrmCalG.h"
#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "costcalc/productivity/ui/FrmSekL4Jkn.h"
#include "costcalc/ui/TrvMdlView.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/SheetDispatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::unitprice;
using namespace zqtest;
using namespace Qt::StringLiterals;

constexpr qint32 kPriceSheet = 95;

QString CodeMemo(const QString &code, const QString &unit)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {u"%blcalc"_s});
    doc.WriteString(calc, code, u"%zcd"_s);
    doc.WriteString(calc, unit, u"%unt"_s);
    return doc.GetTagText();
}

// The work of the tree tests; 基礎 (node 10, of the general sheet 90) has the standard S001
// and a 代価表 with 型枠 (Z1001), 仮設材 (special) and 床掘り (B001, composite).
// S001: Q1 規格 (A種, B種), Q2 the package items 型枠 (Z1001) and 足場 (Z2000, new to the sheet).
// B001: Q1 土質 (砂, 粘性土), Q2 施工 for 粘性土; its component 普通作業員 (R0001).
class CalPL4Test : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildWork(work);
        {
            auto t = WorkTable<TTblTRW>(work);
            ASSERT_TRUE(t->FindKey({qint32(10)}));
            t->ReadRecord();
            t->Edit();
            t->SetString(trwKANRICODE, u"S001"_s);
            t->Post();
        }
        Sheet(work, kPriceSheet, 10, skPriceBreakdown, "代価", 2);
        Unit(950, 0, 0, 0, QString(), QString(), QString(), 1);
        Unit(951, 6, 0, 0, u"型枠"_s, u"Z1001"_s, u"m2"_s, 1);
        Unit(952, 6, 0, 1, u"仮設材"_s, u"W0100"_s, u"式"_s, 1);
        Unit(953, 6, 0, 2, u"床掘り"_s, u"B001"_s, u"m3"_s, 2);
        AddHead("S001");
        AddAnswer("S001", 1, "規格", "5", "1", "", 1, "A種");
        AddAnswer("S001", 1, "規格", "5", "1", "", 2, "B種");
        AddPackage(2, 1, "型枠", "Z1001", "m2");
        AddPackage(2, 2, "足場", "Z2000", "m2");
        AddStandard();
        AddComponent("B001", "R0001", "普通作業員", "0.5");
        AddName("R0001", "普通作業員", "", "人", "", "");
        TTblMRT(&db).CreateTable(); // labour prices: none
        Load();
        editors = std::make_unique<TSheetEditorFactory>();
        RegisterCalPEditors(*editors, db);
        GlobalSettings.BasicSysAutoLsItem = false;
        CommandGuard().Clear();
    }
    void Unit(qint32 no, qint16 level, qint32 parent, qint32 order, const QString &name,
              const QString &code, const QString &unit, int zairDist)
    {
        AddCalPRow(*WorkTable<TTblTLW>(work), no, level, parent, order, kPriceSheet, name,
                   code.isEmpty() ? QString() : CodeMemo(code, unit), Flags(zairDist));
    }
    void AddPackage(int answer, int no, const char *name, const char *code, const char *unit)
    {
        TTblMBJ conditions(&db);
        conditions.Open();
        Put(conditions, {{"BUGAKARICODE", u"S001"_s},
                         {"STARTYMD", u"20240401"_s},
                         {"SEQUENCENO", 100 + no},
                         {"QUESTIONNO", answer},
                         {"QUESTIONNAME", u"資材"_s},
                         {"QUESTIONKIND", u"6"_s},
                         {"INPUTMETHOD", u"2"_s},
                         {"ANSWERNO", no},
                         {"ANSWERNAME", QString::fromUtf8(name)},
                         {"SEKOUTANKACODE", QString::fromLatin1(code)},
                         {"TANI", QString::fromUtf8(unit)}});
        conditions.Close();
    }
    // The live item rows of the 代価表: "name:code:unit:level:selected".
    QStringList Items()
    {
        QStringList out;
        auto t = WorkTable<TTblTLW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(tlwSUMLISTNO) != kPriceSheet || t->GetInteger(tlwDELCOUNT) != 0 ||
                t->GetSmallint(tlwTANSLISTLEVEL) == 0)
                continue;
            TXMLTag doc;
            doc.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *calc = doc.FindNode(doc.FindRoot(), {u"%blcalc"_s});
            out << u"%1:%2:%3:%4:%5"_s
                       .arg(t->GetString(tlwTANSLISTNAME),
                            calc ? doc.ReadString(calc, u"%zcd"_s) : QString(),
                            calc ? doc.ReadString(calc, u"%unt"_s) : QString())
                       .arg(t->GetSmallint(tlwTANSLISTLEVEL))
                       .arg(t->GetSmallint(tlwSENTAKUSIGN));
        }
        out.sort();
        return out;
    }
    QString NodeKika()
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({qint32(10)}));
        t->ReadRecord();
        return t->GetString(trwMSYOKIKA);
    }
    QStringList NodeAnswers()
    {
        TXMLTag doc;
        doc.SetTagText(TreeText(10));
        return L4AnswerLines(doc);
    }
    static void StoreAnswer(TXMLTag &doc, int q, int a, const char *kind, const char *method,
                            const char *name, const char *code)
    {
        TXMLNode *n = doc.AddNode(doc.ForceRoot(), {u"%bll4mod_data"_s});
        doc.WriteInteger(n, q, u"%question_no"_s);
        doc.WriteString(n, QString::fromLatin1(kind), u"%question_kind"_s);
        doc.WriteString(n, QString::fromLatin1(method), u"%input_method"_s);
        doc.WriteInteger(n, a, u"%answer_no"_s);
        doc.WriteString(n, QString::fromUtf8(name), u"%answer_name"_s);
        doc.WriteString(n, QString::fromLatin1(code), u"%answer_code"_s);
    }
    static void Press(TFrmMdlModule &d, int question, int answer)
    {
        PressAnswer(d, question, answer);
    }
    // At OK the rebuild-method question comes: Rebuild deletes the rows, else they are kept.
    static void AnswerRebuild(bool rebuild)
    {
        WhenModalShown<TFrmSekL4Jkn>([rebuild](TFrmSekL4Jkn &ask) {
            (rebuild ? ask.rdoTLWRebuild : ask.rdoTLWSetL4Jkn)->setChecked(true);
            ask.BtnOK->click();
        });
    }
    std::unique_ptr<calcsheets::TFrmCalG> OpenGeneral()
    {
        ls.LsNo = 90;
        ls.LsTyp = 0x431000;
        ls.LsNam = u"計算A"_s;
        auto form = std::make_unique<calcsheets::TFrmCalG>(&db);
        form->SetTree(&disp, disp.FindNodeByTreeNo(9));
        form->SetupSheet(&ls);
        form->Editors = editors.get();
        form->resize(1100, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        CommandGuard().Clear();
        return form;
    }
    std::unique_ptr<TFrmCalP> OpenPrice()
    {
        ls.LsNo = kPriceSheet;
        ls.LsTyp = skPriceBreakdown;
        ls.LsNam = u"代価"_s;
        return ShowCalP(db, ls, &disp, disp.FindNodeByTreeNo(10), 1, false);
    }
    static TVstNode *NodeNamed(TFrmCalP &form, const QString &name)
    {
        return CalPNodeNamed(form, name);
    }
    static void Focus(TFrmCalP &form, const QString &name)
    {
        TVstNode *node = NodeNamed(form, name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        form.LvlItem->setFocus();
        form.LvlItem->SelectNodes({node}, true, false);
        form.LvlItemChange(node);
    }

    std::unique_ptr<TSheetEditorFactory> editors;
    TLsObj ls;
};

TEST_P(CalPL4Test, GeneralSheetAnswersTheItemsConditionsThroughTheHiddenPriceSheet)
{
    auto form = OpenGeneral();
    ASSERT_EQ(form->Model.Items[0]->Sub.Name, u"基礎"_s);
    form->LvlItem->SelectNodes({form->Model.Items[0]->Node}, true, false);
    form->LvlItem->setFocus();
    form->LvlItemChange(form->Model.Items[0]->Node);

    // Cancel: nothing is stored.
    const QStringList before = Dump(work);
    WhenModalShown<TFrmL4MODULE>([](TFrmL4MODULE &d) { d.BtnCancel->click(); });
    form->MISelL4MODULEClick();
    EXPECT_EQ(Dump(work), before);
    EXPECT_TRUE(recalcs.runs.isEmpty());

    CommandGuard().Clear();
    WhenModalShown<TFrmL4MODULE>([](TFrmL4MODULE &d) {
        EXPECT_EQ(d.EdtCode->text(), u"S001"_s);
        Press(d, 1, 2);
        Press(d, 2, 1);
        Press(d, 2, 2);
        ASSERT_TRUE(d.BtnOK->isEnabled());
        AnswerRebuild(false);
        d.BtnOK->click();
    });
    form->MISelL4MODULEClick();
    EXPECT_EQ(NodeKika(), u"B種"_s);
    EXPECT_EQ(NodeAnswers(), (QStringList{u"!PJ01=2"_s, u"!PJ02=1"_s, u"!PJ02=2"_s}));
    // 型枠 is selected, 足場 is made from its answer, the others end unselected.
    EXPECT_EQ(Items(), (QStringList{u"仮設材:W0100:式:6:0"_s, u"型枠:Z1001:m2:6:1"_s,
                                    u"床掘り:B001:m3:6:0"_s, u"足場:Z2000:m2:6:1"_s}));
    EXPECT_EQ(form->Model.Items[0]->Sub.Kika, u"B種"_s);
    EXPECT_EQ(form->Model.Items[0]->Node->Text(), u"基礎／B種"_s);
}

TEST_P(CalPL4Test, KikakuChangeInTheWindowChangesOnlyTheKikaku)
{
    // The conditions answered before: B種 and the package 型枠.
    TXMLTag answered;
    StoreAnswer(answered, 1, 2, "5", "1", "B種", "");
    StoreAnswer(answered, 2, 1, "6", "2", "型枠", "Z1001");
    SetTreeText(10, answered.GetTagText());
    auto form = OpenPrice();
    Focus(*form, u"型枠"_s);
    form->UpdateStatus();
    ASSERT_TRUE(form->MIEdtL4MODULE->isEnabled());
    WhenModalShown<TFrmL4MODULE>([](TFrmL4MODULE &d) {
        Press(d, 1, 1);
        AnswerRebuild(false);
        d.BtnOK->click();
    });
    form->MIEdtL4MODULE->trigger();
    EXPECT_EQ(NodeKika(), u"A種"_s);
    EXPECT_EQ(NodeAnswers(), (QStringList{u"!PJ01=1"_s, u"!PJ02=1"_s}));
    EXPECT_EQ(disp.Record(disp.FindNodeByTreeNo(10))->TrKika, u"A種"_s);
    EXPECT_FALSE(form->IsModified());
    form->SaveData();
    EXPECT_EQ(Items(), (QStringList{u"仮設材:W0100:式:6:1"_s, u"型枠:Z1001:m2:6:1"_s,
                                    u"床掘り:B001:m3:6:1"_s}));
}

// Chosen at OK, the rebuild deletes the sheet's rows; the package answers then make their
// items anew, each with its editor, and the store keeps only those.
TEST_P(CalPL4Test, RebuildChosenAtOkEmptiesTheOpenSheetBeforeThePackageItemsAreMade)
{
    auto form = OpenPrice();
    Focus(*form, u"型枠"_s);
    WhenModalShown<TFrmL4MODULE>([](TFrmL4MODULE &d) {
        Press(d, 1, 2);
        Press(d, 2, 1);
        AnswerRebuild(true);
        d.BtnOK->click();
    });
    ASSERT_TRUE(form->InsertL4Module(0));
    ASSERT_EQ(form->LvlItem->TopCount(), 1);
    TSbtItem *made = ItemOf(form->LvlItem->TopNode(0));
    EXPECT_EQ(made->Sub.Code, u"Z1001"_s);
    EXPECT_NE(form->EditorOf(made), nullptr);
    EXPECT_EQ(form->Sheet.Items.Count(), 2); // the header item and the one made
    EXPECT_TRUE(form->IsModified());
    Focus(*form, u"型枠"_s);
    form->SaveData();
    EXPECT_EQ(Items(), QStringList{u"型枠:Z1001:m2:6:1"_s});
}

TEST_P(CalPL4Test, ConstructionConditionsRebuildTheCompositeItemsRows)
{
    auto form = OpenPrice();
    Focus(*form, u"型枠"_s);
    form->UpdateStatus();
    EXPECT_FALSE(form->MIInsL6MODULE->isEnabled()) << "not a composite item";
    Focus(*form, u"床掘り"_s);
    form->UpdateStatus();
    ASSERT_TRUE(form->MIInsL6MODULE->isEnabled());
    WhenModalShown<TFrmL6MODULE>([](TFrmL6MODULE &d) {
        EXPECT_EQ(d.EdtCode->text(), u"B001"_s);
        Press(d, 1, 1);
        d.BtnOK->click();
    });
    form->MIInsL6MODULE->trigger();
    TVstNode *node = NodeNamed(*form, u"床掘り"_s);
    ASSERT_EQ(node->ChildCount(), 1);
    TSbtItem *child = ItemOf(node->Child(0));
    EXPECT_EQ(child->Sub.Name, u"普通作業員"_s);
    EXPECT_NE(form->EditorOf(child), nullptr);
    EXPECT_EQ(child->Sub.PerAnsr, u"1"_s);
    EXPECT_EQ(child->Sub.mstymd, ItemOf(node)->Sub.mstymd);
    EXPECT_EQ(ItemOf(node)->Sub.Kika, u"砂"_s);
    EXPECT_TRUE(form->IsModified());
    form->SaveData();
    EXPECT_EQ(Items(), (QStringList{u"仮設材:W0100:式:6:1"_s, u"型枠:Z1001:m2:6:1"_s,
                                    u"床掘り:B001:m3:6:1"_s, u"普通作業員:R0001:人:7:1"_s}));
}

ZQ_DB_TEST_SUITE(CalPL4Test);

} // namespace
