/*
 * Shows the wait window over a host window and keeps the busy cursor for jobs below the user
 * interface. Cursor requests are counted, so nested jobs each take back just their own.
 */
#include "controls/ui/WaitWindowHost.h"

#include "controls/ui/FrmWait.h"
#include "database/DbZQ.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

namespace zq {

TWaitWindowHost::TWaitWindowHost(QWidget *window)
    : m_window(window)
{
}

TWaitWindowHost::~TWaitWindowHost()
{
    CloseWait();
    // Qt stacks override cursors for the whole application, so requests still open here would
    // leave the wait cursor on after the host is gone.
    while (m_busy > 0)
        SetBusyCursor(false);
}

void TWaitWindowHost::SetBusyCursor(bool on)
{
    if (on) {
        ++m_busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

bool TWaitWindowHost::Visible() const
{
    return m_window && m_window->isVisible();
}

void TWaitWindowHost::ShowWait(const QString &caption, const QString &message)
{
    if (!m_wait)
        m_wait = new TFrmWait(m_window);
    if (!caption.isEmpty())
        m_wait->setWindowTitle(caption);
    if (!message.isEmpty())
        m_wait->LblMessage()->setText(message);
    m_wait->ShowWait(m_window);
}

void TWaitWindowHost::CloseWait()
{
    if (!m_wait)
        return;
    m_wait->close();
    // The guarded pointer turns null on deletion, so the next ShowWait builds a new window with
    // its own default texts.
    delete m_wait.data();
    QCoreApplication::processEvents();
}

void TWaitWindowHost::Install(TDbZQ &db)
{
    db.WaitWindow = [this](const QString &caption) {
        if (caption.isEmpty()) {
            CloseWait();
            SetBusyCursor(false);
        } else {
            SetBusyCursor(true);
            ShowWait(caption, QString());
        }
    };
}

} // namespace zq
