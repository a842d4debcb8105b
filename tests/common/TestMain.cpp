#include "ZqTest.h"

#include "foundation/SystemServices.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#ifdef ZQ_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

namespace zqtest {

zq::MsgAnswer ScriptedMessages::Show(zq::MsgKind kind, const QString &caption, const QString &text,
                                     zq::MsgButtons buttons, zq::MsgAnswer defaultAnswer)
{
    return ShowWithTexts(kind, caption, text, buttons, defaultAnswer, {});
}

zq::MsgAnswer ScriptedMessages::ShowWithTexts(zq::MsgKind kind, const QString &caption,
                                              const QString &text, zq::MsgButtons buttons,
                                              zq::MsgAnswer defaultAnswer,
                                              const zq::MsgButtonTexts &texts)
{
    shown.push_back({kind, caption, text, buttons, texts});
    if (answers.empty())
        return defaultAnswer;
    zq::MsgAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

MessageScript::MessageScript()
    : m_previous(zq::SetMessageService(&m_messages))
{
}
MessageScript::~MessageScript()
{
    zq::SetMessageService(m_previous);
}

static QTemporaryDir *g_root = nullptr;
QString TempRoot()
{
    return g_root->path();
}

} // namespace zqtest

int main(int argc, char **argv)
{
    // Never touch the real user's settings: private HOME and XDG folders for the run.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zqtest-XXXXXX"));
    zqtest::g_root = &root;
    for (const char *var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QString dir = root.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        setenv(var, dir.toLocal8Bit().constData(), 1);
    }
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    // Machine-wide settings too: a test must never write the real system folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       root.path() + QStringLiteral("/system"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       root.path() + QStringLiteral("/system"));
#ifdef ZQ_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // A message nobody scripted is answered with its default button and never blocks.
    // The machine's own free disk decides no test; tests of the checks answer for the disk.
    zq::SetDiskFreeProbe([](const QString &path) { return path.isEmpty() ? -1.0 : 1.0e6; });
    static zqtest::ScriptedMessages fallback;
    zq::SetMessageService(&fallback);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
