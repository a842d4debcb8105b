// The unit-price sheet window driven as a user would, on both databases: a 代価表 opened in the
// public-works cost calculation starts on its 単価表 page with the priced columns, the table
// follows the focused item's parent, the quantity header takes a typed unit quantity, remarks
// typed into the table reach the item and the store, the 単位数量計算書 offers its own
// commands, the editor factory opens both kinds (hidden runs without a window), and commands
// of parts the program lacks say so without changing the sheet.
#include "../../../mainwindow/TreeWorkFixture.h"

#include "controls/VstNodes.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/SheetTabSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::unitprice;
using namespace zqtest;
using namespace Qt::StringLiterals;

constexpr qint32 kPriceSheetNo = 50;
constexpr qint32 kUnitSheetNo = 51;

// Flags of a TANSLISTDAT row: kind of row ZairDist at flag 24.
QString Flags(int zairDist)
{
    QString flags = QString(26, u'0');
    flags[24] = QChar(u'0' + zairDist);
    return flags;
}

// The memo of an item: its code and unit, and a unit-price block with quantity, price and amount.
QString Memo(const char *code, const char *unit, double quantity = 0, double price = 0)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {u"%blcalc"_s});
    doc.WriteString(calc, QString::fromUtf8(code), u"%zcd"_s);
    doc.WriteString(calc, QString::fromUtf8(unit), u"%unt"_s);
    if (price != 0) {
        TXMLNode *block = doc.ForceNode(doc.FindRoot(), {u"%blktankakeiyaku"_s});
        doc.WriteString(block, QString::number(price), u"%inptnk"_s);
        doc.WriteFloat(block, quantity, u"%dspsur"_s);
        doc.WriteFloat(block, price, u"%dsptnk"_s);
        doc.WriteFloat(block, quantity * price, u"%dspkin"_s);
    }
    return doc.GetTagText();
}

class FrmCalPTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 3, 2, 2, 0, "護岸工");
        Row(work, 4, 3, 3, 0, "ブロック積");
        Row(work, 5, 4, 4, 0, "コンクリート打設");
        Sheet(work, kPriceSheetNo, 5, skPriceBreakdown, "代価表", 0);
        Sheet(work, kUnitSheetNo, 5, skUnitQuantityCalc, "単位数量計算書", 1);
        for (qint32 sheet : {kPriceSheetNo, kUnitSheetNo}) {
            const qint32 base = sheet * 10;
            Unit(base, 0, 0, 0, sheet, u""_s, QString(), Flags(1));
            Unit(base + 1, 6, 0, 1, sheet, u"型枠工"_s, Memo("C0001", "m2"), Flags(2));
            Unit(base + 2, 7, base + 1, 1, sheet, u"普通作業員"_s, Memo("R0001", "人", 0.5, 21000),
                 Flags(1), u"0.5"_s);
            Unit(base + 3, 7, base + 1, 2, sheet, u"諸雑費"_s, Memo("ZS1", "式"), Flags(1), u"3"_s);
        }
    }
    void Unit(qint32 no, qint16 level, qint32 parent, qint32 order, qint32 sheet,
              const QString &name, const QString &memo, const QString &flags,
              const QString &answer = QString())
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, parent);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwTANSLISTNAME, name);
        t->SetString(tlwFLAG, flags);
        t->SetString(tlwTANSLISTANSWER, answer);
        t->SetFloat(tlwTANSLISTNUM1, answer.toDouble()); // as its last calculation left it
        t->SetString(tlwTANSLISTSANSIKI, memo);
        t->Post();
    }
    std::unique_ptr<TFrmCalP> Open(qint32 sheetNo, int druvoMode)
    {
        ls.LsNo = sheetNo;
        ls.LsTyp = sheetNo == kPriceSheetNo ? skPriceBreakdown : skUnitQuantityCalc;
        ls.LsNam = sheetNo == kPriceSheetNo ? u"代価表"_s : u"単位数量計算書"_s;
        auto form = std::make_unique<TFrmCalP>(&db);
        form->DruvoMode = druvoMode;
        form->TrackWork = false;
        form->SekSupMode = true;
        form->SetupSheet(&ls);
        form->resize(1200, 760);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        CommandGuard().Clear();
        return form;
    }
    static TVstNode *NodeNamed(TFrmCalP &form, const QString &name)
    {
        for (TVstNode *n = form.LvlItem->GetFirst(); n; n = n->GetNext())
            if (ItemOf(n) && ItemOf(n)->Sub.Name == name)
                return n;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    static void Focus(TFrmCalP &form, const QString &name)
    {
        TVstNode *node = NodeNamed(form, name);
        form.LvlItem->SelectNodes({node}, true, false);
        form.LvlItemChange(node);
    }
    static QStringList TableNames(const TFrmCalP &form)
    {
        QStringList names;
        for (const TCalPPriceRow &row : form.TableRows())
            names << row.Name;
        return names;
    }
    static QString Cell(TFrmCalP &form, int col, int row)
    {
        const TCellObj *cell = form.PriceSheet()->StoredCell(col, row);
        return cell ? cell->DisplayText(0) : QString();
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsObj ls;
};

TEST_P(FrmCalPTest, PriceSheetInCostModeStartsOnItsTableWithThePricedColumns)
{
    auto form = Open(kPriceSheetNo, 1);
    EXPECT_EQ(form->windowTitle().contains(u"代価表"_s), true);
    ASSERT_EQ(form->DesignBook->TabSheet()->Count(), 2);
    EXPECT_EQ(form->DesignBook->TabSheet()->TabText(0), u"算式"_s);
    EXPECT_EQ(form->DesignBook->TabSheet()->TabText(1), u"単価表"_s);
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptPriceTable);
    EXPECT_EQ(form->MIZryAddMst->text(), u"単価追加(マスタ参照)..."_s);
    EXPECT_EQ(form->MITreeSelect->text(), u"単価の選択/非選択"_s);
    EXPECT_FALSE(form->MIPrint->isVisible());
    EXPECT_FALSE(form->MIExcel->isVisible());
    EXPECT_EQ(form->Columns.Tekiyo, 7);
    EXPECT_EQ(Cell(*form, form->Columns.Tanka, 2), u"単　価"_s);
    EXPECT_EQ(Cell(*form, form->Columns.Tekiyo, 2), u"摘　要"_s);
    EXPECT_EQ(TableNames(*form), (QStringList{u"型枠工"_s, u"合　計"_s}));
    EXPECT_EQ(Cell(*form, form->Columns.First, 1), u" １ 次 単 価 表 "_s);
    // The composite shows its kind of row in the tree.
    EXPECT_EQ(NodeNamed(*form, u"型枠工"_s)->ImageIndex(), 57);
    EXPECT_EQ(NodeNamed(*form, u"諸雑費"_s)->ImageIndex(), 73);
}

TEST_P(FrmCalPTest, TableFollowsTheParentOfTheFocusedItem)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"普通作業員"_s);
    EXPECT_EQ(TableNames(*form), (QStringList{u"普通作業員"_s, u"諸雑費"_s, u"合　計"_s}));
    EXPECT_EQ(Cell(*form, form->Columns.First, 1), u" ２ 次 単 価 表 "_s);
    // An item below another has no 算式 tab.
    EXPECT_EQ(form->DesignBook->TabSheet()->Count(), 1);
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptPriceTable);
    const int row = form->PriceSheet()->FirstDataRow();
    EXPECT_EQ(Cell(*form, form->Columns.Tanka, row).trimmed(), u"21,000"_s);
    EXPECT_EQ(Cell(*form, form->Columns.Kingaku, row).trimmed(), u"10,500"_s);
    EXPECT_EQ(Cell(*form, form->Columns.Kika, row + 1), u"3％"_s);
    // Under a composite the quantities and the quantity header are fixed.
    EXPECT_EQ(form->PriceSheet()->CellForWrite(form->Columns.Sury, row)->Protect, CellCode::PrAll);
    EXPECT_TRUE(form->EdtPerAnsr->isReadOnly());
    EXPECT_EQ(form->HeadValues[hiSaib]->text(), u"型枠工"_s);
    EXPECT_EQ(form->QuantityItem(), ItemOf(NodeNamed(*form, u"型枠工"_s)));
    // Another child of the same parent keeps the table; the grid row follows the tree.
    const TCalPPriceTable *before = &form->Table();
    Focus(*form, u"諸雑費"_s);
    EXPECT_EQ(&form->Table(), before);
    EXPECT_EQ(form->WorkGrid()->Row(), row + 1);
    // Selecting a row in the grid focuses its item in the tree.
    form->WorkGrid()->SetRow(row);
    form->FocusItemOfRow();
    EXPECT_EQ(form->LvlItem->GetFocused(), NodeNamed(*form, u"普通作業員"_s));
    Focus(*form, u"型枠工"_s);
    EXPECT_EQ(TableNames(*form), (QStringList{u"型枠工"_s, u"合　計"_s}));
    EXPECT_FALSE(form->EdtPerAnsr->isReadOnly());
    ASSERT_EQ(form->DesignBook->TabSheet()->Count(), 2);
    EXPECT_TRUE(form->SelectPageOfType(calcsheets::ptUnitQuantity));
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptUnitQuantity);
    // Focusing a child on the formula page goes to the table, the only page it has.
    Focus(*form, u"諸雑費"_s);
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptPriceTable);
    EXPECT_EQ(form->DesignBook->TabSheet()->Count(), 1);
}

TEST_P(FrmCalPTest, TypedUnitQuantityResolvesAndIsStored)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"型枠工"_s);
    ASSERT_EQ(form->QuantityItem(), form->Model.Root);
    form->EdtPerAnsr->setFocus();
    form->EdtPerAnsr->selectAll();
    QTest::keyClicks(form->EdtPerAnsr, u"nothing"_s);
    QTRY_VERIFY(!form->PerAnsrTimer.isActive());
    EXPECT_EQ(form->Model.Root->Sub.PerAnsr, u"nothing"_s);
    EXPECT_EQ(form->EdtPerSury->text(), u"単位数量未設定"_s);
    EXPECT_TRUE(form->IsModified());
    form->EdtPerAnsr->selectAll();
    QTest::keyClicks(form->EdtPerAnsr, u"1,000"_s);
    QTRY_VERIFY(!form->PerAnsrTimer.isActive());
    EXPECT_EQ(form->Model.Root->Err.CheckCode, 0);
    EXPECT_EQ(StrToFloatSafe(form->Model.Root->Sub.PerSury), 1000);
    form->SaveData();
    EXPECT_FALSE(form->IsModified());
    form.reset();
    auto again = Open(kPriceSheetNo, 1);
    EXPECT_EQ(StrToFloatSafe(again->Model.Root->Sub.PerAnsr), 1000);
}

TEST_P(FrmCalPTest, RemarksTypedIntoTheTableReachTheItemAndTheStore)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"普通作業員"_s);
    const int row = form->PriceSheet()->FirstDataRow();
    form->PriceSheet()->SetCellValue(form->Columns.Tekiyo, row, false, false, u"夜間"_s, 0);
    EXPECT_TRUE(form->ApplyTableEdit(form->Columns.Tekiyo, row));
    TSbtItem *item = ItemOf(NodeNamed(*form, u"普通作業員"_s));
    EXPECT_EQ(item->Tekiyo, u"夜間"_s);
    EXPECT_TRUE(form->IsModified());
    form->SaveData();
    form.reset();
    auto again = Open(kPriceSheetNo, 1);
    EXPECT_EQ(ItemOf(NodeNamed(*again, u"普通作業員"_s))->Tekiyo, u"夜間"_s);
}

TEST_P(FrmCalPTest, UnitQuantitySheetOffersItsOwnCommands)
{
    auto form = Open(kUnitSheetNo, 0);
    EXPECT_EQ(form->MIZryAddMst->text(), u"材料追加(マスタ参照)..."_s);
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptUnitQuantity);
    form->LvlItem->setFocus();
    Focus(*form, u"型枠工"_s);
    QTRY_VERIFY(form->LvlItem->hasFocus());
    form->UpdateStatus();
    EXPECT_TRUE(form->MIVolExist->menuAction()->isVisible());
    EXPECT_TRUE(form->MITSMRef->isVisible());
    EXPECT_FALSE(form->MIDspSPKonkyo->isVisible());
    EXPECT_FALSE(form->MISekPaJkn->isVisible());
    EXPECT_FALSE(form->MIRenFlag->menuAction()->isVisible());
    EXPECT_EQ(NodeNamed(*form, u"型枠工"_s)->ImageIndex(), 49);
    EXPECT_EQ(NodeNamed(*form, u"普通作業員"_s)->ImageIndex(), 53);
}

TEST_P(FrmCalPTest, CommandsOfMissingPartsSaySoAndChangeNothing)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"普通作業員"_s);
    script->shown.clear();
    form->MIZryAddMst->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"「単価追加(マスタ参照)」は、まだ利用できません。"_s);
    EXPECT_FALSE(form->IsModified());
    // A second command before the program is idle again is ignored.
    form->MIZryEdit->trigger();
    EXPECT_EQ(script->shown.size(), 1u);
}

TEST_P(FrmCalPTest, FactoryOpensBothKindsAndHiddenRunsStoreWithoutAWindow)
{
    TSheetEditorFactory editors;
    RegisterCalPEditors(editors, db);
    EXPECT_TRUE(editors.HasWindow(881));
    EXPECT_TRUE(editors.HasWindow(897));
    ls.LsNo = kPriceSheetNo;
    ls.LsTyp = skPriceBreakdown;
    TSheetEditorContext context;
    context.Sheet = &ls;
    context.EditorType = 897;
    context.Hidden = true;
    const QStringList before = Rows<TTblTLW>(work);
    auto hidden = editors.Create(context);
    ASSERT_TRUE(hidden);
    hidden->SaveData();
    EXPECT_TRUE(hidden->Result().Saved);
    EXPECT_EQ(Rows<TTblTLW>(work).size(), before.size());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget *w) { return w->isVisible(); }));
}

TEST_P(FrmCalPTest, UnitPriceTypedIntoTheTableRepricesTheItemAndItsParent)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"普通作業員"_s);
    const int row = form->PriceSheet()->FirstDataRow();
    ASSERT_TRUE(form->TableRows()[0].TankaOpen); // no master price
    form->PriceSheet()->SetCellValue(form->Columns.Tanka, row, false, false, u"22000"_s, 0);
    form->ApplyTableEdit(form->Columns.Tanka, row);
    TSbtItem *item = ItemOf(NodeNamed(*form, u"普通作業員"_s));
    EXPECT_EQ(item->Tanka[0].InpTnk, u"22000"_s);
    EXPECT_EQ(Cell(*form, form->Columns.Kingaku, row).trimmed(), u"11,000"_s);
    EXPECT_TRUE(form->IsModified());
    // The same text again changes nothing and shows the cell as it was.
    form->SetModified(false);
    form->ApplyTableEdit(form->Columns.Tanka, row);
    EXPECT_FALSE(form->IsModified());
}

ZQ_DB_TEST_SUITE(FrmCalPTest);

} // namespace
