#pragma once
// The small confirmation dialog of the estimating features: an icon, a message and one or two
// buttons, chosen by message-box flags. Descendants put their own controls under the message.
#include "foundation/ui/FormEx.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zq {

class TFrmSekBaseDlg : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSekBaseDlg(QWidget *owner = nullptr);

    // Flags as in a message box: 0x10 error, 0x20 question, 0x30 warning, 0x40 information
    // icon (any other value none); low nibble 0 gives the OK button alone. Prepares, does not
    // show.
    virtual void ShowMessageDlg(const QString &text, int flags);
    // Centred over Owner, modal; the result (1 OK, 2 the other button).
    int ShowModalOver(QWidget *owner);

    QWidget *PnlClient = nullptr;
    QLabel *DlgIcon = nullptr;
    QLabel *LblCaption = nullptr;
    QWidget *PnlButtons = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnNo = nullptr;

protected:
    // Where descendants add their controls, under the message.
    QVBoxLayout *Content() const { return m_content; }

private:
    QVBoxLayout *m_content = nullptr;
};

} // namespace zq
