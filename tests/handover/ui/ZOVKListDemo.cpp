// A newcomer's 積算連携... from the main window with the C33 variant and a link folder of its
// own: the empty list, the name dialog of 連携エクスポート, the list with the new file, its
// 連携インポート with the confirmation and the design reloaded, then the list again with the
// delete's confirmation and the list after it. A picture of the whole screen each time a window
// opens. Not a test: for looking at the windows under a real X server.
//   demo_zovk_list <folder> [font size]
#include "DemoFolder.h"
#include "DemoWalker.h"
#include "database/DbZQ.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/CommandGuard.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/MessageBoxService.h"
#include "handover/ui/FrmSekRen.h"
#include "handover/ui/FrmZOVKFList.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/QtTexts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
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
    InstallMessageBoxService();
    QTemporaryDir program, target, link;
    {
        TXMLTag res;
        res.LoadXMLFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
        res.SetRootName(res.Document()->DocumentElement()->Name());
        TXMLNode *list =
            res.ForceNode(res.FindRoot(), {QStringLiteral("ParamInfo"), QStringLiteral("Option")});
        for (const char *option : {"OptRenC33,1", "OptRenMenus,1"})
            res.AddString(list, QString::fromLatin1(option), QStringLiteral("Data"));
        res.SetIndent(true);
        res.SetEncoding(QStringLiteral("UTF-8"));
        res.SaveXMLFile(program.filePath(QStringLiteral("ZQMAIN.res")));
        // The installation's INI with the link folder named.
        QFile source(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.ini"));
        source.open(QIODevice::ReadOnly);
        QByteArray text = source.readAll();
        const QByteArray named = "\nXMLPath=" + link.path().toUtf8() + '\n';
        text.replace(QByteArray("\nXMLPath=\n"), named);
        QFile ini(program.filePath(QStringLiteral("ZQMAIN.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(text);
    }
    SetProgramFilePath(program.filePath(QStringLiteral("ZQMAIN")));
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    TSheetEditorFactory editors;
    TFrmMain form(db, editors);
    const QString design = target.filePath(QStringLiteral("SAMPLE.ZQD"));
    QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/SAMPLE.ZQD"), design);
    form.CommandLine = {design};
    form.HandoverRegister = [&db](QWidget *owner) { return RunZOVKFList(db, {}, owner); };
    zqtest::TWalker walker(folder);
    // Questions and confirmations, the one at start-up about the work left open included: OK.
    walker.Steps[QStringLiteral("QMessageBox")] = [](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        QAbstractButton *ok = box.button(QMessageBox::Ok);
        if (!ok && !box.buttons().isEmpty())
            ok = box.buttons().constFirst();
        if (ok)
            ok->click();
    };
    if (!form.Create())
        return 1;
    zqtest::RunEvents(500);
    CommandGuard().Clear();

    // First the export and the import of the new file, then its delete.
    int opened = 0;
    walker.Steps[QStringLiteral("FrmZOVKFList")] = [&walker, &opened](QWidget &w) {
        auto &list = static_cast<TFrmZOVKFList &>(w);
        if (opened++ == 0) {
            list.BtnExport->click();
            walker.Picture(QStringLiteral("list-filled"));
            list.LstFiles->selectRow(0);
            list.BtnImport->click();
            std::fprintf(stderr, "imported: %s\n", qPrintable(list.Result()));
            return;
        }
        list.LstFiles->selectRow(0);
        list.BtnDelete->click();
        walker.Picture(QStringLiteral("list-after-delete"));
        list.BtnClose->click();
    };
    walker.Steps[QStringLiteral("ZOVKFrmFNmInp")] = [&walker](QWidget &w) {
        auto &d = static_cast<TZOVKFrmFNmInp &>(w);
        d.EdtFileName->setText(QStringLiteral("護岸工事　第1回"));
        walker.Picture(QStringLiteral("name-typed"));
        d.BtnSave->click();
    };
    walker.Steps[QStringLiteral("FrmSEKREN_C33")] = [](QWidget &w) {
        auto &d = static_cast<TFrmSekRen &>(w);
        zqtest::WaitUntil([&] { return d.BtnCheck->isVisible(); }, 60000);
        d.BtnCheck->click();
    };
    QAction *action = form.Action(QStringLiteral("MISekRenSQLDB"));
    std::fprintf(stderr, "MISekRenSQLDB: %s %s\n", action->isVisible() ? "shown" : "hidden",
                 action->isEnabled() ? "enabled" : "disabled");
    action->trigger();
    zqtest::RunEvents(300);
    CommandGuard().Clear();
    walker.Picture(QStringLiteral("after-import"));
    action->trigger();
    zqtest::RunEvents(300);
    return 0;
}
