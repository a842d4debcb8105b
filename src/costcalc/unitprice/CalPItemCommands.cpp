/*
 * Carries out the commands that add items to the unit-price sheet and switch the selected ones.
 * Adding goes from AddPlace and Insert through the settings taken from master and parent to
 * PriceAddedItem, which prices the item and totals its ancestors. The switches work on the top
 * ancestors of the selection and pass the new value down to the items below. Sheet and Price are
 * shared with the caller, while the table tool and the callbacks are optional and tested before
 * use.
 */
#include "costcalc/unitprice/CalPItemCommands.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/ZairyoMarume.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"

#include <algorithm>

namespace zq::unitprice {

namespace {

const QString kSettingsBlock = QStringLiteral("%blst_data");

TVstNode *TopOf(TVstNode *node)
{
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}

// Visits the items below the node in tree order, without the node itself, and stops at the next
// branch or the end of the tree. The step to the next node is read after f has run, so f must not
// remove the node it is given.
template <class F> void EachBelow(TVstNode *node, F &&f)
{
    for (TVstNode *n = node->GetFirstChild(); n && n != node->GetNextBranch(); n = n->GetNext())
        if (TSbtItem *item = TCalPSheet::ItemOf(n))
            f(*item);
}

} // namespace

TCalPItemCommands::TCalPItemCommands(TCalPSheet &sheet, TCalPPrice &price)
    : Sheet(sheet)
    , Price(price)
{
}

// Does nothing without a callback or a node, so callers need not test either.
void TCalPItemCommands::Changed(TVstNode *node, bool repaint) const
{
    if (NodeChanged && node)
        NodeChanged(node, repaint);
}

// Lists each top node once. The result says whether the node is itself a top node, not whether it
// was added.
bool TCalPItemCommands::AddTopAncestor(std::vector<TVstNode *> &tops, TVstNode *node)
{
    TVstNode *top = TopOf(node);
    if (top && std::find(tops.begin(), tops.end(), top) == tops.end())
        tops.push_back(top);
    return top == node;
}

// Two selected children of one composite give a single entry. Without this ToggleSelection would
// flip their top node twice and end where it began.
std::vector<TVstNode *> TCalPItemCommands::SelectedTops() const
{
    std::vector<TVstNode *> tops;
    for (TVstNode *node : Sheet.LvlItem.GetSelectedItems())
        AddTopAncestor(tops, node);
    return tops;
}

// Collects the typed prices of the selected priced items, leaving out composites, under code,
// date, name, specification and unit. ResolveItemPrice uses the list to give items of the same key
// the same price.
void FillPriceList(const TCalPSheet &sheet, TFYTankaList &list)
{
    list.Clear();
    for (TVstNode *node : sheet.AllNodes()) {
        const TSbtItem *item = TCalPSheet::ItemOf(node);
        if (!item || item->ISlt != 1 || TCalPSheet::IsCompositeItem(node) ||
            !IsPricedCode(item->Sub.Code))
            continue;
        const TZryObj &s = item->Sub;
        list.AddItem(s.Code, s.mstymd, s.Name, s.Kika, s.Tani, s.msttnk,
                     StrToFloatSafe(item->Tanka[0].InpTnk));
    }
}

// ------------------------------------------------------------------ adding

std::optional<TCalPAddPlace> TCalPItemCommands::AddPlace(TVstNode *focused, const QString &question)
{
    // The default place is beside the focused node; only a composite on a price table raises the
    // question of the level.
    TCalPAddPlace place{focused, false};
    if (!focused || !Sheet.IsPriceTable())
        return place;
    if (TCalPSheet::IsCompositeItem(focused)) {
        const MsgAnswer a = AskSameOrLowerLevel(question);
        if (a == MsgAnswer::Cancel)
            return std::nullopt;
        // Yes stands for the same level, No for the lower one.
        place.AsChild = a == MsgAnswer::No;
    }
    // The parent tested is the node that would gain the child: the focused node itself for the
    // lower level, else its parent.
    const TVstNode *parent = place.AsChild ? focused : focused->GetParent();
    const TSbtItem *p = TCalPSheet::ItemOf(parent);
    if (p && Sheet.IsUpdatedItem(*p) && TCalPSheet::IsCompositeItem(parent) &&
        !IsSpecialItemCode(p->Sub.Code)) {
        ShowWarning(QStringLiteral("\"%1\"は更新済みのため下位に追加することは出来ません。")
                        .arg(p->Sub.Name));
        return std::nullopt;
    }
    return place;
}

TVstNode *TCalPItemCommands::Insert(const TCalPAddPlace &place)
{
    return Sheet.InsertItem(place.Target, place.AsChild, false);
}

// The link is applied last, so its FollowTree and DigitShift replace what the material master
// gave. Without a materials table only the link applies.
void TakeMaterialRounding(const TCalPSheet &sheet, TTblZAM *materials, bool linkLv6,
                          qint16 linkMode, TSbtItem &item)
{
    if (materials)
        GetZairyoMarume(*materials, sheet.Header, qint16(sheet.Project.SystemKubn),
                        sheet.Project.JichitaiCode, item.Sub.Code, sheet.Project.MasterYmd,
                        item.LsCnvMarume, item.Marume);
    if (linkLv6) {
        item.LsCnvMarume.FollowTree = 1;
        item.LsCnvMarume.DigitShift = linkMode;
    }
}

void TCalPItemCommands::TakeMaterialRounding(TSbtItem &item) const
{
    // The namespace is needed because the member of the same name hides the free function here.
    unitprice::TakeMaterialRounding(Sheet, Materials, LinkLv6Rounding, LinkLv6Mode, item);
}

void TCalPItemCommands::WriteMasterSettings(TSbtItem &item) const
{
    TXMLTag &doc = item.Body;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kSettingsBlock});
    if (item.Sub.ZairDist == kZairComposite)
        doc.WriteString(block, QStringLiteral("NEW"), QStringLiteral("%st_jmd5"));
    // Must come before the write below, so that the item and its document carry the same value.
    if (TrackWork && AggregationKind2)
        item.Sub.kanrihikbn = QStringLiteral("9");
    doc.WriteString(block, item.Sub.kanrihikbn, QStringLiteral("%st_kanrihi"));
    doc.WriteString(block, item.Sub.hoseitaiflg, QStringLiteral("%st_hoseitaisyouflg"));
    // The argument replaces %1, which gives the name %kikaih1.
    const QString machine = QStringLiteral("%kikaih%1").arg(1);
    if (item.Sub.KikaiHosei01.isEmpty()) {
        // Repeats until no node of this name is left, so an empty value leaves no old entry in the
        // block.
        while (doc.GetNode(block, {machine}))
            doc.DeleteNode(block, {machine});
    } else {
        doc.WriteString(block, item.Sub.KikaiHosei01, machine);
    }
}

// Hands the parent's selection and check flags to a new item, then its correction settings. The
// item must already be in the tree, as the parent is found through its node.
void TCalPItemCommands::TakeParentSettings(TSbtItem &item) const
{
    const TSbtItem *parent = item.Node ? TCalPSheet::ItemOf(item.Node->GetParent()) : nullptr;
    if (parent) {
        item.ISlt = parent->ISlt;
        item.Sub.SansikiChkFlag = parent->Sub.SansikiChkFlag;
        item.Sub.SekRenkeiFlag = parent->Sub.SekRenkeiFlag;
    }
    ReadKomkItem(item.Body, item.Body.FindRoot(), item.Komk);
    TFKomkItem source;
    // With neither a parent nor a sheet row these initial settings are what is applied.
    InitKomkItem(source);
    if (parent) {
        ReadKomkItem(parent->Body, parent->Body.FindRoot(), source);
    } else if (Sheet.NodeRow.Count() > 0) {
        // At the top level the sheet's node gives the settings.
        Sheet.NodeRow.SetRowIndex(0);
        TXMLTag node;
        node.SetTagText(Sheet.NodeRow.GetString(trwTREESANSIKI));
        ReadKomkItem(node, node.FindRoot(), source);
    }
    ApplyKomkItem(source, item.Komk, item.Body, item.Sub.Code);
}

// Replaces the item's typed price with the resolved one; without the table tool it stays as it is.
// The basis is the master price for an added item and the item's own typed price for one selected
// again.
void TCalPItemCommands::ResolveItemPrice(TSbtItem &item, const TFYTankaList *list, Extended basis)
{
    if (!Tool)
        return;
    const TZryObj &s = item.Sub;
    // A code without a price keeps what was typed.
    const Extended typed = StrToFloatSafe(item.Tanka[0].InpTnk);
    item.Tanka[0].InpTnk = FloatToPlainStr(
        ResolveTanka(*Tool, s.Code, s.mstymd, s.Name, s.Kika, s.Tani, list, basis, typed));
}

// Handles three cases: miscellaneous costs get a zero price, a composite has the items below it
// priced, and any other item is priced itself. Amounts are then calculated from the lower items
// upwards.
void TCalPItemCommands::PriceAddedItem(TSbtItem &item, const QString &date,
                                       const TFYTankaList &list, bool moduleApplied,
                                       const std::function<void(TSbtItem &, const QString &)> &pick)
{
    TVstNode *node = item.Node;
    TFSekoChikuItem area;
    if (Tool) {
        // If the attribute record cannot be read, GetSekoChiku is given a null pointer in its
        // place.
        TPooledTable<TTblATW> attributes(*Tool, std::nullopt, true);
        GetSekoChiku(ReadAttributeRecord(*attributes) ? &*attributes : nullptr, area);
    }
    TZryObj &s = item.Sub;
    const bool misc = IsSyozappiCode(s.Code);
    const bool composite = TCalPSheet::IsCompositeItem(node);
    // District and date are stamped even without the table tool; only the price lookup is left out
    // then.
    auto masterPrice = [&](TZryObj &m, const TXMLTag *doc) {
        if (Tool)
            m.msttnk =
                GetTanka(*Tool, m.Code, m.Tani, doc, area.ChikuKenCode, area.ChikuCode, date);
        m.mstken = area.ChikuKenCode;
        m.mstcik = area.ChikuCode;
        m.mstymd = date;
    };
    if (misc) {
        s.msttnk = 0;
        if (s.Code.startsWith(QLatin1String("ZS3"))) {
            item.Answer = QStringLiteral("0");
            item.Sryo = QStringLiteral("0");
        }
        if (SetCalcClasses)
            SetCalcClasses(node);
    } else if (composite) {
        s.msttnk = 0;
        // The registered prices are picked before the loop, so the master price, district and date
        // of the items below are written after them.
        if (moduleApplied && pick)
            Price.PickRegisteredPrices(node, pick);
        EachBelow(node, [&](TSbtItem &child) { masterPrice(child.Sub, &child.Body); });
    } else {
        masterPrice(s, nullptr);
    }
    s.mstken = area.ChikuKenCode;
    s.mstcik = area.ChikuCode;
    s.mstymd = date;
    // Neither kind has a typed price of its own, so "0" is stored for both.
    if (misc || composite)
        item.Tanka[0].InpTnk = QStringLiteral("0");
    // Each lower item needs its master price from the pass above, as it is the basis here.
    if (composite)
        EachBelow(node, [&](TSbtItem &child) {
            ResolveItemPrice(child, &list, child.Sub.msttnk);
            Price.CalcItemAmount(child);
            Changed(child.Node, false);
        });
    else if (!misc)
        ResolveItemPrice(item, &list, s.msttnk);
    Price.CalcItemAmount(item);
    Changed(node, false);
    Sheet.LvlItem.SelectNodes({node}, true, false);
    // Packages among the ancestors are reset before the totals run up through them.
    Price.ResetAncestorPackages(item);
    Price.CalcSubtreeAndUp(item);
}

// ------------------------------------------------------------------ selection and switches

void TCalPItemCommands::Cascade(TVstNode *node, const std::function<void(TSbtItem &)> &set)
{
    // The node itself is only reported as changed; callers set its own value beforehand.
    Changed(node, true);
    EachBelow(node, [&](TSbtItem &item) {
        set(item);
        Changed(item.Node, true);
    });
}

void TCalPItemCommands::CascadeSelection(TVstNode *node, quint8 value)
{
    Cascade(node, [value](TSbtItem &item) { item.ISlt = value; });
}

void TCalPItemCommands::CascadeSansikiChk(TVstNode *node, int value)
{
    Cascade(node, [value](TSbtItem &item) {
        item.Sub.SansikiChkFlag = value;
        // A value of 1 leaves the link flags below as they are; any other value clears them.
        if (value != 1)
            item.Sub.SekRenkeiFlag = 0;
    });
}

void TCalPItemCommands::CascadeSekRenkei(TVstNode *node, int value)
{
    Cascade(node, [value](TSbtItem &item) { item.Sub.SekRenkeiFlag = value; });
}

void TCalPItemCommands::PriceSubtree(TVstNode *node, const TFYTankaList &list)
{
    // Selected again, an item takes the price of a selected item of its key, else keeps its own.
    const auto reprice = [&](TSbtItem &item) {
        ResolveItemPrice(item, &list, StrToFloatSafe(item.Tanka[0].InpTnk));
        Price.CalcItemAmount(item);
        Changed(item.Node, false);
    };
    // For a composite only the items below are priced here; its own total follows in
    // CalcFromTopAncestor.
    if (TCalPSheet::IsCompositeItem(node))
        EachBelow(node, reprice);
    else
        reprice(*TCalPSheet::ItemOf(node));
}

// Runs in fixed steps: refuse, collect prices, flip, reprice, total. False means a refusal, with
// nothing changed.
bool TCalPItemCommands::ToggleSelection()
{
    const std::vector<TVstNode *> tops = SelectedTops();
    const bool price = Sheet.IsPriceTable();
    TFYTankaList list;
    if (price) {
        const TSbtItem *locked = nullptr;
        // All top nodes are tested before any is flipped. With several locked ones the warning
        // names the last.
        for (TVstNode *top : tops)
            if (const TSbtItem *item = TCalPSheet::ItemOf(top);
                item && item->ISlt == 1 && Sheet.IsUpdatedItem(*item))
                locked = item;
        if (locked) {
            ShowWarning(QStringLiteral("\"%1\"は更新済みのため非選択にすることは出来ません。")
                            .arg(locked->Sub.Name));
            return false;
        }
        // Taken before the flip, so the list holds the prices of the items selected until now and
        // newly selected ones can adopt them.
        FillPriceList(Sheet, list);
    }
    for (TVstNode *top : tops) {
        TSbtItem *item = TCalPSheet::ItemOf(top);
        // Any value other than 1 becomes 1. The items below take the new value rather than being
        // flipped, so a mixed subtree becomes uniform.
        item->ISlt = item->ISlt == 1 ? 0 : 1;
        CascadeSelection(top, item->ISlt);
    }
    if (!price)
        return true;
    for (TVstNode *top : tops)
        if (TCalPSheet::ItemOf(top)->ISlt == 1)
            PriceSubtree(top, list);
    // A separate loop, so that every top node has its new prices before the first total is made.
    for (TVstNode *top : tops)
        Price.CalcFromTopAncestor(*TCalPSheet::ItemOf(top));
    return true;
}

void TCalPItemCommands::SetSansikiChk(int value)
{
    for (TVstNode *top : SelectedTops()) {
        TZryObj &s = TCalPSheet::ItemOf(top)->Sub;
        s.SansikiChkFlag = value;
        // Switching the check off also clears the link. Switching it on sets the link only for a
        // SystemKubn up to 100 or without tree selection; otherwise the top item's link stays as
        // it was.
        if (value == 0)
            s.SekRenkeiFlag = 0;
        else if (Sheet.Project.SystemKubn <= 100 || !TreeSelect)
            s.SekRenkeiFlag = 1;
        CascadeSansikiChk(top, value);
    }
}

void TCalPItemCommands::SetSekRenkei(int value)
{
    for (TVstNode *top : SelectedTops()) {
        TCalPSheet::ItemOf(top)->Sub.SekRenkeiFlag = value;
        CascadeSekRenkei(top, value);
    }
}

// Unlike the switches above, this sets the selected items themselves, without going up to their
// top nodes or down to the items below.
void TCalPItemCommands::SetVolExist(int value)
{
    for (TVstNode *node : Sheet.LvlItem.GetSelectedItems())
        if (TSbtItem *item = TCalPSheet::ItemOf(node))
            item->KonkVolExist = value;
}

} // namespace zq::unitprice
