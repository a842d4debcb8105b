// The material row editor and 初期値に戻す driven as a user would: the classes switch the fields
// that take input, typed rates and codes are put right as the field is left, OK refuses a row
// without a name and then writes the row back, Cancel writes nothing.
#include "DbTestFixture.h"
#include "FakeZryMasters.h"
#include "ZqTest.h"

#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "costcalc/unitprice/ui/FrmZryRefYF.h"
#include "database/MasterTables.h"
#include "foundation/TreeRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace zq;
using namespace zq::unitprice;

namespace {

QString L(const char *text)
{
    return QString::fromUtf8(text);
}

// The whole text arrives as one input method commit, so a field sees it in a single piece and not
// key by key. sendEvent delivers it before returning, so the result can be checked on the next
// line. A QLineEdit replaces its selection with the commit, or inserts at the cursor if nothing is
// selected.
void Commit(QWidget *field, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

class ZryEditUi : public ::testing::Test
{
protected:
    // A test fills zry before calling this, because Setup takes the row's address and the fields
    // are shown from it. The ASSERT at the end leaves just this helper: the calling test runs on
    // after a failure here.
    void Open(TZryEditMode mode)
    {
        sheet.LsTyp = 0x261000;
        context.Sheet = &sheet;
        context.Mode = mode;
        context.SystemKubn = 201; // codes are typed
        context.RenkeiSP = 0;
        context.MasterDate = L("20240601");
        form.Setup(nullptr, nullptr, nullptr, context, masters, {L("m3"), L("t")}, &marume, &cnv,
                   &zry);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TLsObj sheet;
    TZryEditContext context;
    zqtest::FakeZryMasters masters;
    TMarume marume;
    TLsCnvMarume cnv;
    TZryObj zry;
    // Declared after the objects whose addresses Setup receives, so that it is destroyed before
    // them.
    TFrmZryEdit form;
    zqtest::MessageScript messages;
};

TEST_F(ZryEditUi, ClassesSwitchTheFieldsAndRatesArePutRightOnLeaving)
{
    zry.Code = L("Z1001");
    zry.Name = L("生コンクリート");
    zry.SagyoFlag = 3; // 路体盛土
    Open(TZryEditMode::Change);
    EXPECT_EQ(form.windowTitle(), L("材料の変更"));
    EXPECT_EQ(form.dZairName->text(), L("生コンクリート"));
    EXPECT_TRUE(form.fZairCyotatu->isEnabled());
    EXPECT_EQ(form.fZairSiyo->text(), L("1.000"));

    form.fZairSiyo->setFocus();
    // Selecting the old text makes the typed rate replace "1.000" instead of being inserted into
    // it.
    form.fZairSiyo->selectAll();
    QTest::keyClicks(form.fZairSiyo, L("1.5"));
    // The rate is put right when the field loses focus, so Tab is what turns the typed 1.5 back
    // into 1.000.
    QTest::keyClick(form.fZairSiyo, Qt::Key_Tab);
    EXPECT_EQ(form.fZairSiyo->text(), L("1.000"));

    form.fZairSagyo->setFocus();
    form.fZairSagyo->setCurrentIndex(0); // 対象外
    EXPECT_FALSE(form.fZairDoshitu->isEnabled());
    EXPECT_FALSE(form.fZairCyotatu->isEnabled());
    EXPECT_TRUE(form.fZairSiyo->isReadOnly());
    // With the work class at entry 0 the rate is blanked, not reset to 1.000, and the soil class
    // shows 対象外 as well.
    EXPECT_TRUE(form.fZairSiyo->text().isEmpty());
    EXPECT_EQ(form.fZairDoshitu->currentText(), L("対象外"));
}

TEST_F(ZryEditUi, ACodeIsTypedAsACodeAndOkNeedsAName)
{
    Open(TZryEditMode::AddSpecial);
    EXPECT_EQ(form.fZairCode->text(), L("WYB00001"));
    EXPECT_EQ(form.BtnOK->text(), L("追　加"));
    form.fZairCode->setFocus();
    // The dialog opens with a proposed code, which has to go before another one is typed.
    form.fZairCode->clear();
    QTest::keyClicks(form.fZairCode, L("AD12"));
    Commit(form.fZairCode, L("あ"));
    QTest::keyClicks(form.fZairCode, L("3"));
    // Typing marks the code as the user's own. That is why no code has been reserved from the
    // masters after OK at the end of the test.
    EXPECT_TRUE(form.Model().AutoSpecialCode == false);
    QTest::keyClick(form.fZairCode, Qt::Key_Tab);
    // A, D, 1, 2, あ and 3 went in and D123 is left: neither the leading A nor the full-width あ
    // survives.
    EXPECT_EQ(form.fZairCode->text(), L("D123"));

    form.BtnOK->click();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, L("材料名は必ず入力してください。"));
    EXPECT_TRUE(form.isVisible());
    // The refused OK has written nothing, not even the valid code D123, so the row is filled in
    // one go once the name is there.
    EXPECT_TRUE(zry.Code.isEmpty());

    form.fZairName->setFocus();
    Commit(form.fZairName, L("特殊ボルト"));
    form.BtnOK->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(zry.Code, L("D123"));
    EXPECT_EQ(zry.Name, L("特殊ボルト"));
    EXPECT_TRUE(masters.reserved.isEmpty()); // the code was typed
}

// The name stops at what TANSLISTNAME keeps (96 bytes, a full-width character two): a longer
// commit is cut there with a word, and OK hands back the name shown.
TEST_F(ZryEditUi, TheNameStopsAtWhatItsColumnKeeps)
{
    Open(TZryEditMode::AddSpecial);
    form.fZairName->setFocus();
    // 50 full-width characters would take 100 bytes; the cut at 96 leaves 48 of them.
    Commit(form.fZairName, QString(50, u'鋼'));
    EXPECT_EQ(form.fZairName->text(), QString(48, u'鋼'));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(L("入りきらない部分")));
    form.BtnOK->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(zry.Name, QString(48, u'鋼'));
}

TEST_F(ZryEditUi, CancelLeavesTheRowAsItWas)
{
    zry.Code = L("Z1001");
    zry.Name = L("生コンクリート");
    Open(TZryEditMode::Change);
    form.fZairName->setFocus();
    Commit(form.fZairName, L("変更後"));
    // The answer is queued before the click, since the changed name makes キャンセル ask. Yes drops the
    // input and closes with result 0.
    messages->answers = {MsgAnswer::Yes};
    form.BtnCancel->click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(zry.Name, L("生コンクリート"));
}

// Escape, キャンセル or closing after a change asks first; No keeps the dialog with what was
// typed. Unchanged, they close without a question.
TEST_F(ZryEditUi, DroppingATypedValueAsksFirst)
{
    zry.Code = L("Z1001");
    zry.Name = L("生コンクリート");
    Open(TZryEditMode::Change);
    // Three ways out that must behave alike. Each is answered No, which leaves the dialog open for
    // the next one to start from.
    const std::vector<std::function<void()>> ways = {
        [&] { QTest::keyClick(form.fZairName, Qt::Key_Escape); }, [&] { form.BtnCancel->click(); },
        [&] { form.close(); }};
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        form.fZairName->setFocus();
        // From the second pass on the field already holds 変更後. Selecting it first keeps the text
        // from growing to 変更後変更後, which the check below would reject.
        form.fZairName->selectAll();
        Commit(form.fZairName, L("変更後"));
        // Cleared on each pass so that the count of one below stands for this way of closing
        // alone.
        messages->shown.clear();
        messages->answers = {MsgAnswer::No};
        ways[i]();
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text,
                  L("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.fZairName->text(), L("変更後"));
    }
    // Typing the original name back makes the dialog unchanged again: what counts is the
    // difference from the opening values, not whether a field was ever edited. So Escape closes
    // without a question.
    form.fZairName->selectAll();
    Commit(form.fZairName, L("生コンクリート"));
    messages->shown.clear();
    QTest::keyClick(form.fZairName, Qt::Key_Escape);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(zry.Name, L("生コンクリート"));
}

// ------------------------------------------------------------------ 初期値に戻す

class ZryIniUi : public zqtest::DbTest
{
};

// The master row is valid from 20230401 to 99991231, so the date 20240601 given to Setup finds it.
// The row starts with a name and a 規格 that both differ from the master. As the name alone is
// ticked, it must come back while 手規格 stays, which shows that unticked parts are left untouched.
TEST_P(ZryIniUi, TheTickedPartsComeBackFromTheMaster)
{
    zqtest::AddZ1001Row(Db(), "20230401", "99991231", "生コンクリート");
    TTblZAM t(&Db());
    TLsObj sheet;
    TZryObj row;
    row.Code = L("Z1001");
    row.Name = L("手入力");
    row.Kika = L("手規格");
    TMarume marume;
    TLsCnvMarume cnv;
    TFrmZryINI form;
    form.Setup(sheet, 49, &t, {1, L("99999"), L("20240601")}, &marume, &cnv, &row);
    form.show();
    EXPECT_EQ(form.windowTitle(), L("初期値に戻す"));
    form.ChkZryName->click();
    form.BtnOK->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(row.Name, L("生コンクリート"));
    EXPECT_EQ(row.Kika, L("手規格"));
}

// TEST_P bodies run only when their suite is instantiated with parameters; DbTest::SetUp reads the
// parameter to choose the database.
ZQ_DB_TEST_SUITE(ZryIniUi);

} // namespace
