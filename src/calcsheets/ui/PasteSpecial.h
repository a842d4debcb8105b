#pragma once
// The dialog "形式を指定して貼り付け": the formats the clipboard holds, in the order the paste
// takes them, for the user to choose one; the caller pastes the chosen format.
#include "calcsheets/PasteFormats.h"
#include "foundation/ui/FormEx.h"

class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;

namespace zq::calcsheets {

class TPasteSpecial : public TFormEx
{
    Q_OBJECT
public:
    explicit TPasteSpecial(QWidget *owner = nullptr);
    // Fills the list from the data (the clipboard's when nullptr) and selects its first entry.
    void Prepare(const QMimeData *data = nullptr);
    // Centred over the owner control, modal.
    int ShowModal(QWidget *ownerControl);
    // The chosen code after OK; -1 after Cancel or when nothing was chosen.
    int Choice() const { return m_choice; }
    const TClipboardFormatList &Formats() const { return m_formats; }

    QLabel *LblFormat;
    QListWidget *LstClipboardFormat;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

private:
    void LstClipboardFormatClick();
    void LstClipboardFormatDblClick();
    void BtnOKClick();
    void BtnCancelClick();

    TClipboardFormatList m_formats;
    int m_choice = cfNone;
};

} // namespace zq::calcsheets
