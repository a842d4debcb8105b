// A general table added to a formula sheet's item and opened from it through the editor the
// program registers: the table works on the item's rows, heads its print with the formula
// sheet's own block and division, and hands its rows back when saved.
#include "GuiWait.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "foundation/CommandGuard.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalCCG.h"
#include "tablesheets/ui/TableEmbedded.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

constexpr int kGeneralTable = 0x462000;

// The settings dialog answered with OK and a name.
class TNamedSettings : public ISheetSettingsDialog
{
public:
    void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &sheet, TCalcItem *,
               int) override
    {
        m_sheet = &sheet;
    }
    int ShowModal(QWidget *) override
    {
        m_sheet->LsNam = u"側溝数量"_s;
        return 1;
    }
    bool StandardDrawingChosen() const override { return false; }

private:
    TLsObj *m_sheet = nullptr;
};

TEST(FrmCalCCGHost, OpenedFromAFormulaSheetRow)
{
    const TZQRegistry kept = GlobalSettings;
    ApplyBuiltInDefaults(GlobalSettings, {});
    zqtest::MessageScript messages;
    const auto restore = qScopeGuard([&kept] {
        GlobalSettings = kept;
        DesignCommandServices().SheetSettings = nullptr;
        CalcSheetServices() = TCalcSheetServices();
        CommandGuard().Clear();
    });
    DesignCommandServices().SheetSettings = [] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<TNamedSettings>());
    };
    CalcSheetServices().EmbeddedEditors.Register(kGeneralTable, [](const TEmbeddedSheetContext &c) {
        return std::unique_ptr<IEmbeddedSheetEditor>(
            std::make_unique<TTableEmbedded<TFrmCalCCG>>(c));
    });
    zqtest::TFrmTestCal host;
    host.FMemSLW->Clear();
    host.FMemSLW->AddRow();
    host.FMemSLW->SetString(slwLISTNAME, u"第二ブロック"_s);
    host.FMemSLW->SetString(slwLISTSYBT, u"本線部"_s);
    host.FMemSLW->SetSmallint(slwCONNECTFLAG, 1);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.Select(0);

    // Each time the table's window comes up: what it shows, then a value typed into a new table
    // and the table saved and closed.
    struct TShown
    {
        QString Name, Block, Value;
    };
    std::vector<TShown> shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &host, [&] {
        auto *table = qobject_cast<TFrmCalCCG *>(QApplication::activeModalWidget());
        if (!table || !table->isVisible())
            return;
        TDesignGrid *grid = table->WorkGrid();
        TSheet &work = *grid->Sheet();
        const int row = work.FirstDataRow();
        shown.push_back({table->FLsData.LsNam, table->PrintHead().SheetName,
                         work.GetCell(2, row, 2)->DisplayText(0)});
        if (shown.size() == 1) {
            grid->setFocus();
            grid->GotoCell(2, row);
            QTest::keyClicks(grid, u"4"_s);
            QTest::keyClick(grid, Qt::Key_Return);
            table->SaveData();
        }
        table->SetModified(false);
        table->close();
    });
    poll.start();
    // Adding the table opens it.
    host.AddCalcSheet(kGeneralTable);
    ASSERT_EQ(shown.size(), 1u);
    TCalcItem *calc = host.Sheet.CalcList.GetItem(host.Sheet.CalcList.Count() - 1);
    ASSERT_EQ(calc->Sheet.LsTyp, kGeneralTable);
    EXPECT_EQ(shown[0].Name, u"側溝数量"_s);
    EXPECT_EQ(shown[0].Block, u"第二ブロック"_s);
    EXPECT_GE(calc->CalcRows.Count(), 1);
    // Opened again from its row, it shows what was typed.
    TObjItem *object = nullptr;
    for (const auto &r : host.CurrentItem()->Rows)
        if (r->Kind == rkSheet && r->Object && r->Object->Calc == calc)
            object = r->Object;
    ASSERT_NE(object, nullptr);
    host.OpenCalcSheet(object, true, false);
    poll.stop();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].Value.toDouble(), 4.0) << shown[1].Value.toStdString();
}

} // namespace
