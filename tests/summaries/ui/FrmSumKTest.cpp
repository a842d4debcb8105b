// The work-section management summary as a user opens it: the rows beside three section
// columns, and the work-section list opened from 設計書データの取り込み, where sections are moved
// and deleted (and the stored order and quantities follow) and 追加 says the import is not built.
#include "../../mainwindow/ui/WhenModal.h"
#include "../../output/Openpyxl.h"
#include "../../tablesheets/ui/SheetBookOutput.h"
#include "../SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "foundation/CommandGuard.h"
#include "foundation/PDFManual.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmKBSel.h"
#include "summaries/ui/FrmSumK.h"

#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace zq::summaries;
using namespace Qt::StringLiterals;

// Each test starts from one quantity item and two stored sections, 工区0 and 工区1, with part of the
// item's quantity given to 工区0. SetUp writes all of this to the database before Load brings it
// into the view, and the tests then open the summary on that view. They check what the grid shows,
// what the section dialog stores, what the Excel book holds and which page the help opens. The
// expected numbers in the tests all derive from the quantities set here, so a change to them must
// be carried through every test.
class FrmSumKTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TopRows();
        // Record 100 is the item that the tests measure; its planned quantity of 12 m3 is the
        // figure that the sections' shares are taken from.
        Row(work, 100, 4, 4, 0, "細別m3", 0, kTallied);
        Set<TTblTRW>(100, {{trwMSYOTANI, U("m3")}, {trwKONKPLANNUM, 12.0}});
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
        TKBSections sections(db, *tool);
        for (int i = 0; i < 2; ++i) {
            TColObjItem &s = list.AddSection(true);
            s.KojiCode = QStringLiteral("K%1").arg(i);
            // The sections stay in the list as well as in the database, because the tests need
            // their tag names to address the item's stored shares.
            s.KojiName = QStringLiteral("工区%1").arg(i);
            sections.StoreSection(s);
        }
        // Gives 5 of the item's 12 to 工区0 and nothing to 工区1. The share is kept in the item's own
        // record, under a node named by the section's tag, so deleting a section has to clean up
        // the items too.
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {U("%blkbsum"), list[0].TagName()}),
                        U("5,0,1,0"), U("%konkplannum"));
        Set<TTblTRW>(100, {{trwTREESANSIKI, doc.GetTagText()}});
        // Comes last, since rows written after it would not be in the view that the forms are
        // opened on.
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    QString Cell(TFrmSumK &form, int col, int row)
    {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->DisplayText(0).trimmed();
    }

    TVstNodes nodes;
    // Must stay below the nodes it is built on: members are constructed in order of declaration
    // and destroyed in reverse.
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    TColObjList list;
};

TEST_P(FrmSumKTest, TheSectionListMovesAndDeletesSectionsAndTheSheetFollows)
{
    TFrmSumK form(db);
    form.SetupSummary(disp);
    form.resize(1200, 600);
    form.show();
    EXPECT_EQ(form.windowTitle(), U("工区管理総括表"));
    EXPECT_EQ(form.MIImportZQD->text(), U("設計書データの取り込み"));
    // Every command the menus show carries its icon; a toggle shows its check instead.
    std::function<void(QMenu *)> icons = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator() || a->isCheckable())
                continue;
            if (a->menu())
                icons(a->menu());
            else
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    };
    for (QAction *top : form.MainMenu->actions())
        if (top->isVisible() && top->menu())
            icons(top->menu());
    TSheet *sheet = form.WorkGrid()->Sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetColCount(), 10) << "three section columns at least";
    // The item is the fourth row below the headings, under its three parent levels.
    const int item = sheet->GetFixedRows() + 4;
    const int s0 = TSumKModel::kFirstSectionCol;
    EXPECT_EQ(Cell(form, s0, 2), U("工区0"));
    EXPECT_EQ(Cell(form, s0, item), U("5.0"));
    // 12 planned less the 5 of 工区0 leaves 7.
    EXPECT_EQ(Cell(form, form.Model.RemainderCol(), item), U("7.000"))
        << "the item's own three places";
    // In the list: 追加 says the import is not built; 工区0 goes down, then is deleted after
    // its question.
    QStringList shown;
    // Prepared before the command is triggered, because trigger() does not return while the modal
    // dialog is open. The steps must therefore end by closing the dialog; the messages are
    // collected in shown and compared afterwards.
    WhenModalShown<TFrmKBSel>([&](TFrmKBSel &d) {
        EXPECT_EQ(d.windowTitle(), U("設計書データ取り込み"));
        EXPECT_EQ(d.LstView->topLevelItemCount(), 2);
        EXPECT_FALSE(d.BtnDel->isEnabled()) << "nothing chosen";
        CommandGuard().Clear();
        QTest::mouseClick(d.BtnAdd, Qt::LeftButton);
        shown << LastShown();
        d.LstView->setCurrentItem(d.LstView->topLevelItem(0));
        ASSERT_TRUE(d.BtnDn->isEnabled());
        EXPECT_FALSE(d.BtnUp->isEnabled());
        QTest::mouseClick(d.BtnDn, Qt::LeftButton);
        EXPECT_EQ(d.LstView->topLevelItem(1)->text(1), U("工区0"));
        // The answer has to be waiting before the click, as the question is asked and answered
        // inside it. The moved section is still the chosen one, so the question names 工区0.
        script->answers = {MsgAnswer::Yes};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        shown << LastShown();
        EXPECT_EQ(d.LstView->topLevelItemCount(), 1);
        QTest::mouseClick(d.BtnClose, Qt::LeftButton);
    });
    CommandGuard().Clear();
    form.MIImportZQD->trigger();
    EXPECT_EQ(shown, QStringList({U("他の設計書データの取り込みは、まだ用意されていません。"),
                                  U("工区0を削除してもよろしいですか？")}));
    ASSERT_EQ(form.Model.Sections.Count(), 1);
    EXPECT_EQ(form.Model.Sections[0].KojiName, U("工区1"));
    EXPECT_EQ(Cell(form, s0, 2), U("工区1")) << "the sheet is built again";
    // The 5 went with 工区0 and 工区1 has no share, so the whole 12 remains.
    EXPECT_EQ(Cell(form, form.Model.RemainderCol(), item), U("12.000"));
    EXPECT_FALSE(GetText<TTblTRW>(100, trwTREESANSIKI).contains(U("blkbsum")));
    // Read into a fresh list to prove that the database changed and not just the form's model.
    // 工区1, second at first, now holds order 0.
    TColObjList stored;
    TKBSections(db, *tool).Read(stored);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored[0].DspOrder, 0);
}

// The Excel book: the page set-up, a quantity and an amount row per item with the total and
// remainder formulas, each parent's amounts the sum of its children's, the grand total, and the
// values LibreOffice computes from them equal to the window's; texts that look like formulas
// stay text.
TEST_P(FrmSumKTest, TheExcelBookHoldsTheFormulasAndTruncatedAmounts)
{
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetString(atw->IndexOfField(QStringLiteral("KOJINAME")), U("=1+2"));
        atw->Post();
    }
    // Replaces the item's whole stored text from SetUp: the same share of 5, now with a unit price
    // of 1000.7 for 工区0 and 1234.5 for the item itself.
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    doc.WriteString(doc.ForceNode(root, {U("%blkbsum"), list[0].TagName()}), U("5,0,1,1"),
                    U("%konkplannum"));
    doc.WriteString(doc.ForceNode(root, {U("%blkbsum"), list[0].TagName()}), U("1000.7"),
                    U("%tnk"));
    doc.WriteString(doc.ForceNode(root, {U("%blgenk")}), U("1234.5"), U("%tnk"));
    Set<TTblTRW>(100, {{trwTREESANSIKI, doc.GetTagText()}, {trwMSYOKIKA, U("=A1")}});
    TFrmSumK form(db);
    form.SetupSummary(disp);
    QTemporaryDir dir;
    const QString path = dir.filePath(U("sumk.xlsx"));
    {
        TZQXlsCtrl ctrl(nullptr);
        WriteSheetBook(form, ctrl, xbXlsx, path);
    }
    const QJsonObject read = Python(QString::fromUtf8(kOfficeRows) + uR"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cell = lambda ref: '' if ws[ref].value is None else str(ws[ref].value)
print(json.dumps({
    'paper': str(ws.page_setup.paperSize), 'orient': ws.page_setup.orientation,
    'zoom': str(ws.page_setup.scale), 'panes': ws.freeze_panes,
    'titles': str(ws.print_title_rows), 'area': str(ws.print_area),
    'merged': sorted(str(r) for r in ws.merged_cells.ranges),
    'fill': ws['E12'].fill.fill_type or '', 'unfilled': ws['B12'].fill.fill_type or '',
    'types': ws['B2'].data_type + ws['C11'].data_type + ws['I11'].data_type,
    'cells': {r: cell(r) for r in ('A4', 'B1', 'B2', 'C11', 'D11', 'E11', 'F11', 'F4', 'G4',
                                   'I11', 'J11', 'E12', 'F12', 'G12', 'I12', 'J12', 'E10',
                                   'F10', 'E8', 'E6', 'B13', 'E13', 'F13', 'I13', 'J13')},
    'office': office_rows(sys.argv[1])}))
)"_s,
                                    path);
    ASSERT_FALSE(read.contains(u"error"_s)) << read.value(u"error"_s).toString().toStdString();
    EXPECT_EQ(read[u"paper"_s].toString(), U("9"));
    EXPECT_EQ(read[u"orient"_s].toString(), U("landscape"));
    EXPECT_EQ(read[u"zoom"_s].toString(), U("60"));
    EXPECT_EQ(read[u"panes"_s].toString(), U("C5"));
    EXPECT_EQ(read[u"titles"_s].toString(), U("$1:$4"));
    EXPECT_TRUE(read[u"area"_s].toString().contains(U("$A:$J")))
        << read[u"area"_s].toString().toStdString();
    const QJsonArray merged = read[u"merged"_s].toArray();
    // One grid row becomes two Excel rows, quantity above amount, so the item stands in rows 11
    // and 12 and its name and standard are merged over both.
    EXPECT_TRUE(merged.contains(U("B11:B12")) && merged.contains(U("C11:C12"))) << J(merged);
    EXPECT_EQ(read[u"fill"_s].toString(), U("solid"));
    EXPECT_EQ(read[u"unfilled"_s].toString(), QString());
    EXPECT_EQ(read[u"types"_s].toString(), U("ssf")) << "names and standards are text";
    const QJsonObject cells = read[u"cells"_s].toObject();
    const auto at = [&](const char *ref) { return cells[QString::fromLatin1(ref)].toString(); };
    EXPECT_EQ(at("B1"), U("工区管理総括表"));
    EXPECT_EQ(at("B2"), U("   工事名　=1+2"));
    EXPECT_EQ(at("C11"), U("=A1"));
    EXPECT_EQ(at("F4"), U("工区0"));
    EXPECT_EQ(at("G4"), U("工区1"));
    EXPECT_EQ(at("D11"), U("m3"));
    EXPECT_EQ(at("E11"), U("12"));
    EXPECT_EQ(at("F11"), U("5"));
    // A lump-sum item counts as 1 however many sections share it, and as 0 when none does; the
    // unit here is m3, so the plain sum of 5 applies.
    EXPECT_EQ(at("I11"), U("=IF(D11<>\"式\",SUM(F11:H11),IF(SUM(F11:H11)<>0,1,0))"));
    EXPECT_EQ(at("J11"), U("=E11-I11"));
    // Python: int(12 * 1234.5) = 14814, int(5 * 1000.7) = 5003.
    EXPECT_EQ(at("E12"), U("14814"));
    EXPECT_EQ(at("F12"), U("5003"));
    // 工区1 has no quantity, yet its amount is written as 0 and not left blank.
    EXPECT_EQ(at("G12"), U("0"));
    EXPECT_EQ(at("I12"), U("=SUM(F12:H12)"));
    EXPECT_EQ(at("J12"), U("=E12-I12"));
    // Every level has a single child here, so each sum is one reference, and the chain from E13
    // through E6, E8 and E10 ends at E12.
    EXPECT_EQ(at("E10"), U("=E12")) << "種別A sums its 細別";
    EXPECT_EQ(at("F10"), U("=F12"));
    EXPECT_EQ(at("E8"), U("=E10"));
    EXPECT_EQ(at("E6"), U("=E8"));
    EXPECT_EQ(at("B13"), U("合計金額"));
    EXPECT_EQ(at("E13"), U("=E6"));
    EXPECT_EQ(at("I13"), U("=SUM(F13:H13)"));
    EXPECT_EQ(at("J13"), U("=E13-I13"));
    // The computed values are compared only when LibreOffice's rows came back as an array;
    // otherwise the formula checks above stand alone.
    if (read[u"office"_s].isArray()) {
        const QJsonArray office = read[u"office"_s].toArray();
        const auto calc = [&](int col, int row) {
            // Takes Excel's column and row numbers, which start at 1, while the arrays start at 0.
            return office[row - 1].toArray()[col - 1].toString().trimmed();
        };
        const int item = form.WorkGrid()->Sheet()->GetFixedRows() + 4;
        const int total = form.Model.TotalCol(), rest = form.Model.RemainderCol();
        EXPECT_EQ(calc(total, 11), Cell(form, total, item));
        EXPECT_EQ(calc(rest, 11), Cell(form, rest, item));
        EXPECT_EQ(calc(5, 13), U("14,814"));
        EXPECT_EQ(calc(total, 13), U("5,003"));
        // 14,814 less 5,003.
        EXPECT_EQ(calc(rest, 13), U("9,811"));
    }
}

// トピックの検索 opens the manual at the summary's own topic.
TEST_P(FrmSumKTest, HelpOpensTheManualAtTheSummarysTopic)
{
    // The manual is shared by the process, so the test frees it at the end only if it created it
    // here.
    const bool made = PDFManual() == nullptr;
    if (made)
        CreateSharedObjects(false);
    QTemporaryDir dir;
    const QString index = dir.filePath(U("PDFMANUAL.IDX"));
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two topics with different files and pages, so that falling back to the general manual would
    // be noticed.
    file.write("<?xml version=\"1.0\"?><ROOT>"
               "<pdf id=\"SUMKEDIT\"><filename>sumk.pdf</filename><pageno>7</pageno></pdf>"
               "<pdf id=\"ZQMANUAL\"><filename>manual.pdf</filename><pageno>1</pageno></pdf>"
               "</ROOT>");
    file.close();
    PDFManual()->Load(index);
    PDFManual()->Prepare();
    QList<QUrl> opened;
    // Catches the address instead of starting a viewer, and returns true to report it as opened.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    TFrmSumK form(db);
    form.SetupSummary(disp);
    CommandGuard().Clear();
    form.MITopic->trigger();
    // Restored before the assertions: a failing ASSERT leaves the function at once, and the opener
    // would then still refer to the destroyed local list.
    SetUrlOpener(previous);
    PDFManual()->Clear();
    if (made)
        FreeSharedObjects();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(U("sumk.pdf")))
        << opened[0].toString().toStdString();
    // The page number from the index travels as the fragment of the file's address.
    EXPECT_EQ(opened[0].fragment(), U("page=7"));
}

ZQ_DB_TEST_SUITE(FrmSumKTest);

} // namespace
