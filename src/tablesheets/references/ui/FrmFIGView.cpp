// The figure viewer.
#include "FrmFIGView.h"

#include "controls/ui/FrmVersion.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Registry.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zq {

namespace {

QString ScaleCaption(int scale)
{
    return scale == kFitScale ? QStringLiteral("自動調整") : QStringLiteral("%1%").arg(scale);
}

// Help commands run only when no other command runs.
template <class F> void Guarded(F &&f)
{
    if (!CommandGuard().Enter())
        return;
    f();
}

} // namespace

// StepScale relies on this order: the scales descend and kFitScale stands last. SetScale accepts
// only values from this list.
const QList<int> &TFrmFIGView::Scales()
{
    static const QList<int> scales{250, 200, 150, 100, 50, kFitScale};
    return scales;
}

TFrmFIGView::TFrmFIGView(QWidget *owner)
    : TFormEx(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FrmFIGView"));
    setWindowTitle(QStringLiteral("図形参照"));
    setMinimumSize(440, 440);
    setModal(false);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    top->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    // Closing only hides the window, so its figure and scale are still there when it is shown
    // again.
    file->addAction(QStringLiteral("閉じる(&C)"), this, &QWidget::hide);
    QMenu *scaleMenu = bar->addMenu(QStringLiteral("表示倍率"));
    auto *popup = new QMenu(this);
    m_menuScales = new QActionGroup(this);
    m_popupScales = new QActionGroup(this);
    for (const int scale : Scales()) {
        // Each scale gets one action in the menu bar and another in the tool button's popup. Both
        // call SetScale, which then brings the checks of the two groups into line.
        for (auto [menu, group] : {std::pair{scaleMenu, m_menuScales}, {popup, m_popupScales}}) {
            QAction *a = menu->addAction(ScaleCaption(scale));
            a->setCheckable(true);
            a->setData(scale);
            group->addAction(a);
            // The signal triggered comes from a user's choice and not from setChecked, so SetScale
            // can set the checks without calling itself again.
            connect(a, &QAction::triggered, this, [this, scale] { SetScale(scale); });
        }
    }
    QMenu *help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(QStringLiteral("トピックの検索(&H)"), this,
                    [] { Guarded([] { ShowManual(QStringLiteral("FIGVIEW")); }); });
    help->addAction(QStringLiteral("MORLA-Web ページ(&W)"), this,
                    [] { Guarded([] { OpenHelpURL(); }); });
    help->addAction(QStringLiteral("バージョン情報(&A)"), this, [this] {
        Guarded([this] {
            TFrmVersion version(this);
            version.LoadInfo();
            version.Execute(this);
        });
    });
    auto *tools = new QToolBar(this);
    auto *scaleButton = new QToolButton(tools);
    scaleButton->setText(QStringLiteral("表示倍率"));
    scaleButton->setMenu(popup);
    // With this mode a click on the button itself steps the scale, while its arrow opens the list.
    scaleButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(scaleButton, &QToolButton::clicked, this, &TFrmFIGView::StepScale);
    tools->addWidget(scaleButton);
    tools->addAction(QStringLiteral("ヘルプ"), this,
                     [] { Guarded([] { ShowManual(QStringLiteral("FIGVIEW")); }); });
    top->addWidget(tools);
    auto *radios = new QWidget(this);
    auto *row = new QHBoxLayout(radios);
    m_radioScales = new QButtonGroup(this);
    int id = 0;
    for (const int scale : {kFitScale, 50, 100, 150, 200, 250}) {
        auto *b = new QRadioButton(
            scale == kFitScale ? QStringLiteral("自動") : QStringLiteral("%1%").arg(scale), radios);
        // The button ids merely count from 0 to 5, so the scale travels as a property, which both
        // the click handler and SetScale read.
        b->setProperty("scale", scale);
        m_radioScales->addButton(b, id++);
        row->addWidget(b);
    }
    row->addStretch(1);
    connect(m_radioScales, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *b) { SetScale(b->property("scale").toInt()); });
    top->addWidget(radios);
    m_view = new TOLEView(this);
    m_container = m_view->Container();
    top->addWidget(m_view, 1);
    m_scale = GlobalSettings.DefFIGViewScale;
    if (!Scales().contains(m_scale))
        m_scale = kFitScale;
    // Must come after the groups, the radio buttons and the view are made, since SetScale uses
    // them all.
    SetScale(m_scale);
    resize(640, 560);
}

TFrmFIGView::~TFrmFIGView()
{
    // A viewer that was never shown has no placement of its own, and saving it would overwrite the
    // stored one with the constructor's default size.
    if (m_shown)
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

// The stored placement is read on the first showing only; later ones keep the geometry the window
// already has. If none can be loaded, the window is centred on its parent. A visible viewer is
// left as it is.
void TFrmFIGView::ShowViewer()
{
    if (isVisible())
        return;
    if (!m_shown && !LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(parentWidget());
    m_shown = true;
    show();
}

// Runs for every way of hiding, so the placement is stored at each close and not only at
// destruction.
void TFrmFIGView::hideEvent(QHideEvent *event)
{
    if (m_shown)
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::hideEvent(event);
}

void TFrmFIGView::ShowFigure(TOLEContainerEx &container)
{
    m_view->ShowCopy(container);
    // The shared setting is read again because another viewer may have changed it since. It is
    // applied after the copy, so that it acts on the new figure.
    SetScale(GlobalSettings.DefFIGViewScale);
}

void TFrmFIGView::ClearFigure()
{
    m_container->ClearContent();
    m_container->update();
}

// Every change of scale ends here, whether from menu, popup, radio button, step or new figure,
// which keeps the controls, the view and the shared setting equal. A value not in the list, such
// as 120, becomes kFitScale.
void TFrmFIGView::SetScale(int scale)
{
    if (!Scales().contains(scale))
        scale = kFitScale;
    m_scale = scale;
    for (QActionGroup *g : {m_menuScales, m_popupScales})
        for (QAction *a : g->actions())
            a->setChecked(a->data().toInt() == scale);
    for (QAbstractButton *b : m_radioScales->buttons())
        if (b->property("scale").toInt() == scale)
            b->setChecked(true);
    ApplyScale();
    GlobalSettings.DefFIGViewScale = scale;
}

void TFrmFIGView::StepScale()
{
    const QList<int> &scales = Scales();
    const int at = scales.indexOf(m_scale);
    // Going back one index raises the scale: 50 at index 4 leads to 100 at index 3. From 250 at
    // index 0 it wraps to kFitScale at the end, and from there the next step is 50.
    SetScale(scales.at(at <= 0 ? scales.size() - 1 : at - 1));
}

void TFrmFIGView::ApplyScale()
{
    m_view->ApplyScale(m_scale, TScaleRounding::HalfEven);
}

} // namespace zq
