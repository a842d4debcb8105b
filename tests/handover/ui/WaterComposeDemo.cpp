// A newcomer's water-supply composition from the main window, the installation's composition
// option on and the sample design made a water-supply work (system 101, business 9): ツール >
// Excelフォルダ, a row inserted, the quantity workbook (made by openpyxl) imported into it, saved
// and closed; the "処理中" window at each of its phases; the tree afterwards. A picture of the
// whole screen each time, its place written beside it. Not a test: for looking at the windows
// under a real X server.
//   demo_water_compose <folder> [font size]
#include "../WaterFixture.h"
#include "DemoFolder.h"
#include "DemoWalker.h"
#include "PrintedMessages.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/CommandGuard.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "handover/ui/WaterComposeRun.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/QtTexts.h"
#include "output/ui/FrmXlsFdr.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <cstdio>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    const std::unique_ptr<QTranslator> toolkitTexts = InstallToolkitJapanese();
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    QTemporaryDir program, target, files;
    {
        TXMLTag res;
        res.LoadXMLFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
        res.SetRootName(res.Document()->DocumentElement()->Name());
        TXMLNode *list =
            res.ForceNode(res.FindRoot(), {QStringLiteral("ParamInfo"), QStringLiteral("Option")});
        res.AddString(list, QStringLiteral("OptWaterComposition,1"), QStringLiteral("Data"));
        res.SetIndent(true);
        res.SetEncoding(QStringLiteral("UTF-8"));
        res.SaveXMLFile(program.filePath(QStringLiteral("ZQMAIN.res")));
        QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.ini"),
                    program.filePath(QStringLiteral("ZQMAIN.ini")));
    }
    SetProgramFilePath(program.filePath(QStringLiteral("ZQMAIN")));
    const QByteArray book = zqtest::water::FixtureBook(files.path(), false);
    if (book.isEmpty())
        return 1;
    const QString bookFile = files.filePath(QStringLiteral("上水道数量.xlsx"));
    QFile::rename(files.filePath(QStringLiteral("book.xlsx")), bookFile);

    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    {
        // A database of the demo's own with the sample masters, registered for the user.
        TDbAlias alias;
        alias.Name = QStringLiteral("ZQWATERDEMO");
        alias.Type = kDriverSQLite;
        alias.Path = files.path();
        alias.Database = QStringLiteral("zq.db");
        WriteDbAlias(alias);
        TRegistry reg(RegRoot::CurrentUser);
        reg.OpenKey(TDbZQ::RegistrationKey(), true);
        reg.WriteString(QStringLiteral("Alias"), alias.Name);
        reg.WriteString(QStringLiteral("User"), ScrambleText(QStringLiteral("zq")));
        reg.WriteString(QStringLiteral("Pass"), ScrambleText(QString()));
        reg.CloseKey();
        db.ReadRegistration();
        db.Connect();
        CreateSampleDatabase(db, QStringLiteral(ZQ_SOURCE_DIR "/data/masters"),
                             QStringLiteral(ZQ_SOURCE_DIR "/data/sample"));
        db.Disconnect();
    }
    TSheetEditorFactory editors;
    TFrmMain form(db, editors);
    const QString design = target.filePath(QStringLiteral("SAMPLE.ZQD"));
    QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/SAMPLE.ZQD"), design);
    form.CommandLine = {design};
    zqtest::TWalker walker(folder);
    // The folder as the program's command shows it, the desktop's program left alone.
    form.ExcelFolder = [&db](QWidget *owner) -> std::optional<TFrmMain::TFolderResult> {
        TFrmXlsFdr xls(owner);
        xls.DesignModified = [&db] { db.Modified = true; };
        xls.DocumentOpener = [](const QString &) { return true; };
        xls.Setup(db, db.WorkId(), false);
        xls.Execute(owner);
        return TFrmMain::TFolderResult{xls.RecalcNeeded(), xls.Saved()};
    };
    form.ComposeWaterworks = [&db, &form, &walker](QWidget *owner) {
        return RunWaterComposition(db, form.Disp(), owner, [&walker](const QString &message) {
            std::fprintf(stderr, "wait: %s\n", qPrintable(message));
            walker.Picture(QStringLiteral("wait"));
        });
    };
    // In the folder: a new row, the workbook imported into it, saved and closed.
    walker.Steps[QStringLiteral("FrmXlsFdr")] = [&walker, bookFile](QWidget &w) {
        auto &xls = static_cast<TFrmXlsFdr &>(w);
        xls.FileChooser = [bookFile](QFileDialog &) { return bookFile; };
        xls.MIInsertClick();
        xls.MIBookImpClick();
        walker.Picture(QStringLiteral("folder"));
        xls.MISaveClick();
        xls.close();
    };
    if (!form.Create())
        return 1;
    zqtest::RunEvents(500);
    CommandGuard().Clear();
    {
        // The sample design made a water-supply work.
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        atw.Open();
        if (ReadAttributeRecord(atw)) {
            atw.Edit();
            atw.SetSmallint(atw.IndexOfField(QStringLiteral("SYSTEMKUBN")), 101);
            atw.SetSmallint(atw.IndexOfField(QStringLiteral("GYOMUKUBN")), 9);
            atw.Post();
        }
        atw.Close();
    }
    // What the window read of the work when it opened it.
    form.CurSystemKubn = 101;
    form.CurGyomuKubn = 9;
    walker.Picture(QStringLiteral("main"));
    QAction *command = form.Action(QStringLiteral("MIExcelFolder"));
    std::fprintf(stderr, "MIExcelFolder: %s\n", command->isEnabled() ? "enabled" : "disabled");
    command->trigger();
    zqtest::RunEvents(500);
    CommandGuard().Clear();
    walker.Picture(QStringLiteral("composed"));
    return 0;
}
