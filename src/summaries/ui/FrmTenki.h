#pragma once
// The quantity transfer under the program's progress window, as the main window, batch printing
// and the cost calculation run it.
#include "summaries/TenkiMdl.h"

#include <memory>

class QWidget;

namespace zq {

class TFrmProgress;

class TTransferWindow : public ITransferProgress
{
public:
    explicit TTransferWindow(QWidget *owner);
    ~TTransferWindow() override;
    void Start(const QString &caption, const QString &message, int maximum) override;
    void Step() override;
    void Finish() override;

private:
    QWidget *m_owner;
    std::unique_ptr<TFrmProgress> m_form;
};

// TransferQuantities over Tree with the progress window over Owner, then pending messages.
void RunQuantityTransfer(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq
