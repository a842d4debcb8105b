// The registration form driven offscreen: typing, Enter moving on, the byte limits, a refused
// OK that focuses the field, and a new design and a property change reaching the database.
#include "mainwindow/ui/FrmKEntry.h"
#include "ControllerFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zq;

namespace {

// Types each character as a key press carrying its text, as an input method commits it.
void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class FrmKEntryTest : public zqtest::OpenWorkTest
{
protected:
    const std::vector<TKEntrySystemClass> classes = {
        {QStringLiteral("国土交通省"), 101, QStringLiteral("00000")},
        {QStringLiteral("県単独"), 102, QStringLiteral("13000")}};
    QString AttrText(const char *column)
    {
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        atw.Open();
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
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("新規作成"));
    EXPECT_EQ(form.BtnOK->text(), QStringLiteral("作　成"));
    EXPECT_FALSE(form.KojiKoki->isVisibleTo(&form));
    Picture(form, "kentry-new.png");

    // OK without a name is refused and the name field takes the focus.
    form.BtnOK->click();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("設計書名は必ず入力してください。"));
    EXPECT_TRUE(form.isVisible());

    form.EdtKojiName->setFocus();
    TypeText(form.EdtKojiName, QString(61, QChar(0x6CB3)));
    EXPECT_EQ(form.EdtKojiName->text(), QString(60, QChar(0x6CB3))) << "120 CP932 bytes";
    form.EdtKojiName->setText(QStringLiteral("県道改良工事"));
    QTest::keyClick(form.EdtKojiName, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.KojiTisaki);
    TypeText(form.KojiTisaki, QStringLiteral("大字本町"));

    // Without a chosen class the design has no composition yet.
    form.BtnOK->click();
    EXPECT_EQ(script->shown.back().text, QStringLiteral("本工事を選択してください。"));
    form.Entry().MainClasses = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    form.SystemKubn->setCurrentIndex(1);
    form.Entry().MainClasses = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    form.BtnOK->click();
    EXPECT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KOJINAME"), QStringLiteral("県道改良工事"));
    EXPECT_EQ(AttrText("KOJITISAKI"), QStringLiteral("大字本町"));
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
    QTest::keyClick(form.KojiKokiSt, Qt::Key_Return);
    EXPECT_EQ(form.KojiKokiSt->text(), QStringLiteral("2024/04/01"));
    form.KojiKoki->setFocus();
    QTest::keyClicks(form.KojiKoki, QStringLiteral("30"));
    EXPECT_EQ(form.KojiKokiEnd2->text(), QStringLiteral("2024/04/30"));
    form.KojiYMD->setText(QStringLiteral("2024/04/01"));
    form.KojiTisaki->setText(QStringLiteral("上流部"));
    form.BtnOK->click();
    EXPECT_TRUE(form.Result()) << Shown();
    EXPECT_EQ(AttrText("KOJITISAKI"), QStringLiteral("上流部"));
    EXPECT_EQ(AttrText("KOJIKOKIEND2"), QStringLiteral("20240430"));
    EXPECT_EQ(AttrText("KOJIKOKI"), QStringLiteral("30"));
}

} // namespace

ZQ_DB_TEST_SUITE(FrmKEntryTest);
