// The sample design's figure sheets and standard tables opened on the user's work as the sheet
// list opens them: their rows load with the quantities the sample stores, a save writes the same
// rows and totals back and a second editor shows them again.
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "SampleWorkFixture.h"
#include "WhenModal.h"

#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmCalX.h"
#include "tablesheets/ui/FrmFigr.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

// The sheet's stored rows as the work tables hold them.
QStringList StoredRows(TDbZQ &db, qint32 sheetNo)
{
    TMemTRW tree;
    TMemSLW sheet;
    TMemCLW calc;
    TWorkTables tables(db);
    EXPECT_TRUE(LoadFromWork(tables.Tables(), sheetNo, {&tree, &sheet, &calc}));
    QStringList rows;
    for (int i = 0; i < calc.Count(); ++i) {
        calc.SetRow(i);
        rows << QString::number(calc.GetInteger(clwCALCLISTORDER)) + u'|' +
                    calc.GetString(clwCALCLISTSOKUTEN) + u'|' +
                    QString::number(double(calc.GetFloat(clwCALCLISTNUM1)), 'f', 3) + u'|' +
                    calc.GetString(clwCALCLISTSANSIKI);
    }
    return rows;
}

// The rows in use as "算式|quantity".
QStringList RowsShown(TFrmCalF &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (RowInUse(work, r)) {
            QString text;
            work.GetEditText(3, r, text, false);
            out << text + u'|' + work.GetCell(4, r, 2)->DisplayText(0).trimmed();
        }
    return out;
}

QString Total(TFrmCalF &form)
{
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    return link && link->Cell ? link->Cell->DisplayText(0).trimmed() : QString();
}

class FrmCalFSampleTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
    }
    zqtest::MessageScript script;
    TDbZQ db;
};

} // namespace

TEST_P(FrmCalFSampleTest, SampleSheetsLoadAndASaveKeepsTheirRows)
{
    struct Case
    {
        int kind;
        qint32 sheetNo;
        int rows;
        const char *total;
    };
    const Case cases[] = {{0x443000, 14, 6, "229.207"}, {0x454000, 15, 5, "269.052"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheetNo);
        TLsObj sheet;
        sheet.LsTyp = c.kind;
        sheet.LsNo = c.sheetNo;
        sheet.LsNam = SheetKindName(c.kind, 0xFFF000);
        const QStringList before = StoredRows(db, c.sheetNo);
        ASSERT_EQ(before.size(), c.rows);
        QStringList shown;
        {
            TFrmCalF form(&db);
            form.SetupSheet(&sheet);
            shown = RowsShown(form);
            ASSERT_EQ(shown.size(), c.rows);
            EXPECT_EQ(Total(form), QString::fromLatin1(c.total));
            form.SaveData();
        }
        EXPECT_EQ(StoredRows(db, c.sheetNo), before);
        TFrmCalF again(&db);
        again.SetupSheet(&sheet);
        EXPECT_EQ(RowsShown(again), shown);
    }
}

// The tables of 路体盛土 that its 体積数量集計表 adds up: the sections' volumes and the record's
// quantities give the totals the sample stores, and a save (as a recalculation does) keeps them.
TEST_P(FrmCalFSampleTest, SampleStandardTablesGiveTheirStoredTotals)
{
    struct Case
    {
        int kind;
        qint32 sheetNo;
        QStringList quantities;
        double total;
    };
    const Case cases[] = {{0x441000, 9, {u"0"_s, u"220"_s, u"260"_s, u"360"_s}, 840},
                          {0x444000, 12, {u"80.5"_s, u"40"_s}, 120.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheetNo);
        TLsObj sheet;
        sheet.LsTyp = c.kind;
        sheet.LsNo = c.sheetNo;
        sheet.LsNam = SheetKindName(c.kind, 0xFFF000);
        QStringList shown;
        {
            TFrmCalX form(&db);
            form.SetupSheet(&sheet);
            TSheet &work = *form.WorkGrid()->Sheet();
            const int quantityCol =
                form.Table.Roles.ColAns > 0 ? form.Table.Roles.ColAns : form.Table.Roles.ColVal1;
            for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
                if (RowInUse(work, r))
                    shown << QString::number(
                        double(StrToFloatSafe(work.GetCell(quantityCol, r, 2)->DisplayText(0))));
            EXPECT_EQ(shown, c.quantities);
            const TLnkCellObj *link = work.GetLnkCellList()->FindLink(1, QString());
            ASSERT_TRUE(link && link->Cell);
            EXPECT_EQ(double(StrToFloatSafe(link->Cell->DisplayText(0))), c.total);
            form.SaveData();
        }
        TMemTRW tree;
        TMemSLW sheetRow;
        TMemCLW calc;
        TWorkTables tables(db);
        ASSERT_TRUE(LoadFromWork(tables.Tables(), c.sheetNo, {&tree, &sheetRow, &calc}));
        sheetRow.SetRow(0);
        EXPECT_EQ(double(sheetRow.GetFloat(slwSUMLISTNUM1)), c.total);
        ASSERT_EQ(calc.Count(), c.quantities.size());
        for (int i = 0; i < calc.Count(); ++i) {
            calc.SetRow(i);
            EXPECT_EQ(QString::number(double(calc.GetFloat(clwCALCLISTNUM1))), c.quantities[i]);
        }
    }
}

// The program logs in to the registered database as the sample's embedded one does.
INSTANTIATE_TEST_SUITE_P(Db, FrmCalFSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

// As a new user would: a click on the 算式 cell of the sample sheet's empty row, a trapezoid
// typed into the dialog, 変　更, save; the work tables hold the new row and the new total.
TEST_P(FrmCalFSampleTest, AFigureGivenToTheEmptyRowIsStoredWithTheNewTotal)
{
    TLsObj sheet;
    sheet.LsTyp = 0x443000;
    sheet.LsNo = 14;
    sheet.LsNam = u"図形体積計算書"_s;
    TFrmCalF form(&db);
    form.SetupSheet(&sheet);
    zqtest::ShowActive(form, {1200, 700});
    TSheet &work = *form.WorkGrid()->Sheet();
    const int row = work.GetRowCount();
    zqtest::WhenModalShown<TFrmFigr>([](TFrmFigr &dialog) {
        EXPECT_TRUE(zqtest::WaitUntil([&] {
            dialog.activateWindow();
            return dialog.isActiveWindow();
        }));
        dialog.CmbFig->setCurrentIndex(fkTrapezoid);
        dialog.DesignGrid->setFocus();
        dialog.DesignGrid->GotoCell(2, 2);
        for (const char *dim : {"1.2", "2.8", "0.65", "15", "2"}) {
            zqtest::Type(QString::fromLatin1(dim));
            zqtest::Key(Qt::Key_Return);
        }
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    });
    // The row scrolled into view first, from the 位置 cell.
    form.WorkGrid()->GotoCell(2, row);
    zqtest::ClickCell(*form.WorkGrid(), 3, row);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return RowInUse(work, row); }));
    // (1.2 + 2.8) x 0.65 / 2 = 1.3 a metre, x 15 x 2 = 39, on 229.207.
    EXPECT_EQ(Total(form), u"268.207");
    ASSERT_TRUE(form.SaveCommand());
    const QStringList stored = StoredRows(db, 14);
    ASSERT_EQ(stored.size(), 7);
    EXPECT_TRUE(stored.back().startsWith(u"6||39.000|"_s)) << stored.back().toStdString();
    EXPECT_TRUE(stored.back().contains(u"%typ=台　形"_s));
    TMemTRW tree;
    TMemSLW sheetRow;
    TMemCLW calc;
    TWorkTables tables(db);
    ASSERT_TRUE(LoadFromWork(tables.Tables(), 14, {&tree, &sheetRow, &calc}));
    sheetRow.SetRow(0);
    EXPECT_EQ(QString::number(double(sheetRow.GetFloat(slwSUMLISTNUM1)), 'f', 3), u"268.207");
}
