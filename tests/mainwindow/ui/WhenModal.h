#pragma once
// Runs a step on the first modal window of a type once it is shown, from inside its event loop.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace zqtest {

template <class T> void WhenModalShown(const std::function<void(T &)> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *w = dynamic_cast<T *>(QApplication::activeModalWidget());
        if (w && w->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(*w);
        }
    });
    poll->start(10);
}

} // namespace zqtest
