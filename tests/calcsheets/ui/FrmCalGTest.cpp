// The general calculation sheet editor driven as a user would, on both databases: its pages by
// kind, a formula typed into an item showing its rounded quantity, the save kept by a fresh
// editor and matched by a recalculation run's store, a failing save that keeps the edit, and
// the quantity statement's automatic distance and subtotal rows.
#include "CalGHiddenRun.h"
#include "CalGWorkFixture.h"

#include "calcsheets/CalcBlock.h"
#include "calcsheets/ui/FrmCalG.h"
#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "database/DesignTables.h"
#include "formula/CalcOrder.h"
#include "formula/Marume.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "mainwindow/SheetDispatch.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::calcsheets;
using namespace zqtest;
using namespace Qt::StringLiterals;

class FrmCalGTest : public CalGWorkTest
{
protected:
    void SetUp() override
    {
        CalGWorkTest::SetUp();
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        ASSERT_TRUE(tree->FindKey({14}));
        tree->ReadRecord();
        tree->Edit();
        tree->SetString(trwMSYOTANI, u"m"_s);
        tree->Post();
    }
    std::unique_ptr<TFrmCalG> Open(qint32 sheetNo, qint32 kind)
    {
        ls.LsNo = sheetNo;
        ls.LsTyp = kind;
        ls.LsNam = sheetNo == 90 ? u"計算A"_s : u"計算B"_s;
        auto form = std::make_unique<TFrmCalG>(&db);
        form->SetupSheet(&ls);
        form->resize(1100, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static void TypeFormula(TFrmCalG &form, int item, const QString &text)
    {
        TSbtItem *it = form.Model.Items[size_t(item)];
        form.LvlItem->SetFocused(it->Node);
        form.LvlItem->SetSelected(it->Node, true);
        form.LvlItemChange(it->Node);
        TRichEditZQ *editor = form.EditorOf(it);
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    QStringList Rows(const QString &table) { return TableRows(db, table); }
    template <class T> QString Name() { return WorkTable<T>(work)->TableName(); }
    QStringList Tables()
    {
        return Rows(Name<TTblSLW>()) + Rows(Name<TTblTRW>()) + Rows(Name<TTblCLW>());
    }
    QStringList CalcAndTree() { return Rows(Name<TTblTRW>()) + Rows(Name<TTblCLW>()); }
};

// A sheet without variant has 中表紙, 共通計算頁 and 細別計算頁; one with variant also 計算調書
// and the quantity statement, and starts on 細別計算頁 either way.
TEST_P(FrmCalGTest, PagesFollowTheKind)
{
    struct Case
    {
        qint32 Sheet, Kind;
        std::vector<int> Present, Absent;
        int Items;
    };
    for (const Case &c : {Case{90, skGeneralCalc, {1, 2, 5}, {3, 4}, 2},
                          Case{140, skGeneralCalc | 0x100, {1, 2, 3, 4, 5}, {}, 1}}) {
        SCOPED_TRACE(c.Sheet);
        auto form = Open(c.Sheet, c.Kind);
        for (int type : c.Present)
            EXPECT_GE(form->FindPageOfType(type), 0) << type;
        for (int type : c.Absent)
            EXPECT_LT(form->FindPageOfType(type), 0) << type;
        EXPECT_EQ(form->CurrentPageType(), int(ptGeneral));
        EXPECT_EQ(int(form->Model.Items.size()), c.Items);
        EXPECT_TRUE(form->PnlCalcFrame->isVisible());
        EXPECT_FALSE(form->IsModified());
    }
}

// The statement's unit and calculated quantities and the quantity statement's quantity hold two
// values, this and the previous issue's: the option 数値の位置 decides which is on the lower line.
TEST_P(FrmCalGTest, TwoValueColumnsFollowTheNumberPosition)
{
    const int saved = GlobalSettings.BasicNumPosition;
    const auto restore = qScopeGuard([saved] { GlobalSettings.BasicNumPosition = saved; });
    for (const int position : {0, 1}) {
        SCOPED_TRACE(position);
        GlobalSettings.BasicNumPosition = position;
        auto form = Open(140, skGeneralCalc | 0x100);
        const struct
        {
            int page;
            std::vector<int> twoValue, plain;
        } pages[] = {{ptStatement, {3, 4}, {1, 2, 5}}, {ptTable, {2}, {1, 3}}};
        for (const auto &p : pages) {
            TSheet *work = form->WorkGrid()->Book()->GetSheet(form->FindPageOfType(p.page));
            ASSERT_NE(work, nullptr);
            for (int c : p.twoValue)
                EXPECT_EQ(work->GetColRecord(c, 0)->DefCell->MemoInput, position) << c;
            for (int c : p.plain)
                EXPECT_EQ(work->GetColRecord(c, 0)->DefCell->MemoInput, 255) << c;
            EXPECT_EQ(work->GetCell(p.twoValue[0], work->GetFixedRows(), 2)->MemoInput, 255);
        }
        form->SetModified(false);
    }
}

// A formula typed into an item and its answer variable show the rounded quantity; the save is
// what a fresh editor opens, and a recalculation run's hidden store writes the same rows.
TEST_P(FrmCalGTest, TypedFormulaShowsItsQuantityAndIsKept)
{
    {
        auto form = Open(90, skGeneralCalc);
        TypeFormula(*form, 0, u"2 * 3.25 = a"_s);
        QTest::keyClicks(form->EdtVariable, u"a"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"6.500"_s; }))
            << form->EdtValue->text().toStdString();
        EXPECT_TRUE(form->IsModified());
        ASSERT_TRUE(form->SaveCommand()) << Shown();
        EXPECT_FALSE(form->IsModified());
    }
    const QStringList stored = CalcAndTree();
    {
        auto form = Open(90, skGeneralCalc);
        TSbtItem *item = form->Model.Items[0];
        EXPECT_EQ(item->Answer, u"a"_s);
        EXPECT_EQ(form->EditorOf(item)->toPlainText(), u"2 * 3.25 = a"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"6.500"_s; }));
        EXPECT_FALSE(form->IsModified());
    }
    std::unique_ptr<ISheetEditor> run = HiddenCalGRun(db, ls);
    ASSERT_TRUE(run);
    run->SaveData();
    EXPECT_TRUE(run->Result().Saved);
    EXPECT_EQ(CalcAndTree(), stored);
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    ASSERT_TRUE(calc->FindKey({90, 10}));
    calc->ReadRecord();
    EXPECT_DOUBLE_EQ(double(calc->GetFloat(clwCALCLISTNUM1)), 6.5);
}

// A store gives the 細別 of a 一般 種別 without 数量集計表 their calculated quantity at once,
// from the window and from a hidden run alike (the 元設計 summary's direct input); with a tally
// the tally's re-total rolls them up, and the items of a 種別 of another group keep theirs.
TEST_P(FrmCalGTest, AStoreRollsTheItemsUpWhereNoTallyDoes)
{
    const auto quantity = [&](qint32 treeNo) {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        EXPECT_TRUE(t->FindKey({treeNo}));
        t->ReadRecord();
        return double(t->GetFloat(trwKONKCALCNUM));
    };
    const struct
    {
        const char *what;
        int group;
        bool tally;
        bool follows;
    } cases[] = {{"一般", 0x30000, false, true},
                 {"other group", 0, false, false},
                 {"数量集計表", 0x30000, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto t = WorkTable<TTblTRW>(work);
            t->SelectIndex(0);
            for (const qint32 no : {9, 10, 11}) {
                ASSERT_TRUE(t->FindKey({no}));
                t->ReadRecord();
                t->Edit();
                if (no == 9)
                    t->SetString(trwLISTKUBN, SheetGroupCode(c.group));
                else
                    t->SetFloat(trwKONKCALCNUM, 99);
                t->Post();
            }
        }
        if (c.tally)
            Sheet(work, 96, 9, 0x330000, "数量集計表", 1);
        {
            auto form = Open(90, skGeneralCalc);
            TypeFormula(*form, 0, QString());
            form->EditorOf(form->Model.Items[0])->selectAll();
            QTest::keyClicks(form->EditorOf(form->Model.Items[0]), u"2 * 3.25 = a"_s);
            form->EdtVariable->selectAll();
            QTest::keyClicks(form->EdtVariable, u"a"_s);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"6.500"_s; }));
            ASSERT_TRUE(form->SaveCommand()) << Shown();
        }
        EXPECT_EQ(quantity(10), c.follows ? 6.5 : 99);
        EXPECT_EQ(quantity(11), c.follows ? 0 : 99);

        std::unique_ptr<ISheetEditor> run = HiddenCalGRun(db, ls);
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->SetItemQuantity(11, u"7.25"_s));
        run->SaveData();
        EXPECT_EQ(quantity(10), c.follows ? 6.5 : 99);
        EXPECT_EQ(quantity(11), c.follows ? 7.25 : 99);
    }
}

// A station simulation's run hands its answer list to the hidden store: the rows' names are
// learned, the links of an embedded sheet the simulation deleted count as answered, and the item
// whose quantity variable one of them names loses it. Without the list the variable stays.
TEST_P(FrmCalGTest, SimulationAnswersClearAQuantityVariableOnlyADeletedSheetGave)
{
    Sheet(work, 13, 90, 0x441000, "平均断面", 0);
    {
        auto sheets = WorkTable<TTblSLW>(work);
        sheets->SelectIndex(0);
        ASSERT_TRUE(sheets->FindKey({13}));
        sheets->ReadRecord();
        sheets->Edit();
        sheets->SetInteger(slwDELCOUNT, -1);
        TXMLTag links;
        links.WriteString(links.ForceNode(links.ForceRoot(), {u"%blcln"_s}),
                          u"\"Vol\",\"6.5\",\"E-合計\""_s, u"%clval"_s);
        sheets->SetString(slwSUMLISTSANSIKI, links.GetTagText());
        sheets->Post();
    }
    Calc(work, 500, 90, 10);
    {
        auto calc = WorkTable<TTblCLW>(work);
        calc->SelectIndex(0);
        ASSERT_TRUE(calc->FindKey({500}));
        calc->ReadRecord();
        calc->Edit();
        calc->SetString(clwCALCLISTANSWER, u"vol"_s);
        TXMLTag body;
        TXMLNode *rows = body.ForceNode(body.ForceRoot(), {u"%blcalc"_s});
        body.WriteString(body.AddNode(rows, {u"line"_s}), u"w = 2"_s, u"%txt"_s);
        TXMLNode *embedded = body.AddNode(rows, {u"line"_s});
        body.WriteInteger(embedded, 13, u"%cln"_s);
        body.WriteString(embedded, u"計算書"_s, u"%typ"_s);
        calc->SetString(clwCALCLISTSANSIKI, body.GetTagText());
        calc->Post();
    }
    TSheetEditorFactory editors;
    RegisterCalGEditors(editors, db);
    ls.LsNo = 90;
    ls.LsTyp = skGeneralCalc;
    const auto storedVariable = [&](TSimlAnsList *answers) {
        TSheetEditorContext context{nullptr, &ls, 865};
        context.Hidden = true;
        context.Data = answers;
        std::unique_ptr<ISheetEditor> run = editors.Create(context);
        run->SaveData();
        EXPECT_TRUE(run->Result().Saved);
        auto calc = WorkTable<TTblCLW>(work);
        calc->SelectIndex(1);
        if (!calc->FindKey({90, 10}))
            return u"(no row)"_s;
        calc->ReadRecord();
        return calc->GetString(clwCALCLISTANSWER);
    };
    EXPECT_EQ(storedVariable(nullptr), u"vol"_s);
    TSimlAnsList answers;
    EXPECT_EQ(storedVariable(&answers), QString());
    EXPECT_EQ(answers.GetAnswer(u"VOL"_s, false), 1);
    ASSERT_NE(answers.Find(u"w"_s), nullptr);
    EXPECT_EQ(answers.GetAnswer(u"w"_s, false), 0);
}

// The station typed as a range gets the station symbol on both parts, and the save writes it
// into every item row.
TEST_P(FrmCalGTest, StationTypedAsRangeIsCompletedAndStoredForEveryItem)
{
    {
        auto form = Open(90, skGeneralCalc);
        form->EdtSktn->setFocus();
        QTest::keyClicks(form->EdtSktn, u"1+5~3"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->EdtSktnUpdate.isActive(); }));
        EXPECT_EQ(form->EdtSktn->text(), u"No.1+5～No.3"_s);
        EXPECT_TRUE(form->IsModified());
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    calc->SetRange({90}, {90});
    QStringList stations;
    for (calc->First(); !calc->Eof(); calc->Next()) {
        calc->ReadRecord();
        stations << calc->GetString(clwCALCLISTSOKUTEN);
    }
    EXPECT_EQ(stations, QStringList(2, u"No.1+5～No.3"_s));
    EXPECT_EQ(Open(90, skGeneralCalc)->EdtSktn->text(), u"No.1+5～No.3"_s);
}

// A station saved by the save key before its symbols are filled in is stored as the edit then
// shows it, filled in.
TEST_P(FrmCalGTest, StationSavedBeforeItIsCompletedIsStoredCompleted)
{
    {
        auto form = Open(90, skGeneralCalc);
        form->EdtSktnUpdate.setInterval(3600 * 1000); // still pending at the save
        form->EdtSktn->setFocus();
        QTest::keyClicks(form->EdtSktn, u"1+5"_s);
        QInputMethodEvent wave; // the range mark as an input method commits it
        wave.setCommitString(u"～"_s);
        QCoreApplication::sendEvent(form->EdtSktn, &wave);
        QTest::keyClicks(form->EdtSktn, u"3"_s);
        ASSERT_TRUE(form->EdtSktnUpdate.isActive());
        CommandGuard().Clear();
        QTest::keyClick(form->EdtSktn, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->IsModified()) << Shown();
        EXPECT_EQ(form->EdtSktn->text(), u"No.1+5～No.3"_s);
    }
    EXPECT_EQ(Open(90, skGeneralCalc)->EdtSktn->text(), u"No.1+5～No.3"_s);
}

// A 細別 with the longest name its column keeps widens the item pane, but the quantity row
// keeps room to type its variable in, on the window size the program starts with.
TEST_P(FrmCalGTest, QuantityRowKeepsItsRoomBesideALongItemName)
{
    {
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        ASSERT_TRUE(tree->FindKey({10}));
        tree->ReadRecord();
        tree->Edit();
        tree->SetString(trwMSYONAME, QString(48, u'基'));
        tree->Post();
    }
    ls.LsNo = 90;
    ls.LsTyp = skGeneralCalc;
    ls.LsNam = u"計算A"_s;
    auto form = std::make_unique<TFrmCalG>(&db);
    form->SetupSheet(&ls);
    // The assist pane on, as the program starts; put back for the other tests.
    form->MIEditHint->setChecked(true);
    form->MIEditHintClick();
    const auto hintOff = qScopeGuard([&] {
        form->MIEditHint->setChecked(false);
        form->MIEditHintClick();
    });
    form->resize(980, 640);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->PnlHint->isVisible());
    const QFontMetrics fm(form->EdtVariable->font());
    EXPECT_GE(form->EdtVariable->width(), fm.horizontalAdvance(QString(10, u'0')));
    EXPECT_GE(form->EdtValue->width(), 120);
    form->EdtVariable->setFocus();
    form->EdtVariable->selectAll();
    QTest::keyClicks(form->EdtVariable, u"vol"_s);
    EXPECT_EQ(form->EdtVariable->text(), u"vol"_s);
}

// The quantity variable stops at what CALCLISTANSWER keeps (20 bytes), so that the saved sheet
// names the variable the user sees.
TEST_P(FrmCalGTest, QuantityVariableStopsAtWhatItsColumnKeeps)
{
    const QString kept = u"v"_s + QString(19, u'x');
    {
        auto form = Open(90, skGeneralCalc);
        TSbtItem *item = form->Model.Items[0];
        form->LvlItem->SetFocused(item->Node);
        form->LvlItem->SetSelected(item->Node, true);
        form->LvlItemChange(item->Node);
        ASSERT_FALSE(form->EdtVariable->isReadOnly());
        form->EdtVariable->setFocus();
        form->EdtVariable->selectAll();
        QTest::keyClicks(form->EdtVariable, u"v"_s + QString(24, u'x'));
        EXPECT_EQ(form->EdtVariable->text(), kept);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->Answer == kept; }))
            << item->Answer.toStdString();
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    ASSERT_TRUE(calc->FindKey({90, 10}));
    calc->ReadRecord();
    EXPECT_EQ(calc->GetString(clwCALCLISTANSWER), kept);
}

// The station stops at what its column holds (40 bytes): typing stops there, a longer paste is
// cut there with a word, and what the edit shows is what the save stores.
TEST_P(FrmCalGTest, StationStopsAtWhatItsColumnHolds)
{
    struct Case
    {
        QString entered, kept;
        bool pasted;
    };
    const Case cases[] = {
        {QString(45, u'A'), QString(40, u'A'), false},
        {QString(25, u'測'), QString(20, u'測'), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        {
            auto form = Open(90, skGeneralCalc);
            form->EdtSktn->setFocus();
            form->EdtSktn->selectAll();
            script->shown.clear();
            if (c.pasted) {
                QGuiApplication::clipboard()->setText(c.entered);
                QTest::keyClick(form->EdtSktn, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(form->EdtSktn, c.entered);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->EdtSktnUpdate.isActive(); }));
            EXPECT_EQ(form->EdtSktn->text(), c.kept);
            ASSERT_EQ(script->shown.size(), c.pasted ? 1u : 0u);
            if (c.pasted) {
                EXPECT_TRUE(script->shown[0].text.contains(u"入りきらない部分"_s));
            }
            ASSERT_TRUE(form->SaveCommand()) << Shown();
        }
        EXPECT_EQ(Open(90, skGeneralCalc)->EdtSktn->text(), c.kept);
    }
}

// A save that fails half-way is shown, changes no table and leaves the editor modified.
TEST_P(FrmCalGTest, FailedSaveKeepsTheEditAndTheTables)
{
    auto form = Open(90, skGeneralCalc);
    const QStringList before = Tables();
    TypeFormula(*form, 1, u"4 = b"_s);
    int steps = 0;
    form->Model.BeforeItemStored = [&] {
        if (++steps == 3)
            throw EZQError(u"書き込めません。"_s);
    };
    script->shown.clear();
    EXPECT_FALSE(form->SaveCommand());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"書き込めません。"_s);
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Tables(), before);
    form->Model.BeforeItemStored = nullptr;
    EXPECT_TRUE(form->SaveCommand()) << Shown();
    EXPECT_NE(Tables(), before);
}

// On the quantity statement of a sheet in m, a station range gives its length at interval 20,
// the second of two subtotal rows in a row adds nothing, and the rows are stored.
TEST_P(FrmCalGTest, QuantityStatementMeasuresRangesAndSubtotals)
{
    GlobalSettings.BasicSktnAuto = true;
    GlobalSettings.BasicSktnKyori = 20;
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        ASSERT_TRUE(form->SelectPageOfType(ptTable));
        TSheet &sheet = *form->QuantitySheet();
        ASSERT_EQ(form->WorkGrid()->Sheet(), &sheet);
        const struct
        {
            int Row;
            QString Station;
            QString Length;
        } ranges[] = {{2, u"No.1+5.0～No.3+2.0"_s, u"37"_s},
                      {3, u"No.1+5.0～3+2.0"_s, u"37"_s},
                      {4, u"No.3～No.4+10"_s, u"30"_s},
                      {5, u"No.3"_s, QString()}};
        sheet.SetRowCount(7);
        for (const auto &r : ranges) {
            sheet.SetEntryText(1, r.Row, r.Station, true);
            form->DesignBookSetEditText(form->WorkGrid(), 1, r.Row);
            EXPECT_EQ(sheet.GetCell(2, r.Row, 2)->Texts[0], r.Length) << r.Station.toStdString();
        }
        form->SetupRow(6, true);
        form->SetupRow(7, true);
        form->SetRowFormulas();
        EXPECT_EQ(sheet.FormulaText(sheet.StoredCell(2, 6), 0), u"B2+B3+B4+B5"_s);
        EXPECT_EQ(sheet.FormulaText(sheet.StoredCell(2, 7), 0), u"0"_s);
        form->SetModified(true);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto form = Open(140, skGeneralCalc | 0x100);
    TSheet &sheet = *form->QuantitySheet();
    QStringList rows;
    for (int r = sheet.FirstDataRow(); r <= sheet.GetRowCount(); ++r) {
        const QString shown = sheet.GetCell(2, r, 2)->DisplayText(0).trimmed();
        rows << sheet.GetCell(1, r, 2)->DisplayText(0) + u'=' +
                    (shown.isEmpty() ? shown : FloatToPlainStr(StrToFloatSafe(shown)));
    }
    EXPECT_EQ(rows,
              (QStringList{u"No.1+5.0～No.3+2.0=37"_s, u"No.1+5.0～No.3+2.0=37"_s,
                           u"No.3～No.4+10=30"_s, u"No.3="_s, u"小    計=104"_s, u"小    計=0"_s}));
}

// The calculation statement's 計算数量 is a calc-event cell on its 単位数量: it shows the
// quantity times the quantity statement's total over the basis typed into the head, gives the
// item its statement quantity, and answers the sheet writer with the spreadsheet formula; the
// basis edit selects its text when clicked; a revised sheet shows the previous quantities.
TEST_P(FrmCalGTest, StatementQuantityIsACalcEventOnTheUnitQuantity)
{
    ls.LsKosn = true;
    auto form = Open(140, skGeneralCalc | 0x100);
    TSbtItem *item = form->Model.Items[0];
    TypeFormula(*form, 0, u"12.5 = a"_s);
    QTest::keyClicks(form->EdtVariable, u"a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->Sryo.trimmed() == u"12.500"_s; }))
        << item->Sryo.toStdString();
    ASSERT_TRUE(form->SelectPageOfType(ptTable));
    TSheet &quantities = *form->QuantitySheet();
    quantities.SetEntryText(2, 2, u"200"_s, true);
    form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
    ASSERT_TRUE(form->SelectPageOfType(ptStatement));
    QTest::mouseClick(form->EdtCyosTaniSury, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form->EdtCyosTaniSury->hasSelectedText() &&
               form->EdtCyosTaniSury->selectedText() == form->EdtCyosTaniSury->text();
    }));
    QTest::keyClicks(form->EdtCyosTaniSury, u"8"_s);
    QTest::keyClick(form->EdtCyosTaniSury, Qt::Key_Tab);
    EXPECT_EQ(form->EdtCyosTaniSury->text(), u"8.000"_s);

    TSheet &sheet = *form->StatementSheet();
    const int row = sheet.FirstDataRow();
    const TCellObj *cell = sheet.StoredCell(4, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->ValueKind, CellCode::VkCalcEvent);
    EXPECT_EQ(sheet.FormulaText(cell, 0), u"C%1"_s.arg(row));
    // 12.5 × 200 ÷ 8, by the item's s rounding.
    EXPECT_EQ(cell->DisplayText(0).trimmed(), u"312.500"_s);
    EXPECT_EQ(item->SryoCyos.trimmed(), u"312.500"_s);
    QString formula;
    ASSERT_TRUE(sheet.Events()->OnCalcFormula(sheet, 4, row, 12, 9, formula));
    // The statement's quantity stands four rows above the first body row in the page head, the
    // basis under 単位数量 in the heading row right above it.
    EXPECT_EQ(formula, u"ROUND(C12*E$5/C$8,3)"_s);
    const TCellObj *basis = sheet.StoredCell(3, 2);
    ASSERT_TRUE(basis);
    EXPECT_EQ(basis->Texts[0], u"8"_s);
    EXPECT_EQ(basis->DisplayText(0).trimmed(), u"[8.000]"_s);
    EXPECT_EQ(sheet.GetFixedRows(), 2);
    ASSERT_TRUE(sheet.Events()->OnCalcFormula(sheet, 4, row + 1, 13, 9, formula) == false);

    item->ZenkSryo1 = u"300.000"_s;
    item->ZenkSryo2 = u"11.000"_s;
    form->RefreshCyosHead();
    EXPECT_EQ(sheet.StoredCell(3, row)->Texts[1], u"11"_s);
    EXPECT_EQ(sheet.StoredCell(4, row)->Texts[1], u"300"_s);
    EXPECT_EQ(sheet.StoredCell(4, row)->DisplayText(0).trimmed(), u"312.500"_s);
}

// The calculation statement's link texts: only while the output job's link is active, column 3
// reads the item's printed quantity and column 4 registers the calculated quantity, by the
// item's tree and row numbers.
TEST_P(FrmCalGTest, StatementRowsCarryExcelLinkTextsOnlyWhileTheLinkIsActive)
{
    auto form = Open(140, skGeneralCalc | 0x100);
    ASSERT_FALSE(form->Model.Items.empty());
    TSbtItem *item = form->Model.Items[0];
    TypeFormula(*form, 0, u"12.5 = a"_s);
    QTest::keyClicks(form->EdtVariable, u"a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->Sryo.trimmed() == u"12.500"_s; }));
    ASSERT_TRUE(form->SelectPageOfType(ptStatement));
    item->TreeNo = 31;
    item->RowNo = 7;
    item->Marume.G = {1, QString(), 2, 1}; // 切り捨て, one decimal
    TSheet &sheet = *form->StatementSheet();
    const int row = sheet.FirstDataRow();
    ASSERT_TRUE(sheet.StoredCell(3, row) && sheet.StoredCell(4, row));
    const auto texts = [&]() -> QString {
        return sheet.StoredCell(3, row)->Texts[2] + u'|' + sheet.StoredCell(4, row)->Texts[2];
    };
    form->RefreshCyosHead();
    EXPECT_EQ(texts(), u"|"_s) << "no output job";
    TZQXlsCtrl ctrl(nullptr);
    form->FXlsCtrl = &ctrl;
    form->RefreshCyosHead();
    EXPECT_EQ(texts(), u"|"_s) << "an inactive link";
    ctrl.Link().Active = true;
    form->RefreshCyosHead();
    EXPECT_EQ(texts(), u"\"get\",\"CalCG0\",\"31\",\"7\",\"1\",\"1\",\"1\"|"
                       u"\"set\",\"CalCG1\",\"31\",\"7\""_s);
    form->FXlsCtrl = nullptr;
    form->RefreshCyosHead();
    EXPECT_EQ(texts(), u"|"_s) << "the job is over";
}

// A page break stored with an item is shown again when the sheet is opened again.
TEST_P(FrmCalGTest, AStoredRowObjectIsShownWhenTheSheetOpensAgain)
{
    {
        auto form = Open(90, skGeneralCalc);
        TypeFormula(*form, 0, u"2 = a"_s);
        form->MIPgBrkAdd->trigger();
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto form = Open(90, skGeneralCalc);
    TSbtItem *item = form->Model.Items[0];
    form->LvlItem->SetFocused(item->Node);
    form->LvlItemChange(item->Node);
    TObjItem *object = nullptr;
    for (const auto &row : item->Rows)
        if (row->Kind == rkPageBreak)
            object = row->Object;
    ASSERT_NE(object, nullptr);
    TObjFrame *frame = FrameOf(object);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }));
}

// After an edit the menu offers 元に戻す, and after undoing it やり直し.
TEST_P(FrmCalGTest, UndoAndRedoAreOfferedWhenTheyCanRun)
{
    auto form = Open(90, skGeneralCalc);
    TypeFormula(*form, 0, u"2 = a"_s);
    TRichEditZQ *editor = form->EditorOf(form->Model.Items[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->CanUndo(); }));
    form->SetMenus();
    EXPECT_TRUE(form->MIUndo->isEnabled());
    EXPECT_FALSE(form->MIRedo->isEnabled());
    form->MIUndo->trigger();
    form->SetMenus();
    EXPECT_TRUE(form->MIRedo->isEnabled());
}

// The update difference listing compares the common page's item as well as the 細別 items.
TEST_P(FrmCalGTest, TheDifferenceListingTakesTheCommonItem)
{
    GlobalSettings.BasicCalCGCommon = u"共通計算頁"_s;
    auto form = Open(90, skGeneralCalc);
    ASSERT_TRUE(form->Model.Common);
    ASSERT_TRUE(form->SelectPageOfType(ptCommon));
    TRichEditZQ *editor = form->EditorOf(form->Model.Common);
    ASSERT_TRUE(editor);
    editor->setFocus();
    QTest::keyClicks(editor, u"5 = k"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Model.Common->Rows.Count() > 0; }));
    QStringList lines;
    form->BuildDiffList(lines);
    const QString listing = lines.join(u'\n');
    EXPECT_TRUE(listing.contains(u"[共通計算頁]"_s)) << listing.toStdString();
    EXPECT_TRUE(listing.contains(u"5 = k"_s)) << listing.toStdString();
}

// The settings of an added sheet, answered with OK.
struct TAcceptedSettings : ISheetSettingsDialog
{
    void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &, TCalcItem *,
               int) override
    {
    }
    int ShowModal(QWidget *) override { return 1; }
    bool StandardDrawingChosen() const override { return false; }
};

// A sheet added to an item takes the rounding the design's list table keeps for its kind, and
// the kind's default rounding when the table keeps none; the store writes it.
TEST_P(FrmCalGTest, AnAddedSheetTakesTheRoundingOfTheListTable)
{
    constexpr int kListed = 0x441000, kUnlisted = 0x451000;
    TLsObj listed;
    listed.LsTyp = kListed;
    listed.LsLCf = 1;
    TMarume marume;
    InitMarume(kListed, marume);
    marume.S = {1, QString(), 2, 1};
    marume.C = {1, QString(), 3, 0};
    QString text;
    WriteLsMarumeCE(listed, marume, text);
    auto lists = WorkTable<TTblLIW>(work);
    lists->Append();
    lists->SetString(liwLISTKUBN, SheetKindCode(kListed));
    lists->SetInteger(liwDELCOUNT, 0);
    lists->SetString(liwMARUME, text);
    lists->Post();
    TCalcItem fresh;
    InitEmbeddedSheetRow(kUnlisted, fresh, 90);
    const QString byDefault = fresh.SheetRow.GetString(slwSUMLISTMARUME);
    ASSERT_NE(byDefault, text);

    GlobalSettings.BasicSysAutoLsItem = false;
    DesignCommandServices().Database = &db;
    DesignCommandServices().SheetSettings = [] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<TAcceptedSettings>());
    };
    const auto restore = qScopeGuard([] {
        DesignCommandServices().Database = nullptr;
        DesignCommandServices().SheetSettings = nullptr;
    });
    {
        auto form = Open(90, skGeneralCalc);
        TypeFormula(*form, 0, u"1 = a"_s);
        form->AddCalcSheet(kListed);
        form->AddCalcSheet(kUnlisted);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto sheets = WorkTable<TTblSLW>(work);
    QMap<QString, QString> stored;
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        stored[sheets->GetString(slwSUMLISTKUBN)] = sheets->GetString(slwSUMLISTMARUME);
    }
    EXPECT_EQ(stored.value(SheetKindCode(kListed)), text);
    EXPECT_EQ(stored.value(SheetKindCode(kUnlisted)), byDefault);
}

// The pages' template rows: the row pages' row of 24 points under their heading (the 細別
// page's panes captioned by its headings), the
// statement's two heading rows without a line between them over rows of five lines with only
// the remark open, the quantity statement's rows taking what fits their columns at font 10,
// and its foot rows 14 points high with the value rows in the numeric colour.
TEST_P(FrmCalGTest, PagesAreLaidOutAsTheirTemplates)
{
    auto form = Open(140, skGeneralCalc | 0x100);
    auto page = [&](int type) {
        return form->WorkGrid()->Book()->GetSheet(form->FindPageOfType(type));
    };
    for (int type : {ptCommon, ptGeneral}) {
        TSheet &sheet = *page(type);
        EXPECT_EQ(double(sheet.GetRowRecord(2, 0)->Size), 24.0) << type;
        EXPECT_EQ(sheet.GetCell(2, 1, 2)->Texts[0], u"細別／規格"_s);
        EXPECT_EQ(sheet.GetCell(5, 2, 2)->InputLength, 10);
        EXPECT_EQ(sheet.GetCell(2, 2, 2)->Protect, CellCode::PrAll);
        EXPECT_EQ(sheet.GetColRecord(1, 0)->Visible, 0);
    }
    EXPECT_EQ(form->LblSbtLbl->text(), u"細別／規格"_s);
    EXPECT_EQ(form->LblEditLbl->text(), u"算　　　式　／　　図　　　"_s);
    TSheet &statement = *form->StatementSheet();
    ASSERT_EQ(statement.GetFixedRows(), 2);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(statement.GetCell(c, 1, 2)->FontSize, 9) << c;
        EXPECT_EQ(statement.GetCell(c, 1, 2)->Borders[bsBottom].Style, 0) << c;
        EXPECT_EQ(statement.GetCell(c, 2, 2)->Borders[bsTop].Style, 0) << c;
    }
    const int row = statement.FirstDataRow();
    EXPECT_EQ(double(statement.GetRowRecord(row, 0)->Size), 69.75);
    const struct
    {
        int col, input, wrap;
        bool open;
    } cells[] = {{1, 150, 30, false},
                 {2, 8, 0, false},
                 {3, 0, 0, false},
                 {4, 0, 0, false},
                 {5, 60, 20, true}};
    for (const auto &c : cells) {
        const TCellObj *cell = statement.GetCell(c.col, row, 2);
        EXPECT_EQ(cell->InputLength, c.input) << c.col;
        EXPECT_EQ(cell->WrapWidth, c.wrap) << c.col;
        EXPECT_EQ(cell->Protect == 0, c.open) << c.col;
        EXPECT_EQ(cell->FontSize, 11) << c.col;
    }
    TSheet &quantities = *form->QuantitySheet();
    const int first = quantities.FirstDataRow();
    const TCellObj *station = quantities.GetCell(1, first, 2);
    const TCellObj *remark = quantities.GetCell(3, first, 2);
    EXPECT_EQ(station->FontSize, 10);
    EXPECT_EQ(station->InputLength, std::min(40, CharsInColWidth(10, 40)));
    EXPECT_EQ(station->WrapWidth, station->InputLength);
    EXPECT_EQ(remark->InputLength, std::min(60, 2 * CharsInColWidth(10, 32.13L)));
    EXPECT_EQ(remark->WrapWidth, CharsInColWidth(10, 32.13L));
    TSheet &foot = *quantities.FootSheet();
    const TFootRowRoles roles = FootRowRoles(GlobalSettings.BasicNumPosition);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(double(foot.GetRowRecord(r, 0)->Size), 14.0) << r;
    EXPECT_EQ(foot.GetCell(2, roles.TotCur, 2)->FontColor, kFootValueColor);
    EXPECT_EQ(foot.GetCell(2, roles.TotPrv, 2)->FontColor, kFootMemoColor);
    EXPECT_EQ(foot.GetCell(1, roles.TotCur, 2)->HAlign, CellCode::HaCenter);
    form->SetModified(false);
}

// What the user made of a statement page is stored as its difference from the page as built
// and comes back; its rows are the items' again. A layout stored with one heading row, as the
// calculation statement had before its basis row, is not read over the page.
TEST_P(FrmCalGTest, StatementLayoutsKeepTheUsersChangesOnly)
{
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        form->StatementSheet()->GetColRecord(5, 1)->Size = 33;
        form->QuantitySheet()->GetColRecord(3, 1)->Size = 40;
        form->SetModified(true);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
        const QString stored = form->Model.Subs[cgsStatement].Doc.GetTagText();
        EXPECT_TRUE(stored.contains(u"colsattr"_s)) << stored.toStdString();
        EXPECT_FALSE(stored.contains(form->Model.Items[0]->Sub.Name)) << "no rows of items";
    }
    qint32 statementNo = 0;
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        TSheet &statement = *form->StatementSheet();
        EXPECT_EQ(double(statement.GetColRecord(5, 0)->Size), 33.0);
        EXPECT_EQ(double(form->QuantitySheet()->GetColRecord(3, 0)->Size), 40.0);
        EXPECT_EQ(statement.GetFixedRows(), 2);
        EXPECT_EQ(statement.GetCell(1, 1, 2)->Texts[0], u"細別／規格"_s);
        EXPECT_EQ(statement.GetRowCount(), 2 + int(form->Model.Items.size()));
        TMemSLW &row = form->Model.Subs[cgsStatement].Row;
        row.SetRowIndex(0);
        statementNo = row.GetInteger(slwSUMLISTNO);
        form->SetModified(false);
    }
    // The layout as the statement stored it before: the whole page with one heading row.
    TBook book;
    TSheet &old = *book.GetSheet(book.AddSheet(u"計算調書"_s));
    old.SetColCount(5);
    old.SetRowCount(3);
    old.SetFixedRows(1);
    old.GetColRecord(5, 1)->Size = 50;
    {
        auto sheets = WorkTable<TTblSLW>(work);
        ASSERT_TRUE(sheets->FindKey({statementNo}));
        sheets->ReadRecord();
        TXMLTag doc;
        doc.CopyFrom(*sheets->GetXML(slwSUMLISTSANSIKI));
        TSheetLayoutBlocks(&old, nullptr).WriteSheetData(doc, true);
        sheets->Edit();
        sheets->SetXML(slwSUMLISTSANSIKI, &doc);
        sheets->Post();
    }
    auto form = Open(140, skGeneralCalc | 0x100);
    EXPECT_EQ(form->StatementSheet()->GetFixedRows(), 2);
    EXPECT_EQ(form->StatementSheet()->GetCell(3, 2, 2)->DisplayText(0).trimmed(), u"[1.000]"_s);
    EXPECT_EQ(double(form->StatementSheet()->GetColRecord(5, 0)->Size), 21.0);
    form->SetModified(false);
}

// 丸め設定 on the quantity statement rounds its quantities, the statement's quantity with
// them, and is stored with the quantity statement: it comes back when the sheet opens again.
TEST_P(FrmCalGTest, QuantityStatementRoundingIsKept)
{
    struct OneDecimal : IMarumeDialog
    {
        TLsObj sheet;
        void Setup(TVstView *, const TLsObj &s, TMarume &marume, bool) override
        {
            sheet = s;
            marume.S.Kind = 2;
            marume.S.Digits = 1;
        }
        int ShowModal(QWidget *) override { return 1; }
        bool RuleChanged() const override { return false; }
    };
    const auto kept = DesignCommandServices().MarumeDialog;
    const auto restore = qScopeGuard([kept] { DesignCommandServices().MarumeDialog = kept; });
    qint32 seenKind = 0;
    DesignCommandServices().MarumeDialog = [&seenKind] {
        struct Seen : OneDecimal
        {
            qint32 *kind = nullptr;
            void Setup(TVstView *t, const TLsObj &s, TMarume &m, bool d) override
            {
                OneDecimal::Setup(t, s, m, d);
                *kind = s.LsTyp;
            }
        };
        auto dialog = std::make_unique<Seen>();
        dialog->kind = &seenKind;
        return std::unique_ptr<IMarumeDialog>(std::move(dialog));
    };
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        ASSERT_TRUE(form->SelectPageOfType(ptTable));
        TSheet &quantities = *form->QuantitySheet();
        quantities.SetEntryText(2, 2, u"12.36"_s, true);
        form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
        CommandGuard().Clear();
        form->MIMarumeClick();
        EXPECT_EQ(seenKind, CalGSubKind(cgsQuantity));
        EXPECT_EQ(quantities.GetCell(2, 2, 2)->DisplayText(0).trimmed(), u"12.3"_s);
        EXPECT_TRUE(form->IsModified());
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    auto form = Open(140, skGeneralCalc | 0x100);
    EXPECT_EQ(form->QuantitySheet()->GetCell(2, 2, 2)->DisplayText(0).trimmed(), u"12.3"_s);
    ASSERT_TRUE(form->SelectPageOfType(ptStatement));
    EXPECT_EQ(form->EdtCyosSury->text().trimmed(), u"12.3"_s);
    form->SetModified(false);
}

// A quantity of 10^18 or more is shown with an exponent: reopened, it is that number again, not
// the number its digits alone make (1E20 as 120).
TEST_P(FrmCalGTest, AQuantityShownWithAnExponentOpensAsThatNumber)
{
    QString shown;
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        ASSERT_TRUE(form->SelectPageOfType(ptTable));
        TSheet &quantities = *form->QuantitySheet();
        quantities.SetEntryText(2, 2, u"1E20"_s, true);
        form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
        shown = quantities.GetCell(2, 2, 2)->DisplayText(0).trimmed();
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    EXPECT_NE(shown, u"120"_s);
    auto form = Open(140, skGeneralCalc | 0x100);
    EXPECT_EQ(form->QuantitySheet()->GetCell(2, 2, 2)->DisplayText(0).trimmed(), shown);
    form->SetModified(true);
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    auto rows = WorkTable<TTblCLW>(work);
    rows->SelectIndex(0);
    int quantityRows = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        if (SheetKindFromCode(rows->GetString(clwCALCLISTKUBN)) != CalGSubKind(cgsQuantity) ||
            rows->GetInteger(clwDELCOUNT) != 0 || rows->GetFloat(clwCALCLISTNUM1) == 0)
            continue;
        ++quantityRows;
        EXPECT_EQ(double(rows->GetFloat(clwCALCLISTNUM1)), 1e20);
    }
    EXPECT_EQ(quantityRows, 1);
}

// The quantity statement is blank while it has no rows or a row the station simulation cannot
// split, and the calculation statement drawn from it with it.
TEST_P(FrmCalGTest, StatementsAreBlankWithTheirQuantities)
{
    const auto blank = [this] {
        QStringList out;
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        for (const int sub : {cgsStatement, cgsQuantity})
            for (t->First(); !t->Eof(); t->Next()) {
                t->ReadRecord();
                if (t->GetInteger(slwTREENO) == 140 && t->GetInteger(slwDELCOUNT) == 0 &&
                    SheetKindFromCode(t->GetString(slwSUMLISTKUBN)) == CalGSubKind(sub))
                    out << QString::number(t->GetFlag(slfIncomplete));
            }
        return out.join(u' ');
    };
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        form->SetModified(true);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
        EXPECT_EQ(blank(), u"1 1"_s);
        ASSERT_TRUE(form->SelectPageOfType(ptTable));
        form->QuantitySheet()->SetEntryText(2, 2, u"12.5"_s, true);
        form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
        EXPECT_EQ(blank(), u"0 0"_s);
    }
    auto rows = WorkTable<TTblCLW>(work);
    rows->SelectIndex(0);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        if (SheetKindFromCode(rows->GetString(clwCALCLISTKUBN)) != CalGSubKind(cgsQuantity))
            continue;
        rows->Edit();
        rows->SetFlag(rfError, 1);
        rows->Post();
    }
    auto form = Open(140, skGeneralCalc | 0x100);
    form->SetModified(true);
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    EXPECT_EQ(blank(), u"1 1"_s);
}

// The grid pages' head names no 細別, also when an item is chosen while they are shown; the
// 細別 page names the current item again.
TEST_P(FrmCalGTest, GridPagesNameNoItem)
{
    auto form = Open(140, skGeneralCalc | 0x100);
    TSbtItem *item = form->Model.Items[0];
    TypeFormula(*form, 0, QString());
    QLabel *saib = form->HeadValues[hiSaib];
    ASSERT_TRUE(saib);
    EXPECT_EQ(saib->text(), item->Sub.Name);
    for (int type : {ptFront, ptStatement, ptTable}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(form->SelectPageOfType(type));
        form->LvlItemChange(item->Node);
        QTest::qWait(50);
        EXPECT_EQ(saib->text(), QString());
    }
    ASSERT_TRUE(form->SelectPageOfType(ptGeneral));
    form->LvlItemChange(item->Node);
    EXPECT_EQ(saib->text(), item->Sub.Name);
    form->SetModified(false);
}

// A sheet with statements saved again without edits leaves every table as the first save
// wrote it: the pages' layouts and the quantity statement's rounding come back as stored.
TEST_P(FrmCalGTest, SecondSaveWithoutEditsChangesNoTable)
{
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        form->StatementSheet()->GetColRecord(5, 1)->Size = 33;
        form->SetModified(true);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    const QStringList first = Tables();
    for (int i = 0; i < 2; ++i) {
        auto form = Open(140, skGeneralCalc | 0x100);
        form->SetModified(true);
        ASSERT_TRUE(form->SaveCommand()) << Shown();
    }
    EXPECT_EQ(Tables(), first);
}

// The statement's unit heading names the unit, following the unit chosen; a row the grid
// appends under a subtotal row is a data row with no quantity.
TEST_P(FrmCalGTest, StatementHeadingShowsTheUnitAndAppendedRowsTakeData)
{
    auto form = Open(140, skGeneralCalc | 0x100);
    TSheet &statement = *form->StatementSheet();
    const int heading = 1;
    EXPECT_EQ(statement.GetCell(3, heading, 2)->DisplayText(0), u"単位数量(m)"_s);
    ASSERT_TRUE(form->SelectPageOfType(ptStatement));
    form->CmbCyosTani->setEditText(u"m3"_s);
    EXPECT_EQ(statement.GetCell(3, heading, 2)->DisplayText(0), u"単位数量(m3)"_s);
    EXPECT_EQ(statement.GetCell(3, heading, 2)->Texts[0], u"単位数量"_s) << "the entry stays";

    TSheet &quantities = *form->QuantitySheet();
    quantities.SetRowCount(3);
    form->SetupRow(3, true);
    quantities.SetRowCount(4);
    form->SetupRow(4, true);
    form->AutoRowInserted(4);
    EXPECT_NE(quantities.GetCell(2, 4, 2)->ValueKind, 0) << "a data row";
    EXPECT_EQ(quantities.GetCell(2, 4, 2)->Texts[0], QString());
    EXPECT_EQ(quantities.GetCell(1, 4, 2)->Texts[0], QString());
    form->SetModified(false);
}

// A formula or a quantity variable typed and the window closed at once, before the pause
// that evaluates it is over, is asked about, and Yes stores it.
TEST_P(FrmCalGTest, ClosingRightAfterTypingAsksAndYesKeepsIt)
{
    for (const bool variable : {false, true}) {
        SCOPED_TRACE(variable);
        {
            auto form = Open(90, skGeneralCalc);
            TypeFormula(*form, 1, QString());
            TRichEditZQ *editor = form->EditorOf(form->Model.Items[1]);
            editor->selectAll();
            QTest::keyClicks(editor, u"4 = b"_s);
            if (variable)
                QTest::keyClicks(form->EdtVariable, u"b"_s);
            ASSERT_TRUE(form->RPCalcTimer.isActive());
            ASSERT_EQ(form->RPValueTimer.isActive(), variable);
            script->shown.clear();
            script->answers = {MsgAnswer::Yes};
            EXPECT_TRUE(form->close());
            ASSERT_EQ(script->shown.size(), 1u);
            EXPECT_EQ(script->shown[0].text, u"データは更新されています。保存しますか？"_s);
        }
        auto form = Open(90, skGeneralCalc);
        TSbtItem *item = form->Model.Items[1];
        EXPECT_EQ(form->EditorOf(item)->toPlainText(), u"4 = b"_s);
        EXPECT_EQ(item->Answer, variable ? u"b"_s : QString());
        form->SetModified(false);
    }
}

// The save key pressed right after typing, before the pause that evaluates the text is over,
// stores what was typed, and the pause ending afterwards does not mark the sheet again.
TEST_P(FrmCalGTest, SaveKeyRightAfterTypingStoresIt)
{
    for (const bool variable : {false, true}) {
        SCOPED_TRACE(variable);
        {
            auto form = Open(90, skGeneralCalc);
            TypeFormula(*form, 1, QString());
            TRichEditZQ *editor = form->EditorOf(form->Model.Items[1]);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RPCalcTimer.isActive(); }));
            ASSERT_TRUE(form->SaveCommand() || !form->IsModified());
            QWidget *typedInto = editor;
            if (variable) {
                form->EdtVariable->setFocus();
                QTest::keyClicks(form->EdtVariable, u"c"_s);
                typedInto = form->EdtVariable;
                ASSERT_TRUE(form->RPValueTimer.isActive());
            } else {
                editor->selectAll();
                QTest::keyClicks(editor, u"5 = c"_s);
                ASSERT_TRUE(form->RPCalcTimer.isActive());
            }
            CommandGuard().Clear();
            QTest::keyClick(typedInto, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(form->IsModified()) << Shown();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !form->RPCalcTimer.isActive() && !form->RPValueTimer.isActive(); }));
            EXPECT_FALSE(form->IsModified());
            script->shown.clear();
            EXPECT_TRUE(form->close());
            EXPECT_TRUE(script->shown.empty());
        }
        auto form = Open(90, skGeneralCalc);
        TSbtItem *item = form->Model.Items[1];
        EXPECT_EQ(form->EditorOf(item)->toPlainText(), u"5 = c"_s);
        EXPECT_EQ(item->Answer, variable ? u"c"_s : QString());
        form->SetModified(false);
    }
}

// The statement's quantity basis typed and left in its box, then the save key pressed: the
// basis typed is stored with the quantities drawn from it.
TEST_P(FrmCalGTest, StatementBasisStillInItsBoxIsStoredByTheSaveKey)
{
    {
        auto form = Open(140, skGeneralCalc | 0x100);
        TypeFormula(*form, 0, u"12.5 = a"_s);
        QTest::keyClicks(form->EdtVariable, u"a"_s);
        ASSERT_TRUE(form->SelectPageOfType(ptTable));
        form->QuantitySheet()->SetEntryText(2, 2, u"200"_s, true);
        form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
        ASSERT_TRUE(form->SelectPageOfType(ptStatement));
        form->EdtCyosTaniSury->setFocus();
        form->EdtCyosTaniSury->selectAll();
        QTest::keyClicks(form->EdtCyosTaniSury, u"8"_s);
        CommandGuard().Clear();
        QTest::keyClick(form->EdtCyosTaniSury, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->IsModified()) << Shown();
        EXPECT_EQ(form->EdtCyosTaniSury->text(), u"8.000"_s);
        script->shown.clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(script->shown.empty()) << Shown();
    }
    auto form = Open(140, skGeneralCalc | 0x100);
    ASSERT_TRUE(form->SelectPageOfType(ptStatement));
    EXPECT_EQ(form->EdtCyosTaniSury->text(), u"8.000"_s);
    TSheet &sheet = *form->StatementSheet();
    // 12.5 × 200 ÷ 8.
    EXPECT_EQ(sheet.StoredCell(4, sheet.FirstDataRow())->DisplayText(0).trimmed(), u"312.500"_s);
    form->SetModified(false);
}

// The sheet's settings renamed its block: the head shows (and prints) the new block and block
// name at once, as the sheet shows them when it is opened again.
TEST_P(FrmCalGTest, HeadShowsTheBlockTheSettingsGaveAtOnce)
{
    struct Settings : ISheetSettingsDialog
    {
        void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &sheet, TCalcItem *,
                   int) override
        {
            sheet.LsNam = u"東側ブロック"_s;
            sheet.LsSybt = u"区分Ａ"_s;
        }
        int ShowModal(QWidget *) override { return 1; }
        bool StandardDrawingChosen() const override { return false; }
    };
    auto kept = DesignCommandServices().SheetSettings;
    const auto restore = qScopeGuard([&] { DesignCommandServices().SheetSettings = kept; });
    DesignCommandServices().SheetSettings = [] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<Settings>());
    };
    auto form = Open(90, skGeneralCalc);
    ASSERT_EQ(form->LblBlokPnl->text(), u"計算A"_s);
    CommandGuard().Clear();
    form->MILsEditClick();
    EXPECT_EQ(form->LblBlokPnl->text(), u"東側ブロック"_s);
    EXPECT_EQ(form->LblSybtPnl->text(), u"区分Ａ"_s);
    // Another item keeps the sheet's head.
    TypeFormula(*form, 1, QString());
    EXPECT_EQ(form->LblBlokPnl->text(), u"東側ブロック"_s);
    form->SetModified(false);
}

// A recalculation's hand-over selection clears the signs of a 種別 with a general sheet and of
// its items; the sheet's store gives them back where its items have quantities, the 種別 too.
TEST_P(FrmCalGTest, HandOverSelectionPicksUpTheNodeOfASheetWhoseItemsItSelects)
{
    Load();
    const bool selects = GlobalSettings.RenkeiTrSelect;
    const auto restore = qScopeGuard([this, selects] {
        GlobalSettings.RenkeiTrSelect = selects;
        db.ReCalcSelect = false;
    });
    GlobalSettings.RenkeiTrSelect = true;
    TSheetEditorFactory editors;
    RegisterCalGEditors(editors, db);
    ls.LsNo = 90;
    ls.LsTyp = skGeneralCalc;
    const auto signs = [this] {
        return QList<qint32>{Field(9, trwSENTAKUSIGN), Field(10, trwSENTAKUSIGN),
                             Field(11, trwSENTAKUSIGN), disp.Record(Node(9))->TrISlt,
                             Node(9)->Visible() ? 1 : 0};
    };
    const auto run = [&] {
        // As the run leaves it, shown as the picked-up nodes only.
        disp.SetPickUp(Node(9), 0);
        disp.Tree().SetVisible(Node(9), false);
        db.ReCalcSelect = true;
        TSheetEditorContext context{disp.Record(Node(9)), &ls, 865};
        context.Hidden = true;
        context.Tree = &disp;
        context.TreeNode = Node(9);
        editors.Create(context)->SaveData();
        return signs();
    };
    // Items without quantities select nothing, and their 種別 stays dropped.
    EXPECT_EQ(run(), (QList<qint32>{0, 0, 0, 0, 0}));
    // The rows that store wrote get formulas.
    for (const auto &[item, formula] :
         {std::pair{10, u"2 * 3 = vol"_s}, std::pair{11, u"1.5 = top"_s}}) {
        auto calc = WorkTable<TTblCLW>(work);
        calc->SelectIndex(1);
        ASSERT_TRUE(calc->FindKey({90, item}));
        calc->ReadRecord();
        calc->Edit();
        calc->SetString(clwCALCLISTANSWER, formula.section(u' ', -1));
        calc->SetString(clwCALCLISTSANSIKI,
                        u"%blcalc\n%txt\n"_s + formula + u"\n/%txt\n/%blcalc"_s);
        calc->Post();
    }
    Load();
    EXPECT_EQ(run(), (QList<qint32>{1, 1, 1, 1, 1}));
}

ZQ_DB_TEST_SUITE(FrmCalGTest);

} // namespace
