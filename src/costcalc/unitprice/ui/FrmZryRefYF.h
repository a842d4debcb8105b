#pragma once
// 登録単価参照 and 初期値に戻す, the two small dialogs of the material row editor: the prices
// already registered for the row's code, of which one is taken back into the request; and the
// choice of the parts of the row that go back to the material master.
#include "costcalc/unitprice/ZryIni.h"
#include "formula/rules/TankaList.h"
#include "tablesheets/references/ui/RefForm.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;
class TVstNode;

namespace unitprice {

class TFrmZryRefYF : public TRefForm
{
    Q_OBJECT
public:
    explicit TFrmZryRefYF(QWidget *owner = nullptr);
    ~TFrmZryRefYF() override;

    // Request gives the code, date and texts and receives the chosen price (kept, not owned);
    // Node is the sheet's item node whose tree is walked (none: an empty list).
    void Setup(const TVstNode *node, TFYTankaItem *request,
               const std::vector<TFYTankaItem> &registered);
    const TFYTankaList &Prices() const { return m_prices; }

    QTreeWidget *LstYList = nullptr;
    QPushButton *BtnSelect = nullptr, *BtnCancel = nullptr;

    void BtnSelectClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFYTankaList m_prices;
    TFYTankaItem *m_request = nullptr;
};

class TFrmZryINI : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmZryINI(QWidget *owner = nullptr);

    // The caller's working records (kept, not owned) and what finds the master row.
    void Setup(const TLsObj &sheet, int iconIndex, TTblZAM *materials, const TZryIniKey &key,
               TMarume *marume, TLsCnvMarume *cnvMarume, TZryObj *zry);
    int ShowModalOver(QWidget *editor);

    QCheckBox *ChkZryName = nullptr, *ChkZryKika = nullptr, *ChkZryTani = nullptr,
              *ChkZryParam = nullptr, *ChkZryMarume = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

    void BtnOKClick();

private:
    const TLsObj *m_sheet = nullptr;
    TTblZAM *m_materials = nullptr;
    TZryIniKey m_key;
    TMarume *m_marume = nullptr;
    TLsCnvMarume *m_cnvMarume = nullptr;
    TZryObj *m_zry = nullptr;
};

// 登録単価参照 over Editor for the request, with the work's registered prices of Db.
int ExecZryRefYF(TDbZQ &db, const TVstNode *node, TFYTankaItem &request, QWidget *editor);

} // namespace unitprice
} // namespace zq
