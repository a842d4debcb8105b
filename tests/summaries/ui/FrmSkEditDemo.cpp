// Pictures of the quantity summary table on the sample design: the table as it opens, the grid
// of 数量区分選択 of 掘削(土砂), the table with the class taken, and 数量区分単位選択, saved into
// the folder given, with the 別紙 list and designer; a second argument gives the font's point
// size.
#include "SampleDemo.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/ui/FrmBeEdit.h"
#include "summaries/quantityclasses/ui/FrmBeSel.h"
#include "summaries/quantityclasses/ui/FrmSkE.h"
#include "summaries/quantityclasses/ui/FrmSkEdit.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"
#include "summaries/quantityclasses/ui/FrmUkEdit.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace zq;

// Seeds the sample work with three breakdown lines before the tree is opened, then takes one
// summary form through its states and grabs the windows as PNGs. The form's model feeds the later
// dialogs: row 5 supplies the class grid, the unit dialog and the 別紙 list, row 8 the parameter
// entry and row 6 the breakdown table. Order matters, since the class taken in the first dialog is
// what the next picture of the table shows. The exit code is 2 when the demo is not ready, 1 when
// a grab, the search for row 5 or a designer's setup fails, otherwise 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    // The 代価表 of 掘削(軟岩) gets a head row and two concrete lines.
    {
        // The inner scope ends this table object before the tree is opened, so the lines are
        // already posted when the form reads the work.
        TTblTLW lines(&db);
        lines.DeclareWork(db.WorkId());
        lines.Open();
        const struct
        {
            qint32 no;
            int level, order;
            const char *name, *kika;
            double num;
        } rows[] = {
            {9001, 0, 0, "", "", 0},
            {9002, 6, 1, "生コンクリート", "18-8-40 BB", 1.25},
            {9003, 6, 2, "生コンクリート", "24-8-25", 0.4},
        };
        for (const auto &r : rows) {
            lines.Append();
            lines.SetInteger(tlwTANSLISTNO, r.no);
            lines.SetSmallint(tlwTANSLISTLEVEL, qint16(r.level));
            // The head has level 0 and so gets parent 0, while 9002 and 9003 with level 6 hang
            // under 9001.
            lines.SetInteger(tlwPARENTNO, r.level ? 9001 : 0);
            lines.SetInteger(tlwTANSLISTORDER, r.order);
            lines.SetInteger(tlwSUMLISTNO, 7);
            lines.SetInteger(tlwRENKEICODE, 0);
            lines.SetInteger(tlwDELCOUNT, 0);
            lines.SetSmallint(tlwSENTAKUSIGN, 1);
            // Padding an empty string to 32 characters gives a field of 32 zeros.
            lines.SetString(tlwFLAG, QString().leftJustified(32, u'0'));
            lines.SetString(tlwTOTALFLAG, QStringLiteral("0000"));
            lines.SetFlag(rfCounted, 1);
            lines.SetFlag(rfMaterialKind, 1);
            lines.SetString(tlwTANSLISTNAME, QString::fromUtf8(r.name));
            lines.SetString(tlwTANSLISTKIKA, QString::fromUtf8(r.kika));
            TXMLTag doc;
            TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
            if (r.level == 0) {
                doc.WriteString(calc, QStringLiteral("m3"), QStringLiteral("%unt"));
                doc.WriteString(calc, QStringLiteral("10"), QStringLiteral("%per"));
            } else {
                doc.WriteString(calc, QStringLiteral("m3"), QStringLiteral("%unt"));
                doc.WriteString(calc, QStringLiteral("Z1001"), QStringLiteral("%zcd"));
            }
            lines.SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
            lines.SetFloat(tlwTANSLISTNUM1, r.num);
            lines.Post();
        }
    }
    demo.OpenTree();
    TVstDisp &disp = demo.Tree;

    TFrmSkEdit form(db);
    form.Setup(disp);
    form.resize(1366, 740);
    form.show();
    bool saved = zqtest::SaveGrab(form, dir, QStringLiteral("skedit-open%1.png").arg(suffix));
    TSkRowObj *item = nullptr;
    int row = -1;
    for (size_t i = 0; i < form.Model().Rows.size(); ++i)
        if (form.Model().Rows[i]->TreeNo == 5) {
            // The pointer stays owned by the model's Rows and is used down to the 別紙 list, so Rows
            // must not be rebuilt in between.
            item = form.Model().Rows[i].get();
            row = TSkEditModel::GridRow(int(i));
        }
    if (!item)
        return 1;
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        // The dialog has the form as its Qt parent but lives on the stack; leaving the scope
        // destroys it first, so the form does not delete it a second time.
        TFrmSkN1 dialog(&form);
        dialog.Setup(item->ClassObj, form.Model().MasterOf(tool, *item), form.Model().MasterDate);
        dialog.show();
        // The listing starts at grid row 2, so row 4 is its third class.
        dialog.Grid()->GotoCell(2, 4);
        // A failed grab makes saved false, and the short circuit then skips the later grabs while
        // the dialogs still run through.
        saved = saved && zqtest::SaveGrab(dialog, dir, QStringLiteral("skn1%1.png").arg(suffix));
        dialog.BtnSelect->click();
    }
    // The dialog was opened directly and not by the form's menu command, so model and sheet are
    // brought up to date by hand. The model goes first, because WriteSkEditRow writes what the row
    // object holds.
    form.Model().ClassTaken(*item);
    WriteSkEditRow(*form.Grid()->Sheet(), row, *item);
    form.Grid()->GotoCell(skcClass1, row);
    saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("skedit-class%1.png").arg(suffix));
    TFrmSkTani tani(&form);
    tani.Setup(item->ClassObj, {QStringLiteral("m3"), QStringLiteral("m2"), QStringLiteral("本")});
    tani.show();
    saved = saved && zqtest::SaveGrab(tani, dir, QStringLiteral("sktani%1.png").arg(suffix));
    // Unlike row 5, a missing row 8 or 6 is no failure: the loop then just saves no picture.
    for (const auto &r : form.Model().Rows)
        if (r->TreeNo == 8) {
            TDbTblTool tool(&db);
            tool.SetWorkNo(db.WorkId());
            TFrmSkE entry(*EntryMember(false, 3), &form);
            entry.Setup(r->ClassObj, form.Model().MasterOf(tool, *r), form.Model().MasterDate);
            entry.show();
            saved = saved && zqtest::SaveGrab(entry, dir, QStringLiteral("ske2%1.png").arg(suffix));
        }
    for (const auto &r : form.Model().Rows)
        if (r->TreeNo == 6) {
            TFrmUkEdit breakdown(db, &form);
            breakdown.Setup(form.Model().Parm, *r);
            breakdown.resize(1366, 600);
            breakdown.show();
            saved = saved &&
                    zqtest::SaveGrab(breakdown, dir, QStringLiteral("ukedit%1.png").arg(suffix));
        }
    // 別紙: the list of formats to create from, and the designer on each new sheet.
    QStringList changed;
    TFrmBeSel sel(db, &form);
    sel.Setup(&form.Model().PaneDisp, item, form.Model().Parm, bsmCreate,
              item->ClassObj.Attachments, changed);
    sel.show();
    sel.ListView->setCurrentItem(sel.ListView->topLevelItem(0));
    saved = saved && zqtest::SaveGrab(sel, dir, QStringLiteral("besel%1.png").arg(suffix));
    // Create(i) makes the sheet and returns the code that Setup opens, one designer for each
    // listed format. With an empty suffix the pictures are beedit0.png, beedit1.png and so on.
    for (int i = 0; i < int(sel.Model().Entries.size()); ++i) {
        TFrmBeEdit designer(db, &form);
        if (!designer.Setup(&form.Model().PaneDisp, nullptr, &form.Model().Parm,
                            sel.Model().Create(i), 0))
            return 1;
        designer.resize(1366, 740);
        designer.show();
        saved = saved && zqtest::SaveGrab(designer, dir,
                                          QStringLiteral("beedit%1%2.png").arg(i).arg(suffix));
    }
    return saved ? 0 : 1;
}
