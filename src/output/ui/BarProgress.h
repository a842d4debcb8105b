#pragma once
// A job's progress shown on a dialog's own bar: positions move the bar and let events run, so
// that the dialog's abort button works.
#include "output/XlsCtrl.h"

#include <QApplication>
#include <QProgressBar>

namespace zq {

class TBarProgress : public TQuietProgress
{
public:
    explicit TBarProgress(QProgressBar &bar)
        : m_bar(bar)
    {
    }
    void SetMin(int value) override { m_bar.setMinimum(value); }
    void SetMax(int value) override { m_bar.setMaximum(value); }
    void SetPosition(int value) override
    {
        TQuietProgress::SetPosition(value);
        m_bar.setValue(value);
        QApplication::processEvents();
    }

private:
    QProgressBar &m_bar;
};

} // namespace zq
