// Pictures of the figure input dialog (not a test): a trapezoid in volume mode with its
// dimensions typed in. Arguments: the PNG file, then "values" to show the value lines, then a
// font size in points.
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmFigr.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QStringList args = app.arguments();
    if (args.size() > 3) {
        QFont f = QApplication::font();
        f.setPointSize(args.at(3).toInt());
        QApplication::setFont(f);
    }
    TMarume m;
    m.C.Kind = 1, m.C.Digits = 3;
    m.S.Kind = 1, m.S.Digits = 2;
    m.E[0].Kind = 1, m.E[0].Digits = 2;
    m.E[1].Kind = 1, m.E[1].Digits = 2;
    m.E[2].Kind = 1, m.E[2].Digits = 0;
    TRecFigr rec{fkTrapezoid, {"1.5", "2.5", "0.8", "10.25", "", "2"}, {}};
    TFrmFigr dialog;
    dialog.Setup(true, &rec, m, 5);
    dialog.resize(dialog.sizeHint().expandedTo({640, 400}));
    dialog.show();
    dialog.DesignGrid->setFocus();
    dialog.DesignGrid->GotoCell(2, 3);
    if (args.size() > 2 && args.at(2) == u"values")
        dialog.BtnAnswer->click();
    if (args.size() > 1) {
        const QString file = args.at(1);
        QTimer::singleShot(600, &dialog, [&dialog, file] {
            dialog.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
