// Pictures of the quantity summary table on the sample design: the table as it opens, the grid
// of 数量区分選択 of 掘削(土砂), the table with the class taken, and 数量区分単位選択, saved into
// the folder given; a second argument gives the font's point size.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/ui/FrmSkEdit.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace zq;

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
    TVstDisp disp(nodes, db);
    db.OpenDesignTree(disp, false);

    TFrmSkEdit form(db);
    form.Setup(disp);
    form.resize(1366, 740);
    form.show();
    bool saved = zqtest::SaveGrab(form, dir, QStringLiteral("skedit-open%1.png").arg(suffix));
    TSkRowObj *item = nullptr;
    int row = -1;
    for (size_t i = 0; i < form.Model().Rows.size(); ++i)
        if (form.Model().Rows[i]->TreeNo == 5) {
            item = form.Model().Rows[i].get();
            row = TSkEditModel::GridRow(int(i));
        }
    if (!item)
        return 1;
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TFrmSkN1 dialog(&form);
        dialog.Setup(item->ClassObj, form.Model().MasterOf(tool, *item), form.Model().MasterDate);
        dialog.show();
        dialog.Grid()->GotoCell(2, 4);
        saved = saved && zqtest::SaveGrab(dialog, dir, QStringLiteral("skn1%1.png").arg(suffix));
        dialog.BtnSelect->click();
    }
    form.Model().ClassTaken(*item);
    WriteSkEditRow(*form.Grid()->Sheet(), row, *item);
    form.Grid()->GotoCell(skcClass1, row);
    saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("skedit-class%1.png").arg(suffix));
    TFrmSkTani tani(&form);
    tani.Setup(item->ClassObj, {QStringLiteral("m3"), QStringLiteral("m2"), QStringLiteral("本")});
    tani.show();
    saved = saved && zqtest::SaveGrab(tani, dir, QStringLiteral("sktani%1.png").arg(suffix));
    return saved ? 0 : 1;
}
