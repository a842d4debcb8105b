// Pictures of the formula-sheet form with an error in its status bar and a red line (not a
// test): demo_frm_caln <png> [point size]
#include "TestCalForm.h"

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
    form.resize(1366, 740);
    form.show();
    QTimer::singleShot(500, &form, [&] {
        form.Select(1);
        QTimer::singleShot(300, &form, [&] {
            form.grab().save(QString::fromLocal8Bit(argv[1]));
            app.quit();
        });
    });
    return app.exec();
}
