#pragma once
// The 細別 conditions and the productivity module of the unit-price sheet editor: the window's
// rows as the module and the level-4 answers make and remove them (with their formula
// editors), and the condition input on a sheet opened without a window.
#include "costcalc/unitprice/CalPL4Input.h"

class QWidget;

namespace zq {
class TVstDisp;
}

namespace zq::unitprice {

class TCalPWork;
class TFrmCalP;

class TCalPFormRows : public TCalPL4Sheet
{
public:
    explicit TCalPFormRows(TFrmCalP &form);
    TVstNode *InsertItem(TVstNode *parent) override;
    void DeleteItem(TVstNode *node) override;

private:
    TFrmCalP &m_form;
};

// 細別条件入力 (Mode 0) or 規格変更 (1) on a sheet opened without a window, for its level-4
// node: the dialog over Owner; after OK the node's caption in Tree is refreshed. True after OK
// (the caller stores the sheet).
bool InsertL4ModuleHidden(TCalPWork &work, TTrObj &node, int mode, QWidget *owner, TVstDisp *tree,
                          TVstNode *treeNode);

} // namespace zq::unitprice
