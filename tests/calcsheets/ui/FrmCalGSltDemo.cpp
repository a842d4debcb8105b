// A picture of the general calculation sheet chooser (not a test):
// demo_calg_slt <png> [point size]
#include "calcsheets/Recalc.h"
#include "calcsheets/ui/FrmCalGSlt.h"
#include "foundation/TreeRecords.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

// Fills the chooser with eleven made-up sheets, selects the tenth row, and has a timer save the
// dialog's picture and end the event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    // Sized once up front, because the list keeps pointers to these elements and growing the
    // vector could move them.
    std::vector<zq::TLsObj> sheets(11);
    std::vector<const zq::TLsObj *> list;
    for (int i = 0; i < 11; ++i) {
        sheets[size_t(i)].LsTyp = zq::skGeneralCalc;
        sheets[size_t(i)].LsNam = QStringLiteral("擁壁工（ブロック積）第%1工区").arg(i + 1);
        // The marker is %1 and ".5" is literal text: i = 0 gives L=20.5m.
        sheets[size_t(i)].LsBlk = QStringLiteral("L=%1.5m H=2.0m").arg(20 + i);
        list.push_back(&sheets[size_t(i)]);
    }
    zq::calcsheets::TFrmCalGSlt dialog;
    dialog.Setup(list);
    dialog.LstCalG->setCurrentItem(dialog.LstCalG->topLevelItem(9));
    dialog.show();
    // Fires only once exec() below runs, which gives the dialog time to paint.
    QTimer::singleShot(400, &dialog, [&] {
        dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
