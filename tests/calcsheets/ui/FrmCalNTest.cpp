#include "calcsheets/ui/FrmCalN.h"
#include "GuiWait.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "calcsheets/ItemEditor.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

struct FrmCalN : ::testing::Test
{
    zqtest::MessageScript messages;
    zqtest::TFrmTestCal form;
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return form.CurrentItem() != nullptr; }));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    }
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
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST_F(FrmCalN, FirstShowOpensTheRowPageOfTheKindAndEvaluatesEveryItem)
{
    EXPECT_EQ(form.CurrentPageType(), ptGeneral);
    EXPECT_TRUE(form.PnlCalcFrame->isVisible());
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"2"_s);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"6"_s);
    EXPECT_EQ(form.EdtValue->text(), u"2"_s);
}

TEST_F(FrmCalN, PageTypeOfTheSheetKind)
{
    const struct
    {
        qint32 kind;
        int mode, page;
    } cases[] = {{kKindCommonSheet, 0, ptCommon},           {kKindCommonPage, 0, ptCommon},
                 {kKindGeneralSheet | 0x100, 0, ptGeneral}, {kKindUnitQuantity, 1, ptUnitQuantity},
                 {kKindPriceTable, 0, ptUnitQuantity},      {kKindPriceTable, 1, ptPriceTable}};
    for (const auto &c : cases)
        EXPECT_EQ(TFrmCalN::FirstPageType(c.kind, c.mode), c.page) << std::hex << c.kind;
}

TEST_F(FrmCalN, TypingIsEvaluatedOnceAfterThePauseAndMarksTheSheet)
{
    TRichEditZQ *editor = form.EditorOf(form.Item(0));
    editor->setFocus();
    QTextCursor c = editor->textCursor();
    c.setPosition(0);
    editor->setTextCursor(c);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    const int before = form.Recalculations();
    QTest::keyClicks(editor, u"1"_s); // 12 = a
    EXPECT_EQ(form.Recalculations(), before);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.RPCalcTimer.isActive(); }));
    EXPECT_EQ(form.Recalculations(), before + 1);
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"12"_s);
    EXPECT_EQ(form.Item(2)->Sryo.trimmed(), u"36"_s); // the later item sees the new value

    form.SetModified(false);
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

    QTest::mouseClick(form.LblEditLbl, Qt::LeftButton);
    TRichEditZQ *editor = form.EditorOf(form.Item(1));
    EXPECT_EQ(editor->textCursor().blockNumber(), 2);
    EXPECT_TRUE(editor->textCursor().hasSelection());

    form.Select(0);
    EXPECT_TRUE(form.ErrorPanel().isEmpty());
}

TEST_F(FrmCalN, QuantityVariableIsNormalisedAndEvaluated)
{
    form.Select(0);
    form.SetModified(false);
    form.EdtVariable->setFocus();
    form.EdtVariable->selectAll();
    Type(form.EdtVariable, u"１２。５"_s);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.EdtVariable->text() == u"12.5"_s; }))
        << form.EdtVariable->text().toStdString();
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Item(0)->Answer, u"12.5"_s);
    EXPECT_EQ(form.Item(0)->Sryo.trimmed(), u"13"_s);

    form.EdtVariable->selectAll();
    Type(form.EdtVariable, u"ｘ"_s);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form.Item(0)->Answer == u"ｘ"_s; }))
        << form.Item(0)->Answer.toStdString();
    EXPECT_EQ(form.ErrorPanel(), u"答え未設定"_s);
}

TEST_F(FrmCalN, SplitterAndAssistPanelLimits)
{
    const int least = QFontMetrics(form.font()).horizontalAdvance(QString(16, u'X'));
    const int half = form.PnlCalcFrame->width() / 2;
    EXPECT_FALSE(form.SbtSplitterCanResize(least - 1));
    EXPECT_TRUE(form.SbtSplitterCanResize(least));
    EXPECT_TRUE(form.SbtSplitterCanResize(half));
    EXPECT_FALSE(form.SbtSplitterCanResize(half + 1));
    const int editHalf = form.PnlEditFrame->width() / 2;
    EXPECT_FALSE(form.HintSplitterCanResize(TFrmCalN::kMinHintWidth - 1));
    EXPECT_TRUE(form.HintSplitterCanResize(TFrmCalN::kMinHintWidth));
    EXPECT_FALSE(form.HintSplitterCanResize(editHalf + 1));
}

TEST_F(FrmCalN, ScaleButtonStepsToTheNextLargerScale)
{
    const std::pair<int, int> steps[] = {{200, 75}, {75, 100}, {100, 125}, {150, 175}};
    for (const auto &[from, to] : steps) {
        form.SetEditorScale(from);
        form.TBScaleClick();
        EXPECT_EQ(form.EditorScale(), to) << from;
        EXPECT_EQ(form.EditorOf(form.Item(0))->Zoom(), to);
    }
}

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
    c.setPosition(0);
    editor->setTextCursor(c);
    const QString before = editor->toPlainText();
    EXPECT_FALSE(form.LoadTextFile(*editor, binary));
    EXPECT_EQ(editor->toPlainText(), before);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(u"図.png"_s));

    ASSERT_TRUE(form.LoadTextFile(*editor, text));
    EXPECT_EQ(editor->toPlainText(), u"5 = z\n"_s + before);
    EXPECT_TRUE(form.IsModified());
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(OptionsKeyPath()));
    EXPECT_EQ(reg.ReadString(u"DefLoadTextFolder"_s), QFileInfo(text).absolutePath());
}
