// Pictures of the calculation-table summary on the sample design: the 体積数量集計表 of 路体盛土
// as it opens, with the 体積数量調書 deducted, and in design mode, saved into the folder given;
// a second argument gives the font's point size.
#include "SampleDemo.h"

#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumX.h"

#include <QAction>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;

    TLsObj sheet;
    sheet.LsNo = 13; // the sample's 体積数量集計表 of 路体盛土
    sheet.LsTyp = skVolumeTally;
    sheet.LsNam = QStringLiteral("体積数量集計表");
    TFrmSumX form(db);
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    bool saved = zqtest::SaveGrab(form, dir, QStringLiteral("sumx-run%1.png").arg(suffix));
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(3, 3);
    grid->Sheet()->SetEntryText(3, 3, QStringLiteral("1"), true);
    grid->Sheet()->UpdateFootTotals();
    grid->UpdateCheckBoxes();
    saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("sumx-deducted%1.png").arg(suffix));
    form.MIDesignMode->trigger();
    saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("sumx-design%1.png").arg(suffix));
    form.MIRunMode->trigger();
    form.SetModified(false);
    return saved ? 0 : 1;
}
