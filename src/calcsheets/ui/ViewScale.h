#pragma once
// The scale controls of the companion views of a sheet editor: the 表示倍率 menu, a hidden tool
// button with the same scales, and a speed button followed by a row of radio items. Checking a
// scale checks it everywhere without firing a click; each control hands its choice on.
#include "foundation/ui/FormEx.h"

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QActionGroup;
class QBoxLayout;
class QButtonGroup;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace zq::calcsheets {

// A scale of -1 fits the window.
constexpr int kFitViewScale = -1;

class TViewScaleControls : public QObject
{
    Q_OBJECT
public:
    // MenuOrder: the scales of the menu and the pop-up, top down; RadioOrder: of the radio row.
    // Choose runs for every scale a control asks for.
    TViewScaleControls(QWidget *form, QMenuBar *bar, QToolBar *tools, const QList<int> &menuOrder,
                       const QList<int> &radioOrder, std::function<void(int)> choose);

    QMenu *MIScale = nullptr;
    QMenu *PMScale = nullptr;
    QToolButton *TBScale = nullptr; // hidden
    QToolButton *BtnScale = nullptr;
    QWidget *RadioRow = nullptr;
    QButtonGroup *Radios = nullptr;

    // Checks the menu item, the pop-up item and the radio item of Percent.
    void Check(int percent);
    int Checked() const { return m_checked; }
    // The speed button: the radio item after the checked one, from the last to the first.
    int NextRadioScale() const;
    // The tool button: the pop-up item before the checked one, from the first to the last.
    int PreviousPopupScale() const;
    void BtnScaleClick();
    void TBScaleClick();

private:
    QList<int> m_menuOrder, m_radioOrder;
    QActionGroup *m_menuGroup = nullptr, *m_popupGroup = nullptr;
    std::function<void(int)> m_choose;
    int m_checked = 0;
};

} // namespace zq::calcsheets

namespace zq::calcsheets {

// The companion views' ヘルプ menu and tool button: the manual at Topic, the help web page and
// the version dialog, each ignored while another command runs.
void AddViewHelp(QWidget *form, QMenuBar *bar, QToolBar *tools, const QString &topic);

// A modeless view beside its sheet editor: centred over the editor when no placement is kept,
// its placement saved when hidden and, once shown, when destroyed; closing only hides it.
class TCompanionView : public TFormEx
{
    Q_OBJECT
public:
    explicit TCompanionView(QWidget *ownerForm);
    ~TCompanionView() override;

    QWidget *OwnerForm;
    bool WasShown = false;
    TViewScaleControls *ScaleControls = nullptr;
    // Shows the window modeless when it is not visible.
    void ShowView();
    virtual void SetScale(int percent) = 0;

Q_SIGNALS:
    void Closed();

protected:
    // The window's menus (ファイル, 表示倍率, ヘルプ at Topic), tool bar and scale row; the
    // view's own panels follow in the layout returned.
    QBoxLayout *BuildFrame(const QString &caption, QSize minimum, const QList<int> &menuOrder,
                           const QList<int> &radioOrder, const QString &topic);
    // After the panels: the scale row stays whole with a larger font.
    void FitScaleRow(QSize size);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace zq::calcsheets
