// Pictures of the formula-sheet form with an error in its status bar and a red line, and of
// its reference view with a changed old line (not a test):
// demo_frm_caln <png> [point size] [reference view png]
#include "TestCalForm.h"

#include "calcsheets/ui/FrmRPView.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    zqtest::TFrmTestCal form;
    form.Item(1)->OldRows.AddRow(zq::calcsheets::rkFormula)->Lines =
        QStringList{QStringLiteral("1 = x"), QStringLiteral("2 = y")};
    form.resize(1366, 740);
    form.show();
    QTimer::singleShot(500, &form, [&] {
        form.Select(1);
        QTimer::singleShot(300, &form, [&] {
            form.grab().save(QString::fromLocal8Bit(argv[1]));
            if (argc <= 3) {
                app.quit();
                return;
            }
            form.MIViewRef->trigger();
            QTimer::singleShot(300, &form, [&] {
                form.RPView->grab().save(QString::fromLocal8Bit(argv[3]));
                app.quit();
            });
        });
    });
    return app.exec();
}
