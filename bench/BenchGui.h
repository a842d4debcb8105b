#pragma once
// Driving a window offscreen: keys sent as a user types them, and the event loop run until the
// repaint they cause is done.
#include "BenchRatios.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>

namespace zqbench {

// One key pressed on target and released on whatever has the focus then (an Enter may move it).
inline void Key(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// Runs the posted events and the paints they schedule.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// One digit typed into the focused cell, Enter, and the repaint that follows; the digit differs
// from the one before (round counts the entries), so that every entry changes the value.
inline void EnterDigit(int &round)
{
    const QString digit = QString::number(1 + (++round % 9));
    Key(QApplication::focusWidget(), Qt::Key_1, digit);
    Key(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    Settle();
}

// The benchmarks run in an application on the offscreen platform unless another is asked for,
// and the ratios printed after them.
inline int RunOffscreenWithRatios(int argc, char **argv, const std::vector<Ratio> &ratios)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return RunWithRatios(argc, argv, [&](const std::map<std::string, double> &) { return ratios; });
}

} // namespace zqbench
