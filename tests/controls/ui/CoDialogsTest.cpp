// The date picker's month caption, holiday names, buttons and keys, and the family question's
// box by flags.
#include "../../mainwindow/ui/WhenModal.h"
#include "ZqTest.h"
#include "controls/ui/FrmCalendar.h"
#include "controls/ui/FrmCoBaseDlg.h"
#include "foundation/JpnCalendar.h"
#include "foundation/ui/CalendarEx.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Both rules fall on 1 January, so a single day has two names and shows how they are joined.
THoliday_List NewYear()
{
    THoliday_List rules;
    rules.AddHoliday(0, 1, 1, QString(), QStringLiteral("元日"), 1948, 0, 0, 0);
    rules.AddHoliday(0, 1, 1, QString(), QStringLiteral("初詣"), 0, 0, 1, 1);
    return rules;
}

TEST(FrmCalendarTest, CaptionAndHolidayNamesFollowTheChosenDay)
{
    // Declared before the picker, which is given its address, so the list is still there when the
    // picker is destroyed.
    const THoliday_List rules = NewYear();
    TFrmCalendar picker;
    EXPECT_TRUE(picker.DspYM->text().isEmpty());
    picker.Setup(&rules, nullptr, QDate(2024, 1, 1));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(picker.DspYM->text(), QStringLiteral("２０２４年１月"));
    EXPECT_EQ(picker.LblHoliday->text(), QStringLiteral("元日, 初詣"));

    // The key moves the day by one within the same month: the caption stays, but the holiday names
    // must go.
    QTest::keyClick(picker.Calendar(), Qt::Key_Right);
    EXPECT_EQ(picker.Date(), QDate(2024, 1, 2));
    EXPECT_EQ(picker.DspYM->text(), QStringLiteral("２０２４年１月"));
    EXPECT_TRUE(picker.LblHoliday->text().isEmpty());

    // The steps run on from 2 January 2024, each from the date the one before left. The day stays
    // 2 through the changes of month and year. The step to today has no caption, because the
    // expected text would depend on the day of the run.
    struct Step
    {
        QPushButton *button;
        QDate date;
        const char16_t *caption;
    } steps[] = {
        {picker.BtnNextMonth, QDate(2024, 2, 2), u"２０２４年２月"},
        {picker.BtnPrevYear, QDate(2023, 2, 2), u"２０２３年２月"},
        {picker.BtnNextYear, QDate(2024, 2, 2), u"２０２４年２月"},
        {picker.BtnPrevMonth, QDate(2024, 1, 2), u"２０２４年１月"},
        {picker.BtnToday, QDate::currentDate(), nullptr},
    };
    for (const Step &s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(picker.Date(), s.date);
        if (s.caption)
            EXPECT_EQ(picker.DspYM->text(), QString::fromUtf16(s.caption));
        // Without this the arrow keys would stop moving the day after a click on a button.
        EXPECT_TRUE(picker.Calendar()->hasFocus()) << "the focus goes back to the calendar";
    }
    // Back on the holiday by the keys: its names again.
    picker.Setup(&rules, nullptr, QDate(2025, 1, 2));
    QTest::keyClick(picker.Calendar(), Qt::Key_Left);
    EXPECT_EQ(picker.LblHoliday->text(), QStringLiteral("元日, 初詣"));
}

TEST(FrmCalendarTest, EnterTakesTheDayAndEscapeTakesNone)
{
    const THoliday_List rules = NewYear();
    // The answer has to be arranged before the picker opens, because PickCalendarDate does not
    // return until the dialog is closed.
    WhenModalShown<TFrmCalendar>([](TFrmCalendar &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("カレンダーから指定"));
        // Down moves one week, from the 10th to the 17th, and Return takes that day.
        QTest::keyClick(picker.Calendar(), Qt::Key_Down);
        QTest::keyClick(picker.Calendar(), Qt::Key_Return);
    });
    EXPECT_EQ(PickCalendarDate(nullptr, QDate(2024, 5, 10)), QDate(2024, 5, 17));

    WhenModalShown<TFrmCalendar>([](TFrmCalendar &picker) {
        // The chosen day has already moved to the 11th when Escape is pressed. The result is still
        // empty, neither the new day nor the one passed in.
        QTest::keyClick(picker.Calendar(), Qt::Key_Right);
        QTest::keyClick(picker.Calendar(), Qt::Key_Escape);
    });
    EXPECT_EQ(PickCalendarDate(nullptr, QDate(2024, 5, 10)), std::nullopt);

    TFrmCalendar picker;
    picker.Setup(&rules, nullptr, QDate(2024, 5, 10));
    WhenModalShown<TFrmCalendar>([](TFrmCalendar &shown) {
        // The cell of day 20 comes as a column and row in a point, which CellRect turns into
        // widget coordinates for the mouse. The double click both chooses the day and closes the
        // dialog as accepted.
        QTest::mouseDClick(
            shown.Calendar(), Qt::LeftButton, {},
            shown.Calendar()
                ->CellRect(shown.Calendar()->CellOfDay(20).x(), shown.Calendar()->CellOfDay(20).y())
                .center());
    });
    EXPECT_EQ(picker.ShowModal(nullptr), 1);
    EXPECT_EQ(picker.Date(), QDate(2024, 5, 20));
}

TEST(FrmCoBaseDlgTest, EscapeRefusesWithTheSecondButtonsResult)
{
    TFrmCoBaseDlg d;
    // The same dialog is run twice after one setup, so the second run must give its own answer and
    // not keep the cancel of the first.
    d.ShowMessageDlg(QStringLiteral("削除しますか？"), 49);
    WhenModalShown<TFrmCoBaseDlg>(
        [](TFrmCoBaseDlg &shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    EXPECT_EQ(d.Execute(nullptr), kModalCancel);
    // Space on the OK button presses it, so this run ends with the first button's result.
    WhenModalShown<TFrmCoBaseDlg>(
        [](TFrmCoBaseDlg &shown) { QTest::keyClick(shown.BtnOK, Qt::Key_Space); });
    EXPECT_EQ(d.Execute(nullptr), kModalOK);
}

TEST(FrmCoQsnDlg1Test, FlagsChooseTheBoxOfTheMessageService)
{
    struct Case
    {
        int flags;
        MsgKind kind;
        MsgButtons buttons;
        MsgAnswer answer;
        int result;
    } cases[] = {
        {49, MsgKind::Warning, MsgButtons::OkCancel, MsgAnswer::Cancel, kModalCancel},
        {49, MsgKind::Warning, MsgButtons::OkCancel, MsgAnswer::Ok, kModalOK},
        {33, MsgKind::Confirm, MsgButtons::OkCancel, MsgAnswer::Ok, kModalOK},
        {64, MsgKind::Information, MsgButtons::Ok, MsgAnswer::Ok, kModalOK},
        {0x10, MsgKind::Error, MsgButtons::Ok, MsgAnswer::Ok, kModalOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        // Made anew for each case, so the list of shown messages holds only this question.
        MessageScript script;
        // The answer must be in place before Execute asks for it.
        script->answers = {c.answer};
        TFrmCoQsnDlg1 q;
        q.ShowMessageDlg(QStringLiteral("リンクファイルを削除します。\r\n[保存名]"), c.flags);
        EXPECT_EQ(q.Execute(nullptr), c.result);
        // Stops here if no message was recorded, since the lines below read the first entry.
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].kind, c.kind);
        // The caption is the same for every kind of box.
        EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(script->shown[0].buttons, c.buttons);
        EXPECT_EQ(script->shown[0].text,
                  QStringLiteral("リンクファイルを削除します。\r\n[保存名]"));
    }
}

} // namespace
