/*
 * Turns the state of a unit-price item into the pictures of its tree node and keeps those pictures
 * consistent up the tree. UpdateItemLook picks the image, refreshes the price-missing mark and
 * then picks the state image; CalcItemNode applies the result and climbs to the parent while
 * something changed. Marks and error codes are stored in the item's Err, and a parent reads them
 * from its direct children, so children must be calculated before their parent. The unit-quantity
 * resolution writes the CheckCode that counts as an error here.
 */
#include "costcalc/unitprice/CalPItemLook.h"

#include "controls/VstTree.h"
#include "formula/RPZQ.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"

namespace zq::unitprice {

namespace {

// Images of the shared tree image list.
constexpr int kImgUnitTop = 49, kImgUnitBelow = 53;
// Apart from 55, the bases from 49 on lie four apart, which leaves room for the offsets
// UpdateItemLook adds: 1 for unselected, 2 for an updated item.
constexpr int kImgNoCode = 55, kImgPriced = 61, kImgPackage = 65, kImgComposite = 57;
constexpr int kImgSpecial = 69, kImgMisc = 73;
constexpr int kStateError = 20;

// The order of the tests decides: the code is looked at before the kind of row, so a composite
// with a special code shows the special image.
int BaseImage(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    if (!facts.PriceSheet)
        return item.Node && item.Node->GetLevel() > 0 ? kImgUnitBelow : kImgUnitTop;
    const QString &code = item.Sub.Code;
    if (code.isEmpty())
        return kImgNoCode;
    if (IsSyozappiCode(code))
        return kImgMisc;
    if (IsSpecialItemCode(code))
        return kImgSpecial;
    if (item.Sub.ZairDist == kZairDistPlain)
        return kImgPriced;
    // Must come before the composite test, which is also true for every package composite.
    if (IsPackageComposite(&item))
        return kImgPackage;
    if (IsCompositeItem(&item))
        return kImgComposite;
    return kImgPriced;
}

// The mark of a missing unit price, from the item alone or from its selected children.
bool PriceMissing(const TSbtItem &item)
{
    const QString &code = item.Sub.Code;
    if (IsCompositeItem(&item)) {
        // A composite without rows has nothing to take a price from, so it counts as missing.
        if (!item.Node || item.Node->ChildCount() == 0)
            return true;
        bool missing = false;
        // Only the stored marks of direct children are read; deeper gaps arrive through the marks
        // of the composites between.
        ForEachChild(item.Node, [&](TSbtItem &child) {
            missing = missing || (child.ISlt == 1 && child.Err.Flag != 0);
        });
        return missing;
    }
    // Prices within 1e-10 of zero count as no price. Below that, only codes that need a price are
    // reported; a 諸雑費 code is not.
    if (std::abs(item.Tanka[0][calcsheets::dvDspTnk]) > 1e-10L)
        return false;
    return IsSpecialItemCode(code) ||
           (!IsSyozappiCode(code) && (IsTankaCode(code) || IsSekoCode(code)));
}

bool ChildHasError(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    bool error = false;
    ForEachChild(item.Node, [&](TSbtItem &child) {
        error = error || (child.ISlt == 1 && ItemHasError(facts, child));
    });
    return error;
}

// Example for a price sheet in mode 1: class "5" gives 15, SFlg makes it 55, and an error on a
// selected item makes it 75. Unselected items never show the error image.
int StateImage(const TCalPSheetFacts &facts, TSbtItem &item)
{
    const bool selected = item.ISlt == 1;
    if (!facts.PriceSheet)
        return selected && ItemHasError(facts, item) ? 5 : 1;
    int base = 9;
    if (facts.DruvoMode == 1)
        base = KanrihiStateImage(item.Komk.Kanrihi) + (item.Komk.SFlg ? 40 : 0);
    if (!selected)
        return base;
    if (ItemHasError(facts, item))
        return base + kStateError;
    if (item.Node && ChildHasError(facts, item)) {
        // Without an estimating class this code makes ItemHasError true for the item itself, so
        // the error is also seen by the next parent up.
        item.Err.FurtherCode = kChildHasErrors;
        return base + kStateError;
    }
    return base;
}

} // namespace

TSbtItem *ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

TSbtItem *ParentItemOf(const TSbtItem &item)
{
    return item.Node ? ItemOf(item.Node->GetParent()) : nullptr;
}

bool IsCompositeItem(const TSbtItem *item)
{
    // A null item counts as composite, so callers that may hold no parent have to test for that
    // first, as IsUnderComposite does.
    return !item || item->Sub.ZairDist == kZairDistComposite;
}

bool IsPackageComposite(const TSbtItem *item)
{
    return item && IsCompositeItem(item) && IsSekoPCode(item->Sub.Code);
}

bool IsUnderComposite(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    const TSbtItem *parent = facts.PriceSheet ? ParentItemOf(item) : nullptr;
    return parent && IsCompositeItem(parent) && !IsSpecialItemCode(parent->Sub.Code);
}

bool IsUnderPackage(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    return facts.PriceSheet && IsPackageComposite(ParentItemOf(item));
}

bool IsUpdatedItem(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    return facts.Revised && item.ZryLock;
}

// Err.Flag is left out on purpose of the test: a missing price alone does not give the error state
// image.
bool ItemHasError(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    const calcsheets::TErrInfo &e = item.Err;
    return e.RowError != 0 || e.QuantityError != 0 || e.CheckCode != 0 ||
           (!facts.EstimateClass && e.FurtherCode != 0);
}

int KanrihiStateImage(const QString &code)
{
    static const struct
    {
        const char *Code;
        int Image;
    } kImages[] = {{"0", 10}, {"1", 11}, {"2", 12}, {"5", 15},
                   {"7", 17}, {"9", 19}, {"P", 24}, {"T", 26}};
    for (const auto &i : kImages)
        if (code == QLatin1String(i.Code))
            return i.Image;
    return 9;
}

TCalPNodeLook UpdateItemLook(const TCalPSheetFacts &facts, TSbtItem &item)
{
    TCalPNodeLook look;
    look.Image = BaseImage(facts, item);
    // Composite base 57 becomes 58 when unselected and 59 when updated. An item without code gets
    // no updated offset, since 55 + 2 would be the composite image.
    if (item.ISlt == 0)
        look.Image += 1;
    else if (facts.PriceSheet && look.Image != kImgNoCode && IsUpdatedItem(facts, item))
        look.Image += 2;
    // Has to happen before StateImage: a leftover -1199 would itself count as an error and keep
    // the item marked after its children were corrected.
    if (item.Err.FurtherCode == kChildHasErrors)
        item.Err.FurtherCode = 0;
    if (facts.PriceSheet)
        item.Err.Flag = PriceMissing(item) ? 1 : 0;
    look.State = StateImage(facts, item);
    return look;
}

TCalPNodeSnapshot SnapshotNode(const TSbtItem &item)
{
    TCalPNodeSnapshot s;
    if (item.Node) {
        s.Image = item.Node->ImageIndex();
        s.Selected = item.Node->SelectedIndex();
        s.State = item.Node->StateIndex();
    }
    s.Productivity = item.Err.FurtherCode;
    s.PriceMissing = item.Err.Flag;
    return s;
}

void ApplyNodeLook(TVstNode &node, const TCalPNodeLook &look, bool forceRepaint)
{
    if (forceRepaint) {
        node.SetImageIndex(-1);
        node.SetStateIndex(-1);
        node.SetSelectedIndex(-1);
    }
    node.SetImageIndex(look.Image);
    node.SetSelectedIndex(look.Image);
    node.SetStateIndex(0);
    node.SetStateIndex(look.State);
}

void CalcItemNode(const TCalPSheetFacts &facts, TSbtItem &item)
{
    if (!item.Node)
        return;
    // Taken before UpdateItemLook changes Err, because the snapshot also holds the price-missing
    // mark and productivity state; a change in these climbs even when the pictures stay the same.
    const TCalPNodeSnapshot before = SnapshotNode(item);
    ApplyNodeLook(*item.Node, UpdateItemLook(facts, item), false);
    TSbtItem *parent = ParentItemOf(item);
    // The climb ends at an unselected parent, at the top level or at the first node that shows no
    // change.
    if (facts.PriceSheet && parent && parent->ISlt == 1 && !(SnapshotNode(item) == before))
        CalcItemNode(facts, *parent);
}

void ResolveUnitQuantity(const TUnitQuantitySources &sources, TSbtItem &item)
{
    const QString answer = item.Sub.PerAnsr;
    auto format = [&](Extended x) {
        return sources.Format ? sources.Format(x) : FloatToPlainStr(x);
    };
    // Commas go before parsing, so "1,250" is read as 1250. A number wins over a variable of the
    // same name.
    QString plain = answer;
    plain.remove(QLatin1Char(','));
    Extended x = 0;
    if (!plain.trimmed().isEmpty() && TryGroupedToFloat(plain.trimmed(), x)) {
        item.Sub.PerSury = format(x);
        item.Err.CheckCode = 0;
        return;
    }
    TRPItem *variable = nullptr;
    if (!answer.trimmed().isEmpty()) {
        if (sources.Tokens)
            variable = const_cast<TRPItems *>(sources.Tokens)
                           ->FindName(answer.trimmed(), sources.CaseSensitive);
        // The engine is asked only when the copied tokens do not know the name.
        if (!variable && sources.Engine)
            variable = sources.Engine->FindVariable(answer.trimmed(), sources.CaseSensitive);
    }
    if (variable) {
        QString text;
        TRPCore::ValueText(variable, text);
        item.Sub.PerSury = format(StrToFloatSafe(text));
        item.Err.CheckCode = 0;
        if (sources.Engine)
            sources.Engine->NoteAnswer(variable);
        return;
    }
    item.Sub.PerSury = QStringLiteral("0");
    // An unresolved quantity, an empty one included, becomes "0"; it is flagged unless the item's
    // node has no children.
    const bool leaf = item.Node && item.Node->ChildCount() == 0;
    item.Err.CheckCode = leaf ? 0 : kUnitQuantityUnset;
}

void ForEachChild(const TVstNode *node, const std::function<void(TSbtItem &)> &visit)
{
    if (!node)
        return;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (TSbtItem *item = ItemOf(node->Child(i)))
            visit(*item);
}

void ForEachDescendant(const TVstNode *node, const std::function<void(TSbtItem &)> &visit)
{
    if (!node)
        return;
    for (int i = 0; i < node->ChildCount(); ++i) {
        TVstNode *child = node->Child(i);
        // The item is visited before its descendants and the child is used again afterwards, so
        // Visit must not remove it. A node without an item is skipped, but its children are still
        // walked.
        if (TSbtItem *item = ItemOf(child))
            visit(*item);
        ForEachDescendant(child, visit);
    }
}

} // namespace zq::unitprice
