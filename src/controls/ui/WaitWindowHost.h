#pragma once
// The wait window of the jobs below the windows: the tree-master loader's owner, and the
// database controller's wait window while it logs in. Either shows the wait window over the
// host's window with the busy cursor.
#include "database/TreeMaster.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace zq {

class TDbZQ;
class TFrmWait;

class TWaitWindowHost : public TLoadOwner
{
public:
    explicit TWaitWindowHost(QWidget *window);
    ~TWaitWindowHost() override;

    void SetBusyCursor(bool on) override;
    bool Visible() const override;
    // Caption and message of the wait window; an empty text keeps the window's own.
    void ShowWait(const QString &caption, const QString &message) override;
    void CloseWait() override;
    TFrmWait *WaitWindow() const { return m_wait; }

    // Makes the controller show this host's wait window (with its caption) and hide it (with an
    // empty caption). The host must outlive the controller's use of it.
    void Install(TDbZQ &db);

private:
    QPointer<QWidget> m_window;
    QPointer<TFrmWait> m_wait;
    int m_busy = 0;
};

} // namespace zq
