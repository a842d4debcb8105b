/*
 * Builds the zoom controls, help commands and window frame shared by modeless views that stand
 * beside an owner form. BuildFrame assembles the menus, tool bar and radio row and passes in a
 * callback, so a click on a scale control ends in the view's SetScale. Check works the other way:
 * it marks a scale on the controls and remembers it, and the two stepping buttons start from that
 * remembered value. Window placement is kept in the registry across hiding, showing and
 * destruction.
 */
#include "calcsheets/ui/ViewScale.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/ImageLists.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/ZQResource.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::calcsheets {

namespace {

// The zoom picture of the menu image list, as the sheet editors' 表示倍率 has it.
QIcon ZoomIcon()
{
    const QList<QIcon> &images = ResImages(TResImageList::ImgMenu);
    return images.size() > 12 ? images[12] : QIcon();
}

} // namespace

// Each scale gets two actions, one for the menu and one for the pop-up, because an action belongs
// to a single exclusive group and each menu keeps its own mark.
TViewScaleControls::TViewScaleControls(QWidget *form, QMenuBar *bar, QToolBar *tools,
                                       const QList<int> &menuOrder, const QList<int> &radioOrder,
                                       std::function<void(int)> choose)
    : QObject(form)
    , m_menuOrder(menuOrder)
    , m_radioOrder(radioOrder)
    , m_choose(std::move(choose))
{
    QMenu *show = bar->addMenu(QStringLiteral("表示(&V)"));
    MIScale = show->addMenu(ZoomIcon(), QStringLiteral("表示倍率"));
    PMScale = new QMenu(form);
    m_menuGroup = new QActionGroup(this);
    m_popupGroup = new QActionGroup(this);
    for (const int scale : m_menuOrder) {
        const QString caption =
            scale == kFitViewScale ? QStringLiteral("自動調整") : QStringLiteral("%1%").arg(scale);
        for (auto [menu, group] : {std::pair{MIScale, m_menuGroup}, {PMScale, m_popupGroup}}) {
            QAction *a = menu->addAction(caption);
            a->setCheckable(true);
            a->setData(scale);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, scale] { m_choose(scale); });
        }
    }
    TBScale = new QToolButton(tools);
    TBScale->setObjectName(QStringLiteral("TBScale"));
    TBScale->setText(QStringLiteral("表示倍率"));
    TBScale->setIcon(ZoomIcon());
    TBScale->setMenu(PMScale);
    TBScale->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TBScale, &QToolButton::clicked, this, [this] { TBScaleClick(); });
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, not
    // through the widget itself.
    tools->addWidget(TBScale)->setVisible(false);

    RadioRow = new QWidget(form);
    auto *row = new QHBoxLayout(RadioRow);
    row->setContentsMargins(4, 2, 4, 2);
    BtnScale = new QToolButton(RadioRow);
    BtnScale->setObjectName(QStringLiteral("BtnScale"));
    BtnScale->setText(QStringLiteral("表示倍率"));
    BtnScale->setIcon(ZoomIcon());
    BtnScale->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnScale->setAutoRaise(true);
    connect(BtnScale, &QToolButton::clicked, this, [this] { BtnScaleClick(); });
    row->addWidget(BtnScale);
    Radios = new QButtonGroup(this);
    for (int i = 0; i < m_radioOrder.size(); ++i) {
        const int scale = m_radioOrder[i];
        auto *b = new QRadioButton(scale == kFitViewScale ? QStringLiteral("自動")
                                                          : QStringLiteral("%1%").arg(scale),
                                   RadioRow);
        // The id is the index in m_radioOrder, not the scale: QButtonGroup takes an id of -1, the
        // value of kFitViewScale, as a request to assign one itself.
        Radios->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    connect(Radios, &QButtonGroup::idClicked, this,
            [this](int id) { m_choose(m_radioOrder.value(id)); });
}

// setChecked does not emit triggered, so m_choose does not run and a SetScale that calls Check
// cannot loop. A percent that a list lacks leaves that list's old mark standing, yet m_checked
// still takes it.
void TViewScaleControls::Check(int percent)
{
    m_checked = percent;
    for (QActionGroup *group : {m_menuGroup, m_popupGroup})
        for (QAction *a : group->actions())
            if (a->data().toInt() == percent)
                a->setChecked(true);
    const int id = int(m_radioOrder.indexOf(percent));
    if (id >= 0) {
        const QSignalBlocker quiet(Radios);
        Radios->button(id)->setChecked(true);
    }
}

int TViewScaleControls::NextRadioScale() const
{
    // An unlisted scale gives i = -1 and so the first radio item. With four radios, i = 3 gives (3
    // + 1) % 4 = 0, the first again. The list must not be empty, as its size is the divisor.
    const qsizetype i = m_radioOrder.indexOf(m_checked);
    return m_radioOrder.value((i + 1) % m_radioOrder.size());
}

int TViewScaleControls::PreviousPopupScale() const
{
    // Both the first item (0) and an unlisted scale (-1) wrap to the last item; index 2 gives
    // index 1.
    const qsizetype i = m_menuOrder.indexOf(m_checked);
    return m_menuOrder.value(i <= 0 ? m_menuOrder.size() - 1 : i - 1);
}

void TViewScaleControls::BtnScaleClick()
{
    m_choose(NextRadioScale());
}

void TViewScaleControls::TBScaleClick()
{
    m_choose(PreviousPopupScale());
}

namespace {

// One command per idle cycle: a help command while another runs is dropped.
template <class F> void Guarded(F &&f)
{
    if (!CommandGuard().Enter())
        return;
    f();
}

} // namespace

void AddViewHelp(QWidget *form, QMenuBar *bar, QToolBar *tools, const QString &topic)
{
    // The topic is captured by value because the actions outlive this call and its reference
    // parameter.
    const auto manual = [topic] { Guarded([topic] { ShowManual(topic); }); };
    QMenu *help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    const QIcon icon = ControlsIcon(QStringLiteral("help"));
    help->addAction(icon, QStringLiteral("トピックの検索(&H)"), form, manual);
    help->addAction(QStringLiteral("MORLA-Web ページ(&W)"), form,
                    [] { Guarded([] { OpenHelpURL(); }); });
    help->addAction(QStringLiteral("バージョン情報(&A)"), form, [form] {
        Guarded([form] {
            TFrmVersion version(form);
            version.LoadInfo();
            version.Execute(form);
        });
    });
    QAction *button = tools->addAction(icon, QStringLiteral("ヘルプ"), form, manual);
    button->setObjectName(QStringLiteral("TBHelp"));
}

TCompanionView::TCompanionView(QWidget *ownerForm)
    : TFormEx(ownerForm, Qt::Window)
    , OwnerForm(ownerForm)
{
    setModal(false);
}

QBoxLayout *TCompanionView::BuildFrame(const QString &caption, QSize minimum,
                                       const QList<int> &menuOrder, const QList<int> &radioOrder,
                                       const QString &topic)
{
    setWindowTitle(caption);
    setMinimumSize(minimum);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *bar = new QMenuBar(this);
    top->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("閉じる(&C)"), this, &QWidget::close);
    auto *tools = new QToolBar(this);
    // Made before AddViewHelp so that 表示 stands between ファイル and ヘルプ. FitScaleRow uses this
    // pointer, so it must come after BuildFrame.
    ScaleControls = new TViewScaleControls(this, bar, tools, menuOrder, radioOrder,
                                           [this](int percent) { SetScale(percent); });
    AddViewHelp(this, bar, tools, topic);
    top->addWidget(tools);
    top->addWidget(ScaleControls->RadioRow);
    return top;
}

void TCompanionView::FitScaleRow(QSize size)
{
    // With a minimum of 400, a row that needs 460 and a Size 420 wide, the minimum becomes 460 and
    // the window is made 460 wide.
    setMinimumWidth(std::max(minimumWidth(), ScaleControls->RadioRow->sizeHint().width()));
    resize(std::max(size.width(), minimumWidth()), size.height());
}

TCompanionView::~TCompanionView()
{
    // Covers a view destroyed while still visible: once this destructor has run, a hide no longer
    // reaches the hideEvent override below.
    if (WasShown)
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

void TCompanionView::ShowView()
{
    if (isVisible())
        return;
    WasShown = true;
    ShowForm();
}

void TCompanionView::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not move it. A show by the program reloads the kept placement, or centres on OwnerForm
    // if none could be loaded.
    if (!event->spontaneous() && !LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(OwnerForm);
}

void TCompanionView::hideEvent(QHideEvent *event)
{
    TFormEx::hideEvent(event);
    // Minimising is a spontaneous hide, so it neither saves the placement nor announces Closed.
    if (event->spontaneous())
        return;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    Q_EMIT Closed();
}

} // namespace zq::calcsheets
