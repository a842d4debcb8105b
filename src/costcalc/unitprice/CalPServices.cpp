/*
 * Works on one sheet through references to the sheet, its pricing and its clipboard helper. Adding
 * and pasting select the target by list number, change the tree and then call Save if it is set.
 * The node reload copies the children's data, lets the productivity module rebuild the rows, puts
 * the user's settings back, hands the node's settings down and then prices the subtree. That order
 * matters, because a later step reads what the earlier ones left in the items and their memos.
 */
#include "costcalc/unitprice/CalPServices.h"

#include "costcalc/unitprice/CalPItemCommands.h"

#include "calcsheets/DrawingCopy.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/TankaList.h"
#include "formula/rules/ZairyoMarume.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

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
    // The cast gives null when the process runs without a GUI application, where no system
    // clipboard can be used. The system clipboard takes ownership of the data, hence release();
    // otherwise the static pointer owns it until the next call replaces it.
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
    // The old selection goes first, so a number that no item has leaves nothing selected and gives
    // null.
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
        // A composite can take the item beside it or below it, so the user is asked; the answer No
        // means below. Other nodes take it beside them without a question.
        if (TCalPSheet::IsCompositeItem(node)) {
            const MsgAnswer a =
                AskSameOrLowerLevel(QStringLiteral("追加先の体系レベルを選択してください。"));
            if (a == MsgAnswer::Cancel)
                return false;
            below = a == MsgAnswer::No;
        }
        // This is the node that would receive the item. For a top-level target it is null, and
        // IsCompositeItem(null) is true, so the test of p is what keeps the top level out of the
        // lock check.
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
    // InsertItem made the caption while Sub was still empty, so it is set again from the copied
    // data.
    added->SetText(TCalPSheet::Caption(item));
    TakeMaterialRounding(Sheet, Materials, LinkLv6Rounding, LinkLv6Mode, item);
    SelectionChanged = true;
    Sheet.LvlItem.SelectNodes({added}, true, false);
    if (Save)
        Save();
    return true;
}

void TCalPServices::HandDownSettings(TVstNode *node)
{
    const TSbtItem *item = TCalPSheet::ItemOf(node);
    if (!item)
        return;
    // A pre-order walk of the whole subtree: GetNextBranch is the first node after it, and
    // reaching that node ends the loop.
    for (TVstNode *n = node->GetFirstChild(); n && n != node->GetNextBranch(); n = n->GetNext()) {
        TSbtItem *child = TCalPSheet::ItemOf(n);
        if (!child)
            continue;
        TZryObj &s = child->Sub;
        child->ISlt = item->ISlt;
        s.SansikiChkFlag = item->Sub.SansikiChkFlag;
        // The hand-over flag passes down only together with a calculation flag of 1; with another
        // value the descendants get 0.
        s.SekRenkeiFlag = item->Sub.SansikiChkFlag == 1 ? item->Sub.SekRenkeiFlag : 0;
        if (s.PerAnsr.trimmed().isEmpty()) {
            s.PerAnsr = QStringLiteral("1");
            s.PerSury = calcsheets::FormatQuantityText(s.PerAnsr, child->Marume.S.Kind,
                                                       child->Marume.S.Digits)
                            .trimmed();
        }
    }
    // The settings of the subtree again from the memos, with the parents' corrections handed
    // down before the prices are taken.
    calcsheets::ReadKomkTree(*node);
    calcsheets::ApplyKomkTree(*node);
}

void TCalPServices::RepriceSubtree(TVstNode *node, const QString &date, const TFYTankaList *prices)
{
    TSbtItem *item = TCalPSheet::ItemOf(node);
    if (!item)
        return;
    TFSekoChikuItem area;
    if (Sheet.Tool) {
        TPooledTable<TTblATW> attributes(*Sheet.Tool, std::nullopt, true);
        GetSekoChiku(ReadAttributeRecord(*attributes) ? &*attributes : nullptr, area);
    }
    // The node's own price and typed price are cleared, while the area and date are set on it just
    // as on its descendants.
    item->Sub.msttnk = 0;
    item->Sub.mstken = area.ChikuKenCode;
    item->Sub.mstcik = area.ChikuCode;
    item->Sub.mstymd = date;
    item->Tanka[0].InpTnk = QStringLiteral("0");
    for (TVstNode *n = node->GetFirstChild(); n && n != node->GetNextBranch(); n = n->GetNext()) {
        TSbtItem *child = TCalPSheet::ItemOf(n);
        if (!child)
            continue;
        TZryObj &s = child->Sub;
        // The key fields are overwritten even when filled, and before GetTanka, which looks up the
        // price by them.
        s.mstken = area.ChikuKenCode;
        s.mstcik = area.ChikuCode;
        s.mstymd = date;
        if (Sheet.Tool) {
            s.msttnk =
                GetTanka(*Sheet.Tool, s.Code, s.Tani, &child->Body, s.mstken, s.mstcik, date);
            // The typed or registered price of the key, else the new master price.
            child->Tanka[0].InpTnk = FloatToPlainStr(
                ResolveTanka(*Sheet.Tool, s.Code, s.mstymd, s.Name, s.Kika, s.Tani, prices,
                             s.msttnk, StrToFloatSafe(child->Tanka[0].InpTnk)));
        }
        Price.CalcItemAmount(*child);
    }
}

bool TCalPServices::ModuleRunCheck(TVstNode *node) const
{
    // The checks below apply to a top-level node during a re-selection run of the waterworks
    // variant; in other cases the module may run.
    if (!WaterworksVariant || !node || node->GetParent() || !Sheet.Reselect || !ReselectRunning)
        return true;
    const TSbtItem &item = *TCalPSheet::ItemOf(node);
    const bool zero = std::fabs(StrToFloatSafe(item.Sryo)) < 1e-10L;
    // A quantity below 1e-10 counts as zero and stops the module, except in a revised project
    // whose SekiKubn is filled.
    if (zero && !(Sheet.Project.Revised() && !Sheet.Project.SekiKubn.isEmpty()))
        return false;
    QString answer = item.Answer;
    // Thousands separators are removed before the test, so "1,200" is read as 1200. With
    // ReselectTypedOnly such a typed number lets the module run whatever the error codes say.
    answer.remove(u',');
    Extended typed = 0;
    if (Sheet.ReselectTypedOnly && TryGroupedToFloat(answer.trimmed(), typed))
        return true;
    return item.Err.RowError == 0 && item.Err.QuantityError == 0 && item.Err.CheckCode == 0;
}

namespace {

// Holds copies, not pointers, because the rebuild may remove the items they came from.
struct TChildSnapshot
{
    TZryObj Sub;
    QString Memo; // the memo's tag text
};

// The selected children of Node that are not under a package composite, in tree order.
std::vector<TSbtItem *> SnapshotChildren(const TCalPSheet &sheet, TVstNode *node)
{
    std::vector<TSbtItem *> out;
    for (TVstNode *n = node->GetFirstChild(); n && n != node->GetNextBranch(); n = n->GetNext())
        if (TSbtItem *item = TCalPSheet::ItemOf(n);
            item && item->ISlt == 1 && !sheet.IsUnderPackage(n))
            out.push_back(item);
    return out;
}

// The rebuilt child takes what the user set on its earlier partner.
void TakeOver(TSbtItem &child, const TChildSnapshot &old)
{
    TXMLTag before;
    before.SetTagText(old.Memo);
    TXMLTag &doc = child.Body;
    TXMLNode *root = doc.ForceRoot();
    const QString sekisan = QStringLiteral("%blsekisan");
    // The new blocks are removed in a loop, as there may be several, before the old one is copied
    // in. If the old memo had none, the child ends up without one.
    while (doc.FindNode(root, {sekisan}))
        doc.DeleteNode(root, {sekisan});
    if (TXMLNode *block = before.FindNode(before.FindRoot(), {sekisan}))
        doc.CopyNode(root, block);
    // The class goes into the field and into the memo, since HandDownSettings reads the settings
    // again from the memos.
    child.Sub.kanrihikbn = old.Sub.kanrihikbn;
    doc.WriteString(doc.ForceNode(root, {QStringLiteral("%blst_data")}), old.Sub.kanrihikbn,
                    QStringLiteral("%st_kanrihi"));
    if (IsTorokuCode(child.Sub.Code) &&
        (child.Sub.Code != old.Sub.Code || child.Sub.Kika != old.Sub.Kika ||
         child.Sub.Tani != old.Sub.Tani)) {
        child.Sub.Code = old.Sub.Code;
        child.Sub.Kika = old.Sub.Kika;
        child.Sub.Tani = old.Sub.Tani;
    }
}

} // namespace

void TCalPServices::LoadNodeRows(TVstNode *node)
{
    // The test of item also covers a null node, for which IsCompositeItem returns true.
    TSbtItem *item = TCalPSheet::ItemOf(node);
    if (!item || !TCalPSheet::IsCompositeItem(node))
        return;
    // A recalculation with Shift and Ctrl held takes the management-cost class afresh.
    if (Sheet.NameRefresh && !node->GetParent())
        if (const TRecMME *name =
                Sheet.NameRecord(item->Sub.Code, ToMasterYmd(Sheet.Project.MasterYmd)))
            item->Sub.kanrihikbn = name->Str(TPooledTable<TTblMME>(*Sheet.Tool, std::nullopt, true)
                                                 ->IndexOfField(QStringLiteral("CYOBI2")));
    const bool price = Sheet.IsPriceTable();
    QString date = Sheet.Project.MasterYmd;
    if (price) {
        // On a price table the reload is for selected items with an ordinary code that do not lie
        // directly under such a composite. On other sheets it is for top-level nodes.
        if (IsSpecialItemCode(item->Sub.Code) || Sheet.IsUnderComposite(node) || item->ISlt != 1)
            return;
        if (!item->Sub.mstymd.isEmpty())
            date = item->Sub.mstymd;
    } else if (node->GetParent()) {
        return;
    }
    if (date.isEmpty())
        return;
    if (!ModuleRunCheck(node)) {
        // When the check refuses the run, the rows below are removed from the last to the first
        // and the stored mark is set to "NEW", but only if the memo already has that key.
        while (node->ChildCount() > 0)
            Sheet.RemoveNode(node->GetLastChild());
        TXMLTag &doc = item->Body;
        if (TXMLNode *s = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
            s && doc.GetNode(s, {QStringLiteral("%st_jmd5")}))
            doc.WriteString(s, QStringLiteral("NEW"), QStringLiteral("%st_jmd5"));
        return;
    }
    // Must be filled before Execute, which replaces the rows being copied here.
    std::vector<TChildSnapshot> snapshot;
    QStringList codes;
    if (price)
        for (TSbtItem *child : SnapshotChildren(Sheet, node)) {
            snapshot.push_back({child->Sub, child->Body.GetTagText()});
            codes << child->Sub.Code;
        }
    const bool rebuilt = Productivity && Productivity->Execute(Sheet, node, date);
    if (!price)
        return;
    if (rebuilt) {
        const std::vector<TSbtItem *> now = SnapshotChildren(Sheet, node);
        QStringList nowCodes;
        for (const TSbtItem *child : now)
            nowCodes << child->Sub.Code;
        // Partners are matched by position, so the lists must agree in order and length. Codes A,
        // B against A, B pair up one to one; against B, A or A, B, C nothing is taken over.
        if (nowCodes == codes)
            for (size_t i = 0; i < now.size(); ++i)
                TakeOver(*now[i], snapshot[i]);
    }
    // These steps run on a price table even when the module rebuilt nothing. The take-over above
    // has to come first, because it edits the memos that are read again here.
    HandDownSettings(node);
    RepriceSubtree(node, date, nullptr);
    if (WaterworksVariant)
        Price.InheritShiftKindTree(node);
}

} // namespace zq::unitprice
