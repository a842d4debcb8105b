// The main window's cost menu: the cost build-up sheet over the whole design in the mode of the
// command (公共工事費算出, 概算工事費算出表, ホルテナ), and the progress-quantity table.
#include "database/DesignClass.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/ui/FrmMain.h"

#include <QScopeGuard>

namespace zq {

// The checks run from cheapest to most involved, and each one returns before the undo lists and
// clipboards are dropped, so a refused command leaves the editing state as it was. A design
// without a cost link ends silently, while an unset CostView is reported under the command's name.
void TFrmMain::OpenCostView(int mode, const QString &name, const char *command)
{
    if (!IsCostLinkedDesign(CurSystemKubn, CurJichitaiCode))
        return;
    if (!CostView) {
        NotReady(QString::fromLatin1(command));
        return;
    }
    // Only mode 1 outside OptQZQMode needs the district; a false result, such as a cancelled
    // conditions form, cancels the command.
    if (mode == 1 && !m_options.OptQZQMode && !PrepareCostDistrict())
        return;
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    SetCostCalcMode(quint8(mode));
    // The mode is global state, so the guard puts it back to 0 even when CostView throws.
    const auto reset = qScopeGuard([] { SetCostCalcMode(0); });
    if (CostView(Disp(), name, this)) {
        ShowNodeSheets(m_shown);
        m_db.Modified = true;
    }
}

void TFrmMain::MIDekidakaClick()
{
    if (!ProgressTable) {
        NotReady(QStringLiteral("MIDekidaka"));
        return;
    }
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    if (ProgressTable(Disp(), this)) {
        ShowNodeSheets(m_shown);
        m_db.Modified = true;
    }
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::MIOptDruvoSSClick()
{
    if (!m_options.OptQZQMode)
        OpenCostView(1, QStringLiteral("公共工事費算出"), "MIOptDruvoSS");
}

void TFrmMain::MIOptDruvoGSClick()
{
    if (!m_options.OptQZQMode)
        OpenCostView(2, QStringLiteral("概算工事費算出表"), "MIOptDruvoGS");
}

void TFrmMain::MIOptDruvoQZClick()
{
    if (m_options.OptQZQMode)
        OpenCostView(1, QStringLiteral("ホルテナ"), "MIOptDruvoQZ");
}

} // namespace zq
