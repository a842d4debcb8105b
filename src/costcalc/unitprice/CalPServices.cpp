#include "costcalc/unitprice/CalPServices.h"

#include "formula/rules/ZairyoMarume.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"

namespace zq::unitprice {

TCalPServices::TCalPServices(TCalPSheet &sheet, TCalPPrice &price)
    : Sheet(sheet)
    , Price(price)
{
}

TVstNode *TCalPServices::InsertItem(TVstNode *node, bool asChild, bool after)
{
    TSbtItem *item = Sheet.NewItem();
    ReadLsCnvMarume(item->LsCnvMarume, QString());
    InitMarume(Sheet.Kind(), item->Marume);
    if (!node)
        return Sheet.AttachItem(item, nullptr, amAddChildLast);
    if (asChild)
        return Sheet.AttachItem(item, node, amAddChildLast);
    if (after)
        return node->GetNextSibling()
                   ? Sheet.AttachItem(item, node->GetNextSibling(), amInsertBefore)
                   : Sheet.AttachItem(item, node->GetParent(), amAddChildLast);
    return Sheet.AttachItem(item, node, amInsertBefore);
}

TVstNode *TCalPServices::SelectByListNo(qint32 listNo)
{
    Sheet.LvlItem.ClearSelected();
    TVstNode *node = listNo != -1 ? Sheet.FindNodeByListNo(listNo) : nullptr;
    if (node)
        Sheet.LvlItem.SelectNodes({node}, true, false);
    return node;
}

bool TCalPServices::AddMaterialItem(qint32 listNo, const TZryObj &zry)
{
    TVstNode *node = SelectByListNo(listNo);
    bool below = false;
    if (node && Sheet.IsPriceTable()) {
        if (TCalPSheet::IsCompositeItem(node)) {
            const MsgAnswer a =
                AskSameOrLowerLevel(QStringLiteral("追加先の体系レベルを選択してください。"));
            if (a == MsgAnswer::Cancel)
                return false;
            below = a == MsgAnswer::No;
        }
        const TVstNode *parent = below ? node : node->GetParent();
        const TSbtItem *p = TCalPSheet::ItemOf(parent);
        if (Sheet.Project.Revised() && p && p->ZryLock && TCalPSheet::IsCompositeItem(parent) &&
            !IsSpecialItemCode(p->Sub.Code)) {
            ShowWarning(QStringLiteral("\"%1\"は更新済みのため下位に追加することは出来ません。")
                            .arg(p->Sub.Name));
            return false;
        }
    }
    TVstNode *added = InsertItem(node, below, false);
    TSbtItem &item = *TCalPSheet::ItemOf(added);
    item.Sub = zry;
    added->SetText(TCalPSheet::Caption(item));
    if (Materials)
        GetZairyoMarume(*Materials, Sheet.Header, qint16(Sheet.Project.SystemKubn),
                        Sheet.Project.JichitaiCode, item.Sub.Code, Sheet.Project.MasterYmd,
                        item.LsCnvMarume, item.Marume);
    if (LinkLv6Rounding) {
        item.LsCnvMarume.FollowTree = 1;
        item.LsCnvMarume.DigitShift = LinkLv6Mode;
    }
    SelectionChanged = true;
    Sheet.LvlItem.SelectNodes({added}, true, false);
    if (Save)
        Save();
    return true;
}

} // namespace zq::unitprice
