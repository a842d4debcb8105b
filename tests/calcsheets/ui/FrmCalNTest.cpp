/*
 * Drives a calculation sheet form through keys, clicks, menu commands and direct changes to its
 * items, then checks what the form evaluates, shows, prints and writes. Most tests share a fixture
 * that puts the built-in settings in force, catches messages, shows the form and waits until its
 * recalculation timer is idle. Typing goes from the editor through that timer into the items'
 * rounded quantities, while undo, printing and the listing commands are checked right after the
 * call. The print tests run a helper that writes the sheet into a print book, whose cells are then
 * read back or turned into a PDF. Two further tests replace shared services, and scope guards put
 * these back.
 */
#include "calcsheets/ui/FrmCalN.h"
#include "GuiWait.h"
#include "PrintRunFixture.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/UpdateDiff.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FrmDiff.h"
#include "calcsheets/ui/FrmRPView.h"
#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "calcsheets/ui/RichViewZQ.h"
#include "calcsheets/ui/ViewScale.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSizeGrip>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// The settings as a start-up without stored ones leaves them, for the life of a test.
struct BuiltInSettings
{
    // Initialised before the constructor body runs, so it holds the settings as they stood before
    // ApplyBuiltInDefaults overwrites them. The destructor writes this copy back, which lets a
    // test change GlobalSettings freely without affecting the next one.
    TZQRegistry kept = GlobalSettings;
    BuiltInSettings() { ApplyBuiltInDefaults(GlobalSettings, {}); }
    ~BuiltInSettings() { GlobalSettings = kept; }
};

// The order of the members matters: the settings and the message script are in place before the
// form is built, and the form is destroyed before they go. A message raised while the form starts
// or closes is therefore still caught, and the form never outlives the default settings.
struct FrmCalN : ::testing::Test
{
    BuiltInSettings settings;
    zqtest::MessageScript messages;
    zqtest::TFrmTestCal form;
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        // Focus can only be tested in an active window, so this comes before the other waits.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return form.CurrentItem() != nullptr; }));
        // The first evaluation has run once the timer is idle. A test that counted recalculations
        // without this wait could count one left over from start-up.
        ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    }
    // The line is a block number counted from 0, so the third line is 2. Red is accepted either
    // from the format at the start of the block or from that of its first fragment.
    bool LineRed(int item, int line)
    {
        const QTextBlock block =
            form.EditorOf(form.Item(item))->document()->findBlockByNumber(line);
        return QTextCursor(block).charFormat().foreground().color() == QColor(255, 0, 0) ||
               block.begin().fragment().charFormat().foreground().color() == QColor(255, 0, 0);
    }
};

// Text typed as one key press.
void Type(QWidget *widget, const QString &text)
{
    // The key code is 0 and the whole string travels in one event, so the widget has only the text
    // to go by. This allows full-width characters, and sendEvent returns after the widget has
    // handled the press.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// The first item holds 2 = a and the third a * 3 = b, so their quantities are 2 and 2 * 3 = 6.
// Evaluating a sheet on opening must not count as an edit, hence the check that it is unmodified.
TEST_F(FrmCalN, FirstShowOpensTheRowPageOfTheKindAndEvaluatesEveryItem)
{
    EXPECT_EQ(form.CurrentPageType(), ptGeneral);
    EXPECT_TRUE(form.PnlCalcFrame->isVisible());
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"2"_s);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"6"_s);
    EXPECT_EQ(form.EdtValue->text(), u"2"_s);
}

// The page depends on the kind, and for a price breakdown also on the mode: 0 opens the
// unit-quantity page, 1 the price table. A kind with the extra bit 0x100 set still opens the
// general page.
TEST_F(FrmCalN, PageTypeOfTheSheetKind)
{
    const struct
    {
        qint32 kind;
        int mode, page;
    } cases[] = {{skCommonCalc, 0, ptCommon},           {skCommonCalcPage, 0, ptCommon},
                 {skGeneralCalc | 0x100, 0, ptGeneral}, {skUnitQuantityCalc, 1, ptUnitQuantity},
                 {skPriceBreakdown, 0, ptUnitQuantity}, {skPriceBreakdown, 1, ptPriceTable}};
    for (const auto &c : cases)
        EXPECT_EQ(TFrmCalN::FirstPageType(c.kind, c.mode), c.page) << std::hex << c.kind;
}

TEST_F(FrmCalN, TypingIsEvaluatedOnceAfterThePauseAndMarksTheSheet)
{
    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    editor->setFocus();
    QTextCursor c = editor->textCursor();
    // With the caret at the very start, the typed 1 lands before the 2 and makes 12.
    c.setPosition(0);
    editor->setTextCursor(c);
    // Focusing the editor and moving its caret may leave events behind. They are delivered first
    // and the timer is then allowed to run out, so that the count taken next is a settled one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    const int before = form.Recalculations();
    QTest::keyClicks(editor, u"1"_s); // 12 = a
    // Read straight after the key, before the timer can fire: the key alone starts no evaluation.
    // After the pause the count goes up by exactly one, and 12 * 3 gives the third item 36.
    EXPECT_EQ(form.Recalculations(), before);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    EXPECT_EQ(form.Recalculations(), before + 1);
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"12"_s);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"36"_s); // the later item sees the new value

    form.SetModified(false);
    // A wider form evaluates again, seen as the second count above the starting one, but the
    // modified mark cleared just before must stay clear since no text has changed.
    form.resize(form.width() + 40, form.height());
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.Recalculations() == before + 2; }));
    EXPECT_FALSE(form.IsModified());
}

TEST_F(FrmCalN, DivisionByZeroReportsItsLineInRedAndTheLabelSelectsTheToken)
{
    form.Select(1);
    EXPECT_EQ(form.ErrorPanel(), u"ゼロ除算(3行目)"_s);
    EXPECT_EQ(form.EdtValue->text(), u"ゼロ除算(3行目)"_s);
    EXPECT_FALSE(form.EdtTani->isVisible());
    EXPECT_TRUE(LineRed(1, 2));
    EXPECT_FALSE(LineRed(1, 0));

    // A click on the label takes the caret to the failing line and selects text there, wherever
    // the caret was before.
    QTest::mouseClick(form.LblEditLbl, Qt::LeftButton);
    TRichEditZQ *editor = form.EditorOf(form.Item(1));
    EXPECT_EQ(editor->textCursor().blockNumber(), 2);
    EXPECT_TRUE(editor->textCursor().hasSelection());

    // The error belongs to the current item: choosing one that evaluates cleanly empties the
    // panel.
    form.Select(0);
    EXPECT_TRUE(form.ErrorPanel().isEmpty());
}

TEST_F(FrmCalN, QuantityVariableIsNormalisedAndEvaluated)
{
    form.Select(0);
    form.SetModified(false);
    form.EdtVariable->setFocus();
    form.EdtVariable->selectAll();
    // Full-width digits become half-width and the full-width stop becomes a decimal point, so the
    // field reads 12.5. The item keeps 12.5 as its answer, and its quantity is rounded to a whole
    // number, 13.
    Type(form.EdtVariable, u"１２。５"_s);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.EdtVariable->text() == u"12.5"_s; }))
        << form.EdtVariable->text().toStdString();
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Answer, u"12.5"_s);
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"13"_s);

    form.EdtVariable->selectAll();
    // A letter, unlike the digits above, stays in Answer in full width as it was typed. It gives
    // the item no result, so the panel reports that the answer is not set.
    Type(form.EdtVariable, u"ｘ"_s);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.Item(0)->Answer == u"ｘ"_s; }))
        << form.Item(0)->Answer.toStdString();
    EXPECT_EQ(form.ErrorPanel(), u"答え未設定"_s);
}

TEST_F(FrmCalN, SplitterAndAssistPanelLimits)
{
    // The assist panel shows at its least width or more.
    EXPECT_EQ(form.MIEditHint->isChecked(), GlobalSettings.DefRPEditHint);
    EXPECT_TRUE(form.PnlHint->isVisible()) << form.PnlHint->isHidden();
    EXPECT_GE(form.PnlHint->width(), TFrmCalN::kMinHintWidth);
    // The smallest width allowed to the splitter follows the form's font, being sixteen capital X
    // wide, and the largest is half the calculation frame. Both bounds are themselves allowed, so
    // the checks step one pixel beyond each.
    const int least = QFontMetrics(form.font()).horizontalAdvance(QString(16, u'X'));
    const int half = form.PnlCalcFrame->width() / 2;
    EXPECT_FALSE(form.SbtSplitterCanResize(least - 1));
    EXPECT_TRUE(form.SbtSplitterCanResize(least));
    EXPECT_TRUE(form.SbtSplitterCanResize(half));
    EXPECT_FALSE(form.SbtSplitterCanResize(half + 1));
    // The assist panel has a fixed minimum instead of one taken from the font, and its upper bound
    // is half the edit frame, not half the calculation frame used above.
    const int editHalf = form.PnlEditFrame->width() / 2;
    EXPECT_FALSE(form.HintSplitterCanResize(TFrmCalN::kMinHintWidth - 1));
    EXPECT_TRUE(form.HintSplitterCanResize(TFrmCalN::kMinHintWidth));
    EXPECT_FALSE(form.HintSplitterCanResize(editHalf + 1));
}

TEST_F(FrmCalN, ScaleButtonStepsToTheNextLargerScale)
{
    // From 200 the button starts again at 75, whereas the buttons of the reference view start
    // again at 50. The new scale must also reach the zoom of the item editors.
    const std::pair<int, int> steps[] = {{200, 75}, {75, 100}, {100, 125}, {150, 175}};
    for (const auto &[from, to] : steps) {
        form.SetEditorScale(from);
        form.TBScaleClick();
        EXPECT_EQ(form.EditorScale(), to) << from;
        EXPECT_EQ(form.EditorOf(form.Item(0))->Zoom(), to);
    }
}

// Return in an input field passes the focus on. In the formula editor it has to stay a line break,
// so the focus remains and the document gains one block.
TEST_F(FrmCalN, EnterMovesOnExceptInTheFormulaEditor)
{
    form.EdtVariable->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.EdtVariable->hasFocus(); }));
    QTest::keyClick(form.EdtVariable, Qt::Key_Return);
    EXPECT_FALSE(form.EdtVariable->hasFocus());

    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    editor->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return editor->hasFocus(); }));
    const int lines = editor->document()->blockCount();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->document()->blockCount(), lines + 1);
}

TEST_F(FrmCalN, TextFileGoesToTheSelectionAndItsFolderIsRemembered)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(u"式.txt"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(u"5 = z\r\n"_s.toUtf8());
    f.close();
    // A PNG signature followed by the bytes 0 to 31 stands for a file that is not text. Loading it
    // must fail, leave the editor untouched and show one message that names the file.
    const QString binary = dir.filePath(u"図.png"_s);
    QFile b(binary);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    for (char i = 0; i < 32; ++i)
        bytes += i;
    b.write(bytes);
    b.close();

    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    QTextCursor c = editor->textCursor();
    // The loaded text goes in at the caret, so position 0 puts it ahead of what the editor already
    // holds.
    c.setPosition(0);
    editor->setTextCursor(c);
    const QString before = editor->toPlainText();
    EXPECT_FALSE(form.LoadTextFile(*editor, binary));
    EXPECT_EQ(editor->toPlainText(), before);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(u"図.png"_s));

    ASSERT_TRUE(form.LoadTextFile(*editor, text));
    // The file's CR LF arrives as a single line break, so the old text follows directly on the
    // next line.
    EXPECT_EQ(editor->toPlainText(), u"5 = z\n"_s + before);
    EXPECT_TRUE(form.IsModified());
    // Read back through a registry object of its own, so the check covers what was really stored
    // under the options key and not a value the form merely remembers.
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(OptionsKeyPath()));
    EXPECT_EQ(reg.ReadString(u"DefLoadTextFolder"_s), QFileInfo(text).absolutePath());
}

TEST_F(FrmCalN, UndoKeyRestoresEvaluatesAtOnceAndMarksTheSheet)
{
    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    editor->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return editor->hasFocus(); }));
    QTextCursor c = editor->textCursor();
    c.setPosition(0);
    editor->setTextCursor(c);
    // The 4 lands before the 2 and makes 42, which gives the third item 42 * 3 = 126. The wait
    // below also asks for CanUndo, because the undo key needs a recorded step to take back.
    QTest::keyClicks(editor, u"4"_s); // 42 = a
    ASSERT_TRUE(zqtest::WaitUntil([&] {
        return form.Item(2)->Sryo.trimmed() == u"126"_s && !form.RPCalcTimer.isActive() &&
               editor->CanUndo();
    }));
    form.SetModified(false);
    const int before = form.Recalculations();
    // No wait follows the key: undo evaluates within the key press itself, bypassing the typing
    // pause, so the count is one higher and the timer is idle as soon as keyClick returns.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.Recalculations(), before + 1);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"6"_s);
    EXPECT_FALSE(form.RPCalcTimer.isActive());
    // The text on screen is no longer the saved one: closing must ask.
    EXPECT_TRUE(form.IsModified());

    // The menu's redo marks the sheet too, and so does the redo key.
    form.SetModified(false);
    // The redo runs from the menu handler with the editor focused, and the focus must still be in
    // the editor afterwards so that the next key reaches it.
    form.MIRedoClick();
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"126"_s);
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(editor->hasFocus());
    // Undone once more so that the redo key has a step to bring back. The mark is cleared after
    // this undo, which means the modified state checked below can come only from the redo.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    form.SetModified(false);
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"126"_s);
    EXPECT_TRUE(form.IsModified());

    // A key with nothing left to redo changes nothing and marks nothing.
    form.SetModified(false);
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"126"_s);
    EXPECT_FALSE(form.IsModified());
}

// The status bar shows the caret's line and its column in half-width places from 1, as the
// ruler counts them: 1 at the start of a line, two places for a full-width character; undo and
// redo move it with the caret they put back.
// The caret panel ends clear of the form's size grip, which would draw over its last figures.
TEST_F(FrmCalN, CaretPanelKeepsClearOfTheSizeGrip)
{
    // Searching the direct children alone finds the form's own grip and not one that belongs to a
    // nested widget.
    const auto *grip = form.findChild<QSizeGrip *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(grip->isVisible());
    const QLabel *caret = form.StatusPanels[2];
    // An empty panel could pass without covering the space it takes in use, so the check waits for
    // the caret text to appear.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return caret->isVisible() && !caret->text().isEmpty(); }));
    // The grip is a direct child, so its geometry is already in the form's coordinates. The panel
    // may sit deeper and is mapped to the form before the two rectangles are compared.
    const QRect panel(caret->mapTo(&form, QPoint()), caret->size());
    EXPECT_FALSE(panel.intersects(grip->geometry()))
        << panel.right() << " reaches the grip at " << grip->geometry().left();
}

TEST_F(FrmCalN, StatusBarFollowsTheCaretLineAndColumn)
{
    TRichEditZQ *editor = form.EditorOf(form.CurrentItem());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return editor->hasFocus(); }));
    const auto shown = [&] { return form.StatusPanels[2]->text().trimmed(); };
    const auto showsLine = [&](int line) { return shown().startsWith(u"%1行 "_s.arg(line)); };
    // Moving to the end and pressing Return opens a fresh last line, so the column starts at 1 and
    // the line number equals the block count.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    const int line = editor->document()->blockCount();
    // The texts add up on one line. Nothing typed gives column 1; the three half-width characters
    // of 1+1 move it to 1 + 3 = 4; the two full-width ones then take two places each, so 4 + 4 =
    // 8.
    const struct
    {
        const char16_t *typed;
        int column;
    } steps[] = {{u"", 1}, {u"1+1", 4}, {u"延長", 8}};
    for (const auto &step : steps) {
        const QString typed = QString::fromUtf16(step.typed);
        SCOPED_TRACE(typed.toStdString());
        QInputMethodEvent commit; // typed as an input method commits it
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(editor, &commit);
        const QString want = u"%1行 %2桁"_s.arg(line).arg(step.column);
        EXPECT_TRUE(zqtest::WaitUntil([&] { return shown() == want; }))
            << shown().toStdString() << " / " << want.toStdString();
    }
    // Both conditions must hold before the undo below: the pending evaluation is over and the
    // editor has a step to undo.
    ASSERT_TRUE(
        zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive() && editor->CanUndo(); }));
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo);
        QTest::keyClick(editor, redo ? Qt::Key_R : Qt::Key_Z, Qt::ControlModifier);
        // The expected line is taken from the caret after the key, because undo and redo decide
        // where they put it. The panel must follow that place, whichever line it is.
        const int at = editor->textCursor().blockNumber() + 1;
        EXPECT_TRUE(zqtest::WaitUntil([&] { return showsLine(at); }))
            << shown().toStdString() << " / line " << at;
    }
}

TEST_F(FrmCalN, CommandsOfLaterOperationsSayTheyAreNotAvailableWhereTheyWouldAct)
{
    // Commands on the editor act from an editor only; commands on an object need one.
    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    const QString text = editor->toPlainText();
    // The input field comes first and the editor last, since the commands run from the editor
    // change its text and every pass compares with the text taken before the loop.
    for (QWidget *focus :
         {static_cast<QWidget *>(form.EdtVariable), static_cast<QWidget *>(editor)}) {
        focus->setFocus();
        ASSERT_TRUE(zqtest::WaitUntil([&] { return focus->hasFocus(); }));
        messages->shown.clear();
        for (QAction *item : {form.MIPgBrkAdd, form.MIXlsLnk, form.MICalcOpen, form.MIFigrEdit})
            item->trigger();
        EXPECT_TRUE(messages->shown.empty());
        // The two sides must agree: the text is unchanged while the focus is in the input field,
        // and changed once the same commands are run from the editor.
        EXPECT_EQ(editor->toPlainText() == text, focus != editor);
    }
    // The page break's frame holds an object, but no book: the Excel links do nothing there.
    TObjItem *pageBreak = nullptr;
    // The loop does not stop at a match, so with several page breaks the last one in the item is
    // used.
    for (const auto &row : form.Item(0)->Rows)
        if (row->Kind == rkPageBreak)
            pageBreak = row->Object;
    ASSERT_NE(pageBreak, nullptr);
    // Focusing the frame makes its object the active one. The wait on ActiveRowObject matters
    // because the Excel command works on the object that has the focus.
    FrameOf(pageBreak)->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.ActiveRowObject() == pageBreak; }));
    EXPECT_FALSE(TFrmCalN::IsExcelDrawing(pageBreak));
    form.SetModified(false);
    form.MIXlsLnk->trigger();
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_FALSE(form.IsModified());
    // Paste special outside a formula editor does nothing.
    form.EdtVariable->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.EdtVariable->hasFocus(); }));
    const QString typed = form.EdtVariable->text();
    // The focus is in the input field here, so the command finds no formula editor and must leave
    // the field's own text as it is.
    form.MIPasteFormat->trigger();
    EXPECT_EQ(form.EdtVariable->text(), typed);
}

TEST_F(FrmCalN, AddSheetMenusListTheKindsOfEachGroup)
{
    // The captions stand in the order in which the menus must show them. The kinds are compared
    // separately with CalcAddGroups, so a new or moved kind has to be changed in that table and in
    // this list alike.
    const std::pair<QString, QStringList> groups[] = {
        {u"体　積"_s,
         {u"平均断面体積計算表"_s, u"平均距離体積計算表"_s, u"図形体積計算書"_s,
          u"体積数量調書"_s}},
        {u"面　積"_s,
         {u"平均幅員面積計算表"_s, u"平均法長面積計算表"_s, u"平均距離面積計算表"_s,
          u"ヘロン面積計算表"_s, u"図形面積計算書"_s, u"面積数量調書"_s, u"プラニ面積数量調書"_s}},
        {u"計算表"_s, {u"数量調書"_s, u"汎用計算表"_s, u"単位数量計算表"_s}},
        {u"鋼　材"_s, {u"鋼材数量計算表"_s}},
        {u"鉄　筋"_s, {u"鉄筋数量計算表"_s}},
        {u"フリー"_s, {u"段落計算書"_s, u"フォルダ接続"_s}},
    };
    const auto captions = [](const QMenu *menu) {
        QStringList texts;
        for (const QAction *a : menu->actions())
            texts << a->text();
        return texts;
    };
    ASSERT_EQ(form.MICalcAdd->actions().size(), std::size(groups));
    ASSERT_EQ(form.CalcAddButtons.size(), std::size(groups));
    for (size_t g = 0; g < std::size(groups); ++g) {
        const auto &[name, kinds] = groups[g];
        // The main menu, the popup menu and the drop-down of the tool button are built for the
        // same group and must agree in captions and in order.
        for (QMenu *menu :
             {form.MICalcAdd->actions()[qsizetype(g)]->menu(),
              form.PMCalcAdd->actions()[qsizetype(g)]->menu(), form.CalcAddButtons[g]->menu()}) {
            EXPECT_EQ(captions(menu), kinds) << name.toStdString();
            // Every action carries its sheet kind as an integer in its data. Comparing these
            // catches a menu whose captions are right but whose entries would add another kind of
            // sheet.
            std::vector<int> tags;
            for (const QAction *a : menu->actions())
                tags.push_back(a->data().toInt());
            EXPECT_EQ(tags, CalcAddGroups()[g].Kinds);
        }
        EXPECT_EQ(form.CalcAddButtons[g]->text().trimmed(), name);
    }
    // Disabling works on the entries of the button's menu, each of which must end up disabled.
    TFrmCalN::EnableDropdownItems(form.CalcAddButtons[0], false);
    for (const QAction *a : form.CalcAddButtons[0]->menu()->actions())
        EXPECT_FALSE(a->isEnabled());
}

TEST_F(FrmCalN, MirroredItemsCarryTheirStateToTwinAndButton)
{
    // Two menus are needed because a default action is a property of the menu and not of the
    // action. The twin starts with another text, so the copying can be seen.
    QMenu menu, popup;
    QAction *item = menu.addAction(u"項目"_s);
    QAction *twin = popup.addAction(u"古い"_s);
    QAction button(u"ボタン"_s);
    item->setCheckable(true);
    item->setChecked(true);
    item->setShortcut(Qt::CTRL | Qt::Key_K);
    menu.setDefaultAction(item);
    TFrmCalN::MirrorMenuItem(item, twin, &button);
    EXPECT_EQ(twin->text(), item->text());
    EXPECT_TRUE(twin->isChecked());
    EXPECT_EQ(twin->shortcut(), item->shortcut());
    EXPECT_EQ(popup.defaultAction(), twin);
    EXPECT_TRUE(button.isEnabled());

    // Hiding the item disables it too, and the twin and the button follow. The default is taken
    // off in both menus, since a hidden entry must not remain the one that a menu marks as its
    // default.
    item->setVisible(false);
    TFrmCalN::MirrorMenuItem(item, twin, &button);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(twin->isVisible());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(menu.defaultAction(), nullptr);
    EXPECT_EQ(popup.defaultAction(), nullptr);
}

TEST_F(FrmCalN, BlockLinesComeFromTheSheetOrTheOptionOfItsKind)
{
    // A stored value of 3 or 4 wins over the option. With 5 or 0 stored the option decides, and
    // where that is out of range as well, as in the last case with 5 and 7, the result is 4.
    const struct
    {
        int stored, option, lines;
    } cases[] = {{3, 4, 3}, {4, 3, 4}, {5, 3, 3}, {0, 4, 4}, {5, 7, 4}};
    const int kept = GlobalSettings.BasicCalCGBlckLine;
    for (const auto &c : cases) {
        GlobalSettings.BasicCalCGBlckLine = c.option;
        // A new store for each case keeps the settings written by the case before from being read
        // again.
        form.FMemSLW = std::make_unique<TMemSLW>();
        form.FMemSLW->AddRow();
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%bltpna"_s});
        xml.WriteInteger(block, c.stored, u"%blckline"_s);
        xml.WriteInteger(block, 2, u"%cdefna"_s);
        form.FMemSLW->SetXML(slwSUMLISTSANSIKI, &xml);
        form.ReadBlockSettings();
        EXPECT_EQ(form.BlockLines, c.lines) << c.stored << " " << c.option;
        // The name style is read from the same node and stays 2 in every case, so falling back to
        // the option for the lines does not disturb it.
        EXPECT_EQ(form.NameStyle, 2);
    }
    GlobalSettings.BasicCalCGBlckLine = kept;
}

TEST_F(FrmCalN, ValueViewShowsTheCalculationInPlaceOfTheFormulas)
{
    form.Select(2);
    TRichEditZQ *editor = form.EditorOf(form.Item(2));
    // Triggered from the menu, with the tool button expected to follow. The way back further down
    // uses the tool button and expects the menu item to follow, so both directions are covered.
    form.MIViewVal->trigger();
    EXPECT_TRUE(form.ValueView->isVisible());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(form.TBViewVal->isChecked());
    // The view shows the evaluated lines that the item keeps in DspLines, and not the formulas as
    // typed.
    EXPECT_EQ(form.ValueView->toPlainText().trimmed(),
              form.Item(2)->Rows.GetItem(0)->DspLines.join(u'\n').trimmed());
    EXPECT_TRUE(form.ValueView->toPlainText().contains(u"2"_s)); // a's value in "a * 3"

    form.TBViewVari->trigger();
    EXPECT_FALSE(form.ValueView->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(form.MIViewVari->isChecked());
}

TEST_F(FrmCalN, EachPageShowsItsToolBarAndHeadRows)
{
    form.SetModified(true);
    // The save button follows the modified mark in both directions, without any input from the
    // user.
    EXPECT_TRUE(form.TGSave->isEnabled());
    form.SetModified(false);
    EXPECT_FALSE(form.TGSave->isEnabled());
    // The two tool bars exclude each other: the general page shows the row tool bar together with
    // the calculation frame, and the other pages show the ordinary one and no calculation frame.
    const struct
    {
        int page;
        bool rowBar, insert, cyos, station;
    } cases[] = {{ptFront, false, false, false, false},
                 {ptStatement, false, false, true, false},
                 {ptTable, false, true, false, false},
                 {ptGeneral, true, false, false, true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(form.SelectPageOfType(c.page));
        EXPECT_EQ(form.ToolBarMenuCalG->isVisible(), c.rowBar) << c.page;
        EXPECT_EQ(form.ToolBarMenu->isVisible(), !c.rowBar) << c.page;
        EXPECT_EQ(form.PnlCalcFrame->isVisible(), c.rowBar) << c.page;
        EXPECT_EQ(form.TBInsert->isVisible(), c.insert) << c.page;
        // Asked relative to the parent panel, so the answer tells whether the head row itself is
        // switched on, even where the parent is not on screen. The same goes for the two checks
        // after it.
        EXPECT_EQ(form.PnlHeadCyos->isVisibleTo(form.PnlHeadRight), c.cyos) << c.page;
        EXPECT_EQ(form.PnlSktn->isVisibleTo(form.PnlHeadRight), c.station) << c.page;
        EXPECT_FALSE(form.PnlHeadSury->isVisibleTo(form.PnlHeadRight)) << c.page;
        EXPECT_FALSE(form.PnlBlok->isHidden()) << c.page;
        EXPECT_FALSE(form.PnlSybt->isHidden()) << c.page;
    }
}

// Header input fills the row page's grid from the current item: its formula text and, on the
// last formula row, its rounded quantity.
TEST_F(FrmCalN, HeaderInputFillsTheGridFromTheCurrentItem)
{
    // The third item has a single formula row. That row is therefore also its last one, which is
    // where the quantity belongs.
    form.Select(2);
    form.MIEditHead->setChecked(true);
    ASSERT_TRUE(form.IsHeadInput());
    form.FillHeadGrid();
    TSheet *sheet = form.HeadGridSheet();
    ASSERT_EQ(sheet, form.PageSheet(ptGeneral));
    const int row = sheet->FirstDataRow();
    // One formula row fills exactly one line of the grid, so the last row is still the first data
    // row.
    EXPECT_EQ(sheet->GetRowCount(), row);
    EXPECT_EQ(sheet->StoredCell(1, row)->ValueText(0), u"算　式"_s);
    EXPECT_EQ(sheet->StoredCell(3, row)->ValueText(0), u"a * 3 = b"_s);
    EXPECT_EQ(sheet->StoredCell(4, row)->ValueText(0), form.Cycle.QuantityText(*form.Item(2), 0));
    // Without this check an empty quantity on both sides of the comparison above would pass as
    // equal.
    EXPECT_FALSE(sheet->StoredCell(4, row)->ValueText(0).isEmpty());
}

TEST_F(FrmCalN, FocusGoingBackToThePreviousControlRefreshesNoStatus)
{
    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    const auto focus = [&](QWidget *w) {
        w->setFocus();
        return zqtest::WaitUntil([&] { return w->hasFocus(); });
    };
    // These two moves fix the history: the input field comes before the editor. Going on to the
    // level field is then a move to a new control and counts as one refresh, while returning to
    // the editor leads back to the control before and counts as none.
    ASSERT_TRUE(focus(form.EdtVariable));
    ASSERT_TRUE(focus(editor));
    int before = form.StatusRefreshes;
    ASSERT_TRUE(focus(form.LvlItem));
    EXPECT_EQ(form.StatusRefreshes, before + 1);
    before = form.StatusRefreshes;
    ASSERT_TRUE(focus(editor)); // back to the control before
    EXPECT_EQ(form.StatusRefreshes, before);
}

TEST(FrmCalNLoad, SheetNeedingRecalculationWarnsAndOffersToSave)
{
    // Declared before the form, so that the warning shown while the sheet loads finds the script
    // already in place.
    zqtest::MessageScript messages;
    zqtest::TFrmTestCal form(true);
    form.show();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !messages->shown.empty(); }));
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages->shown[0].text, TFrmCalN::RecalcWarning());
    // The values changed by the forced recalculation are not in the stored sheet, so the form
    // counts as modified and can offer to save.
    EXPECT_TRUE(form.IsModified());
}

TEST_F(FrmCalN, StatementQuantitiesAreRoundedByTheTablePageOrTheSheet)
{
    TSheet *table = form.PageSheet(ptTable);
    ASSERT_NE(table, nullptr);
    // As long as the table page has no rounding entry at index 5, the quantity is shown with three
    // decimals.
    EXPECT_EQ(form.FormatCyosUnitQuantity(u"１，２３４．５６"_s).trimmed(), u"1,234.560"_s);
    // Entries are added until there are six, because the entry at index 5 is the one that governs
    // these quantities.
    while (table->GetMarumeList()->Count() < 6)
        table->GetMarumeList()->AddMarume();
    table->GetMarumeList()->GetItem(5)->Digits = 1;
    // The second formatter takes its rule from the sheet and not from the table page, so the two
    // can round the same input differently.
    form.FMarume.E[0] = {1, QString(), 2, 0}; // 切り捨て, whole numbers
    // One decimal turns 1234.56 into 1,234.6 and 7.25 into 7.3, while cutting to whole numbers
    // gives 1,234 and 7. Full-width input and surrounding blanks are accepted. Text that is no
    // number, like empty input, gives an empty result and not 0.
    const struct
    {
        QString typed, cyos, per;
    } cases[] = {{u"１，２３４．５６"_s, u"1,234.6"_s, u"1,234"_s},
                 {u"  7.25 "_s, u"7.3"_s, u"7"_s},
                 {u"ｘ"_s, QString(), QString()},
                 {QString(), QString(), QString()}};
    for (const auto &c : cases) {
        EXPECT_EQ(form.FormatCyosUnitQuantity(c.typed).trimmed(), c.cyos) << c.typed.toStdString();
        EXPECT_EQ(form.FormatPerQuantity(c.typed).trimmed(), c.per) << c.typed.toStdString();
    }
}

// 参考表示 shows the current item's formula text with its old lines that differ in red; closing
// the view unchecks the command; the scale steps as its buttons say and is kept as the option.
TEST_F(FrmCalN, TheReferenceViewShowsTheItemWithItsChangedOldLines)
{
    // Both options are set before the view is opened, because they shape the lines it is filled
    // with.
    GlobalSettings.BasicCalCGPrnDiff = true;
    GlobalSettings.BasicNumPosition = 0;
    // Only the second old line differs from the item's present text, where y is 0. The equal first
    // line must therefore appear once, and the differing old line just before the line that took
    // its place.
    form.Item(1)->OldRows.AddRow(rkFormula)->Lines = QStringList{u"1 = x"_s, u"2 = y"_s};
    form.Select(1);
    form.MIViewRef->trigger();
    ASSERT_NE(form.RPView, nullptr);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.RPView->isVisible(); }));
    EXPECT_TRUE(form.TBViewRef->isChecked());
    const QTextDocument *doc = form.RefValueView->document();
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    EXPECT_EQ(lines, (QStringList{u"1 = x"_s, u"2 = y"_s, u"0 = y"_s, u"x / y = c"_s, u""_s}));
    const QTextBlock old = doc->findBlockByNumber(1);
    EXPECT_EQ(old.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    // The present line right after the old one must keep its normal colour: red marks what was
    // replaced, not the replacement.
    EXPECT_NE(doc->findBlockByNumber(2).begin().fragment().charFormat().foreground().color(),
              QColor(255, 0, 0));

    TViewScaleControls &scale = *form.RPView->ScaleControls;
    // From the largest scale the button starts again at 50 and then goes on to 75. The tool bar's
    // button, tried from 200 as well, makes the same step, and the scale it reaches is stored as
    // the option.
    form.RPView->SetScale(200);
    scale.BtnScaleClick();
    EXPECT_EQ(scale.Checked(), 50);
    scale.BtnScaleClick();
    EXPECT_EQ(scale.Checked(), 75);
    form.RPView->SetScale(200);
    scale.TBScaleClick();
    EXPECT_EQ(scale.Checked(), 50);
    EXPECT_EQ(GlobalSettings.DefRPViewScale, 50);

    // Closing the window by itself must uncheck the menu item and the tool button, otherwise the
    // next click on them would try to close a view that is already gone.
    form.RPView->close();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.MIViewRef->isChecked(); }));
    EXPECT_FALSE(form.TBViewRef->isChecked());
}

namespace {

// The sheet written into the print book as its preview does.
TSheet &PrintedSheet(TFrmCalN &form, TZQXlsCtrl &ctrl)
{
    form.FXlsCtrl = &ctrl;
    const QString name = u"book"_s;
    TXlsPrnBook &book = ctrl.PrnBook();
    EXPECT_GE(book.CreateBook(name, 0, 0), 0);
    // The entry points at the form's own header data instead of copying it, so the form has to
    // stay alive as long as the entry is used.
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    entry->Header = &form.FLsData;
    entry->BookName = name;
    entry->SheetName = u"計算書"_s;
    // The book has to be created, opened and selected, in this order, before the form writes into
    // it.
    book.OpenBook(name, name);
    book.SelectBook(name);
    form.OutputSheet(book, *entry);
    // The controller is usually a local of the test, so the form must not keep the pointer once
    // the output is done.
    form.FXlsCtrl = nullptr;
    return *book.BookAt(0)->GridBook->GetSheet(0);
}

// The printed rows' first three columns.
QStringList PrintedRows(TFrmCalN &form, TZQXlsCtrl &ctrl)
{
    TSheet &out = PrintedSheet(form, ctrl);
    QStringList rows;
    for (int r = 1; r <= out.GetRowCount(); ++r)
        rows << out.GetCell(1, r, 2)->ValueText(0) + u'|' + out.GetCell(2, r, 2)->ValueText(0) +
                    u'|' + out.GetCell(3, r, 2)->DisplayText(0).trimmed();
    return rows;
}

} // namespace

TEST_F(FrmCalN, PrintBookHoldsEachItemWithItsCalculationOrItsTypedText)
{
    form.FLsData.LsNam = u"土工"_s;
    // Four lines per block put the quantity on the fourth line, which is why it is looked for
    // three rows below the one with the name.
    form.BlockLines = 4;
    // The template page's formula column, as wide as a sheet's.
    form.PageSheet(ptGeneral)->GetColRecord(3, 1)->Size = 50;
    TZQXlsCtrl ctrl(nullptr);
    const QStringList rows = PrintedRows(form, ctrl);
    ASSERT_GT(rows.size(), 20);
    EXPECT_EQ(rows[0].section(u'|', 0, 0), SheetCaption(skGeneralCalc, &form.FLsData));
    // Each item's block: its name beside its first line, the quantity on its fourth line.
    const qsizetype a = rows.indexOf(u"a|2 = a|"_s);
    ASSERT_GE(a, 0) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows[a + 3].section(u'|', 2), u"2");
    // The calculation form replaces a by its value 2. The typed form further down must show the
    // same item as a * 3 = b.
    const qsizetype b = rows.indexOf(u"b|2 * 3 = 6.000|"_s);
    EXPECT_GE(b, 0) << rows.join(u'\n').toStdString();

    form.FormulaTextMode = true;
    // A second controller gives the second output a book of its own, so no row of the first can be
    // found in it.
    TZQXlsCtrl again(nullptr);
    const QStringList typed = PrintedRows(form, again);
    EXPECT_GE(typed.indexOf(u"b|a * 3 = b|"_s), 0) << typed.join(u'\n').toStdString();
}

TEST_F(FrmCalN, TheFormulaTextFormsOfTheOutputCommandsStandBesideThem)
{
    // Each formula text command must come directly after the command it belongs to, so adding
    // another entry between the two breaks this check.
    const QList<QAction *> items = form.MIFile->actions();
    for (const auto &[command, text] :
         {std::pair{form.MIView, form.MIOrgView}, std::pair{form.MIPrint, form.MIOrgPrint},
          std::pair{form.MIExcel, form.MIOrgExcel}}) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(items.indexOf(text), items.indexOf(command) + 1) << text->text().toStdString();
    }
    EXPECT_EQ(form.MIOrgView->text(), u"印刷プレビュー(算式出力)");
}

// Each item's rows against its old rows: only the item whose old text differs is listed; the
// window writes the lines into the user's data folder, and without lines it only says so.
TEST_F(FrmCalN, DifferenceListingNamesTheChangedItemOnly)
{
    for (int i = 0; i < 3; ++i) {
        TSbtItem &item = *form.Item(i);
        ASSERT_FALSE(item.Rows.GetItem(0)->DspLines.isEmpty());
        item.OldRows.Clear();
        // The present evaluated lines are copied into the old rows, so at this point no item
        // differs. The comparison works on these evaluated lines and not on the typed text.
        item.OldRows.AddRow(rkFormula)->DspLines = item.Rows.GetItem(0)->DspLines;
    }
    const QStringList now = form.Item(1)->Rows.GetItem(0)->DspLines;
    // Changes one old line of the second item, which makes it the single difference in the
    // listing.
    form.Item(1)->OldRows.GetItem(0)->DspLines[0] = u"5 = x"_s;
    QStringList lines;
    form.BuildDiffList(lines);
    // Without tree nodes the heading is the sheet's line alone.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"       ("_s + SheetCaption(skGeneralCalc, nullptr) + u" : )"_s);
    EXPECT_EQ(lines[1], u"         [細    別] : "_s);
    EXPECT_EQ(lines[2], TUpdateDiffList::ColumnHeading());
    // The present line stands on the left and the old one on the right, each after its row and
    // line number. The first line of the first row is thus 1/1 on both sides.
    EXPECT_TRUE(lines[3].startsWith(u"   1/  1 : "_s + now[0])) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(u" ｜    1/  1 : 5 = x"_s)) << lines[3].toStdString();
    EXPECT_EQ(lines[4], u""_s);

    TFrmDiff dialog(&form);
    EXPECT_TRUE(dialog.LogPath.startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    dialog.Setup(lines);
    QFile file(dialog.LogPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The last line of the listing is empty. Its own line ending follows that of the line before,
    // hence two in a row.
    EXPECT_TRUE(file.readAll().endsWith("\r\n\r\n"));
    EXPECT_EQ(dialog.ResultLog->toPlainText().split(u'\n').size(), lines.size());

    // With the old lines equal again the menu command finds nothing, so it shows one message.
    form.Item(1)->OldRows.GetItem(0)->DspLines = now;
    messages->shown.clear();
    form.MIDiffList->trigger();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, u"更新後と更新前で違いは見つかりませんでした。"_s);
    EXPECT_EQ(messages->shown[0].caption, u"情報"_s);
    // The file is rewritten, empty, also when nothing differs.
    EXPECT_EQ(QFileInfo(dialog.LogPath).size(), 0);
}

TEST_F(FrmCalN, ARevisedItemPrintsItsChangedOldLinesInTheOldColoursButNotAsTypedText)
{
    GlobalSettings.BasicNumPosition = 0;
    // The revision mark is set on the sheet and on the item, and old rows are added, before
    // anything is printed.
    form.FLsData.LsKosn = true;
    form.Item(1)->KosnFlag = 1;
    form.Item(1)->OldRows.AddRow(rkFormula)->Lines = {u"1 = x"_s, u"2 = y"_s};
    form.PageSheet(ptGeneral)->GetColRecord(3, 1)->Size = 50;
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed text" : "calculation");
        form.FormulaTextMode = typed;
        TZQXlsCtrl ctrl(nullptr);
        TSheet &out = PrintedSheet(form, ctrl);
        std::vector<int> old;
        // Old lines are recognised by font colour 46 in the formula column. The checks below
        // expect 47 as their background and 45 as the font colour of present lines.
        for (int r = 1; r <= out.GetRowCount(); ++r)
            if (out.GetCell(2, r, 2)->FontColor == 46)
                old.push_back(r);
        if (typed) {
            EXPECT_TRUE(old.empty());
            continue;
        }
        // Only the changed line, on the old lines' background, before the line it was.
        ASSERT_EQ(old.size(), 1u);
        const int r = old[0];
        EXPECT_EQ(out.GetCell(2, r, 2)->ValueText(0), u"2 = y"_s);
        EXPECT_EQ(out.GetCell(2, r, 2)->BackColor, 47);
        EXPECT_EQ(out.GetCell(2, r + 1, 2)->FontColor, 45);
        EXPECT_TRUE(out.GetCell(2, r + 1, 2)->ValueText(0).contains(u"y"_s));
        EXPECT_EQ(out.GetCell(2, r - 1, 2)->FontColor, 45);
    }
}

namespace {

// A small bitmap file's bytes.
QByteArray Bitmap(const QColor &colour)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// A 代価表 with one material on its unit-quantity page.
class TPriceTestCal : public TFrmCalN
{
public:
    // Called from the constructor body of this class, so a virtual call made during Setup reaches
    // the LoadData below. From the base class's constructor it would reach the base version.
    TPriceTestCal() { Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }
    using TFrmCalN::OutputBookName;
    using TFrmCalN::OutputEntry;
    // The base class loads first and its result is then turned into a price breakdown. Kind, page
    // list and the kind held by Cycle have to agree, so they are set together. The item's answer
    // is q, which its formula 3 = q supplies, and the editor is filled last because the row is
    // added after the item.
    void LoadData() override
    {
        TFrmCalN::LoadData();
        FLsData.LsTyp = skPriceBreakdown;
        FLsData.LsNam = SheetKindName(skPriceBreakdown, 0xFFF000) + u"（舗装）"_s;
        DesignBook->NewSheet(u"単位数量"_s, 0, 5, 10, 0, 1, 0, 0);
        PageTypes = {ptUnitQuantity};
        Cycle.SheetKind = skPriceBreakdown;
        TSbtItem *item = AddItem(nullptr, u"砕石"_s);
        item->Answer = u"q"_s;
        item->Rows.AddRow(rkFormula)->Lines = {u"3 = q"_s};
        FillItemEditor(*item, *EditorOf(item));
    }
};

} // namespace

TEST(FrmCalNPrice, APriceTableInTheUnitQuantityStyleIsCaptionedAndHeadedAsOne)
{
    BuiltInSettings settings;
    zqtest::MessageScript messages;
    // The option is set before the form is built, and each pass builds its own form and
    // controller, so nothing carries over from the first style to the second.
    for (const bool unitStyle : {false, true}) {
        SCOPED_TRACE(unitStyle);
        GlobalSettings.BasicCalCPPrnUStyle = unitStyle;
        TPriceTestCal form;
        TZQXlsCtrl ctrl(nullptr);
        TSheet &out = PrintedSheet(form, ctrl);
        const int kind = unitStyle ? skUnitQuantityCalc : skPriceBreakdown;
        EXPECT_EQ(out.GetCell(1, 1, 2)->ValueText(0), SheetCaption(kind, &form.FLsData));
        // The heading's row depends on what is printed above it, so it is found by its top border
        // instead of by a fixed number. The flag in the loop condition stops at the first such
        // row.
        int heading = 0;
        // The column heading: the first row with the heading's top line.
        for (int r = 1; r <= out.GetRowCount() && !heading; ++r)
            if (out.GetCell(1, r, 2)->Borders[bsTop].Style > 0)
                heading = r;
        ASSERT_GT(heading, 0);
        const QString material = out.GetCell(1, heading, 2)->ValueText(0);
        EXPECT_EQ(material == u"材料／規格"_s, unitStyle) << material.toStdString();
        // The sheet's own name line names the kind it prints as.
        bool named = false;
        // The stored name begins with the price breakdown's own kind name. Printed in the
        // unit-quantity style, that part must be replaced by the other kind's name while the
        // addition in brackets stays.
        for (int r = 1; r < heading; ++r)
            named = named || out.GetCell(1, r, 2)->ValueText(0).contains(
                                 SheetKindName(kind, 0xFFF000) + u"（舗装）"_s);
        EXPECT_TRUE(named);
        // The book and its entry are named so too.
        const QString name = SheetKindName(kind, 0xFFF000) + u"（舗装）"_s;
        EXPECT_EQ(form.OutputBookName(), name);
        const TExportEntry entry = form.OutputEntry(form.OutputBookName());
        EXPECT_EQ(entry.SheetName, name);
        EXPECT_TRUE(entry.ExcelSheetName.startsWith(SheetKindName(kind, 0xFFF000)))
            << entry.ExcelSheetName.toStdString();
    }
}

TEST(FrmCalNPrice, TheSketchOfAPriceTableOpensThePrintedSheetAndIsPlacedInItsFrame)
{
    BuiltInSettings settings;
    zqtest::MessageScript messages;
    TPriceTestCal form;
    // Without a sketch item there is no object to return, even when no focus is given.
    EXPECT_EQ(form.CurrentRowObject(nullptr), nullptr);
    // The sketch item of the sheet with its figure row.
    TSbtItem sketchItem;
    sketchItem.Sub.Kika = u"t=15cm"_s;
    sketchItem.Objects = std::make_unique<TObjList>(&sketchItem, 0);
    TObjItem *sketch = sketchItem.Objects->AddObject(rkSketch, false);
    ASSERT_NE(sketch, nullptr);
    form.FigureItem = &sketchItem;
    // With no focus widget the form falls back to the sketch of its figure item. A widget outside
    // the sketch's frame, such as the form itself, gives no object.
    EXPECT_EQ(form.CurrentRowObject(nullptr), sketch);
    EXPECT_EQ(form.CurrentRowObject(&form), nullptr); // the focus is not in its frame
    {
        // An empty sketch prints nothing of its own.
        TZQXlsCtrl ctrl(nullptr);
        TSheet &out = PrintedSheet(form, ctrl);
        for (int r = 1; r <= out.GetRowCount(); ++r)
            EXPECT_NE(out.GetCell(1, r, 2)->ValueText(0), u"略　図"_s);
    }
    // From here on the sketch has content, which is what makes the output print its label and its
    // figure.
    dynamic_cast<TObjectBytes &>(sketch->Container()).SetContent(Bitmap(Qt::blue), 2);
    ASSERT_NE(sketch->Container().GetContentKind(), 0);
    TZQXlsCtrl ctrl(nullptr);
    TSheet &out = PrintedSheet(form, ctrl);
    int label = 0;
    for (int r = 1; r <= out.GetRowCount() && !label; ++r)
        if (out.GetCell(1, r, 2)->ValueText(0) == u"略　図"_s)
            label = r;
    ASSERT_GT(label, 0);
    // The head shows the sketch item's 規格; the material follows under the heading.
    bool kika = false;
    for (int r = 1; r < label; ++r)
        kika = kika || out.GetCell(1, r, 2)->ValueText(0).contains(u"t=15cm"_s);
    EXPECT_TRUE(kika);
    // The material follows 27 rows below the label, so the rows reserved for the sketch push the
    // list down by a fixed amount.
    EXPECT_EQ(out.GetCell(1, label + 27, 2)->ValueText(0), u"砕石"_s);
    ASSERT_NE(out.GetFigList(), nullptr);
    ASSERT_EQ(out.GetFigList()->Count(), 1);
    const TFigObj *figure = out.GetFigList()->GetItem(0);
    EXPECT_EQ(figure->Left, 2);
    // Worked out, 24 * 13.5 is 324, times 96 / 72 is 432, and less 8 is 424. The factor 13.5 makes
    // the whole product a floating-point one, so 96 / 72 is not cut to 1.
    EXPECT_EQ(figure->Height, int(std::lround(24 * 13.5 * 96 / 72)) - 8);
    EXPECT_EQ(figure->Container->GetContentKind(), 2);
}

TEST(FrmCalNPrice, TheSketchFillsItsPanelTakesAStandardFigureAndIsClearedOnlyAfterAsking)
{
    BuiltInSettings settings;
    zqtest::MessageScript messages;
    TPriceTestCal form;
    form.Sheet.ListMode = 0; // the sketch, formula text and page breaks
    // The form is the parent and so deletes the panel; the test must not do so itself.
    auto *panel = new QWidget(&form);
    panel->setLayout(new QVBoxLayout);
    panel->resize(400, 300);
    TSbtItem *header = form.Sheet.Items.AddNew();
    // Creating the editor also makes the header item the form's figure item. A second call for the
    // same item returns the editor that exists.
    TRichEditZQ *editor = form.CreateHeaderEditor(header, panel, false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(form.FigureItem, header);
    EXPECT_EQ(form.CreateHeaderEditor(header, panel, false), editor); // made once
    TObjItem *sketch = editor->NewObject(rkSketch);
    ASSERT_NE(sketch, nullptr);
    // The object has to stand in the editor's text before its frame is set up as a sketch.
    ASSERT_TRUE(editor->PlaceObjectAtCaret(*sketch));
    form.SetupSketchFrame(editor, sketch);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TObjFrame *frame = FrameOf(sketch);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return frame->isVisible(); }));
    // The sketch frame takes the whole visible area of the editor and shows no head panel, so the
    // figure appears to be the panel itself.
    EXPECT_EQ(frame->geometry(), editor->viewport()->rect());
    EXPECT_FALSE(frame->HeadPanel->isVisible());
    frame->setFocus();
    // The focus may settle on a child of the frame, which counts as well: CurrentRowObject has to
    // find the sketch from whichever widget holds it.
    ASSERT_TRUE(zqtest::WaitUntil(
        [&] { return frame->hasFocus() || frame->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(form.CurrentRowObject(QApplication::focusWidget()), sketch);

    // 図形の参照 on the sketch fills its container with the chosen figure.
    const QByteArray bmp = Bitmap(Qt::red);
    auto &services = CalcSheetServices();
    // The service is shared by the whole program. The guard puts the earlier one back even when an
    // ASSERT leaves the test early, and it runs before the bitmap that the replacement refers to
    // is destroyed.
    const auto previous = services.StandardFigure;
    // Stands in for the user's choice of a figure: the picture is written to a stream and loaded
    // into the container it is given, and true reports that one was chosen.
    services.StandardFigure = [&bmp](TVstNode *, QWidget *, TObjectContainer &into) {
        TObjectBytes figure;
        figure.SetContent(bmp, 2);
        into.LoadFromStreamEx(figure.SaveToStreamEx(true), 2);
        return true;
    };
    const auto restore = qScopeGuard([&] { services.StandardFigure = previous; });
    form.SetModified(false);
    form.MIFigrRef->trigger();
    EXPECT_NE(frame->Container->GetContentKind(), 0);
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(editor->ObjList().Count(), 1); // no new object: the sketch took the figure

    // 削除 asks first; No keeps the figure, Yes clears it and keeps the row.
    messages->answers = {MsgAnswer::No, MsgAnswer::Yes};
    form.MIDeleteClick();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, u"図形を削除してもよろしいですか？"_s);
    EXPECT_NE(frame->Container->GetContentKind(), 0);
    form.MIDeleteClick();
    EXPECT_EQ(frame->Container->GetContentKind(), 0);
    // Clearing removes the picture but not the object, which is still found as the form's sketch.
    EXPECT_EQ(form.CurrentRowObject(nullptr), sketch);
}

TEST_F(FrmCalN, AnEmbeddedSheetIsWrittenByTheEditorOfItsTypeOrNamedAsNotPrinted)
{
    constexpr int kKind = 0x441000;
    TSbtItem *item = form.Item(0);
    TObjItem *object = form.Sheet.AddRowObject(*item, rkSheet);
    ASSERT_NE(object, nullptr);
    object->Calc->Sheet.LsTyp = kKind;
    object->Calc->Sheet.LsNam = u"横断"_s;
    // The sheet object is tied to a row of its own, and the editor is filled again so that it
    // holds that row too.
    item->Rows.AddRow(rkSheet)->Object = object;
    FillItemEditor(*item, *form.EditorOf(item));
    // The editor the print asks for: it notes its entry and writes one cell on its sheet.
    struct TFake : IEmbeddedSheetEditor
    {
        // A reference to the test's list, because the factory hands over ownership of the editor.
        // The notes must still be readable after the form has destroyed it.
        QStringList &calls;
        explicit TFake(QStringList &c)
            : calls(c)
        {
        }
        int ShowModal(QWidget *) override { return 0; }
        bool Modified() const override { return false; }
        void SaveData() override {}
        bool OutputSheet(TXlsBook &book, TAXType &entry) override
        {
            calls << entry.SheetName + u'|' + entry.Header->LsNam;
            // The new sheet must be selected before its cells are written, as Cells works on the
            // selected sheet.
            book.GetSheets()->AddSheet(entry.SheetName, -1);
            book.GetSheets()->SelectSheet(entry.SheetName);
            book.GetSheets()->GetCells()->Cells(1, 1)->SetText(u"'表"_s);
            return true;
        }
    };
    QStringList calls;
    TEmbeddedSheetEditors &editors = CalcSheetServices().EmbeddedEditors;
    editors.Register(kKind, [&calls](const TEmbeddedSheetContext &context) {
        EXPECT_NE(context.XlsCtrl, nullptr);
        return std::unique_ptr<IEmbeddedSheetEditor>(std::make_unique<TFake>(calls));
    });
    // Keeps the registration from reaching later tests, also when an ASSERT ends this one early.
    // The factory holds a reference to the local list, so it must not stay registered.
    const auto unregister = qScopeGuard([&editors] { editors.Unregister(kKind); });
    TZQXlsCtrl ctrl(nullptr);
    PrintedSheet(form, ctrl);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].endsWith(u"|横断"_s)) << calls[0].toStdString();
    EXPECT_TRUE(form.UnprintedSheets.isEmpty());
    // The table's sheet stands between the formula sheets before and after it.
    TBook &out = *ctrl.PrnBook().BookAt(0)->GridBook;
    QStringList names;
    for (int i = 0; i < out.SheetCount(); ++i)
        names << out.GetSheet(i)->Name;
    const qsizetype at = names.indexOf(calls[0].section(u'|', 0, 0));
    // Above 0 and below the last index means that a formula sheet stands on either side, so the
    // output was split where the embedded sheet belongs.
    ASSERT_GT(at, 0) << names.join(u',').toStdString();
    EXPECT_LT(at, names.size() - 1);
    // The leading apostrophe written by the editor marks the entry as text and is not part of the
    // value read back.
    EXPECT_EQ(out.GetSheet(int(at))->GetCell(1, 1, 2)->ValueText(0), u"表");

    // With no editor registered for the kind, the print cannot write the sheet and lists its name
    // instead.
    editors.Unregister(kKind);
    TZQXlsCtrl again(nullptr);
    PrintedSheet(form, again);
    EXPECT_EQ(form.UnprintedSheets, QStringList{u"横断"_s});
}

TEST_F(FrmCalN, ThePdfHasOneHeaderBlockOnEveryPageAndTheOverallDrawingOnA3)
{
    // The first item runs over two pages and the second follows it; the last starts on a page
    // of its own after a page break, then an overall drawing.
    const auto refill = [&](TSbtItem *item) {
        form.EditorOf(item)->clear();
        FillItemEditor(*item, *form.EditorOf(item));
    };
    // Both markers in the pattern take the same number, so the last line is 70 * 2 = x70. It can
    // be searched for to learn where the long item ends.
    QStringList many;
    for (int i = 1; i <= 70; ++i)
        many << u"%1 * 2 = x%1"_s.arg(i);
    form.Item(0)->Rows.Clear();
    form.Item(0)->Rows.AddRow(rkFormula)->Lines = many;
    refill(form.Item(0));
    TSbtItem *last = form.Item(2);
    last->Rows.Clear();
    // Page break, formula and drawing are added in the order in which they are to be printed. The
    // break and the drawing need an object from the sheet, the formula row only its text.
    last->Rows.AddRow(rkPageBreak)->Object = form.Sheet.AddRowObject(*last, rkPageBreak);
    last->Rows.AddRow(rkFormula)->Lines = {u"a * 3 = b"_s};
    last->Rows.AddRow(rkDrawingA3)->Object = form.Sheet.AddRowObject(*last, rkDrawingA3);
    refill(last);
    TZQXlsCtrl ctrl(nullptr);
    PrintedSheet(form, ctrl);
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = dir.filePath(u"book.pdf"_s);
    // The page forms come from the source tree through a path set at build time, so the test does
    // not depend on the folder it is started in.
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    ASSERT_EQ(WritePdfBook(ctrl.PrnBook(), job), 0);
    const QStringList pages = zqtest::PdfPageTexts(job.FileName);
    // Four portrait pages for the formulas and one landscape page for the drawing, which must not
    // take over the paper of the pages before it.
    EXPECT_EQ(zqtest::PdfPapers(job.FileName),
              QStringList({u"A4 portrait"_s, u"A4 portrait"_s, u"A4 portrait"_s, u"A4 portrait"_s,
                           u"A3 landscape"_s}));
    ASSERT_EQ(pages.size(), 5);
    // pdftotext reads the spaced-out "種　　別：" as two runs of text.
    for (const QString &page : pages) {
        // One match means that the header block is neither missing nor drawn twice. The check
        // includes the A3 page of the drawing.
        EXPECT_EQ(page.count(u"別："_s), 1) << page.toStdString();
        EXPECT_EQ(page.count(u"一般計算書"_s), 1) << page.toStdString();
    }
    EXPECT_FALSE(pages[0].contains(u"70 * 2"_s));
    // The exact page depends on how many lines fit, so the end of the long item may be on the
    // second page or the third, but not on the first.
    EXPECT_TRUE(pages[1].contains(u"70 * 2"_s) || pages[2].contains(u"70 * 2"_s));
    // Only the part after the variable is searched for, since the printed calculation puts a value
    // in its place. Finding it on the fourth page and not on the third shows that the page break
    // took effect.
    EXPECT_TRUE(pages[3].contains(u"* 3 ="_s)) << pages[3].toStdString();
    EXPECT_FALSE(pages[2].contains(u"* 3 ="_s)) << pages[2].toStdString();
}
