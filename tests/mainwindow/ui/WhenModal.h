#pragma once
// Runs a step on the first modal window of a type once it is shown, from inside its event loop.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace zqtest {

// The watch ends with the test that started it: a window that never came leaves no step that
// would run, on what the test had on its stack, in a later test.
template <class T> void WhenModalShown(const std::function<void(T &)> &act)
{
    auto *poll = new QTimer;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, test] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            poll->stop();
            poll->deleteLater();
            return;
        }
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
