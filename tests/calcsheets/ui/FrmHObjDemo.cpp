// Pictures of the common calculation sheet with two formula lines and of its print preview (not
// a test): demo_frm_hobj <png> [point size] [preview png]
#include "DemoFolder.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/FrmHObj.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    zq::ExtractPrintForms(); // as the program does at its start
    zqtest::ApplyDemoFontSize(argc, argv);
    zq::TLsObj sheet;
    sheet.LsTyp = zq::skCommonCalc;
    sheet.LsNam = QStringLiteral("共通計算（道路改良）");
    zq::calcsheets::TFrmHObj form(nullptr);
    form.SetupSheet(&sheet);
    zq::calcsheets::TSbtItem &item = *form.CommonItem;
    item.Rows.AddRow(zq::calcsheets::rkFormula)->Lines =
        QStringList{QStringLiteral("12.5 = 延長"), QStringLiteral("延長 * 3.0 = 面積"),
                    QStringLiteral("面積 * 0.35 = 舗装体積")};
    zq::calcsheets::FillItemEditor(item, *form.EditorOf(&item));
    form.resize(1366, 740);
    form.show();
    QTimer::singleShot(800, &form, [&] {
        form.grab().save(QString::fromLocal8Bit(argv[1]));
        if (argc <= 3) {
            app.quit();
            return;
        }
        // The preview runs modally: its picture is taken from inside its loop.
        QTimer::singleShot(1500, &form, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != &form && w->isVisible() && w->isWindow()) {
                    w->grab().save(QString::fromLocal8Bit(argv[3]));
                    w->close();
                }
            QTimer::singleShot(300, &app, [&] { app.quit(); });
        });
        form.MIView->trigger();
    });
    return app.exec();
}
