#pragma once
// The station numbering dialog (測点自動採番): symbol, first and last station number and the
// interval of the stations a sheet editor writes.
#include "foundation/ui/FormEx.h"
#include "sheetgrid/StationColumns.h"

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zq {

struct TLsObj;

class TFrmSktnEdit : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSktnEdit(QWidget *owner);

    // Symbol proposed, the sheet's header (its kind decides whether the interval is asked) and
    // the record that receives the inputs.
    void Setup(const QString &symbol, const TLsObj &header, TRecSktnEdit *rec);
    // Centred on Editor, modal; on OK the record holds the inputs.
    int Execute(QWidget *editor);
    // The inputs hold a valid range; otherwise says so.
    bool CheckInputs();

    QTabWidget *PageControl = nullptr;
    QGroupBox *GroupSktn = nullptr;
    QLabel *LblKigo = nullptr;
    QLabel *LblStart = nullptr;
    QLabel *LblEnd = nullptr;
    QLabel *LblKyori = nullptr;
    QLineEdit *KigoSktn = nullptr;
    QLineEdit *StartSktn = nullptr;
    QLineEdit *EndSktn = nullptr;
    QLineEdit *KyoriSktn = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TRecSktnEdit *m_rec = nullptr;
};

} // namespace zq
