/*
 * Shows the progress of a quantity transfer in a window that Start creates and Finish removes; a
 * call to Step or Finish outside that span does nothing.
 */
#include "summaries/ui/FrmTenki.h"

#include "controls/ui/FrmProgress.h"

#include <QCoreApplication>
#include <QLabel>

namespace zq {

TTransferWindow::TTransferWindow(QWidget *owner)
    : m_owner(owner)
{
}

TTransferWindow::~TTransferWindow() = default;

void TTransferWindow::Start(const QString &caption, const QString &message, int maximum)
{
    m_form = std::make_unique<TFrmProgress>(m_owner);
    m_form->setWindowTitle(caption);
    m_form->LblMessage()->setText(message);
    m_form->ShowProgress(m_owner);
    m_form->SetMin(0);
    m_form->SetMax(maximum);
}

void TTransferWindow::Step()
{
    if (m_form)
        m_form->SetPosition(m_form->GetPosition() + 1);
}

void TTransferWindow::Finish()
{
    if (!m_form)
        return;
    m_form->Pause();
    m_form.reset();
}

void RunQuantityTransfer(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    {
        // The inner block destroys the window, even if Finish was not called, before the pending
        // events are processed without user input.
        TTransferWindow window(owner);
        TransferQuantities(db, tree, window);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace zq
