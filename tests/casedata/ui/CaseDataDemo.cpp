// Pictures of the case-data windows on the sample design (not a test): the check list's
// output-item dialog, and the check list of the sample written as a book into the folder
// given; a second argument gives the font's point size.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "casedata/CaseCheckBook.h"
#include "casedata/ui/FrmSekSupChkLst.h"
#include "controls/VstNodes.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

bool ChoicePicture(TVstDisp &tree, const QString &dir, const QString &suffix)
{
    TFrmSekSupChkLst dialog;
    dialog.Setup(tree);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(100);
    return zqtest::SaveGrab(dialog, dir, u"seksupchklst"_s + suffix + u".png"_s);
}

bool CheckBook(TVstDisp &tree, const QString &dir)
{
    TSekTrList list;
    BuildCheckList(tree, list);
    TZQXlsCtrl ctrl(nullptr);
    WriteCheckBookFile(dir + u"/seksupchklst.xlsx"_s, ctrl, [&](TXlsBook &book) {
        WriteCheckSheet(book, list, {true, true, true}, &ctrl.Progress());
    });
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    QTemporaryDir folder;
    TDbZQ db;
    zqbench::PrepareSampleDatabase(db, folder.path());
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);
    TVstNodes nodes;
    TVstDisp tree(nodes, db);
    if (!db.OpenDesignTree(tree, false))
        return 1;
    const bool saved = ChoicePicture(tree, dir, suffix) && CheckBook(tree, dir);
    return saved ? 0 : 1;
}
