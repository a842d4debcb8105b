#pragma once
// The master dialog of designs whose rows carry estimate-link data ("体系ツリーの追加"): ticked
// master items go in with their classification codes, ticked materials (材料) become rows of
// their item's 代価表.
#include "mainwindow/TrvASlct.h"
#include "mainwindow/ui/FrmMstAdd.h"

#include <memory>

class QComboBox;

namespace zq {

class TFrmASlct : public TFrmMstAdd
{
    Q_OBJECT
public:
    explicit TFrmASlct(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmASlct() override;

    // Level -1 means the node's own level.
    void Setup(TVstDisp *tree, TVstNode *node, int level);
    // The level that was added (5: materials of the node's 代価表).
    int AddedLevel() const { return AddLevel(); }
    TTrvASlct &ASlct() const { return static_cast<TTrvASlct &>(Trv()); }
    void BtnOKClick();

    QComboBox *NOUSE_CmbStQtYMD = nullptr;

protected:
    void FillTree() override;

private:
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
