// The period adjustment dialog driven by keys: a count typed and not left splits the marked
// periods on 変更, and a split into periods of less than half a day is refused.
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "foundation/LibNumber.h"
#include "foundation/TreeRecords.h"
#include "schedule/ui/FrmCoDtEdt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// One task with three periods, of which the first two are marked. The tests open the dialog on it,
// type as a user would and then look at the task's own period list, which the dialog changes on
// 変更.
class CoDtEdtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The count is set outside the fixture's own data, so TearDown puts it back to 1 for the
        // tests that follow.
        SetSchedulePeriodCount(3);
        node = NewTrObj(4);
        node->TrNam = QStringLiteral("掘削工");
        node->TrTani = QStringLiteral("m3");
        task = tasks.AddNew(true);
        task->InUse = 1;
        task->TaskNo = 10;
        // The task gets a plain pointer; the fixture keeps the record.
        task->Node = node.get();
        // The end day is included: 5 + 4 - 1 = 8, 11 + 6 - 1 = 16 and 20 + 2 - 1 = 21. Keep the
        // three values in step when changing one.
        Period(1, "5", "4", "8");
        Period(2, "11", "6", "16");
        Period(3, "20", "2", "21", 0);
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    void Period(int number, const char *start, const char *days, const char *end, quint8 mark = 1)
    {
        TDtObj &p = *task->Sets[vsKonkai].Periods->FindPeriod(number, true);
        p.Start = QString::fromLatin1(start);
        p.Days = QString::fromLatin1(days);
        p.End = QString::fromLatin1(end);
        p.Crews = QStringLiteral("1");
        p.Selection = mark;
    }
    // False also when Setup finds nothing to adjust; the dialog is then not shown. The window has
    // to be active for the typed keys and the focus to work.
    bool Open(TFrmCoDtEdt &d)
    {
        if (!d.Setup(MakeScheduleMode(0, 0), info, &holidays, &restdays, 2, task, &tasks))
            return false;
        d.show();
        return ActivateWindow(d);
    }
    // Replaces the whole text and leaves the focus in the field, so the caller decides how the
    // field is left.
    static void Type(QLineEdit *field, const char *text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }

    // Declared before the task list, so it is destroyed after the tasks that point to it.
    std::unique_ptr<TTrObj> node;
    TSlList tasks;
    TSlObj *task = nullptr;
    TCoScheduleInfo info;
    TCoHoliday_List holidays;
    TCoRestday_List restdays;
};

TEST_F(CoDtEdtTest, ACountTypedWithoutLeavingTheFieldSplitsTheMarkedPeriods)
{
    MessageScript messages;
    TFrmCoDtEdt d;
    ASSERT_TRUE(Open(d));
    EXPECT_EQ(d.EdtMySaib->text(), QStringLiteral("掘削工"));
    // Sums the marked periods only, 4 + 6 = 10.
    EXPECT_EQ(d.EdtMDay->text(), QStringLiteral("10"));
    EXPECT_EQ(d.EdtMCnt->text(), QStringLiteral("2"));
    // The interval is the next start less the previous end, 11 - 8 = 3, not the two free days
    // between them.
    EXPECT_EQ(d.EdtMItv->text(), QStringLiteral("3"));
    EXPECT_EQ(d.EdtMyDtRange->text(), QStringLiteral("期間1～2 [5日～16日]"));
    EXPECT_TRUE(d.EdtMUky->isReadOnly());

    Type(d.EdtMCnt, "4");
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TDspDtList &periods = *task->Sets[vsKonkai].Periods;
    // Four new periods replace the two marked ones and the unmarked one follows: 4 + 1 = 5. Each
    // new one has 10 / 4 = 2.5 days.
    ASSERT_EQ(periods.Count(), 5);
    EXPECT_EQ(periods.GetItem(0)->Days, QStringLiteral("2.5"));
    EXPECT_EQ(periods.GetItem(4)->Start, QStringLiteral("20")) << "the unmarked period stays, as 5";
}

TEST_F(CoDtEdtTest, NonsenseAndTooManyPeriodsAreHeldOrRefused)
{
    MessageScript messages;
    TFrmCoDtEdt d;
    ASSERT_TRUE(Open(d));
    // The limit is applied when Tab leaves the field.
    Type(d.EdtMDay, "99999999");
    QTest::keyClick(d.EdtMDay, Qt::Key_Tab);
    EXPECT_EQ(d.EdtMDay->text(), QStringLiteral("9999.99")) << "the largest days";
    Type(d.EdtMPty, "abc");
    QTest::keyClick(d.EdtMPty, Qt::Key_Tab);
    EXPECT_EQ(d.EdtMPty->text(), QStringLiteral("1"));
    Type(d.EdtMDay, "3");
    // 3 / 7 is about 0.43 days a period, below the 0.5 demanded.
    Type(d.EdtMCnt, "7");
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("１期間当りの日数は0.5以上となるように調整してください。"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(task->Sets[vsKonkai].Periods->Count(), 3) << "nothing changed";
}

TEST_F(CoDtEdtTest, NothingMarkedNothingToAdjust)
{
    // Period 3 is unmarked already; clearing the others leaves Setup nothing to work on, so it
    // returns false.
    for (int i = 0; i < task->Sets[vsKonkai].Periods->Count(); ++i)
        task->Sets[vsKonkai].Periods->GetItem(i)->Selection = 0;
    TFrmCoDtEdt d;
    EXPECT_FALSE(d.Setup(MakeScheduleMode(0, 0), info, &holidays, &restdays, 2, task, &tasks));
}

// A split whose last period would end past day 9999 (the day fields' four digits) is refused:
// 9999 periods 9999 days apart made a schedule of 270,000 years, and its bar chart more columns
// than memory holds. The same periods closer together are taken.
TEST_F(CoDtEdtTest, ASplitEndingPastTheLastDayIsRefused)
{
    MessageScript messages;
    TFrmCoDtEdt d;
    ASSERT_TRUE(Open(d));
    // 1000 / 100 gives periods of 10 days. With an interval of 100 each starts 109 days after the
    // one before, so from day 5 the last ends at roughly day 10800.
    Type(d.EdtMDay, "1000");
    Type(d.EdtMCnt, "100");
    Type(d.EdtMItv, "100");
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    const QString &word = messages->shown[0].text;
    EXPECT_TRUE(word.startsWith(QStringLiteral("分割後の期間は")) &&
                word.endsWith(QStringLiteral("日目まで続き、9999日目を超えます。"
                                             "期間数、日数または日数間隔を見直してください。")))
        << word.toStdString();
    // The fixed opening is 7 characters long; the digits between it and the next 日 are the end
    // day.
    EXPECT_GT(word.mid(7).section(u'日', 0, 0).toInt(), 9999) << word.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(task->Sets[vsKonkai].Periods->Count(), 3) << "nothing changed";

    messages->shown.clear();
    // The refused dialog still holds the 1000 days and 100 periods, so only the interval changes.
    // The step falls to 89 days and the last end to roughly day 8800.
    Type(d.EdtMItv, "80");
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TDspDtList &periods = *task->Sets[vsKonkai].Periods;
    // The 100 new periods and the unmarked one.
    ASSERT_EQ(periods.Count(), 101);
    EXPECT_EQ(periods.GetItem(0)->Days, QStringLiteral("10"));
    EXPECT_LE(StrToIntSafe(d.EdtMyEnd->text().remove(u'日')), 9999);
}

} // namespace
