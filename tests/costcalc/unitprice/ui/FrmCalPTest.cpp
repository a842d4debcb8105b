// The unit-price sheet window driven as a user would, on both databases: a 代価表 opened in the
// public-works cost calculation starts on its 単価表 page with the priced columns, the table
// follows the focused item's parent, the quantity header takes a typed unit quantity, remarks
// typed into the table reach the item and the store, the 単位数量計算書 offers its own
// commands, the editor factory opens both kinds (hidden runs without a window), and the
// condition input of a sheet opened without the design's tree says so without changing it.
#include "FrmCalPFixture.h"

#include "../../../mainwindow/ui/WhenModal.h"
#include "ActivateWindow.h"
#include "MasterRowPut.h"
#include "controls/VstNodes.h"
#include "controls/ui/CheckBoxCell.h"
#include "costcalc/productivity/ui/FrmSPKonkyo.h"
#include "costcalc/unitprice/CalPFigurePanel.h"
#include "costcalc/unitprice/ui/FrmBugaKika.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "costcalc/unitprice/ui/FrmSekPaKbn.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/ObjectTables.h"
#include "formula/CalcOrder.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/Registry.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/SheetDispatch.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/SheetTabSet.h"

#include "../../../calcsheets/PictureBytes.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::unitprice;
using namespace zqtest;
using namespace Qt::StringLiterals;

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

// A click on a tab shows that tab's page, as choosing the page from the program does.
TEST_P(FrmCalPTest, ClickingATabShowsItsPage)
{
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"型枠工"_s);
    TSheetTabSet *tabs = form->DesignBook->TabSheet();
    ASSERT_EQ(tabs->Count(), 2);
    const auto click = [&](int tab) {
        for (int x = 0; x < tabs->width(); ++x) {
            const QPoint at(x + 4, tabs->height() / 2);
            if (tabs->TabAt(QPoint(x, at.y())) == tab) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, at);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(click(0));
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptUnitQuantity);
    EXPECT_FALSE(form->PnlCalcFrame->isHidden());
    ASSERT_TRUE(click(1));
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptPriceTable);
    EXPECT_TRUE(form->PnlCalcFrame->isHidden());
    EXPECT_FALSE(form->DesignBook->Splitter()->isHidden());
    EXPECT_EQ(TableNames(*form), (QStringList{u"型枠工"_s, u"合　計"_s}));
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

// A quantity variable entered into the table stops at what TANSLISTANSWER keeps (20 bytes, a
// full-width character two), with a word for the part cut, as from its edit.
TEST_P(FrmCalPTest, QuantityVariableEnteredIntoTheTableStopsAtWhatItsColumnKeeps)
{
    const struct
    {
        QString entered, kept;
    } cases[] = {
        {u"v"_s + QString(12, u'量'), u"v"_s + QString(9, u'量')},
        {u"v"_s + QString(9, u'量'), u"v"_s + QString(9, u'量')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        {
            auto form = Open(kPriceSheetNo, 1);
            Focus(*form, u"普通作業員"_s);
            const int col = form->Columns.Sury;
            const int row = form->PriceSheet()->FirstDataRow();
            ASSERT_EQ(form->TableRows()[0].Name, u"普通作業員"_s);
            script->shown.clear();
            form->PriceSheet()->SetCellValue(col, row, false, false, c.entered, 0);
            EXPECT_TRUE(form->ApplyTableEdit(col, row));
            EXPECT_EQ(form->PriceSheet()->GetCell(col, row, 2)->Texts[0], c.kept);
            ASSERT_EQ(script->shown.size(), c.kept == c.entered ? 0u : 1u);
            if (c.kept != c.entered)
                EXPECT_TRUE(script->shown[0].text.contains(u"入りきらない部分"_s));
            EXPECT_EQ(ItemOf(NodeNamed(*form, u"普通作業員"_s))->Answer, c.kept);
            form->SaveData();
        }
        auto again = Open(kPriceSheetNo, 1);
        EXPECT_EQ(ItemOf(NodeNamed(*again, u"普通作業員"_s))->Answer, c.kept);
    }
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

// Opened without the design's tree the sheet has no node to answer conditions for.
TEST_P(FrmCalPTest, ConditionInputOutsideTheDesignTreeSaysSoAndChangesNothing)
{
    auto form = Open(kPriceSheetNo, 1);
    form->SekSupMode = false;
    Focus(*form, u"普通作業員"_s);
    ASSERT_TRUE(ActivateWindow(*form));
    form->LvlItem->setFocus();
    ASSERT_TRUE(WaitUntil([&form] { return form->LvlItem->hasFocus(); }));
    form->UpdateStatus();
    script->shown.clear();
    form->MIEdtL4MODULE->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              u"細別条件は、設計の体系から開いた代価表でだけ入力できます。"_s);
    EXPECT_FALSE(form->IsModified());
    // A second command before the program is idle again is ignored.
    form->MIZryEdit->trigger();
    EXPECT_EQ(script->shown.size(), 1u);
}

// The 代価表's editor as a recalculation run sets it up, without a window, handing it Answers.
std::unique_ptr<ISheetEditor> HiddenPriceSheet(const TSheetEditorFactory &editors, TLsObj &ls,
                                               TSimlAnsList *answers = nullptr)
{
    ls.LsNo = kPriceSheetNo;
    ls.LsTyp = skPriceBreakdown;
    TSheetEditorContext context;
    context.Sheet = &ls;
    context.EditorType = 897;
    context.Hidden = true;
    context.Data = answers;
    return editors.Create(context);
}

TEST_P(FrmCalPTest, FactoryOpensBothKindsAndHiddenRunsStoreWithoutAWindow)
{
    TSheetEditorFactory editors;
    RegisterCalPEditors(editors, db);
    EXPECT_TRUE(editors.HasWindow(881));
    EXPECT_TRUE(editors.HasWindow(897));
    const QStringList before = Rows<TTblTLW>(work);
    auto hidden = HiddenPriceSheet(editors, ls);
    ASSERT_TRUE(hidden);
    // The recalculation run's price refresh leaves a design without its masters as it is.
    hidden->RefreshUnitPrices(u"20250601"_s, TFSekoChikuItem{});
    EXPECT_EQ(Rows<TTblTLW>(work), before);
    hidden->SaveData();
    EXPECT_TRUE(hidden->Result().Saved);
    EXPECT_EQ(Rows<TTblTLW>(work).size(), before.size());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget *w) { return w->isVisible(); }));
}

// A station simulation's run hands its answer list to the hidden price sheet: the names its
// items' rows assign are learned.
TEST_P(FrmCalPTest, HiddenRunOfASimulationLearnsTheNamesTheRowsAssign)
{
    {
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        ASSERT_TRUE(units->FindKey({kPriceSheetNo * 10 + 2}));
        units->ReadRecord();
        TXMLTag memo;
        memo.SetTagText(units->GetString(tlwTANSLISTSANSIKI));
        TXMLNode *calc = memo.ForceNode(memo.ForceRoot(), {u"%blcalc"_s});
        memo.WriteString(memo.AddNode(calc, {u"line"_s}), u"Hours = 4"_s, u"%txt"_s);
        units->Edit();
        units->SetString(tlwTANSLISTSANSIKI, memo.GetTagText());
        units->Post();
    }
    TSheetEditorFactory editors;
    RegisterCalPEditors(editors, db);
    TSimlAnsList answers;
    auto hidden = HiddenPriceSheet(editors, ls, &answers);
    ASSERT_TRUE(hidden);
    hidden->SaveData();
    EXPECT_TRUE(hidden->Result().Saved);
    ASSERT_NE(answers.Find(u"hours"_s), nullptr);
    EXPECT_EQ(answers.GetAnswer(u"Hours"_s, false), 0);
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

// The figure the 代価表's root names shows in the sketch panel under the book and is stored
// back by a save; the splitter above it refuses heights outside eight text lines and two
// thirds of the grid frame, and the height is kept per screen size for the next opening.
TEST_P(FrmCalPTest, SketchShowsUnderTheBookKeepsItsFigureAndItsPanelHeight)
{
    const QByteArray bmp = BmpBytes(40, 30, Qt::darkGreen);
    {
        zq::TObjectBytes box;
        box.SetContent(bmp, 2);
        auto figures = WorkTable<TTblFGW>(work);
        figures->Append();
        figures->SetInteger(fgwFIGRCODE, 9);
        figures->SetInteger(fgwDELCOUNT, 0);
        figures->SetString(fgwFIGRNAME, u"代価表"_s);
        SaveWorkFigure(*figures, box);
        figures->Post();
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        ASSERT_TRUE(units->FindKey({kPriceSheetNo * 10}));
        units->Edit();
        units->SetString(tlwTANSLISTSANSIKI, u"%blcalc\r\n%fig=9\r\n/%blcalc"_s);
        units->Post();
    }
    GlobalSettings.BasicCalCGCommonA4Style = true;
    const auto restore = qScopeGuard([] { GlobalSettings.BasicCalCGCommonA4Style = false; });
    auto form = Open(kPriceSheetNo, 1);
    EXPECT_TRUE(form->WidePrint);
    ASSERT_TRUE(form->PnlFigrCtnr->isVisible());
    EXPECT_EQ(form->LblFigrLbl->text(), u"略　　図"_s);
    EXPECT_EQ(form->FigureItem, form->Model.Root);
    calcsheets::TObjItem *sketch = form->CurrentRowObject(nullptr);
    ASSERT_NE(sketch, nullptr);
    EXPECT_NE(sketch->Container().GetContentKind(), 0);
    ASSERT_NE(form->EditorOf(form->Model.Root), nullptr);
    EXPECT_TRUE(form->PnlFigr->isAncestorOf(form->EditorOf(form->Model.Root)));
    form->SaveData();
    const QStringList figures = Rows<TTblFGW>(work);
    ASSERT_EQ(figures.size(), 1);
    EXPECT_TRUE(figures[0].startsWith(u"|9|0|1|代価表|"_s)) << figures[0].toStdString();

    // Dragging the bar: a little up is taken, far beyond two thirds is refused.
    const int textHeight = QFontMetrics(form->font()).height();
    form->SetFigurePanelHeight(9 * textHeight);
    const int before = form->FigurePanelHeight();
    const QPoint bar = form->FigSplitter->rect().center();
    QTest::mousePress(form->FigSplitter, Qt::LeftButton, {}, bar);
    QTest::mouseMove(form->FigSplitter, bar - QPoint(0, 10));
    QTest::mouseRelease(form->FigSplitter, Qt::LeftButton, {}, bar - QPoint(0, 10));
    EXPECT_EQ(form->FigurePanelHeight(), before + 10);
    QTest::mousePress(form->FigSplitter, Qt::LeftButton, {}, bar);
    QTest::mouseMove(form->FigSplitter, bar - QPoint(0, form->height()));
    QTest::mouseRelease(form->FigSplitter, Qt::LeftButton, {}, bar - QPoint(0, form->height()));
    EXPECT_EQ(form->FigurePanelHeight(), before + 10);
    EXPECT_FALSE(form->FigSplitterCanResize(7 * textHeight));

    form->close();
    form = Open(kPriceSheetNo, 1);
    EXPECT_EQ(form->FigurePanelHeight(), before + 10);
    form->SetFigurePanelHeight(8 * textHeight);
    form->close();
    // A stored height outside the bounds is ignored at show.
    {
        TRegistryEx reg(RegRoot::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(GetRegistryKey() + u"\\Forms"_s, true));
        const QString name = form->FigurePanelValueName();
        EXPECT_EQ(StoredFigureHeight(reg.ReadStringDef(name, QString())), 8 * textHeight);
        reg.WriteString(name, WithFigureHeight(reg.ReadStringDef(name, QString()), 5000));
    }
    form = Open(kPriceSheetNo, 1);
    EXPECT_LT(form->FigurePanelHeight(), 5000);
}

// What the window keeps with the sheet comes back at the next opening: the formula page's
// layout over its built form, with the quantity heading across its two columns, and a sheet
// stored with only its selected items in view opens so, without counting as changed.
TEST_P(FrmCalPTest, StoredLayoutAndSelectedOnlyViewComeBackOnOpening)
{
    {
        auto form = Open(kPriceSheetNo, 1);
        form->PageSheet(calcsheets::ptUnitQuantity)->GetColRecord(3, 1)->Size = 70;
        form->SaveData();
        form->close();
    }
    {
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        ASSERT_TRUE(units->FindKey({kPriceSheetNo * 10 + 1}));
        units->Edit();
        units->SetSmallint(tlwSENTAKUSIGN, 0);
        units->Post();
        auto sheets = WorkTable<TTblSLW>(work);
        sheets->SelectIndex(0);
        ASSERT_TRUE(sheets->FindKey({kPriceSheetNo}));
        sheets->ReadRecord();
        sheets->Edit();
        sheets->SetFlag(23, 1);
        sheets->Post();
    }
    auto form = Open(kPriceSheetNo, 1);
    TSheet *formula = form->PageSheet(calcsheets::ptUnitQuantity);
    EXPECT_EQ(formula->GetColRecord(3, 1)->Size, 70);
    EXPECT_EQ(formula->CellForWrite(4, 1)->HAlign, CellCode::HaCenterAcross);
    EXPECT_EQ(formula->CellForWrite(5, 1)->HAlign, CellCode::HaCenterAcross);
    EXPECT_EQ(form->CurrentPageType(), calcsheets::ptPriceTable);
    EXPECT_FALSE(NodeNamed(*form, u"型枠工"_s)->Visible());
    EXPECT_FALSE(form->IsModified());
}

// A store that selects items again in a recalculation marks the sheet's node as picked up in
// the design's tree.
TEST_P(FrmCalPTest, ReselectionMarksTheNodePickedUpInTheDesignTree)
{
    {
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        ASSERT_TRUE(units->FindKey({kPriceSheetNo * 10 + 1}));
        units->Edit();
        units->SetSmallint(tlwSENTAKUSIGN, 0);
        units->SetString(tlwTANSLISTANSWER, u"2"_s);
        units->SetFloat(tlwTANSLISTNUM1, 2);
        // A composite with its unit quantity, so that its calculation is clean.
        TXMLTag memo;
        memo.SetTagText(Memo("C0001", "m2"));
        TXMLNode *calc = memo.ForceNode(memo.ForceRoot(), {u"%blcalc"_s});
        memo.WriteString(calc, u"1"_s, u"%ans"_s);
        memo.WriteString(calc, u"1"_s, u"%per"_s);
        units->SetString(tlwTANSLISTSANSIKI, memo.GetTagText());
        units->Post();
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        ASSERT_TRUE(tree->FindKey({5}));
        tree->Edit();
        tree->SetSmallint(trwSENTAKUSIGN, 0);
        tree->Post();
    }
    ASSERT_TRUE(db.OpenDesignTree(View(), false));
    TVstNode *node = disp.FindNodeByTreeNo(5);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(disp.Record(node)->TrISlt, 0);
    ls.LsNo = kPriceSheetNo;
    ls.LsTyp = skPriceBreakdown;
    TFrmCalP form(&db);
    form.DruvoMode = 1;
    form.SetTree(&disp, node);
    form.SetupSheet(&ls);
    form.Model.Reselect = true;
    form.Model.ReselectTypedOnly = false;
    form.SaveData();
    EXPECT_EQ(ItemOf(NodeNamed(form, u"型枠工"_s))->ISlt, 1);
    EXPECT_EQ(disp.Record(node)->TrISlt, 1);
    auto tree = WorkTable<TTblTRW>(work);
    tree->SelectIndex(0);
    ASSERT_TRUE(tree->FindKey({5}));
    tree->ReadRecord();
    EXPECT_EQ(tree->GetSmallint(trwSENTAKUSIGN), 1);
}

// 計算区分の設定 on the focused item's breakdown: the 諸雑費 gets its number, the labour row
// joins its base, and the 諸雑費's amount follows at once.
TEST_P(FrmCalPTest, CalculationClassesRepriceTheMiscellaneousCost)
{
    TTblMKH(&db).CreateTable(); // no classes: the blank one
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"普通作業員"_s);
    const int row = form->PriceSheet()->FirstDataRow();
    EXPECT_EQ(Cell(*form, form->Columns.Kingaku, row + 1).trimmed(), u"0"_s);
    form->UpdateStatus();
    ASSERT_TRUE(form->MISekPaKbn->isEnabled());
    bool shown = false;
    WhenModalShown<TFrmSekPaKbn>([&shown](TFrmSekPaKbn &dialog) {
        shown = true;
        const auto &rows = dialog.KomkList();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(dialog.EdtName->text(), u"型枠工"_s);
        EXPECT_EQ(rows[1].ZZ->text(), u"1"_s);
        EXPECT_EQ(rows[0].Kanrihi->currentText(), u"空白:上位レベルの区分に従う"_s);
        QTest::mouseClick(rows[0].Z[0], Qt::LeftButton);
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    });
    form->MISekPaKbn->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(ItemOf(NodeNamed(*form, u"普通作業員"_s))->Komk.Zs[0]);
    EXPECT_EQ(ItemOf(NodeNamed(*form, u"諸雑費"_s))->Komk.ZsFlg, u"1"_s);
    EXPECT_EQ(Cell(*form, form->Columns.Kingaku, row + 1).trimmed(), u"315"_s);
    EXPECT_TRUE(form->IsModified());
}

// 規格番号入力 takes the chosen number and its 規格 into the focused item.
TEST_P(FrmCalPTest, KikakuNumberGoesIntoTheItem)
{
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwSystemKubn, 101);
        atw->SetString(atwJichitaiCode, u"27000"_s);
        atw->Post();
    }
    TTblMBB numbers(&db);
    numbers.CreateTable();
    numbers.Open();
    for (const auto &[no, kika] : {std::pair{1, u"H=1.0m"_s}, std::pair{2, u"H=2.0m"_s}})
        PutMasterRow(numbers, {{"ZAIRCODE", u"C0001"_s},
                               {"MSYO_KIKANUM", no},
                               {"QUESTIONNO", 1},
                               {"STARTYMD", u"19000101"_s},
                               {"QUITYMD", u"99991231"_s},
                               {"MSYO_KIKA", kika},
                               {"NEWYMD", u"20240301"_s},
                               {"UPDATEYMD", u"20240301"_s}});
    numbers.Close();
    auto form = Open(kPriceSheetNo, 1);
    form->SekSupMode = false;
    Focus(*form, u"型枠工"_s);
    ASSERT_TRUE(ActivateWindow(*form));
    form->LvlItem->setFocus();
    ASSERT_TRUE(WaitUntil([&form] { return form->LvlItem->hasFocus(); }));
    form->UpdateStatus();
    ASSERT_TRUE(form->MIInsBugakika->isEnabled());
    bool shown = false;
    WhenModalShown<TFrmBugaKika>([&shown](TFrmBugaKika &dialog) {
        shown = true;
        EXPECT_EQ(dialog.CmbKikaNum->count(), 2);
        dialog.CmbKikaNum->setFocus();
        QTest::keyClick(dialog.CmbKikaNum, Qt::Key_Down);
        QTest::keyClick(dialog.CmbKikaNum, Qt::Key_Down);
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    });
    form->MIInsBugakika->trigger();
    ASSERT_TRUE(shown);
    TVstNode *node = NodeNamed(*form, u"型枠工"_s);
    EXPECT_EQ(ItemOf(node)->BugaKikaBng, u"2"_s);
    EXPECT_EQ(ItemOf(node)->Sub.Kika, u"H=2.0m"_s);
    EXPECT_EQ(node->Text(), u"型枠工／H=2.0m"_s);
    EXPECT_TRUE(form->IsModified());
}

TEST_P(FrmCalPTest, CalculationBasisShowsThePackageOfTheFocusedItemOrItsParent)
{
    // A package item with its block and one labour row below it.
    TXMLTag doc;
    doc.SetTagText(Memo("CB001", "m2"));
    TXMLNode *block = doc.AddNode(doc.FindRoot(), {u"%blsp_data"_s});
    doc.WriteFloat(block, 12800, u"%sp_dmsttanka"_s);
    doc.WriteFloat(block, 45, u"%sp_droumukr"_s);
    TXMLNode *labour = doc.AddNode(block, {u"%blsp_roumudata"_s});
    doc.WriteInteger(labour, 1, u"%sp_no"_s);
    doc.WriteString(labour, u"R0001"_s, u"%sp_cd"_s);
    doc.WriteFloat(labour, 35, u"%sp_dkr"_s);
    Unit(kPriceSheetNo * 10 + 4, 6, 0, 2, kPriceSheetNo, u"ブロック積"_s, doc.GetTagText(),
         Flags(2));
    Unit(kPriceSheetNo * 10 + 5, 7, kPriceSheetNo * 10 + 4, 1, kPriceSheetNo, u"世話役"_s,
         Memo("R0001", "人", 0, 25000), Flags(1));
    auto form = Open(kPriceSheetNo, 1);
    Focus(*form, u"世話役"_s);
    QString shown;
    WhenModalShown<TFrmSPKonkyo>([&shown](TFrmSPKonkyo &d) {
        shown = d.EdtName->text() + u' ' + d.LblHEAD_MSTTanka->text() + u' ' +
                d.LblHEAD_HB[TSPKonkyo::Labour]->text() + u' ' +
                d.LblMEIS[TSPKonkyo::Labour][0].TS->text();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    form->MIDspSPKonkyo->trigger();
    EXPECT_EQ(shown, u"ブロック積 12,800 35 + 0 + 0 + 0 25,000"_s);
    EXPECT_FALSE(form->IsModified());
}

// Both unit-price sheets head their printed pages with the 細別 (its name, 規格, quantity per
// unit and unit), never with the 規格 or quantity of the material printed below.
TEST_P(FrmCalPTest, PrintedPagesAreHeadedByTheSaibetsuNotByTheirMaterial)
{
    {
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        ASSERT_TRUE(tree->FindKey({5}));
        tree->ReadRecord();
        tree->Edit();
        tree->SetString(trwMSYOKIKA, u"18-8-40"_s);
        tree->SetString(trwMSYOTANI, u"m3"_s);
        tree->Post();
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        for (qint32 sheet : {kPriceSheetNo, kUnitSheetNo}) {
            ASSERT_TRUE(units->FindKey({sheet * 10}));
            units->ReadRecord();
            units->Edit();
            units->SetString(tlwTANSLISTSANSIKI, u"%blcalc\r\n%per=10\r\n%unt=m3\r\n/%blcalc"_s);
            units->Post();
            ASSERT_TRUE(units->FindKey({sheet * 10 + 1}));
            units->ReadRecord();
            units->Edit();
            units->SetString(tlwTANSLISTKIKA, u"合板"_s);
            QString flags = Flags(2);
            flags[23] = u'1'; // printed without formula rows
            units->SetString(tlwFLAG, flags);
            units->SetString(tlwTANSLISTSANSIKI,
                             u"%blcalc\r\n%zcd=C0001\r\n%per=0\r\n%unt=L\r\n/%blcalc"_s);
            units->Post();
        }
    }
    for (qint32 sheet : {kPriceSheetNo, kUnitSheetNo}) {
        SCOPED_TRACE(sheet);
        auto form = Open(sheet, 0);
        TZQXlsCtrl ctrl(nullptr);
        form->FXlsCtrl = &ctrl;
        TXlsPrnBook &book = ctrl.PrnBook();
        ASSERT_GE(book.CreateBook(u"book"_s, 0, 0), 0);
        TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry->Kind = form->FLsData.LsTyp;
        entry->Header = &form->FLsData;
        entry->BookName = u"book"_s;
        entry->SheetName = u"計算書"_s;
        book.OpenBook(u"book"_s, u"book"_s);
        book.SelectBook(u"book"_s);
        form->OutputSheet(book, *entry);
        form->FXlsCtrl = nullptr;
        ASSERT_NE(book.BookAt(0)->GridBook->GetSheet(0), nullptr);
        TSheet &out = *book.BookAt(0)->GridBook->GetSheet(0);
        const auto text = [&out](int col, int row) {
            return out.GetCell(col, row, 2)->ValueText(0).trimmed();
        };
        // Caption, name line, the quantity per unit below it at the right, then the 規格.
        EXPECT_EQ(text(1, 2), GetLevelName(4, 2) + u"：コンクリート打設"_s);
        EXPECT_EQ(text(4, 3), u"10.000m3当り"_s);
        EXPECT_EQ(text(4, 2), QString());
        EXPECT_EQ(text(1, 3), u"規　　格：18-8-40"_s);
        // Named as its kind, the sheet prints no name line of its own.
        for (int row = 2; row <= 6; ++row)
            EXPECT_NE(text(1, row), u"名　　称："_s + form->FLsData.LsNam) << row;
        // The material prints its own 規格 under its name, its unit beside its quantity.
        EXPECT_EQ(text(1, 6), u"型枠工"_s);
        EXPECT_EQ(text(1, 8), u"合板"_s);
        EXPECT_EQ(text(4, 9), u"L"_s);
        form->close();
    }
}

// The quantity variable stops at what TANSLISTANSWER keeps (20 bytes, a full-width character
// two): typing stops there, a longer input-method commit is cut there with a word, and the saved
// sheet names the variable the user sees.
TEST_P(FrmCalPTest, QuantityVariableStopsAtWhatItsColumnKeeps)
{
    const struct
    {
        QString entered, kept;
        bool composed;
    } cases[] = {
        {u"v"_s + QString(24, u'x'), u"v"_s + QString(19, u'x'), false},
        {u"v"_s + QString(12, u'量'), u"v"_s + QString(9, u'量'), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        {
            auto form = Open(kUnitSheetNo, 0);
            Focus(*form, u"普通作業員"_s);
            TSbtItem *item = form->CurrentItem();
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->Sub.Name, u"普通作業員"_s);
            ASSERT_TRUE(form->EdtVariable->isEnabled());
            form->EdtVariable->setFocus();
            form->EdtVariable->selectAll();
            script->shown.clear();
            if (c.composed) {
                QInputMethodEvent commit;
                commit.setCommitString(c.entered);
                QCoreApplication::sendEvent(form->EdtVariable, &commit);
            } else {
                QTest::keyClicks(form->EdtVariable, c.entered);
            }
            EXPECT_EQ(form->EdtVariable->text(), c.kept);
            ASSERT_EQ(script->shown.size(), c.composed ? 1u : 0u);
            if (c.composed)
                EXPECT_TRUE(script->shown[0].text.contains(u"入りきらない部分"_s));
            ASSERT_TRUE(QTest::qWaitFor([&] { return item->Answer == c.kept; }))
                << item->Answer.toStdString();
            form->SaveData();
            EXPECT_FALSE(form->IsModified()) << LastShown().toStdString();
        }
        auto units = WorkTable<TTblTLW>(work);
        units->SelectIndex(0);
        ASSERT_TRUE(units->FindKey({kUnitSheetNo * 10 + 2}));
        units->ReadRecord();
        EXPECT_EQ(units->GetString(tlwTANSLISTANSWER), c.kept);
    }
}

// Keys typed on an open cell of the table start its editor at once, also on the cell the cursor
// stood on while the table was built; a number too large to be written in digits is refused
// with a word and the cell keeps what it had, instead of pricing the row as 0.
TEST_P(FrmCalPTest, KeysTypedOnTheTableReachTheItemAndTooLargeNumbersAreRefused)
{
    // In order on one design: a refused number keeps what the case before stored.
    const struct
    {
        const char16_t *item;
        bool price;
        QString typed, kept;
        bool refused;
    } cases[] = {
        {u"型枠工", false, u"70"_s, u"70"_s, false},
        {u"型枠工", false, u"1e400"_s, u"70"_s, true},
        {u"普通作業員", true, u"22000"_s, u"22000"_s, false},
        {u"普通作業員", true, u"1e400"_s, u"22000"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString name = QString::fromUtf16(c.item);
        auto value = [&](TFrmCalP &f) {
            TSbtItem *item = ItemOf(NodeNamed(f, name));
            return c.price ? item->Tanka[0].InpTnk : item->Answer;
        };
        {
            auto form = Open(kPriceSheetNo, 1);
            ActivateWindow(*form);
            Focus(*form, name);
            TDesignGrid *grid = form->WorkGrid();
            const int col = c.price ? form->Columns.Tanka : form->Columns.Sury;
            const int row = form->PriceSheet()->FirstDataRow();
            if (grid->Col() != col)
                grid->SetCol(col);
            ASSERT_EQ(grid->Row(), row);
            grid->setFocus();
            const QString before = Cell(*form, col, row);
            script->shown.clear();
            QTest::keyClicks(grid, c.typed);
            ASSERT_TRUE(grid->EditorMode());
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
            EXPECT_EQ(value(*form), c.kept);
            ASSERT_EQ(script->shown.size(), c.refused ? 1u : 0u);
            if (c.refused) {
                EXPECT_TRUE(script->shown[0].text.contains(u"大きすぎる"_s));
                EXPECT_EQ(Cell(*form, col, row), before);
            }
            form->SaveData();
        }
        auto again = Open(kPriceSheetNo, 1);
        EXPECT_EQ(value(*again), c.kept);
    }
}

// A block pasted from a spreadsheet onto the table reaches the items of its open cells, as
// typing does, and is stored; protected cells keep what they had.
TEST_P(FrmCalPTest, ABlockPastedOntoTheTableReachesTheItemsAndTheStore)
{
    {
        auto form = Open(kPriceSheetNo, 1);
        ActivateWindow(*form);
        Focus(*form, u"普通作業員"_s);
        TDesignGrid *grid = form->WorkGrid();
        const int row = form->PriceSheet()->FirstDataRow();
        ASSERT_EQ(TableNames(*form), (QStringList{u"普通作業員"_s, u"諸雑費"_s, u"合　計"_s}));
        grid->setFocus();
        grid->SetCol(form->Columns.Tanka);
        grid->SetRow(row);
        QGuiApplication::clipboard()->setText(u"23000\t1\t夜間\r\n99\t1\t昼間\r\n"_s);
        CommandGuard().Clear();
        form->MIPasteClick();
        TSbtItem *labour = ItemOf(NodeNamed(*form, u"普通作業員"_s));
        TSbtItem *misc = ItemOf(NodeNamed(*form, u"諸雑費"_s));
        EXPECT_EQ(labour->Tanka[0].InpTnk, u"23000"_s);
        EXPECT_EQ(labour->Tekiyo, u"夜間"_s);
        EXPECT_EQ(misc->Tanka[0].InpTnk, QString());
        EXPECT_EQ(misc->Tekiyo, u"昼間"_s);
        EXPECT_EQ(Cell(*form, form->Columns.Kingaku, row).trimmed(), u"11,500"_s);
        EXPECT_TRUE(form->IsModified());
        form->SaveData();
    }
    auto again = Open(kPriceSheetNo, 1);
    EXPECT_EQ(ItemOf(NodeNamed(*again, u"普通作業員"_s))->Tanka[0].InpTnk, u"23000"_s);
    EXPECT_EQ(ItemOf(NodeNamed(*again, u"諸雑費"_s))->Tekiyo, u"昼間"_s);
}

ZQ_DB_TEST_SUITE(FrmCalPTest);

} // namespace
