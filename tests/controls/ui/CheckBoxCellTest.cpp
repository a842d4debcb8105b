// The check-box cell: its text and state, its mark, keys and clicks.
#include "controls/ui/CheckBoxCell.h"
#include "GridTestUtil.h"
#include "ZqTest.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace zq;
using namespace zqtest;

TEST(CheckBoxCell, TextOneChecksAndAnythingElseUnchecksAsZero)
{
    struct Case
    {
        QString text;
        bool checked;
        QString stored;
    };
    // Only the exact text "1" checks the box. It is neither trimmed nor read as a number, so " 1"
    // and "01" uncheck it, and the given text is replaced by "0".
    const Case cases[] = {
        {"1", true, "1"},    {"", false, "0"},   {"0", false, "0"},
        {"yes", false, "0"}, {"01", false, "0"}, {" 1", false, "0"},
    };
    for (const Case &c : cases) {
        TCheckBoxCell box;
        // Starts from a checked box, so the unchecking cases have a state to change.
        box.SetText(QStringLiteral("1"));
        box.SetText(c.text);
        EXPECT_EQ(box.Checked(), c.checked) << c.text.toStdString();
        EXPECT_EQ(box.Text(), c.stored) << c.text.toStdString();
    }
}

TEST(CheckBoxCell, CheckingACheckedBoxDoesNotTouchItsText)
{
    TCheckBoxCell box;
    QSignalSpy texts(&box, &TCheckBoxCell::OnTextChanged);
    box.SetChecked(true);
    // The first check is the one real change. The two calls that follow repeat the present state
    // and must send nothing.
    ASSERT_EQ(texts.count(), 1);
    box.SetChecked(true);
    box.SetText(QStringLiteral("1"));
    EXPECT_EQ(texts.count(), 1);
    box.SetChecked(false);
    EXPECT_EQ(texts.count(), 2);
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("0"));
}

TEST(CheckBoxCell, CheckMarkCornersSitAroundTheTruncatedCentre)
{
    struct Case
    {
        QRect rect;
        std::array<QPoint, 6> points;
    };
    // The mark has a fixed size and only its centre depends on the rectangle. Width and height are
    // halved without a remainder: 15 gives 7, so the first corner is (7-4, 7-2) = (3, 5). For the
    // rectangle at (10, 20) of 21 by 9 the centre is (20, 24) and the first corner (16, 22).
    const Case cases[] = {
        {QRect(0, 0, 16, 16), {{{4, 6}, {6, 8}, {10, 4}, {11, 5}, {6, 10}, {4, 8}}}},
        {QRect(0, 0, 15, 15), {{{3, 5}, {5, 7}, {9, 3}, {10, 4}, {5, 9}, {3, 7}}}},
        {QRect(10, 20, 21, 9), {{{16, 22}, {18, 24}, {22, 20}, {23, 21}, {18, 26}, {16, 24}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCheckBoxCell::CheckMarkPoints(c.rect), c.points)
            << c.rect.width() << "x" << c.rect.height();
}

TEST(CheckBoxCell, MarkIsDrawnInTheCheckColourOrGreyedWhenDisabled)
{
    TCheckBoxCell box;
    box.SetCheckColor(QColor(200, 0, 0));
    box.SetColor(QColor(255, 255, 240));
    // Each call paints the widget again, so the picture shows the present state without waiting
    // for a paint event.
    auto pixel = [&](QPoint p) { return box.grab().toImage().pixelColor(p); };
    // The client's centre is (8, 8), which puts mark corners at (6, 8) and (6, 10). This point
    // lies between them.
    const QPoint inMark(6, 9); // inside the mark of the 12 x 12 client at (2, 2)
    EXPECT_EQ(pixel(inMark), QColor(255, 255, 240));
    box.SetChecked(true);
    EXPECT_EQ(pixel(inMark), QColor(200, 0, 0));
    EXPECT_EQ(pixel({12, 11}), QColor(255, 255, 240)); // beside the mark
    box.setEnabled(false);
    EXPECT_EQ(pixel(inMark), box.palette().color(QPalette::Button));
}

TEST(CheckBoxCell, SpaceAndClickToggleOnceEach)
{
    QWidget form;
    auto *box = new TCheckBoxCell(&form);
    box->move(10, 10);
    // Gives the arrow keys another widget to move the focus to. Without it the last check could
    // not fail.
    auto *other = new QLineEdit(&form);
    other->move(10, 40);
    ShowActive(form, {200, 100});
    box->setFocus();
    QSignalSpy clicks(box, &TCheckBoxCell::OnClick);
    // Press and release together must count as one click, not one each.
    QTest::keyPress(box, Qt::Key_Space);
    QTest::keyRelease(box, Qt::Key_Space);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks.count(), 2);
    // Released outside the box: no click.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_EQ(clicks.count(), 2);
    // Arrows are the box's own keys; the focus stays.
    int keys = 0;
    QObject::connect(box, &TCheckBoxCell::OnKeyDown, [&](int &, Qt::KeyboardModifiers) { ++keys; });
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(QApplication::focusWidget(), box);
}
