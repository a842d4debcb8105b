// Pictures of the construction schedule's window on the sample design (not a test): the window
// as it opens and its edit menu; saved into the folder given, a second argument gives the font's
// point size.
#include "SampleDemo.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/VstDisp.h"
#include "schedule/ui/FrmCoAtrb.h"
#include "schedule/ui/FrmCoEditOPT.h"
#include "schedule/ui/FrmCoLnkXCO.h"
#include "schedule/ui/FrmCoTreeXCO.h"
#include "schedule/ui/FrmCoUDnEdit.h"
#include "schedule/ui/FrmHoseiSlctXCO.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>

using namespace zq;
using namespace Qt::StringLiterals;

// Opens the schedule window on the sample design, drives it through its sheets, menus and dialogs,
// and grabs each state as a picture. One form carries its state forward: the periods, links and
// amounts written midway are what the later pictures and dialogs show. The order therefore
// matters, from the files beside the program, through setup, to showing and filling the window. A
// second window is opened on the same database after its attribute record has been edited. The
// exit code is 2 when the demo is not ready, 1 when a setup step or a picture failed, and 0
// otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    // The schedule looks for its work class file beside the program, so the program path has to
    // point into this folder before SetupSchedule runs.
    SetProgramFilePath(demo.Folder.filePath(u"ZQMAIN"_s));
    QFile classes(demo.Folder.filePath(u"工事区分Ab.dat"_s));
    if (!classes.open(QIODevice::WriteOnly))
        return 1;
    classes.write(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<工事区分Ab>"
                  "<工事区分 名称=\"道路改良\" A=\"1.2\" b=\"0.1\"/></工事区分Ab>"_s.toUtf8());
    // Closed here so that the text is on disk before SetupSchedule reads it.
    classes.close();
    if (!demo.OpenTree())
        return 1;
    TVstDisp &tree = demo.Tree;
    TFrmCoEditOPT form(db);
    // The attributes a new schedule asks for first are pictured later, from its menu.
    form.RunListDialog = [](QDialog &) { return int(QDialog::Accepted); };
    // While this runs, the stub above accepts dialogs without showing them; the hook is emptied
    // right after it so that it serves the setup alone.
    if (!form.SetupSchedule(tree))
        return 1;
    form.RunListDialog = nullptr;
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    form.DesignBook->WorkGrid()->setFocus();
    form.DesignBook->WorkGrid()->GotoCell(4, 6);
    // The wait lets pending layout and paint events run; a grab made at once could show the window
    // before the cell change.
    QTest::qWait(150);
    // The flag is chained with && from here on: after a first failure no further picture is
    // written, yet the steps that drive the window still run and the exit code becomes 1.
    bool saved = zqtest::SaveGrab(form, dir, u"coedit"_s + suffix + u".png"_s);
    form.DesignBook->WorkGrid()->SetLeftCol(14);
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(form, dir, u"coedit-periods"_s + suffix + u".png"_s);
    // Sheet 1 of the book is the chart and sheet 0 the data.
    form.DesignBook->SetSheetIndex(1);
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(form, dir, u"coedit-chart"_s + suffix + u".png"_s);
    // Periods one after another, the second task's selected, a critical chain through them.
    {
        TCoEditCore &core = form.Core();
        TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {u"鏡ブロック"_s});
        // The dates are texts in the form yyyymmdd and are filled in just where the design has
        // none, so dates it already holds are kept.
        if (core.Doc.ReadString(mirror, u"工期自"_s).isEmpty())
            core.Doc.WriteString(mirror, u"20250407"_s, u"工期自"_s);
        if (core.Doc.ReadString(mirror, u"工期至"_s).isEmpty())
            core.Doc.WriteString(mirror, u"20250630"_s, u"工期至"_s);
        TDtObj *previous = nullptr;
        // The row runs through the whole body, while i counts the tasks that were filled, so
        // skipped rows leave no gap in the pattern below.
        for (int row = coedit::kFirstBodyRow, i = 0; row <= core.ItemTree->GetRowCount(); ++row) {
            TSlObj *task = core.TaskOfRow(row);
            if (!task || !task->Node || task->Node->TrLvl != 4)
                continue;
            TDtObj *p = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
            // Starts are 1, 7, 13, 19 and so on, with lengths of 5, 6, 7, 8 and then 5 again. The
            // fourth period, 8 days from day 19, reaches past day 25 where the fifth starts, so
            // some bars overlap.
            p->Start = QString::number(1 + 6 * i);
            p->Days = QString::number(5 + i % 4);
            p->Crews = u"1"_s;
            p->Selection = i == 1 ? 1 : 0;
            TaskKindData(core.Mode, *task).Amount = QString::number(100000 * (1 + i % 3));
            // Tasks are linked in pairs, the second to the first and the fourth to the third. A
            // link is written on both ends, as a successor of the earlier period and as a
            // predecessor link of the later one.
            if (previous && i % 2 == 1) {
                previous->Successors.AddLink(task->TaskNo, 1);
                p->Links.AddLink(previous->Owner->TaskNo, previous->Number);
            }
            previous = p;
            ++i;
        }
        // Summed over the tasks of all body rows, not just the ones filled above; a text that is
        // no whole number counts as 0.
        qint64 total = 0;
        for (int row = coedit::kFirstBodyRow; row <= core.ItemTree->GetRowCount(); ++row)
            if (TSlObj *task = core.TaskOfRow(row))
                total += TaskKindData(core.Mode, *task).Amount.toLongLong();
        // The total has to be in the document before SetTitle, which fills the header from there.
        core.Doc.WriteString(mirror, QString::number(total), u"直接工事費"_s);
        form.BeginUpdate(false);
        form.RecalcSchedule(0);
        form.EndUpdate(1);
        form.SetTitle();
    }
    QTest::qWait(250);
    saved = saved && zqtest::SaveGrab(form, dir, u"coedit-bars"_s + suffix + u".png"_s);
    // Each call flips between the tree by task and the tree by work type, so the calls here come
    // in pairs; an odd number would leave the later pictures on the wrong tree.
    form.DesignTreeTabChange();
    QTest::qWait(250);
    saved = saved && zqtest::SaveGrab(form, dir, u"coedit-bars-worktypes"_s + suffix + u".png"_s);
    form.DesignTreeTabChange();
    form.DesignBook->SetSheetIndex(0);
    form.DesignTreeTabChange();
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(form, dir, u"coedit-worktypes"_s + suffix + u".png"_s);
    form.DesignTreeTabChange();
    // The amount transfers are offered while the data grid has the focus.
    form.DesignBook->WorkGrid()->setFocus();
    QTest::qWait(50);
    // The offered commands depend on the focus, so the states are refreshed after the focus has
    // settled and before the menu is pictured.
    form.SetMenus();
    // popup returns at once, unlike exec, which leaves this code free to grab the open menu and
    // hide it again.
    form.MIEdit->popup(form.mapToGlobal(QPoint(40, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIEdit, dir, u"coedit-edit"_s + suffix + u".png"_s);
    form.MIEdit->hide();
    form.MIOptDruvoTenki->menu()->popup(form.mapToGlobal(QPoint(40, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIOptDruvoTenki->menu(), dir,
                                      u"coedit-transfer"_s + suffix + u".png"_s);
    form.MIOptDruvoTenki->menu()->hide();
    form.MIFile->popup(form.mapToGlobal(QPoint(10, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIFile, dir, u"coedit-file"_s + suffix + u".png"_s);
    form.MIFile->hide();
    // The dialogs of the schedule's commands, on the first task between the chains.
    {
        TCoEditCore &core = form.Core();
        TSlObj *task = nullptr;
        for (int r = coedit::kFirstBodyRow; !task && r <= core.ItemTree->GetRowCount(); ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->NormalTask)
                task = t;
        TDtObj *period =
            task ? TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true) : nullptr;
        // Shows a dialog without running it modally, so nobody has to answer it, and hides it
        // before the next one comes.
        const auto grab = [&](QWidget &w, const QString &name) {
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            QTest::qWait(100);
            saved = saved && zqtest::SaveGrab(w, dir, name + suffix + u".png"_s);
            w.hide();
        };
        // Without a normal task there is no period to show, and these three dialogs are left out
        // without counting as a failure. The link dialog is also left out when its Setup refuses.
        if (period) {
            TFrmCoLnkXCO link(&form);
            if (link.Setup(core.Mode, &core.Nodes(), &core.Holidays, &core.Restdays, period, task,
                           &core.Tasks, core.Info))
                grab(link, u"colink"_s);
            // Declared before the dialog that receives their addresses, so they are destroyed
            // after it.
            TPaItem chosen;
            TPaList links;
            TFrmCoTreeXCO tree(&form);
            tree.Setup(core.Mode, &core.Nodes(), &chosen, &links, period, task, &core.Tasks);
            grab(tree, u"cotree"_s);
            TFrmHoseiSlctXCO hosei(&form);
            hosei.Setup(&core.Restdays, &core.Holidays, nullptr, 0, {period});
            grab(hosei, u"cohosei"_s);
        }
        TFrmCoAtrb attributes(&form);
        attributes.Setup(core.Mode, &core.Doc, QString(), &core.Tasks, &form.WorkClasses);
        grab(attributes, u"coatrb"_s);
        // Usage numbers 1 and 2 on the first tasks: the usage-days sheet.
        int n = 0;
        for (int r = coedit::kFirstBodyRow; r <= core.ItemTree->GetRowCount() && n < 4; ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->NormalTask)
                TaskKindData(core.Mode, *t).Usage[0] = QString::number(1 + n++ / 2);
        if (TXMLNode *root = core.Doc.FindRoot()) {
            TXMLNode *e =
                core.Doc.AddNode(core.Doc.ForceNode(root, {u"供用ブロック"_s}), {u"供用"_s});
            // Number 1 gets an entry with texts while number 2 gets none here, so the sheet is
            // pictured with a described number beside one without a description.
            core.Doc.WriteAttrInteger(e, 1, u"番号"_s);
            core.Doc.WriteString(e, u"鋼矢板"_s, u"項目"_s);
            core.Doc.WriteString(e, u"Ⅲ型"_s, u"規格"_s);
            core.Doc.WriteString(e, u"1"_s, u"賃料"_s);
        }
        TLsObj header;
        header.LsTyp = 0xf03000;
        header.LsNam = u"工程表"_s;
        TFrmCoUDnEdit usage(&form);
        usage.Setup(core, &header);
        usage.resize(1200, 500);
        grab(usage, u"coudnedit"_s);
    }
    // A modified schedule asks on closing whether to save, and nobody is here to answer; the edits
    // above are dropped.
    form.SetModified(false);
    form.close();
    // A changed design: the data cells show the values of the first issue beside the current.
    {
        // The count has to be stored before the next window is set up. The block also ends the use
        // of the pooled table before that window opens.
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblATW> atw(tool, std::nullopt, true);
        if (ReadAttributeRecord(*atw)) {
            atw->Edit();
            atw->SetSmallint(atw->IndexOfField(u"KOJIUPCOUNT"_s), 1);
            atw->Post();
        }
    }
    TFrmCoEditOPT changed(db);
    // The first schedule was not saved, so the setup can ask for the attributes again and needs
    // the same answer.
    changed.RunListDialog = [](QDialog &) { return int(QDialog::Accepted); };
    if (!changed.SetupSchedule(tree))
        return 1;
    changed.RunListDialog = nullptr;
    changed.resize(1366, 740);
    changed.show();
    (void)QTest::qWaitForWindowExposed(&changed);
    QTest::qWait(150);
    saved = saved && zqtest::SaveGrab(changed, dir, u"coedit-revised"_s + suffix + u".png"_s);
    {
        TFrmCoAtrb attributes(&changed);
        attributes.Setup(changed.Core().Mode, &changed.Core().Doc, QString(), &changed.Core().Tasks,
                         &changed.WorkClasses);
        attributes.show();
        (void)QTest::qWaitForWindowExposed(&attributes);
        QTest::qWait(100);
        saved =
            saved && zqtest::SaveGrab(attributes, dir, u"coatrb-revised"_s + suffix + u".png"_s);
    }
    changed.SetModified(false);
    return saved ? 0 : 1;
}
