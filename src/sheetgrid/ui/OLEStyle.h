#pragma once
// The figure and object style dialog: size in cm and as a percentage of a reference size,
// quarter-turn rotation, three options and the four trims of one picture or object. OK writes
// the values into the information handed over and marks it modified.
#include "foundation/ObjectBytes.h"
#include "foundation/ui/FormEx.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zq {

class TEditUpDown;

class TOLEStyle : public TFormEx
{
    Q_OBJECT
public:
    explicit TOLEStyle(QWidget *owner = nullptr);

    void SetOLEInfo(TOLEInfo *info);
    // Centred over Form, modal; the modal result.
    int ShowModal(QWidget *form);

    void BtnOKClick();
    void BtnSizeResetClick();
    void BtnTrimResetClick();
    void ChkHoldAspectClick();
    void ChkRefOriginalClick();
    void EditSizeChange(TEditUpDown *sender);
    void EditRateChange(TEditUpDown *sender);

    QTabWidget *Pages = nullptr;
    QWidget *TabSize = nullptr;
    QWidget *TabTrim = nullptr;
    TEditUpDown *EditSizeHeight = nullptr;
    TEditUpDown *EditSizeWidth = nullptr;
    TEditUpDown *EditSizeAngle = nullptr;
    TEditUpDown *EditRateHeight = nullptr;
    TEditUpDown *EditRateWidth = nullptr;
    QLabel *LblOriginalHeight = nullptr;
    QLabel *LblOriginalWidth = nullptr;
    QCheckBox *ChkHoldAspect = nullptr;
    QCheckBox *ChkRefOriginal = nullptr;
    QCheckBox *ChkPrnAutoSize = nullptr;
    QPushButton *BtnSizeReset = nullptr;
    TEditUpDown *EditTrimLeft = nullptr;
    TEditUpDown *EditTrimTop = nullptr;
    TEditUpDown *EditTrimRight = nullptr;
    TEditUpDown *EditTrimBottom = nullptr;
    QPushButton *BtnTrimReset = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    void FormCreate();
    TEditUpDown *NewEdit(const QString &format, Extended increment, Extended max, bool maxEnabled);
    Extended BaseWidth() const;
    Extended BaseHeight() const;
    void UpdateRates(TEditUpDown *source);
    // Sets a size edit without its change handler running.
    void SetDetached(TEditUpDown *edit, Extended value);

    TOLEInfo *m_info = nullptr;
    Extended m_initialWidth = 0;
    Extended m_initialHeight = 0;
    Extended m_rateWidth = 0;
    Extended m_rateHeight = 0;
    TEditUpDown *m_detached = nullptr;
    // Shared by every instance: the handlers clear it while they set edits themselves.
    static bool s_eventsEnabled;
};

} // namespace zq
