// The sample design recalculated whole in the main window with the program's editors of the
// standard tables, figure sheets and calculation-table summaries: 路体盛土's tables keep their
// totals and its 体積数量集計表 adds them to 960.5, with no box shown.
#include "../../mainwindow/ui/MainFormFixture.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "mainwindow/DesignFormEditor.h"
#include "summaries/ui/FrmReCalc.h"
#include "summaries/ui/FrmSumX.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmCalX.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Runs a whole recalculation through the real sheet editors and compares the totals it leaves in
// the work tables. SetUp fills the editor registry by sheet type, builds the runner over it and
// lends the runner to the form's tree; SheetTotal then reads results from the database, not from
// an editor. TearDown must take the runner back before the base fixture is torn down.
class SampleReCalcTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below could use a missing form.
        if (HasFatalFailure())
            return;
        // Wraps a maker that returns a raw new editor, so that the registered factory hands it
        // over as an owning pointer.
        auto table = [this](auto make) {
            return [this, make](const TSheetEditorContext &context) {
                return std::unique_ptr<ISheetEditor>(make(context));
            };
        };
        for (const int type : {769, 770, 771, 785, 803, 833, 849})
            editors.Register(type, table([this](const TSheetEditorContext &c) {
                                 return new TDesignFormEditor<TFrmCalX>(
                                     std::make_unique<TFrmCalX>(&m_db), c);
                             }));
        for (const int type : {801, 802})
            editors.Register(type, table([this](const TSheetEditorContext &c) {
                                 return new TDesignFormEditor<TFrmCalF>(
                                     std::make_unique<TFrmCalF>(&m_db), c);
                             }));
        RegisterSumXEditors(editors, m_db);
        m_runner = std::make_unique<TReCalcRunner>(m_db, editors, form->Disp(), form.get());
        form->Disp().SetRecalcRunner(m_runner.get());
    }
    void TearDown() override
    {
        // The form is null if SetUp failed early. The tree holds a bare pointer, while m_runner
        // lives until the fixture is destroyed.
        if (form)
            form->Disp().SetRecalcRunner(nullptr);
        MainFormTest::TearDown();
    }
    // SUMLISTNUM1 of the sheet SheetNo in the work tables.
    double SheetTotal(qint32 sheetNo)
    {
        TTblSLW sheets(&Db());
        sheets.DeclareWork(m_db.WorkId());
        sheets.Open();
        sheets.SelectIndex(0);
        // Stays -1 when the sheet has no record, so a missing sheet can't pass for a total of 0.
        double total = -1;
        if (sheets.FindKey({sheetNo})) {
            sheets.ReadRecord();
            total = double(sheets.GetFloat(slwSUMLISTNUM1));
        }
        sheets.Close();
        return total;
    }

    zqtest::MessageScript script;
    std::unique_ptr<TReCalcRunner> m_runner;
};

TEST_P(SampleReCalcTest, RecalculationKeepsTheTablesAndTheirSummaryOf960Point5)
{
    EXPECT_TRUE(m_runner->RunRecalc(nullptr, 1, true));
    // The streamed text is evaluated only on failure, when the list has a front element.
    EXPECT_TRUE(script->shown.empty()) << script->shown.front().text.toStdString();
    EXPECT_EQ(SheetTotal(9), 840.0);
    EXPECT_EQ(SheetTotal(12), 120.5);
    // 840.0 + 120.5 of the two sheets above.
    EXPECT_EQ(SheetTotal(13), 960.5);
    EXPECT_EQ(SheetTotal(14), 229.207);
}

INSTANTIATE_TEST_SUITE_P(Db, SampleReCalcTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
