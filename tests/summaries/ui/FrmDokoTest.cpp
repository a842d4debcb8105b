// The surplus-soil summary's window used as a consultant would: the class columns under merged
// heads, a use rate typed in full-width digits and left without Enter, the foot's balance
// following, and the save by shortcut kept by a fresh window.
#include "../../output/Openpyxl.h"
#include "../../tablesheets/ui/SheetBookOutput.h"
#include "../DokoWorkFixture.h"
#include "GuiWait.h"

#include "controls/TrNodeRules.h"
#include "foundation/CommandGuard.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmDoko.h"
#include "summaries/ui/TreePane.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

class FrmDokoTest : public DokoWorkTest
{
protected:
    // A command left the guard taken: the next test's commands would not run.
    void TearDown() override
    {
        CommandGuard().Clear();
        DokoWorkTest::TearDown();
    }
    std::unique_ptr<TFrmDoko> Open()
    {
        auto form = std::make_unique<TFrmDoko>(db, disp);
        form->SetupSummary();
        form->resize(1300, 700);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    static QString Work(TFrmDoko &form, int col, int row)
    {
        return form.WorkGrid()->PaintedText(col, row).trimmed();
    }
    static QString Foot(TFrmDoko &form, int col, int row)
    {
        return form.FootGrid()->PaintedText(col, row).trimmed();
    }
    // Typed through the input method, as Japanese and full-width digits are.
    static void Compose(QWidget *grid, const QString &text)
    {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(grid, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    static int RowOf(TFrmDoko &form, const char *name)
    {
        for (size_t i = 0; i < form.RowEntries.size(); ++i)
            if (form.RowEntries[i]->Name == U(name))
                return form.WorkGrid()->Sheet()->FirstDataRow() + int(i);
        return -1;
    }
};

TEST_P(FrmDokoTest, ATypedUseRateMovesTheVolumesAndTheBalanceAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    EXPECT_EQ(form->windowTitle(), U("残土集計表"));
    // Heads: 掘削 over its two soils, 路体盛土 over its two procurements.
    EXPECT_EQ(sheet.GetCell(10, 1, 0)->Texts[0], U("掘削"));
    EXPECT_EQ(sheet.GetCell(12, 2, 0)->Texts[0], U("流用土"));
    EXPECT_EQ(sheet.GetCell(11, 3, 0)->Texts[0], U("粘性土"));
    TGridRect merged;
    sheet.GetMergeRect(10, 1, merged);
    EXPECT_EQ(merged.Right - merged.Left, 1) << "掘削 heads two columns";
    const int cut = RowOf(*form, "掘削");
    ASSERT_GT(cut, 0);
    EXPECT_EQ(Work(*form, 3, cut), U("掘削"));
    EXPECT_EQ(Work(*form, 7, cut), U("100.0"));
    EXPECT_EQ(Work(*form, 9, cut), U("0.800"));
    EXPECT_EQ(Work(*form, 11, cut), U("80.0"));
    EXPECT_EQ(Work(*form, 15, cut), U("20.0"));
    const int clay = TDokoModel::FootValueRow(2);
    EXPECT_EQ(Foot(*form, 17, clay), U("70.0"));
    EXPECT_EQ(Foot(*form, 17, TDokoModel::FootLabelRow(2)), U("（残土合計）"));

    // One and a half typed in full-width digits, left by clicking another cell.
    TDesignGrid *grid = form->WorkGrid();
    grid->setFocus();
    grid->GotoCell(9, cut);
    Compose(grid, U("１．５"));
    grid->GotoCell(3, cut);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return Work(*form, 9, cut) == U("1.000"); }))
        << Work(*form, 9, cut).toStdString();
    EXPECT_EQ(Work(*form, 11, cut), U("100.0"));
    EXPECT_EQ(Work(*form, 15, cut), QString()) << "nothing unsuitable at a use rate of 1";
    EXPECT_EQ(Foot(*form, 17, clay), U("70.0"));
    EXPECT_TRUE(form->IsModified());
    // A remark on the work type's row.
    const int workType = RowOf(*form, "土工");
    grid->GotoCell(17, workType);
    Compose(grid, U("仮置き"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return grid->hasFocus(); }));
    QTest::keySequence(grid, QKeySequence::Save);
    EXPECT_FALSE(form->IsModified()) << Shown();
    form.reset();
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%userate"), U("1.000"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(3, trwTREESANSIKI), "%dokobiko"), U("仮置き"));

    std::unique_ptr<TFrmDoko> again = Open();
    EXPECT_EQ(Work(*again, 9, RowOf(*again, "掘削")), U("1.000"));
    EXPECT_EQ(Work(*again, 17, RowOf(*again, "土工")), U("仮置き"));

    // A rate pasted from a spreadsheet is taken as typed.
    QGuiApplication::clipboard()->setText(U(" 0.5\n"));
    again->WorkGrid()->setFocus();
    again->WorkGrid()->GotoCell(9, RowOf(*again, "掘削"));
    CommandGuard().Clear();
    again->MIPasteClick();
    CommandGuard().Clear();
    EXPECT_EQ(Work(*again, 9, RowOf(*again, "掘削")), U("0.500"));
    EXPECT_EQ(Work(*again, 15, RowOf(*again, "掘削")), U("50.0"));
}

// A block of rates copied from a spreadsheet: every cell it fills is read, clamped and computed as
// if typed, and saving stores them all, not only the one under the cursor.
TEST_P(FrmDokoTest, ABlockOfRatesPastedFromASpreadsheetIsTakenCellByCell)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    const int cut = RowOf(*form, "掘削");
    ASSERT_GT(cut, 0);
    TModObj *next = form->EntryOfRow(cut + 1);
    ASSERT_TRUE(next && next->HasVolumes());
    QGuiApplication::clipboard()->setText(U("1.2\t0.5\r\n1.1\t２\r\n"));
    TDesignGrid *grid = form->WorkGrid();
    grid->setFocus();
    grid->GotoCell(TDokoModel::kColChangeRate, cut);
    CommandGuard().Clear();
    form->MIPasteClick();
    CommandGuard().Clear();
    EXPECT_EQ(Work(*form, 8, cut), U("1.200"));
    EXPECT_EQ(Work(*form, 9, cut), U("0.500"));
    EXPECT_EQ(Work(*form, 11, cut), U("60.0"));
    EXPECT_EQ(Work(*form, 15, cut), U("60.0"));
    EXPECT_EQ(Work(*form, 8, cut + 1), U("1.100"));
    EXPECT_EQ(Work(*form, 9, cut + 1), U("1.000")) << "a use rate above one is clamped";
    EXPECT_EQ(next->ChangeRate, U("1.100"));
    EXPECT_EQ(next->UseRate, U("1.000"));
    const qint32 nextTree = next->TreeNo;
    QTest::keySequence(grid, QKeySequence::Save);
    EXPECT_FALSE(form->IsModified()) << Shown();
    form.reset();
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%changerate"), U("1.200"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%userate"), U("0.500"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(nextTree, trwTREESANSIKI), "%changerate"), U("1.100"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(nextTree, trwTREESANSIKI), "%userate"), U("1.000"));
}

// Rates typed with an exponent are read as the number they write, not by their digits alone
// ("1E20" is no 120); one too large to be written in digits is refused with a word.
TEST_P(FrmDokoTest, RatesTypedWithAnExponentAreWrittenOutOrRefused)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    const int cut = RowOf(*form, "掘削");
    ASSERT_GT(cut, 0);
    MessageScript script;
    TDesignGrid *grid = form->WorkGrid();
    const struct
    {
        int col;
        const char *typed, *shown, *used, *warning;
    } cases[] = {
        {8, "1e1", "10.000", "800.0", nullptr},
        {8, "1E20", "10.000", "800.0",
         "土量変化率「1E20」は大きすぎるため、入力前の値に戻しました。"},
        {9, "0.25", "0.250", "250.0", nullptr},
        {9, "5E-1", "0.500", "500.0", nullptr},
        {9, "-2.5E400", "0.500", "500.0",
         "使用率「-2.5E400」は大きすぎるため、入力前の値に戻しました。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        script->shown.clear();
        grid->setFocus();
        grid->GotoCell(c.col, cut);
        Compose(grid, U(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(zqtest::WaitUntil([&] { return grid->hasFocus() && !grid->EditorMode(); }));
        EXPECT_EQ(Work(*form, c.col, cut), U(c.shown));
        EXPECT_EQ(Work(*form, 11, cut), U(c.used));
        ASSERT_EQ(script->shown.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(script->shown[0].text, U(c.warning));
        }
    }
    QTest::keySequence(grid, QKeySequence::Save);
    form.reset();
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%changerate"), U("10.000"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%userate"), U("0.500"));
}

// The Excel book of the summary: the combination volumes are formulas of the row's quantity and
// rates, the foot sums and balances formulas of their columns, and LibreOffice computes from them
// what the window shows; without the 種別 column the formulas name the columns where the quantity
// and rates landed; a remark that looks like a formula stays text.
TEST_P(FrmDokoTest, TheExcelBookComputesTheVolumesAndBalancesByFormulas)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    TModObj *workType = nullptr;
    for (TModObj *e : form->RowEntries)
        if (e->Name == U("土工"))
            workType = e;
    ASSERT_NE(workType, nullptr);
    form->Model.AcceptRemark(*workType, U("=1+1"));
    TSheet &sheet = *form->WorkGrid()->Sheet();
    sheet.SetCellValue(17, RowOf(*form, "土工"), false, false, U("=1+1"), 0);
    QTemporaryDir dir;
    const QString full = dir.filePath(U("full.xlsx")), narrow = dir.filePath(U("narrow.xlsx"));
    {
        TZQXlsCtrl ctrl(nullptr);
        WriteSheetBook(*form, ctrl, xbXlsx, full);
    }
    sheet.GetColRecord(2, 1)->Output = 0; // 種別 not output
    {
        TZQXlsCtrl ctrl(nullptr);
        WriteSheetBook(*form, ctrl, xbXlsx, narrow);
    }
    const QJsonObject read = Python(QString::fromUtf8(kOfficeRows) + uR"(
import json, sys, os, openpyxl
out = {}
for name in ('full', 'narrow'):
    path = os.path.join(sys.argv[1], name + '.xlsx')
    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = [['' if c.value is None else str(c.value) for c in row] for row in ws.iter_rows()]
    out[name] = rows
    out[name + '_office'] = office_rows(path)
    wb = openpyxl.load_workbook(path)
    out[name + '_sheets'] = wb.sheetnames
    if len(wb.worksheets) > 1:
        out[name + '_list'] = [[('' if c.value is None else str(c.value)) for c in row]
                               for row in wb.worksheets[1].iter_rows()]
print(json.dumps(out))
)"_s,
                                    dir.path());
    ASSERT_FALSE(read.contains(u"error"_s)) << read.value(u"error"_s).toString().toStdString();
    const auto rowOf = [](const QJsonArray &rows, int col, const QString &name) {
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].toArray()[col].toString().trimmed() == name)
                return r;
        return -1;
    };
    const auto at = [](const QJsonArray &rows, int r, int c) {
        return r >= 0 && r < rows.size() ? rows[r].toArray()[c].toString() : U("(none)");
    };
    const QJsonArray rows = read.value(u"full"_s).toArray();
    const int cut = rowOf(rows, 2, U("掘削"));
    ASSERT_GT(cut, 0) << J(rows).substr(0, 2000);
    const QString r = QString::number(cut + 1);
    EXPECT_EQ(at(rows, cut, 10), u"=G%1*H%1*I%1"_s.arg(r));
    EXPECT_EQ(at(rows, cut, 14), u"=ROUND(G%1*H%1,1)-ROUND(G%1*H%1*I%1,1)"_s.arg(r));
    const int clay = rowOf(rows, 0, U("小　　計（粘性土）")); // padded to 12 full-width places
    ASSERT_GT(clay, cut);
    const QString f = QString::number(clay + 1);
    // 掘削 (J, K) and 不良土 (N, O, P) add, the reused fill (L) subtracts, the bought one (M) not.
    EXPECT_EQ(at(rows, clay, 16), u"=J%1+K%1-L%1+N%1+O%1+P%1"_s.arg(f));
    EXPECT_TRUE(at(rows, clay, 10).startsWith(u"=SUM(K"_s)) << at(rows, clay, 10).toStdString();
    EXPECT_EQ(at(rows, rowOf(rows, 0, U("土工")), 16), U("=1+1")) << "a remark is text";
    if (read.value(u"full_office"_s).isArray()) {
        const QJsonArray office = read.value(u"full_office"_s).toArray();
        // The number formats pad to the column's decimal width.
        EXPECT_EQ(at(office, cut, 10).trimmed(), U("80.0"));
        EXPECT_EQ(at(office, cut, 14).trimmed(), U("20.0"));
        EXPECT_EQ(at(office, clay, 16).trimmed(), U("70.0"));
        EXPECT_EQ(at(office, rowOf(office, 0, U("土工")), 16), U("=1+1"));
    }
    // The second sheet lists by soil class: 掘削／床掘, 路体盛土, 不良土 and the totals, a
    // subtotal under each run and one 残土合計 per soil class.
    EXPECT_EQ(read.value(u"full_sheets"_s).toArray().size(), 2);
    const QJsonArray list = read.value(u"full_list"_s).toArray();
    QStringList heads, totals, subtotals;
    for (const QJsonValue &row : list) {
        const QJsonArray cells = row.toArray();
        for (int c = 0; c + 1 < cells.size(); ++c) {
            const QString text = cells[c].toString();
            if (text == U("掘削／床掘") || text == U("路体盛土") || text == U("不良土") ||
                text == U("残土処理"))
                heads << text;
            if (text.startsWith(U("残土合計")))
                totals << cells[c + 1].toString();
            if (text.endsWith(U("小 計")))
                subtotals << text + u'=' + cells[c + 1].toString();
        }
    }
    EXPECT_EQ(heads, (QStringList{U("掘削／床掘"), U("路体盛土"), U("不良土"), U("残土処理")}));
    EXPECT_EQ(totals, (QStringList{U("10.5"), U("70"), U("0")})); // numbers, as openpyxl reads them
    EXPECT_TRUE(subtotals.contains(U("粘性土 掘削／床堀 小 計=80")))
        << subtotals.join(u' ').toStdString();
    EXPECT_TRUE(subtotals.contains(U("粘性土 流用土 路体盛土 小 計=30")))
        << subtotals.join(u' ').toStdString();
    EXPECT_TRUE(subtotals.contains(U("粘性土 不良土 小 計=20")))
        << subtotals.join(u' ').toStdString();
    // Without 種別 the quantity and rates stand in F, G and H.
    const QJsonArray narrowRows = read.value(u"narrow"_s).toArray();
    const int narrowCut = rowOf(narrowRows, 1, U("掘削"));
    ASSERT_GT(narrowCut, 0);
    EXPECT_EQ(at(narrowRows, narrowCut, 9), u"=F%1*G%1*H%1"_s.arg(narrowCut + 1));
}

// The printed summary of a revised design, as the PDF printer draws it: the title of the second
// revision and the surplus-soil captions of the foot.
TEST_P(FrmDokoTest, ThePrintedSummaryOfARevisionIsTitledWithIt)
{
    SetRevisionCount(work, 2);
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.DOKONKaiTitle = true; // opening the design read the options
    std::unique_ptr<TFrmDoko> form = Open();
    TZQXlsCtrl ctrl(nullptr);
    TXlsBook &book = WriteSheetBook(*form, ctrl, xbPrint, U("残土集計表"));
    const QStringList pages = PrintedPdfPages(book);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].trimmed().startsWith(U("第２回"))) << pages[0].left(200).toStdString();
    EXPECT_TRUE(pages.join(u'\n').contains(U("（残土合計）"))) << pages.join(u'|').toStdString();
    EXPECT_TRUE(pages.join(u'\n').contains(U("80.0")));
}

// The pane beside the grid holds a node per entry under the entry of the level above; a grid row
// selects its node, a click on a node moves the grid to its row, a find selects its hit and a
// jump brings the hit's row to the top; the level-1 entry has no row to jump to.
TEST_P(FrmDokoTest, ThePaneMirrorsTheEntriesAndFollowsTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    TTreePane &pane = *form->Pane;
    EXPECT_TRUE(pane.PnlTree->isVisible());
    EXPECT_TRUE(pane.MITreeBar->isVisible());
    TSheet &sheet = *form->WorkGrid()->Sheet();
    ASSERT_EQ(form->RowNodes.size(), form->RowEntries.size());
    for (size_t i = 0; i < form->RowEntries.size(); ++i) {
        const TModObj &entry = *form->RowEntries[i];
        TVstNode *node = form->NodeOfRow(sheet.FirstDataRow() + int(i));
        ASSERT_TRUE(node);
        EXPECT_EQ(GetTrObj(node)->TrNam, entry.Name);
        EXPECT_EQ(GetTrObj(node)->TrLvl, entry.Level);
        // Under the node of its parent entry.
        ASSERT_TRUE(entry.Parent);
        EXPECT_EQ(GetTrObj(node->GetParent())->TrNam, entry.Parent->Name)
            << entry.Name.toStdString();
    }
    TVstNode *root = pane.View().GetFirst();
    EXPECT_EQ(GetTrObj(root)->TrLvl, -1);
    EXPECT_EQ(GetTrObj(root)->TrNam, disp.Record(disp.FirstNode())->TrNam)
        << "the root copies the design tree's first node";
    EXPECT_EQ(root->GetFirstChild()->Text(), U("河川"));

    // A grid row selects its node.
    const int fill = RowOf(*form, "路体盛土（購入）");
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(3, fill);
    EXPECT_TRUE(WaitUntil([&] {
        TVstNode *n = pane.View().GetFirstSelected();
        return n && GetTrObj(n)->TrNam == U("路体盛土（購入）");
    }));

    // Find, then jump from the pane.
    CommandGuard().Clear();
    pane.MIEditFind->trigger();
    TFrmFind &find = pane.FindDialog();
    ASSERT_TRUE(find.isVisible());
    find.TextEdit()->setText(U("不良土"));
    QTest::keyClick(find.TextEdit(), Qt::Key_Return);
    TVstNode *hit = pane.View().GetFirstSelected();
    ASSERT_TRUE(hit);
    EXPECT_EQ(GetTrObj(hit)->TrNam, U("不良土のみ"));
    find.close();
    pane.View().setFocus();
    ASSERT_TRUE(WaitUntil([&] { return pane.View().hasFocus(); }));
    form->SetMenus();
    EXPECT_TRUE(pane.MIEditJump->isEnabled());
    pane.MIEditJump->trigger();
    EXPECT_EQ(form->WorkGrid()->Row(), RowOf(*form, "不良土のみ"));
    // The 工事 entry (level 1) has no row: no jump from it.
    TVstNode *level1 = root->GetFirstChild()->GetFirstChild();
    ASSERT_EQ(GetTrObj(level1)->TrLvl, 1);
    pane.ShowNode(level1);
    pane.View().setFocus();
    form->SetMenus();
    EXPECT_FALSE(pane.MIEditJump->isEnabled());
    EXPECT_FALSE(form->MILsEdit->isVisible()) << "a synthetic sheet has no settings";
}

ZQ_DB_TEST_SUITE(FrmDokoTest);

} // namespace
