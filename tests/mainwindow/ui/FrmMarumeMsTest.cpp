// The rounding settings dialog opened for two items through its entry point, driven by keys and
// clicks: differing values show empty, what the user sets reaches both items and the rest stays.
#include "mainwindow/ui/FrmMarumeMs.h"
#include "GuiWait.h"
#include "SampleWorkFixture.h"
#include "WhenModal.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zq;

namespace {

// One edited item as the dialog's entry point takes it: tree object, table row and two rounding
// records, handed over by pointer. The dialog works on these very objects, so a test reads the
// outcome from the Item after the dialog has closed.
struct Item
{
    std::unique_ptr<TTrObj> obj = NewTrObj(4);
    TMemTRW row;
    TMarume marume;
    TTrCnvMarume cnv;
    Item()
    {
        // The row has to exist before the setters below can fill it.
        row.AddRow();
        row.SetSmallint(trwTREELEVEL, 4);
        row.SetString(trwMSYOTANI, QStringLiteral("m3"));
        row.SetString(trwFLAG, QString(32, u'0'));
        ClearMarume(marume);
    }
};

class FrmMarumeMsTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it is checked
        // here before the database is used.
        if (HasFatalFailure())
            return;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        design.Master.SystemKubn = 101;
        design.Master.JichitaiCode = QStringLiteral("00000");
    }
    // Runs one dialog session from opening to closing. The result holds a value after OK and is
    // empty after a cancel, which is how the tests tell the two apart.
    std::optional<std::vector<int>> Open(const std::function<void(TFrmMarumeMs &)> &act)
    {
        // Registered first, because EditLevelRounding does not return until the dialog is closed;
        // act has to close it.
        zqtest::WhenModalShown<TFrmMarumeMs>(act);
        TLsObj sheet;
        sheet.LsTyp = skGeneralCalc;
        return EditLevelRounding(
            nullptr, db, design, sheet,
            {{a.obj.get(), &a.row, &a.marume, &a.cnv}, {b.obj.get(), &b.row, &b.marume, &b.cnv}},
            nullptr);
    }

    zqtest::MessageScript script;
    TDbZQ db;
    TTrEditDesign design;
    Item a, b;
};

TEST_P(FrmMarumeMsTest, DifferingValuesShowEmptyAndWhatIsSetReachesBothItems)
{
    // Bound 1 and the A digits differ between the items (10 against 20, 2 against the 3 that
    // ClearMarume leaves in b), so both fields must come up empty.
    a.cnv.Upper[1] = QStringLiteral("10");
    b.cnv.Upper[1] = QStringLiteral("20");
    a.marume.A.Digits = 2;
    // Equal in both items, so it is shown: -901 appears in the list as one significant digit.
    a.cnv.CaseDigits[0] = b.cnv.CaseDigits[0] = -901;
    const auto result = Open([](TFrmMarumeMs &d) {
        EXPECT_EQ(d.TaniRangeM[1]->text(), QString());
        // A field with differing values takes the button colour as its background, which tells it
        // from one that is empty in both items.
        EXPECT_EQ(d.TaniRangeM[1]->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::Button));
        EXPECT_EQ(d.Clm[mcArd]->currentIndex(), -1);
        EXPECT_FALSE(d.BtnMarumeUpd->isVisible()) << "several items";
        EXPECT_EQ(d.MsyoName->text(), QString());
        // The first bound of range 2 is typed; range 1 rounds up on units of five.
        d.TaniRangeM[0]->setFocus();
        QTest::keyClicks(d.TaniRangeM[0], QStringLiteral("15"));
        EXPECT_EQ(d.Clm[mcArd1]->currentText(), QStringLiteral("有効数位１桁"));
        d.Typ[mcArd1]->setFocus();
        // Starting from entry 0, five Down keys reach the five-unit round-up whatever was selected
        // before. The keys matter: a combo box emits its activated signal for user input, not for
        // setCurrentIndex.
        d.Typ[mcArd1]->setCurrentIndex(0);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(d.Typ[mcArd1], Qt::Key_Down);
        EXPECT_EQ(d.Typ[mcArd1]->currentText(), QStringLiteral("切り上げ(５単位)"));
        // The new kind has no significant-digit choices, so the digits list is rebuilt and falls
        // to three decimals. This is why CaseDigits[0] goes from -901 to 3 below.
        EXPECT_EQ(d.Clm[mcArd1]->currentText(), QStringLiteral("小数以下３桁"));
        EXPECT_EQ(d.Clm[mcArd1]->findText(QStringLiteral("有効数位１桁")), -1);
        // Conversion on with base 0 is refused and the dialog stays.
        QTest::mouseClick(d.ChkTani, Qt::LeftButton);
        EXPECT_TRUE(d.TaniBase->isEnabled());
        // Selecting first makes the typed digit replace the old base instead of joining it.
        d.TaniBase->selectAll();
        QTest::keyClicks(d.TaniBase, QStringLiteral("0"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        d.TaniBase->selectAll();
        QTest::keyClicks(d.TaniBase, QStringLiteral("2"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(result);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("変換基数は1以上の数値を入力してください。"));
    // Fields left empty because the values differed are not written back: each item keeps its own
    // bound and its own A digits.
    EXPECT_EQ(a.cnv.Upper[1], QStringLiteral("10"));
    EXPECT_EQ(b.cnv.Upper[1], QStringLiteral("20"));
    EXPECT_EQ(a.cnv.Upper[0], QStringLiteral("15"));
    EXPECT_EQ(b.cnv.Upper[0], QStringLiteral("15"));
    EXPECT_EQ(a.marume.A.Digits, 2);
    EXPECT_EQ(b.marume.A.Digits, 3);
    for (const Item *i : {&a, &b}) {
        EXPECT_EQ(i->cnv.CaseKind[0], 6);
        EXPECT_EQ(i->cnv.CaseDigits[0], 3);
        EXPECT_EQ(i->cnv.Active, 1);
        EXPECT_EQ(i->cnv.Factor, 2);
    }
    // Cancel leaves both as they are, once the user agrees to drop the change; No keeps the
    // dialog with it.
    script->shown.clear();
    // Taken in order: No answers the click on the cancel button, Yes answers the Escape that
    // follows.
    script->answers = {MsgAnswer::No, MsgAnswer::Yes};
    bool stayed = false;
    const auto cancelled = Open([&stayed](TFrmMarumeMs &d) {
        d.Clm[mcSrd]->setFocus();
        d.Clm[mcSrd]->setCurrentIndex(1);
        QTest::keyClick(d.Clm[mcSrd], Qt::Key_Up);
        QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        // Has to be read between the two attempts to leave, while the dialog still holds the
        // change from entry 1 to entry 0.
        stayed = d.isVisible() && d.Clm[mcSrd]->currentIndex() == 0;
        QTest::keyClick(d.Clm[mcSrd], Qt::Key_Escape);
    });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown.front().text,
              QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
    EXPECT_EQ(a.marume.S.Digits, 3);
    // A dialog left as it was shown closes without a question.
    script->shown.clear();
    EXPECT_FALSE(Open([](TFrmMarumeMs &d) { QTest::mouseClick(d.BtnCancel, Qt::LeftButton); }));
    EXPECT_TRUE(script->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Db, FrmMarumeMsTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
