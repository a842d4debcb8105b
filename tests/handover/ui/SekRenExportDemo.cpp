// A newcomer's hand-over export from the main window on the registered database, with the C34
// variant switched on: File > 積算連携エクスポート, the save dialog, the hand-over window at its
// end, the next export proposing the remembered folder and name, and an export into a folder that
// cannot be written, and the first file read back through File > 積算連携インポート. With
// ZQ_DEMO_C33=1 in the environment the C33 variant instead: the file read back after one
// quantity was changed in it, then, with the design closed, read as a new design. A picture of
// the whole screen each time a window opens, its place written beside it. Not a test: for
// looking at the windows under a real X server.
//   demo_sekren_export <folder> [font size]
#include "DemoFolder.h"
#include "DemoWalker.h"
#include "FileDialogAnswer.h"
#include "PrintedMessages.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/CommandGuard.h"
#include "foundation/MessageService.h"
#include "foundation/XMLDoc.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "handover/ui/FrmSekRenC33.h"
#include "handover/ui/FrmSekRenC34.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/HandoverFile.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/QtTexts.h"
#include "summaries/ui/FrmTenki.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

using namespace zq;

namespace {

// The program's folder with its INI and a resource that switches the hand-over variant on.
QString InstallVariant(const QTemporaryDir &dir, bool c33)
{
    TXMLTag res;
    res.LoadXMLFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
    res.SetRootName(res.Document()->DocumentElement()->Name());
    TXMLNode *list =
        res.ForceNode(res.FindRoot(), {QStringLiteral("ParamInfo"), QStringLiteral("Option")});
    for (const char *option : {c33 ? "OptRenC33,1" : "OptRenC34,1", "OptRenMenus,1"})
        res.AddString(list, QString::fromLatin1(option), QStringLiteral("Data"));
    res.SetIndent(true);
    res.SetEncoding(QStringLiteral("UTF-8"));
    res.SaveXMLFile(dir.filePath(QStringLiteral("ZQMAIN.res")));
    QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.ini"),
                dir.filePath(QStringLiteral("ZQMAIN.ini")));
    return dir.filePath(QStringLiteral("ZQMAIN"));
}

void Run(TFrmMain &form, const char *command)
{
    QAction *action = form.Action(QString::fromLatin1(command));
    std::fprintf(stderr, "%s: %s\n", command, action->isEnabled() ? "enabled" : "disabled");
    action->trigger();
    zqtest::RunEvents(300);
    CommandGuard().Clear();
}

// The printed messages, leaving a changed design unsaved when it is closed.
class TDemoMessages : public zqtest::TPrintedMessages
{
public:
    MsgAnswer Show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                   MsgAnswer answer) override
    {
        const MsgAnswer shown = TPrintedMessages::Show(kind, caption, text, buttons, answer);
        return text.contains(QStringLiteral("保存しますか")) ? MsgAnswer::No : shown;
    }
};

// The received plan of the open work's node Name.
void PrintPlan(TDbZQ &db, const QString &name)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    for (tree->First(); !tree->Eof(); tree->Next()) {
        tree->ReadRecord();
        if (!tree->GetString(trwMSYONAME).startsWith(name))
            continue;
        TXMLTag b;
        b.SetTagText(tree->GetString(trwTREESANSIKI));
        std::fprintf(stderr, "work %s: %s received plan %s\n", qPrintable(db.WorkId()),
                     qPrintable(tree->GetString(trwMSYONAME)),
                     qPrintable(b.ReadString(b.FindNode(b.FindRoot(), {QStringLiteral("%blcalc")}),
                                             QStringLiteral("%ren_plannum"))));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    const std::unique_ptr<QTranslator> toolkitTexts = InstallToolkitJapanese();
    TDemoMessages messages;
    SetMessageService(&messages);
    QTemporaryDir program, target, files;
    const bool c33 = qEnvironmentVariableIntValue("ZQ_DEMO_C33") == 1;
    SetProgramFilePath(InstallVariant(program, c33));
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    TSheetEditorFactory editors;
    TFrmMain form(db, editors);
    // A copy of the sample design, as a new user starts on it.
    const QString design = target.filePath(QStringLiteral("SAMPLE.ZQD"));
    QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/SAMPLE.ZQD"), design);
    form.CommandLine = {design};
    form.QuantityTransfer = [&db](TVstDisp &tree, QWidget *owner) {
        RunQuantityTransfer(db, tree, owner);
    };
    form.HandoverExportC34 = [&db](QWidget *owner) { RunSekRenC34Export(db, owner); };
    form.HandoverImportC34 = [&db](QWidget *owner) { return RunSekRenC34Import(db, owner, false); };
    form.HandoverExportC33 = [&db, &form](QWidget *owner) {
        RunSekRenC33Export(db, {form.Options().SekSupMode, form.Options().OptQZQMode}, owner);
    };
    form.HandoverImportC33 = [&db, &form](QWidget *owner) {
        return RunSekRenC33Import(db, {form.Options().SekSupMode, form.Options().OptQZQMode},
                                  owner);
    };
    zqtest::TWalker walker(folder);
    if (!form.Create())
        return 1;
    zqtest::RunEvents(500);
    CommandGuard().Clear();
    walker.Picture(QStringLiteral("main"));

    // The save dialog: a name typed into the proposed folder, or what it proposes.
    QString typed = files.filePath(QStringLiteral("護岸工事.xml"));
    walker.Steps[QStringLiteral("QFileDialog")] = [&typed](QWidget &w) {
        auto &d = static_cast<QFileDialog &>(w);
        std::fprintf(stderr, "save dialog in %s proposing %s\n", qPrintable(d.directory().path()),
                     qPrintable(d.selectedFiles().value(0)));
        if (!typed.isEmpty())
            zqtest::ChooseFile(&d, typed);
        if (auto *box = d.findChild<QDialogButtonBox *>())
            for (const auto button : {QDialogButtonBox::Save, QDialogButtonBox::Open})
                if (QPushButton *b = box->button(button))
                    b->click();
    };
    // Replacing the file handed over before: yes.
    walker.Steps[QStringLiteral("QMessageBox")] = [](QWidget &w) {
        if (QAbstractButton *yes = static_cast<QMessageBox &>(w).button(QMessageBox::Yes))
            yes->click();
    };
    const auto end = [&walker](QWidget &w) {
        auto &d = static_cast<TFrmSekRen &>(w);
        zqtest::WaitUntil([&] { return d.BtnCheck->isVisible(); }, 60000);
        walker.Picture(QStringLiteral("end"));
        std::fprintf(stderr, "shown: %s\n", qPrintable(d.LblProgress->text()));
        d.BtnCheck->click();
    };
    walker.Steps[QStringLiteral("FrmSEKREN_C34")] = end;
    walker.Steps[QStringLiteral("FrmSEKREN_C33")] = end;
    Run(form, "MISekRenExport");
    // Again: the dialog proposes the remembered folder and name (C33: the folder only, the name
    // typed again replaces the file).
    if (!c33)
        typed.clear();
    Run(form, "MISekRenExport");
    // Into a folder that cannot be written.
    // (a file stands where its folder would be: nothing can be written below it)
    {
        QFile blocker(files.filePath(QStringLiteral("積算連携")));
        blocker.open(QIODevice::WriteOnly);
    }
    typed = files.filePath(QStringLiteral("積算連携/護岸工事.xml"));
    Run(form, "MISekRenExport");
    walker.Picture(QStringLiteral("after"));
    typed = files.filePath(QStringLiteral("護岸工事.xml"));
    if (c33) {
        // The estimating system changed the quantity of the first item of level 4 it carries.
        TXMLDoc doc;
        PrepareHandoverDocument(doc);
        doc.LoadFromFile(typed);
        doc.SetRootName(kHandoverRoot);
        for (TXMLNode *r = doc.FindRoot()->FirstChild(); r; r = r->NextSibling())
            if (r->IsElement() &&
                ElementText(r, QStringLiteral("TREE_LEVEL")) == QLatin1String("4")) {
                std::fprintf(stderr, "%s: %s changed to 123.4\n",
                             qPrintable(ElementText(r, QStringLiteral("L4_NAME"))),
                             qPrintable(ElementText(r, QStringLiteral("MSTSURYO"))));
                SetElement(r, QStringLiteral("MSTSURYO"), QStringLiteral("123.4"));
                SetElement(r, QStringLiteral("KONK_NUM"), QStringLiteral("123.4"));
                break;
            }
        doc.SetEncoding(QStringLiteral("Shift_JIS"));
        SaveHandoverDocument(doc, typed);
    }
    // The file handed over read back into the design: reloaded and recalculated.
    Run(form, "MISekRenImport");
    walker.Picture(QStringLiteral("imported"));
    if (!c33)
        return 0;
    PrintPlan(db, QStringLiteral("掘削(土砂)"));
    // With no design open the file becomes a new design.
    Run(form, "MIKojiClose");
    walker.Picture(QStringLiteral("closed"));
    Run(form, "MISekRenImport");
    walker.Picture(QStringLiteral("new design"));
    PrintPlan(db, QStringLiteral("掘削(土砂)"));
    return 0;
}
