/*
 * Builds the bars at the top of a tool window and the help commands in them. AddFormBars creates
 * the layout and both bars, AddHelpMenu fills a menu bar and returns its actions, and
 * AddHelpToolButton takes such an action and puts a button for it on a tool bar. The widgets and
 * actions belong to their Qt parents, so the returned structs hold plain pointers that nobody
 * deletes.
 */
#include "controls/ui/HelpMenu.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmVersion.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

TFormBars AddFormBars(QWidget *form)
{
    TFormBars bars;
    bars.Layout = new QVBoxLayout(form);
    bars.Layout->setContentsMargins(0, 0, 0, 0);
    bars.Layout->setSpacing(0);
    bars.Menu = new QMenuBar(form);
    // The layout keeps its menu bar apart from its items, so the tool bar is item 0.
    bars.Layout->setMenuBar(bars.Menu);
    bars.Tools = new QToolBar(form);
    bars.Tools->setIconSize(QSize(20, 20));
    bars.Tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bars.Layout->addWidget(bars.Tools);
    return bars;
}

THelpItems AddHelpMenu(QMenuBar *bar, QWidget *owner, const QString &topic, bool webPage)
{
    QMenu *help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    const auto item = [&](const char *name, const QString &caption, const char *icon) {
        QAction *action = help->addAction(ControlsIcon(QLatin1String(icon)), caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    THelpItems items;
    items.Topic = item("MITopic", QStringLiteral("トピックの検索(&C)"), "help");
    // The topic is copied into the lambda because the connection outlives this call. With the
    // owner as context, the connection ends when the owner is destroyed.
    QObject::connect(items.Topic, &QAction::triggered, owner, [topic] {
        if (!ShowManual(topic))
            ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
    });
    // Without the web page, items.WebPage stays null, so callers must test it before use.
    if (webPage) {
        items.WebPage = item("MIWebPage", QStringLiteral("MORLA-Web ページ(&W)"), "web");
        QObject::connect(items.WebPage, &QAction::triggered, owner, [] {
            if (!OpenHelpURL())
                ShowInfo(QStringLiteral("ホームページのアドレスが設定されていません。"));
        });
    }
    help->addSeparator();
    items.Version = item("MIVersion", QStringLiteral("バージョン情報(&A)"), "about");
    QObject::connect(items.Version, &QAction::triggered, owner, [owner] {
        TFrmVersion version(owner);
        version.LoadInfo();
        version.Execute(owner);
    });
    return items;
}

QAction *AddHelpToolButton(QToolBar *bar, QAction *topic)
{
    QAction *button = bar->addAction(topic->icon(), QStringLiteral("ヘルプ"));
    button->setObjectName(QStringLiteral("TBHelp"));
    // The button is an action of its own with a shorter caption. It passes the click on, so the
    // manual is opened in one place.
    QObject::connect(button, &QAction::triggered, topic, &QAction::trigger);
    return button;
}

} // namespace zq
