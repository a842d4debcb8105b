#pragma once
// The print windows under test: the test's own printers (no CUPS server is reached), the built-in
// settings, and answers to the modal windows a print command shows.
#include "../PrintRunFixture.h"
#include "../PrinterFixture.h"
#include "FileDialogAnswer.h"
#include "GuiWait.h"
#include "foundation/ZQResource.h"
#include "output/ui/PrinterUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace zqtest {

// Answers the next modal window of class T once it shows; a window that never comes fails the
// test and closes whatever is modal then.
template <class T> void AnswerModal(std::function<void(T &)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(30000);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline] {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool shown = window && window->isVisible();
        if (!shown && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (shown) {
            answer(*window);
            return;
        }
        ADD_FAILURE() << "the window never showed";
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    timer->start();
}

// Answers the file dialog with Path, or cancels it when Path is empty.
inline void AnswerFile(const QString &path)
{
    AnswerModal<QFileDialog>([path](QFileDialog &dialog) {
        if (path.isEmpty()) {
            dialog.reject();
            return;
        }
        ChooseFile(&dialog, path);
        static_cast<QDialog &>(dialog).accept();
    });
}

// Clicks a radio button or check box on its indicator, where a person clicks it.
inline void ClickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class OutputUiTest : public PrinterFixture
{
protected:
    void SetUp() override
    {
        PrinterFixture::SetUp();
        m_saved = zq::GlobalSettings;
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        zq::ResetPrinterModes();
        zq::ExtractPrintForms();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        zq::GlobalSettings = m_saved;
        PrinterFixture::TearDown();
    }

    QTemporaryDir dir;

private:
    zq::TZQRegistry m_saved;
};

} // namespace zqtest
