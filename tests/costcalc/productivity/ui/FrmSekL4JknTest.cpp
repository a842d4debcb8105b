// The confirmation dialog's icon and buttons by flags, and the rebuild-method dialog's two
// choices and Escape over the stored unit-price rows of a level-4 node.
#include "costcalc/productivity/ui/FrmSekL4Jkn.h"
#include "../../../mainwindow/ui/WhenModal.h"
#include "../L4WorkFixture.h"
#include "GuiWait.h"
#include "controls/VstNodes.h"
#include "costcalc/productivity/ui/FrmMdlModule.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Drives the confirmation dialog, the rebuild-method dialog and the level-4 condition dialog that
// asks the rebuild question before it stores. The confirmation tests need no data, while the
// others run over stored unit-price rows and compare the line numbers left afterwards. Handing
// over keeps all rows, rebuilding deletes some, and backing out keeps them. When the question
// opens from inside the level-4 dialog, a handler has to be armed before the click that causes it.
bool Show(QDialog &d)
{
    d.show();
    d.activateWindow();
    return QTest::qWaitForWindowExposed(&d, 30000);
}

// Pixmaps have no comparison by content, so icons are compared as images.
QImage IconImage(const QLabel *label)
{
    return label->pixmap().toImage();
}

TEST(FrmSekBaseDlgTest, FlagsChooseTheIconAndOneOrTwoButtons)
{
    // In these cases a low hex digit of 1 goes with two buttons, and the high digit goes with the
    // icon. 0x21 gives the question icon and two buttons, 0x40 the information icon and one, and
    // 0x50 no icon at all.
    struct Case
    {
        int flags;
        QStyle::StandardPixmap icon; // SP_CustomBase: none
        bool two;
    } cases[] = {
        {0x21, QStyle::SP_MessageBoxQuestion, true},
        {0x40, QStyle::SP_MessageBoxInformation, false},
        {0x10, QStyle::SP_MessageBoxCritical, false},
        {0x31, QStyle::SP_MessageBoxWarning, true},
        {0x50, QStyle::SP_CustomBase, false},
    };
    for (const Case &c : cases) {
        // The trace prints the flags in decimal, so a failure for 0x21 is reported as 33.
        SCOPED_TRACE(c.flags);
        TFrmSekBaseDlg d;
        d.ShowMessageDlg(QStringLiteral("保存しますか？"), c.flags);
        ASSERT_TRUE(Show(d));
        EXPECT_EQ(d.LblCaption->text(), QStringLiteral("保存しますか？"));
        if (c.icon == QStyle::SP_CustomBase)
            EXPECT_TRUE(d.DlgIcon->pixmap().isNull());
        else
            EXPECT_EQ(IconImage(d.DlgIcon), d.style()->standardIcon(c.icon).pixmap(48).toImage());
        EXPECT_EQ(d.BtnNo->isVisible(), c.two);
        // A lone OK stands where the second button would.
        const QWidget *last = c.two ? d.BtnNo : d.BtnOK;
        // The last visible button has to end within 30 pixels of the panel's right edge, whichever
        // button it is.
        EXPECT_GT(last->geometry().right(), d.PnlButtons->width() - 30);
    }
}

TEST(FrmSekBaseDlgTest, TheButtonsGiveResultsOneAndTwo)
{
    // Each button closes its dialog, so each gets a fresh one.
    for (const bool ok : {true, false}) {
        TFrmSekBaseDlg d;
        d.ShowMessageDlg(QStringLiteral("確認"), 0x21);
        ASSERT_TRUE(Show(d));
        QTest::mouseClick(ok ? d.BtnOK : d.BtnNo, Qt::LeftButton);
        EXPECT_EQ(d.result(), ok ? 1 : 2);
    }
}

class FrmSekL4JknTest : public L4WorkTest
{
protected:
    // The line numbers stored before any dialog has acted; a test that expects nothing deleted
    // compares against this list.
    const QList<qint32> allRows{501, 502, 503, 504, 601, 602, 701, 801, 802};
    TTrObj node10 = [] {
        TTrObj n;
        n.TrNo = 10;
        return n;
    }();
};

TEST_P(FrmSekL4JknTest, TheDialogAsksWithTheQuestionIconAndRebuildChosen)
{
    TFrmSekL4Jkn d;
    d.Setup(db, node10, nullptr);
    ASSERT_TRUE(Show(d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("確認"));
    EXPECT_EQ(d.LblCaption->text(), QStringLiteral("代価表の再構成方法を選択してください。"));
    EXPECT_EQ(IconImage(d.DlgIcon),
              d.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48).toImage());
    EXPECT_TRUE(d.BtnNo->isVisible());
    EXPECT_EQ(d.BtnOK->text(), QStringLiteral("設　定"));
    EXPECT_TRUE(d.rdoTLWRebuild->isChecked());
    EXPECT_TRUE(d.HasUnitPriceRows());
}

// The three dialogs run over the same stored rows, so the order matters: the two that must leave
// every row come first, and the one that deletes comes last.
TEST_P(FrmSekL4JknTest, HandOverKeepsEveryRowAndRebuildDeletesTheNodesRows)
{
    {
        TFrmSekL4Jkn d;
        // A view with one row is handed in to show that handing over leaves the displayed rows
        // alone too.
        TVstNodes view;
        view.AddChildText(nullptr, QStringLiteral("Z1001"));
        d.Setup(db, node10, &view);
        ASSERT_TRUE(Show(d));
        QTest::mouseClick(d.rdoTLWSetL4Jkn, Qt::LeftButton, {},
                          QPoint(6, d.rdoTLWSetL4Jkn->height() / 2));
        ASSERT_TRUE(d.rdoTLWSetL4Jkn->isChecked());
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(LineNumbers(), allRows);
        EXPECT_EQ(view.GetTotalCount(), 1);
    }
    {
        TFrmSekL4Jkn d;
        d.Setup(db, node10, nullptr);
        ASSERT_TRUE(Show(d));
        QTest::keyClick(&d, Qt::Key_Escape);
        // Escape only has to give something other than 1, the result that stands for OK.
        EXPECT_NE(d.result(), 1);
        EXPECT_EQ(LineNumbers(), allRows);
    }
    {
        TFrmSekL4Jkn d;
        d.Setup(db, node10, nullptr);
        ASSERT_TRUE(Show(d));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), 1);
        // Rebuilding is the default choice, so OK alone is enough. Of the nine rows, 502 and 504
        // go, while 501, 503 and the remaining five stay.
        EXPECT_EQ(LineNumbers(), (QList<qint32>{501, 503, 601, 602, 701, 801, 802}));
    }
}

ZQ_DB_TEST_SUITE(FrmSekL4JknTest);

} // namespace

namespace {

// The level-4 dialog of 基礎 (10) over standard S001: Q1 工法 (one of two), Q2 規格 (kind 5).
class FrmL4ModuleTest : public L4WorkTest
{
protected:
    const QList<qint32> allRows{501, 502, 503, 504, 601, 602, 701, 801, 802};
    void SetUp() override
    {
        L4WorkTest::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so this has to be
        // checked before anything is added to the database.
        if (HasFatalFailure())
            return;
        AddHead("S001");
        AddAnswer("S001", 1, "工法", "4", "1", "", 1, "標準");
        AddAnswer("S001", 1, "工法", "4", "1", "", 2, "急速");
        // The answer to this kind 5 question is the text expected in the node's TrKika after OK.
        AddAnswer("S001", 2, "規格", "5", "1", "", 1, "A種");
        node.TrNo = 10;
        node.TrCode = QStringLiteral("S001");
        node.TrNam = QStringLiteral("基礎");
    }
    // Chooses answer 2 of question 1 and answer 1 of question 2 by setting the flags directly. As
    // no click is involved, the tree is reevaluated and the buttons are updated by hand, before
    // the tests look at OK.
    void Answer(TFrmL4MODULE &d)
    {
        d.Tree().ClickNode(d.Tree().Root()->Children[0].get());
        d.FindAnswer(1, 2)->Selected = true;
        d.FindAnswer(2, 1)->Selected = true;
        d.Tree().Reevaluate(nullptr);
        d.EnableControls(true);
    }
    // A node without an XML object reads as empty text, so the test need not know whether the
    // object was created.
    QString StoredKinds() const { return node.TrXml ? node.TrXml->GetTagText() : QString(); }
    TTrObj node;
};

TEST_P(FrmL4ModuleTest, CancellingTheRebuildQuestionKeepsTheDialogAndStoresNothing)
{
    TFrmL4MODULE d;
    d.Setup(db, 0, node, nullptr, QStringLiteral("20240601"));
    ASSERT_TRUE(Show(d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("細別条件入力"));
    EXPECT_EQ(d.LblGridTop->text(), QStringLiteral("設問・確定解答内容欄"));
    EXPECT_EQ(d.EdtQName->text(), QStringLiteral("Q01 工法"));
    EXPECT_FALSE(d.BtnOK->isEnabled());
    Answer(d);
    ASSERT_TRUE(d.BtnOK->isEnabled());
    // The handler has to be armed first: the click on OK does not return until the modal question
    // has been closed.
    WhenModalShown<TFrmSekL4Jkn>([](TFrmSekL4Jkn &ask) { ask.BtnNo->click(); });
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), 1);
    EXPECT_EQ(StoredKinds(), QString());
    EXPECT_EQ(LineNumbers(), allRows);

    // Handing over only: the answers and the 規格 are stored, the rows stay.
    WhenModalShown<TFrmSekL4Jkn>([](TFrmSekL4Jkn &ask) {
        ask.rdoTLWSetL4Jkn->setChecked(true);
        ask.BtnOK->click();
    });
    // The same dialog is used again after the cancelled attempt, with its answers still in place.
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(node.TrKika, QStringLiteral("A種"));
    // Each line holds the question number and the chosen answer: answer 2 for question 1, answer 1
    // for question 2.
    EXPECT_EQ(L4AnswerLines(*node.TrXml), (QStringList{"!PJ01=2", "!PJ02=1"}));
    EXPECT_EQ(LineNumbers(), allRows);
}

TEST_P(FrmL4ModuleTest, ANodeWithoutUnitPriceRowsStoresAtOnce)
{
    // Without unit-price rows the rebuild question is not expected, so no handler is armed and the
    // click on OK has to finish alone.
    node.TrNo = 11; // only a root row
    TFrmL4MODULE d;
    d.Setup(db, 0, node, nullptr, QStringLiteral("20240601"));
    ASSERT_TRUE(Show(d));
    Answer(d);
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(node.TrKika, QStringLiteral("A種"));
    EXPECT_FALSE(d.GrpHanrei->findChild<QLabel *>(QStringLiteral("LblHanrei3"))->text().isEmpty());
}

ZQ_DB_TEST_SUITE(FrmL4ModuleTest);

} // namespace
