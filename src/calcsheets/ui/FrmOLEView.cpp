/*
 * Displays a copy of one drawing at a chosen scale. ShowObject passes the drawing's container to
 * ObjectBox, then calls SetScale, which ticks the controls, scales the box and stores the
 * percentage in GlobalSettings. That stored value is where the next drawing starts.
 */
#include "calcsheets/ui/FrmOLEView.h"

#include "calcsheets/RowList.h"
#include "calcsheets/ui/ViewScale.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "tablesheets/references/ui/OLEView.h"

#include <QApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq::calcsheets {

TFrmOLEView::TFrmOLEView(QWidget *ownerForm)
    : TCompanionView(ownerForm)
{
    setObjectName(QStringLiteral("FrmOLEView"));
    QBoxLayout *top = BuildFrame(QStringLiteral("参考表示(オブジェクト)"), {kMinWidth, kMinHeight},
                                 {400, 350, 300, 250, 200, 150, 100, 50, kFitViewScale},
                                 {kFitViewScale, 50, 100, 150, 200, 250, 300, 350, 400},
                                 QStringLiteral("OLEVIEW"));
    ObjectBox = new TOLEView(this);
    ObjectBox->setObjectName(QStringLiteral("PnlOLEView"));
    top->addWidget(ObjectBox, 1);
    FitScaleRow({720, 540});
    // Only ticks the stored scale; there is no drawing to size until ShowObject applies it.
    ScaleControls->Check(GlobalSettings.DefOLEViewScale);
}

TFrmOLEView::~TFrmOLEView() = default;

void TFrmOLEView::ShowObject(TObjItem *rowObject, bool onlyIfShown)
{
    // An update for a drawing other than the one on view is dropped here, before the wait cursor
    // is set.
    if (onlyIfShown && rowObject != ShownObject)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ShownObject = rowObject;
    if (rowObject)
        ObjectBox->ShowCopy(rowObject->Container());
    SetScale(GlobalSettings.DefOLEViewScale);
}

void TFrmOLEView::SetScale(int percent)
{
    ScaleControls->Check(percent);
    ApplyScale(percent);
    GlobalSettings.DefOLEViewScale = percent;
}

void TFrmOLEView::ApplyScale(int percent)
{
    // Truncation drops the fraction: 333 pixels at 50 percent become 166, not 167.
    ObjectBox->ApplyScale(percent, TScaleRounding::Truncate);
}

} // namespace zq::calcsheets
