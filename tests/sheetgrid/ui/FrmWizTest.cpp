// The import and export wizards driven offscreen: the file dialogs answered by timers, the
// mapping chosen in the preview's choice list, rows deleted, the list buttons and the switches.
#include "FileDialogAnswer.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/Cp932.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/FrmWizInp.h"
#include "sheetgrid/ui/FrmWizOut.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::CellCode;

namespace {

// Ends in a slash, so the tests append a bare file name to it.
const QString kData = QStringLiteral(ZQ_SOURCE_DIR "/tests/sheetgrid/data/");

// Runs Fn once Ready holds, polling without blocking whatever loop runs meanwhile; after thirty
// seconds the test fails and the modal window on top is closed, so nothing waits for ever (a
// file dialog can take seconds to show on a loaded machine).
void When(const std::function<bool()> &ready, const std::function<void()> &fn)
{
    // The timer has no parent and outlives this call, which returns at once; its own callback
    // deletes it. For the same reason the lambda below captures by value. What ready and fn refer
    // to must live until fn has run; the callers see to that by blocking in Execute.
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(30000);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, fn, deadline] {
        const bool expired = deadline.hasExpired();
        if (!expired && !ready())
            return;
        // Stopped before fn runs, because fn may open a modal loop of its own, in which a timer
        // still running would fire again and call fn a second time. The deletion is deferred since
        // the timer is still emitting this signal.
        timer->stop();
        timer->deleteLater();
        if (!expired) {
            fn();
        } else {
            // ADD_FAILURE records the failure without leaving the function, so the modal window is
            // still closed and the blocked Execute can return.
            ADD_FAILURE() << "waited in vain";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// The editor's work grid: 測点 (station), 単距離 (distance), 幅員 (number, memo above), 摘要
// (text) under one header row.
class WizardFixture : public ::testing::Test
{
protected:
    // Builds the four columns that the expected import lines and mappings rely on; their order and
    // count show in nearly every expected string. A memo value of 255 means the column has no
    // memo, so 幅員 is the only one with memo rows.
    void SetUp() override
    {
        TSheet *s = target.Sheet();
        s->SetColCount(4);
        s->SetRowCount(4);
        s->SetFixedRows(1);
        const struct
        {
            const char *name;
            uint8_t type, memo;
        } cols[] = {{"測点", DtStation, 255},
                    {"単距離", DtDistance, 255},
                    {"幅員", DtNumber, MiAbove},
                    {"摘要", DtText, 255}};
        // Sheet columns count from 1 and the table from 0, hence c - 1. The name goes both into
        // the column record and into the header cell in row 1.
        for (int c = 1; c <= 4; ++c) {
            s->GetColRecord(c, 1)->Name = QString::fromUtf8(cols[c - 1].name);
            TCellObj *def = s->GetColRecord(c, 1)->DefCell.get();
            def->DataType = cols[c - 1].type;
            def->MemoInput = cols[c - 1].memo;
            s->SetEntryText(c, 1, QString::fromUtf8(cols[c - 1].name), true);
        }
        target.UpdateLayout(7);
    }
    // Returns the text of one cell, filled in through the reference parameter. In the wizard's
    // preview row 1 holds the mapping, so line n of the file, counted from 1, is found in row n +
    // 1.
    QString Entry(TDesignGrid *grid, int col, int row)
    {
        QString text;
        grid->Sheet()->GetEditText(col, row, text, true);
        return text;
    }
    // Clicks a cell of the preview.
    void Click(TFrmWizInp &w, int col, int row, Qt::KeyboardModifiers mods = {})
    {
        // The event goes to the viewport, in whose coordinates CellRect is used here. The cell has
        // to be laid out and in view, which is why tests that click show the wizard first.
        QTest::mouseClick(w.DesignGrid->viewport(), Qt::LeftButton, mods,
                          w.DesignGrid->CellRect(col, row).center());
    }
    // Answers the open or save dialog once it shows, with File ("*": the name it offers) or by
    // cancelling; Then runs after the dialog has closed.
    static void Answer(const std::function<TVistaStyleDialog *()> &dialog, const QString &file,
                       const std::function<void()> &then = {})
    {
        // Must be called before whatever opens the dialog, since that call blocks. The dialog is
        // asked for anew at each poll because it does not exist yet when the answer is queued.
        When(
            [dialog] {
                QFileDialog *d = dialog() ? dialog()->Dialog() : nullptr;
                return d && d->isVisible();
            },
            [dialog, file, then] {
                QFileDialog *d = dialog()->Dialog();
                if (file.isEmpty()) {
                    d->reject();
                } else {
                    // With "*" the name is left alone, so accepting takes the one the dialog came
                    // up with.
                    if (file != u"*")
                        zqtest::ChooseFile(d, file);
                    // QFileDialog declares accept as protected while QDialog has it public; the
                    // call is virtual, so QFileDialog's own version still runs.
                    static_cast<QDialog *>(d)->accept();
                }
                // Runs inside the timer callback, when the code that opened the dialog may not
                // have returned yet. A caller that needs it finished has to wait for the dialog
                // pointer to become null.
                if (then)
                    then();
            });
    }
    // As fixture members, the grid and the message script outlive the wizards, which are locals of
    // the test bodies and are handed a pointer to the grid.
    TDesignGrid target;
    zqtest::MessageScript messages;
};

// Goes the whole way through Execute: file dialog, wizard, OK. The steps are queued first and run
// as timers inside the loops that Execute starts.
TEST_F(WizardFixture, ImportOfACsvFileGivesTheMappedLinesAndRemembersTheFolder)
{
    TFrmWizInp w;
    TLsObj head;
    head.LsTyp = 0x441100; // a two-tier kind, upper tier first
    w.Setup(head, &target);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("外部ファイルの取り込み　ウィザード"));
    EXPECT_TRUE(w.CmbList->isEnabled());
    EXPECT_EQ(w.GetLayout(), 1);
    EXPECT_FALSE(w.BtnDelete->isEnabled());

    Answer([&w] { return w.OpenDialog(); }, kData + QStringLiteral("wizard-import.csv"),
           [&] {
               // The wizard appears only after the file dialog has been answered, so its checks
               // wait for it to become visible.
               When([&] { return w.isVisible(); },
                    [&] {
                        EXPECT_TRUE(w.PnlSheet->isHidden());
                        EXPECT_TRUE(
                            w.EdtFileName->text().endsWith(QStringLiteral("wizard-import.csv")));
                        TDesignGrid *g = w.DesignGrid;
                        // The file has five columns and the target four, so the fifth finds no
                        // partner and stays at [取込なし].
                        EXPECT_EQ(g->GetColCount(), 5);
                        EXPECT_EQ(g->GetRowCount(), 6); // the mapping row and five file rows
                        EXPECT_EQ(g->Row(), 1);
                        const char *mapped[] = {"測点", "単距離", "幅員", "摘要", "[取込なし]"};
                        for (int c = 1; c <= 5; ++c)
                            EXPECT_EQ(Entry(g, c, 1), QString::fromUtf8(mapped[c - 1])) << c;
                        // Row 3 is the file's second line. The comma belongs to a quoted field and
                        // must not split it.
                        EXPECT_EQ(Entry(g, 4, 3), QStringLiteral("起点, 舗装"));
                        EXPECT_TRUE(
                            g->GetCellMethod(2, 3)->GetCellBool(0)); // file cells are protected
                        // Ends the modal loop; without it Execute would not come back.
                        w.BtnOK->click();
                    });
           });
    EXPECT_EQ(w.Execute(&target), 1);
    // Fields follow the target's columns, and the unmapped fifth file column is absent. A field
    // holding a comma or a quote is quoted, with inner quotes doubled: "旧"道路 becomes """旧""道路".
    // When the last field is empty the line gets one more comma, so No.1, 20, 5.75 and an empty 摘要
    // give "No.1,20,5.75,,".
    EXPECT_EQ(w.GetImportLines(), (QStringList{
                                      QStringLiteral("測点,単距離,幅員,摘要"),
                                      QStringLiteral("No.0,0,5.5,\"起点, 舗装\""),
                                      QStringLiteral("No.1,20,5.75,,"),
                                      QStringLiteral("No.1+5.5,5.5,6,\"\"\"旧\"\"道路\""),
                                      QStringLiteral("No.2,14.5,6.25,終点"),
                                  }));
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), false);
    EXPECT_EQ(reg.ReadStringDef(QStringLiteral("DefExportWizInpFolder"), QString()),
              QFileInfo(kData + QStringLiteral("wizard-import.csv")).absolutePath());
    // The default of -1 cannot be mistaken for a stored filter index of 0.
    EXPECT_EQ(reg.ReadIntegerDef(QStringLiteral("DefExportWizInpFilter"), -1), 0);
}

TEST_F(WizardFixture, CancelledFileDialogEndsBeforeTheWizardShows)
{
    TFrmWizInp w;
    w.Setup(TLsObj(), &target);
    EXPECT_FALSE(w.CmbList->isEnabled());
    EXPECT_EQ(w.GetLayout(), 0);
    Answer([&w] { return w.OpenDialog(); }, QString());
    // A cancelled dialog gives 2, where OK gives 1.
    EXPECT_EQ(w.Execute(&target), 2);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WizardFixture, EmptyCsvFileGivesTwoColumnsAndOneEmptyRow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("空.csv"));
    // Opening for writing and closing again leaves a file of zero bytes.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TFrmWizInp w;
    w.Setup(TLsObj(), &target);
    w.LoadFile(file);
    EXPECT_EQ(w.DesignGrid->GetColCount(), 2);
    EXPECT_EQ(w.DesignGrid->GetRowCount(), 2);
    EXPECT_EQ(Entry(w.DesignGrid, 2, 1), QStringLiteral("単距離"));
    // The single empty row is still imported: three separators between four empty fields, plus the
    // extra comma after an empty last one.
    EXPECT_EQ(w.GetImportLines(), QStringList{QStringLiteral(",,,,")});
}

TEST_F(WizardFixture, MappingIsChosenInTheCellListAndRepeatsAreRefused)
{
    TFrmWizInp w;
    TLsObj head;
    head.LsTyp = 0x441000;
    w.Setup(head, &target);
    w.resize(760, 540);
    // Shown directly instead of through Execute, so the test can click and check step by step
    // without a modal loop.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.LoadFile(kData + QStringLiteral("wizard-import.csv"));
    // Column 5 is not imported; choose 摘要 for it: 摘要 is column 4's already.
    Click(w, 5, 1);
    // Clicking a cell of the mapping row puts the choice list into that cell.
    ASSERT_EQ(w.DesignGrid->ShownCtrl(), w.CmbColLst);
    EXPECT_EQ(w.CmbColLst->currentText(), QStringLiteral("[取込なし]"));
    w.CmbColLst->setFocus();
    QTest::keyClick(w.CmbColLst, Qt::Key_End); // [取込なし] -> 摘要, the last item
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("既にその項目は選択されています。"));
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("情報"));
    // The refused choice falls back to the entry that was there before, and the model is left as
    // it was. Mapping counts file columns from 0, so 4 is column 5, and the value 0 means not
    // imported.
    EXPECT_EQ(w.CmbColLst->currentIndex(), 0);
    EXPECT_EQ(w.Model().Mapping(4), 0);

    // Column 4 gives up 摘要, then column 5 takes it: its data replaces column 4's.
    Click(w, 4, 1);
    ASSERT_EQ(w.DesignGrid->ShownCtrl(), w.CmbColLst);
    w.CmbColLst->setFocus();
    QTest::keyClick(w.CmbColLst, Qt::Key_Home);
    EXPECT_EQ(Entry(w.DesignGrid, 4, 1), QStringLiteral("[取込なし]"));
    Click(w, 5, 1);
    w.CmbColLst->setFocus();
    QTest::keyClick(w.CmbColLst, Qt::Key_End);
    EXPECT_EQ(Entry(w.DesignGrid, 5, 1), QStringLiteral("摘要"));
    // Still the one message from the refusal, so the second attempt was accepted without a
    // question.
    EXPECT_EQ(messages->shown.size(), 1u);
    const QStringList lines = w.GetImportLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("No.0,0,5.5,,"));
    EXPECT_EQ(lines[3], QStringLiteral("No.1+5.5,5.5,6,x"));
}

TEST_F(WizardFixture, SelectedRowsAreDeletedAndTheLayoutMarksMemoRows)
{
    TFrmWizInp w;
    TLsObj head;
    head.LsTyp = 0x451500;
    w.Setup(head, &target);
    w.resize(760, 540);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.LoadFile(kData + QStringLiteral("wizard-import.csv"));
    TDesignGrid *g = w.DesignGrid;
    // Upper tier: numbers (幅員, column 3) are memos on odd rows, distances on even rows.
    EXPECT_EQ(g->Sheet()->GetCell(3, 3, 0)->FontColor, 43);
    // In this test 43 is the font colour of a marked memo cell and -1 that of an unmarked one.
    EXPECT_EQ(g->Sheet()->GetCell(3, 2, 0)->FontColor, -1);
    EXPECT_EQ(g->Sheet()->GetCell(2, 2, 0)->FontColor, 43);
    EXPECT_EQ(g->Sheet()->GetCell(1, 3, 0)->FontColor, -1); // stations never
    EXPECT_EQ(g->Sheet()->GetCell(3, 3, 0)->HAlign, 0);

    // The header line and No.1 go: rows 2 and 4 chosen on the row numbers.
    Click(w, 0, 2);
    // Control adds row 4 to the selection; a plain click would be expected to choose that row
    // alone.
    Click(w, 0, 4, Qt::ControlModifier);
    EXPECT_TRUE(w.BtnDelete->isEnabled());
    w.BtnDelete->click();
    EXPECT_FALSE(w.BtnDelete->isEnabled());
    // Six rows less two: the mapping row and three file rows, which close up so that No.1+5.5
    // moves from row 5 to row 3.
    EXPECT_EQ(g->GetRowCount(), 4);
    EXPECT_EQ(Entry(g, 1, 2), QStringLiteral("No.0"));
    EXPECT_EQ(Entry(g, 1, 3), QStringLiteral("No.1+5.5"));
    EXPECT_FALSE(g->HasSelectedRows());
    EXPECT_EQ(w.GetImportLines(), (QStringList{QStringLiteral("No.0,0,5.5,\"起点, 舗装\""),
                                               QStringLiteral("No.1+5.5,5.5,6,\"\"\"旧\"\"道路\""),
                                               QStringLiteral("No.2,14.5,6.25,終点")}));
    // Parity follows the rows now shown; the lower tier marks every even row.
    EXPECT_EQ(g->Sheet()->GetCell(3, 3, 0)->FontColor, 43);
    // Down moves the list from layout 1 to layout 2, and the cells already shown are coloured
    // again at once: the mark passes from row 3 to row 2.
    w.CmbList->setFocus();
    QTest::keyClick(w.CmbList, Qt::Key_Down);
    EXPECT_EQ(w.GetLayout(), 2);
    EXPECT_EQ(g->Sheet()->GetCell(3, 2, 0)->FontColor, 43);
    EXPECT_EQ(g->Sheet()->GetCell(3, 3, 0)->FontColor, -1);

    // Enter moves on to the next control and goes no further.
    QTest::keyClick(w.CmbList, Qt::Key_Return);
    EXPECT_FALSE(w.CmbList->hasFocus());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WizardFixture, BookSheetsAreListedAndChosen)
{
    TFrmWizInp w;
    w.Setup(TLsObj(), &target);
    w.LoadFile(kData + QStringLiteral("wizard-book.xlsx"));
    // The wizard is never shown in this test, so isVisible would be false for any child; isHidden
    // tells whether the panel itself was hidden.
    EXPECT_FALSE(w.PnlSheet->isHidden());
    ASSERT_EQ(w.CmbSheet->count(), 2);
    EXPECT_EQ(w.CmbSheet->itemText(0), QStringLiteral("[シート1] : 表紙"));
    EXPECT_EQ(w.CmbSheet->itemText(1), QStringLiteral("[シート2] : 測量日"));
    // Loading a book takes its first sheet straight away, without a choice in the list.
    EXPECT_EQ(w.GetImportLines(), QStringList{QStringLiteral("表紙,,,,")});
    w.CmbSheet->setFocus();
    QTest::keyClick(w.CmbSheet, Qt::Key_Down);
    EXPECT_EQ(Entry(w.DesignGrid, 2, 2), QStringLiteral("2024/04/01"));
    // The date arrives as text, and the empty row between the two filled ones is kept as a line of
    // empty fields, so the row positions survive.
    EXPECT_EQ(w.GetImportLines(),
              (QStringList{QStringLiteral("No.0,2024/04/01,0.1,,"), QStringLiteral(",,,,"),
                           QStringLiteral(",,-1234567.25,,")}));

    // A book that cannot be read: told, nothing listed, nothing to import.
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("壊れた.xls"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    w.LoadFile(broken);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("壊れた.xls")));
    // The failed load also clears what the previous book had put into the list and the model, so
    // old rows cannot be imported by mistake.
    EXPECT_EQ(w.CmbSheet->count(), 0);
    EXPECT_TRUE(w.GetImportLines().isEmpty());
}

TEST_F(WizardFixture, LongFilesArePreviewedInStepsAndImportedWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two full chunks and ten rows more, so the last step has to add a partial chunk.
    const int rows = TFrmWizInp::kPreviewChunk * 2 + 10;
    for (int i = 0; i < rows; ++i)
        f.write(QStringLiteral("No.%1,%2\r\n").arg(i).arg(i * 20).toUtf8());
    f.close();
    TFrmWizInp w;
    w.Setup(TLsObj(), &target);
    w.resize(760, 540);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.LoadFile(file);
    TDesignGrid *g = w.DesignGrid;
    EXPECT_EQ(g->GetRowCount(), TFrmWizInp::kPreviewChunk + 1);
    // The status bar gives the count of the whole file although only the first chunk is in the
    // grid.
    EXPECT_TRUE(w.StatusBar1->currentMessage().contains(QStringLiteral("%1 行").arg(rows)));
    // Scrolling to the end is what makes the grid fetch the next chunk.
    g->SetTopRow(g->RowCount() - g->VisibleRowCount());
    EXPECT_EQ(g->GetRowCount(), 2 * TFrmWizInp::kPreviewChunk + 1);
    // Returns false once nothing is left to add, which ends the loop.
    while (w.ShowMoreRows()) {
    }
    EXPECT_EQ(g->GetRowCount(), rows + 1);
    // File row i, counted from 0, stands in grid row i + 2, so the last one, rows - 1, is in row
    // rows + 1.
    EXPECT_EQ(Entry(g, 1, rows + 1), QStringLiteral("No.%1").arg(rows - 1));
    const QStringList lines = w.GetImportLines();
    ASSERT_EQ(lines.size(), rows);
    EXPECT_EQ(lines.back(), QStringLiteral("No.%1,%2,,,").arg(rows - 1).arg((rows - 1) * 20));

    // The caption over the row numbers chooses every file row: all go, the rows not shown too.
    w.LoadFile(file);
    // Back to the top, so that the caption cell clicked next is in view.
    g->SetTopRow(1);
    Click(w, 0, 1);
    // The selection holds just the rows shown, without the mapping row, yet the deletion below
    // empties the whole model. Deleting by the selected row numbers alone would leave the rows
    // beyond the first chunk.
    EXPECT_EQ(g->GetSelectedRows()->GetCount(), TFrmWizInp::kPreviewChunk);
    EXPECT_FALSE(g->GetSelectedRows()->Contains(1));
    ASSERT_TRUE(w.BtnDelete->isEnabled());
    w.BtnDelete->click();
    EXPECT_EQ(w.Model().RowCount(), 0);
    EXPECT_TRUE(w.GetImportLines().isEmpty());
    EXPECT_EQ(Entry(g, 1, 1), QStringLiteral("測点")); // the mapping row stays
}

// A file over a megabyte is read under the progress window; its abort button stops the reading
// and leaves nothing to import.
TEST_F(WizardFixture, LargeFilesLoadUnderTheProgressWindowWhichAborts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.csv"));
    QString text;
    // A typical line such as No.12345,50,掘削 takes 18 bytes with its line end, as each kanji is two
    // bytes in CP932. 60000 lines therefore come only slightly above 1048576 bytes; shortening the
    // text or cutting rows soon fails the size assertion.
    const int rows = 60000;
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("No.%1,%2,掘削\r\n").arg(i).arg(i % 97);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Cp932Encode(text));
    f.close();
    ASSERT_GT(QFileInfo(file).size(), 1 << 20);

    TFrmWizInp w;
    w.Setup(TLsObj(), &target);
    bool abort = false;
    int seen = 0;
    QTimer watch;
    // Plays the user while LoadFile is busy: it gets its turn only when the load lets events
    // through. The flags are captured by reference, so the same watcher merely counts in the first
    // load and aborts in the second.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TFrmProgress *>(top);
                progress && progress->isVisible()) {
                ++seen;
                // Once the abort has been taken, later ticks must not press the button again.
                if (abort && !progress->Aborted())
                    progress->BtnAbortClick();
            }
    });
    watch.start(0);
    w.LoadFile(file);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(w.Model().RowCount(), rows);
    EXPECT_TRUE(messages->shown.empty());

    abort = true;
    seen = 0;
    // Answers the question that the abort button raises.
    messages->answers = {MsgAnswer::Yes};
    w.LoadFile(file);
    EXPECT_GT(seen, 0);
    // The second load leaves no rows at all, neither those read before the abort nor the 60000 of
    // the first load.
    EXPECT_EQ(w.Model().RowCount(), 0);
    EXPECT_TRUE(w.GetImportLines().isEmpty());
    ASSERT_EQ(messages->shown.size(), 1u); // the abort question, and no error after it
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("処理を中断しますか？"));
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFrmProgress *>(top) && top->isVisible());
}

// ---------------------------------------------------------------- export

TEST_F(WizardFixture, ExportListsMoveByTheButtonsAndOkWritesTheFile)
{
    // Row 1 is the header, so row 2 is the first data row; 幅員 stays empty, as do the rows below.
    TSheet *s = target.Sheet();
    s->SetEntryText(1, 2, QStringLiteral("No.0"), true);
    s->SetEntryText(2, 2, QStringLiteral("20"), true);
    s->SetEntryText(4, 2, QStringLiteral("終点"), true);
    s->Name = QStringLiteral("出力"); // the file name the save dialog offers
    TFrmWizOut w;
    w.Setup(&target);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("外部ファイルに書き出し　ウィザード"));
    ASSERT_EQ(w.LstSysFields->count(), 4);
    EXPECT_TRUE(w.ChkData->isChecked());
    EXPECT_TRUE(w.ChkMemo->isChecked());
    EXPECT_TRUE(w.ChkMemo->isEnabled());

    w.BtnInpAll->click();
    EXPECT_EQ(w.LstOutFields->count(), 4);
    w.BtnOutAll->click();
    EXPECT_EQ(w.LstOutFields->count(), 0);
    w.BtnOut->click(); // nothing chosen: nothing happens
    w.LstSysFields->setCurrentRow(3);
    w.BtnInp->click();
    w.BtnInp->click(); // already there
    w.LstSysFields->setCurrentRow(0);
    w.BtnInp->click();
    w.LstSysFields->setCurrentRow(1);
    w.BtnInp->click();
    // Four presses gave three entries, in the order they were picked: 摘要, 測点, 単距離. Index 2,
    // removed next, is therefore 単距離.
    ASSERT_EQ(w.LstOutFields->count(), 3);
    w.LstOutFields->setCurrentRow(2);
    w.BtnOut->click();
    // The output keeps the order of picking and not that of the sheet's columns.
    EXPECT_EQ(w.Model()->OutFields(),
              (QStringList{QStringLiteral("摘要"), QStringLiteral("測点")}));
    // A check box reacts only over its indicator and label, so the click goes near the left edge;
    // the centre of a wide box could miss. It turns the memo switch off.
    QTest::mouseClick(w.ChkMemo, Qt::LeftButton, {}, QPoint(4, w.ChkMemo->height() / 2));
    w.ChkTitle->setChecked(true);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("出力.csv"));
    {
        // Points the save dialog at the temporary folder, so accepting the offered name writes
        // there. The key is written and closed before the wizard runs.
        TRegistry reg;
        reg.OpenKey(OptionsKeyPath(), true);
        reg.WriteString(QStringLiteral("DefExportWizOutFolder"), dir.path());
        reg.CloseKey();
    }
    // A cancelled save dialog leaves the wizard open; then the file is written.
    When([&] { return w.isVisible(); },
         [&] {
             // Each answer is queued before the click on OK, because that click blocks for as long
             // as the save dialog is open.
             Answer([&w] { return w.SaveDialog(); }, QString(),
                    [&] {
                        // The first click on OK is still unwinding when the cancel has been given;
                        // the second waits until the wizard has let go of the first dialog.
                        When([&] { return !w.SaveDialog(); },
                             [&] {
                                 EXPECT_TRUE(w.isVisible());
                                 Answer([&w] { return w.SaveDialog(); }, QStringLiteral("*"));
                                 w.BtnOK->click();
                             });
                    });
             w.BtnOK->click();
         });
    EXPECT_EQ(w.Execute(&target), 1);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The title line comes first, then the one filled row with the fields in picked order. The
    // empty rows 3 and 4 are not written, and the 20 is missing because 単距離 was taken out.
    EXPECT_EQ(out.readAll(), Cp932Encode(QStringLiteral("摘要,測点\r\n終点,No.0\r\n")));
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), false);
    EXPECT_EQ(reg.ReadStringDef(QStringLiteral("DefExportWizOutFolder"), QString()),
              QFileInfo(file).absolutePath());
    // Exactly one file: the cancelled attempt left nothing behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("出力.csv")});
}

TEST_F(WizardFixture, ExportOfASheetWithoutMemoRowsOffersNoMemo)
{
    // 幅員 is the only column with a memo, so clearing it here, before Setup, leaves the sheet
    // without memo rows. Data is then the only thing to export, so both switches are fixed: data
    // on, memo off.
    target.Sheet()->GetColRecord(3, 1)->DefCell->MemoInput = 255;
    TFrmWizOut w;
    w.Setup(&target);
    EXPECT_FALSE(w.ChkMemo->isEnabled());
    EXPECT_FALSE(w.ChkData->isEnabled());
    EXPECT_FALSE(w.ChkMemo->isChecked());
    EXPECT_TRUE(w.ChkData->isChecked());
}

} // namespace
