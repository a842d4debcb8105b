#pragma once
// The bars of a tool window: a menu bar over a tool bar, and the help menu with the manual at
// the window's topic, the help web page and the version dialog, each saying so when there is
// nothing to open.
#include <QString>

class QAction;
class QMenuBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace zq {

// Form's layout, without margins or spacing: the menu bar above, then the tool bar (20-pixel
// icons, captions beside them); the form adds its controls below.
struct TFormBars
{
    QVBoxLayout *Layout = nullptr;
    QMenuBar *Menu = nullptr;
    QToolBar *Tools = nullptr;
};
TFormBars AddFormBars(QWidget *form);

struct THelpItems
{
    QAction *Topic = nullptr;
    QAction *WebPage = nullptr;
    QAction *Version = nullptr;
};

// Adds "ヘルプ(&H)" to Bar; WebPage adds the help web page's item.
THelpItems AddHelpMenu(QMenuBar *bar, QWidget *owner, const QString &topic, bool webPage);
// Adds the tool button "ヘルプ" (TBHelp) to Bar: it runs Topic.
QAction *AddHelpToolButton(QToolBar *bar, QAction *topic);

} // namespace zq
