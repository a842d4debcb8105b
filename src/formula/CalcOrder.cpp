/*
 * Collects variables from settings documents into item lists keyed by name, puts the sheets of a
 * tree into calculation order, tests which nodes hold marked sheets, and keeps a sorted list of
 * named answers. Gathering folds each name before the lookup, so two spellings of one variable
 * share a record and the later value replaces the earlier. For the order, the caller adds items,
 * fills them, sets the tree and calls Sort, which compares cached tree paths first and the
 * subclass's Priority after that. The answer list inserts at the sorted place, which its bisection
 * relies on.
 */
#include "formula/CalcOrder.h"

#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

namespace zq {

void NormalizeVarName(const QString &text, QString &name)
{
    name = RPFoldName(text, GlobalSettings.BasicSysAnsCaseSensitive);
}

// Commas are dropped from a copy for the number test alone: "1,234.5" becomes the number 1234.5,
// while text that is no number keeps its commas.
void ParseVarValue(const QString &text, TRPValue &value)
{
    Extended x = 0;
    if (TryTextToFloat(QString(text).remove(u','), x))
        value = TRPValue(x);
    else
        value = TRPValue::FromText(text);
}

// The lookup takes the variable's Name as it stands, so it must already be folded like the names
// in the list. The returned record belongs to items.
TRPItem *MergeVariable(TRPItems &items, const TRPItem &variable)
{
    const int i = items.IndexOf(variable.Name());
    TRPItem *target = i >= 0 ? items.GetItem(i) : items.NewItem(false);
    TRPCore::CopyItem(variable, *target);
    return target;
}

namespace {

// The record of a variable in Items, sorted by folded name; nullptr for a blank name.
TRPItem *VariableRecord(TRPItems &items, const QString &written)
{
    QString name;
    NormalizeVarName(written, name);
    if (name.trimmed().isEmpty())
        return nullptr;
    const int i = items.IndexOf(name);
    TRPItem *item = i >= 0 ? items.GetItem(i) : items.NewItem(false);
    item->SetName(name);
    // The folded name is the key; the spelling as written stays available as the text.
    item->SetText(written);
    item->SetState(RPState::External);
    item->SetKind(RPKind::Name);
    return item;
}

} // namespace

void GatherSheetVarsFromBlock(TRPItems &items, const TXMLTag &document)
{
    TXMLNode *block = document.GetNode(document.FindRoot(),
                                       {QStringLiteral("%blcalc"), QStringLiteral("%blvar")});
    for (TXMLNode *v = document.GetNode(block, {QStringLiteral("%clval")}); v;
         v = document.NextNode(v)) {
        // The fields are name, value, rounding index and digits, in that order.
        TCSVList csv;
        csv.SetCSVText(document.GetNodeText(v).value_or(QString()));
        TRPItem *item = VariableRecord(items, csv.value(0));
        if (!item)
            continue;
        ParseVarValue(csv.value(1), item->EditValue());
        // The record's present kind and digits serve as defaults, so a missing field leaves them
        // as they were.
        const int kindIndex = csv.ReadInteger(2, RoundKindToIndex(item->RoundKind()));
        item->SetRoundKind(RoundKindFromIndex(kindIndex));
        item->SetDigits(csv.ReadInteger(3, item->Digits()));
    }
}

void GatherExcelVarsFromBlock(TRPItems &items, const TXMLTag &document)
{
    TXMLNode *block = document.GetNode(document.FindRoot(), {QStringLiteral("%blexfl")});
    if (!block)
        return;
    for (TXMLNode *v = block->FirstChild(); v; v = v->NextSibling()) {
        // The block may hold other children, so the loop walks them all and skips what is not an
        // xlvar element.
        if (!v->IsElement() || !TXMLTag::SameTagName(v->Name(), QStringLiteral("xlvar")))
            continue;
        TCSVList csv;
        csv.SetCSVText(document.GetNodeText(v).value_or(QString()));
        if (TRPItem *item = VariableRecord(items, csv.value(0)))
            ParseVarValue(csv.value(1), item->EditValue());
    }
}

std::unique_ptr<TRecalcVars> NewRecalcVars()
{
    return std::make_unique<TRecalcVars>();
}

// Lists still held in the slots are deleted with the record; vars is null afterwards.
void FreeRecalcVars(std::unique_ptr<TRecalcVars> &vars)
{
    vars.reset();
}

// ---------------------------------------------------------------------------------------
// Calculation order

TOdrCalcItem *TOdrCalcList::AddItem()
{
    auto item = std::make_unique<TOdrCalcItem>();
    TOdrCalcItem *raw = item.get();
    Add(std::move(item));
    return raw;
}

// The path is built once and kept, so Node, TrObj and LsObj must be filled in before the first
// Sort; later changes to them do not reach it.
const TListInteger &TOdrCalcList::PathOf(TOdrCalcItem &item)
{
    if (item.Path)
        return *item.Path;
    item.Path = std::make_unique<TListInteger>();
    TListInteger &path = *item.Path;
    // The leading 9999 moves such a sheet behind the whole tree, not just behind its siblings:
    // orders 1 and 3 give 9999, 1, 3 instead of 1, 3.
    if (Priority(item) == kCalcLast)
        path.Add(kCalcLast);
    // The order values from the top of the tree down to the node, behind a 9999 for the last.
    const int tail = path.Count();
    TTreeNode node = item.Node;
    TTrObj *tr = item.TrObj;
    while (tr && tr->TrLvl >= 0) {
        // Inserting at the same place pushes the deeper values right: a node of order 3 gives 3,
        // then its parent of order 1 makes it 1, 3.
        path.Insert(tail, tr->TrOrder);
        if (!m_tree)
            break;
        node = m_tree->GetParent(node);
        tr = node ? m_tree->GetTrObj(node) : nullptr;
    }
    return path;
}

void TOdrCalcList::Sort()
{
    // The callback does the exchange itself and returns whether it swapped; items that compare
    // equal stay put.
    TListObject::Sort([this](TListObject &list, int i, int j) {
        TOdrCalcItem &x = *list.GetItem(i);
        TOdrCalcItem &y = *list.GetItem(j);
        const TListInteger &px = PathOf(x);
        const TListInteger &py = PathOf(y);
        int order = 0;
        for (int k = 0; k < std::max(px.Count(), py.Count()) && order == 0; ++k) {
            // A path that ends early counts as -1, so 1 comes before 1, 3 and a parent's sheets go
            // ahead of its children's.
            const int a = k < px.Count() ? px[k] : -1;
            const int b = k < py.Count() ? py[k] : -1;
            order = a < b ? -1 : (a > b ? 1 : 0);
        }
        // Priorities below 9999 matter just here, between items with equal paths.
        if (order == 0) {
            const int a = Priority(x);
            const int b = Priority(y);
            order = a < b ? -1 : (a > b ? 1 : 0);
        }
        if (order == 0 && x.LsObj && y.LsObj)
            order = x.LsObj->LsOrder < y.LsObj->LsOrder
                        ? -1
                        : (x.LsObj->LsOrder > y.LsObj->LsOrder ? 1 : 0);
        if (order <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

namespace {

int SheetKindOf(const TOdrCalcItem &item)
{
    return item.LsObj ? item.LsObj->LsTyp : 0;
}

} // namespace

// Within a node the order is covers 1, unit quantity 2, common calculation 3, other sheets 4,
// price breakdown 5, tally 6; summaries leave the node and go last.
int TVstCalcList::Priority(const TOdrCalcItem &item) const
{
    const int kind = SheetKindOf(item);
    switch (SheetKindClass(kind)) {
    case skcCover:
        return SheetKindBase(kind) == skCommonCalc ? 3 : 1;
    case skcSummary:
        return kCalcLast;
    case skcTally:
        return 6;
    default:
        break;
    }
    if (SheetKindBase(kind) == skUnitQuantityCalc)
        return 2;
    if (SheetKindBase(kind) == skPriceBreakdown)
        return 5;
    return 4;
}

// Differs from the main window's order: summaries (3) and tallies (4) stay with their node and
// precede the ordinary sheets (6).
int TTrvCalcList::Priority(const TOdrCalcItem &item) const
{
    const int kind = SheetKindOf(item);
    switch (SheetKindClass(kind)) {
    case skcCover:
        return SheetKindBase(kind) == skCommonCalc ? 2 : 1;
    case skcSummary:
        return 3;
    case skcTally:
        return 4;
    default:
        break;
    }
    // On a node above level 4, or without a tree record, a unit quantity sheet waits until the end
    // of the whole run.
    if (SheetKindBase(kind) == skUnitQuantityCalc)
        return item.TrObj && item.TrObj->TrLvl >= 4 ? 5 : kCalcLast;
    if (SheetKindBase(kind) == skPriceBreakdown)
        return 7;
    return 6;
}

// Both the node and the sheet must be marked, and sheets whose editor is 2 do not count.
bool HasMarkedSheet(const TCalcTree &tree, TTreeNode node)
{
    const TTrObj *tr = node ? tree.GetTrObj(node) : nullptr;
    if (!tr || tr->TrISlt == 0 || !tr->LsList)
        return false;
    for (const auto &ls : *tr->LsList) {
        if (ls && ls->LsISlt != 0 && SheetKindEditor(ls->LsTyp) != 2)
            return true;
    }
    return false;
}

// The node itself is not tested, and an unmarked child does not stop the search below it.
bool SubtreeHasMarkedSheet(const TCalcTree &tree, TTreeNode node)
{
    for (TTreeNode c = tree.GetFirstChild(node); c; c = tree.GetNextSibling(c)) {
        if (HasMarkedSheet(tree, c) || SubtreeHasMarkedSheet(tree, c))
            return true;
    }
    return false;
}

bool NodeOrSubtreeHasMarkedSheet(const TCalcTree &tree, TTreeNode node)
{
    return HasMarkedSheet(tree, node) || SubtreeHasMarkedSheet(tree, node);
}

// ---------------------------------------------------------------------------------------
// Answer names

int TSimlAnsList::Locate(const QString &name) const
{
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = RPCompareNames(GetItem(mid)->Name, name);
        if (r == 0)
            return mid;
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The -1 keeps insertion at 0 apart from a hit at 0. Looking for "d" in a, c, e ends with lo =
    // 2 and returns -3, which SetAnswer turns back into 2.
    return -lo - 1;
}

TSimlAnsItem *TSimlAnsList::Find(const QString &name) const
{
    const int i = Locate(name);
    return i >= 0 ? GetItem(i) : nullptr;
}

// keepCase must be the same for setting and getting, since it decides the key under which the
// answer is filed.
void TSimlAnsList::SetAnswer(const QString &name, bool keepCase, quint8 value)
{
    const QString key = RPFoldName(name, keepCase);
    const int i = Locate(key);
    TSimlAnsItem *item = nullptr;
    if (i >= 0) {
        item = GetItem(i);
    } else {
        auto fresh = std::make_unique<TSimlAnsItem>();
        item = fresh.get();
        Insert(-i - 1, std::move(fresh));
    }
    item->Name = key;
    item->Value = value;
}

quint8 TSimlAnsList::GetAnswer(const QString &name, bool keepCase) const
{
    const TSimlAnsItem *item = Find(RPFoldName(name, keepCase));
    return item ? item->Value : 0;
}

} // namespace zq
