#pragma once
// Window helpers: bringing a window to the front, and the hourglass over a step or a command.
#include "foundation/Graphics.h"
#include "foundation/ui/FormEx.h"

#include <QGuiApplication>
#include <QWidget>

namespace zq {

// Brings a window to the front: restored when minimised, raised and activated.
void ForceForegroundWindow(QWidget *window);

// The hourglass for as long as the object lives.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The hourglass over a form for the length of a command; inner cursor changes wait until it
// ends.
class TBusyScope
{
public:
    explicit TBusyScope(QWidget *form)
        : m_form(form)
    {
        SetMouseCursor(m_form, Qt::WaitCursor);
        SuppressMouseCursor(true);
    }
    ~TBusyScope()
    {
        SuppressMouseCursor(false);
        SetMouseCursor(m_form, Qt::ArrowCursor);
    }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    QWidget *m_form;
};

} // namespace zq
