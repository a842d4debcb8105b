#pragma once
// The help menu of a tool window: the manual at the window's topic, the help web page and the
// version dialog, each saying so when there is nothing to open.
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace zq {

struct THelpItems
{
    QAction *Topic = nullptr;
    QAction *WebPage = nullptr;
    QAction *Version = nullptr;
};

// Adds "ヘルプ(&H)" to Bar; WebPage adds the help web page's item.
THelpItems AddHelpMenu(QMenuBar *bar, QWidget *owner, const QString &topic, bool webPage);

} // namespace zq
