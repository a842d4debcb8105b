// The 元設計数量総括表 of the sample's revised copy (第１回変更) as a user sees it: previous and
// current quantities side by side, the differences of the three styles, the 鉄筋 converted into
// t, the コンクリート rounded by its three cases, and the rounding hint over its row.
#include "SampleSummaryFixture.h"

#include "SheetPdfPages.h"
#include "Utf8Text.h"
#include "controls/VstNodes.h"
#include "foundation/CommandGuard.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/SumM.h"
#include "summaries/ui/FrmSumM.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace zq;
using zqtest::U;

class SampleSumMTest : public SampleSummaryTest
{
protected:
    void SetUp() override
    {
        SampleSummaryTest::SetUp();
        if (HasFatalFailure())
            return;
        summary = SheetOfKind(disp.Tree().GetFirst(), skOriginalSummary);
        ASSERT_TRUE(summary);
    }
    std::unique_ptr<TFrmSumM> Open()
    {
        auto form = std::make_unique<TFrmSumM>(db);
        form->SetupSheet(disp, summary);
        form->resize(1300, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // The grid row of the item named Name, -1 when none.
    static int RowOf(TFrmSumM &form, const QString &name)
    {
        const int first = form.WorkGrid()->GetFixedRows() + 1;
        for (size_t i = 0; i < form.Model->Rows.size(); ++i)
            if (form.Model->Rows[i].Item.Name == name)
                return first + int(i);
        return -1;
    }
    static QString Cell(TFrmSumM &form, const QString &name, TSumMRole role)
    {
        return form.WorkGrid()
            ->PaintedText(form.Model->Layout.Col(role), RowOf(form, name))
            .trimmed();
    }

    TLsObj *summary = nullptr;
};

TEST_P(SampleSumMTest, TheRevisedCopyShowsBothDesignsAndTheDifferenceOfEachStyle)
{
    struct Row
    {
        const char *name;
        const char *unit, *calc, *plan, *chgCalc, *chgPlan;
        std::array<const char *, 3> diff; // styles 0, 1, 2
    };
    // 掘削(軟岩) keeps its previous design quantity (its change is below one unit of display);
    // 路床盛土's design quantity was typed by hand; 鉄筋 is shown in t.
    const Row rows[] = {
        {"掘削(土砂)",
         "m3",
         "1,200.000",
         "1,200.000",
         "1,250.000",
         "1,250.000",
         {"50.000", "50.000", "50.000"}},
        {"掘削(軟岩)",
         "m3",
         "300.000",
         "300.000",
         "300.400",
         "300.000",
         {"0.000", "0.400", "0.400"}},
        {"路床盛土", "m3", "229.207", "229.207", "229.207", "230.000", {"0.793", "0.000", "0.000"}},
        {"鉄筋", "t", "2.346", "2.346", "2.513", "2.513", {"0.167", "0.167", "0.167"}},
        // Design quantities by the case of their size: two decimals below 10, one up to 100.
        {"コンクリート", "m3", "8.456", "8.46", "12.345", "12.3", {"3.840", "3.889", "3.885"}},
    };
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        GlobalSettings.BasicSumStyle_08000 = style;
        std::unique_ptr<TFrmSumM> form = Open();
        ASSERT_TRUE(form->Model->Changed());
        for (const Row &r : rows) {
            const QString name = U(r.name);
            SCOPED_TRACE(r.name);
            ASSERT_GE(RowOf(*form, name), 0);
            EXPECT_EQ(Cell(*form, name, TSumMRole::Tani), U(r.unit));
            EXPECT_EQ(Cell(*form, name, TSumMRole::Calc), U(r.calc));
            EXPECT_EQ(Cell(*form, name, TSumMRole::Plan), U(r.plan));
            EXPECT_EQ(Cell(*form, name, TSumMRole::ChgCalc), U(r.chgCalc));
            EXPECT_EQ(Cell(*form, name, TSumMRole::ChgPlan), U(r.chgPlan));
            EXPECT_EQ(Cell(*form, name, TSumMRole::Diff), U(r.diff[size_t(style)]));
        }
        form->close();
    }
}

TEST_P(SampleSumMTest, TheHintOfTheThreeCaseItemGivesItsCasesInColumns)
{
    GlobalSettings.BasicSysMarumeHint = true;
    std::unique_ptr<TFrmSumM> form = Open();
    TDesignGrid *grid = form->WorkGrid();
    const int row = RowOf(*form, U("コンクリート"));
    ASSERT_GE(row, 0);
    const QRect cell = grid->CellRect(form->Model->Layout.Col(TSumMRole::Saib), row);
    QTest::mouseMove(grid->viewport(), cell.topLeft() + QPoint(2, 2));
    QTest::mouseMove(grid->viewport(), cell.center());
    ASSERT_TRUE(form->HintWindow()->isVisible());
    EXPECT_EQ(form->HintWindow()->text(), U("総括数量(設計数量) - コンクリート\n"
                                            "              10未満  四捨五入 小数以下２桁\n"
                                            "   10以上～  100未満  四捨五入 小数以下１桁\n"
                                            "  100以上～           四捨五入 整数位　１桁\n"
                                            "              その他  四捨五入 小数以下３桁\n"
                                            "\n"
                                            "総括数量              四捨五入 小数以下３桁"));
}

// The summary's rows come from the design: in neither mode is there a command to insert one
// or to select all, while delete stays.
TEST_P(SampleSumMTest, NeitherModeOffersInsertOrSelectAll)
{
    std::unique_ptr<TFrmSumM> form = Open();
    for (const bool design : {true, false, true}) {
        form->SetDesignMode(design);
        for (QAction *item : {form->MIInsert, form->MISelectAll, form->N_AfterInsert,
                              form->PMInsert, form->PMSelectAll})
            EXPECT_FALSE(item->isVisible()) << design << ' ' << item->objectName().toStdString();
        EXPECT_TRUE(form->MIDelete->isVisible()) << design;
        EXPECT_EQ(form->MIDesignMode->isChecked(), design);
    }
}

TEST_P(SampleSumMTest, AColumnWidthSetInDesignModeComesBackOnReopening)
{
    int col = 0;
    {
        std::unique_ptr<TFrmSumM> form = Open();
        col = form->Model->Layout.Col(TSumMRole::Kika);
        form->SetDesignMode(true);
        form->WorkGrid()->GetColMethod(col)->SetListSize(0, 30);
        form->SetDesignMode(false);
        form->SaveData();
        form->close();
    }
    std::unique_ptr<TFrmSumM> reopened = Open();
    EXPECT_DOUBLE_EQ(double(reopened->WorkGrid()->GetColMethod(col)->GetListSize(0)), 30.0);
    EXPECT_EQ(Cell(*reopened, U("鉄筋"), TSumMRole::ChgCalc), U("2.513")) << "the rows as before";
}

// Printed with the revision before the title, the design quantities typed by hand come out
// black: no red or blue on the page.
TEST_P(SampleSumMTest, ThePrintedRevisedCopyReadsItsRevisionAndShowsNoInputColours)
{
    GlobalSettings.BasicNKaiTitle = true;
    std::unique_ptr<TFrmSumM> form = Open();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("summ.pdf"));
    const QStringList pages = zqtest::SheetPdfPages(*form, *summary, pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().trimmed().startsWith(U("第１回 元設計数量総括表")))
        << pages.front().toStdString();
    static const QRegularExpression blanks(U("[\\s\u3000]+"));
    const QString text = QString(pages.front()).remove(blanks);
    EXPECT_TRUE(text.contains(U("事業区分：一般土木"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("230.000"))) << "the typed design quantity";
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                  dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            coloured += (c.red() > 150 && c.green() < 110 && c.blue() < 110) ||
                        (c.blue() > 150 && c.red() < 110);
        }
    EXPECT_EQ(coloured, 0);
}

// 計算数量転記 in the contract layout: hand-typed rows keep their design quantity, the others
// take the calculated one, and every row's 契約値 takes its design quantity.
TEST_P(SampleSumMTest, TheTransferInTheContractLayoutCopiesTheDesignIntoTheContractOnEveryRow)
{
    GlobalSettings.BasicSumStyle_6 = true;
    std::unique_ptr<TFrmSumM> form = Open();
    ASSERT_TRUE(form->Model->Options.Contract);
    zqtest::MessageScript script;
    script->answers = {MsgAnswer::Yes};
    CommandGuard().Clear();
    form->MISuryCopy->trigger();
    EXPECT_TRUE(form->TransferDone);
    EXPECT_EQ(Cell(*form, U("掘削(土砂)"), TSumMRole::ChgPlan), U("1,250.000"));
    EXPECT_EQ(Cell(*form, U("路床盛土"), TSumMRole::ChgPlan), U("230.000")) << "typed by hand";
    for (const TSumMRow &row : form->Model->Rows) {
        SCOPED_TRACE(row.Item.Name.toStdString());
        EXPECT_EQ(Cell(*form, row.Item.Name, TSumMRole::ChgKeiyaku),
                  Cell(*form, row.Item.Name, TSumMRole::ChgPlan));
    }
}

INSTANTIATE_TEST_SUITE_P(Db, SampleSumMTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
