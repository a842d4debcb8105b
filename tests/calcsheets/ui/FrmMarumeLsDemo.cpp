// Pictures of the rounding settings dialog: a 代価表 row with its conversion ranges, the same
// linked to its item, and a 一般計算書 sheet in design mode, saved into the folder given (under a
// real X server) for a person to look at; a second argument sets the application's font size.
#include "DemoFolder.h"
#include "calcsheets/ui/FrmMarumeLs.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QCheckBox>

using namespace zq;
using namespace zq::calcsheets;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    TLsObj sheet;
    sheet.LsTyp = skPriceBreakdown;
    TLsCnvMarume cnv;
    cnv.Unit = QStringLiteral("m3");
    cnv.Lower = {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("100")};
    cnv.Upper = {QStringLiteral("10"), QStringLiteral("100"), QString()};
    cnv.CaseDigits = {2, 1, -901};
    TMarume marume;
    InitMarume(skPriceBreakdown, marume);
    TZryObj material;
    material.Code = QStringLiteral("A0001");
    material.Name = QStringLiteral("生コンクリート");
    material.Kika = QStringLiteral("18-8-40 高炉");
    material.Tani = QStringLiteral("m3");
    TFrmMarumeLs row(nullptr, nullptr);
    row.SetAllCommon();
    row.Setup(nullptr, nullptr, sheet, &material, &cnv, marume, false, false);
    row.show();
    bool ok = zqtest::SaveGrab(row, dir, QStringLiteral("marume-ls-row.png"));
    row.ChkSaibLink->click();
    ok = ok && zqtest::SaveGrab(row, dir, QStringLiteral("marume-ls-linked.png"));
    row.hide();

    TLsObj general;
    general.LsTyp = skGeneralCalc;
    TMarume sheetMarume;
    InitMarume(skGeneralCalc, sheetMarume);
    sheetMarume.C.Digits = 5;
    TFrmMarumeLs design(nullptr, nullptr);
    design.Setup(nullptr, nullptr, general, nullptr, nullptr, sheetMarume, false, true);
    design.show();
    ok = ok && zqtest::SaveGrab(design, dir, QStringLiteral("marume-ls-sheet.png"));
    return ok ? 0 : 1;
}
