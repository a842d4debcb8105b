// zqdbid: writes the identification file of a master-database folder for an installer or an
// update job; the outcome is the exit status, the reason of a failure goes to standard error.
#include "foundation/ZQResource.h"
#include "tools/dbid/DbIdTool.h"

#include <QCoreApplication>
#include <cstdio>

using namespace zq;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QLatin1String("--help"))) {
        std::fputs(dbid::UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    int code = dbid::kExitEscaped;
    QString reason;
    try {
        // The registration read is the main program's, under its system key.
        SetProgramFilePath(QCoreApplication::applicationDirPath() + QStringLiteral("/ZQMAIN"));
        LoadResourceFile();
        dbid::TFrmMain run(QCoreApplication::applicationFilePath(), arguments);
        code = run.FormCreate();
        reason = run.LastError();
    } catch (const EZQError &e) {
        reason = e.Message();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    const int status = dbid::PosixExitStatus(code);
    if (code != dbid::kExitOk)
        std::fputs(QStringLiteral("zqdbid: %1 (終了コード %2)\n")
                       .arg(reason.isEmpty() ? QStringLiteral("失敗しました。") : reason)
                       .arg(status)
                       .toUtf8()
                       .constData(),
                   stderr);
    return status;
}
