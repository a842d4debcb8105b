#pragma once
// The condition question/answer dialogs: the questions of a productivity standard answered in
// a condition tree, the chosen answers listed in a grid. TFrmL6MODULE "施工条件入力" takes the
// construction conditions of a unit-price row; the level-4 dialog descends from the same base.
#include "costcalc/MdlTree.h"
#include "costcalc/productivity/L4Module.h"
#include "costcalc/productivity/STModule.h"
#include "mainwindow/ui/DialogParts.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace zq {

class TDbZQ;
class TTrvMdlView;
class TVstTree;

class TFrmMdlModule : public TEntryDialog
{
    Q_OBJECT
public:
    TTrvMdl &Tree() { return m_tree; }
    // Centred over Owner, modal; 1 after OK.
    int ShowModalOver(QWidget *owner);

    QLineEdit *EdtCode = nullptr;
    QLineEdit *EdtName = nullptr;
    TTrvMdlView *TrvMdlMain = nullptr;
    QGroupBox *RdoDspMode = nullptr;
    QRadioButton *RdoSelected = nullptr;
    QRadioButton *RdoWhole = nullptr;
    QLineEdit *EdtQName = nullptr;
    QPushButton *BtnKakutei = nullptr;
    QLabel *LblGridTop = nullptr;
    QTableWidget *GridTable = nullptr;

    // ---- the handlers, also driven by tests
    void NodeClicked(TMdlNode *node);
    void GoNext();
    void RdoDspModeClick();
    void EnableControls(bool enable);

protected:
    // GridPrefix: "J" or "Q" before the question numbers of the grid.
    TFrmMdlModule(const QString &caption, const QString &gridTop, const QString &gridPrefix,
                  QWidget *owner);
    void SetItem(const QString &code, const QString &name);
    // Under the grid (the level-4 dialog's legend).
    QVBoxLayout *GridPanel() const { return m_gridPanel; }
    virtual void BtnOKClick();
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void NodePressed(TMdlNode *node, Qt::MouseButton button);

    TTrvMdl m_tree;
    QString m_prefix;
    QVBoxLayout *m_gridPanel = nullptr;
    bool m_busy = false;
    bool m_firstActivation = true;
};

class TFrmL6MODULE : public TFrmMdlModule
{
    Q_OBJECT
public:
    explicit TFrmL6MODULE(QWidget *owner = nullptr);
    // The row answered: its code and name. The caller then fills the tree.
    void Setup(const QString &code, const QString &name);
};

} // namespace zq

namespace zq {

// "細別条件入力": the conditions of a level-4 node, with the legend of the text colours. OK asks
// how existing 代価表 are to be rebuilt, then stores the answers into the node.
class TFrmL4MODULE : public TFrmMdlModule
{
    Q_OBJECT
public:
    explicit TFrmL4MODULE(QWidget *owner = nullptr);
    // Mode 0 細別条件入力, 1 規格変更; View the unit-price sheet's row view (may be null).
    void Setup(TDbZQ &db, int mode, TTrObj &node, TVstTree *view, const QString &applyYmd);
    TTrMdlObj *FindAnswer(int question, int answer) const;
    TL4Module &Module() { return m_module; }
    // How the open unit-price sheet is emptied when the rebuild-method question rebuilds its
    // rows; none: the row view is cleared.
    std::function<void()> EmptySheet;

    QGroupBox *GrpHanrei = nullptr;

protected:
    void BtnOKClick() override;

private:
    TL4Module m_module;
    TDbZQ *m_db = nullptr;
    TVstTree *m_view = nullptr;
};

} // namespace zq

namespace zq {

// The construction-condition dialogs of the productivity module's interactive runs, shown over
// Owner.
TSTDialogFactory L6DialogFactory(QWidget *owner);
// Makes the module's runs interactive over Owner: the dialog, the Shift key held at OK, and the
// busy cursor around a rebuild.
void SetupInteractiveModule(TSTModule &module, QWidget *owner);

} // namespace zq
