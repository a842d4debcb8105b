#pragma once
// The unit-price search window "単価検索": one page per kind of price, the search panel and the
// result list moving with the active page. The search itself is TZryRefR's; the window shows its
// state and passes the user's actions on.
#include "foundation/ui/FormEx.h"
#include "tablesheets/ZryRefR.h"

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace zq {

class TDbZQ;

class TFrmZryRefR : public TFormEx
{
    Q_OBJECT
public:
    // Searches the masters of Db for the project of work WorkNo.
    TFrmZryRefR(TMyDb &db, const QString &workNo, QWidget *owner = nullptr);
    ~TFrmZryRefR() override;

    // ZryObj receives the chosen row; TreeItem and TreeNode (a unit-price sheet's row tree and
    // the row being edited) bring the rules on miscellaneous costs; SearchCond is the caller's
    // last search, restored and run now and replaced by the search that finds the chosen row.
    // A database failure is reported and leaves the window usable.
    void Setup(TZryObj *zryObj, bool startOnConstructionPage, const TVstTree *treeItem,
               const TVstNode *treeNode, TFTankaSearch *searchCond);
    // The stored placement, else centred over Owner; 1 when a row was chosen.
    int ShowModalOver(QWidget *owner);
    // Saves the placement as the window closes.
    void done(int result) override;
    // The price date in force, "YYYYMMDD".
    QString PriceYmd() const { return m_model.PriceYmd(); }
    TZryRefR &Model() { return m_model; }

    void BtnZryFindClick();
    void BtnSelectClick();
    void LstZryListClick();
    void rdoZryIDClick();
    void PageControlChange();
    void CmbZryBunrui0Change(int box);
    void CmbStQtYMDChange();
    // A click on the top panel at Pos (its coordinates); disabled controls pass theirs here.
    void PnlTopClick(const QPoint &pos);

    QTabWidget *PageControl = nullptr;
    QWidget *PnlTop = nullptr;
    QWidget *PnlDate = nullptr;
    QComboBox *CmbStQtYMD = nullptr;
    QRadioButton *rdoZryName = nullptr;
    QRadioButton *rdoZryCode = nullptr;
    QRadioButton *rdoZryBunrui = nullptr;
    QLineEdit *EdtZryName = nullptr;
    QLineEdit *EdtZryCode = nullptr;
    std::array<QComboBox *, kZryRefBoxCount> CmbZryBunrui{};
    QPushButton *BtnZryFind = nullptr;
    QTreeWidget *LstZryList = nullptr;
    QPushButton *BtnSelect = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTopPanel();
    // Runs Job under the busy cursor with the buttons, the close command and the top panel
    // disabled; a failure is reported. The window shows the model's state afterwards.
    void Run(const std::function<void()> &job);
    void TakeTexts();
    void ShowState();
    void ShowRows();
    void MoveSearchPanel();
    void FocusFirst();

    TZryRefR m_model;
    QWidget *m_searchPanel = nullptr;
    bool m_filling = false;  // the widgets are being filled from the model
    int m_shownResults = -1; // the results the list shows
};

// Installs the window as the program's unit-price search.
void InstallZryRefR();

} // namespace zq
