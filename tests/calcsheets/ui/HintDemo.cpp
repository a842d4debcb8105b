// Pictures of the formula sheet with each page of its assist panel (not a test):
// demo_hint <folder> [point size]
#include "TestCalForm.h"

#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    zq::GlobalSettings.DefRPEditHint = true;
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    zqtest::TFrmTestCal form;
    form.resize(1366, 740);
    form.show();
    QTimer::singleShot(500, &form, [&] {
        form.Select(2);
        form.RecalcGuarded(false, false);
        QTimer::singleShot(300, &form, [&] {
            form.grab().save(out.filePath(QStringLiteral("hint-sheet.png")));
            for (int page = 0; page < form.pgeHint->count(); ++page) {
                form.pgeHint->setCurrentIndex(page);
                QApplication::processEvents();
                form.PnlHint->grab().save(out.filePath(QStringLiteral("hint-%1.png").arg(page)));
            }
            app.quit();
        });
    });
    return app.exec();
}
