// The dialogs of the schedule's work restrictions, non-work days and history, driven by keys and
// clicks: what the lists and slots receive, what is refused and which field then has the focus.
#include "../../mainwindow/ui/WhenModal.h"
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "schedule/model/CoHistory.h"
#include "schedule/ui/FrmCoEntryAdd.h"
#include "schedule/ui/FrmCoEntrySlct.h"
#include "schedule/ui/FrmCoHisXCO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Typed text: digits and letters as keys, Japanese as an input method commits it.
void Type(QWidget *field, const QString &text)
{
    field->setFocus();
    // Only a QLineEdit is emptied here, so that the text replaces what it held. Any other widget
    // takes the text at its present cursor or selection.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->clear();
    // One character at or above 0x80 sends the whole text through the input method. An empty text
    // stays ASCII and types nothing, which leaves a line edit empty.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // Keys arrive one character at a time, so a validator or a length limit acts on each as it
    // does for a user.
    if (ascii) {
        QTest::keyClicks(field, text);
        return;
    }
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the text has arrived when Type returns.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

// The press is a real mouse event, so the field being typed in can lose the focus to the button
// before the button reports its click. Calling click() would skip that step.
void Click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives each top-level row as one string, its cells joined by a bar, so a test can compare whole
// rows. An empty last cell still leaves its bar, as in "   1|<履歴データはありません>|".
QStringList Rows(const QTreeWidget *view)
{
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QStringList columns;
        for (int c = 0; c < view->columnCount(); ++c)
            columns << view->topLevelItem(i)->text(c);
        out << columns.join(u'|');
    }
    return out;
}

// Returns -1 when nothing is selected, and otherwise the index of the first selected item. The
// selection is read, not the current item, which can be another row.
int SelectedRow(const QTreeWidget *view)
{
    const auto rows = view->selectedItems();
    return rows.isEmpty() ? -1 : view->indexOfTopLevelItem(rows.first());
}

// Clearing first leaves one selected row even if the list allows several. The row must exist,
// because topLevelItem returns null past the end and the result is used unchecked.
void SelectRow(QTreeWidget *view, int row)
{
    view->clearSelection();
    view->topLevelItem(row)->setSelected(true);
}

// Follows one dialog through a refusal and then an acceptance. The refusal leaves both fields
// filled, so the second half only has to empty one of them.
TEST(RestdayAddTest, EnterMovesOnAndOkTakesOneValueTypedWithoutLeavingTheField)
{
    MessageScript messages;
    TFrmRestdayAddXCO d;
    d.show();
    // Focus checks mean nothing in an inactive window, where QApplication::focusWidget() can be
    // null, so the test stops here if activation fails.
    ASSERT_TRUE(ActivateWindow(d));
    Type(d.CmbName->lineEdit(), QStringLiteral("道路の荷重制限"));
    // An editable combo box is the focus proxy of its line edit, so the key is sent to whichever
    // widget really holds the focus and not to the line edit by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible()) << "Enter does not press a button";
    EXPECT_EQ(QApplication::focusWidget(), d.EdtHoseiRtu);

    QTest::keyClicks(d.EdtHoseiRtu, QStringLiteral("12.345"));
    // Tab makes the field tidy its text. The third decimal is dropped and not rounded: 12.345
    // becomes 12.34, where rounding would give 12.35.
    QTest::keyClick(d.EdtHoseiRtu, Qt::Key_Tab);
    EXPECT_EQ(d.EdtHoseiRtu->text(), QStringLiteral("12.34")) << "cut on leaving the field";
    QTest::keyClicks(d.EdtHoseiNsu, QStringLiteral("3"));
    Click(d.BtnOK);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("補正率と補正日数は、いずれか一方に入力してください。"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), d.EdtHoseiRtu);

    d.EdtHoseiRtu->clear();
    // No Tab follows, so the entry has to be complete although the value was still being typed
    // when the button was pressed. 1234 comes back with a thousands separator and two decimals.
    Type(d.EdtHoseiNsu, QStringLiteral("1234"));
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.KindName(), QStringLiteral("道路の荷重制限"));
    EXPECT_EQ(d.Days(), QStringLiteral("1,234.00"));
    // The unused value stays empty and does not become "0.00", which would count as a value that
    // was entered.
    EXPECT_EQ(d.Rate(), QString());
}

// Twelve nines typed into 補正日数 and left by 登録: the field shows and the entry takes the
// largest value whole, not the text cut at the field's length.
TEST(RestdayAddTest, ATooLargeValueIsHeldAndShownWhole)
{
    MessageScript messages;
    TFrmRestdayAddXCO d;
    d.show();
    ASSERT_TRUE(ActivateWindow(d));
    Type(d.CmbName->lineEdit(), QStringLiteral("道路の荷重制限"));
    Type(d.EdtHoseiNsu, QStringLiteral("999999999999"));
    Click(d.BtnOK);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.EdtHoseiNsu->text(), QStringLiteral("999,999.99"));
    // The entry is built from the fields after the dialog has closed, so the shown text and the
    // stored text are checked separately. Both are the ten characters of 999,999.99.
    TCoRestday_List list;
    const TCoRestday_Item *item = d.StoreEntry(list, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Days, QStringLiteral("999,999.99"));
}

// With the kind fixed, a read-only edit takes the place of the combo box, and the only thing left
// to refuse is a missing value. No focus is checked, so the window is not activated.
TEST(RestdayAddTest, AFixedKindIsShownReadOnlyAndNotRequired)
{
    MessageScript messages;
    TFrmRestdayAddXCO d;
    d.SetKindName(QStringLiteral("荷揚げ設備による制約"));
    d.SetNameFixed(true);
    d.show();
    EXPECT_TRUE(d.EdtName->isVisible());
    EXPECT_FALSE(d.CmbName->isVisible());
    EXPECT_TRUE(d.EdtName->isReadOnly());
    Click(d.BtnOK);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("補正率または補正日数を入力してください。"));
    // The same dialog goes on after the refusal. A value that reads as zero counts as filled in;
    // it is two empty fields that are refused.
    Type(d.EdtHoseiRtu, QStringLiteral("abc"));
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), QDialog::Accepted) << "nonsense reads as 0, as every schedule value";
    EXPECT_EQ(d.Rate(), QStringLiteral("0.00"));
}

// Takes one dialog through three attempts: a range that is too wide, a day that does not exist,
// and a valid range over the new year. The message list is not cleared, so its size also proves
// that the last attempt added none.
TEST(HolidayAddTest, RangesAcrossTheNewYearPassTooWideOnesAreRefused)
{
    MessageScript messages;
    TFrmHolidayAddXCO d;
    d.show();
    ASSERT_TRUE(ActivateWindow(d));
    Type(d.CmbName->lineEdit(), QStringLiteral("年末年始休暇"));
    // The end comes before the start in the calendar, so the range wraps into the next year: April
    // 1 to March 31 covers a full year and is refused.
    Type(d.EdtMonthStt, QStringLiteral("4"));
    Type(d.EdtDayStt, QStringLiteral("1"));
    Type(d.EdtMonthEnd, QStringLiteral("3"));
    Type(d.EdtDayEnd, QStringLiteral("31"));
    Type(d.EdtYearStt, QStringLiteral("1850"));
    Type(d.EdtYearEnd, QStringLiteral("9999"));
    Click(d.BtnOK);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("日付の範囲が大きすぎます。"));
    EXPECT_EQ(QApplication::focusWidget(), d.EdtMonthStt);
    // The refused fields already show their tidied values: the month is padded to two digits and
    // the year 1850 is raised to 1900.
    EXPECT_EQ(d.EdtMonthStt->text(), QStringLiteral("04"));
    EXPECT_EQ(d.EdtYearStt->text(), QStringLiteral("1900"));

    Type(d.EdtMonthStt, QStringLiteral("12"));
    Type(d.EdtDayStt, QStringLiteral("99"));
    QTest::keyClick(d.EdtDayStt, Qt::Key_Tab);
    EXPECT_EQ(d.EdtDayStt->text(), QString()) << "no month has day 99";
    // The impossible day was emptied on leaving the field, so this attempt fails on a missing
    // start and not on the width of the range.
    Click(d.BtnOK);
    ASSERT_EQ(messages->shown.size(), 2u);
    EXPECT_EQ(messages->shown[1].text, QStringLiteral("期間 自を入力してください。"));
    EXPECT_EQ(QApplication::focusWidget(), d.EdtDayStt);

    // Typed without Type, since the refusal has put the focus in this field and it is empty.
    QTest::keyClicks(d.EdtDayStt, QStringLiteral("25"));
    Type(d.EdtMonthEnd, QStringLiteral("1"));
    Type(d.EdtDayEnd, QStringLiteral("5")); // left without Enter
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(messages->shown.size(), 2u);
    // December 25 to January 5 wraps as well but spans only 12 days. The inner parentheses keep
    // the commas between the braces from splitting the macro's arguments.
    EXPECT_EQ((std::array{d.StartMonth(), d.StartDay(), d.EndMonth(), d.EndDay()}),
              (std::array{12, 25, 1, 5}));
    EXPECT_EQ(d.StartYear(), 1900);
    EXPECT_EQ(d.EndYear(), 9999);
}

// Each test starts with one enabled entry in the caller's list, a rate of 1.50 without days, and
// the dialog already shown on it.
class RestdaySlctTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        caller.AddItem(QStringLiteral("道路の荷重制限"), QStringLiteral("1.50"), QString(), true);
        d.Setup(&caller);
        d.show();
    }
    // Adds through the entry dialog as a user would, with a kind and days.
    void AddByDialog(const QString &kind, const QString &days)
    {
        // The handler is set before PMInsClick, because that call runs the entry dialog modally
        // and returns only once the dialog has been closed.
        WhenModalShown<TFrmRestdayAddXCO>([=](TFrmRestdayAddXCO &entry) {
            EXPECT_TRUE(entry.ChkEnabled->isChecked()) << "a new entry starts enabled";
            Type(entry.CmbName->lineEdit(), kind);
            Type(entry.EdtHoseiNsu, days);
            Click(entry.BtnOK);
            // If OK was refused the dialog is still open. Rejecting it lets PMInsClick return, so
            // the test fails at its checks and does not hang.
            if (entry.isVisible())
                entry.reject();
        });
        d.PMInsClick();
    }

    // The dialog is given a pointer to this list, so the list is declared first and is destroyed
    // after the dialog.
    TCoRestday_List caller;
    TFrmRestdaySlctXCO d;
};

// Runs add, edit and delete in turn on one dialog and watches the sums, the selection and the
// enabled commands after each. The caller's list is compared before and after the cancel.
TEST_F(RestdaySlctTest, EntriesAreAddedChangedAndDeletedInTheWorkingListOnly)
{
    EXPECT_EQ(SelectedRow(d.ListView), -1);
    EXPECT_FALSE(d.PMEdit->isEnabled());
    EXPECT_EQ(d.DspHoseiRtu->text(), QStringLiteral("1.50"));
    EXPECT_EQ(d.DspHoseiNsu->text(), QString());

    AddByDialog(QStringLiteral("周辺に配慮した作業や搬出入時間の制限"), QStringLiteral("2.555"));
    EXPECT_EQ(d.WorkList().Count(), 2);
    // The new row is found through the selection, which moves to it, so the test does not depend
    // on where the list places it.
    const int added = SelectedRow(d.ListView);
    ASSERT_GE(added, 0);
    EXPECT_EQ(d.ListView->topLevelItem(added)->text(0),
              QStringLiteral("周辺に配慮した作業や搬出入時間の制限"));
    // 2.555 is cut to 2.55. The cell carries a trailing space that the sum field below the list
    // does not have.
    EXPECT_EQ(d.ListView->topLevelItem(added)->text(2), QStringLiteral("2.55 "));
    EXPECT_EQ(d.DspHoseiNsu->text(), QStringLiteral("2.55"));
    EXPECT_TRUE(d.PMDel->isEnabled());

    // Change the first entry: disable it, so the rate sum empties.
    const int first = d.WorkList()[0]->Name == QStringLiteral("道路の荷重制限") ? 0 : 1;
    // An index in the working list is used as a row number here, so both must keep the same order.
    SelectRow(d.ListView, first);
    WhenModalShown<TFrmRestdayAddXCO>([](TFrmRestdayAddXCO &entry) {
        EXPECT_EQ(entry.KindName(), QStringLiteral("道路の荷重制限"));
        EXPECT_EQ(entry.Rate(), QStringLiteral("1.50"));
        EXPECT_TRUE(entry.CmbName->isVisible()) << "the kind stays editable";
        entry.ChkEnabled->setChecked(false);
        Click(entry.BtnOK);
    });
    d.PMEditClick();
    // A disabled entry stays in the list but no longer counts in the sums, and its rate was the
    // only one.
    EXPECT_FALSE(d.WorkList()[first]->Enabled);
    EXPECT_EQ(d.DspHoseiRtu->text(), QString()) << "no enabled rate: empty, not 0.00";
    EXPECT_EQ(caller.Count(), 1);
    EXPECT_TRUE(caller[0]->Enabled) << "the caller's list is untouched before OK";

    SelectRow(d.ListView, 1);
    d.PMDelClick();
    EXPECT_EQ(SelectedRow(d.ListView), 0) << "deleting the last row selects the new last";
    d.PMDelClick();
    EXPECT_EQ(d.ListView->topLevelItemCount(), 0);
    EXPECT_EQ(SelectedRow(d.ListView), -1);
    EXPECT_FALSE(d.PMDel->isEnabled());

    d.reject();
    EXPECT_EQ(caller.Count(), 1) << "cancel leaves the caller's list as it was";
}

// The added entry has the same kind as the existing one. Both must arrive in the caller's list, so
// equal names are not merged.
TEST_F(RestdaySlctTest, OkCopiesTheWorkingListBack)
{
    AddByDialog(QStringLiteral("道路の荷重制限"), QStringLiteral("3"));
    d.ChkDefault->setChecked(true);
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.UseAsDefault());
    ASSERT_EQ(caller.Count(), 2);
    // The values are sorted because their order is not under test. The entry without a rate comes
    // first, since a slash sorts before the digit 1.
    QStringList values;
    for (int i = 0; i < caller.Count(); ++i)
        values << caller[i]->Name + u'/' + caller[i]->Rate + u'/' + caller[i]->Days;
    values.sort();
    EXPECT_EQ(values, (QStringList{QStringLiteral("道路の荷重制限//3.00"),
                                   QStringLiteral("道路の荷重制限/1.50/")}));
}

TEST(HolidaySlctTest, AnEntryTypedIntoTheDialogReachesTheListAndTheCaller)
{
    MessageScript messages;
    TCoHoliday_List caller;
    // The numbers are start month and day, end month and day, then first and last year, as the row
    // checked below shows them.
    caller.AddItem(QStringLiteral("夏季休暇"), 8, 13, 8, 15, 2016, 9999, true, true);
    TFrmHolidaySlctXCO d;
    d.Setup(&caller);
    d.show();
    EXPECT_EQ(Rows(d.ListView),
              (QStringList{QStringLiteral("08月13日～08月15日|夏季休暇|2016|9999|有効")}));

    WhenModalShown<TFrmHolidayAddXCO>([](TFrmHolidayAddXCO &entry) {
        entry.CmbName->setCurrentIndex(0); // 余裕日
        // February 29 is accepted here with 2028, a leap year, as both the first and the last
        // year.
        Type(entry.EdtMonthStt, QStringLiteral("2"));
        Type(entry.EdtDayStt, QStringLiteral("29"));
        Type(entry.EdtMonthEnd, QStringLiteral("2"));
        Type(entry.EdtDayEnd, QStringLiteral("29"));
        Type(entry.EdtYearStt, QStringLiteral("2028"));
        Type(entry.EdtYearEnd, QStringLiteral("2028"));
        Click(entry.BtnOK);
        if (entry.isVisible())
            entry.reject();
    });
    d.PMInsClick();
    EXPECT_TRUE(messages->shown.empty());
    ASSERT_EQ(d.WorkList().Count(), 2);
    const int row = SelectedRow(d.ListView);
    ASSERT_GE(row, 0);
    // A range of a single day is shown as one date, without the wave dash and the end.
    EXPECT_EQ(Rows(d.ListView).at(row), QStringLiteral("02月29日|余裕日|2028|2028|有効"));
    Click(d.BtnOK);
    ASSERT_EQ(caller.Count(), 2);
    const TCoHoliday_Item *added = caller.FindByName(QStringLiteral("余裕日"));
    ASSERT_NE(added, nullptr);
    // The key joins start, end, first year and last year with padded digits: 0229, 0229, 2028,
    // 2028.
    EXPECT_EQ(added->KeyText(), QStringLiteral("0229022920282028"));
}

// Escape in the remark dialog closes at once while the remark is as it was given; with a changed
// remark it asks, No keeps the dialog open with the text, Yes drops it.
TEST(RemarkDialogTest, EscapeAsksBeforeDroppingAChangedRemark)
{
    MessageScript messages;
    // Each row gives the typed text, the prepared answer and the outcome. In the first row the
    // answer is No and the dialog must close all the same, which shows that no question was asked.
    const struct
    {
        const char *typed; // null: nothing typed
        MsgAnswer answer;
        bool asked, closed;
    } cases[] = {
        {nullptr, MsgAnswer::No, false, true},
        {"変更案", MsgAnswer::No, true, false},
        {"変更案", MsgAnswer::Yes, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "nothing typed");
        TFrmCoBiko d;
        d.SetCoBiko(QStringLiteral("当初"));
        d.show();
        ASSERT_TRUE(ActivateWindow(d));
        if (c.typed)
            Type(d.InpBiko, QString::fromUtf8(c.typed));
        // One script serves all cases, so the messages of the previous case are dropped and its
        // answer, used or not, is replaced.
        messages->shown.clear();
        messages->answers = {c.answer};
        QTest::keyClick(d.InpBiko, Qt::Key_Escape);
        ASSERT_EQ(messages->shown.size(), c.asked ? 1u : 0u);
        if (c.asked)
            EXPECT_EQ(messages->shown[0].text,
                      QStringLiteral("摘要は変更されています。変更せずに閉じてよろしいですか？"));
        EXPECT_EQ(d.isVisible(), !c.closed);
        if (!c.closed)
            EXPECT_EQ(d.GetCoBiko(), QString::fromUtf8(c.typed));
        else
            EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

// Entry 0 of the list is the schedule being edited and entries 1 to 5 are the history slots, so
// row n of the dialog stands for entry n + 1.
class HistoryDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AddNew returns a position counted from 1, hence the minus one to index the entry it has
        // just made.
        for (int i = 0; i < 6; ++i)
            list[list.AddNew() - 1]->Number = i;
        list[0]->StartDate = QStringLiteral("20260401");
        list[0]->EndDate = QStringLiteral("20260930");
        list[0]->PeriodCount = 2;
    }
    // Answers the remark dialog with Remark (OK) or cancels it.
    static void AnswerRemark(const QString &expectedOld, const std::optional<QString> &remark)
    {
        // The handler runs after this function has returned, so it must hold copies. Capturing the
        // two reference parameters by reference would leave them dangling. A remark of nullopt
        // means cancel, which differs from an empty remark.
        WhenModalShown<TFrmCoBiko>([=](TFrmCoBiko &biko) {
            EXPECT_EQ(biko.GetCoBiko(), expectedOld);
            if (!remark) {
                Click(biko.BtnCancel);
                return;
            }
            Type(biko.InpBiko, *remark);
            Click(biko.BtnOK);
        });
    }

    TCoHisLst list;
    TFrmCoHisXCO d;
};

// Saves twice into the same empty slot, first with the remark cancelled and then with it given, so
// the first attempt must leave the slot unfilled.
TEST_F(HistoryDialogTest, ANewScheduleShowsFiveEmptySlotsAndSavesIntoOneWithoutAsking)
{
    MessageScript messages;
    d.Setup(&list, TFrmCoHisXCO::Save);
    d.show();
    // The length counts both end days: April 1 to September 30 is 183 days.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("履歴保存"));
    EXPECT_EQ(d.LblPlan->text(),
              QStringLiteral("編集中の工期：2026年04月01日 ～ 2026年09月30日 (183日)"));
    const QStringList rows = Rows(d.LstHistory);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringLiteral("   1|<履歴データはありません>|"));
    EXPECT_EQ(rows[4], QStringLiteral("   5|<履歴データはありません>|"));
    // Row 1 is entry 2 of the list, the one checked from here on.
    SelectRow(d.LstHistory, 1);
    EXPECT_FALSE(d.EditButtom->isEnabled()) << "an empty slot has no remark to edit";

    AnswerRemark(QString(), std::nullopt);
    Click(d.OkButton);
    EXPECT_TRUE(d.isVisible()) << "a cancelled remark keeps the dialog open";
    EXPECT_FALSE(list[2]->Present);

    AnswerRemark(QString(), QStringLiteral("当初"));
    Click(d.OkButton);
    EXPECT_TRUE(messages->shown.empty()) << "no question for an empty slot";
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ChosenIndex(), 2);
    EXPECT_TRUE(list[2]->Present);
    EXPECT_EQ(list[2]->Remarks, QStringLiteral("当初"));
    // The period count and the end date were set on entry 0 only, so finding them here proves that
    // the current schedule was copied into the slot.
    EXPECT_EQ(list[2]->PeriodCount, 2);
    EXPECT_EQ(list[2]->EndDate, QStringLiteral("20260930"));
}

// The filled slot gets an earlier start than the current schedule. Its text, 365 + 183 = 548 days,
// then shows that the question names the old contents and not the new ones.
TEST_F(HistoryDialogTest, ReplacingAFilledSlotIsAskedAndARemarkEditOutlivesCancel)
{
    FillHistorySlot(list, 3, QStringLiteral("古い"));
    list[3]->StartDate = QStringLiteral("20250401");
    MessageScript messages;
    d.Setup(&list, TFrmCoHisXCO::Save);
    d.show();
    SelectRow(d.LstHistory, 2);
    // The answer must be ready before the click. No remark handler is set, because No ends the
    // attempt before a remark is asked for.
    messages->answers = {MsgAnswer::No};
    Click(d.OkButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(
        messages->shown[0].text,
        QStringLiteral("既存の「2025年04月01日 ～ 2026年09月30日 (548日)」を置き換えますか？"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ChosenIndex(), -1);

    ASSERT_TRUE(d.EditButtom->isEnabled());
    AnswerRemark(QStringLiteral("古い"), QStringLiteral("見直し前"));
    // The edit goes straight into the list entry, unlike the save, which is why cancelling the
    // dialog does not take it back.
    Click(d.EditButtom);
    EXPECT_EQ(Rows(d.LstHistory).at(2),
              QStringLiteral("   3|2025年04月01日 ～ 2026年09月30日 (548日)|見直し前"));
    Click(d.CancelButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(list[3]->Remarks, QStringLiteral("見直し前")) << "the remark is kept after cancel";
    EXPECT_EQ(list[3]->StartDate, QStringLiteral("20250401"));
}

// Open without a selection must leave the dialog as it is. The last row, 4, then gives index 5,
// counted past the current schedule at 0.
TEST_F(HistoryDialogTest, OpeningChoosesTheSlotOfTheRow)
{
    d.Setup(&list, TFrmCoHisXCO::Open);
    d.show();
    EXPECT_EQ(d.OkButton->text(), QStringLiteral("開　く"));
    Click(d.OkButton);
    EXPECT_TRUE(d.isVisible()) << "nothing selected, nothing chosen";
    SelectRow(d.LstHistory, 4);
    Click(d.OkButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ChosenIndex(), 5);
}

} // namespace
