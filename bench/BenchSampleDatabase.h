#pragma once
// The embedded sample database of a benchmark run in a folder of its own, and a message service
// that answers every box with its default instead of blocking.
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zqbench {

class SilentMessages : public zq::IMessageService
{
public:
    int Count = 0;
    zq::MsgAnswer Show(zq::MsgKind, const QString &, const QString &, zq::MsgButtons,
                       zq::MsgAnswer answer) override
    {
        ++Count;
        return answer;
    }
};

// A benchmark's private settings and data folders, made before the application, with the
// message service answering every box with its default; the sample databases lie in folders
// of it.
class SampleBenchHome
{
public:
    SampleBenchHome()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        zq::SetMessageService(&Messages);
    }
    QString Folder(const QString &name) const { return m_home.filePath(name); }
    SilentMessages Messages;

private:
    QTemporaryDir m_home;
};

// Registers a SQLite database in Folder, fills it with the sample masters and design and leaves
// Db logged in with the sample design as the user's work.
inline void PrepareSampleDatabase(zq::TDbZQ &db, const QString &folder,
                                  const QString &kojiCode = zq::kSampleKojiCode)
{
    using namespace zq;
    // A demo run from a shell must not re-point the developer's own log-in at a temporary
    // database: without a private home of its own it keeps its settings beside the data.
    if (!QStandardPaths::isTestModeEnabled())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           folder + QStringLiteral("/config"));
    SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
    LoadResourceFile();
    TDbAlias alias;
    alias.Name = QStringLiteral("ZQBENCH");
    alias.Type = kDriverSQLite;
    alias.Path = folder;
    alias.Database = QStringLiteral("zq.db");
    WriteDbAlias(alias);
    TRegistry reg(RegRoot::CurrentUser);
    reg.OpenKey(TDbZQ::RegistrationKey(), true);
    reg.WriteString(QStringLiteral("Alias"), alias.Name);
    reg.WriteString(QStringLiteral("User"), ScrambleText(QStringLiteral("zq")));
    reg.WriteString(QStringLiteral("Pass"), ScrambleText(QString()));
    reg.CloseKey();
    db.FormulaServices = std::make_unique<TFormulaServices>();
    db.ReadRegistration();
    db.Connect();
    CreateSampleDatabase(db, QStringLiteral(ZQ_SOURCE_DIR "/data/masters"),
                         QStringLiteral(ZQ_SOURCE_DIR "/data/sample"));
    db.Disconnect();
    db.Login();
    GiveUserDesignWork(db, kojiCode);
}

} // namespace zqbench
