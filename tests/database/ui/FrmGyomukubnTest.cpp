/*
 * Drives the category dialog in two ways. The first two tests call Setup on a dialog of their own
 * and inspect buttons, caption and focus; the last two go through the static Execute, which blocks
 * until the dialog closes, so they queue the click or key press beforehand. The tests build their
 * input with the Categories helper, whose codes are ten times the position.
 */
#include "database/ui/FrmGyomukubn.h"
#include "ZqTest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace zq;

namespace {
// Owns the descriptors whose addresses go into the list. A deque keeps its elements in place while
// push_back grows it; a vector could move them and leave the earlier pointers dangling.
struct Categories
{
    std::deque<TOptionDescriptor> descriptors;
    TGkbnOptions list;
    explicit Categories(int count, int disabledCode = -1)
    {
        // With i = 2 the descriptor is "G,20,2" with the caption 業務2, and it is disabled only if
        // disabledCode is 20. The default -1 equals no code, so all stay enabled.
        for (int i = 1; i <= count; ++i) {
            descriptors.push_back({QStringLiteral("G,%1,%2").arg(i * 10).arg(i),
                                   QStringLiteral("業務%1").arg(i), i * 10 != disabledCode});
            list.Add(&descriptors.back());
        }
    }
};
} // namespace

TEST(FrmGyomukubn, OneButtonPerCategoryUpToSixteen)
{
    struct Case
    {
        int categories, shown;
    } cases[] = {{17, 16}, {3, 3}, {0, 0}};
    for (const Case &c : cases) {
        Categories cats(c.categories, 20);
        TFrmGyomukubn dialog;
        dialog.Setup(cats.list, QImage(), 0, QStringLiteral("終了"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("業務選択"));
        for (int i = 0; i < TFrmGyomukubn::kButtonCount; ++i) {
            QPushButton *b = dialog.CategoryButton(i);
            // Object names count from one with two digits: index 0 is BtnOK01 and index 15 is
            // BtnOK16.
            EXPECT_EQ(b->objectName(),
                      QStringLiteral("BtnOK%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            // The dialog is not shown here, so isVisible() would be false for all buttons;
            // isVisibleTo tells whether a button would appear along with the dialog.
            EXPECT_EQ(b->isVisibleTo(&dialog), i < c.shown) << i;
            if (i < c.shown) {
                EXPECT_EQ(b->text(), QStringLiteral("業務%1").arg(i + 1));
                EXPECT_EQ(b->isEnabled(), i != 1); // code 20 is disabled
            }
        }
    }
}

TEST(FrmGyomukubn, PreselectionFocusesItsButtonAndNamesIt)
{
    Categories cats(5, 30);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    struct Case
    {
        // Codes run from 10 to 50, so 99 and 0 match no category: the caption stays empty and the
        // cancel button gets the focus.
        int code;
        int focusedButton; // -1: the cancel button
        QString label;
    } cases[] = {
        {20, 1, QStringLiteral("業務選択 ： 業務2")},
        {30, -1, QStringLiteral("業務選択 ： 業務3")}, // disabled: caption still shown
        {99, -1, QString()},
        {0, -1, QString()},
    };
    for (const Case &c : cases) {
        TFrmGyomukubn dialog;
        dialog.Setup(cats.list, logo, c.code, QStringLiteral("キャンセル"));
        dialog.show();
        QWidget *expected =
            c.focusedButton < 0 ? dialog.CancelButton() : dialog.CategoryButton(c.focusedButton);
        EXPECT_EQ(dialog.focusWidget(), expected) << c.code;
        EXPECT_EQ(dialog.CategoryLabel()->text(), c.label) << c.code;
        EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
        EXPECT_FALSE(dialog.Logo()->pixmap().isNull());
    }
}

TEST(FrmGyomukubn, ClickedCategoryIsTheResultAndCancelLeavesTheCode)
{
    Categories cats(4);
    struct Case
    {
        int click; // -1: cancel
        bool accepted;
        int code;
    } cases[] = {{2, true, 30}, {-1, false, 7}};
    for (const Case &c : cases) {
        // Execute runs its own event loop, so the zero timer set before the call fires only once
        // the dialog is up as the active modal widget.
        QTimer::singleShot(0, [&c] {
            auto *dialog = qobject_cast<TFrmGyomukubn *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            (c.click < 0 ? dialog->CancelButton() : dialog->CategoryButton(c.click))->click();
        });
        // No category has code 7, so finding it afterwards proves that a cancelled dialog did not
        // write to the variable. Clicking index 2 gives 30.
        int32_t code = 7;
        EXPECT_EQ(TFrmGyomukubn::Execute(nullptr, cats.list, 10, QStringLiteral("終了"), code),
                  c.accepted);
        EXPECT_EQ(code, c.code);
    }
}

// At login Enter takes the preselected category whose button has the focus; where the cancel
// button has it, Enter cancels.
TEST(FrmGyomukubn, EnterPressesTheFocusedButton)
{
    Categories cats(4, 30);
    struct Case
    {
        int preselected;
        bool accepted;
        int code;
    } cases[] = {{20, true, 20}, {30, false, 7}, {0, false, 7}};
    for (const Case &c : cases) {
        bool closedByEnter = false;
        QTimer::singleShot(0, [&closedByEnter] {
            auto *dialog = qobject_cast<TFrmGyomukubn *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(dialog->focusWidget());
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            // Read right after the key press, this tells a dialog closed by Enter from one closed
            // by the fallback below, which would also make Execute return.
            closedByEnter = !dialog->isVisible();
            // A dialog Enter left open is closed so that the case fails instead of waiting.
            if (!closedByEnter)
                dialog->done(-1);
        });
        int32_t code = 7;
        EXPECT_EQ(
            TFrmGyomukubn::Execute(nullptr, cats.list, c.preselected, QStringLiteral("終了"), code),
            c.accepted)
            << c.preselected;
        EXPECT_TRUE(closedByEnter) << c.preselected;
        EXPECT_EQ(code, c.code) << c.preselected;
    }
}
