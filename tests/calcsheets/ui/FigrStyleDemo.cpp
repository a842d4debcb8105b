// Pictures of the figure style dialog's pages for a detail drawing and a reference drawing,
// saved into the folder given (under a real X server) for a person to look at; a second
// argument sets the application's font size.
#include "DemoFolder.h"
#include "calcsheets/ui/FigrStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>

using namespace zq;
using namespace zq::calcsheets;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    TOLEInfo info;
    info.NaturalWidth = 756;
    info.NaturalHeight = 378;
    TFigrStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.SetKind(5);
    dialog.ChkFigFrame->setChecked(true);
    dialog.ChkFigHead->setChecked(false);
    dialog.show();
    bool ok = zqtest::SaveGrab(dialog, dir, QStringLiteral("figr-style-size.png"));
    dialog.Pages->setCurrentWidget(dialog.TabStyle);
    ok = ok && zqtest::SaveGrab(dialog, dir, QStringLiteral("figr-style-print.png"));
    dialog.Pages->setCurrentIndex(1);
    ok = ok && zqtest::SaveGrab(dialog, dir, QStringLiteral("figr-style-trim.png"));
    dialog.SetKind(6);
    dialog.Pages->setCurrentIndex(0);
    ok = ok && zqtest::SaveGrab(dialog, dir, QStringLiteral("figr-style-part.png"));
    return ok ? 0 : 1;
}
