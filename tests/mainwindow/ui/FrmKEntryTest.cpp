// The registration form driven offscreen: typing, Enter moving on, the byte limits, a refused
// OK that focuses the field, and a new design and a property change reaching the database.
#include "mainwindow/ui/FrmKEntry.h"
#include "ControllerFixture.h"
#include "GuiWait.h"
#include "TreeMasterRows.h"
#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/ScreenArea.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainFormRules.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmSSlctREJ.h"
#include "mainwindow/ui/FrmSSlctREN.h"
#include "mainwindow/ui/FrmTreeCompose.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace zq;

namespace {

// Types each character as a key press carrying its text, as an input method commits it.
void TypeText(QWidget *widget, const QString &text)
{
    // sendEvent delivers at once, so the text is in the widget when the function returns. An empty
    // text sends no event, which the case that types nothing relies on.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Runs the form against a real work in the database with a fake tree. Changes are checked by
// reading the stored attributes back, not by asking the form.
class FrmKEntryTest : public zqtest::OpenWorkTest
{
protected:
    void SetUp() override
    {
        // The base opens the work first; the table created below needs that database.
        OpenWorkTest::SetUp();
        // No main window clears the guard here.
        CommandGuard().Clear();
        // A new design reads its estimating key from the tree master.
        TTblTRM(&Db()).CreateTable();
    }
    // Each entry holds the name shown, the number and the code of a system class. Choosing index 1
    // must therefore store 102 and 13000.
    const std::vector<TKEntrySystemClass> classes = {
        {QStringLiteral("国土交通省"), 101, QStringLiteral("00000")},
        {QStringLiteral("県単独"), 102, QStringLiteral("13000")}};
    // Reads one attribute of the open work through a table object of its own, so it sees what has
    // reached the database and nothing that is only in the form.
    QString AttrText(const char *column)
    {
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        atw.Open();
        // The guard closes the table on every way out, also when reading the field throws.
        const auto close = qScopeGuard([&] { atw.Close(); });
        ReadWorkAttributes(atw);
        return atw.GetString(atw.IndexOfField(QString::fromLatin1(column)));
    }
    // Saves a picture of the form when a folder for them is given.
    static void Picture(QWidget &form, const char *name)
    {
        const QString folder = qEnvironmentVariable("ZQ_PICTURES");
        if (!folder.isEmpty())
            form.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name));
    }
    zqtest::FakeTree tree;
};

TEST_P(FrmKEntryTest, NewDesignTypedAndConfirmedCreatesTheWork)
{
    TFrmKEntry form(db);
    form.Setup(tree, TKEntryAction::New, false, false, classes);
    form.resize(1000, 700);
    form.show();
    form.activateWindow();
    // The tests on focus need an active window, since an inactive one does not pass the focus on
    // to its widgets as seen by the application.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("新規作成"));
    EXPECT_EQ(form.BtnOK->text(), QStringLiteral("作　成"));
    EXPECT_FALSE(form.KojiKoki->isVisibleTo(&form));
    Picture(form, "kentry-new.png");

    // OK without a name is refused and the name field takes the focus.
    form.BtnOK->click();
    // Stops here if there is no message, because back() on an empty list is undefined.
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("設計書名は必ず入力してください。"));
    EXPECT_TRUE(form.isVisible());

    form.EdtKojiName->setFocus();
    // 河 takes two bytes in CP932, so 61 of them make 122 bytes; the last one no longer fits and 60
    // remain.
    TypeText(form.EdtKojiName, QString(61, QChar(0x6CB3)));
    EXPECT_EQ(form.EdtKojiName->text(), QString(60, QChar(0x6CB3))) << "120 CP932 bytes";
    form.EdtKojiName->setText(QStringLiteral("県道改良工事"));
    // Enter moves the focus on to the next field and does not press OK.
    QTest::keyClick(form.EdtKojiName, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.KojiTisaki);
    TypeText(form.KojiTisaki, QStringLiteral("大字本町"));

    // Without a chosen class the design has no composition yet.
    form.BtnOK->click();
    EXPECT_EQ(script->shown.back().text, QStringLiteral("本工事を選択してください。"));
    form.Entry().MainClasses = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    form.SystemKubn->setCurrentIndex(1);
    // The class is given again after the system class has changed, so OK finds one whether or not
    // the change kept the earlier entry.
    form.Entry().MainClasses = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    form.BtnOK->click();
    EXPECT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KOJINAME"), QStringLiteral("県道改良工事"));
    EXPECT_EQ(AttrText("KOJITISAKI"), QStringLiteral("大字本町"));
    // Both values come from the second entry of the list of classes, picked by its index in the
    // combo box.
    EXPECT_EQ(AttrText("SYSTEMKUBN"), QStringLiteral("102"));
    EXPECT_EQ(AttrText("JICHITAICODE"), QStringLiteral("13000"));
}

TEST_P(FrmKEntryTest, PropertiesShowTheWorkAndStoreTheChange)
{
    TFrmKEntry form(db);
    form.Setup(tree, TKEntryAction::Properties, false, false, classes);
    form.resize(1000, 700);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("検索条件(鏡)"));
    EXPECT_EQ(form.EdtKojiName->text(), QStringLiteral("河川改修"));
    EXPECT_EQ(form.KojiHachu->currentText(), QStringLiteral("北部建設局"));
    EXPECT_TRUE(form.KojiKokiEnd2->isVisibleTo(&form)) << "a revised design shows the second end";
    Picture(form, "kentry-properties.png");

    form.KojiKokiSt->setText(QStringLiteral("2024/4/1"));
    // Enter brings the date into its full form: 2024/4/1 gets its leading zeros.
    QTest::keyClick(form.KojiKokiSt, Qt::Key_Return);
    EXPECT_EQ(form.KojiKokiSt->text(), QStringLiteral("2024/04/01"));
    form.KojiKoki->setFocus();
    QTest::keyClicks(form.KojiKoki, QStringLiteral("30"));
    // The first day counts as one of the 30, so a period starting on 2024/04/01 ends on 2024/04/30
    // and not on May 1st.
    EXPECT_EQ(form.KojiKokiEnd2->text(), QStringLiteral("2024/04/30"));
    form.KojiYMD->setText(QStringLiteral("2024/04/01"));
    form.KojiTisaki->setText(QStringLiteral("上流部"));
    form.BtnOK->click();
    EXPECT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KOJITISAKI"), QStringLiteral("上流部"));
    // Dates are stored as eight digits without the slashes.
    EXPECT_EQ(AttrText("KOJIKOKIEND2"), QStringLiteral("20240430"));
    EXPECT_EQ(AttrText("KOJIKOKI"), QStringLiteral("30"));
}

TEST_P(FrmKEntryTest, APeriodDateThatIsNoDateIsRefusedAndKeptAsTyped)
{
    // Read before the form is opened, to compare with after the refused OK.
    const QString stored = AttrText("KOJIKOKIST");
    TFrmKEntry form(db);
    form.Setup(tree, TKEntryAction::Properties, false, false, classes);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.KojiYMD->setText(QStringLiteral("2024/04/01"));
    // Enter and leaving the box keep what is no date as typed.
    form.KojiKokiSt->setFocus();
    form.KojiKokiSt->selectAll();
    // Month 13 and day 45 make it impossible as a date, although its shape of year, month and day
    // is right.
    QTest::keyClicks(form.KojiKokiSt, QStringLiteral("2024/13/45"));
    QTest::keyClick(form.KojiKokiSt, Qt::Key_Return);
    EXPECT_EQ(form.KojiKokiSt->text(), QStringLiteral("2024/13/45"));
    // Drops messages from the typing, so that the last one below can only come from OK.
    script->shown.clear();
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    EXPECT_FALSE(form.Result());
    ASSERT_FALSE(script->shown.empty());
    // The message names the field and repeats the typed text, so the user can see which entry is
    // meant.
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("「工期（開始）」の「2024/13/45」は日付として読めません。年/月/日（例 "
                             "2024/04/01）で入力してください。"));
    EXPECT_EQ(QApplication::focusWidget(), form.KojiKokiSt);
    EXPECT_EQ(form.KojiKokiSt->text(), QStringLiteral("2024/13/45"));
    EXPECT_EQ(AttrText("KOJIKOKIST"), stored) << "nothing was stored";
}

// A text typed and left without Enter is dropped by Escape or キャンセル only when the user says
// so; a form left as it was shown closes without a question.
TEST_P(FrmKEntryTest, LeavingChangedConditionsAsksBeforeDroppingThem)
{
    const QString stored = AttrText("KOJITISAKI");
    // Escape is sent to the widget with the focus, so it has to get past the edit box to the form.
    const auto escape = [](TFrmKEntry &f) { QTest::keyClick(f.focusWidget(), Qt::Key_Escape); };
    const auto cancel = [](TFrmKEntry &f) { QTest::mouseClick(f.BtnCancel, Qt::LeftButton); };
    const struct
    {
        const char *name;
        std::function<void(TFrmKEntry &)> leave;
        QString typed;
    } cases[] = {{"Escape", escape, QStringLiteral("地先")},
                 {"キャンセル", cancel, QStringLiteral("地先")},
                 {"nothing typed", escape, QString()}};
    // Each case has a form of its own. Nothing is stored in any of them, so the value read at the
    // start holds for all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmKEntry form(db);
        form.Setup(tree, TKEntryAction::Properties, false, false, classes);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        script->shown.clear();
        // No answers the first attempt to leave and Yes the second. The case without typing uses
        // neither.
        script->answers = {MsgAnswer::No, MsgAnswer::Yes};
        form.KojiTisaki->setFocus();
        // Puts the cursor behind the old text with nothing selected. Otherwise typing could
        // replace a selection, and the text would not be the stored one followed by the typed one.
        form.KojiTisaki->end(false);
        TypeText(form.KojiTisaki, c.typed);
        if (!c.typed.isEmpty()) {
            c.leave(form);
            EXPECT_TRUE(form.isVisible()) << "No keeps the form";
            EXPECT_EQ(form.KojiTisaki->text(), stored + c.typed);
        }
        c.leave(form);
        EXPECT_FALSE(form.isVisible());
        // Two questions for a changed form, one for each attempt, and none for a form left as it
        // was.
        ASSERT_EQ(script->shown.size(), c.typed.isEmpty() ? 0u : 2u) << Shown();
        if (!c.typed.isEmpty()) {
            EXPECT_EQ(
                script->shown.front().text,
                QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
        }
        EXPECT_FALSE(form.Result());
        EXPECT_EQ(AttrText("KOJITISAKI"), stored);
    }
}

TEST_P(FrmKEntryTest, TextsLongerThanTheDatabaseHoldsAreNeverCutWithoutAWord)
{
    TFrmKEntry form(db);
    form.Setup(tree, TKEntryAction::Properties, false, false, classes);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A paste that does not fit is cut at the limit and the user is told.
    QApplication::clipboard()->setText(QString(70, QChar(0x6CB3)));
    form.KojiTisaki->setFocus();
    form.KojiTisaki->selectAll();
    script->shown.clear();
    // 70 characters of two bytes are 140 bytes against a limit of 120, so the paste keeps 60
    // characters and reports the loss.
    QTest::keyClick(form.KojiTisaki, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.KojiTisaki->text(), QString(60, QChar(0x6CB3)));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("「地先名」が長すぎます。半角120文字（全角60文字）以内で入力してく"
                             "ださい。\r\n入りきらない部分は入力されませんでした。"));
    // Typing stops at the limit as in any box that is full.
    form.KojiAttr->clear();
    form.KojiAttr->setFocus();
    script->shown.clear();
    // This field has a smaller limit: of 21 characters of two bytes 20 remain, which is 40 bytes.
    // Unlike the paste, it gives no message.
    TypeText(form.KojiAttr, QString(21, QChar(0x5DE5)));
    EXPECT_EQ(form.KojiAttr->text(), QString(20, QChar(0x5DE5)));
    EXPECT_TRUE(script->shown.empty());
    // The summary is no line box: a text it cannot hold is refused at OK, focused.
    form.KojiTekiyo->setPlainText(QString(121, QLatin1Char('x')));
    // The 121 half-width characters are just one byte above the limit of 120. The text is not
    // shortened on the way in; OK refuses it.
    form.BtnOK->click();
    EXPECT_FALSE(form.Result());
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(
        script->shown.back().text,
        QStringLiteral("「摘要」が長すぎます。半角120文字（全角60文字）以内で入力してください。"));
    EXPECT_EQ(QApplication::focusWidget(), form.KojiTekiyo);
}

// Clicks a row of a list as the mouse does.
void ClickRow(QListWidget *list, int row)
{
    // The rectangle of an item is given in coordinates of the viewport, so the click has to go
    // there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// Returns the texts in row order, so comparing the result also checks the order.
QStringList Texts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs Drive on the dialog of type D once it shows modally.
template <class D> void WhenShown(const std::function<void(D &)> &drive)
{
    // Has to be called before the click that opens the dialog, because that click returns only
    // after the dialog has closed. The function is copied into the timer's lambda, so the caller's
    // temporary may be gone by then.
    QTimer::singleShot(0, [drive] {
        auto *dialog = dynamic_cast<D *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            // Any other dialog is rejected, since the test would otherwise hang in its event loop
            // after the failure.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        drive(*dialog);
    });
}

// The form with the masters a new design is composed from: a road tree for a national master
// set, business classes of a city's own set (201 group, district row shown), prefectures and
// districts.
class FrmKEntryComposeTest : public FrmKEntryTest
{
protected:
    void SetUp() override
    {
        FrmKEntryTest::SetUp();
        // These master tables have to exist before the rows below are added. Each table object
        // serves only to create its table and is deleted at once.
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTSM(&Db()), new TTblZAM(&Db()),
                                                       new TTblFGM(&Db()), new TTblMKN(&Db()),
                                                       new TTblMCH(&Db())}) {
            t->CreateTable();
            delete t;
        }
        // The third value is the depth in the tree: 0 for A1, 1 for A1B1, 2 for A1B1C1. The first
        // two name the master set, so 101 with 00000 has one top class and 205 with 13100 has
        // three.
        zqtest::AddTreeMasterRows(Db(), {
                                            {101, "00000", 0, "A1", "道路改良"},
                                            {101, "00000", 1, "A1B1", "道路土工"},
                                            {101, "00000", 2, "A1B1C1", "掘削工"},
                                            {101, "00000", 1, "A1B2", "舗装工"},
                                            {101, "00000", 1, "111930", "仮設工"},
                                            {205, "13100", 0, "X1", "上水道"},
                                            {205, "13100", 1, "X1B1", "配水管"},
                                            {205, "13100", 0, "J9001", "共通仮設"},
                                            {205, "13100", 0, "X2", "下水道"},
                                        });
        TTblMKN ken(&Db());
        ken.Open();
        // The two dates bound the time in which a prefecture is valid. 13 runs to 2099, while 27
        // ends on 2023/12/31, so the application date decides whether it is offered.
        AppendRow(ken,
                  {QStringLiteral("13"), QStringLiteral("20000101"), QStringLiteral("20991231"),
                   QStringLiteral("東京都"), QStringLiteral("1301")});
        AppendRow(ken,
                  {QStringLiteral("27"), QStringLiteral("20000101"), QStringLiteral("20231231"),
                   QStringLiteral("大阪府"), QStringLiteral("2701")});
        ken.Close();
        TTblMCH chiku(&Db());
        chiku.Open();
        // District 0001 exists in both prefectures, so a district is only identified together with
        // its prefecture code.
        AppendRow(chiku,
                  {QStringLiteral("3"), QStringLiteral("13"), QStringLiteral("0001"),
                   QStringLiteral("20000101"), QStringLiteral("20991231"), QStringLiteral("区部")});
        AppendRow(chiku,
                  {QStringLiteral("3"), QStringLiteral("13"), QStringLiteral("0002"),
                   QStringLiteral("20000101"), QStringLiteral("20991231"), QStringLiteral("多摩")});
        AppendRow(chiku, {QStringLiteral("3"), QStringLiteral("27"), QStringLiteral("0001"),
                          QStringLiteral("20000101"), QStringLiteral("20231231"),
                          QStringLiteral("大阪市")});
        chiku.Close();
        // The cache may still hold masters read by an earlier test; it is emptied once the new
        // rows are in place.
        TreeMasterCache().Clear();
        // A known category to start from: a cancelled form must bring back this 1.
        db.GyomuKubn = 1;
        // Without a last used system class and prefecture, the form has nothing from an earlier
        // test to preselect.
        GlobalSettings.DefSystemKubnName.clear();
        GlobalSettings.DefSekoKenCode.clear();
    }
    void TearDown() override
    {
        // Cleared before the base ends the test, so that no later test sees these rows through the
        // cache.
        TreeMasterCache().Clear();
        FrmKEntryTest::TearDown();
    }
    // The national set is first and the city's own set second, which the tests choose by index 0
    // and 1.
    const std::vector<TKEntrySystemClass> sets = {
        {QStringLiteral("国土交通省"), 101, QStringLiteral("00000")},
        {QStringLiteral("市単独"), 205, QStringLiteral("13100")}};
    // Declared before the view, which is built on it and must not outlive it.
    TVstNodes nodes;
    TVstDisp view{nodes, db};
};

TEST_P(FrmKEntryComposeTest, RankedClassesChosenInTheDialogComposeTheNewTree)
{
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, sets);
    form.show();
    EXPECT_FALSE(form.PgcSlct->isTabVisible(1)) << "a national set has main works only";
    EXPECT_EQ(form.PgcSlct->tabText(0), QStringLiteral(" 工  事 "));
    form.EdtKojiName->setText(QStringLiteral("国道改良"));

    // Queued now, because the click on BtnSlct further down blocks until the dialog has closed.
    WhenShown<TFrmSSlctREN3>([](TFrmSSlctREN3 &d) {
        // Making the top class current fills the list of the classes below it.
        d.LBTrLvlI_Master->setCurrentRow(0);
        // The auto-appended class is not listed.
        EXPECT_EQ(Texts(d.LBTrLvlU_Master).size(), 2);
        ClickRow(d.LBTrLvlU_Master, 1); // 舗装工 first
        // The number at the end of a text is the order of choosing, not the row: row 1 was clicked
        // first and has 1, row 0 has 2.
        ClickRow(d.LBTrLvlU_Master, 0);
        EXPECT_TRUE(d.LBTrLvlU_Master->item(0)->text().endsWith(QStringLiteral("2")));
        EXPECT_TRUE(d.LBTrLvlU_Master->item(1)->text().endsWith(QStringLiteral("1")));
        EXPECT_TRUE(d.LBTrLvlI_Master->item(0)->text().endsWith(QStringLiteral("1")));
        // The space bar toggles the current class as a click does.
        d.LBTrLvlU_Master->setFocus();
        // NoUpdate moves the current row without touching the selection, so it is the space bar
        // alone that takes the choice away.
        d.LBTrLvlU_Master->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(d.LBTrLvlU_Master, Qt::Key_Space);
        EXPECT_FALSE(d.LBTrLvlU_Master->item(0)->isSelected());
        EXPECT_FALSE(d.LBTrLvlU_Master->item(0)->text().endsWith(QStringLiteral("2")));
        ClickRow(d.LBTrLvlU_Master, 0);
        // Chosen again, the class gets 2 once more, as the other one has kept its 1.
        EXPECT_TRUE(d.LBTrLvlU_Master->item(0)->text().endsWith(QStringLiteral("2")));
        Picture(d, "sslct-ren.png");
        d.BtnOK->click();
    });
    form.BtnSlct->click();
    // The one top class is followed by two blank rows, which gives this list as many rows as the
    // three classes listed beside it.
    EXPECT_EQ(Texts(form.LBRakuTrLvlI[0]),
              (QStringList{QStringLiteral("道路改良"), QStringLiteral(" "), QStringLiteral(" ")}));
    // The chosen classes stand in the order of their rank. 仮設工 comes last although the dialog
    // never offered it.
    EXPECT_EQ(Texts(form.LBRakuTrLvlU[0]),
              (QStringList{QStringLiteral("舗装工"), QStringLiteral("道路土工"),
                           QStringLiteral("仮設工")}));
    Picture(form, "kentry-new-classes.png");

    form.BtnOK->click();
    ASSERT_TRUE(form.Result()) << Shown();
    TVstNode *road = view.FirstNode()->Child(0);
    ASSERT_TRUE(road);
    EXPECT_EQ(view.Record(road)->TrHonFutai, 11);
    QStringList below;
    for (int i = 0; i < road->ChildCount(); ++i)
        below << view.Record(road->Child(i))->TrNam;
    // The new tree keeps the chosen order; the masters list 道路土工 first.
    EXPECT_EQ(below, (QStringList{QStringLiteral("舗装工"), QStringLiteral("道路土工"),
                                  QStringLiteral("仮設工")}));
    // The class 掘削工 was never chosen itself; it comes along with 道路土工 above it.
    EXPECT_EQ(road->Child(1)->ChildCount(), 1) << "the branch below the chosen class";
}

TEST_P(FrmKEntryComposeTest, ANewDesignStartsOnAClassTheMastersHold)
{
    // A master set without any class in the masters comes first in the list.
    std::vector<TKEntrySystemClass> offered = sets;
    // No tree master row has the code 00020, so this set offers no class.
    offered.insert(offered.begin(),
                   {QStringLiteral("国土交通省(積上型積算方式)"), 101, QStringLiteral("00020")});
    // With no last used set, or one that is no longer offered, the form skips the empty first set
    // and takes the next. A last used set that is still offered is kept, even when it has no
    // classes.
    const struct
    {
        const char *lastUsed;
        const char *chosen;
    } cases[] = {
        {"", "国土交通省"},
        {"市単独", "市単独"},
        {"国土交通省(積上型積算方式)", "国土交通省(積上型積算方式)"}, // the user's own choice
        {"もうない体系", "国土交通省"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastUsed);
        GlobalSettings.DefSystemKubnName = QString::fromUtf8(c.lastUsed);
        TFrmKEntry form(db);
        form.Setup(view, TKEntryAction::New, false, false, offered);
        EXPECT_EQ(form.SystemKubn->currentText(), QString::fromUtf8(c.chosen));
    }

    // A set whose masters hold nothing says so instead of offering an empty choice.
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, offered);
    form.show();
    form.SystemKubn->setCurrentIndex(0);
    script->shown.clear();
    // The button runs only while the guard is free, and there is no main window here to release
    // it.
    CommandGuard().Clear();
    form.BtnSlct->click();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("体系区分「国土交通省(積上型積算方式)」のマスタには、この適用年月日に"
                             "選べる事業区分がありません。\r\n別の体系区分を選んでください。"));
    // The message is all that appears; no dialog for choosing classes is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(FrmKEntryComposeTest, WorksOfACitysSetTakeTheirDistrictAndBusinessClasses)
{
    // Set before Setup, so the form can start on the user's prefecture.
    GlobalSettings.DefSekoKenCode = QStringLiteral("13");
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, sets);
    form.resize(1000, 700);
    form.show();
    form.SystemKubn->setCurrentIndex(1);
    EXPECT_TRUE(form.CmbSekoKenName->isVisibleTo(&form)) << "a city's own set asks the district";
    EXPECT_EQ(form.CmbSekoKenName->currentText(), QStringLiteral("13：東京都"));
    EXPECT_EQ(form.CmbSekoChikuName->currentText(), QStringLiteral("0001：区部"));
    // A city's set offers its business classes on the third tab in place of the works on the
    // first.
    EXPECT_TRUE(form.PgcSlct->isTabVisible(2));
    EXPECT_FALSE(form.PgcSlct->isTabVisible(0));
    form.CmbSekoChikuName->setCurrentIndex(1);
    form.EdtKojiName->setText(QStringLiteral("配水管布設"));

    WhenShown<TFrmSSlctREJ>([](TFrmSSlctREJ &d) {
        // 共通仮設 is also a top class of this set but is missing from the list; it joins the finished
        // tree without being chosen.
        EXPECT_EQ(Texts(d.LstTrLvlI),
                  (QStringList{QStringLiteral("上水道"), QStringLiteral("下水道")}));
        d.BtnOK->click(); // nothing chosen yet: refused
        // The refused OK has left the dialog open, so the choice can still be made: the item is
        // selected and then moved over with the button.
        d.LstTrLvlI->item(0)->setSelected(true);
        d.findChild<QPushButton *>(QStringLiteral("BtnInMaster_1"))->click();
        Picture(d, "sslct-rej.png");
        d.BtnOK->click();
    });
    form.BtnSlct->click();
    ASSERT_FALSE(script->shown.empty());
    // This is the answer to the first OK inside the dialog, which had nothing chosen.
    EXPECT_EQ(script->shown.back().text, QStringLiteral("本工事を選択してください。"));
    EXPECT_EQ(Texts(form.LstWorks[0]), QStringList{QStringLiteral("上水道")});
    Picture(form, "kentry-new-works.png");

    // Another application date keeps the chosen district but drops the classes.
    form.CalendarChooser = [](const QDate &shown) {
        // The calendar opens on the date already in the form, and a new design starts with the
        // first of the current month.
        EXPECT_EQ(shown, QDate::fromString(KEntryFirstOfMonth(), QStringLiteral("yyyy/MM/dd")));
        return std::optional<QDate>(QDate(2023, 6, 1));
    };
    form.findChild<QPushButton *>(QStringLiteral("BtnCalKojiYMD"))->click();
    EXPECT_EQ(form.KojiYMD->text(), QStringLiteral("2023/06/01"));
    // The first of June 2023 lies before the end of 2023, so both prefectures are valid and
    // listed.
    EXPECT_EQ(form.CmbSekoKenName->count(), 2) << "大阪府 was valid then";
    EXPECT_EQ(form.CmbSekoChikuName->currentText(), QStringLiteral("0002：多摩"));
    EXPECT_TRUE(Texts(form.LstWorks[0]).isEmpty());

    // The date change has emptied the works, so one is put straight into the entry instead of
    // going through the dialog again.
    form.Entry().WorkCodes[0] = {QStringLiteral("X1")};
    form.Entry().WorkNames[0] = {QStringLiteral("上水道")};
    form.BtnOK->click();
    ASSERT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KENCODE"), QStringLiteral("13"));
    // 1301 is the last field of the prefecture's master row, stored beside the plain prefecture
    // code 13.
    EXPECT_EQ(AttrText("CHIKUKENCODE"), QStringLiteral("1301"));
    EXPECT_EQ(AttrText("CHIKUCODE"), QStringLiteral("0002"));
    EXPECT_EQ(AttrText("KOJIJIGOCODE"), QStringLiteral("X1"));
    // The set of a design made with OK is remembered as the start for the next new one.
    EXPECT_EQ(GlobalSettings.DefSystemKubnName, QStringLiteral("市単独"));
    ASSERT_GE(view.FirstNode()->ChildCount(), 2);
    EXPECT_EQ(view.Record(view.FirstNode()->Child(0))->TrHonFutai, 11);
    EXPECT_EQ(view.Record(view.FirstNode()->Child(1))->TrNam, QStringLiteral("共通仮設"));
}

TEST_P(FrmKEntryComposeTest, DistrictsFollowTheApplicationDateAndTheSystemClass)
{
    GlobalSettings.DefSekoKenCode = QStringLiteral("13");
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, sets);
    form.show();
    form.SystemKubn->setCurrentIndex(1);
    // Puts a fixed date in place of the calendar and presses its button. The date is captured by
    // value because the chooser stays in the form after this call has ended.
    const auto pickDate = [&](QDate date) {
        form.CalendarChooser = [date](const QDate &) { return std::optional<QDate>(date); };
        form.BtnCalKojiYMD->click();
    };
    pickDate(QDate(2023, 6, 1));
    // The second prefecture is 大阪府, valid only until the end of 2023, and its own district follows
    // at once.
    form.CmbSekoKenName->setCurrentIndex(1);
    EXPECT_EQ(form.CmbSekoChikuName->currentText(), QStringLiteral("0001：大阪市"));
    // A prefecture no longer valid at the new date leaves prefecture and district unchosen.
    pickDate(QDate(2024, 6, 1));
    EXPECT_EQ(form.CmbSekoKenName->currentIndex(), -1);
    EXPECT_EQ(form.CmbSekoChikuName->count(), 0);
    form.EdtKojiName->setText(QStringLiteral("名称"));
    // With a name and a class given, the unchosen district is the one thing left for OK to refuse.
    form.Entry().WorkCodes[0] = {QStringLiteral("X1")};
    form.BtnOK->click();
    EXPECT_FALSE(form.Result());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("施工地区は必ず選択してください。"));

    // Another system class starts again from this month and the user's prefecture.
    form.SystemKubn->setCurrentIndex(0);
    form.SystemKubn->setCurrentIndex(1);
    // The picked date of June 2024 is gone: the switch to the other set and back starts the date,
    // the prefecture and the district afresh.
    EXPECT_EQ(form.KojiYMD->text(), KEntryFirstOfMonth());
    EXPECT_EQ(form.CmbSekoKenName->currentText(), QStringLiteral("13：東京都"));
    EXPECT_EQ(form.CmbSekoChikuName->currentText(), QStringLiteral("0001：区部"));
}

TEST_P(FrmKEntryComposeTest, QuotationFieldsAreStoredAndBecomeTheUsersDefaults)
{
    TInstallOptions options;
    options.OptQZQMode = true;
    TFrmKEntry form(db);
    // The options decide which fields the form has, so they are given before Setup.
    form.SetInstallOptions(options);
    form.Setup(view, TKEntryAction::Properties, false, false, sets);
    form.show();
    EXPECT_TRUE(form.EdtQZKaisyaName->isVisibleTo(&form));
    EXPECT_FALSE(form.KojiKeiyaku->isVisibleTo(&form));
    form.KojiYMD->setText(QStringLiteral("2024/04/01"));
    form.EdtQZKaisyaName->setText(QStringLiteral("北部建設"));
    form.EdtQZHakkouBi->setText(QStringLiteral("2024/5/7"));
    QTest::keyClick(form.EdtQZHakkouBi, Qt::Key_Return);
    EXPECT_EQ(form.EdtQZHakkouBi->text(), QStringLiteral("2024/05/07"));
    // With this box checked, OK also keeps the company name as the user's default, besides storing
    // it with the work.
    form.ChkQZDefault->setChecked(true);
    Picture(form, "kentry-quotation.png");
    form.BtnOK->click();
    ASSERT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(GlobalSettings.DefQZKaisyaName, QStringLiteral("北部建設"));

    // A second form on the same work shows that the fields come back from what was stored and not
    // from the first form.
    TFrmKEntry again(db);
    again.SetInstallOptions(options);
    again.Setup(view, TKEntryAction::Properties, false, false, sets);
    EXPECT_EQ(again.EdtQZKaisyaName->text(), QStringLiteral("北部建設"));
    EXPECT_EQ(again.EdtQZHakkouBi->text(), QStringLiteral("2024/05/07"));
}

TEST_P(FrmKEntryComposeTest, RegisterTakesTheCodeTypedInTheForm)
{
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::SaveAs, true, false, sets);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("設計書の登録"));
    EXPECT_FALSE(form.KojiCode->isReadOnly());
    // The form opens on the work K1; typing another code makes OK store a second design under it.
    form.KojiCode->setText(QStringLiteral("K9"));
    form.KojiYMD->setText(QStringLiteral("2024/04/01"));
    form.BtnOK->click();
    ASSERT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(StoredRows(TTblATD(&db), QStringLiteral("K9")), 1);
    // K1 is still there once, so registering under K9 adds a design and does not rename the old
    // one.
    EXPECT_EQ(StoredRows(TTblATD(&db), QStringLiteral("K1")), 1);
}

TEST_P(FrmKEntryComposeTest, AnImportRunsByItselfAndClosesWithItsResult)
{
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::Import, false, false, sets);
    form.Entry().Fields.KojiName = QStringLiteral("読み込んだ設計");
    form.Entry().Fields.KojiCode = QStringLiteral("F1");
    // The fields were set in the entry behind the widgets, so the form has to be told to show them
    // before it runs.
    form.ShowEntry();
    // Set before show, since the run starts by itself and no button is pressed in this test.
    form.AutoRun = true;
    form.show();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !form.isVisible(); })) << Shown();
    EXPECT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KOJINAME"), QStringLiteral("読み込んだ設計"));
    EXPECT_EQ(AttrText("KOJICODE"), QStringLiteral("F1"));
}

TEST_P(FrmKEntryComposeTest, ABusinessCategoryChosenInTheFormHoldsOnlyForADesignMade)
{
    // Stands in for the category dialog: it chooses 4 and reports that a choice was made.
    db.CategoryChooser = [](const TGkbnOptions &, int32_t, const QString &, int32_t &code) {
        code = 4;
        return true;
    };
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, sets);
    form.show();
    ASSERT_TRUE(form.BtnSetGyomukubn->isVisibleTo(&form));
    form.BtnSetGyomukubn->click();
    // The category of the database changes at once, before OK, and the entry holds the same 4.
    // That is why leaving the form has to put the old one back.
    EXPECT_EQ(db.GyomuKubn, 4);
    EXPECT_EQ(form.Entry().Copies.value(QStringLiteral("GYOMUKUBN")).toInt(), 4);
    // The user agrees to drop the change.
    script->answers = {MsgAnswer::Yes};
    form.BtnCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(db.GyomuKubn, 1) << "the category as it was when the form opened";
}

TEST_P(FrmKEntryComposeTest, ClassButtonsRunOnlyWhileTheCommandGuardIsFree)
{
    // Counts the calls of the chooser, which shows whether the button got as far as asking.
    int asked = 0;
    db.CategoryChooser = [&](const TGkbnOptions &, int32_t, const QString &, int32_t &code) {
        ++asked;
        code = 1;
        return true;
    };
    TFrmKEntry form(db);
    form.Setup(view, TKEntryAction::New, false, false, sets);
    form.show();
    CommandGuard().Set();
    bool dialogShown = false;
    // Should a dialog open in spite of the guard, this notes it and closes it, so that the test
    // fails instead of hanging.
    QTimer::singleShot(50, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            d->reject();
        }
    });
    form.BtnSlct->click();
    form.BtnSetGyomukubn->click();
    // 100 milliseconds of events are enough for the timer set to 50 to have fired before the flag
    // is read.
    zqtest::RunEvents(100);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(asked, 0);

    CommandGuard().Clear();
    form.BtnSetGyomukubn->click();
    EXPECT_EQ(asked, 1);
    // The button takes the guard and does not give it back itself, so a further press would need
    // another Clear.
    EXPECT_TRUE(CommandGuard().IsSet()) << "the button took the guard";
}

// The "処理中" window runs its job once when shown, shows a failure itself and closes with OK
// either way; a failed job leaves no node.
TEST_P(FrmKEntryComposeTest, CompositionWindowRunsOnceAndClosesWithOk)
{
    TKEntry entry(db, TKEntryAction::New);
    entry.Clear();
    entry.Fields.SystemKubn = 101;
    entry.Fields.JichitaiCode = QStringLiteral("00000");
    entry.Fields.KojiName = QStringLiteral("新設計");
    entry.Fields.KojiYMD = QStringLiteral("2024/04/01");
    // ZZ is in none of the master rows, so the design is created without any class below its first
    // node.
    entry.MainClasses = {{QStringLiteral("ZZ"), QStringLiteral("無い区分"), {}}};
    ASSERT_FALSE(entry.CreateDesign(view).isEmpty()) << Shown();

    // Wraps the real job to count its runs, to note whether the window was already visible, and to
    // make it fail on request.
    struct Window : TFrmSSlctREN2
    {
        using TFrmSSlctREN2::TFrmSSlctREN2;
        bool fail = false;
        int runs = 0;
        bool shownWhileRunning = false;
        int RunJob(TTreeCompose &compose) override
        {
            ++runs;
            shownWhileRunning = isVisible();
            Picture(*this, fail ? "compose-failing.png" : "compose.png");
            if (fail)
                compose.Step = [] { throw EZQError(QStringLiteral("書き込めません")); };
            return TFrmSSlctREN2::RunJob(compose);
        }
    };
    const std::vector<TKEntryClass> road = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    // The failing run comes first. It must leave the tree empty, which also lets the second run
    // start from no nodes and end with exactly one class.
    for (const bool fail : {true, false}) {
        script->shown.clear();
        Window window(db);
        window.fail = fail;
        window.Setup(&view, false, 1, {}, road);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("処理中"));
        EXPECT_EQ(window.LblMessage()->text(), QStringLiteral("体系ツリーを読み込んでいます。"));
        EXPECT_EQ(window.LblComment()->text(), QStringLiteral("しばらくお待ち下さい。"));
        // The result is Accepted in both runs, so it does not tell a caller about a failure; the
        // shown message and the number of inserted nodes do.
        EXPECT_EQ(window.ShowModal(nullptr), QDialog::Accepted) << fail;
        EXPECT_EQ(window.runs, 1);
        EXPECT_TRUE(window.shownWhileRunning);
        const bool errorShown =
            !script->shown.empty() && script->shown.back().text == QStringLiteral("書き込めません");
        EXPECT_EQ(errorShown, fail);
        // The branch of 道路改良: the class, three construction classes and one work class.
        EXPECT_EQ(view.FirstNode()->ChildCount(), fail ? 0 : 1);
        // The five are A1, below it A1B1, A1B2 and 111930, and A1B1C1 below A1B1.
        EXPECT_EQ(window.Inserted(), fail ? 0 : 5);
        if (!fail) {
            EXPECT_EQ(window.FrmProgressBar()->value(), window.FrmProgressBar()->maximum());
        }
    }
}

TEST_P(FrmKEntryComposeTest, FormsStayReadableWithALargerFont)
{
    const QFont before = QApplication::font();
    // The font belongs to the whole application, so it is put back on every way out, including a
    // failed check.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QFont big = before;
    big.setPointSizeF(before.pointSizeF() * 1.4);
    QApplication::setFont(big);
    // A screen of 1366x768 that leaves 708 pixels for the form below its title bar.
    struct Screen1366 : IScreenArea
    {
        // Installing the screen returns the one in use before, which the destructor puts back at
        // the end of the test.
        IScreenArea *previous = SetScreenArea(this);
        ~Screen1366() override { SetScreenArea(previous); }
        QSize ScreenSize() const override { return {1366, 768}; }
        QRect WorkArea(const QRect &) const override { return {0, 0, 1366, 708}; }
    } screen;
    // Both layouts are measured, because the quotation mode shows other fields than the normal
    // one.
    for (const bool quotation : {false, true}) {
        TInstallOptions options;
        options.OptQZQMode = quotation;
        TFrmKEntry form(db);
        form.SetInstallOptions(options);
        form.Setup(view, TKEntryAction::Properties, false, false, sets);
        form.show();
        // Every label shows its whole text, and the form with its title bar fits on 1366x768.
        for (QLabel *label : form.findChildren<QLabel *>()) {
            // Labels hidden in the current mode are left out, as they are not laid out and their
            // width says nothing.
            if (label->isVisibleTo(&form)) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
            }
        }
        // 768 less 60 gives the 708 pixels that the work area above allows.
        EXPECT_LE(form.height(), 768 - 60) << quotation;
        EXPECT_LE(form.width(), 1366) << quotation;
        Picture(form, quotation ? "kentry-quotation-large.png" : "kentry-properties-large.png");
    }
}

} // namespace

// The two suites are registered apart: the second inherits the fixture of the first, but not its
// tests.
ZQ_DB_TEST_SUITE(FrmKEntryTest);
ZQ_DB_TEST_SUITE(FrmKEntryComposeTest);
