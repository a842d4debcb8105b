// The cost print dialogs offscreen: the kind check boxes and the all box, and on the sample design
// the Excel command into a book read back, the print command into the built-in PDF printer
// reusing the collected lists, no data, and an abort during the collection.
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"
#include "OutputUiFixture.h"
#include "SampleWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/CommandGuard.h"
#include "mainwindow/VstDisp.h"
#include "output/ui/PrnDialog.h"
#include "sheetgrid/ImportFile.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

// Comparing the result with a whole list checks the number and order of the messages as well as
// their wording.
QStringList Texts(const zqtest::ScriptedMessages &messages)
{
    QStringList out;
    for (const auto &m : messages.shown)
        out << m.text;
    return out;
}

TEST(FrmSekPaPrnOptTest, TheAllBoxFollowsTheKindBoxes)
{
    TDbZQ db;
    TFrmSekPaPrnOpt dialog(db);
    dialog.Setup(nullptr, nullptr);
    ASSERT_EQ(dialog.ChkKinds.size(), 8u);
    EXPECT_EQ(dialog.ChkKinds[1]->text(), u"設計内訳書"_s);
    EXPECT_EQ(dialog.ChkAll->checkState(), Qt::Checked);
    zqtest::ClickIndicator(dialog.ChkKinds[0]);
    EXPECT_EQ(dialog.ChkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(dialog.Model().Kinds[0].Checked);
    EXPECT_TRUE(dialog.BtnPrint->isEnabled());
    // The grayed box checks every kind again, then clears them all.
    zqtest::ClickIndicator(dialog.ChkAll);
    EXPECT_EQ(dialog.ChkAll->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog.ChkKinds[0]->isChecked());
    zqtest::ClickIndicator(dialog.ChkAll);
    EXPECT_EQ(dialog.ChkAll->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.Model().AnyChecked());
    EXPECT_FALSE(dialog.BtnPrint->isEnabled());
    EXPECT_FALSE(dialog.BtnExcel->isEnabled());
    zqtest::ClickIndicator(dialog.ChkKinds[2]);
    EXPECT_EQ(dialog.ChkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(dialog.BtnExcel->isEnabled());
    // The output controls show only while a command runs.
    EXPECT_TRUE(dialog.BtnAbort->isHidden());
    // isHidden asks whether the control itself is hidden. The dialog is not shown in this test, so
    // isVisible would be false for its controls in any case.
    EXPECT_TRUE(dialog.DspPrinting->isHidden());
}

// Opens the sample design in the dialog with the outside world replaced: there are no system
// printers, the file question is answered with a fixed path, and opening a book only records its
// name. The global settings and the printer system are shared by the whole process, so both are
// put back afterwards.
class CostPrintDialogTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        zqtest::NoCupsServer();
        auto fake = std::make_unique<zqtest::FakePrinters>();
        fake->Names.clear();
        fake->Default.clear();
        m_printers = SetPrinterSystem(std::move(fake));
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
        ResetPrinterModes();
        ExtractPrintForms();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        // A failed assertion leaves SetUp with the dialog still null. TearDown runs even so, and
        // it needs the settings and printers saved before this point.
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
        dialog = std::make_unique<TFrmSekPaPrnOpt>(db);
        dialog->Setup(&disp, nullptr);
        dialog->AskExcelFile = [this](const QString &name) {
            asked << name;
            return std::optional<TExcelChoice>({file, 2007});
        };
        dialog->OpenBook = [this](const QString &f) { opened << f; };
        CommandGuard().Clear();
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings, printers, tree and database it was set up
        // with are still there.
        dialog.reset();
        GlobalSettings = m_saved;
        SetPrinterSystem(std::move(m_printers));
        SampleWorkTest::TearDown();
    }
    void Click(QPushButton *button)
    {
        CommandGuard().Clear();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TDbZQ db;
    TVstNodes nodes;
    // The order of declaration counts: this member is built from nodes and db, and file below is
    // built from dir.
    TVstDisp disp{nodes, db};
    std::unique_ptr<TFrmSekPaPrnOpt> dialog;
    QTemporaryDir dir;
    QString file = dir.filePath(u"帳票.xlsx"_s);
    QStringList asked, opened;
    zqtest::MessageScript messages;

private:
    std::unique_ptr<IPrinterSystem> m_printers;
    TZQRegistry m_saved;
};

} // namespace

TEST_P(CostPrintDialogTest, ExcelThenPrintWriteTheKindsWithItems)
{
    Click(dialog->BtnExcel);
    EXPECT_EQ(Texts(*messages), QStringList{u"Excel出力は完了しました。"_s});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(opened, QStringList{file});
    // Eight kinds start checked but seven sheets come out, since a kind without items gets none.
    // Here that is pkPrices, as the next test shows.
    EXPECT_EQ(ReadBookSheetNames(file),
              (QStringList{u"鏡"_s, u"設計内訳書"_s, u"単価表"_s, u"工場管理費内訳"_s,
                           u"共通仮設費内訳"_s, u"現場管理費内訳"_s, u"一般管理費等内訳"_s}));
    EXPECT_FALSE(dialog->BtnExcel->isHidden());
    EXPECT_TRUE(dialog->BtnAbort->isHidden());

    // The print reuses the lists: the cover, two pages of the breakdown, one of each table and
    // five of the overhead breakdowns.
    messages->shown.clear();
    const QString pdf = dir.filePath(u"帳票.pdf"_s);
    // The answers are prepared first because the click does not return until the print dialog is
    // closed and the command has finished.
    zqtest::AnswerModal<TPrnDialog>(
        [](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
    zqtest::AnswerFile(pdf);
    Click(dialog->BtnPrint);
    EXPECT_EQ(Texts(*messages), QStringList{u"印刷は完了しました。     "_s});
    // 1 + 2 + 2 + 5 pages, as the sample has two tables.
    EXPECT_EQ(zqtest::PdfPageTexts(pdf).size(), 10);
}

TEST_P(CostPrintDialogTest, CheckedKindsWithoutItemsGiveNoBook)
{
    // A click toggles, so a box that is already clear has to be left alone.
    for (QCheckBox *box : dialog->ChkKinds)
        if (box != dialog->ChkKinds[pkPrices] && box->isChecked())
            zqtest::ClickIndicator(box);
    Click(dialog->BtnExcel);
    EXPECT_EQ(Texts(*messages), QStringList{u"Excel出力データがありません。"_s});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_P(CostPrintDialogTest, AnAbortStopsTheCollectionAndOpensNothing)
{
    messages->answers = {MsgAnswer::Yes};
    // A control in a window that is not shown does not count as visible, so without this the poll
    // would not press the button.
    dialog->show();
    // The abort button is pressed as soon as the command shows it.
    QTimer poll;
    // With an interval of 0 the timer fires on each turn of the event loop, so the test rests on
    // the command handling events while it collects.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog->BtnAbort->isVisible())
            return;
        // Stopped first, so that events handled during the click cannot press the button a second
        // time.
        poll.stop();
        QTest::mouseClick(dialog->BtnAbort, Qt::LeftButton);
    });
    poll.start();
    Click(dialog->BtnExcel);
    EXPECT_EQ(Texts(*messages), (QStringList{u"印刷処理を中断してよろしいですか？"_s,
                                             u"Excel出力が中断されました。"_s}));
    EXPECT_TRUE(opened.isEmpty());
    // The lists collected so far are dropped, so a later command cannot take up half a collection.
    EXPECT_FALSE(dialog->Model().ListsExist());
}

TEST_P(CostPrintDialogTest, TheEstimateFormsGoIntoOneBook)
{
    TFrmSekPaPrn estimate(db);
    estimate.Setup(&disp, nullptr);
    ASSERT_EQ(estimate.ChkKinds.size(), 4u);
    EXPECT_EQ(estimate.ChkAll, nullptr);
    // Both callbacks hold the fixture and not its dialog, so they still answer with the fixture's
    // path and record into its lists.
    estimate.AskExcelFile = dialog->AskExcelFile;
    estimate.OpenBook = dialog->OpenBook;
    Click(estimate.BtnExcel);
    EXPECT_EQ(Texts(*messages), QStringList{u"Excel出力は完了しました。"_s});
    EXPECT_EQ(ReadBookSheetNames(file),
              (QStringList{u"見積書（鏡）"_s, u"見積内訳書"_s, u"単価表"_s, u"諸経費計算書"_s}));
    EXPECT_EQ(opened, QStringList{file});
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, CostPrintDialogTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
