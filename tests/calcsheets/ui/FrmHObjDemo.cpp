// A picture of the common calculation sheet with two formula lines (not a test):
// demo_frm_hobj <png> [point size]
#include "DemoFolder.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/FrmHObj.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    zqtest::ApplyDemoFontSize(argc, argv);
    zq::TLsObj sheet;
    sheet.LsTyp = zq::skCommonCalc;
    sheet.LsNam = QStringLiteral("共通計算（道路改良）");
    zq::calcsheets::TFrmHObj form(nullptr);
    form.SetupSheet(&sheet);
    zq::calcsheets::TSbtItem &item = *form.CommonItem;
    item.Rows.AddRow(zq::calcsheets::rkFormula)->Lines =
        QStringList{QStringLiteral("12.5 = 延長"), QStringLiteral("延長 * 3.0 = 面積")};
    zq::calcsheets::FillItemEditor(item, *form.EditorOf(&item));
    form.resize(1366, 740);
    form.show();
    QTimer::singleShot(800, &form, [&] {
        form.grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
