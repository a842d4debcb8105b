// A general table opened from the design's sheet list works on the work tables: a row typed in
// is stored as a new table row of the sheet with its block and kind code, and a second editor
// shows it again.
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "SampleWorkFixture.h"

#include "database/DesignTables.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/FrmCalCCG.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

class FrmCalCCGWorkTest : public SampleWorkTest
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

void StoredRows(TDbZQ &db, qint32 sheetNo, TMemCLW &calc)
{
    TMemTRW tree;
    TMemSLW sheet;
    TWorkTables tables(db);
    EXPECT_TRUE(LoadFromWork(tables.Tables(), sheetNo, {&tree, &sheet, &calc}));
}

} // namespace

TEST_P(FrmCalCCGWorkTest, TypedRowIsStoredInTheWorkTables)
{
    // A sheet of the sample design taken as a general table of the default three columns.
    TLsObj sheet;
    sheet.LsTyp = 0x462000;
    sheet.LsNo = 14;
    sheet.LsNam = u"汎用計算表"_s;
    TMemCLW stored;
    StoredRows(db, 14, stored);
    const int before = stored.Count();
    {
        TFrmCalCCG form(&db);
        form.SetupSheet(&sheet);
        zqtest::ShowActive(form, {1100, 640});
        TDesignGrid *grid = form.WorkGrid();
        TSheet &work = *grid->Sheet();
        ASSERT_EQ(work.GetColCount(), 3);
        grid->setFocus();
        grid->GotoCell(1, work.GetRowCount());
        for (const QString &text : {u"見本"_s, u"12.5"_s}) {
            zqtest::Type(text);
            zqtest::Key(Qt::Key_Return);
        }
        form.SaveData();
        EXPECT_TRUE(db.Modified);
    }
    TMemCLW rows;
    StoredRows(db, 14, rows);
    ASSERT_EQ(rows.Count(), before + 1);
    rows.SetRow(before);
    EXPECT_GT(rows.GetInteger(clwCALCLISTNO), 0);
    EXPECT_EQ(rows.GetInteger(clwCALCLISTORDER), before);
    EXPECT_EQ(rows.GetString(clwCALCLISTKUBN), u"CCG00"_s);
    EXPECT_TRUE(rows.GetString(clwCALCLISTSANSIKI).contains(u"12.5"_s));
    TFrmCalCCG again(&db);
    again.SetupSheet(&sheet);
    TSheet &work = *again.WorkGrid()->Sheet();
    QString text;
    work.GetEditText(2, work.FirstDataRow() + before, text, false);
    EXPECT_EQ(text, u"12.5"_s);
}

INSTANTIATE_TEST_SUITE_P(Db, FrmCalCCGWorkTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
