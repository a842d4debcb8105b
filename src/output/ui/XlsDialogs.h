#pragma once
// What the Excel folder's dialogs share: the hourglass and the wait window over a window while a
// block of work runs, and a file dialog run as a person answers it.
#include "controls/ui/FrmWait.h"
#include "controls/ui/WaitWindowHost.h"

#include <QApplication>
#include <QFileDialog>

namespace zq {

class TWaitScope
{
public:
    TWaitScope(QWidget *owner, const QString &caption, const QString &message)
        : m_host(owner)
    {
        m_host.SetBusyCursor(true);
        m_host.ShowWait(caption, message);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TWaitScope()
    {
        m_host.CloseWait();
        m_host.SetBusyCursor(false);
    }
    TWaitScope(const TWaitScope &) = delete;
    TWaitScope &operator=(const TWaitScope &) = delete;

private:
    TWaitWindowHost m_host;
};

// The chosen file, or empty when the dialog was cancelled.
inline QString ExecFileDialog(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}

} // namespace zq
