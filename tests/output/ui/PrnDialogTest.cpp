// The print dialog driven as a person does: what each option enables and what the dialog then
// answers, the design's start page number after OK and after Cancel, the numeric edits, the
// printer list with its status, and Enter moving on instead of closing.
#include "output/ui/PrnDialog.h"
#include "OutputUiFixture.h"
#include "controls/ui/EditUpDown.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace zq;
using namespace zqtest;

namespace {

// Stands in for the design's stored start page. It begins at 12, which is neither the 1 the dialog
// shows without the store nor the 7 the test types, so each source of a number can be told apart.
class StartPageStore : public IPrnStartPageStore
{
public:
    int GetPrintStartPage() override { return Page; }
    void SetPrintStartPage(int page) override
    {
        Page = page;
        ++Writes;
    }
    int Page = 12;
    // Counts the calls, so that a write of an unchanged page would show up as well.
    int Writes = 0;
};

// What the dialog showed enabled.
struct Shown
{
    // The order matters: both the case table and the lambda fill this struct by position.
    bool Range = false, Copies = false, Collate = false, StartPage = false, Serial = false;
    QString StartPageText;
};

// Replaces the edit's whole text through key events, so the edit's own key handling decides what
// gets in. SetText, used elsewhere in these tests, does not send keys.
void Type(TEditUpDown *edit, const QString &text)
{
    edit->Edit()->setFocus();
    edit->Edit()->selectAll();
    QTest::keyClicks(edit->Edit(), text);
}

} // namespace

// Runs the dialog once per option value with the same three numbers typed each time. A value whose
// edit is disabled must not reach the answer: with 0x0040 the typed 4 copies come back as 1, with
// 0x0080 the page comes back as 0, and with 0x0100 the serial does.
TEST_F(OutputUiTest, EachOptionEnablesItsControlsAndSetsWhatTheDialogAnswers)
{
    // The start pair is serial, then page. The two 0x0200 rows differ only in the button: OK
    // stores 7 with one write, Cancel leaves 12 with none. 0x0242 combines 0x0200, 0x0040 and
    // 0x0002 and must show the effects of all three together.
    struct Case
    {
        uint16_t options;
        bool ok;
        Shown shown;
        TStartInfo start;
        int copies;
        int storedPage;
        int writes;
    } cases[] = {
        {0x0002, true, {true, true, true, true, true, QStringLiteral("1")}, {3, 7}, 4, 12, 0},
        {0x0040, true, {false, false, false, true, true, QStringLiteral("1")}, {3, 7}, 1, 12, 0},
        {0x0080, true, {false, true, true, false, true, QStringLiteral("1")}, {3, 0}, 4, 12, 0},
        {0x0100, true, {false, true, true, true, false, QStringLiteral("1")}, {0, 7}, 4, 12, 0},
        {0x0200, true, {false, true, true, true, true, QStringLiteral("12")}, {3, 7}, 4, 7, 1},
        {0x0200, false, {false, true, true, true, true, QStringLiteral("12")}, {3, 7}, 4, 12, 0},
        {0x0242, true, {true, false, false, true, true, QStringLiteral("12")}, {3, 7}, 1, 7, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options << (c.ok ? " OK" : " Cancel"));
        // A new store and dialog for each case keep the write count and the typed values from
        // carrying over.
        StartPageStore store;
        TPrnDialog dialog;
        dialog.SetStartPageStore(&store);
        dialog.Options = c.options;
        Shown shown;
        // The answer is set up before Execute because it has to run while Execute has the dialog
        // open. The enabled states are copied out here and compared after the dialog has closed.
        AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
            shown = {d.PrintUser->isEnabled(),      d.EdtCopies->isEnabled(),
                     d.ChkCollate->isEnabled(),     d.EdtStartPageNo->isEnabled(),
                     d.EdtStartSerial->isEnabled(), d.EdtStartPageNo->Text()};
            // Typed whatever is enabled or not: the options decide what counts.
            d.EdtCopies->SetText(QStringLiteral("4"));
            d.EdtStartSerial->SetText(QStringLiteral("3"));
            d.EdtStartPageNo->SetText(QStringLiteral("7"));
            // The click ends the dialog and so lets Execute return.
            QTest::mouseClick(c.ok ? d.BtnOK : d.BtnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(dialog.Execute(), c.ok);
        EXPECT_EQ(shown.Range, c.shown.Range);
        EXPECT_EQ(shown.Copies, c.shown.Copies);
        EXPECT_EQ(shown.Collate, c.shown.Collate);
        EXPECT_EQ(shown.StartPage, c.shown.StartPage);
        EXPECT_EQ(shown.Serial, c.shown.Serial);
        EXPECT_EQ(shown.StartPageText, c.shown.StartPageText);
        // The start info is filled in after Cancel too: that row still expects 3 and 7. Only the
        // store is kept from changing.
        EXPECT_EQ(dialog.GetPrnStartInfo().SerialNo, c.start.SerialNo);
        EXPECT_EQ(dialog.GetPrnStartInfo().PageNo, c.start.PageNo);
        EXPECT_EQ(dialog.GetCopies(), c.copies);
        // A start page changed and then cancelled stays out of the design.
        EXPECT_EQ(store.Page, c.storedPage);
        EXPECT_EQ(store.Writes, c.writes);
    }
}

// Execute runs twice on one dialog to show what is reset and what is kept between runs.
TEST_F(OutputUiTest, TheRangeButtonsChooseTheRangeAndItsEdits)
{
    TPrnDialog dialog;
    dialog.Options = poPageNums;
    TPrnChoice choice;
    bool editsOffForAll = false;
    AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
        // Taken before any click. The selection button is off because the options hold poPageNums
        // alone.
        editsOffForAll = !d.EdtFromPage->isEnabled() && !d.EdtToPage->isEnabled() &&
                         d.PrintAll->isChecked() && !d.PrintSelect->isEnabled();
        // The page edits come on only once this button is chosen, so the click has to precede the
        // typing.
        ClickIndicator(d.PrintUser);
        EXPECT_TRUE(d.EdtFromPage->isEnabled());
        EXPECT_TRUE(d.LblToPage->isEnabled());
        Type(d.EdtFromPage, QStringLiteral("3"));
        Type(d.EdtToPage, QStringLiteral("5"));
        d.EdtCopies->SetText(QStringLiteral("2"));
        QTest::mouseClick(d.ChkCollate, Qt::LeftButton);
        // Read while the dialog is still open, so the choice reflects the controls before OK is
        // handled.
        choice = d.PrintChoice();
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(editsOffForAll);
    EXPECT_EQ(choice.Range, prPageNums);
    EXPECT_EQ(choice.FromPage, 3);
    EXPECT_EQ(choice.ToPage, 5);
    EXPECT_EQ(choice.Copies, 2);
    EXPECT_TRUE(choice.Collate);
    // Execute starts again from すべて, keeping the values.
    AnswerModal<TPrnDialog>([](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.RangeChoice(), prAll);
    // The 3 typed in the first run is still there although the range is back to all pages.
    EXPECT_EQ(dialog.GetFromPage(), 3);
}

// Follows one edit through a chain of keys; each step starts from the text and caret the step
// before left behind.
TEST_F(OutputUiTest, NumericEditsTakeDigitsAndEditingKeysOnly)
{
    TPrnDialog dialog;
    dialog.show();
    TEditUpDown *edit = dialog.EdtStartPageNo;
    // The minus and the letters are dropped, which leaves 12.
    Type(edit, QStringLiteral("-a1x2"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    QTest::keyClick(edit->Edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    // The caret moves in front of the 1, so the 5 goes before it and gives 51. Delete then removes
    // the 1 behind the caret.
    QTest::keyClick(edit->Edit(), Qt::Key_Left);
    QTest::keyClicks(edit->Edit(), QStringLiteral("5"));
    EXPECT_EQ(edit->Text(), QStringLiteral("51"));
    QTest::keyClick(edit->Edit(), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), QStringLiteral("5"));
    // An input method's text keeps its digits, full-width ones as digits.
    QInputMethodEvent commit;
    // The full-width 3 becomes a plain 3 and the letter goes, so 34 is added after the 5.
    commit.setCommitString(U("３a4"));
    QApplication::sendEvent(edit->Edit(), &commit);
    EXPECT_EQ(edit->Text(), QStringLiteral("534"));
    // A typed number beyond the bounds stays; the buttons stop at them: -9 only by them.
    Type(edit, QStringLiteral("20000"));
    EXPECT_EQ(dialog.GetPrnStartInfo().PageNo, 20000);
    Type(edit, QStringLiteral("1"));
    // Twelve steps down from 1 would reach -11; the button stops at -9.
    for (int i = 0; i < 12; ++i)
        edit->Click(TUDBtnType::btPrev);
    EXPECT_EQ(edit->Text(), QStringLiteral("-9"));
    EXPECT_EQ(dialog.GetPrnStartInfo().PageNo, -9);
    // Three steps up from the bound give -6, so the steps made against the bound were not saved
    // up.
    for (int i = 0; i < 3; ++i)
        edit->Click(TUDBtnType::btNext);
    EXPECT_EQ(edit->Text(), QStringLiteral("-6"));
}

// Return is pressed in the copies edit. The dialog must stay open and the focus must leave that
// edit; where the focus goes is not checked.
TEST_F(OutputUiTest, EnterMovesOnInsteadOfClosing)
{
    TPrnDialog dialog;
    dialog.Options = poPageNums;
    bool stillOpen = false;
    QWidget *focusAfter = nullptr;
    AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
        d.EdtCopies->Edit()->setFocus();
        QTest::keyClick(d.EdtCopies->Edit(), Qt::Key_Return);
        // Noted inside the answer, since after Execute the dialog is closed in either case.
        stillOpen = d.isVisible();
        focusAfter = QApplication::focusWidget();
        d.EdtCopies->Edit()->setFocus();
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(focusAfter, dialog.EdtCopies->Edit());
}

// Every button of the dialog shows its picture beside its caption.
TEST_F(OutputUiTest, EveryButtonShowsItsIcon)
{
    TPrnDialog dialog;
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    // A button added to the dialog changes this count. Tool buttons are not QPushButtons and do
    // not count.
    ASSERT_EQ(buttons.size(), 3);
    for (const QPushButton *b : buttons)
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
}

// A batch print asks through the preview's dialog while the preview is not shown: the dialog
// opens over the window the user works in, not at the corner of the screen.
TEST_F(OutputUiTest, ADialogWhoseOwnerIsNotShownOpensOverTheActiveWindow)
{
    // Clears the values kept under Forms, so nothing left there by an earlier run can affect where
    // the dialog opens.
    TRegistry reg(RegRoot::CurrentUser);
    if (reg.OpenKey(GetRegistryKey() + QStringLiteral("\\Forms"), true))
        for (const QString &name : reg.GetValueNames())
            reg.DeleteValue(name);
    QWidget preview; // never shown
    QWidget working;
    working.setGeometry(400, 300, 380, 280); // on the 800 x 600 screen, away from its corner
    working.show();
    QApplication::setActiveWindow(&working);
    // Activation arrives through the event loop, so the test waits for it; without an active
    // window there would be nothing to open over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&working));
    TPrnDialog dialog(&preview);
    QRect shownAt;
    AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
        shownAt = d.frameGeometry();
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
    // Only the centre has to lie inside the window, which starts at 400, 300, so a dialog larger
    // than the window still passes while one at the screen's corner fails.
    EXPECT_TRUE(working.frameGeometry().contains(shownAt.center()))
        << shownAt.x() << "," << shownAt.y() << " " << shownAt.width() << "x" << shownAt.height();
}

// The state is put in place before the dialog is made. Choosing another list entry must refresh
// the status and port labels at once, as they are read right after each change.
TEST_F(OutputUiTest, ThePrinterListShowsEachPrintersStatusAndTheBuiltInPdfPrinter)
{
    TPrinterState plotter;
    plotter.State = 5;
    plotter.Reasons = {QStringLiteral("media-empty-error")};
    plotter.MakeAndModel = QStringLiteral("Plotter PS");
    plotter.Location = U("２階 設計室");
    printers->States[QStringLiteral("plotter")] = plotter;
    TPrnDialog dialog;
    QStringList listed;
    QString office, status, port, pdfStatus;
    bool propertyForPdf = true;
    AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
        for (int i = 0; i < d.PrinterLst->count(); ++i)
            listed << d.PrinterLst->itemText(i);
        // Read before the index is changed: the printer the dialog opens with.
        office = d.PrinterLst->currentText();
        d.PrinterLst->setCurrentIndex(1);
        status = d.PrnStatus->text();
        port = d.PrnPort->text();
        // The built-in PDF printer comes after the two system queues.
        d.PrinterLst->setCurrentIndex(2);
        pdfStatus = d.PrnStatus->text();
        propertyForPdf = d.BtnProperty->isEnabled();
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("office"), QStringLiteral("plotter"), PdfPrinterName()}));
    EXPECT_EQ(office, QStringLiteral("office"));
    // State 5 and the reason media-empty-error together give this text; the port label shows the
    // printer's location.
    EXPECT_EQ(status, U("[PaperOut][Paused]"));
    EXPECT_EQ(port, U("２階 設計室"));
    EXPECT_EQ(pdfStatus, U("[アイドリング中]"));
    EXPECT_FALSE(propertyForPdf);
    // The printer chosen last is the one the coming print goes to.
    EXPECT_EQ(CurrentPrinterName(), PdfPrinterName());
}

// Settings are kept by printer name: a change made through PrinterMode shows up the next time that
// printer's job options are asked for.
TEST_F(OutputUiTest, APrintersSettingsStayForTheRunAndGoWithItsJobs)
{
    // The first choice starts from the printer's defaults.
    const TJobOptions first = PrinterJobOptions(QStringLiteral("plotter"));
    PrinterMode(QStringLiteral("plotter")).setColorMode(QPrinter::GrayScale);
    const TJobOptions later = PrinterJobOptions(QStringLiteral("plotter"));
    EXPECT_NE(first, later);
    // Grey scale travels as this job option.
    EXPECT_NE(std::find(later.begin(), later.end(),
                        std::pair<QByteArray, QByteArray>("print-color-mode", "monochrome")),
              later.end());
    // Another printer keeps its own; a new run starts from the defaults again.
    EXPECT_EQ(PrinterJobOptions(QStringLiteral("office")), first);
    // Plays the part of a new run.
    ResetPrinterModes();
    EXPECT_EQ(PrinterJobOptions(QStringLiteral("plotter")), first);
}
