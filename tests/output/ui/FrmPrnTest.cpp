// The print preview driven by keys and the mouse: paging, the scales with 自動調整 following the
// window, dragging and the wheel, the stored scale, an empty book, a missing form, and printing
// from the preview to the built-in PDF printer.
#include "output/ui/FrmPrn.h"
#include "OutputUiFixture.h"
#include "controls/ui/EditUpDown.h"
#include "foundation/Registry.h"
#include "foundation/ScreenArea.h"
#include "foundation/SettingsStorage.h"
#include "output/ui/PrnDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

using namespace zq;
using namespace zqtest;

namespace {

// Fixture for a real preview form, which is kept in a member so the helpers can drive and read it.
// Tests that need a shown first page go through Open; the others build the form themselves.
class PreviewTest : public OutputUiTest
{
protected:
    // Shows the book in a preview form of the given size, on its first page.
    void Open(TXlsPrnBook &book, QSize size = {1000, 760})
    {
        form = std::make_unique<TFrmPrn>();
        form->Output().Options = NumberedOptions();
        form->AddForm(kPrnPreview, nullptr, QStringLiteral("数量計算書"));
        // An ASSERT in a helper returns from the helper only, so after a failure here the calling
        // test still runs on.
        ASSERT_EQ(form->StartDoc(), 0);
        form->SetBook(&book);
        form->show();
        // The form comes up maximized, so it is put back to the normal state first; only then does
        // the size asked for take effect.
        form->setWindowState(Qt::WindowNoState);
        form->resize(size);
        // Shortcuts such as Ctrl+N fire only in the active window, so the key tests depend on this
        // activation.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The page image is not taken for granted right after show. The wait also means that a
        // book opened here must have a first page that can be drawn.
        ASSERT_TRUE(WaitUntil([&] { return !form->PageImageShown().isNull(); }));
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The cast selects the Qt::Key overload. A plain int would convert to the char overload
        // and lose the high bits of codes such as Key_PageUp.
        QTest::keyClick(form.get(), Qt::Key(key), modifiers);
    }
    int ImageWidth() const { return form->PageImageShown().width(); }
    // The viewport is measured, not the scroll area, because frame and scroll bars take no part in
    // the width a page can fill.
    int AreaWidth() const { return form->ScrollBox->viewport()->width(); }
    // Returns the texts of all ticked scales, so comparing with a one-element list also proves
    // that no second scale stayed ticked.
    QStringList Checked() const
    {
        QStringList checked;
        for (QAction *a : form->ScaleGroup->actions())
            if (a->isChecked())
                checked << a->text();
        return checked;
    }

    std::unique_ptr<TFrmPrn> form;
};

} // namespace

TEST_F(PreviewTest, KeysPageThroughTheBookAndTheLabelsFollow)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, A3L, A4P});
    Open(book);
    EXPECT_EQ(form->windowTitle(), U("印刷プレビュー"));
    EXPECT_EQ(form->LblPage->text(), U("１／３"));
    EXPECT_EQ(form->LblName->text(), QStringLiteral("S1"));
    EXPECT_FALSE(form->ActPrev->isEnabled());
    EXPECT_FALSE(form->ActFirst->isEnabled());
    EXPECT_TRUE(form->ActNext->isEnabled());

    // Each step starts on the page the previous one reached, so the order matters. Pages count
    // from 0 here, while the label counts from 1. The second PageDown stays on 2 and the PageUp
    // after Ctrl+T stays on 0: paging stops at both ends and does not wrap.
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_N, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, {}, 2},
        {Qt::Key_PageDown, {}, 2},
        {Qt::Key_T, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, {}, 0},
        {Qt::Key_L, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, {}, 1},
        {Qt::Key_P, Qt::ControlModifier, 0},
    };
    for (const Step &s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(form->CurrentPage(), s.page) << s.key;
    }
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(form->LblPage->text(), U("３／３"));
    EXPECT_EQ(form->LblName->text(), QStringLiteral("S3"));
    EXPECT_FALSE(form->ActNext->isEnabled());
    EXPECT_FALSE(form->ActLast->isEnabled());
    EXPECT_TRUE(form->ActFirst->isEnabled());
    // The A3 page lies wider than it is high.
    Key(Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P from the last page leads to index 1, the A3 sheet.
    form->SetScale(100);
    EXPECT_GT(ImageWidth(), form->PageImageShown().height());
}

TEST_F(PreviewTest, TheScalesCycleAreStoredAndAutoFitFollowsTheWindow)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P});
    Open(book);
    // 自動調整 is the built-in scale: the page is as wide as its area.
    EXPECT_EQ(form->Scale(), -1);
    EXPECT_EQ(Checked(), QStringList{U("自動調整")});
    EXPECT_EQ(ImageWidth(), AreaWidth());
    form->resize(1200, 760);
    // Right after the resize the old image may still match the old area. That area lay within a
    // 1000 pixel window, so asking for more than 1000 makes sure the new layout is the one
    // compared.
    EXPECT_TRUE(WaitUntil([&] { return ImageWidth() == AreaWidth() && AreaWidth() > 1000; }))
        << ImageWidth() << " " << AreaWidth();

    // A4 is 210 mm wide, which is 793.7 pixels at 96 dpi. Each width is rounded once from that
    // value: 200% gives 1587.4, so 1587, and not twice 794. The cycle starts from the automatic
    // scale and ends there; its width of -1 skips the fixed comparison.
    const struct
    {
        int scale;
        int width; // A4 at 96 dpi and the scale
    } cycle[] = {{50, 397}, {75, 595}, {100, 794}, {150, 1191}, {200, 1587}, {-1, -1}};
    for (const auto &step : cycle) {
        // The toolbar button's face, not its menu arrow.
        QWidget *button = form->ToolBar->widgetForAction(form->ActScale);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        EXPECT_EQ(form->Scale(), step.scale);
        if (step.width > 0) {
            EXPECT_EQ(ImageWidth(), step.width);
        }
        EXPECT_EQ(GlobalSettings.DefPrntViewScale, step.scale);
    }
    EXPECT_EQ(ImageWidth(), AreaWidth());
    // A scale chosen in the menu is ticked there and kept for the next preview.
    form->ScaleGroup->actions().at(3)->trigger();
    EXPECT_EQ(Checked(), QStringList{QStringLiteral("100%")});
    // The value is read back from the stored settings with 0 as default, so a value that was never
    // written cannot pass for 100.
    TRegistryEx reg;
    reg.OpenKeyReadOnly(OptionsKeyPath());
    EXPECT_EQ(reg.ReadIntegerDef(QStringLiteral("DefPrntViewScale"), 0), 100);
    // A fixed scale does not follow the window.
    form->resize(900, 700);
    // Nothing is expected to change, so there is no condition to wait for; the events simply get
    // time to do their work.
    RunEvents(50);
    EXPECT_EQ(ImageWidth(), 794);
    // A new form takes the stored scale in its constructor, before it has a book or is shown.
    TFrmPrn next;
    EXPECT_EQ(next.Scale(), 100);
}

TEST_F(PreviewTest, DraggingAndTheWheelScrollThePage)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P});
    Open(book);
    form->SetScale(200);
    QScrollBar *h = form->ScrollBox->horizontalScrollBar();
    QScrollBar *v = form->ScrollBox->verticalScrollBar();
    // Both bars need more range than the drag uses, otherwise the values of 40 and 50 below would
    // be cut off at the maximum.
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    QTest::mousePress(form->PageImage, Qt::LeftButton, {}, QPoint(300, 300));
    // The move names no changed button but reports the left one as held, which is what makes it a
    // drag. Going from (300, 300) to (260, 250) pulls the page 40 left and 50 up, so the bars
    // advance by 40 and 50.
    QMouseEvent move(QEvent::MouseMove, QPointF(260, 250),
                     form->PageImage->mapToGlobal(QPointF(260, 250)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form->PageImage, &move);
    QTest::mouseRelease(form->PageImage, Qt::LeftButton, {}, QPoint(260, 250));
    EXPECT_EQ(h->value(), 40);
    EXPECT_EQ(v->value(), 50);

    const int before = v->value();
    const QPointF at(50, 50);
    // An angle delta of -120 is one wheel notch towards the user. Qt scrolls three lines a notch
    // by default, hence three single steps down from where the drag ended.
    QWheelEvent wheel(at, form->ScrollBox->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->ScrollBox->viewport(), &wheel);
    EXPECT_EQ(v->value(), before + 3 * v->singleStep());
}

TEST_F(PreviewTest, AnEmptyBookKeepsTheLabelsAndPrintsNothing)
{
    TXlsPrnBook book(nullptr);
    book.CreateBook(QStringLiteral("empty"), 0, 0);
    // Open is not used, since it waits for a page image and this book never yields one.
    form = std::make_unique<TFrmPrn>();
    form->AddForm(kPrnPreview, nullptr, QString());
    form->SetBook(&book);
    form->show();
    RunEvents(50);
    EXPECT_EQ(form->LblName->text(), U("帳票名称"));
    EXPECT_EQ(form->LblPage->text(), U("頁情報"));
    EXPECT_TRUE(form->PageImageShown().isNull());
    EXPECT_FALSE(form->ActPrint->isEnabled());
    EXPECT_FALSE(form->ActNext->isEnabled());
}

TEST_F(PreviewTest, AMissingFormIsToldOnceAndShowsNoPage)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, B5P});
    MessageScript messages;
    // The message script already exists at this point, so a message raised during opening would be
    // counted too.
    Open(book);
    Key(Qt::Key_N, Qt::ControlModifier);
    // The page without its form still counts as a page: it can be reached and the label shows its
    // number, only the image stays null.
    EXPECT_TRUE(form->PageImageShown().isNull());
    EXPECT_EQ(form->LblPage->text(), U("２／２"));
    Key(Qt::Key_T, Qt::ControlModifier);
    Key(Qt::Key_N, Qt::ControlModifier);
    // The page was entered twice, with a return to the first page in between, yet just one message
    // may have come.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(U("B5 縦")));
}

TEST_F(PreviewTest, PrintingFromThePreviewWritesTheChosenPagesToThePdfPrinter)
{
    // With no system printers listed, the built-in PDF printer is the one the dialog has selected.
    printers->Names.clear();
    printers->Default.clear();
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, A3L, A4P, A3L, A4P});
    Open(book);
    const QString pdf = dir.filePath(U("計算書.pdf"));
    uint16_t options = 0;
    // The answers for the dialog and the file are set up before the trigger, because the trigger
    // returns only after both have been dealt with. The options are copied inside the answer,
    // before the range is entered, so they show what the preview handed over.
    AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
        options = d.Options;
        EXPECT_EQ(d.PrinterLst->currentText(), PdfPrinterName());
        ClickIndicator(d.PrintUser);
        d.EdtFromPage->SetText(QStringLiteral("3"));
        d.EdtToPage->SetText(QStringLiteral("5"));
        d.EdtStartSerial->SetText(QStringLiteral("11"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    AnswerFile(pdf);
    form->ActPrint->trigger();
    EXPECT_EQ(options, poPageNums);
    EXPECT_TRUE(form->isEnabled());
    // The marks count from 0, so pages 3 to 5 carry P2 to P4.
    EXPECT_EQ(PageMarks(pdf), (QStringList{"P2", "P3", "P4"}));
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("00012")));
    EXPECT_TRUE(texts[0].contains(U("２ ～ ３")));
    // The preview stays on its page and its output; the folder is remembered.
    EXPECT_EQ(form->Output().Count(), 1);
    TRegistryEx reg;
    reg.OpenKeyReadOnly(OptionsKeyPath());
    EXPECT_EQ(reg.ReadStringDef(PdfFolderValueName(), QString()), dir.path());

    // Cancelling the file prints nothing and says nothing.
    MessageScript messages;
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    AnswerModal<TPrnDialog>([](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
    AnswerFile(QString());
    form->ActPrint->trigger();
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_TRUE(form->isEnabled());
}

// Where no window manager maximises it, the preview still takes the whole work area; at 16 pt
// and on a narrow form every command stays on the tool bar, as icons when captions do not fit.
TEST_F(PreviewTest, ThePreviewFillsTheWorkAreaAndKeepsEveryCommandOnItsToolBar)
{
    // Installs itself as the screen area when constructed and puts the previous one back when
    // destroyed, so the replacement ends with the test body. The work area is 40 pixels lower than
    // the screen, which tells the two apart in the checks below.
    struct Screen1366 : IScreenArea
    {
        IScreenArea *previous = SetScreenArea(this);
        ~Screen1366() override { SetScreenArea(previous); }
        QSize ScreenSize() const override { return {1366, 768}; }
        QRect WorkArea(const QRect &) const override { return {0, 0, 1366, 728}; }
    } screen;
    const QFont before = QApplication::font();
    // The guard restores the application font even when an ASSERT leaves the test early; later
    // tests would otherwise measure with 16 pt.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QFont big = before;
    big.setPointSize(16);
    QApplication::setFont(big);
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P});
    form = std::make_unique<TFrmPrn>();
    form->AddForm(kPrnPreview, nullptr, QString());
    form->SetBook(&book);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // A tool bar that is too narrow hides the buttons that do not fit behind its extension arrow,
    // so a hidden button widget means a command fell off the bar. Separators are left out.
    auto allShown = [this] {
        for (QAction *a : form->ToolBar->actions())
            if (!a->isSeparator() && !form->ToolBar->widgetForAction(a)->isVisible())
                return false;
        return true;
    };
    EXPECT_TRUE(form->isMaximized());
    EXPECT_TRUE(WaitUntil(allShown));
    // Its normal placement, frame included, is the work area: so it fills it also where nothing
    // maximises it.
    form->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(WaitUntil([this] { return form->frameGeometry() == QRect(0, 0, 1366, 728); }))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    EXPECT_TRUE(WaitUntil(allShown));
    EXPECT_EQ(form->ToolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    form->resize(520, 500);
    EXPECT_TRUE(WaitUntil(allShown));
    EXPECT_EQ(form->ToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
}
