// The sample design's general calculation sheets as a new user opens them: the quantities of
// their items and of the 調書タイプ's statement are the ones worked out by hand, and a
// recalculation run stores exactly those numbers.
#include "../../mainwindow/ui/SampleWorkFixture.h"

#include "calcsheets/ui/FrmCalG.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/LibNumber.h"
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/Sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

class FrmCalGSampleTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
    }
    // CALCLISTNUM1 and CALCLISTNUM2 of the sheet's item rows, in order.
    QStringList Numbers(qint32 sheetNo)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblCLW> calc(tool, std::nullopt, true);
        calc->SelectIndex(1);
        calc->SetRange({sheetNo}, {sheetNo});
        QStringList out;
        for (calc->First(); !calc->Eof(); calc->Next()) {
            calc->ReadRecord();
            out << FloatToPlainStr(calc->GetFloat(clwCALCLISTNUM1)) + u'/' +
                       FloatToPlainStr(calc->GetFloat(clwCALCLISTNUM2));
        }
        calc->CancelRange();
        return out;
    }
    TDbZQ db;
};

// 共通計算頁 of 掘削工: 延長 120.5, 断面積 2.4 × 3.0 = 7.2; 掘削(土砂) 120.5 × 7.2 = 867.6,
// 掘削(軟岩) 120.5 × 0.85 × 1.25 = 128.03125. 盛土工 (調書タイプ): 延長 115, 路体盛土 115 × 8.5 =
// 977.5, 路床盛土 115 × 3.2 × 0.5 = 184; the stations add up to 40 + 45 + 30 = 115 m, so per
// 100 m the statement gives 977.5 × 1.15 = 1124.125 and 184 × 1.15 = 211.6.
TEST_P(FrmCalGSampleTest, SampleSheetsShowTheQuantitiesWorkedOutByHand)
{
    struct Case
    {
        qint32 Sheet, Kind;
        QStringList Shown, Statement, Stored;
    };
    const Case cases[] = {
        {5,
         kKindGeneralSheet,
         {u"867.600"_s, u"128.031"_s},
         {},
         {u"867.6/867.6"_s, u"128.031/128.031"_s}},
        {17,
         kKindGeneralSheet | 0x100,
         {u"977.500"_s, u"184.000"_s},
         {u"1,124.125"_s, u"211.600"_s},
         {u"1124.125/977.5"_s, u"211.6/184"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sheet);
        TLsObj ls;
        ls.LsNo = c.Sheet;
        ls.LsTyp = c.Kind;
        ls.LsNam = u"一般計算書"_s;
        {
            TFrmCalG form(&db);
            form.SetupSheet(&ls);
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QStringList shown;
            for (TSbtItem *item : form.Model.Items) {
                form.LvlItem->SetFocused(item->Node);
                form.LvlItemChange(item->Node);
                shown << form.EdtValue->text();
            }
            EXPECT_EQ(shown, c.Shown);
            if (TSheet *statement = form.StatementSheet()) {
                EXPECT_EQ(form.EdtCyosSury->text(), u"115.000"_s);
                QStringList column;
                for (int r = statement->FirstDataRow(); r <= statement->GetRowCount(); ++r)
                    column << statement->GetCell(4, r, 2)->DisplayText(0).trimmed();
                EXPECT_EQ(column, c.Statement);
            }
            EXPECT_FALSE(form.IsModified());
        }
        TSheetEditorFactory editors;
        RegisterCalGEditors(editors, db);
        TSheetEditorContext context{nullptr, &ls, 865};
        context.Hidden = true;
        std::unique_ptr<ISheetEditor> run = editors.Create(context);
        run->SaveData();
        EXPECT_EQ(Numbers(c.Sheet), c.Stored);
    }
}

// The sample database is the embedded one a first start makes.
INSTANTIATE_TEST_SUITE_P(Db, FrmCalGSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
