/*
 * Copies, cuts, pastes and deletes the rows of a sheet, with the rows held as XML on the
 * clipboard. A cut only marks nodes as ghosted; when PasteItems finds such marks it moves the live
 * nodes, otherwise it creates new ones from the XML. Each row read passes through AdaptPastedItem,
 * which on a price table can renew its date, name, conditions and price. That work uses m_area,
 * m_dates and m_prices, so PasteItems fills them before it reads. On a price table, pasting and
 * deleting end by running the totals up from the places that changed.
 */
#include "costcalc/unitprice/CalPClipboard.h"

#include "controls/ClipboardFormats.h"
#include "costcalc/productivity/AnswerRemap.h"
#include "costcalc/unitprice/CalPItemCommands.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <set>

namespace zq::unitprice {

namespace {

const QString kNodeElement = QStringLiteral("node");
const QString kUpdatedParent =
    QStringLiteral("\"%1\"は更新済みのため下位に追加することは出来ません。");

// A cut marks just the selected nodes, so the ancestors are searched too: a child of a cut node
// counts as cut.
bool IsCut(const TVstNode *node)
{
    for (; node; node = node->GetParent())
        if (node->Ghosted())
            return true;
    return false;
}

TVstNode *TopOf(TVstNode *node)
{
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}

// Repeats until the name is no longer found, so duplicates go as well; a null node is left alone.
void RemoveAll(TXMLTag &doc, TXMLNode *node, const QString &name)
{
    while (node && doc.GetNode(node, {name}))
        doc.DeleteNode(node, {name});
}

// Sets a switch of every descendant to its top item's, as the selection cascades do.
void CascadeFromTop(TVstNode *top)
{
    const TSbtItem *t = TCalPSheet::ItemOf(top);
    if (!t)
        return;
    for (TVstNode *n = top->GetFirstChild(); n && n != top->GetNextBranch(); n = n->GetNext()) {
        TSbtItem *item = TCalPSheet::ItemOf(n);
        if (!item)
            continue;
        item->ISlt = t->ISlt;
        item->Sub.SansikiChkFlag = t->Sub.SansikiChkFlag;
        // SekRenkeiFlag is handed down only while SansikiChkFlag of the top item is 1; otherwise
        // the descendants get 0, whatever the top item holds.
        item->Sub.SekRenkeiFlag = t->Sub.SansikiChkFlag == 1 ? t->Sub.SekRenkeiFlag : 0;
    }
}

} // namespace

TCalPClipboard::TCalPClipboard(TCalPSheet &sheet, TCalPPrice &price)
    : Sheet(sheet)
    , Price(price)
{
}

// The ghosted marks are the only record of a pending cut, and PasteItems uses them to decide
// between moving and copying.
bool TCalPClipboard::HasCutMarks() const
{
    for (TVstNode *node : Sheet.AllNodes())
        if (node->Ghosted())
            return true;
    return false;
}

void TCalPClipboard::ClearCutMarks()
{
    for (TVstNode *node : Sheet.AllNodes())
        node->SetGhosted(false);
}

std::unique_ptr<QMimeData> TCalPClipboard::CopySelectedItems(bool cut)
{
    // A new copy or cut ends the previous cut, even if the new cut is then refused.
    ClearCutMarks();
    const std::vector<TVstNode *> selected = Sheet.LvlItem.GetSelectedItems();
    // In a revised project one locked item refuses the whole cut. The check runs before the
    // marking loop, so a refusal leaves no node half cut.
    if (cut && Sheet.IsPriceTable() && Sheet.Project.Revised())
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            if (const TSbtItem *item = TCalPSheet::ItemOf(*it); item && item->ZryLock) {
                ShowWarning(QStringLiteral("\"%1\"は更新済みのため切り取りすることは出来ません。")
                                .arg(item->Sub.Name));
                return nullptr;
            }
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    QStringList captions;
    for (TVstNode *node : selected) {
        if (cut)
            node->SetGhosted(true);
        WriteItemNode(doc, root, node);
        captions << node->Text();
    }
    auto data = std::make_unique<QMimeData>();
    // The XML serves PasteItems; the captions, one per line, are what a program that takes plain
    // text receives.
    SetClipPayload(*data, TClipFormat::Zairyo, doc.SaveToBytes());
    data->setText(captions.join(QStringLiteral("\r\n")));
    return data;
}

int TCalPClipboard::DeleteSelectedItems()
{
    TVstNode *focused = Sheet.LvlItem.GetFocused();
    if (!focused)
        return 0;
    const std::vector<TVstNode *> selected = Sheet.LvlItem.GetSelectedItems();
    const bool price = Sheet.IsPriceTable();
    if (price && Sheet.Project.Revised())
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            if (const TSbtItem *item = TCalPSheet::ItemOf(*it); item && item->ZryLock) {
                ShowWarning(QStringLiteral("\"%1\"は更新済みのため削除することは出来ません。")
                                .arg(item->Sub.Name));
                return 0;
            }
    const QString what = selected.size() < 2 ? TCalPSheet::ItemOf(focused)->Sub.Name
                         : price             ? QStringLiteral("選択された単価")
                                             : QStringLiteral("選択された材料");
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(what), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return 0;
    // A node below another selected one goes with it.
    const auto goes = [&](const TVstNode *node) {
        for (const TVstNode *n = node; n; n = n->GetParent())
            if (std::find(selected.begin(), selected.end(), n) != selected.end())
                return true;
        return false;
    };
    // With A and its child B selected, doomed holds only A and the result is 1. The parents
    // gathered here lie outside the deleted branches, so their pointers can still be used after
    // the removal, and each is listed once.
    std::vector<TVstNode *> parents;
    std::vector<TVstNode *> doomed;
    for (TVstNode *node : selected) {
        if (node->GetParent() && goes(node->GetParent()))
            continue;
        doomed.push_back(node);
        if (price && node->GetParent() &&
            std::find(parents.begin(), parents.end(), node->GetParent()) == parents.end())
            parents.push_back(node->GetParent());
    }
    // Must be found while the focused node still exists; it is dropped when it would be deleted
    // too.
    TVstNode *neighbour = Sheet.LvlItem.GetNeighbour(focused);
    if (neighbour && goes(neighbour))
        neighbour = nullptr;
    for (TVstNode *node : doomed)
        Sheet.RemoveNode(node);
    if (!Sheet.LvlItem.GetFocused() && neighbour)
        Sheet.LvlItem.SelectNodes({neighbour}, true, false);
    if (price) {
        // No parents means that only top-level rows were removed, so the totals start from the
        // root item instead.
        if (parents.empty() && Sheet.Root)
            Price.CalcTotalsUp(*Sheet.Root);
        for (TVstNode *parent : parents)
            if (TSbtItem *p = TCalPSheet::ItemOf(parent)) {
                Price.ResetPackageChain(*p);
                Price.CalcTotalsUp(*p);
            }
    }
    return int(doomed.size());
}

// The nesting of the elements mirrors the tree, with the children written inside the element of
// their parent; ReadItemNodes follows the same nesting.
void TCalPClipboard::WriteItemNode(TXMLTag &doc, TXMLNode *parent, TVstNode *node)
{
    TXMLNode *element = doc.AddNode(parent, {kNodeElement});
    for (int i = 0; i < node->ChildCount(); ++i)
        WriteItemNode(doc, element, node->Child(i));
    doc.WriteAttrString(element, node->Text(), QStringLiteral("text"));
    if (TSbtItem *item = TCalPSheet::ItemOf(node))
        calcsheets::TSbtList::WriteItemXML(doc, element, *item, &Sheet.Header);
}

bool TCalPClipboard::RefusedUnderUpdated(const TVstNode *parent) const
{
    // All conditions must hold for a refusal: a price table, and a parent that is updated,
    // composite and has an ordinary code. A parent without an item is accepted, and that test must
    // stay ahead of the ones that use p.
    const TSbtItem *p = TCalPSheet::ItemOf(parent);
    if (!Sheet.IsPriceTable() || !p || !Sheet.IsUpdatedItem(*p) ||
        !TCalPSheet::IsCompositeItem(parent) || IsSpecialItemCode(p->Sub.Code))
        return false;
    ShowWarning(kUpdatedParent.arg(p->Sub.Name));
    return true;
}

int TCalPClipboard::PasteItems(const QMimeData *data, bool under)
{
    // Nodes still marked as cut are not moved either once the clipboard has lost this format.
    if (!data || !HasClipPayload(*data, TClipFormat::Zairyo))
        return 0;
    TVstNode *target = Sheet.LvlItem.GetFocused();
    const bool move = HasCutMarks();
    // Moving a node before or below itself or its own descendant would break the tree. As with the
    // other refusals here, the marks are cleared, so the cut has to be made again.
    if (move && IsCut(target)) {
        ShowError(QStringLiteral("指定された体系レベルへは移動出来ません。"));
        ClearCutMarks();
        return 0;
    }
    bool asChild = false;
    if (!under && target && Sheet.IsPriceTable() && TCalPSheet::IsCompositeItem(target)) {
        const MsgAnswer a =
            AskSameOrLowerLevel(move ? QStringLiteral("移動先の体系レベルを選択してください。")
                                     : QStringLiteral("コピー先の体系レベルを選択してください。"));
        if (a == MsgAnswer::Cancel) {
            ClearCutMarks();
            return 0;
        }
        // The answer No means the lower level: the rows become children of the target. The
        // question is put only for a composite target on a price table, and not when the caller
        // has set under.
        asChild = a == MsgAnswer::No;
    }
    // Tests the node that will become the parent, which is the target itself or, for the same
    // level, the parent of the target.
    if (target && RefusedUnderUpdated(asChild ? target : target->GetParent())) {
        ClearCutMarks();
        return 0;
    }
    std::vector<TVstNode *> sourceParents;
    int count = 0;
    TVstNode *first = nullptr;
    if (move) {
        // The cut nodes are collected first because MoveTo changes the tree that is being walked.
        std::vector<TVstNode *> cut;
        for (TVstNode *node : Sheet.AllNodes())
            if (node->Ghosted())
                cut.push_back(node);
        if (Sheet.LvlItem.GetTotalCount() > 1)
            for (TVstNode *node : cut) {
                // The old parent must be noted before the move, since afterwards GetParent gives
                // the new one; its totals are corrected at the end.
                if (Sheet.IsPriceTable() && node->GetParent() &&
                    std::find(sourceParents.begin(), sourceParents.end(), node->GetParent()) ==
                        sourceParents.end())
                    sourceParents.push_back(node->GetParent());
                node->SetGhosted(false);
                if (asChild)
                    node->MoveTo(target, amAddChildLast);
                else if (target)
                    node->MoveTo(target, amInsertBefore);
                else
                    node->MoveTo(nullptr, amAddChildLast);
                if (!first)
                    first = node;
                ++count;
            }
        ClearCutMarks();
    } else {
        TXMLTag doc;
        doc.LoadFromBytes(ClipPayload(*data, TClipFormat::Zairyo));
        TDbTblTool *const sheetTool = Sheet.Tool;
        // Sheet.Tool may be lent for the time of the paste; the guard puts the former value back
        // on every way out of this block, exceptions included.
        const auto restore = qScopeGuard([&] { Sheet.Tool = sheetTool; });
        if (Tool && Sheet.IsPriceTable()) {
            if (!Sheet.Tool)
                Sheet.Tool = Tool; // the names master
            TPooledTable<TTblATW> attributes(*Tool, std::nullopt, true);
            TTblATW *project = ReadAttributeRecord(*attributes) ? &*attributes : nullptr;
            GetSekoChiku(project, m_area);
            GetKeiyakuYmdList(*Tool, project, m_dates, false);
            // Rows that already carry the master date of the project then count as current, and
            // RedateItem leaves their date alone.
            m_dates << Sheet.Project.MasterYmd;
            // Filled before any row is inserted, so it reflects the sheet as it stood; RepriceItem
            // passes it to ResolveTanka.
            FillPriceList(Sheet, m_prices);
        }
        ReadItemNodes(doc, doc.FindRoot(), target, asChild, under, count, first);
    }
    // A moved or pasted row may now belong to a top item with other switches, so the cascade runs
    // over every top item, and before Recalculate so that it works with the final values.
    std::set<TVstNode *> tops;
    for (TVstNode *node : Sheet.AllNodes())
        if (!node->GetParent())
            tops.insert(node);
    for (TVstNode *top : tops)
        CascadeFromTop(top);
    Sheet.Recalculate();
    if (first)
        Sheet.LvlItem.SelectNodes({first}, true, false);
    if (Sheet.IsPriceTable()) {
        // A move changes two places: the old parents lost rows and are handled here, while the
        // ancestors of the focused row are handled below.
        for (TVstNode *parent : sourceParents)
            if (TSbtItem *p = TCalPSheet::ItemOf(parent)) {
                Price.ResetPackageChain(*p);
                Price.CalcTotalsUp(*p);
            }
        if (TSbtItem *focused = TCalPSheet::ItemOf(Sheet.LvlItem.GetFocused())) {
            Price.ResetAncestorPackages(*focused);
            Price.CalcTotalsUp(*focused);
        }
    }
    return count;
}

// Inserts one row per node element and calls itself for the elements inside. The count covers all
// levels, but first is the first row of the outer call, because nested calls get a pointer that is
// thrown away. Nested elements are read only on a price table.
void TCalPClipboard::ReadItemNodes(TXMLTag &doc, TXMLNode *element, TVstNode *target, bool asChild,
                                   bool after, int &count, TVstNode *&first)
{
    const bool topLevelOfDocument = element == doc.FindRoot();
    for (TXMLNode *e = element ? doc.GetNode(element, {kNodeElement}) : nullptr; e;
         e = doc.NextNode(e)) {
        ++count;
        TVstNode *node = Sheet.InsertItem(target, asChild, after);
        TSbtItem &item = *TCalPSheet::ItemOf(node);
        const QString kind = calcsheets::TSbtList::ReadItemXML(doc, e, item, &Sheet.Header);
        item.Node = node;
        // A row with an empty or special code gets a new one; an ordinary code is kept, since
        // AdaptPastedItem uses it to look the item up in the master.
        if ((item.Sub.Code.isEmpty() || IsSpecialItemCode(item.Sub.Code)) && NewZairCode)
            item.Sub.Code = NewZairCode();
        node->SetText(TCalPSheet::Caption(item));
        if (!node->GetParent())
            MakeCopyName(node);
        if (!first)
            first = node;
        const bool fromStandard = AdaptPastedItem(item, kind);
        if (Sheet.IsPriceTable()) {
            // When fromStandard is set the copied children are dropped, because the composite has
            // been rebuilt or is waiting for its conditions to be checked again.
            if (!fromStandard) {
                int below = 0;
                TVstNode *none = nullptr;
                ReadItemNodes(doc, e, node, true, false, below, none);
                count += below;
            }
            // Rows further down are left to the outer row, whose subtree totals run once all of
            // them have been read.
            if (topLevelOfDocument || fromStandard)
                Price.CalcSubtreeTotals(node);
        }
    }
}

// Fits a row just read to this sheet. A result of true tells ReadItemNodes not to read the
// children that were copied with it.
bool TCalPClipboard::AdaptPastedItem(TSbtItem &item, const QString &sourceKind)
{
    bool fromStandard = false;
    TXMLTag &body = item.Body;
    TXMLNode *root = body.ForceRoot();
    RemoveAll(body, root, QStringLiteral("%blsekisan"));
    const bool sameKind =
        SheetKindBase(SheetKindFromCode(sourceKind)) == SheetKindBase(Sheet.Kind());
    if (!sameKind) {
        // The code is kept both in the item and as %st_jsts in its body, as RedateComposite writes
        // it, so both are cleared.
        item.Err.FurtherCode = 0;
        if (TXMLNode *s = body.FindNode(root, {QStringLiteral("%blst_data")}))
            RemoveAll(body, s, QStringLiteral("%st_jsts"));
    }
    // The copy of an updated item starts as one that is not updated: the lock goes, and with it
    // the earlier quantities, the second price and the old calculation stored in the body.
    if (item.ZryLock) {
        item.ZryLock = false;
        item.ZenkSryo1.clear();
        item.ZenkSryo2.clear();
        if (item.UnitRows.Count() > 0) {
            item.UnitRows.SetRowIndex(0);
            item.UnitRows.SetFloat(tlwZENKTANSLISTNUM1, 0);
            item.UnitRows.SetFloat(tlwZENKTANSLISTNUM2, 0);
        }
        item.Tanka[1] = TKeiyakuItem{};
        RemoveAll(body, root, QStringLiteral("%blcalc_old"));
        RemoveAll(body, root, QStringLiteral("%blztankakeiyaku"));
    }
    if (Sheet.IsPriceTable()) {
        // From another kind of sheet the row gets a new code, or none without the callback, and
        // its amount is calculated here. From the same kind it keeps its code and is brought to
        // the dates of this project.
        if (!sameKind) {
            item.Sub.Code = NewZairCode ? NewZairCode() : QString();
            Price.CalcItemAmount(item);
        } else if (Tool && !IsSpecialItemCode(item.Sub.Code)) {
            fromStandard = RedateItem(item);
        }
    } else if (!sameKind) {
        // Tanka[0] and %blktankakeiyaku are dropped together, just as Tanka[1] goes with
        // %blztankakeiyaku.
        item.Tanka[0] = TKeiyakuItem{};
        RemoveAll(body, root, QStringLiteral("%blktankakeiyaku"));
        RemoveAll(body, root, QStringLiteral("%blst_data"));
        RemoveAll(body, root, QStringLiteral("%blsp_data"));
    }
    return fromStandard;
}

bool TCalPClipboard::RedateItem(TSbtItem &item)
{
    TZryObj &s = item.Sub;
    // The area is replaced in every case, even if the date may stay, which is why priced codes are
    // priced again below regardless of the date.
    s.mstken = m_area.ChikuKenCode;
    s.mstcik = m_area.ChikuCode;
    bool fromStandard = false;
    if (!m_dates.contains(s.mstymd)) {
        // RedateComposite needs both dates: it takes the old one as an argument and reads the new
        // one from the item, so mstymd must be set before that call.
        const QString old = s.mstymd;
        s.mstymd = Sheet.Project.MasterYmd;
        if (!IsTorokuCode(s.Code))
            RefreshName(item, s.mstymd);
        if (TCalPSheet::IsCompositeItem(item.Node))
            fromStandard = RedateComposite(item, old);
    }
    if (IsPricedCode(s.Code))
        RepriceItem(item);
    return fromStandard;
}

void TCalPClipboard::RefreshName(TSbtItem &item, const QString &date)
{
    TZryObj &s = item.Sub;
    const TRecMME *name = Sheet.NameRecord(s.Code, ToMasterYmd(date));
    // Without a master record for the code at that date, the copied name and unit stay as they
    // are.
    if (!name)
        return;
    // Opened only to find the field positions by name; the values come from the record found
    // above.
    TPooledTable<TTblMME> names(*Tool, std::nullopt, true);
    const auto text = [&](const char *field) {
        return name->Str(names->IndexOfField(QLatin1String(field)));
    };
    const QString vName = text("VNAME"), vKikaku = text("VKIKAKU");
    if (IsSekoCode(s.Code)) {
        // A code of this kind has its specification joined to the name, "A" and "B" giving "A B";
        // a blank one adds nothing, and Kika is not touched.
        s.Name = vKikaku.trimmed().isEmpty() ? vName : vName + QStringLiteral(" ") + vKikaku;
    } else {
        s.Name = vName;
        s.Kika = vKikaku;
    }
    // A machine correction names the unit by the machine's class.
    s.Tani = s.KikaiHosei01.isEmpty()
                 ? text("VTANI")
                 : GetKyoyoLabel(text("VTANI"), s.KikaiHosei01,
                                 GetKikaiKubn2(*Tool, s.Code, ToMasterYmd(date)));
    if (item.Node)
        item.Node->SetText(TCalPSheet::Caption(item));
}

QString TCalPClipboard::StandardStart(const QString &code, const QString &date) const
{
    // Without the table the start stays empty for both dates, so RedateComposite finds no change
    // of version.
    QString start;
    if (Tool->TableExists<TTblMBA>(std::nullopt))
        GetBugakStartYmd(*Tool, qint16(GyomuKbnGroup(Sheet.Project.SystemKubn)),
                         Sheet.Project.JichitaiCode, code, date, start);
    return start;
}

Extended TCalPClipboard::RemapStoredAnswers(TSbtItem &item, const QString &newStart,
                                            const QString &oldStart)
{
    // The keys must be in the item before the remap, which is given the item but neither start
    // date.
    SetItemVersionKeys(item, newStart, oldStart);
    return RemapConditionAnswers(*Tool, item, Sheet.Project.JichitaiCode,
                                 GyomuKbnGroup(Sheet.Project.SystemKubn));
}

// Compares the start dates of the standard valid at the old and the new date. If they differ, the
// answers are carried over and the similarity decides: 100 rebuilds the rows, while 87.5, say,
// clears the prices and sets the code -1103. True means that the copied children must not be read.
bool TCalPClipboard::RedateComposite(TSbtItem &item, const QString &oldDate)
{
    const QString newStart = StandardStart(item.Sub.Code, item.Sub.mstymd);
    const QString oldStart = StandardStart(item.Sub.Code, oldDate);
    bool rebuild = false;
    if (newStart != oldStart) {
        const Extended similarity = RemapAnswers ? RemapAnswers(item, newStart, oldStart)
                                                 : RemapStoredAnswers(item, newStart, oldStart);
        if (std::fabs(similarity - 100) > 1e-10L) {
            // The user checks the conditions again: the item is priced from nothing.
            TXMLTag &body = item.Body;
            TXMLNode *root = body.ForceRoot();
            if (TCalPSheet::IsPackageComposite(item.Node))
                RemoveAll(body, root, QStringLiteral("%blsp_data"));
            RemoveAll(body, root, QStringLiteral("%blktankakeiyaku"));
            RemoveAll(body, root, QStringLiteral("%blztankakeiyaku"));
            item.Tanka[0] = TKeiyakuItem{};
            item.Tanka[1] = TKeiyakuItem{};
            item.Err.FurtherCode = -1103;
            body.WriteInteger(body.ForceNode(root, {QStringLiteral("%blst_data")}), -1103,
                              QStringLiteral("%st_jsts"));
            if (Price.NodeChanged)
                Price.NodeChanged(item);
            return true;
        }
        rebuild = true;
    } else {
        // Within the same version the rows are rebuilt only if the callback asks for it; without a
        // callback they stay as copied.
        rebuild = ModuleAsksRebuild && ModuleAsksRebuild(item, item.Sub.mstymd);
    }
    // False lets ReadItemNodes read the copied children, so the composite is not left without rows
    // when nothing can rebuild them.
    if (!rebuild || !RebuildRows)
        return false;
    if (Price.NodeChanged)
        Price.NodeChanged(item);
    RebuildRows(item.Node);
    return true;
}

void TCalPClipboard::RepriceItem(TSbtItem &item)
{
    TZryObj &s = item.Sub;
    // Saved before the new master price overwrites it, because the comparison below needs it.
    const Extended old = s.msttnk;
    s.msttnk =
        GetTanka(*Tool, s.Code, s.Tani, nullptr, m_area.ChikuKenCode, m_area.ChikuCode, s.mstymd);
    // A typed price that was the old master price follows the master; another stays typed.
    const Extended typed = StrToFloatSafe(item.Tanka[0].InpTnk);
    // With an old master price of 500 and a new one of 520, a typed 500 gives the basis 520, while
    // a typed 450 stays 450. ResolveTanka can still return another price.
    const Extended basis = std::fabs(typed - old) < 1e-10L ? s.msttnk : typed;
    const Extended price =
        ResolveTanka(*Tool, s.Code, s.mstymd, s.Name, s.Kika, s.Tani, &m_prices, basis, typed);
    // The typed text and the amount change only when the price really differs, so an equal price
    // keeps the way it was typed.
    if (std::fabs(price - typed) > 1e-10L) {
        item.Tanka[0].InpTnk = FloatToPlainStr(price);
        Price.CalcItemAmount(item);
    }
}

void TCalPClipboard::MakeCopyName(TVstNode *node)
{
    TSbtItem &item = *TCalPSheet::ItemOf(node);
    // An ordinary code on a price table keeps its name, and without CopyNames nothing is renamed.
    if ((Sheet.IsPriceTable() && !IsSpecialItemCode(item.Sub.Code)) || !CopyNames)
        return;
    const QString base = QStringLiteral("～コピー");
    auto taken = [&](const QString &suffix) {
        // Compares whole captions, so the same name with another Kika is still free; the node
        // itself and nodes marked as cut do not count.
        const QString caption = AppendSlashNote(item.Sub.Name + suffix, item.Sub.Kika);
        for (TVstNode *other : Sheet.AllNodes())
            if (other != node && !other->Ghosted() && other->Text() == caption)
                return true;
        return false;
    };
    QString suffix = base;
    // The first copy gets the plain suffix, the next ones the same suffix with (2), (3) and so on,
    // until a caption is free.
    for (int n = 2; taken(suffix); ++n)
        suffix = base + QStringLiteral("(%1)").arg(n);
    item.Sub.Name += suffix;
    node->SetText(TCalPSheet::Caption(item));
}

} // namespace zq::unitprice
