#pragma once
// A demo's eye on the modal windows: a picture of the whole screen each time a window opens, a
// line with its place, and the step the demo gives that window. Not a test.
#include "GuiWait.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace zqtest {

// Pictures every modal window the first time it is active, then runs its step, if it has one.
class TWalker : public QObject
{
public:
    TWalker(QString folder)
        : m_folder(std::move(folder))
    {
        connect(&m_poll, &QTimer::timeout, this, &TWalker::Poll);
        m_poll.start(100);
    }
    std::map<QString, std::function<void(QWidget &)>> Steps;
    void Picture(const QString &name)
    {
        zqtest::RunEvents(300);
        const QString file =
            QStringLiteral("%1-%2.png").arg(++m_count, 2, 10, QLatin1Char('0')).arg(name);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(m_folder).filePath(file));
        std::fprintf(stderr, "picture %s\n", qPrintable(file));
    }

private:
    void Poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_seen.count(w))
            return;
        m_seen.insert(w);
        // A later window may take the address of one that is gone.
        connect(w, &QObject::destroyed, this, [this, w] { m_seen.erase(w); });
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        std::fprintf(stderr, "window %s \"%s\" at %d,%d %dx%d (frame %d,%d %dx%d) on %dx%d: %s\n",
                     qPrintable(name), qPrintable(w->windowTitle()), w->x(), w->y(), w->width(),
                     w->height(), frame.x(), frame.y(), frame.width(), frame.height(),
                     screen.width(), screen.height(),
                     screen.contains(frame) ? "whole on the screen" : "NOT WHOLE ON THE SCREEN");
        Picture(name);
        const auto step = Steps.find(name);
        if (step != Steps.end()) {
            const auto run = step->second;
            QPointer<QWidget> target = w;
            QTimer::singleShot(0, this, [run, target] {
                if (target)
                    run(*target);
            });
        }
    }
    QString m_folder;
    QTimer m_poll;
    std::set<QWidget *> m_seen;
    int m_count = 0;
};

} // namespace zqtest
