#pragma once
// "丸め設定": the rounding of one tree item's quantity, or of several items at once, where it is
// summarised and converted. The model (TMarumeMs) merges, stores and applies; the dialog shows.
#include "foundation/ui/FormEx.h"
#include "mainwindow/MarumeMs.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class TFrmMarumeMs : public TFormEx
{
public:
    TFrmMarumeMs(TMarumeMs &model, QWidget *owner);
    ~TFrmMarumeMs() override;

    // Fills the lists and shows the model's values (after TMarumeMs::Setup).
    void Setup(const QStringList &units, const TTrEditDesign &design, TDbZQ *db,
               ITreeMasterDialogs *dialogs);
    int ShowModal(QWidget *owner);

    QCheckBox *ChkTani = nullptr;
    QComboBox *MarumeTaniList = nullptr;
    QLineEdit *TaniBase = nullptr;
    std::array<QLineEdit *, 3> TaniRangeI{};
    std::array<QLineEdit *, 2> TaniRangeM{};
    std::array<QComboBox *, mcCount> Typ{};
    std::array<QComboBox *, mcCount> Clm{};
    QLineEdit *MsyoName = nullptr;
    QLineEdit *MsyoKika = nullptr;
    QLineEdit *MsyoTaniDisp = nullptr;
    QLineEdit *KonkNum = nullptr;
    QGroupBox *GrpInfo = nullptr;
    QWidget *PnlInfo1 = nullptr;
    QWidget *PnlMValue = nullptr;
    QWidget *PnlEVal1 = nullptr;
    QWidget *PnlEVal2 = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnMarumeUpd = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *RulePair(TMarumeCombo combo);
    void FillDigits(TMarumeCombo combo);
    void ShowValues();
    void TakeValues();
    void RefreshControls();
    void OkClicked();
    void UpdClicked();

    TMarumeMs &m_model;
    TTrEditDesign m_design;
    TDbZQ *m_db = nullptr;
    ITreeMasterDialogs *m_dialogs = nullptr;
    bool m_showing = false;
};

// The rounding settings of a calling editor's items (the first item's row shown, the others
// merged); on OK applied to every item. The indexes of the items whose calculation-sheet
// rounding changed (to recalculate), or nothing when cancelled.
std::optional<std::vector<int>> EditLevelRounding(QWidget *owner, TDbZQ &db,
                                                  const TTrEditDesign &design, const TLsObj &sheet,
                                                  std::vector<TMarumeTarget> items,
                                                  ITreeMasterDialogs *dialogs);

} // namespace zq
