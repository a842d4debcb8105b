#include "costcalc/unitprice/CalPServices.h"

#include "formula/rules/ZairyoMarume.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zq::unitprice {

namespace {

std::unique_ptr<QMimeData> &ProcessClipboard()
{
    static std::unique_ptr<QMimeData> data;
    return data;
}

} // namespace

void SetClipboardData(std::unique_ptr<QMimeData> data)
{
    if (!data)
        return;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setMimeData(data.release());
    else
        ProcessClipboard() = std::move(data);
}

const QMimeData *ClipboardData()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::clipboard()->mimeData();
    return ProcessClipboard().get();
}

TCalPServices::TCalPServices(TCalPSheet &sheet, TCalPPrice &price, TCalPClipboard &clipboard)
    : Sheet(sheet)
    , Price(price)
    , Clipboard(clipboard)
{
}

void TCalPServices::CopyItemByNo(qint32 listNo)
{
    if (SelectByListNo(listNo))
        SetClipboardData(Clipboard.CopySelectedItems(false));
}

int TCalPServices::PasteItemsAt(qint32 listNo, bool under)
{
    SelectByListNo(listNo);
    const int count = Clipboard.PasteItems(ClipboardData(), under);
    if (count > 0 && Save)
        Save();
    return count;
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
    TVstNode *added = Sheet.InsertItem(node, below, false);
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
