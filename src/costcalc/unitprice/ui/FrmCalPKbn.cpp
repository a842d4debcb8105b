// The unit-price sheet's commands "計算区分の設定..." and "規格番号入力...".
#include "costcalc/unitprice/ui/FrmBugaKika.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "costcalc/unitprice/ui/FrmSekPaKbn.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/FailureText.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

namespace zq::unitprice {

namespace {

// The master and work tables of the design being edited.
struct TWorkTool
{
    explicit TWorkTool(TDbZQ &db)
        : Tool(&db)
    {
        Tool.SetWorkNo(db.WorkId());
    }
    TDbTblTool Tool;
};

} // namespace

TSekPaKbnDesign TFrmCalP::SekPaKbnDesign() const
{
    const TCalPProject &p = Model.Project;
    return {p.KojiUpCount, p.MasterYmd, p.JichitaiCode, p.SystemKubn, p.GyomuKubn};
}

void TFrmCalP::MISekPaKbnClick()
{
    if (!TakeCommandGuard() || !m_db)
        return;
    TSbtItem *current = CurrentItem();
    TVstNode *target = current && current->Node ? current->Node->GetParent() : nullptr;
    TWorkTool work(*m_db);
    const TTrObj *treeNode = TreeDisp ? TreeDisp->Record(m_treeNode) : nullptr;
    try {
        if (ExecuteSekPaKbn(work.Tool, treeNode, SekPaKbnDesign(), target, *LvlItem, this) != 1)
            return;
    } catch (const std::exception &e) {
        // The class master could not be read: nothing was changed.
        ShowError(FailureText(e));
        return;
    }
    if (IsPriceSheet()) {
        Price.CalcNodeAmounts(target);
        if (TSbtItem *item = target ? ItemOf(target) : Model.Root)
            Price.CalcTotalsUp(*item);
        ShowPriceTable(true);
        for (int i = 0; i < LvlItem->TopCount(); ++i)
            RecalcSubtree(LvlItem->TopNode(i));
    }
    SetModified(true);
}

void TFrmCalP::StoreSekPaKbn(TVstNode *parent)
{
    if (!m_db)
        return;
    TWorkTool work(*m_db);
    const TTrObj *treeNode = TreeDisp ? TreeDisp->Record(m_treeNode) : nullptr;
    unitprice::StoreSekPaKbn(work.Tool, SekPaKbnDesign(), treeNode, parent, *LvlItem);
}

void TFrmCalP::MIInsBugakikaClick()
{
    if (!TakeCommandGuard() || !m_db)
        return;
    TSbtItem *item = CurrentItem();
    if (!item || Model.Project.L4Ymd.isEmpty())
        return;
    TWorkTool work(*m_db);
    TFrmBugaKika form(this);
    try {
        form.Setup(work.Tool, Model.Project.SystemKubn, Model.Project.JichitaiCode, item->Sub.Code,
                   Model.Project.L4Ymd);
    } catch (const std::exception &e) {
        ShowError(FailureText(e));
        return;
    }
    form.SetKikaNum(item->BugaKikaBng);
    if (form.ShowModal(this) != 1)
        return;
    ApplyBugaKika(*item, form.Model());
    if (item->Node)
        item->Node->SetText(TCalPSheet::Caption(*item));
    SetModified(true);
    CalcNode(*item);
}

} // namespace zq::unitprice
