#pragma once
// The base of the registration form and its class dialogs: OK and Cancel at the foot, and Enter
// moving on to the next field instead of pressing a button.
#include "foundation/ui/FormEx.h"

class QHBoxLayout;
class QPushButton;

namespace zq {

class TEntryDialog : public TFormEx
{
public:
    using TFormEx::TFormEx;

    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    // OK and Cancel (which rejects) at the right; neither is a default button.
    QHBoxLayout *ButtonRow(const QIcon &okIcon, const QString &okText);
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zq
