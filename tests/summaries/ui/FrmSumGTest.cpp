// The tally summary on a 種別 with seven general calculation sheets: every cell the sum of its
// sheet's live, answered calculation rows for the item, the totals, the lump-sum item's 1, the
// previous revision's values as second lines, equal names shown once within a page, the pages of
// the landscape and portrait layouts, and the remarks kept by a save.
#include "../../mainwindow/ui/WhenModal.h"
#include "../../output/Openpyxl.h"
#include "../../tablesheets/ui/SheetBookOutput.h"
#include "../SummaryWorkFixture.h"
#include "Utf8Text.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumG.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace Qt::StringLiterals;
using namespace zqtest;

constexpr qint32 kTally = 93;

class FrmSumGTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        ApplyBuiltInDefaults(GlobalSettings, {});
        BuildWork(work);
        Row(work, 15, 4, 9, 2, "天端");
        Row(work, 16, 4, 9, 3, "対象外");
        Item(10, "m3", "幅1.0m");
        Item(11, "m2", "");
        Item(15, "式", "");
        // 計算A 90 stands first; six more follow the summary itself.
        const std::pair<qint32, const char *> sheets[] = {{91, "盛土部"}, {92, "盛土部"},
                                                          {94, "切土部"}, {95, "区間"},
                                                          {96, "区間"},   {97, "末尾"}};
        for (size_t i = 0; i < std::size(sheets); ++i)
            Sheet(work, sheets[i].first, 9, skGeneralCalc, sheets[i].second, qint32(2 + i));
        Value(1, 2.5, 2);     // 90: 天端
        Value(2, 10.25, 9.5); // 90: 基礎
        Calc(work, 23, 91, 10);
        Value(23, 3, 3);
        Calc(work, 24, 91, 10);
        Value(24, 100, 0, "1", 1); // deleted
        Calc(work, 25, 91, 11);
        Value(25, 1.125, 1);
        Calc(work, 26, 91, 11);
        Value(26, 100, 0, "  "); // no answer
        Calc(work, 27, 92, 15);
        Value(27, 7, 0); // lump sum: 1
        Calc(work, 28, 94, 10);
        Value(28, 4, 4);
        Calc(work, 29, 94, 10);
        Value(29, 1, 1); // the item's second row in one sheet adds
        for (const qint32 sheet : {95, 96, 97}) {
            Calc(work, 10 + sheet, sheet, 10);
            Value(10 + sheet, 1, 0);
        }
        Calc(work, 200, 140, 10); // another node's sheet
        Value(200, 50, 0);
        ls.LsNo = kTally;
        ls.LsTyp = skQuantityTally;
        ls.LsNam = U("集計");
    }
    void Item(qint32 no, const char *unit, const char *kika)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFlagBoolean(trfQuantityInput, true);
        t->SetString(trwMSYOTANI, U(unit));
        t->SetString(trwMSYOKIKA, U(kika));
        t->Post();
    }
    void Value(qint32 no, double current, double previous, const char *answer = "1", int del = 0)
    {
        auto t = WorkTable<TTblCLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFloat(clwCALCLISTNUM1, current);
        t->SetFloat(clwZENKCALCLISTNUM1, previous);
        t->SetString(clwCALCLISTANSWER, QString::fromUtf8(answer));
        t->SetInteger(clwDELCOUNT, del);
        t->Post();
    }
    std::unique_ptr<TFrmSumG> Open()
    {
        auto form = std::make_unique<TFrmSumG>(db);
        form->SetupSheet(&ls);
        return form;
    }
    // As the main window opens it: on the design's tree at ブロック積, with an output job.
    std::unique_ptr<TFrmSumG> OpenOnTree(TZQXlsCtrl *ctrl = nullptr)
    {
        TSheetEditorContext context;
        context.Sheet = &ls;
        context.EditorType = 517;
        context.Tree = &disp;
        context.TreeNode = disp.FindNodeByTreeNo(9);
        context.XlsCtrl = ctrl;
        auto form = std::make_unique<TFrmSumG>(db);
        form->SetupSheet(context);
        return form;
    }
    // The row's values across the columns From to To as numbers ("" for a blank cell).
    static QStringList Values(TFrmSumG &form, int row, int from, int to, int index = 0)
    {
        QStringList out;
        TSheet &sheet = *form.WorkGrid()->Sheet();
        for (int c = from; c <= to; ++c) {
            const QString shown = sheet.GetCell(c, row, 2)->DisplayText(index).trimmed();
            out << (shown.isEmpty()
                        ? QString()
                        : FloatToPlainStr(StrToFloatSafe(RemoveChars(shown, QStringLiteral(",")))));
        }
        return out;
    }
    static QString Text(TFrmSumG &form, int col, int row)
    {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->ValueText(0);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsObj ls;
};

TEST_P(FrmSumGTest, SevenSheetsLandscapeSumTheRowsOfEachSheetAndTotalEachItem)
{
    std::unique_ptr<TFrmSumG> form = Open();
    const TSumGModel &m = form->Model;
    ASSERT_EQ(form->Data.Sheets.size(), 7u);
    ASSERT_EQ(form->Data.Items.size(), 3u) << "the item without 数量の入力 is left out";
    EXPECT_EQ(m.SheetCols, 7);
    EXPECT_EQ(m.SubtotalCol, 11);
    EXPECT_EQ(m.TotalCol, 12);
    EXPECT_EQ(m.RemarkCol, 13);
    TSheet &sheet = *form->WorkGrid()->Sheet();
    EXPECT_EQ(sheet.RepeatCount, 5);
    EXPECT_EQ(sheet.PaperOrient, 0);
    EXPECT_EQ(sheet.GetRowCount(), 6 + 3) << "the template row goes";
    EXPECT_EQ(Text(*form, 12, 4), U("合　計"));
    EXPECT_FALSE(sheet.GetColRecord(11, 0)->Visible) << "the page subtotal shows only in print";
    // 基礎, 天端, 天端 (lump sum).
    EXPECT_EQ(Values(*form, 7, 4, 10), (QStringList{"10.25", "3", "", "5", "1", "1", "1"}));
    EXPECT_EQ(Values(*form, 8, 4, 10), (QStringList{"2.5", "1.125", "", "", "", "", ""}));
    EXPECT_EQ(Values(*form, 9, 4, 10), (QStringList{"", "", "1", "", "", "", ""}));
    EXPECT_EQ(Values(*form, 7, 12, 12), QStringList{"21.25"});
    EXPECT_EQ(Values(*form, 8, 12, 12), QStringList{"3.625"});
    EXPECT_EQ(Values(*form, 9, 12, 12), QStringList{"1"});
    // The second 天端 follows the first on the page: its name shows once.
    EXPECT_EQ(Text(*form, 1, 8), U("天端"));
    EXPECT_EQ(Text(*form, 1, 9), QString());
    EXPECT_EQ(Text(*form, 3, 7), U("m3"));
    EXPECT_EQ(Text(*form, 2, 7), U("幅1.0m"));
    // Without 種別 texts a name takes the six heading rows, in their middle.
    EXPECT_EQ(Text(*form, 5, 4), U("盛土部"));
    // 盛土部 twice on one page merges; 区間 across the page break does not.
    TGridRect merged{};
    sheet.GetMergeRect(5, 4, merged);
    EXPECT_EQ(merged.Right, 6);
    sheet.GetMergeRect(8, 4, merged);
    EXPECT_EQ(merged.Right, 8);
    EXPECT_EQ(Text(*form, 9, 4), U("区間"));
    EXPECT_TRUE(form->windowTitle().startsWith(U("数量集計表 － ")));
}

TEST_P(FrmSumGTest, SixSheetsShareTheTotalColumnOnOnePage)
{
    SheetQuantity(work, 97, 0, 0, 1);
    std::unique_ptr<TFrmSumG> form = Open();
    const TSumGModel &m = form->Model;
    EXPECT_EQ(m.SheetCols, 6);
    EXPECT_EQ(m.SubtotalCol, 10);
    EXPECT_EQ(m.TotalCol, 10);
    TSheet &sheet = *form->WorkGrid()->Sheet();
    EXPECT_EQ(sheet.RepeatCount, 6);
    EXPECT_TRUE(sheet.GetColRecord(10, 0)->Visible);
    EXPECT_EQ(Text(*form, 10, 4), U("合　計"));
    EXPECT_EQ(Values(*form, 7, 10, 10), QStringList{"20.25"});
}

TEST_P(FrmSumGTest, RevisedDesignShowsThePreviousValuesAsSecondLines)
{
    SetRevisionCount(work, 1);
    GlobalSettings.BasicNumPosition = 1;
    std::unique_ptr<TFrmSumG> form = Open();
    EXPECT_EQ(Values(*form, 7, 4, 7, 1), (QStringList{"9.5", "3", "", "5"}));
    EXPECT_EQ(Values(*form, 7, 12, 12, 1), QStringList{"17.5"});
    EXPECT_EQ(Values(*form, 7, 12, 12, 0), QStringList{"21.25"});
    EXPECT_EQ(form->WorkGrid()->Sheet()->GetCell(4, 7, 2)->MemoInput, CellCode::MiBelow);
}

TEST_P(FrmSumGTest, PortraitVariantFromTheSettingsPrintsTwoSheetsAPage)
{
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGFollowSettings);
    GlobalSettings.BasicSumGStyle = SheetKindCode(SetSheetKindVariant(skQuantityTally, 0x200));
    std::unique_ptr<TFrmSumG> form = Open();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    EXPECT_EQ(form->Model.Variant, kSumGRowsPortrait);
    EXPECT_EQ(sheet.RepeatCount, 2);
    EXPECT_EQ(sheet.PaperOrient, 2);
    EXPECT_EQ(sheet.RowsPerPage, 15);
    EXPECT_EQ(form->Model.TotalCol, form->Model.SubtotalCol);
    EXPECT_EQ(Values(*form, 7, form->Model.TotalCol, form->Model.TotalCol), QStringList{"21.25"});
}

TEST_P(FrmSumGTest, LandscapePrintPutsFiveSheetsOnAPageAndTheTotalOnTheLast)
{
    std::unique_ptr<TFrmSumG> form = Open();
    TZQXlsCtrl ctrl(nullptr);
    const QStringList pages = PrintedPdfPages(WriteSheetBook(*form, ctrl, xbPrint, ls.LsNam));
    ASSERT_EQ(pages.size(), 2);
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains(U("ブロック積"))) << page.toStdString();
        EXPECT_TRUE(page.contains(U("基礎")));
    }
    EXPECT_TRUE(pages[0].contains(U("計算A")));
    EXPECT_TRUE(pages[0].contains(U("切土部")));
    EXPECT_FALSE(pages[0].contains(U("末尾")));
    EXPECT_TRUE(pages[1].contains(U("末尾")));
    EXPECT_FALSE(pages[1].contains(U("計算A")));
    EXPECT_FALSE(pages[0].contains(U("21.250")));
    EXPECT_TRUE(pages[1].contains(U("21.250"))) << pages[1].toStdString();
}

TEST_P(FrmSumGTest, RemarksTypedAreStoredWithTheItems)
{
    {
        std::unique_ptr<TFrmSumG> form = Open();
        form->WorkGrid()->Sheet()->SetCellValue(13, 8, false, false, U("天端の控え"), 0);
        form->SaveData();
    }
    auto t = WorkTable<TTblTRW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({11}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(trwGSUMTEKIYO), U("天端の控え"));
    std::unique_ptr<TFrmSumG> again = Open();
    EXPECT_EQ(Text(*again, 13, 8), U("天端の控え"));
}

// The item-columns layouts: one column per item (five at least on landscape paper), one row per
// sheet, the page subtotals and totals in the foot with the previous revision's rows where
// "BasicNumPosition" puts them, and the sheets' remarks kept in the sheets.
TEST_P(FrmSumGTest, ItemColumnsTotalEachItemInTheFoot)
{
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGColsLandscape);
    std::unique_ptr<TFrmSumG> form = Open();
    const TSumGModel &m = form->Model;
    EXPECT_EQ(m.ItemCols, 5);
    EXPECT_EQ(m.RemarkCol, 9);
    TSheet &sheet = *form->WorkGrid()->Sheet();
    TSheet &foot = *form->FootGrid()->Sheet();
    EXPECT_EQ(sheet.RepeatCount, 5);
    EXPECT_EQ(sheet.GetRowCount(), 3 + 7);
    EXPECT_EQ(Text(*form, 4, 1), U("基礎"));
    EXPECT_EQ(Text(*form, 4, 3), U("m3"));
    EXPECT_EQ(Text(*form, 1, 4), U("計算A"));
    // The sheets down the rows, 基礎 across.
    QStringList column;
    for (int row = 4; row <= 10; ++row)
        column << Values(*form, row, 4, 4).front();
    EXPECT_EQ(column, (QStringList{"10.25", "3", "", "5", "1", "1", "1"}));
    const auto footValue = [&](int col, int row) {
        const QString shown = foot.GetCell(col, row, 2)->DisplayText(0).trimmed();
        return shown.isEmpty() ? QString()
                               : FloatToPlainStr(StrToFloatSafe(RemoveChars(shown, U(","))));
    };
    const TFootRowRoles roles = m.Foot;
    EXPECT_EQ(footValue(4, roles.TotCur), "21.25");
    EXPECT_EQ(footValue(5, roles.TotCur), "3.625");
    EXPECT_EQ(footValue(6, roles.TotCur), "1") << "a lump sum counts 1";
    EXPECT_EQ(footValue(7, roles.TotCur), QString()) << "a column without an item";
    EXPECT_EQ(footValue(4, roles.TotPrv), QString()) << "no revision, no previous totals";
    EXPECT_EQ(foot.GetCell(1, 4, 2)->ValueText(0), U("合　　計"));
}

TEST_P(FrmSumGTest, ItemColumnsPutThePreviousRevisionWhereTheOptionSays)
{
    SetRevisionCount(work, 1);
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGColsPortrait);
    for (const int position : {0, 1}) {
        SCOPED_TRACE(position);
        GlobalSettings.BasicNumPosition = position;
        std::unique_ptr<TFrmSumG> form = Open();
        EXPECT_EQ(form->Model.ItemCols, 3);
        TSheet &foot = *form->FootGrid()->Sheet();
        const auto footValue = [&](int row) {
            return FloatToPlainStr(StrToFloatSafe(
                RemoveChars(foot.GetCell(4, row, 2)->DisplayText(0).trimmed(), U(","))));
        };
        // 0: the previous revision's rows above the current ones.
        const int total = position == 0 ? 4 : 3, previous = position == 0 ? 3 : 4;
        EXPECT_EQ(footValue(total), "21.25");
        EXPECT_EQ(footValue(previous), "17.5");
    }
}

TEST_P(FrmSumGTest, ItemColumnsKeepTheRemarksInTheSheets)
{
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGColsLandscape);
    {
        std::unique_ptr<TFrmSumG> form = Open();
        form->WorkGrid()->Sheet()->SetCellValue(9, 5, false, false, U("盛土部の控え"), 0);
        form->SaveData();
    }
    auto t = WorkTable<TTblSLW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({91}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(slwSUMLISTTEKIYO), U("盛土部の控え"));
}

// The Excel book of the landscape layout: the page subtotals and the total are sums of the
// sheet cells (never the remarks cell their entry names), and LibreOffice computes from them what
// the grid shows.
TEST_P(FrmSumGTest, ExcelBookTotalsBySumsThatLibreOfficeComputes)
{
    std::unique_ptr<TFrmSumG> form = Open();
    QTemporaryDir dir;
    const QString file = dir.filePath(U("tally.xlsx"));
    {
        TZQXlsCtrl ctrl(nullptr);
        WriteSheetBook(*form, ctrl, xbXlsx, file);
    }
    const QJsonObject read = Python(QString::fromUtf8(kOfficeRows) + uR"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
formulas = [str(c.value) for row in ws.iter_rows() for c in row
            if isinstance(c.value, str) and c.value.startswith('=')]
print(json.dumps({'formulas': formulas, 'office': office_rows(sys.argv[1])}))
)"_s,
                                    file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read.value(u"error"_s).toString().toStdString();
    const QJsonArray formulas = read.value(u"formulas"_s).toArray();
    EXPECT_GE(formulas.size(), 3) << J(formulas);
    for (const QJsonValue &f : formulas)
        EXPECT_FALSE(f.toString().contains(u"M7"_s)) << f.toString().toStdString();
    const QJsonArray office = read.value(u"office"_s).toArray();
    ASSERT_FALSE(office.isEmpty());
    // 基礎's two lines: the empty previous-value line with the names, then the values.
    QStringList foundation;
    for (qsizetype r = 0; r + 1 < office.size(); ++r) {
        if (!office[r].toArray()[0].toString().contains(U("基礎")))
            continue;
        for (const qsizetype line : {r, r + 1})
            for (const QJsonValue &c : office[line].toArray())
                if (!c.toString().trimmed().isEmpty())
                    foundation << c.toString().trimmed();
        break;
    }
    EXPECT_FALSE(foundation.contains(U("0.000"))) << "no previous revision, no sums of it";
    // Page 1's subtotal of five sheets, page 2's of two, and the total after the last.
    EXPECT_TRUE(foundation.contains(U("19.250"))) << foundation.join(u'|').toStdString();
    EXPECT_TRUE(foundation.contains(U("2.000"))) << foundation.join(u'|').toStdString();
    EXPECT_TRUE(foundation.contains(U("21.250"))) << foundation.join(u'|').toStdString();
}

// A recalculation run stores the summary without a window: the items' units and remarks as they
// stand and the summary's page counts.
TEST_P(FrmSumGTest, HiddenRunStoresThroughTheModel)
{
    {
        std::unique_ptr<TFrmSumG> form = Open();
        form->WorkGrid()->Sheet()->SetCellValue(13, 7, false, false, U("基礎の控え"), 0);
        form->SaveData();
    }
    TSheetEditorFactory editors;
    RegisterSumGEditors(editors, db);
    TSheetEditorContext context;
    context.Sheet = &ls;
    context.EditorType = 517;
    context.Hidden = true;
    context.RecalcMode = 11;
    std::unique_ptr<ISheetEditor> editor = editors.Create(context);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ShowModal(), 0);
    editor->SaveData();
    auto tree = WorkTable<TTblTRW>(work);
    tree->SelectIndex(0);
    ASSERT_TRUE(tree->FindKey({10}));
    tree->ReadRecord();
    EXPECT_EQ(tree->GetString(trwGSUMTEKIYO), U("基礎の控え"));
    EXPECT_EQ(tree->GetString(trwMSYOTANI), U("m3"));
    auto sheets = WorkTable<TTblSLW>(work);
    sheets->SelectIndex(0);
    ASSERT_TRUE(sheets->FindKey({kTally}));
    sheets->ReadRecord();
    EXPECT_TRUE(sheets->GetString(slwSUMLISTSANSIKI).contains(U("%bltpna")));
}

// 計算書の設定 choosing another layout says the editor must be opened again; until then the
// rounding stays off, and a setting that keeps the layout says nothing.
TEST_P(FrmSumGTest, LayoutChosenInTheSheetSettingsTakesEffectAtTheNextOpening)
{
    struct TChooser : ISheetSettingsDialog
    {
        int Kind;
        explicit TChooser(int kind)
            : Kind(kind)
        {
        }
        void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &sheet,
                   calcsheets::TCalcItem *, int) override
        {
            edited = &sheet;
        }
        int ShowModal(QWidget *) override
        {
            edited->LsTyp = Kind;
            return 1;
        }
        bool StandardDrawingChosen() const override { return false; }
        TLsObj *edited = nullptr;
    };
    const auto previous = DesignCommandServices().SheetSettings;
    const auto restore = qScopeGuard([&] { DesignCommandServices().SheetSettings = previous; });
    int chosen = skQuantityTally;
    DesignCommandServices().SheetSettings = [&] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<TChooser>(chosen));
    };
    std::unique_ptr<TFrmSumG> form = Open();
    TDesignGrid *grid = form->WorkGrid();
    grid->GotoCell(4, 7);
    grid->Sheet()->GetSelectedRows()->Select(7, 0);
    form->SetMenus();
    EXPECT_TRUE(form->MIMarume->isEnabled());
    script->shown.clear();
    CommandGuard().Clear();
    form->MILsEditClick();
    EXPECT_TRUE(script->shown.empty()) << "the layout stays";
    chosen = SetSheetKindVariant(skQuantityTally, kSumGColsLandscape);
    CommandGuard().Clear();
    form->MILsEditClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              U("集計表の様式を変更した場合には、現在開かれている編集画面を閉じて下さい。"));
    EXPECT_EQ(ls.LsTyp, chosen) << "the opener's sheet takes the setting at once";
    EXPECT_EQ(form->Model.Variant, kSumGRowsLandscape);
    form->SetMenus();
    EXPECT_FALSE(form->MIMarume->isEnabled());
    std::unique_ptr<TFrmSumG> again = Open();
    EXPECT_EQ(again->Model.Variant, kSumGColsLandscape);
}

// 丸め設定 over an item stores its rounding at once, recalculates the summary's 種別 and shows
// what the calculation rows hold after the run.
TEST_P(FrmSumGTest, RoundingIsStoredAndTheNodeRecalculatedAtOnce)
{
    CreateMasterSchema(db); // the dialog's unit list reads the masters
    ASSERT_NO_FATAL_FAILURE(Load());
    struct TRounder : IRecalcRunner
    {
        std::function<void()> Run;
        QStringList Runs;
        TVstDisp *Disp = nullptr;
        bool RunRecalc(TVstNode *node, int mode, bool) override
        {
            Runs << QStringLiteral("%1:%2").arg(Disp->Record(node)->TrNo).arg(mode);
            Run();
            return true;
        }
    } rounder;
    rounder.Disp = &disp;
    QString storedDuringRun;
    rounder.Run = [&] {
        storedDuringRun = GetText<TTblTRW>(10, trwTREEMARUME);
        Value(23, 2.5, 3); // the run rounds 計算B's row of 基礎 down
    };
    disp.SetRecalcRunner(&rounder);
    std::unique_ptr<TFrmSumG> form = OpenOnTree();
    TDesignGrid *grid = form->WorkGrid();
    grid->GotoCell(4, 7);
    grid->Sheet()->GetSelectedRows()->Select(7, 0);
    form->SetMenus();
    ASSERT_TRUE(form->MIMarume->isEnabled());
    const auto run = [&](bool change) {
        WhenModalShown<TFrmMarumeMs>([change](TFrmMarumeMs &d) {
            if (change)
                d.Typ[mcSrd]->setCurrentIndex(d.Typ[mcSrd]->findText(U("切り捨て")));
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        CommandGuard().Clear();
        form->MIMarume->trigger();
    };
    run(false);
    EXPECT_TRUE(rounder.Runs.isEmpty()) << "a dialog that changes nothing runs nothing";
    run(true);
    EXPECT_EQ(rounder.Runs, QStringList{U("9:1")}) << "the summary's 種別";
    TMarume stored;
    InitMarume(skQuantityTally, stored);
    TTrObj item;
    item.TrLvl = 4;
    ReadTrMarume(&item, stored, storedDuringRun);
    EXPECT_EQ(stored.S.Kind, 2) << "stored before the run";
    EXPECT_EQ(Values(*form, 7, 4, 5), (QStringList{"10.25", "2.5"}));
    EXPECT_EQ(Values(*form, 7, 12, 12), QStringList{"20.75"});
    EXPECT_EQ(Values(*form, 8, 4, 4), QStringList{"2.5"}) << "other items stay";
    disp.SetRecalcRunner(&recalcs);
}

// In an output job with a link definition every value cell fetches its calculation row's
// quantity and each item's total gives its value, in both layouts; a cell that several rows
// make keeps its value.
TEST_P(FrmSumGTest, OutputJobsLinkTheCellsToTheCalculationRowsAndGiveTheTotals)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    Set<TTblCLW>(23, {{clwCALCLISTKUBN, U("CGG10")}});
    TZQXlsCtrl ctrl(nullptr);
    ctrl.Link().Active = true;
    const QString fetch = U(R"("get","CalCG1","10","23","-1","-1","1")");
    const QString fetchA = U(R"("get","CalCG0","10","2","-1","-1","1")");
    const QString give = U(R"("set","SumG_SUM","10","-1")");
    {
        std::unique_ptr<TFrmSumG> form = OpenOnTree(&ctrl);
        TSheet &sheet = *form->WorkGrid()->Sheet();
        EXPECT_EQ(sheet.GetCell(4, 7, 2)->Texts[2], fetchA);
        EXPECT_EQ(sheet.GetCell(5, 7, 2)->Texts[2], fetch);
        EXPECT_EQ(sheet.GetCell(7, 7, 2)->Texts[2], QString()) << "two rows of 切土部";
        EXPECT_EQ(sheet.GetCell(6, 7, 2)->Texts[2], QString()) << "no row";
        EXPECT_EQ(sheet.GetCell(12, 7, 2)->Texts[2], give);
        EXPECT_EQ(sheet.GetCell(11, 7, 2)->Texts[2], QString()) << "the page subtotal";
    }
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGColsLandscape);
    std::unique_ptr<TFrmSumG> form = OpenOnTree(&ctrl);
    TSheet &sheet = *form->WorkGrid()->Sheet();
    TSheet &foot = *form->FootGrid()->Sheet();
    EXPECT_EQ(sheet.GetCell(4, 5, 2)->Texts[2], fetch);
    EXPECT_EQ(foot.GetCell(4, form->Model.Foot.TotCur, 2)->Texts[2], give);
    EXPECT_EQ(foot.GetCell(4, form->Model.Foot.SubCur, 2)->Texts[2], QString());
    std::unique_ptr<TFrmSumG> plain = Open();
    EXPECT_EQ(plain->WorkGrid()->Sheet()->GetCell(4, 5, 2)->Texts[2], QString())
        << "no output job, no links";
}

// In the item-columns layout each sheet row's 種別 text runs over the captions column, and the
// name heading and the foot's captions stand in merged blocks.
TEST_P(FrmSumGTest, ItemColumnsMergeTheKindTextOverTheCaptionsColumn)
{
    ls.LsTyp = SetSheetKindVariant(skQuantityTally, kSumGColsLandscape);
    std::unique_ptr<TFrmSumG> form = Open();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    for (int row = 4; row <= sheet.GetRowCount(); ++row) {
        SCOPED_TRACE(row);
        TGridRect merged{};
        sheet.GetMergeRect(2, row, merged);
        EXPECT_EQ(merged.Left, 2);
        EXPECT_EQ(merged.Right, 3);
        EXPECT_EQ(sheet.GetCell(2, row, 2)->HAlign, 5);
        // Without 種別 texts every name, one of a group or alone, runs over column 2.
        EXPECT_EQ(sheet.GetCell(1, row, 2)->Borders[bsRight].Style, 0);
    }
    TGridRect heading{};
    sheet.GetMergeRect(1, 2, heading);
    EXPECT_EQ(heading.Right, 2) << "名称 over columns 1 and 2, the captions column apart";
    TGridRect foot{};
    form->FootGrid()->Sheet()->GetMergeRect(1, 4, foot);
    EXPECT_EQ(foot.Right, 3);
}

ZQ_DB_TEST_SUITE(FrmSumGTest);

} // namespace
