// Pictures of the progress-quantity window on the sample design (not a test): the table with a
// progress quantity being typed, the file and view menus, the material dialog of 材料(細別継承)
// with codes typed by hand and the table without its 内訳 rows; saved into the folder given, a
// second argument gives the font's point size.
#include "SampleDemo.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "foundation/CommandGuard.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "progress/ui/FrmDekidaka.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/TreePane.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    if (!demo.OpenTree())
        return 1;
    TVstDisp &tree = demo.Tree;
    TFrmDekidaka form(db);
    form.SetupTree(tree);
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    QTest::qWait(100);
    bool saved = zqtest::SaveGrab(form, dir, u"dekidaka"_s + suffix + u".png"_s);
    // A progress quantity typed into the first 内訳 row, not yet entered.
    TDesignGrid *grid = form.WorkGrid();
    for (size_t i = 0; i < form.Model->Rows().size(); ++i)
        if (form.Model->Rows()[i].Obj->Level == kUchiLevel) {
            grid->setFocus();
            grid->GotoCell(form.Model->Columns[dcDeki], form.FirstRow() + int(i));
            QTest::keyClicks(QApplication::focusWidget(), u"0"_s);
            break;
        }
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(form, dir, u"dekidaka-typing"_s + suffix + u".png"_s);
    form.MIFile->popup(form.mapToGlobal(QPoint(10, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIFile, dir, u"dekidaka-file"_s + suffix + u".png"_s);
    form.MIFile->hide();
    form.MIShow->popup(form.mapToGlobal(QPoint(120, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIShow, dir, u"dekidaka-view"_s + suffix + u".png"_s);
    form.MIShow->hide();
    // The tree commands of a 細別 in the edit menu and in the pane's pop-up menu.
    for (TVstNode *n = form.Pane->View().GetFirst(); n; n = n->GetNext())
        if (const TTrObj *obj = GetTrObj(n); obj && obj->TrLvl == 4) {
            form.Pane->View().setFocus();
            form.Pane->View().SelectNodes({n}, true, false);
            break;
        }
    form.SetMenus();
    form.MIEdit->popup(form.mapToGlobal(QPoint(60, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIEdit, dir, u"dekidaka-edit"_s + suffix + u".png"_s);
    form.MIEdit->hide();
    form.PopupMenu->popup(form.mapToGlobal(QPoint(100, 200)));
    QTest::qWait(100);
    saved =
        saved && zqtest::SaveGrab(*form.PopupMenu, dir, u"dekidaka-popup"_s + suffix + u".png"_s);
    form.PopupMenu->hide();
    // 材料(細別継承) on the 細別 while codes are typed by hand.
    GlobalSettings.RenkeiSP = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<unitprice::TFrmZryEdit *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        QTest::qWait(100);
        saved = saved && zqtest::SaveGrab(*dialog, dir, u"dekidaka-zryedit"_s + suffix + u".png"_s);
        dialog->reject();
    });
    poll.start(50);
    CommandGuard().Clear();
    form.RunCommand(costsheet::sbZrySucIns);
    poll.stop();
    // The input sheet and the report books, written as the commands write them.
    form.OpenWrittenBook = [](const QString &) {};
    for (const auto &[item, name] : {std::pair{form.MIExcelPutDeki, u"dekidaka-input.xlsx"_s},
                                     std::pair{form.MIExcelReport, u"dekidaka-report.xlsx"_s}}) {
        form.ChooseExportFile = [&](TXlsCtrlJob &, const QString &) {
            return std::optional<TExcelTarget>(TExcelTarget{dir + u'/' + name, bbXlsx});
        };
        item->trigger();
        saved = saved && QFileInfo::exists(dir + u'/' + name);
    }
    // Without the 内訳 rows.
    form.MIZryPickUpDisp->trigger();
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(form, dir, u"dekidaka-nouchi"_s + suffix + u".png"_s);
    return saved ? 0 : 1;
}
