// zqsampledb: prepares the database that the registration names for a first run: where the
// database has none of the program's tables yet, the shipped masters and the sample design.
// Nothing that exists is replaced.
//   zqsampledb <masters folder> <design folder> [<steel master file>]
//                                the steel master file is copied into the database folder of
//                                the registration where that folder has none
//   zqsampledb --registered      exit status 0 when a registration exists and its database takes
//                                the login, 1 when none exists, 3 when the login fails (the
//                                reason on the console)
//   zqsampledb --has-work        exit status 0 when the user has a work (a design to go on with)
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/PgPassword.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace zq;

namespace {

void Say(const QString &text)
{
    std::fputs((QStringLiteral("zqsampledb: ") + text + u'\n').toUtf8().constData(), stderr);
}

// Messages of the database layer go to the console.
class TConsoleMessages : public IMessageService
{
public:
    MsgAnswer Show(MsgKind, const QString &, const QString &text, MsgButtons,
                   MsgAnswer defaultAnswer) override
    {
        Say(text);
        return defaultAnswer;
    }
};

bool UseMainProgramIdentity()
{
    // The registration read is the main program's, under its system key.
    SetProgramFilePath(QCoreApplication::applicationDirPath() + QStringLiteral("/ZQMAIN"));
    if (LoadResourceFile())
        return true;
    Say(QStringLiteral("システム設定が正しくありません。"));
    return false;
}

// The unit masses of the standard tables sit in the database folder; a user's own file stays.
void CopySteelMaster(const QString &alias, const QString &file)
{
    TDbAlias entry;
    if (file.isEmpty() || !ReadDbAlias(alias, entry) || entry.Path.isEmpty())
        return;
    const QString target = QDir(entry.Path).filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(target))
        return;
    if (!QFile::copy(file, target))
        Say(QStringLiteral("鋼材マスタを「%1」に置けませんでした。").arg(target));
}

int Run(const QString &masters, const QString &design, const QString &steel)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    if (!db.ReadRegistration()) {
        Say(QStringLiteral("登録情報がありません。"));
        return 1;
    }
    db.Connect();
    if (!HasProgramTables(db)) {
        const int rows = CreateSampleDatabase(db, masters, design);
        Say(QStringLiteral("見本のマスタと設計書を登録しました（%1 行）。").arg(rows));
    }
    db.Disconnect();
    CopySteelMaster(db.Alias, steel);
    return 0;
}

int CheckRegistration()
{
    TDbZQ db;
    db.FreeSpaceMB = nullptr;
    if (!db.ReadRegistration())
        return 1;
    TDbAlias alias;
    if (!ReadDbAlias(db.Alias, alias)) {
        Say(QStringLiteral("データベースの別名「%1」が登録されていません。"
                           "データベースの設定ツール (zqbdesetup) で設定してください。")
                .arg(db.Alias));
        return 3;
    }
    // A folder without its database yet is what the first run fills.
    if (alias.IsSQLite() && !QFileInfo::exists(alias.SQLiteFile()))
        return 0;
    try {
        db.Connect();
    } catch (const EZQError &e) {
        if (PgWantsPassword(alias, db.UserName))
            Say(QStringLiteral("データベース「%1」はユーザ「%2」のパスワードを求めています。"
                               "プログラムを起動して入力すると、このユーザのパスワードファイル"
                               "に保存されます。")
                    .arg(alias.Name, db.UserName));
        else
            Say(QStringLiteral("登録されたデータベース「%1」にログインできません。"
                               "データベースの設定ツール (zqbdesetup) で設定を確かめてください。"
                               "\n[%2]")
                    .arg(alias.Name, e.Message()));
        return 3;
    }
    db.Disconnect();
    return 0;
}

int HasWork()
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    if (!db.ReadRegistration())
        return 1;
    db.Connect();
    if (!HasProgramTables(db))
        return 1;
    TTblCTD control(&db);
    control.Open();
    const bool has = control.FindUserWork(TDbZQ::SessionUserId());
    control.Close();
    return has ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    TConsoleMessages messages;
    SetMessageService(&messages);
    if (!UseMainProgramIdentity())
        return 1;
    if (args.size() == 2 && args[1] == QLatin1String("--registered"))
        return CheckRegistration();
    if (args.size() == 2 && args[1] == QLatin1String("--has-work")) {
        try {
            return HasWork();
        } catch (const EZQError &e) {
            Say(e.Message());
            return 1;
        }
    }
    if (args.size() != 3 && args.size() != 4) {
        Say(QStringLiteral(
            "使い方: zqsampledb <マスタのフォルダ> <設計書のフォルダ> [<鋼材マスタ>]"));
        return 2;
    }
    try {
        return Run(args[1], args[2], args.value(3));
    } catch (const EZQError &e) {
        Say(e.Message());
        return 1;
    }
}
