// zqbdesetup: installs the database drivers and writes the database alias and registration that
// the main program reads; a small form, or silent when its switches ask for it.
#include "foundation/ZQResource.h"
#include "foundation/ui/MessageBoxService.h"
#include "tools/bdesetup/BdeSetup.h"
#include "tools/bdesetup/ui/FrmMain.h"

#include <QApplication>
#include <cstdio>

using namespace zq;
using namespace zq::bdesetup;

namespace {
// The registration written is the main program's, under its system key.
void UseMainProgramIdentity()
{
    SetProgramFilePath(QCoreApplication::applicationDirPath() + QStringLiteral("/ZQMAIN"));
    LoadResourceFile();
}
} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QLatin1String("--help"))) {
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (!commandLine.MissingValue.isEmpty()) {
        std::fputs(QStringLiteral("zqbdesetup: %1 の後に値がありません。\n\n%2")
                       .arg(commandLine.MissingValue, UsageText())
                       .toUtf8()
                       .constData(),
                   stderr);
        return 2;
    }
    TQtSqlEngine engine;
    if (commandLine.Silent()) {
        // No window: runs where no display is.
        QCoreApplication app(argc, argv);
        QString message;
        int status = 1;
        try {
            UseMainProgramIdentity();
            status = RunSilent(commandLine, engine, message);
        } catch (const EZQError &e) {
            message = e.Message();
        }
        if (status != 0)
            std::fputs(QStringLiteral("zqbdesetup: %1\n").arg(message).toUtf8().constData(),
                       stderr);
        return status;
    }
    QApplication app(argc, argv);
    InstallMessageBoxService();
    try {
        UseMainProgramIdentity();
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return 1;
    }
    TFolderDialogChooser chooser;
    TFrmMain form(engine, chooser);
    form.CenterOnWorkArea();
    form.exec();
    return 0;
}
