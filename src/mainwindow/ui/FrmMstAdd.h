#pragma once
// The base of the dialogs that add items from the tree master to a design ("体系ツリーの追加"):
// the master tick tree, the level and position to add at, find and reload, OK with a progress
// bar. The master is read at the first showing; the add run itself is a model (TMstAddRun).
#include "database/TreeMaster.h"
#include "foundation/ui/FormEx.h"
#include "mainwindow/MstAddRun.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/ui/TrvMstView.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace zq {

class TFrmFind;

class TFrmMstAdd : public TFormEx
{
    Q_OBJECT
public:
    TFrmMstAdd(TDbZQ &db, const TTrvMstView::TMake &make, QWidget *owner);
    ~TFrmMstAdd() override;

    // Restores the stored placement or centres over Owner; shows modally.
    int ShowModalOver(QWidget *owner);
    // The level of the chosen level radio: the level that was added.
    int AddLevel() const;
    TTrvMstCheck &Trv() const { return TrvView->Trv(); }
    const TDesignMasterContext &Design() const { return m_design; }
    // Runs after each node's rows are stored by an add run.
    std::function<void(TVstNode *node)> NodeStored;

    TTrvMstView *TrvView = nullptr;
    QWidget *PnlTopLabel = nullptr;
    QLabel *LblTop = nullptr;
    QGroupBox *PnlAddKind = nullptr;
    QRadioButton *rdoAddKindPar = nullptr;
    QRadioButton *rdoAddKindCld = nullptr;
    QGroupBox *PnlAddPos = nullptr;
    QRadioButton *rdoAddPosOn = nullptr;
    QRadioButton *rdoAddPosUn = nullptr;
    QWidget *PnlTopBtns2 = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnFind = nullptr;
    QPushButton *BtnReLoad = nullptr;
    QProgressBar *ProgressBar = nullptr;
    TFrmFind *FindDialog = nullptr;

protected:
    // Reads the design's context from the open work.
    void ReadDesign() { m_design = ReadDesignMasterContext(m_db); }
    // Keeps the tree and the target and offers the levels.
    void SetupTarget(TVstDisp *tree, TVstNode *target, const TAddKinds &kinds);
    // Captions of the position radios, the add level and the tree's context; reloads after the
    // first showing.
    void rdoAddKindClick();
    virtual void LoadMasters();
    // Rebuilds the tree from the master.
    virtual void FillTree() = 0;
    void ReloadTree();
    // OK, Cancel, find, reload and the close command follow On; an empty tree keeps OK and find
    // off.
    virtual void EnableButtons(bool on);
    // Adds the ticked items through Run and closes with OK; a failure is shown and the dialog
    // stays open.
    void RunAdd(TMstAddRun &run);
    void FindClick();
    void FindDialogFind(const QString &text, bool down, bool matchCase);
    bool Activated() const { return m_activated; }

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    QVBoxLayout *m_side = nullptr; // the column beside the tree
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_target = nullptr;
    TDesignMasterContext m_design;
    TMemNodeView m_masters;
    TMstLstTRM m_list;
    TTreeFind m_find;

private:
    bool m_activated = false;
};

} // namespace zq
