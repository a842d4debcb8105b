// The link dialogs of a period driven offscreen: the predecessor choice with its refusals, and
// the link settings greyed without links, taking a predecessor, moving the start with the link
// point and working out the added days from a typed end date.
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "schedule/ui/FrmCoLnkXCO.h"
#include "schedule/ui/FrmCoTreeXCO.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

const TCoScheduleMode kPlan = MakeScheduleMode(0, 0);

// 道路土工 > 掘削工 > 掘削 (task 10), 盛土 (task 20) and 運搬 (no quantity input, no task).
class CoLinkDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSchedulePeriodCount(2);
        Node(nullptr, 0, 0, "工事");
        Node(nodes[0].get(), 2, 1, "道路土工");
        Node(nodes[1].get(), 3, 2, "掘削工");
        Task(Node(nodes[2].get(), 4, 10, "掘削"));
        Task(Node(nodes[2].get(), 4, 20, "盛土"));
        Node(nodes[2].get(), 4, 30, "運搬")->Rec->TrSryInp = false;
        Period(10, 1, "1", "4", "4");
        Period(20, 1, "1", "2", "2");
        Period(20, 2, "", "", "");
        info.PeriodStart = QDate(2024, 4, 1);
    }
    void TearDown() override { SetSchedulePeriodCount(1); }
    TCoNode *Node(TCoNode *parent, int level, qint32 no, const char *name)
    {
        auto n = std::make_unique<TCoNode>();
        n->Rec = NewTrObj(qint16(level));
        n->Rec->TrNo = no;
        n->Rec->TrNam = QString::fromUtf8(name);
        n->Parent = parent;
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    void Task(TCoNode *node)
    {
        TSlObj *t = tasks.AddNew(true);
        t->Node = node->Rec.get();
        t->InUse = 1;
        t->TaskNo = node->Rec->TrNo;
    }
    void Period(qint32 task, int n, const char *start, const char *days, const char *end)
    {
        TDtObj &p = *tasks.FindByKey(task)->Sets[vsKonkai].Periods->FindPeriod(n, true);
        p.Start = QString::fromLatin1(start);
        p.Days = QString::fromLatin1(days);
        p.End = QString::fromLatin1(end);
        p.Crews = QStringLiteral("1");
    }
    TDtObj &P(qint32 task, int n)
    {
        return *tasks.FindByKey(task)->Sets[vsKonkai].Periods->FindPeriod(n, false);
    }
    // The dialog of the first period of task 10, shown.
    bool Show(TFrmCoLnkXCO &d)
    {
        if (!d.Setup(kPlan, &nodes, &holidays, &restdays, &P(10, 1), tasks.FindByKey(10), &tasks,
                     info))
            return false;
        d.show();
        return ActivateWindow(d);
    }
    // Text typed over a field's text, then Tab.
    static void Type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    static void Choose(TFrmCoTreeXCO &d, const QString &node, int row)
    {
        const auto found = d.VstDisp->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        d.VstDisp->setCurrentItem(found[0]);
        d.ALstDisp->setCurrentRow(row);
    }

    std::vector<std::unique_ptr<TCoNode>> nodes;
    TSlList tasks;
    TCoScheduleInfo info;
    TCoHoliday_List holidays;
    TCoRestday_List restdays;
};

TEST_F(CoLinkDialogsTest, ThePredecessorChoiceRefusesItselfRepeatsAndAsksAboutUnscheduled)
{
    MessageScript messages;
    TPaList links;
    links.AddLink(10, 1);
    TPaItem result{1, 99, 99};
    TFrmCoTreeXCO d;
    d.Setup(kPlan, &nodes, &result, &links, &P(20, 1), tasks.FindByKey(20), &tasks);
    EXPECT_EQ(result.InUse, 0) << "cleared by the set-up";
    QStringList shown;
    for (QTreeWidgetItemIterator it(d.VstDisp); *it; ++it)
        shown << (*it)->text(0);
    EXPECT_EQ(shown, QStringList({"道路土工", "掘削工", "掘削", "盛土"}));
    // The edited task is current: its periods, nothing chosen yet.
    ASSERT_EQ(d.ALstDisp->count(), 2);
    EXPECT_EQ(d.ALstDisp->item(0)->text(), QStringLiteral("期間1 [1日～2日]"));
    EXPECT_EQ(d.ALstDisp->item(1)->text(), QStringLiteral("期間2"));
    EXPECT_FALSE(d.BtnOK->isEnabled());

    const struct
    {
        const char *node;
        int row;
        const char *message;
    } refusals[] = {{"盛土", 0, "他の期間を選択してください。"},
                    {"掘削", 0, "その項目は既に選択されています。"}};
    for (const auto &r : refusals) {
        messages->shown.clear();
        ASSERT_NO_FATAL_FAILURE(Choose(d, QString::fromUtf8(r.node), r.row));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        ASSERT_EQ(messages->shown.size(), 1u) << r.message;
        EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(r.message));
    }
    // An unscheduled period is asked about; No keeps the dialog open with nothing chosen.
    messages->shown.clear();
    messages->answers = {MsgAnswer::No};
    ASSERT_NO_FATAL_FAILURE(Choose(d, QStringLiteral("盛土"), 1));
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(result.InUse, 0);

    links.Clear();
    ASSERT_NO_FATAL_FAILURE(Choose(d, QStringLiteral("掘削"), 0));
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(result.InUse, 1);
    EXPECT_EQ(result.TaskNo, 10);
    EXPECT_EQ(result.PeriodNo, 1);
    EXPECT_EQ(links.Count(), 0) << "the caller adds the link";
}

TEST_F(CoLinkDialogsTest, ALinkTakenThroughTheTreeDialogMovesTheStart)
{
    MessageScript messages;
    TDtObj &edited = P(20, 1);
    edited.LinkPoint = 0;
    edited.LinkDay = 5;
    TFrmCoLnkXCO d;
    ASSERT_TRUE(
        d.Setup(kPlan, &nodes, &holidays, &restdays, &edited, tasks.FindByKey(20), &tasks, info));
    // Without links: greyed link controls, and the defaults are already in the period.
    EXPECT_FALSE(d.ListKubnName->isEnabled());
    EXPECT_EQ(edited.LinkPoint, 1);
    EXPECT_EQ(edited.LinkDay, 1);
    EXPECT_EQ(d.EdtDay->text(), QStringLiteral("1"));
    EXPECT_EQ(d.EdtMyStt->text(), QStringLiteral("2024/04/01"));

    d.RunTreeDialog = [this](TFrmCoTreeXCO &tree) {
        Choose(tree, QStringLiteral("掘削"), 0);
        tree.BtnOKClick();
        return tree.result();
    };
    d.AddPredecessor();
    ASSERT_EQ(d.ALstDisp->count(), 1);
    EXPECT_EQ(d.ALstDisp->item(0)->text(), QStringLiteral("掘削"));
    EXPECT_TRUE(d.ListKubnName->isEnabled());
    EXPECT_EQ(d.EdtSaib->text(), QStringLiteral("掘削"));
    EXPECT_EQ(d.EdtSyub->text(), QStringLiteral("掘削工"));
    EXPECT_EQ(d.EdtKosy->text(), QStringLiteral("道路土工"));
    // One day after the predecessor's end on day 4.
    EXPECT_EQ(d.EdtMStt->text(), QStringLiteral("5"));
    EXPECT_EQ(d.EdtMyStt->text(), QStringLiteral("2024/04/05"));

    // From the predecessors' start: no days after it; back to the end: one day.
    d.ListKubnName->setCurrentIndex(0);
    Q_EMIT d.ListKubnName->activated(0);
    EXPECT_EQ(d.EdtDay->text(), QStringLiteral("0"));
    EXPECT_EQ(d.EdtMStt->text(), QStringLiteral("1"));
    d.ListKubnName->setCurrentIndex(1);
    Q_EMIT d.ListKubnName->activated(1);
    EXPECT_EQ(d.EdtDay->text(), QStringLiteral("1"));
    EXPECT_EQ(d.EdtMStt->text(), QStringLiteral("5"));

    d.BtnOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(edited.Links.Count(), 1);
    EXPECT_EQ(edited.Links[0]->TaskNo, 10);
    EXPECT_EQ(edited.Start, QStringLiteral("5"));
    EXPECT_EQ(edited.LinkPoint, 1);

    // Deleting the last predecessor greys the link controls again.
    messages->answers = {MsgAnswer::Yes};
    d.ALstDisp->setCurrentRow(0);
    d.DeletePredecessor();
    EXPECT_EQ(d.ALstDisp->count(), 0);
    EXPECT_FALSE(d.ListKubnName->isEnabled());
    EXPECT_EQ(d.WorkingLinks().Count(), 0);
}

TEST_F(CoLinkDialogsTest, TypedFiguresAreHeldAndATypedEndGivesTheAddedDays)
{
    MessageScript messages;
    TFrmCoLnkXCO d;
    ASSERT_TRUE(Show(d));
    Type(d.EdtMDay, QStringLiteral("0"));
    EXPECT_EQ(d.EdtMDay->text(), QStringLiteral("0.01"));
    Type(d.EdtMDay, QStringLiteral("12345"));
    EXPECT_EQ(d.EdtMDay->text(), QStringLiteral("9999.99"));
    Type(d.EdtMPty, QStringLiteral("0"));
    EXPECT_EQ(d.EdtMPty->text(), QStringLiteral("1"));
    Type(d.EdtMDay, QStringLiteral("6"));

    // In date mode the dates are typed and the figures held.
    d.rdoMyDt->setChecked(true);
    EXPECT_TRUE(d.EdtMDay->isReadOnly());
    EXPECT_FALSE(d.EdtMyEnd->isReadOnly());
    const int rain = d.EdtMUky->text().toInt();
    const int other = d.EdtMEtc->text().toInt();
    Type(d.EdtMyEnd, QStringLiteral("2024/4/10"));
    EXPECT_EQ(d.EdtMyEnd->text(), QStringLiteral("2024/04/10"));
    EXPECT_EQ(d.EdtMAdd->text(), QString::number(10 - 6 - rain - other));
    // A period exactly as long as its days: no added days, the field empty.
    Type(d.EdtMyEnd, QDate(2024, 4, 6 + rain + other).toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(d.EdtMAdd->text(), QString());
    EXPECT_TRUE(messages->shown.empty());
}

// In date mode a start or end outside the day numbers the day fields hold (day 1 to 9999 of the
// construction period, an end not before the start) is refused with a word and the date typed
// before comes back: "9999/12/31" made a schedule of 8,000 years whose bar chart took gigabytes.
TEST_F(CoLinkDialogsTest, TypedDatesOutsideTheDayFieldsAreRefused)
{
    MessageScript messages;
    TDtObj &edited = P(10, 1);
    TFrmCoLnkXCO d;
    ASSERT_TRUE(Show(d));
    d.rdoMyDt->setChecked(true);
    const QString last = info.PeriodStart.addDays(9998).toString(QStringLiteral("yyyy/MM/dd"));
    ASSERT_EQ(last, QStringLiteral("2051/08/16"));
    const QString startWord =
                      QStringLiteral("日程の開始は、2024/04/01から%1までの日付を入力してください。")
                          .arg(last),
                  endWord =
                      QStringLiteral("日程の終了は、2024/04/03から%1までの日付を入力してください。")
                          .arg(last);
    const struct
    {
        bool start;
        const char *typed, *shown, *day, *word;
    } cases[] = {
        {true, "2051/08/17", "2024/04/01", "1", "start"},
        {true, "2024/03/31", "2024/04/01", "1", "start"},
        {true, "9999/12/31", "2024/04/01", "1", "start"},
        {true, "2051/08/16", "2051/08/16", "9999", ""},
        {true, "2024/04/03", "2024/04/03", "3", ""},
        {false, "2024/04/02", "", "", "end"},
        {false, "9999/12/31", "", "", "end"},
        {false, "2024/04/12", "2024/04/12", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *field = c.start ? d.EdtMyStt : d.EdtMyEnd;
        const QString added = d.EdtMAdd->text(), before = field->text();
        messages->shown.clear();
        Type(field, QString::fromLatin1(c.typed));
        const QString word = QString::fromLatin1(c.word);
        if (word.isEmpty()) {
            EXPECT_TRUE(messages->shown.empty());
        } else {
            ASSERT_EQ(messages->shown.size(), 1u);
            EXPECT_EQ(messages->shown[0].text, word == u"start" ? startWord : endWord);
            EXPECT_EQ(d.focusWidget(), field);
            EXPECT_EQ(d.EdtMAdd->text(), added);
        }
        if (c.start) {
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(d.EdtMStt->text(), QString::fromLatin1(c.day));
        } else {
            EXPECT_EQ(field->text(), *c.shown ? QString::fromLatin1(c.shown) : before);
        }
    }
    d.BtnOKClick();
    EXPECT_EQ(edited.Start, QStringLiteral("3"));
}

} // namespace
