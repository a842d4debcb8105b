#pragma once
// 登録単価選択: the variants of a registered-price item in a list, the chosen or typed name,
// 規格, unit and price below it; 選　択 takes a listed variant of the current month, 新規登録
// registers the typed one in the caller's price list.
#include "costcalc/unitprice/ZryRefY.h"
#include "tablesheets/references/ui/RefForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;
class TEditUpDown;

namespace unitprice {

class TFrmZryRefY : public TRefForm
{
    Q_OBJECT
public:
    explicit TFrmZryRefY(QWidget *owner = nullptr);
    ~TFrmZryRefY() override;

    // Zry receives the choice, PriceList a new price (neither owned); Units fill the unit list,
    // Registered are the work's prices of the code; ShowPrice in the public-works cost mode.
    void Setup(TZryObj *zry, TFYTankaList *priceList, const QString &captionSuffix,
               const QString &date, bool showPrice, const QStringList &units,
               const std::vector<TFYTankaItem> &registered);
    const TZryRefYModel &Model() const { return m_model; }

    QTreeWidget *LstYList = nullptr;
    QLineEdit *EdtYCode = nullptr, *EdtYName = nullptr, *EdtYKika = nullptr, *EdtStQtYMD = nullptr;
    QComboBox *CmbYTani = nullptr;
    TEditUpDown *EudYTanka = nullptr;
    QPushButton *BtnAdd = nullptr, *BtnSelect = nullptr;

    void BtnAddClick();
    void BtnSelectClick();
    void SyncToInput();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildList(const std::vector<TFYTankaItem> &registered);
    void LstYListChange();
    void SetRegisterMode(bool on);
    void ShowLookup(const TYLookup &found);
    void ShowPrice(const QString &text);

    TZryRefYModel m_model;
    QLabel *m_priceLabel = nullptr, *m_yenLabel = nullptr;
    bool m_syncing = false;
};

// The list of registered prices both price dialogs show: a hidden column 0, then month, code,
// name, 規格, unit and the price right-aligned.
QTreeWidget *NewPriceList(QWidget *parent);
void FillPriceList(QTreeWidget *list, const std::vector<TYListRow> &rows);

// Runs the picker for the record modally over Owner with the masters and the work of Db; the
// modal result (1 after 選択 or 新規登録).
int ExecZryRefY(TDbZQ &db, TZryObj &zry, TFYTankaList &priceList, const QString &captionSuffix,
                const QString &date, bool showPrice, QWidget *owner);

} // namespace unitprice
} // namespace zq
