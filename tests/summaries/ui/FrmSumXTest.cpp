// The calculation-table summary editor driven as a user would: the node's sheets listed, a
// deduction ticked with the space key lowering the total, the apportioning box only on the
// records, and the ticks and remarks kept by a save and a fresh editor.
#include "../../mainwindow/TreeWorkFixture.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "SheetPdfPages.h"

#include "controls/VstNodes.h"
#include "controls/ui/CheckBoxCell.h"
#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumX.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

class FrmSumXTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        BuildWork(work);
        Sheet(work, 300, 7, skVolumeTally, "体積数量集計表", 0);
        const struct
        {
            qint32 no;
            int kind;
            const char *name;
            double quantity;
        } sheets[] = {{301, skVolumeRecord, "体積調書", 12.5},
                      {302, skAvgSectionVolume, "平均断面", 30.25},
                      {305, skPriceBreakdown, "代価", 99}};
        for (const auto &s : sheets) {
            Sheet(work, s.no, 7, s.kind, s.name, s.no);
            ASSERT_NO_FATAL_FAILURE(SheetQuantity(work, s.no, s.quantity));
        }
        ls.LsNo = 300;
        ls.LsTyp = skVolumeTally;
        ls.LsNam = U("体積数量集計表");
    }
    std::unique_ptr<TFrmSumX> Open()
    {
        auto form = std::make_unique<TFrmSumX>(db);
        form->SetupSheet(&ls);
        form->show();
        return form;
    }
    static QString Cell(TFrmSumX &form, int col, int row)
    {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->DisplayText(0);
    }
    static void Tick(TFrmSumX &form, int col, int row)
    {
        TDesignGrid *grid = form.WorkGrid();
        grid->setFocus();
        grid->GotoCell(col, row);
        QTest::keyClick(grid, Qt::Key_Space);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsObj ls;
};

TEST_P(FrmSumXTest, TicksLowerTheTotalAndAreKeptWithTheRemarks)
{
    std::unique_ptr<TFrmSumX> form = Open();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    ASSERT_EQ(sheet.GetRowCount(), 3); // heading and the two calculation sheets
    EXPECT_EQ(Cell(*form, 1, 2), U("体積調書"));
    EXPECT_EQ(Cell(*form, 1, 3), U("平均断面"));
    // What the window draws once loaded, before any edit: the rows and the grand total.
    auto painted = [&] {
        TDesignGrid *grid = form->WorkGrid();
        return QStringList{grid->PaintedText(1, 2), grid->PaintedText(2, 2).trimmed(),
                           grid->PaintedText(1, 3), grid->PaintedText(2, 3).trimmed(),
                           form->FootGrid()->PaintedText(2, 2).trimmed()};
    };
    EXPECT_EQ(painted(),
              (QStringList{U("体積調書"), U("12.500"), U("平均断面"), U("30.250"), U("42.750")}));
    EXPECT_EQ(form->FootGrid()->RowHeights(1), 0) << "run mode shows the grand total only";
    const Extended before = form->Model.GrandTotal(sheet);
    EXPECT_DOUBLE_EQ(double(before), 42.75);
    Tick(*form, 3, 3); // 平均断面 deducted
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Model.GrandTotal(sheet) != before; }));
    EXPECT_DOUBLE_EQ(double(form->Model.GrandTotal(sheet)), double(before - 2 * 30.25));
    Tick(*form, 4, 3); // not a record: the box stays empty
    EXPECT_NE(Cell(*form, 4, 3), U("1"));
    Tick(*form, 4, 2);
    EXPECT_EQ(Cell(*form, 4, 2), U("1"));
    sheet.SetEntryText(5, 2, U("盛土部"), true);
    form->SaveData();
    EXPECT_EQ(painted().mid(0, 4),
              (QStringList{U("体積調書"), U("12.500"), U("平均断面"), U("30.250")}))
        << "a save leaves the rows shown";
    form.reset();

    std::unique_ptr<TFrmSumX> again = Open();
    EXPECT_EQ(Cell(*again, 3, 3), U("1"));
    EXPECT_EQ(Cell(*again, 4, 2), U("1"));
    EXPECT_EQ(Cell(*again, 5, 2), U("盛土部"));
    auto t = WorkTable<TTblSLW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({300}));
    t->ReadRecord();
    EXPECT_DOUBLE_EQ(double(t->GetFloat(slwSUMLISTNUM1)), 12.5 - 30.25);
}

// 丸め設定 on the summary: the summary rounding chosen in the dialog rounds the listed quantities
// and the total at once, a save keeps it in the node's rounding, and a cancelled dialog changes
// nothing.
TEST_P(FrmSumXTest, RoundingChosenInTheDialogRoundsTheQuantitiesAndIsStoredWithTheNode)
{
    CreateMasterSchema(db); // the dialog's unit list reads the masters
    {
        // A summary's node is a 細別, whose rounding keeps the summary's own target.
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({7}));
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(trwTREELEVEL, 4);
        t->SetString(trwMSYOTANI, U("m3"));
        t->Post();
    }
    std::unique_ptr<TFrmSumX> form = Open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->LblTani->text(), U("m3")) << "the head shows the node's unit";
    auto quantities = [](TFrmSumX &f) {
        TDesignGrid *grid = f.WorkGrid();
        return QStringList{grid->PaintedText(2, 2).trimmed(), grid->PaintedText(2, 3).trimmed(),
                           f.FootGrid()->PaintedText(2, 2).trimmed()};
    };
    auto choose = [&](const QString &digits, bool ok) {
        zqtest::WhenModalShown<TFrmMarumeMs>([digits, ok](TFrmMarumeMs &d) {
            d.Clm[mcSrd]->setCurrentIndex(d.Clm[mcSrd]->findText(digits));
            QTest::mouseClick(ok ? d.BtnOK : d.BtnCancel, Qt::LeftButton);
        });
        CommandGuard().Clear();
        form->MIMarume->trigger();
    };
    // Cancel drops the chosen digits once the user agrees to.
    script->answers = {MsgAnswer::Yes};
    choose(U("整数位１桁"), false);
    EXPECT_EQ(quantities(*form), (QStringList{U("12.500"), U("30.250"), U("42.750")}));
    EXPECT_FALSE(form->IsModified());
    choose(U("整数位１桁"), true);
    EXPECT_EQ(quantities(*form), (QStringList{U("13"), U("30"), U("43")}));
    EXPECT_TRUE(form->IsModified());
    form->SaveData();
    form.reset();

    std::unique_ptr<TFrmSumX> again = Open();
    EXPECT_EQ(again->Data.Marume.S.Digits, 0);
    EXPECT_EQ(quantities(*again), (QStringList{U("13"), U("30"), U("43")}));
}

// The printed summary as the PDF printer draws it: the node's 細別, 規格 and unit in the head of
// every page, a subtotal on every page, the total (deductions negated) on the last only, and
// neither tick column.
TEST_P(FrmSumXTest, PrintedPagesHeadTheNodeAndTotalWithoutTheTickColumns)
{
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({7}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwMSYOKIKA, U("敷均し・締固め"));
        t->SetString(trwMSYOTANI, U("m3"));
        t->Post();
    }
    double total = 12.5 + 30.25;
    for (int i = 0; i < 70; ++i) {
        const double quantity = 1.25 + i;
        const bool deducted = i % 10 == 3;
        Sheet(work, 400 + i, 7, skVolumeRecord, "調書", 400 + i);
        ASSERT_NO_FATAL_FAILURE(SheetQuantity(work, 400 + i, quantity, deducted ? 1 : 0));
        total += deducted ? -quantity : quantity;
    }
    std::unique_ptr<TFrmSumX> form = Open();
    const QStringList pages = SheetPdfPages(*form, ls);
    ASSERT_GE(pages.size(), 2);
    static const QRegularExpression subtotal(U("小[\\s\u3000]*計"));
    static const QRegularExpression grand(U("合[\\s\u3000]*計"));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(pages[p].toStdString());
        for (const char *text : {"盛土", "敷均し・締固め", "m3", "体積数量集計表"})
            EXPECT_TRUE(pages[p].contains(U(text))) << text;
        EXPECT_TRUE(pages[p].contains(subtotal));
        EXPECT_EQ(pages[p].contains(grand), p + 1 == pages.size());
        EXPECT_FALSE(pages[p].contains(U("控除")));
        EXPECT_FALSE(pages[p].contains(U("按分")));
    }
    // The foot shows thousands separators.
    EXPECT_TRUE(pages.back().contains(QLocale(QLocale::English).toString(total, 'f', 3)))
        << pages.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, FrmSumXTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
