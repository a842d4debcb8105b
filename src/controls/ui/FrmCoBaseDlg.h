#pragma once
// The small confirmation dialog of the schedule and the estimating features: an icon, a message
// and one or two buttons, chosen by message-box flags; descendants put their own choices under
// the message. A question without choices goes through the message service (TFrmCoQsnDlg1).
#include "foundation/MessageService.h"
#include "foundation/ui/FormEx.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zq {

inline constexpr int kModalOK = 1;
inline constexpr int kModalCancel = 2;
inline constexpr int kModalYes = 6;
inline constexpr int kModalNo = 7;

class TFrmCoBaseDlg : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCoBaseDlg(QWidget *owner = nullptr);

    // Flags as in a message box: 0x10 error, 0x20 question, 0x30 warning, 0x40 information
    // icon (any other value none), with the beep of that kind; low nibble 0 gives the OK button
    // alone. Prepares, does not show.
    virtual void ShowMessageDlg(const QString &text, int flags);
    // Centred over Owner, modal; the result of the button pressed (kModalCancel for Escape).
    int Execute(QWidget *owner);

    QWidget *PnlClient = nullptr;
    QLabel *DlgIcon = nullptr;
    QLabel *LblCaption = nullptr;
    QWidget *PnlButtons = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnNo = nullptr;

protected:
    // Where descendants add their controls, under the message.
    QVBoxLayout *Content() const { return m_content; }
    // The results of the two buttons (OK and Cancel unless changed).
    void SetButtonResults(int okResult, int noResult);

private:
    QVBoxLayout *m_content = nullptr;
    int m_okResult = kModalOK;
    int m_noResult = kModalCancel;
};

// The icon, caption and buttons a box of message-box Flags shows through the message service.
struct TFlagMessage
{
    MsgKind Kind = MsgKind::Confirm;
    MsgButtons Buttons = MsgButtons::OkCancel;
};
TFlagMessage FlagMessage(int flags);

// The family's question without choices: the same flags and result, shown as the message
// service's box captioned "確認".
class TFrmCoQsnDlg1
{
public:
    explicit TFrmCoQsnDlg1(QWidget *owner = nullptr) { (void)owner; }
    void ShowMessageDlg(const QString &text, int flags);
    // kModalOK, or kModalCancel when the box was refused.
    int Execute(QWidget *owner);
    const QString &Text() const { return m_text; }

private:
    QString m_text;
    int m_flags = 0;
};

} // namespace zq
