#pragma once
// 計算根拠: how a construction-package row's unit price was obtained, as a formula picture
// read from the row's package block (read-only).
#include "costcalc/productivity/SPKonkyo.h"
#include "foundation/ui/FormEx.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zq {

class TVstNode;

class TFrmSPKonkyo : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSPKonkyo(QWidget *owner = nullptr);
    ~TFrmSPKonkyo() override;

    // Keeps the package row and fills the window from it.
    void Setup(TVstNode *node);
    // As large as the picture asks, within the largest size and the screen.
    void FitToPicture();
    // The stored placement, else centred over Form; modal.
    int ShowModalOver(QWidget *form);

    QLineEdit *EdtName = nullptr;
    QLineEdit *EdtKika = nullptr;
    QLineEdit *EdtTani = nullptr;
    QLabel *LblHEAD_MSTTanka = nullptr;
    QLabel *LblHEAD_SPTanka = nullptr;
    QLabel *LblHEAD_SPMaeTanka = nullptr;
    QLabel *LblHEAD_H_HB = nullptr;
    QLabel *LblHEAD_H_HS = nullptr;
    // Per kind (labour, material, machine, market): its share and its terms' ratios.
    std::array<QLabel *, TSPKonkyo::KindCount> LblHEAD_HS{};
    std::array<QLabel *, TSPKonkyo::KindCount> LblHEAD_HB{};
    // Per kind and term: ratio, current price, standard price.
    struct TTermLabels
    {
        QLabel *HS = nullptr;
        QLabel *TS = nullptr;
        QLabel *TB = nullptr;
    };
    std::array<std::array<TTermLabels, 4>, TSPKonkyo::KindCount> LblMEIS{};
    QPushButton *BtnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void Fill(const TSPKonkyo &k);
    QWidget *KindPanel(int kind);
    // The most the picture may take of the window's largest size.
    QSize Room() const;

    class THintTiming;
    std::unique_ptr<THintTiming> m_hintTiming;
    TVstNode *m_node = nullptr;
    QScrollArea *m_scroll = nullptr;

    bool m_placementSaved = false;
};

} // namespace zq
