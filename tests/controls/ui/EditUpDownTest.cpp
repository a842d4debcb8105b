// The numeric edit with up-down buttons, the radio-button row and the minimise watcher, driven
// offscreen as a person would use them.
#include "GridTestUtil.h"

#include "controls/ui/EditUpDown.h"
#include "controls/ui/RdoList.h"
#include "foundation/ZQTypes.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zq;

namespace {

// Checks the numeric edit with its up-down part, the row of radio buttons and the watcher for
// minimising. A press or an arrow key proposes a new position, the owner can refuse it through a
// signal, and an accepted value is written into the edit through the format. Typed text is taken
// over when the edit is left. The text rectangle and the button places are computed by plain
// functions and tested without widgets. The helper here decodes the UTF-8 literals used for
// captions and formats.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(EditEx, LayoutsPlaceTheTextRectangle)
{
    struct Case
    {
        TTextLayout layout;
        int top, bottom; // bottom exclusive
    };
    // The order is left, top, right, bottom. In a client of 100 by 40 this gives a left edge of 2,
    // a right edge of 100 - 4 = 96 and, for the top layout, rows 3 to 40 - 5 = 35. The other two
    // layouts run down to 40 and leave the bottom margin out.
    const int margins[4] = {2, 3, 4, 5};
    const QRect client(0, 0, 100, 40);
    const Case cases[] = {
        {tlTop, 3, 35},
        {tlCenter, 14, 40}, // (40 - 12) / 2 for a 9-point font at 96 pixels per inch
        {tlBottom, 28, 40},
    };
    for (const Case &c : cases) {
        const QRect r = TEditEx::TextRect(client, c.layout, margins, 12);
        EXPECT_EQ(r.left(), 2) << c.layout;
        // QRect names the last pixel inside, so one is added to compare with an exclusive edge.
        EXPECT_EQ(r.right() + 1, 96) << c.layout;
        EXPECT_EQ(r.top(), c.top) << c.layout;
        EXPECT_EQ(r.bottom() + 1, c.bottom) << c.layout;
    }
}

TEST(EditUpDown, FormatsWriteLiteralsAsTheyStand)
{
    struct Case
    {
        const char *format;
        Extended value;
        const char *text;
    };
    // The fractions 12.5 and 0.125 are exact in binary, so rounding cannot blur the expected
    // texts.
    const Case cases[] = {
        {"0.## cm", 12.5L, "12.5 cm"},
        {"0.0%", 12.5L, "12.5%"}, // a percent sign is text, the value is not scaled
        {"#,##0", 1234567, "1,234,567"},
        {"", 0.125L, "0.125"},
    };
    for (const Case &c : cases) {
        TEditUpDown edit;
        edit.SetFormat(S(c.format));
        edit.SetPosition(c.value);
        EXPECT_EQ(edit.Text(), S(c.text)) << c.format;
    }
}

TEST(EditUpDown, PressesAskTheOwnerTwiceAndAVetoKeepsEverything)
{
    TEditUpDown edit;
    edit.SetFormat(S("0.## cm"));
    edit.SetIncrement(0.1L);
    edit.SetMinEnabled(true);
    // The press below steps from 0 and not from 0.05: the value it offers is -0.1, one increment
    // under zero.
    edit.SetText(S("0.05 cm"));
    std::vector<std::pair<double, TUpDownDirection>> asked;
    bool allow = true;
    // The owner answers through the bool reference, so setting allow to false later refuses every
    // question without a new connection.
    QObject::connect(edit.UpDown(), &TUpDownEx::OnChangingEx,
                     [&](bool &ok, Extended value, TUpDownDirection direction) {
                         asked.emplace_back(double(value), direction);
                         ok = allow;
                     });
    QSignalSpy clicks(&edit, &TEditUpDown::OnUpDnClick);
    // From 0 a press down first offers -0.1 (below Min: no direction), then the clamped 0,
    // which is the position already: nothing more is asked.
    edit.UpDown()->Press(TUDBtnType::btPrev);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].first, -0.1, 1e-12);
    EXPECT_EQ(asked[0].second, TUpDownDirection::updNone);
    EXPECT_EQ(edit.Position(), 0);
    // The click is reported although the position did not move.
    EXPECT_EQ(clicks.count(), 1);
    edit.SetText(S("100"));
    edit.UpDown()->Press(TUDBtnType::btNext);
    // The accepted press asked two questions, which makes 1 + 2 = 3 with the one above.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].second, TUpDownDirection::updUp);
    EXPECT_NEAR(double(edit.Position()), 100.1, 1e-9); // Max is not enforced
    EXPECT_EQ(edit.Text(), S("100.1 cm"));
    allow = false;
    // A refused press changes neither position nor text, and it reports no click either: the count
    // stays at 2.
    edit.UpDown()->Press(TUDBtnType::btNext);
    EXPECT_NEAR(double(edit.Position()), 100.1, 1e-9);
    EXPECT_EQ(edit.Text(), S("100.1 cm"));
    EXPECT_EQ(clicks.count(), 2);
    // A step down below Min is reported without direction even with Min not enforced.
    allow = true;
    edit.SetMinEnabled(false);
    EXPECT_TRUE(edit.UpDown()->DoCanChange(-1, -1));
    EXPECT_EQ(asked.back().second, TUpDownDirection::updNone);
}

TEST(EditUpDown, SameValueAndFormatChangeLeaveTheText)
{
    TEditUpDown edit;
    edit.SetPosition(5);
    EXPECT_EQ(edit.Text(), S("5"));
    edit.SetFormat(S("0.00"));
    // A new format does not rewrite the text by itself; it is used when the next changed value is
    // written.
    EXPECT_EQ(edit.Text(), S("5"));
    edit.SetText(S("5.0"));
    // The signal is raised by hand in place of a real focus change.
    Q_EMIT edit.Edit()->OnExit();
    EXPECT_EQ(edit.Text(), S("5.0")); // typed as the value it holds: stays as typed
    // This differs from the held 5, so leaving the edit takes the value over and writes it in the
    // format.
    edit.SetText(S("6"));
    Q_EMIT edit.Edit()->OnExit();
    EXPECT_EQ(edit.Text(), S("6.00"));
    EXPECT_EQ(edit.Position(), 6);
}

TEST(EditUpDown, KeyHandlerSwitchesOffArrowStepping)
{
    TEditUpDown edit;
    zqtest::ShowActive(edit, {120, 24});
    edit.Edit()->setFocus();
    QTest::keyClick(edit.Edit(), Qt::Key_Up);
    EXPECT_EQ(edit.Position(), 1);
    std::vector<int> keys;
    // Connecting a handler is enough to turn the stepping off. This one leaves the key as it is,
    // yet the second Up keeps the position at 1.
    QObject::connect(&edit, &TEditUpDown::OnKeyDown,
                     [&keys](int &key, Qt::KeyboardModifiers) { keys.push_back(key); });
    QTest::keyClick(edit.Edit(), Qt::Key_Up);
    EXPECT_EQ(edit.Position(), 1);
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Up});
}

TEST(EditUpDown, EnteringSelectsTheTextAndButtonsStep)
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new TEditUpDown(&window);
    edit->move(0, 30);
    edit->SetText(S("3"));
    zqtest::ShowActive(window);
    // The focus starts elsewhere, so that entering the edit is a real change and is reported once.
    other->setFocus();
    QSignalSpy entered(edit, &TEditUpDown::OnEnter);
    edit->setFocus();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->Edit()->selectedText(), S("3"));
    QTest::mouseClick(edit->UpButton(), Qt::LeftButton);
    EXPECT_EQ(edit->Position(), 4);
    QTest::mouseClick(edit->DownButton(), Qt::LeftButton);
    QTest::mouseClick(edit->DownButton(), Qt::LeftButton);
    EXPECT_EQ(edit->Position(), 2);
    // The buttons sit inside the panel at its right edge.
    EXPECT_LE(edit->UpDown()->geometry().right(), edit->contentsRect().right());
    EXPECT_GT(edit->UpDown()->x(), edit->Edit()->x());
}

TEST(UpDownEx, WithoutAnEditAPressOnlyClicks)
{
    TUpDownEx upDown;
    QSignalSpy clicks(&upDown, &TUpDownEx::OnClick);
    // Without an edit there is no value to step, but the press is still reported.
    upDown.Press(TUDBtnType::btNext);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(upDown.Position(), 0);
}

TEST(RdoList, PlacesFollowTheArrangement)
{
    struct Case
    {
        std::vector<int> widths;
        int avail, columns, gap;
        std::vector<QPoint> places;
    };
    const Case cases[] = {
        {{60, 80, 70}, 160, -1, 10, {{100, 0}, {170, 0}, {100, 1}}},
        // A first button wider than the room leaves the label's line empty.
        {{200, 30}, 160, -1, 10, {{100, 1}, {100, 2}}},
        {{60, 80, 70}, 200, 0, 10, {{100, 0}, {190, 0}, {100, 1}}},
        {{60, 80, 70}, 50, 0, 10, {{100, 0}, {100, 1}, {100, 2}}}, // narrower than one cell
        {{60, 80, 70}, 300, 3, 10, {{100, 0}, {200, 0}, {300, 0}}},
        {{60, 80, 70}, 300, 2, 10, {{100, 0}, {250, 0}, {100, 1}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RdoPlaces(c.widths, 100, c.avail, c.columns, c.gap), c.places)
            << c.avail << " " << c.columns;
    }
}

TEST(RdoList, ButtonsAreBuiltPlacedAndCheckedQuietly)
{
    QWidget form;
    form.resize(400, 120);
    auto *label = new QLabel(S("様式"), &form);
    label->setGeometry(8, 8, 40, 20);
    TRdoList list(&form, &form);
    const char *captions[] = {"標準", "縦書き", "横書き（詳細）"};
    for (int i = 0; i < 3; ++i)
        list.AddButton(S(captions[i]), 10 * i);
    zqtest::ShowActive(form, {400, 120});
    list.Arrange(label, -1, 10);
    std::vector<int> clicked;
    list.SetOnClick([&](QRadioButton *b) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i)->Button == b)
                clicked.push_back(i);
    });
    TRdoItem *first = list.GetItem(0);
    // The label ends at 8 + 40 = 48, and the first button follows 4 pixels later.
    EXPECT_EQ(first->Button->x(), 52);
    EXPECT_EQ(first->Button->width(), list.TextWidth(S("標準")) + 32);
    // The step to the next button is the text width plus the gap of 10; the 32 pixels that widen
    // the button itself are not part of it.
    EXPECT_EQ(list.GetItem(1)->Button->x(), 52 + list.TextWidth(S("標準")) + 10);
    EXPECT_EQ(list.GetCheckedIndex(), -1);
    EXPECT_EQ(list.GetCheckedItem(), nullptr);
    list.SetCheckedIndex(2);
    list.SetCheckedIndex(7); // out of range: nothing
    EXPECT_EQ(list.GetCheckedIndex(), 2);
    EXPECT_EQ(list.GetCheckedItem()->Value, 20);
    // Setting the check from code must not call the click handler; only the mouse click below
    // does.
    EXPECT_TRUE(clicked.empty());
    QTest::mouseClick(list.GetItem(1)->Button, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(list.GetCheckedIndex(), 1);
    EXPECT_EQ(clicked, std::vector<int>{1});
    list.FocusChecked();
    EXPECT_TRUE(list.GetItem(1)->Button->hasFocus());
}

TEST(AnimateWindow, OneWatcherPerWindowTellsMinimiseAndRestore)
{
    QWidget window;
    auto *watcher = new TAnimateWindow(&window);
    // The watcher above already holds the window, so the constructor throws and the second one
    // never exists.
    EXPECT_THROW(TAnimateWindow second(&window), EZQError);
    QSignalSpy minimized(watcher, &TAnimateWindow::OnMinimize);
    QSignalSpy restored(watcher, &TAnimateWindow::OnRestore);
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(minimized.count(), 1);
    EXPECT_EQ(restored.count(), 1);
}
