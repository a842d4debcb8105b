#pragma once
// The hierarchy-master dialog. Add mode ("体系ツリーの追加") adds the ticked master items, with
// their ticked descendants, to the design tree at the chosen level and position. Quote mode
// ("工種体系マスタ参照") lets the user pick one master item of the quoted item's level, whose
// names code, settings and business category the quoted item then takes.
#include "mainwindow/InstallOptions.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/TrvMSlct.h"
#include "mainwindow/ui/FrmMstAdd.h"

#include <array>

class QCheckBox;
class QComboBox;

namespace zq {

class TFrmMSlct : public TFrmMstAdd
{
    Q_OBJECT
public:
    TFrmMSlct(TDbZQ &db, const TInstallOptions &options, QWidget *owner = nullptr);
    ~TFrmMSlct() override;

    // Add mode when Quoted is nullptr: Level -1 means the target's level. Quote mode callers
    // pass no tree and no target; Choice (may be nullptr) receives the ticked fields.
    void Setup(TVstDisp *tree, TVstNode *target, int level, TQuoteChoices *choice, TTrObj *quoted);
    TTrvMSlct &MSlct() const { return static_cast<TTrvMSlct &>(Trv()); }
    bool QuoteMode() const { return m_quoted != nullptr; }

    void BtnOKClick();
    // Quote mode with a choice array: takes the selected item and the ticked fields.
    void BtnQtClick();
    // Quote mode without one: asks, then takes the selected item.
    void BtnUpClick();
    // Quote mode: OK only while a node of the quoted level is selected.
    void UpdateQuoteButton(TVstNode *node);

    QWidget *PnlQuotPos = nullptr;
    QCheckBox *ChkQtName = nullptr;
    QCheckBox *ChkQtKika = nullptr;
    QCheckBox *ChkQtTani = nullptr;
    QCheckBox *ChkQtSettei = nullptr;
    QCheckBox *ChkQtMarume = nullptr;
    QPushButton *BtnFind2 = nullptr;
    QPushButton *BtnReLoad2 = nullptr;
    QGroupBox *PnlGyomukubn = nullptr;
    QComboBox *CmbGyomukubn = nullptr;

protected:
    void FillTree() override;
    void EnableButtons(bool on) override;

private:
    void TakeQuote();
    void CmbGyomukubnChange();
    bool BusinessChoice() const;

    const TInstallOptions &m_options;
    TQuoteChoices *m_choice = nullptr;
    TTrObj *m_quoted = nullptr;
    TFTrDruvoItem m_aggregation;
    TVstNode *m_wholeSubtree = nullptr;
};

// "初期値に戻す": which fields of an item are restored from the master.
class TFrmQuotINI : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmQuotINI(QWidget *owner = nullptr);
    // Level below 4 offers 名称 and 規格 only; the icon is Node's tree image. Every box starts
    // unticked.
    void Setup(TQuoteChoices *choice, TVstDisp *tree, int level, TVstNode *node);
    // Centres over Owner and shows modally; OK ("変　更") stores the boxes into the choice.
    int ShowModal(QWidget *owner);

    QCheckBox *ChkQtName = nullptr;
    QCheckBox *ChkQtKika = nullptr;
    QCheckBox *ChkQtTani = nullptr;
    QCheckBox *ChkQtSettei = nullptr;
    QCheckBox *ChkQtMarume = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    TQuoteChoices *m_choice = nullptr;
    TVstDisp *m_tree = nullptr;
};

} // namespace zq
