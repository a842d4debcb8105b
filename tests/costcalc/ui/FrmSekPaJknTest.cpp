// The calculation-condition dialogs and the shift schedule driven with the mouse and keys over a
// small work: what each click enables, what OK refuses and writes, the read-only look of an
// updated node, and the time fields and checks of the schedule.
#include "costcalc/ui/FrmSekPaJkn.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "../ConditionsFixture.h"
#include "GuiWait.h"
#include "TypeField.h"
#include "controls/ui/EditUpDown.h"
#include "costcalc/ui/FrmSekSekouSch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zq;
using namespace zqtest;

namespace {

// Drives the calculation-condition dialogs over a small stored work and the shift schedule over a
// list in memory. The first fixture writes conditions and sheet lines before it loads them, then
// the tests click, press OK and read the stored texts back. The schedule can be opened from the
// condition dialog, where its result goes through the model before the outer OK stores it, or
// alone, where OK writes into the test's own list. Refusals are collected as messages, and the
// tests check that nothing was changed by them.
void Click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

class FrmSekPaJknTest : public ConditionsWorkTest
{
protected:
    void SetUp() override
    {
        ConditionsWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildWork(work);
        // Node 8 starts with rule 01, shift code 2, a rate of 4 and one schedule row for each of
        // two groups.
        SetTreeText(8, ConditionsBlock({{"%st_roumuhoseikbn", "01,2"},
                                        {"%st_roumuhoseirtu", "4"},
                                        {"%st_roumusch", "1,1,2,2,2230,0500"},
                                        {"%st_roumusch", "2,1,3,1,0800,1700"}}));
        // Sheet 95 has a root line and two lines whose codes differ, so the tests can see which
        // corrections reach which line.
        Sheet(work, 95, 9, skPriceBreakdown, "代価", 2);
        Line(501, 0, 0, 0, 95, "");
        Line(502, 1, 501, 0, 95, "Z1001");
        Line(503, 1, 501, 1, 95, "M2002");
        // Loading comes last so that it picks up everything written above.
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    // Waits until the window is active and not merely exposed, because the key presses and focus
    // changes in these tests need it.
    bool Show(QDialog &d)
    {
        d.show();
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d, 30000);
    }
};

TEST_P(FrmSekPaJknTest, AStoredScheduleRuleIsShownEnabledByTheLabourBoxAndWrittenBackWithRateZero)
{
    TFrmSekPaJkn2 d;
    d.Setup(disp, Node(8));
    ASSERT_TRUE(Show(d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("計算条件の設定"));
    // The boxes start unchecked even though a rule is stored; the rule is displayed but stays
    // disabled until the labour box is checked.
    for (QCheckBox *c : {d.ChkRoumuHosei, d.ChkZairyoHosei, d.ChkBugakariHosei})
        EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(d.CmbRoumuHosei_Rule->currentText().startsWith(QStringLiteral("01:")));
    EXPECT_FALSE(d.CmbRoumuHosei_Rule->isEnabled());
    EXPECT_FALSE(d.BtnRoumuSch->isEnabled());
    EXPECT_EQ(d.EudRoumuHosei1->Text(), QStringLiteral("4.00"));

    // Rule 01 works with the schedule, so checking the box opens the schedule button but neither
    // of the rate fields.
    Click(d.ChkRoumuHosei);
    EXPECT_TRUE(d.CmbRoumuHosei_Rule->isEnabled());
    EXPECT_TRUE(d.BtnRoumuSch->isEnabled());
    EXPECT_FALSE(d.EudRoumuHosei1->Enabled());
    EXPECT_FALSE(d.EudRoumuHosei2->Enabled());
    EXPECT_FALSE(d.EudZairyoHosei->Enabled());
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // OK on node 8 also reaches nodes 9 and 13, which receive the same rule and schedule.
    for (qint32 no : {8, 9, 13}) {
        SCOPED_TRACE(no);
        EXPECT_EQ(ConditionOf(TreeText(no), "%st_roumuhoseikbn"), QStringLiteral("01,2"));
        // The stored rate of 4 is replaced by 0, since rule 01 takes no rate.
        EXPECT_EQ(ConditionOf(TreeText(no), "%st_roumuhoseirtu"), QStringLiteral("0"));
        EXPECT_EQ(ScheduleOf(TreeText(no)), (QStringList{QStringLiteral("1,1,2,2,2230,0500"),
                                                         QStringLiteral("2,1,3,1,0800,1700")}));
    }
    // The machine line takes no labour rule; the root line is left alone.
    EXPECT_EQ(ConditionOf(LineText(503), "%st_roumuhoseikbn"), QString());
    EXPECT_EQ(LineText(501), QString());

    // The next rules switch the rate fields by their flags.
    TFrmSekPaJkn2 again;
    again.Setup(disp, Node(8));
    ASSERT_TRUE(Show(again));
    Click(again.ChkRoumuHosei);
    again.CmbRoumuHosei_Rule->setFocus();
    // Each Down key moves one rule on from 01, so these rows have to keep the order of the combo
    // box, where 10 follows directly after 06.
    const struct
    {
        const char *prefix;
        bool rate1, rate2, schedule;
    } rules[] = {{"02:", true, true, false},  {"03:", true, true, false},
                 {"04:", true, false, false}, {"05:", true, false, false},
                 {"06:", true, true, false},  {"10:", false, false, false}};
    for (const auto &r : rules) {
        QTest::keyClick(again.CmbRoumuHosei_Rule, Qt::Key_Down);
        SCOPED_TRACE(r.prefix);
        EXPECT_TRUE(again.CmbRoumuHosei_Rule->currentText().startsWith(QLatin1String(r.prefix)));
        EXPECT_EQ(again.EudRoumuHosei1->Enabled(), r.rate1);
        EXPECT_EQ(again.LblRoumuHosei1->isEnabled(), r.rate1);
        EXPECT_EQ(again.EudRoumuHosei2->Enabled(), r.rate2);
        EXPECT_EQ(again.BtnRoumuSch->isEnabled(), r.schedule);
    }
}

TEST_P(FrmSekPaJknTest, OkShowsTheFirstRefusalAndStaysThenWritesEachLineByItsCode)
{
    TFrmSekPaJkn2 d;
    d.Setup(disp, Node(8));
    ASSERT_TRUE(Show(d));
    // A copy of the stored work, against which each refused OK is compared.
    const QStringList before = Dump(work);
    Click(d.ChkZairyoHosei);
    Type(d.EudZairyoHosei, QStringLiteral("0"));
    Click(d.ChkBugakariHosei);
    // The steps build on each other: each one settles the previous refusal and so brings up the
    // next. Their order is therefore the order in which the dialog checks its fields.
    const struct
    {
        std::function<void()> step;
        const char *refusal;
    } steps[] = {
        {[] {}, "材料単価補正「補正係数」を設定してください。"},
        {[&] { Type(d.EudZairyoHosei, QStringLiteral("0.98")); },
         "歩掛補正の対象区分を設定してください。"},
        {[&] {
             Click(d.ChkBugakariHosei_M);
             Type(d.EudBugakariHosei, QStringLiteral("0"));
         },
         "歩掛補正「補正係数」を設定してください。"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.refusal);
        s.step();
        // Cleared for each step, so the single message expected below belongs to this click.
        script->shown.clear();
        Click(d.BtnOK);
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text, QString::fromUtf8(s.refusal));
        EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(script->shown[0].kind, MsgKind::Warning);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.BtnOK->isEnabled());
        EXPECT_EQ(Changed(before), QStringList());
    }
    Type(d.EudBugakariHosei, QStringLiteral("1.05"));
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_zairyohoseikeisu"), QStringLiteral("0.98"));
    // The coefficient 1.05 is stored as the percentage above 1, (1.05 - 1) × 100 = 5, while the
    // material coefficient 0.98 is stored as typed.
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_bugakarihoseirtu"), QStringLiteral("5"));
    // Only the M box was checked, which sets the third of the four places.
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_bugakarihoseikbn"), QStringLiteral("0010"));
    // The labour box was not checked: the stored rule stays.
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_roumuhoseikbn"), QStringLiteral("01,2"));
    // The material line Z1001 takes the material coefficient and not the 歩掛 rate; for the machine
    // line M2002 it is the other way round.
    EXPECT_EQ(ConditionOf(LineText(502), "%st_zairyohoseikeisu"), QStringLiteral("0.98"));
    EXPECT_EQ(ConditionOf(LineText(502), "%st_bugakarihoseirtu"), QString());
    EXPECT_EQ(ConditionOf(LineText(503), "%st_zairyohoseikeisu"), QString());
    EXPECT_EQ(ConditionOf(LineText(503), "%st_bugakarihoseirtu"), QStringLiteral("5"));
}

TEST_P(FrmSekPaJknTest, TheScheduleButtonEditsTheListThatOkWrites)
{
    TFrmSekPaJkn2 d;
    d.Setup(disp, Node(8));
    ASSERT_TRUE(Show(d));
    Click(d.ChkRoumuHosei);
    // Shows that the schedule really opened; without it, a handler that never ran would go
    // unnoticed here.
    bool seen = false;
    WhenModalShown<TFrmSekSekouSch>([&](TFrmSekSekouSch &s) {
        seen = true;
        // Down to 交替制なし: group 2's row is dropped.
        s.CmbRShift->setCurrentIndex(0);
        Click(s.BtnOK);
    });
    Click(d.BtnRoumuSch);
    EXPECT_TRUE(seen);
    // The inner OK has changed the dialog's model. The outer OK then stores rule 01 with shift
    // code 1 and the one remaining row.
    EXPECT_EQ(d.Model().Shifts().ShiftCode, QStringLiteral("1"));
    Click(d.BtnOK);
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_roumuhoseikbn"), QStringLiteral("01,1"));
    EXPECT_EQ(ScheduleOf(TreeText(8)), QStringList{QStringLiteral("1,1,2,2,2230,0500")});
}

TEST_P(FrmSekPaJknTest, AnUpdatedNodeOfARevisionShowsItsValuesWithoutOk)
{
    // The revision is set before Setup, which decides from it whether the node can be edited.
    SetRevision(1);
    SetTreeText(6, ConditionsBlock({{"%st_zairyohoseikeisu", "1.2"}}));
    TFrmSekPaJkn2 d;
    d.Setup(disp, Node(6));
    ASSERT_TRUE(Show(d));
    EXPECT_FALSE(d.BtnOK->isVisible());
    EXPECT_TRUE(d.BtnCancel->isVisible());
    // The stored 1.2 is displayed with three decimals.
    EXPECT_EQ(d.EudZairyoHosei->Text(), QStringLiteral("1.200"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             d.ChkRoumuHosei, d.ChkZairyoHosei, d.ChkBugakariHosei, d.CmbRoumuHosei_Rule,
             d.BtnRoumuSch, d.ChkBugakariHosei_Q, d.EudZairyoHosei, d.PnlZairyoHosei})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    Click(d.BtnCancel);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    // The same node before the revision is editable.
    SetRevision(0);
    TFrmSekPaJkn plain(false);
    plain.Setup(disp, Node(6));
    // This dialog is never shown, so isVisible would be false for every button; isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(plain.BtnOK->isHidden());
    EXPECT_TRUE(plain.ChkRoumuHosei->isEnabled());
}

TEST_P(FrmSekPaJknTest, ThePlainDialogWritesTheCheckedValueToEveryLineWhateverItsCode)
{
    // The flag swaps two panels: false offers the material correction and hides the 歩掛 one, true
    // does the reverse.
    for (bool qzq : {false, true}) {
        TFrmSekPaJkn d(qzq);
        d.Setup(disp, Node(8));
        EXPECT_EQ(d.PnlZairyoHosei->isHidden(), qzq);
        EXPECT_EQ(d.PnlBugakariHosei->isHidden(), !qzq);
    }
    TFrmSekPaJkn d(false);
    d.Setup(disp, Node(8));
    ASSERT_TRUE(Show(d));
    EXPECT_FALSE(d.EudIkkatuWarimashi->Enabled());
    Click(d.ChkRoumuHosei);
    EXPECT_TRUE(d.EudIkkatuWarimashi->Enabled());
    EXPECT_FALSE(d.EudZairyoHosei->Enabled());
    Type(d.EudIkkatuWarimashi, QStringLiteral("6.5"));
    // The field pads the value to two decimals, but the stored text further down is 6.5.
    EXPECT_EQ(d.EudIkkatuWarimashi->Text(), QStringLiteral("6.50"));
    // Enter moves on instead of pressing a button.
    d.EudIkkatuWarimashi->Edit()->setFocus();
    // In a plain QDialog, Enter would press the default button and could close the dialog.
    QTest::keyClick(d.EudIkkatuWarimashi->Edit(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    Click(d.BtnOK);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    for (const QString &text : {TreeText(8), TreeText(10), LineText(502), LineText(503)})
        EXPECT_EQ(ConditionOf(text, "%st_roumuhoseirtu"), QStringLiteral("6.5"));
    // The rate was rewritten, but the rule stored earlier stays as it was.
    EXPECT_EQ(ConditionOf(TreeText(8), "%st_roumuhoseikbn"), QStringLiteral("01,2"));
}

ZQ_DB_TEST_SUITE(FrmSekPaJknTest);

// ---------------------------------------------------------------- the shift schedule

class FrmSekSekouSchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.ShiftCode = QStringLiteral("1");
        TRShift_DItem *item = list.NewItem();
        item->Group = 1;
        item->Row = 1;
        // The text holds group, row, labour code, night code, start and end time; group and row
        // repeat the two fields set above.
        item->Text = QStringLiteral("1,1,2,2,2230,0500");
        dialog.Setup(list);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    }
    // The dialog hands out its rows as const, so the cast is needed to operate their controls.
    // Find's result is used unchecked: group must be 1 to 3 and row 1 to 4.
    TRShiftRowControls &Row(int group, int row)
    {
        return *const_cast<TRShift_FList &>(dialog.Rows()).Find(group, row)->Controls;
    }
    // Chooses by code and not by position. Each entry carries a pointer to its parameter item; a
    // code that is not found leaves the choice as it was.
    static void Choose(QComboBox *combo, const QString &code)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (static_cast<TRParam_Item *>(combo->itemData(i).value<void *>())->Code == code)
                combo->setCurrentIndex(i);
    }
    // The times are start hour, start minute, end hour and end minute, in the order of the fields
    // below. SetText fills the fields without any typing.
    void Fill(int group, int row, const char *labour, const char *night,
              std::array<const char *, 4> times)
    {
        TRShiftRowControls &r = Row(group, row);
        Choose(r.Jkn, QString::fromLatin1(labour));
        Choose(r.Ext, QString::fromLatin1(night));
        TEditUpDown *fields[] = {r.Sth, r.Stm, r.Eth, r.Etm};
        for (int i = 0; i < 4; ++i)
            fields[i]->SetText(QString::fromLatin1(times[size_t(i)]));
    }
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list[i]->Text;
        return out;
    }

    MessageScript script;
    // Declared before the dialog, which works on this list, so that the list is destroyed after
    // it.
    TRShift_DList list;
    TFrmSekSekouSch dialog;
};

TEST_F(FrmSekSekouSchTest, TheListLoadsIntoItsRowsAndOnlyGroupsUpToTheSystemAreOpen)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("施工時間帯の設定"));
    // Three groups of four rows exist from the start, whatever the shift system; the system only
    // decides which groups are enabled.
    EXPECT_EQ(dialog.Rows().Count(), 12);
    EXPECT_EQ(dialog.CmbRShift->currentText(), QStringLiteral("交替制なし"));
    TRShiftRowControls &r = Row(1, 1);
    EXPECT_EQ(r.Jkn->currentText(), QStringLiteral("所定労働時間"));
    EXPECT_EQ(r.Ext->currentText(), QStringLiteral("深夜割増"));
    EXPECT_EQ(r.Sth->Text() + r.Stm->Text() + r.Eth->Text() + r.Etm->Text(),
              QStringLiteral("22300500"));
    // A row without a stored entry has no choice and empty times, which differs from a row set to
    // 00.
    EXPECT_EQ(Row(1, 2).Jkn->currentIndex(), -1);
    EXPECT_EQ(Row(1, 2).Sth->Text(), QString());
    EXPECT_TRUE(dialog.GrpRShift[0]->isEnabled());
    EXPECT_FALSE(dialog.GrpRShift[1]->isEnabled());
    dialog.CmbRShift->setFocus();
    // One step down gives two shifts, which opens the second group and leaves the third closed.
    QTest::keyClick(dialog.CmbRShift, Qt::Key_Down);
    EXPECT_EQ(dialog.CmbRShift->currentText(), QStringLiteral("２交替"));
    EXPECT_TRUE(dialog.GrpRShift[1]->isEnabled());
    EXPECT_FALSE(dialog.GrpRShift[2]->isEnabled());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FrmSekSekouSch"));
    EXPECT_EQ(Row(2, 3).Jkn->objectName(), QStringLiteral("CmbRJkn2_3"));
    EXPECT_EQ(Row(3, 4).Etm->objectName(), QStringLiteral("EdtREtm3_4"));
}

TEST_F(FrmSekSekouSchTest, TimeFieldsKeepHalfHoursAndHoursOfTheDay)
{
    TRShiftRowControls &r = Row(1, 2);
    // Minutes drop to the half hour at or below them, 45 to 30 and 10 to 00. Hours are held
    // between 00 and 23 and padded to two digits, so 25 gives 23 and 7 gives 07. An empty field
    // stays empty.
    const struct
    {
        bool hour;
        const char *typed, *shown;
    } cases[] = {{false, "45", "30"}, {false, "10", "00"}, {false, "30", "30"}, {true, "25", "23"},
                 {true, "-3", "00"},  {true, "7", "07"},   {true, "", ""},      {false, "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        TEditUpDown *field = c.hour ? r.Sth : r.Stm;
        Type(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->Text(), QString::fromLatin1(c.shown));
    }
    // The decrease arrow of an empty field starts from 00.
    r.Eth->SetText(QString());
    QTest::mouseClick(r.Eth->DownButton(), Qt::LeftButton);
    EXPECT_EQ(r.Eth->Text(), QStringLiteral("00"));
}

TEST_F(FrmSekSekouSchTest, OkNeedsARowInEveryGroupAndStoresOnlyThoseOfTheSystem)
{
    dialog.CmbRShift->setCurrentIndex(1); // ２交替
    // Group 3 is filled although two shifts have only two groups: it does not make up for the
    // missing group 2, and its row is not stored.
    Fill(3, 1, "0", "0", {"08", "00", "12", "00"});
    Click(dialog.BtnOK);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("２の組を設定してください。"));
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_TRUE(dialog.isVisible());
    // A refused OK leaves the caller's list as it was, both the shift code and the rows.
    EXPECT_EQ(list.ShiftCode, QStringLiteral("1"));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("1,1,2,2,2230,0500")});

    // A row without all four times does not count; the empty entry is a choice.
    Fill(2, 4, "5", "1", {"08", "00", "17", ""});
    Fill(2, 2, "", "1", {"08", "00", "17", "30"});
    Click(dialog.BtnOK);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(list.ShiftCode, QStringLiteral("2"));
    // Row 4 of group 2 lacks its end minute and is left out. In row 2 the empty labour choice
    // leaves the third place blank, giving "2,2,,1,0800,1730".
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("1,1,2,2,2230,0500"),
                                    QStringLiteral("2,2,,1,0800,1730")}));
}

} // namespace
