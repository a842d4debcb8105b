/*
 * Drives the BDE setup form with key and mouse events and checks which controls are enabled, which
 * messages are shown and what registration is stored. The fixture hands the form a FakeEngine and
 * a FakeChooser, so a test sets their answers, opens the form, types and clicks, and then reads
 * the counters, the recorded messages and Stored(kAlias). Stored registrations outlive a form,
 * which is why the fixture clears the alias before and after each test. The parameterised test
 * takes the result of RunSilent as the expected value for the form.
 */
#include "tools/bdesetup/ui/FrmMain.h"

#include "../SetupTestUtil.h"
#include "foundation/ZQResource.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zq;
using namespace zq::bdesetup;
using namespace zqtest;

namespace {

// SetUp, TearDown and the comparisons share this one alias, so what a test stores is also what
// gets cleared.
const QString kAlias = QStringLiteral("ZQFORMTEST");

// Answers at once in place of a folder dialog and keeps a record of where each call would have
// started.
class FakeChooser : public IFolderChooser
{
public:
    // An empty value plays the user cancelling, and that is also the state before a test sets it.
    std::optional<QString> answer;
    // Grows by one entry per call, in call order, including calls that end in a cancel.
    QStringList starts;
    std::optional<QString> ChooseFolder(QWidget *, const QString &start) override
    {
        starts << start;
        return answer;
    }
};

class FrmBdeSetup : public testing::Test
{
protected:
    void SetUp() override { StartClean(kAlias); }
    void TearDown() override { StartClean(kAlias); }
    // A shown form with the keyboard focus.
    std::unique_ptr<TFrmMain> Open()
    {
        // The form keeps working with the fixture's own engine and chooser, so tests can change
        // their answers after opening. The form must therefore not outlive the fixture; a local
        // unique_ptr in the test ensures that.
        auto form = std::make_unique<TFrmMain>(engine, chooser);
        form->show();
        // A widget reports hasFocus() only inside the active window, so the focus checks depend on
        // this activation.
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Typed text; what the keyboard cannot type comes as an input method's commit.
    static void Type(QLineEdit *edit, const QString &text)
    {
        // Selecting everything and deleting it first means the text replaces the old content, and
        // an empty text simply leaves the field empty.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(edit, ch.toLatin1());
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(ch);
            // sendEvent delivers before it returns, so the event may live on the stack and the
            // characters stay in order with the key clicks.
            QApplication::sendEvent(edit, &commit);
        }
    }
    // A radio button takes clicks on its circle and caption only.
    static void Click(QAbstractButton *button)
    {
        // The point lies in a square at the left end that is as wide as the button is high: at a
        // height of 20 it is (10, 10). The centre of a wide radio button could fall beyond its
        // caption.
        const QPoint at = qobject_cast<QRadioButton *>(button)
                              ? QPoint(button->height() / 2, button->height() / 2)
                              : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    FakeEngine engine;
    FakeChooser chooser;
    MessageScript messages;
    QTemporaryDir dir;
};

TEST_F(FrmBdeSetup, ChoicesAndFieldsFollowTheEngineAndTheChoice)
{
    engine.answers = false;
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("BDEセットアップ"));
    EXPECT_GE(form->width(), 500);
    EXPECT_GE(form->height(), 350);
    // Without an engine only the installation is possible.
    EXPECT_TRUE(form->rdoBDEInst->isEnabled());
    EXPECT_TRUE(form->rdoBDEInst->isChecked());
    EXPECT_FALSE(form->rdoBDEAdmin->isEnabled());
    EXPECT_FALSE(form->rdoBDEAlias->isEnabled());
    EXPECT_FALSE(form->EdtAlias->isEnabled());

    // The engine changes without the form being told, so EnableControls(true) makes it set its
    // controls anew.
    engine.answers = true;
    form->EnableControls(true);
    // The action is chosen first, then the database kind. With the alias action, SQLite opens the
    // folder fields and PostgreSQL the five server fields; with the other two actions all of them
    // stay closed, whatever the kind.
    struct Case
    {
        QRadioButton *action;
        QRadioButton *kind;
        bool alias, folder, server;
    } cases[] = {
        {form->rdoBDEAdmin, form->rdoSQLite, false, false, false},
        {form->rdoBDEAlias, form->rdoSQLite, true, true, false},
        {form->rdoBDEAlias, form->rdoPostgreSQL, true, false, true},
        {form->rdoBDEInst, form->rdoPostgreSQL, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString() + c.kind->objectName().toStdString());
        Click(c.action);
        // A disabled radio button ignores clicks but still accepts setChecked, so the kind is set
        // even where the action closes it.
        if (c.kind->isEnabled())
            Click(c.kind);
        else
            c.kind->setChecked(true);
        EXPECT_TRUE(form->rdoBDEAdmin->isEnabled());
        EXPECT_EQ(form->EdtAlias->isEnabled(), c.alias);
        EXPECT_EQ(form->EdtPath->isEnabled(), c.folder);
        EXPECT_EQ(form->BtnPath->isEnabled(), c.folder);
        for (QLineEdit *e :
             {form->EdtServer, form->EdtPort, form->EdtDatabase, form->EdtUser, form->EdtPass})
            EXPECT_EQ(e->isEnabled(), c.server) << e->objectName().toStdString();
        for (QLabel *label : form->findChildren<QLabel *>()) {
            // Labels without a buddy belong to no field and are skipped; the others must be greyed
            // together with their field.
            if (label->buddy()) {
                EXPECT_EQ(label->isEnabled(), label->buddy()->isEnabled());
            }
        }
    }
}

TEST_F(FrmBdeSetup, InstallationReportsWhatItDid)
{
    struct Case
    {
        bool answers;
        int installs;
        QString message;
    } cases[] = {
        {true, 0, "BDEはインストール済みです"},
        {false, 1, "BDEをインストールしました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The cases share the fixture, so the install counter and the recorded messages start
        // afresh for each one.
        engine = FakeEngine();
        engine.answers = c.answers;
        messages->shown.clear();
        auto form = Open();
        Click(form->rdoBDEInst);
        Click(form->BtnExec);
        EXPECT_EQ(engine.installs, c.installs);
        // This must be an ASSERT, because the lines below index shown[0].
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Information);
        EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(messages->shown[0].text, c.message);
        // After the installation the other choices are open.
        EXPECT_TRUE(form->rdoBDEAlias->isEnabled());
        EXPECT_TRUE(form->BtnExec->isEnabled());
    }
    // A failed installation is reported and leaves the form usable.
    engine = FakeEngine();
    engine.answers = false;
    engine.installWorks = false;
    messages->shown.clear();
    auto form = Open();
    // No choice is clicked first: without an engine the form opens with the installation selected.
    Click(form->BtnExec);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(form->BtnExec->isEnabled());
    EXPECT_FALSE(form->rdoBDEAlias->isEnabled());
}

TEST_F(FrmBdeSetup, AdministratorOpensTheConfiguration)
{
    // The engine keeps its defaults here, and with those the form opens on the administrator
    // choice.
    auto form = Open();
    EXPECT_TRUE(form->rdoBDEAdmin->isChecked()); // chosen at start
    Click(form->BtnExec);
    EXPECT_EQ(engine.admins, 1);
}

TEST_F(FrmBdeSetup, InputErrorsFocusTheirFieldAndWriteNothing)
{
    auto form = Open();
    Click(form->rdoBDEAlias);
    // Each row spoils one field and keeps the other valid, so the message and the focus can be put
    // down to that field. A folder that does not exist gets the same message as an empty one.
    struct Case
    {
        QString alias, folder;
        QLineEdit *focused;
        QString message;
    } cases[] = {
        {"", dir.path(), form->EdtAlias, "BDE : エリアスを設定してください。"},
        {kAlias, "", form->EdtPath, "BDE : フォルダを設定してください。"},
        {kAlias, dir.path() + "/none", form->EdtPath, "BDE : フォルダを設定してください。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages->shown.clear();
        Type(form->EdtAlias, c.alias);
        Type(form->EdtPath, c.folder);
        Click(form->BtnExec);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
        EXPECT_EQ(messages->shown[0].text, c.message);
        // Type left the focus in EdtPath, so the first case shows the form moving it back to
        // EdtAlias.
        EXPECT_TRUE(c.focused->hasFocus());
        // A default TRegistration stands for nothing stored.
        EXPECT_EQ(Stored(kAlias), TRegistration{});
    }
}

TEST_F(FrmBdeSetup, FolderButtonStartsAtTheTypedFolder)
{
    auto form = Open();
    Click(form->rdoBDEAlias);
    // The text has an ideographic space in front and a plain space behind. The chooser must get
    // the trimmed path, while the field keeps what was typed.
    Type(form->EdtPath, QStringLiteral("　/srv/zq "));
    chooser.answer.reset();
    Click(form->BtnPath);
    EXPECT_EQ(form->EdtPath->text(), QStringLiteral("　/srv/zq ")); // cancelled
    chooser.answer = dir.path();
    Click(form->BtnPath);
    // The cancelled call left the field alone, so both calls start at the same trimmed folder.
    EXPECT_EQ(chooser.starts, (QStringList{"/srv/zq", "/srv/zq"}));
    EXPECT_EQ(form->EdtPath->text(), dir.path());
}

TEST_F(FrmBdeSetup, EnterMovesToTheNextField)
{
    auto form = Open();
    Click(form->rdoBDEAlias);
    form->EdtAlias->setFocus();
    QTest::keyClick(form->EdtAlias, Qt::Key_Return);
    EXPECT_TRUE(form->EdtPath->hasFocus());
    // The folder is still empty, so running the setup would have shown an error; no message means
    // Enter did not press BtnExec.
    EXPECT_TRUE(messages->shown.empty());
}

// The form and the silent run write one and the same registration, and the main program logs in
// with it.
class FrmBdeSetupBackends : public FrmBdeSetup, public testing::WithParamInterface<DbBackend>
{
};

TEST_P(FrmBdeSetupBackends, FormWritesWhatTheSilentRunWrites)
{
    // The target holds the database both as one path, for the command line, and as separate parts,
    // for the form's fields.
    const TTarget target = TargetOf(GetParam(), dir.path());
    QString message;
    ASSERT_EQ(
        RunSilent(ParseCommandLine({"-alias", kAlias, "-path", target.path}), engine, message), 0)
        << message.toStdString();
    const TRegistration silent = Stored(kAlias);
    // Without this the silent run's registration would still be there and the comparison would
    // pass even if the form wrote nothing.
    StartClean(kAlias);

    auto form = Open();
    Click(form->rdoBDEAlias);
    // The leading space has to be trimmed by the form, or the registration would not be found
    // under kAlias.
    Type(form->EdtAlias, QStringLiteral(" ") + kAlias);
    // The SQLite button is not clicked, so this branch also relies on SQLite being the form's
    // initial kind.
    if (GetParam() == DbBackend::SQLite) {
        Type(form->EdtPath, target.folder);
    } else {
        Click(form->rdoPostgreSQL);
        Type(form->EdtServer, target.server);
        Type(form->EdtPort, target.port);
        Type(form->EdtDatabase, target.database);
        Type(form->EdtUser, target.user);
    }
    Click(form->BtnExec);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("BDEエリアスを設定しました"));
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(Stored(kAlias), silent);
    ExpectMainProgramConnects(kAlias);
}

// A server password: the only kind there is (the SQLite fields have none).
TEST_F(FrmBdeSetup, PasswordGoesToTheOwnersFileOnly)
{
    // This relies on DbBackends() listing PostgreSQL last whenever a server is available.
    if (DbBackends().back() != DbBackend::PostgreSQL)
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    const TTarget target = TargetOf(DbBackend::PostgreSQL, dir.path());
    auto form = Open();
    Click(form->rdoBDEAlias);
    Click(form->rdoPostgreSQL);
    Type(form->EdtAlias, kAlias);
    Type(form->EdtServer, target.server);
    Type(form->EdtPort, target.port);
    Type(form->EdtDatabase, target.database);
    Type(form->EdtUser, target.user);
    // Mixes ASCII and katakana, so both ways of typing and the UTF-8 encoding are exercised: 5
    // single bytes and 3 characters of 3 bytes make 14 bytes in the file.
    const QString secret = QStringLiteral("pa55-ワード");
    Type(form->EdtPass, secret);
    EXPECT_EQ(form->EdtPass->echoMode(), QLineEdit::Password);
    Click(form->BtnExec);
    const TRegistration r = Stored(kAlias);
    EXPECT_EQ(r.passwordFile, secret.toUtf8());
    // Qt reports the owner's rights a second time as the user's when the caller owns the file, so
    // these four flags mean mode 0600.
    EXPECT_EQ(r.passwordPermissions,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(r.pass.isEmpty());
    // Nothing the program can undo holds it: not the settings files, not the messages.
    for (const QString &file :
         {DbAliasFile(true),
          QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("VorelSystem"),
                    GetRegistryKey().section(QLatin1Char('\\'), 2))
              .fileName()}) {
        QFile f(file);
        // A file that cannot be opened must fail here; its empty content would otherwise pass the
        // searches below.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray content = f.readAll();
        EXPECT_FALSE(content.contains(secret.toUtf8()));
        EXPECT_FALSE(content.contains(ScrambleText(secret).toUtf8()));
    }
    for (const auto &m : messages->shown)
        EXPECT_FALSE(m.text.contains(secret));
    // Reading back through the main program's own class shows that the password is still found
    // although the settings do not hold it.
    TDbZQ db;
    ASSERT_TRUE(db.ReadRegistration());
    EXPECT_EQ(db.Password, secret);
}

INSTANTIATE_TEST_SUITE_P(Db, FrmBdeSetupBackends, testing::ValuesIn(DbBackends()), DbBackendName);

} // namespace
