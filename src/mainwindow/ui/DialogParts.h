#pragma once
// The base of the registration form and its class dialogs: OK and Cancel at the foot, and Enter
// moving on to the next field instead of pressing a button.
#include "foundation/ui/FormEx.h"

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;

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

// Where an added tree node goes: the level (beside the node or below it) and the position, as the
// tree item editor and the master dialog offer them. The captions are set by the dialog.
struct TAddPlaceBoxes
{
    QGroupBox *PnlAddKind = nullptr;
    QRadioButton *rdoAddKindPar = nullptr;
    QRadioButton *rdoAddKindCld = nullptr;
    QGroupBox *PnlAddPos = nullptr;
    QRadioButton *rdoAddPosOn = nullptr;
    QRadioButton *rdoAddPosUn = nullptr;
};
// The two boxes with their buttons side by side (Horizontal, left-aligned) or one above the other.
TAddPlaceBoxes MakeAddPlaceBoxes(Qt::Orientation orientation);

} // namespace zq
