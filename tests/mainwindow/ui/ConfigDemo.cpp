// Opens the settings dialog on the built-in settings, or, given a folder, saves a picture of
// every page there and quits.
#include "database/DbZQ.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ui/FrmConfig.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true); // never the user's own settings
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    zq::TDbZQ db;
    zq::TFrmConfig form(db);
    form.Setup(-1);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return form.ShowDialog(nullptr) == 1 ? 0 : 1;
    const QString folder = args[1];
    QDir().mkpath(folder);
    form.show();
    auto *pages = form.findChild<QTabWidget *>();
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        form.grab().save(QStringLiteral("%1/page%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')));
    }
    return 0;
}
