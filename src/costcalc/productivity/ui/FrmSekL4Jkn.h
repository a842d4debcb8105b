#pragma once
// Asked before the conditions of a level-4 node are stored: rebuild the node's existing
// unit-price tables (代価表), deleting their rows, or only hand the conditions over to them.
#include "costcalc/productivity/SekL4Jkn.h"
#include "costcalc/productivity/ui/FrmSekBaseDlg.h"

class QRadioButton;

namespace zq {

struct TTrObj;

class TFrmSekL4Jkn : public TFrmSekBaseDlg
{
    Q_OBJECT
public:
    explicit TFrmSekL4Jkn(QWidget *owner = nullptr);

    // The level-4 node and the open unit-price sheet's row view (may be null).
    void Setup(TDbZQ &db, const TTrObj &node, TVstTree *view);
    bool HasUnitPriceRows() const { return m_model.HasUnitPriceRows(); }
    // How the open sheet is emptied when its rows are rebuilt (TSekL4Jkn::EmptySheet).
    void SetEmptySheet(std::function<void()> empty) { m_model.EmptySheet = std::move(empty); }

    QRadioButton *rdoTLWRebuild = nullptr;
    QRadioButton *rdoTLWSetL4Jkn = nullptr;

private:
    void BtnOKClick();

    TSekL4Jkn m_model;
};

} // namespace zq
