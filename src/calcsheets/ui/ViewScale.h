#pragma once
// The scale controls of the companion views of a sheet editor: the 表示倍率 menu, a hidden tool
// button with the same scales, and a speed button followed by a row of radio items. Checking a
// scale checks it everywhere without firing a click; each control hands its choice on.
#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QActionGroup;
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

} // namespace zq::calcsheets
