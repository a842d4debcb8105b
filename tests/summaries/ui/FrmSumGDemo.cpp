// Pictures of the tally summary on the sample design: 側溝工's 数量集計表 over its seven
// 一般計算書 in the revised copy (the previous revision's quantities as second lines), shown in
// its four layouts, saved into the folder given; a second argument gives the font's point size.
#include "SampleDemo.h"

#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "summaries/ui/FrmSumG.h"

using namespace zq;

namespace {

constexpr qint32 kTally = 30; // the sample's 数量集計表 on 側溝工

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv, QStringLiteral("SAMPLE0000002"));
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;

    bool saved = true;
    for (const int variant :
         {kSumGRowsLandscape, kSumGRowsPortrait, kSumGColsLandscape, kSumGColsPortrait}) {
        TLsObj sheet;
        sheet.LsNo = kTally;
        sheet.LsTyp = SetSheetKindVariant(skQuantityTally, variant);
        sheet.LsNam = QStringLiteral("数量集計表");
        TFrmSumG form(db);
        form.SetupSheet(&sheet);
        form.resize(1366, 740);
        form.show();
        saved = saved && zqtest::SaveGrab(form, dir,
                                          QStringLiteral("sumg-%1%2.png").arg(variant).arg(suffix));
        form.SetModified(false);
    }
    return saved ? 0 : 1;
}
