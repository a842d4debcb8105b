#pragma once
// "一般計算書の選択": one of a node's general calculation sheets chosen for editing.
#include "calcsheets/CalGChoice.h"
#include "foundation/ui/FormEx.h"

class QPushButton;
class QTreeWidget;

namespace zq::calcsheets {

class TFrmCalGSlt : public TFormEx
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 280;

    explicit TFrmCalGSlt(QWidget *owner = nullptr);

    QTreeWidget *LstCalG = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    // The index in the caller's list of the sheet chosen; -1 until one is.
    int ChosenIndex = -1;

    void Setup(const std::vector<const TLsObj *> &sheets);
    // Centred over Owner and shown modally: 1 when a sheet was chosen.
    int ShowOver(QWidget *owner);
    // With a row selected, takes its sheet and closes with 1; else nothing happens.
    void OkButtonClick();

private:
    std::vector<TCalGChoiceRow> m_rows;
};

} // namespace zq::calcsheets
