#pragma once
// The tree item editor: adds a special item ("体系の追加") or changes an item of the tree. The
// model (TTrEdit) holds the rules and the stores; the dialog shows its values and passes edits.
#include "mainwindow/TrEdit.h"
#include "mainwindow/ui/DialogParts.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace zq {

class TFrmTrEdit : public TEntryDialog
{
public:
    explicit TFrmTrEdit(QWidget *owner);
    ~TFrmTrEdit() override;

    // Mode 1 adds beside or under Node, mode 3 changes it; Level -1: the node's own level.
    void Setup(TVstDisp &view, const TTrEditDesign &design, TVstNode *node, int mode, int level);
    // Centres over the owner and shows modally; Accepted once the item was stored.
    int ShowModal(QWidget *owner);
    int AddLevel() const { return m_model ? m_model->AddLevel() : -1; }
    TVstNode *RecalcNode() const { return m_model ? m_model->RecalcNode() : nullptr; }
    TTrEdit *Model() const { return m_model.get(); }
    // The master dialogs of the master-reference button; without them it stays disabled.
    ITreeMasterDialogs *MasterDialogs = nullptr;

    QGroupBox *PnlAddKind = nullptr;
    QRadioButton *rdoAddKindPar = nullptr;
    QRadioButton *rdoAddKindCld = nullptr;
    QGroupBox *PnlAddPos = nullptr;
    QRadioButton *rdoAddPosOn = nullptr;
    QRadioButton *rdoAddPosUn = nullptr;
    QTabWidget *Tabs = nullptr;
    QLineEdit *MsyoCode = nullptr;
    QLineEdit *MsyoCodeView = nullptr;
    QLineEdit *MsyoName = nullptr;
    QLabel *LblTRMMsyoName = nullptr;
    QLineEdit *MsyoKika = nullptr;
    QComboBox *MsyoTaniList = nullptr;
    QLineEdit *MsyoTaniDisp = nullptr;
    QLabel *LblTRMMsyoTani = nullptr;
    QLineEdit *KonkNum = nullptr;
    QLineEdit *ZenkNum = nullptr;
    QLineEdit *ZougenNum = nullptr;
    QLineEdit *Tekiyo = nullptr;
    QComboBox *SaibFlag = nullptr;
    QComboBox *SDelFlag = nullptr;
    QComboBox *SagyoKbn = nullptr;
    QComboBox *DoshituKbn = nullptr;
    QComboBox *CyotatuKbn = nullptr;
    QLineEdit *DoryoHenkaRitu = nullptr;
    QLineEdit *SiyoRitu = nullptr;
    QComboBox *VolExistFlag = nullptr;
    QComboBox *VolExist = nullptr;
    QPushButton *BtnTRMRef = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Panel(const QString &name, QWidget *content);
    QComboBox *Combo(const QString &name, TTrEditList list);
    QLineEdit *Edit(const QString &name, bool numeric);
    void ShowValues();
    void TakeValues();
    void ApplyStates();
    void ArrangePanels();
    void Guarded(const std::function<void()> &step);
    void LevelClicked();
    void OkClicked();
    void RefClicked();

    std::unique_ptr<TTrEdit> m_model;
    QWidget *m_pnlNum = nullptr;
    std::vector<std::pair<QWidget *, bool TTrEditPanels::*>> m_optional;
    QLabel *m_tekiyoNote = nullptr;
    bool m_showing = false;
};

} // namespace zq
