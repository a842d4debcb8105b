// Shows the recalculation dialog over a 1366x768 main window with a long sheet name in work and
// saves the screen and the dialog into the given folder; a second argument sets the font size
// (not a test).
#include "DemoFolder.h"
#include "database/DbZQ.h"
#include "mainwindow/SheetDispatch.h"
#include "summaries/ui/FrmReCalc.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("ＺＱシステム　体系ツリー"));
    owner.setGeometry(0, 0, 1366, 740);
    owner.show();
    zq::TDbZQ db;
    zq::TSheetEditorFactory editors;
    zq::TFrmReCalc form(db, editors, &owner);
    zq::TFrmRunOnShow &shown = form;
    shown.SetMessage(
        QStringLiteral("平均断面体積計算表（道路土工　掘削工　土砂　オープンカット）"));
    shown.SetPosition(42);
    form.adjustSize();
    form.CenterOnOwner(&owner);
    form.show();
    zqtest::RunEvents(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder +
                                                         QStringLiteral("/recalc-screen.png"));
    form.grab().save(folder + QStringLiteral("/recalc-dialog.png"));
    return 0;
}
