/*
 * Runs one tree-composing job behind a modal progress window. The first show queues FormActivate,
 * which builds a TTreeCompose on the stored tree, passes the window itself as the progress
 * receiver and calls the virtual RunJob. Each subclass picks the compose call there and hands over
 * the inputs its Setup stored. Setup therefore comes before ShowModal; without a tree the window
 * just opens and closes.
 */
#include "mainwindow/ui/FrmTreeCompose.h"

#include "controls/ui/Animate.h"
#include "foundation/MessageService.h"
#include "foundation/ZQTypes.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace zq {

TFrmTreeCompose::TFrmTreeCompose(TDbZQ &db, QWidget *owner)
    : TFrmProgress(owner)
    , m_db(db)
{
    LblMessage()->setText(QStringLiteral("体系ツリーを読み込んでいます。"));
}

void TFrmTreeCompose::SetupTree(TVstDisp *tree, bool readOnly)
{
    m_tree = tree;
    m_readOnly = readOnly;
}

int TFrmTreeCompose::ShowModal(QWidget *owner)
{
    setModal(true);
    CenterOnOwner(owner);
    return exec();
}

void TFrmTreeCompose::showEvent(QShowEvent *event)
{
    TFrmProgress::showEvent(event);
    if (m_activated)
        return;
    // Set before the job is queued, so hiding the window and showing it again cannot start a
    // second run.
    m_activated = true;
    // Once the window is on screen.
    QTimer::singleShot(0, this, &TFrmTreeCompose::FormActivate);
}

void TFrmTreeCompose::FormActivate()
{
    if (Animate()->HasClip())
        Animate()->SetActive(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_tree) {
        try {
            TTreeCompose compose(m_db, *m_tree);
            compose.Progress = this;
            compose.ReadOnly = m_readOnly;
            // Assigned only when RunJob returns, so a job that throws leaves Inserted() at 0.
            m_inserted = RunJob(compose);
        } catch (const EZQError &e) {
            ShowError(e.Message());
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    }
    QApplication::restoreOverrideCursor();
    Animate()->SetActive(false);
    // The full bar stays a moment before the window closes with OK.
    QTimer::singleShot(200, this, &QDialog::accept);
}

void TFrmTreeCompose::SetRange(int maximum, int position)
{
    SetMax(maximum);
    TFrmProgress::SetPosition(position);
}

int TFrmTreeCompose::Maximum() const
{
    return GetMax();
}

int TFrmTreeCompose::Position() const
{
    return GetPosition();
}

// The qualified call reaches the progress window's own method; unqualified, this override would
// call itself without end.
void TFrmTreeCompose::SetPosition(int position)
{
    TFrmProgress::SetPosition(position);
}

// Keeps the bar repainting while the job holds the thread. Key and mouse input stays queued, so a
// click cannot interfere with a half-composed tree.
void TFrmTreeCompose::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TFrmSSlctREJ2::TFrmSSlctREJ2(TDbZQ &db, QWidget *owner)
    : TFrmTreeCompose(db, owner)
{
    setObjectName(QStringLiteral("FrmSSlctREJ2"));
}

void TFrmSSlctREJ2::Setup(TVstDisp *tree, bool readOnly, const std::array<QStringList, 9> &codes)
{
    SetupTree(tree, readOnly);
    m_codes = codes;
}

int TFrmSSlctREJ2::RunJob(TTreeCompose &compose)
{
    return compose.ComposeWorks(m_codes);
}

TFrmSSlctREN2::TFrmSSlctREN2(TDbZQ &db, QWidget *owner)
    : TFrmTreeCompose(db, owner)
{
    setObjectName(QStringLiteral("FrmSSlctREN2"));
}

void TFrmSSlctREN2::Setup(TVstDisp *tree, bool readOnly, int gyomuKubn,
                          const std::vector<TKEntryClass> &incidental,
                          const std::vector<TKEntryClass> &main)
{
    SetupTree(tree, readOnly);
    m_gyomuKubn = gyomuKubn;
    m_incidental = incidental;
    m_main = main;
}

int TFrmSSlctREN2::RunJob(TTreeCompose &compose)
{
    return compose.ComposeClasses(m_main, m_incidental, m_gyomuKubn);
}

} // namespace zq
