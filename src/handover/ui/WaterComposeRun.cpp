/*
 * Runs the water-supply composition behind a wait window and turns a thrown EZQError into a shown
 * message and a false result.
 */
#include "WaterComposeRun.h"

#include "controls/ui/FrmWait.h"
#include "foundation/MessageService.h"
#include "handover/waterworks/WaterCompose.h"

#include <QCoreApplication>
#include <QLabel>

namespace zq {

bool RunWaterComposition(TDbZQ &db, TVstDisp &view, QWidget *owner,
                         const std::function<void(const QString &)> &shown)
{
    TFrmWait wait(owner);
    wait.setWindowTitle(QStringLiteral("処理中"));
    wait.ShowWait(owner);
    try {
        ComposeWaterworkSheets(db, view, [&wait, &shown](const QString &message) {
            wait.LblMessage()->setText(message);
            // The composition occupies this thread, so the label repaints only through this call;
            // user input is held back meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (shown)
                shown(message);
        });
    } catch (const EZQError &e) {
        wait.close();
        ShowError(e.Message());
        return false;
    }
    return true;
}

} // namespace zq
