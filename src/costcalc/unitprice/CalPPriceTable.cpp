/*
 * Turns the costed items of a sheet into display rows with numbers, cell texts and input
 * permissions. BuildTableFor chooses the builder by the item's parent: BuildPriceTable reads child
 * items and the owner's stored sums, while BuildPackageTable reads the parent's XML body and
 * matches its blocks to children by code. Neither calculates amounts, so the values must be up to
 * date before a table is built. Rows hold raw pointers to the items and must not outlive them.
 */
#include "costcalc/unitprice/CalPPriceTable.h"

#include "controls/VstTree.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <cmath>
#include <map>

namespace zq::unitprice {

using namespace Qt::StringLiterals;
using namespace calcsheets;

namespace {

constexpr int kFlags = kFmtOptionalDecimals | kFmtAlign;
constexpr int kNoRounding = -900;
const QString kNumberMask = QStringLiteral("#,##0");
const QString kCrLf = QStringLiteral("\r\n");

// Numbers at most 1e-10 apart count as equal, so rounding residue such as 0.1 + 0.2 against 0.3 is
// no change.
bool Differs(Extended a, Extended b)
{
    return std::fabs(a - b) > 1e-10L;
}

const calcsheets::TDruvoItem &Current(const TSbtItem &item)
{
    return item.Tanka[0];
}
const calcsheets::TDruvoItem &Previous(const TSbtItem &item)
{
    return item.Tanka[1];
}

// Rounds by the item's own rule in Marume.S, so quantities in one table may differ in decimals,
// unlike prices, which share the rule in FormatPrice.
QString FormatQuantity(const TSbtItem &item, Extended x, int flags)
{
    const TMarumeItem &rule = item.Marume.S;
    return FormatRoundValue(rule.Kind, rule.Digits, flags, x, kNumberMask, 3);
}

QString Percent(const QString &rate)
{
    return rate + u"％"_s;
}

// The 規格 of a 諸雑費 row: its rate, with the previous rate of a locked item when it differs.
QString MiscRate(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    if (IsCodeZS3(item.Sub.Code) || item.Answer.trimmed().isEmpty())
        return QString();
    const QString rate = item.Answer.trimmed();
    const Extended previous = Previous(item).Values[dvDspSur];
    // The previous rate sits in the quantity slot of the previous values. On a locked item of a
    // revised design, Answer 5 after 4.5 gives 5％（前回 4.5％）; an unchanged 5 gives 5％.
    if (facts.Revised && item.ZryLock && Differs(previous, StrToFloatSafe(rate)))
        return Percent(rate) + u"（前回 "_s + Percent(FloatToPlainStr(previous)) + u"）"_s;
    return Percent(rate);
}

bool Locked(const TCalPSheetFacts &facts, const TSbtItem &item)
{
    return facts.Revised && item.ZryLock;
}

// Stores the previous figures whether or not the item is locked, because the lock decides only
// what the joined cell texts show; printing reads the separate previous texts. Parent is the
// table's owner, may be null, and affects only the quantity permission.
void FillItemRow(const TCalPTableContext &context, const TSbtItem *parent, TSbtItem &child,
                 TCalPPriceRow &row)
{
    const TCalPSheetFacts &facts = context.Facts;
    const bool misc = IsSyozappiCode(child.Sub.Code);
    const bool locked = Locked(facts, child);
    const bool cost = facts.DruvoMode == 1;
    row.Item = &child;
    row.Name = child.Sub.Name;
    // A misc row reads as 1 式 with its rate in this column, while Sury and SuryText keep the
    // stored figures.
    row.Kika = misc ? MiscRate(facts, child) : child.Sub.Kika;
    row.Tani = misc ? u"式"_s : child.Sub.Tani;

    row.Sury = Current(child).Values[dvDspSur];
    row.SuryText = child.Answer;
    row.SuryDisp = misc ? u"1"_s : FormatQuantity(child, row.Sury, kFlags);
    row.ZenkSury = Previous(child).Values[dvDspSur];
    row.ZenkSuryDisp = misc ? u"1"_s : FormatQuantity(child, row.ZenkSury, kFlags);
    row.SuryCell = TwoLineText(locked, row.ZenkSuryDisp, row.SuryDisp);
    // Quantities are closed for a ZS3 code and under a composite parent, unless that parent has a
    // special item code.
    row.SuryOpen = !IsCodeZS3(child.Sub.Code) &&
                   !(parent && IsCompositeItem(parent) && !IsSpecialItemCode(parent->Sub.Code));

    row.Tanka = Current(child).Values[dvDspTnk];
    row.TankaText = Current(child).InpTnk;
    row.TankaDisp = misc ? QString() : FormatPrice(row.Tanka);
    row.ZenkTanka = Previous(child).Values[dvDspTnk];
    row.ZenkTankaDisp = misc ? QString() : FormatPrice(row.ZenkTanka);
    row.TankaCell = TwoLineText(locked, row.ZenkTankaDisp, row.TankaDisp);
    const bool hasChildren = child.Node && child.Node->ChildCount() > 0;
    const bool special = IsSpecialItemCode(child.Sub.Code);
    // Only an unlocked, non-composite item without children can open in cost mode. A special code
    // is then enough; another code must not be misc and needs a zero msttnk, so 1500 there keeps
    // the cell closed.
    row.TankaOpen = cost && !locked && !hasChildren && !IsCompositeItem(&child) &&
                    (special || (!misc && std::fabs(child.Sub.msttnk) <= 1e-10L));

    row.Kingaku = Current(child).Values[dvDspKin];
    row.KingakuDisp = FormatPrice(row.Kingaku);
    row.ZenkKingaku = Previous(child).Values[dvDspKin];
    row.ZenkKingakuDisp = FormatPrice(row.ZenkKingaku);
    row.KingakuCell = TwoLineText(locked, row.ZenkKingakuDisp, row.KingakuDisp);

    row.Tekiyo = child.Tekiyo;
    row.TekiyoOpen = cost && !context.TrackWork;
}

// The overheads apply to the whole sheet, so they follow only the top-level table. Item is tested
// before ParentItemOf, which takes a reference.
bool WithOverheads(const TCalPTableContext &context, const TSbtItem *item)
{
    return context.TrackWork && context.Facts.DruvoMode == 1 && item && !ParentItemOf(*item) &&
           context.AggregationKind != 2;
}

// Item stays null, which marks the row as a total for readers, and the open flags keep their false
// default. The previous amount is stored even if previousLine is empty.
TCalPPriceRow TotalRow(const QString &name, Extended amount, const QString &previousLine,
                       Extended previous = 0)
{
    TCalPPriceRow row;
    row.Name = name;
    row.Kingaku = amount;
    row.KingakuDisp = FormatPrice(amount);
    row.ZenkKingaku = previous;
    row.ZenkKingakuDisp = FormatPrice(previous);
    row.KingakuCell =
        previousLine.isEmpty() ? row.KingakuDisp : previousLine + kCrLf + kCrLf + row.KingakuDisp;
    return row;
}

// Must run after the subtotal row is added, since it appends the overheads and the closing total.
// The rates, amounts and OverheadNames are matched by index, so their order must agree. Without a
// header nothing is added.
void AddOverheadRows(const TCalPTableContext &context, TCalPPriceTable &table)
{
    const TSbtItem *header = context.Header;
    if (!header)
        return;
    const auto &v = Current(*header).Values;
    const int rates[3] = {dvHeadRitsuK, dvHeadRitsuG, dvHeadRitsuI};
    const int amounts[3] = {dvHeadKinK, dvHeadKinG, dvHeadKinI};
    for (int kind = 0; kind < 3; ++kind) {
        TCalPPriceRow row = TotalRow(context.OverheadNames[size_t(kind)], v[amounts[kind]], {});
        row.Kika =
            Percent(FormatRoundValue(2, 2, kFlags, v[rates[kind]], kNumberMask, 2).trimmed());
        row.Tani = u"式"_s;
        row.Sury = 1;
        row.SuryText = row.SuryDisp = row.SuryCell = u"1"_s;
        table.Rows.push_back(row);
    }
    table.Rows.push_back(TotalRow(u"合　計"_s, v[dvHeadKSumKin], {}));
}

void SetPriceLabels(const TCalPTableContext &context, const TSbtItem &parent,
                    TCalPPriceTable &table)
{
    table.DspTanka = FormatPrice(Current(parent).Values[dvDspTnk]).trimmed() + u" 円"_s;
    const Extended previous = Previous(parent).Values[dvDspTnk];
    // The previous price gets a label only for a locked parent whose price changed; otherwise the
    // label stays empty.
    if (Locked(context.Facts, parent) && Differs(previous, Current(parent).Values[dvDspTnk]))
        table.ZenkDspTanka = FormatPrice(previous).trimmed() + u" 円"_s;
}

int ItemLevel(const TSbtItem *item)
{
    return item && item->Node ? item->Node->GetLevel() : 0;
}

// The package's component blocks placed by their "%sp_no" within the kind's range.
struct TPackageKind
{
    const char16_t *Block;
    int Max;
    // RatioKey feeds the ratio row; RestAmount and RestRatio feed the rest row, which appears only
    // if its amount is not zero.
    const char16_t *RatioName, *RatioKey, *RestName, *RestAmount, *RestRatio;
};
const TPackageKind kPackageKinds[] = {
    {u"%blsp_roumudata", 6, u"労務構成比率", u"%sp_droumukr", u"その他（労務）", u"%sp_rx000001kin",
     u"%sp_rx000001ritu"},
    {u"%blsp_zairyodata", 8, u"材料構成比率", u"%sp_dzairyokr", u"その他（材料）",
     u"%sp_zx000001kin", u"%sp_zx000001ritu"},
    {u"%blsp_kikaidata", 6, u"機械構成比率", u"%sp_dkikaikr", u"その他（機械）", u"%sp_kx000001kin",
     u"%sp_kx000001ritu"},
    {u"%blsp_shijyodata", 4, u"市場構成比率", u"%sp_dshijyokr", u"その他（市場）",
     u"%sp_qx000001kin", u"%sp_qx000001ritu"},
};

// The first child with the code wins when several share it; null means that none matches.
TSbtItem *ChildWithCode(const TSbtItem &parent, const QString &code)
{
    TSbtItem *found = nullptr;
    ForEachChild(parent.Node, [&](TSbtItem &child) {
        if (!found && child.Sub.Code == code)
            found = &child;
    });
    return found;
}

QString Str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Combines two sources: name, current unit price and remarks come from the child, the ratios,
// amount and second unit price from its XML block. The previous fields stay at their defaults.
TCalPPriceRow ComponentRow(const TCalPTableContext &context, const TXMLTag &doc, TXMLNode *block,
                           TSbtItem &child)
{
    TCalPPriceRow row;
    row.Item = &child;
    row.Name = child.Sub.Name;
    row.Kika = child.Sub.Kika;
    row.Tani = u"％"_s;
    // With this flag set to 1 the ratio and amount count as 0, but the lower line of the cell
    // still shows %sp_dkr.
    const bool supplied = doc.ReadString(block, u"%sp_cshikyuhin"_s) == u"1"_s;
    row.Sury = supplied ? 0 : doc.ReadFloat(block, u"%sp_dcikkr"_s);
    row.SuryText = FloatToPlainStr(row.Sury);
    row.SuryDisp = u"("_s + FormatPrice(row.Sury) + u")"_s + kCrLf +
                   FormatPrice(doc.ReadFloat(block, u"%sp_dkr"_s));
    row.SuryCell = row.SuryDisp;
    row.Tanka = Current(child).Values[dvDspTnk];
    row.TankaText = Current(child).InpTnk;
    row.TankaDisp = u"("_s + FormatPrice(row.Tanka) + u")"_s + kCrLf +
                    FormatPrice(doc.ReadFloat(block, u"%sp_dmsttanka"_s));
    row.TankaCell = row.TankaDisp;
    row.TankaOpen = context.Facts.DruvoMode == 1 && std::fabs(child.Sub.msttnk) <= 1e-10L;
    row.Kingaku = supplied ? 0 : doc.ReadFloat(block, u"%sp_dkin"_s);
    row.KingakuDisp = row.KingakuCell = FormatPrice(row.Kingaku);
    row.Tekiyo = child.Tekiyo;
    row.TekiyoOpen = context.Facts.DruvoMode == 1 && !context.TrackWork;
    return row;
}

TCalPPriceRow ValueRow(const QString &name, const QString &tani, Extended quantity,
                       const QString &quantityDisp, Extended amount, bool withAmount)
{
    TCalPPriceRow row;
    row.Name = name;
    row.Tani = tani;
    row.Sury = quantity;
    row.SuryText = FloatToPlainStr(quantity);
    row.SuryDisp = row.SuryCell = quantityDisp;
    if (withAmount) {
        row.Kingaku = amount;
        row.KingakuDisp = row.KingakuCell = FormatPrice(amount);
    }
    return row;
}

} // namespace

// Outside cost mode only columns 1 to 4 exist. In cost mode Last is 7, or 6 for track work,
// because it must name the rightmost column shown.
TCalPColumns PriceTableColumns(int druvoMode, bool trackWork)
{
    TCalPColumns c;
    if (druvoMode == 1) {
        c.Tanka = 5;
        c.Kingaku = 6;
        c.Tekiyo = trackWork ? -1 : 7;
        c.Last = trackWork ? c.Kingaku : c.Tekiyo;
    }
    return c;
}

QString FormatPrice(Extended value, int width)
{
    return FormatRoundValue(2, 3, kFlags, value, kNumberMask, width);
}

QString PriceTableTitle(int level)
{
    return u" "_s + LCMapStr(QString::number(level + 1), kMapFullWidth) + u" 次 単 価 表 "_s;
}

// Compares the formatted texts, not the numbers, so a change that rounding hides shows one value.
// A locked 1,200 that became 1,350 gives 1,200, an empty line and 1,350.
QString TwoLineText(bool locked, const QString &previous, const QString &current)
{
    return locked && previous != current ? previous + kCrLf + kCrLf + current : current;
}

// The item only locates the table: its siblings lead to the same owner and so to the same rows.
// With no parent the header is the owner, which may be null.
TCalPPriceTable BuildPriceTable(const TCalPTableContext &context, TSbtItem *item)
{
    TCalPPriceTable table;
    if (!item)
        return table;
    TSbtItem *parent = ParentItemOf(*item);
    TSbtItem *owner = parent ? parent : context.Header;
    table.Parent = owner;
    table.Title = PriceTableTitle(ItemLevel(item));
    auto add = [&](TSbtItem &child) {
        if (child.ISlt != 1)
            return;
        TCalPPriceRow row;
        FillItemRow(context, owner, child, row);
        table.Rows.push_back(row);
    };
    if (parent) {
        ForEachChild(parent->Node, add);
    } else if (item->Node && item->Node->View()) {
        // Top-level items have no parent to walk, so the rows come from the top nodes of the tree
        // that holds the item.
        const TVstTree &tree = *item->Node->View();
        for (int i = 0; i < tree.TopCount(); ++i)
            if (TSbtItem *top = ItemOf(tree.TopNode(i)))
                add(*top);
    }
    if (context.Facts.DruvoMode == 1) {
        const bool overheads = WithOverheads(context, item);
        // These are the owner's stored sums, not the sum of the rows added above; without an owner
        // both are 0.
        const Extended total = owner ? Current(*owner).Values[dvCldSumKin] : 0;
        const Extended before = owner ? Previous(*owner).Values[dvCldSumKin] : 0;
        QString previous;
        // The cell shows the previous total only when it differs on a locked owner outside track
        // work, but the row receives the number in every case.
        if (owner && Locked(context.Facts, *owner) && !context.TrackWork && Differs(before, total))
            previous = FormatPrice(before);
        table.Rows.push_back(
            TotalRow(overheads ? u"小計（純々工事費）"_s : u"合　計"_s, total, previous, before));
        if (overheads)
            AddOverheadRows(context, table);
    }
    if (owner)
        SetPriceLabels(context, *owner, table);
    return table;
}

// Returns an empty table with default headings if the item has no parent, the parent is not
// selected or its body has no %blsp_data. Outside cost mode only components are listed; the
// standard price, ratios, rest amounts and 諸雑費 need cost mode.
TCalPPriceTable BuildPackageTable(const TCalPTableContext &context, TSbtItem *item)
{
    TCalPPriceTable table;
    TSbtItem *parent = item ? ParentItemOf(*item) : nullptr;
    if (!parent || parent->ISlt != 1)
        return table;
    const TXMLTag &doc = parent->Body;
    TXMLNode *data = doc.FindNode(doc.FindRoot(), {u"%blsp_data"_s});
    if (!data)
        return table;
    table.Parent = parent;
    const bool cost = context.Facts.DruvoMode == 1;
    if (cost) {
        TCalPPriceRow standard;
        standard.Name = u"標準単価"_s;
        standard.Tanka = doc.ReadFloat(data, u"%sp_dmsttanka"_s);
        standard.TankaDisp = standard.TankaCell = FormatPrice(standard.Tanka, 4);
        table.Rows.push_back(standard);
    }
    for (const TPackageKind &kind : kPackageKinds) {
        if (cost) {
            const Extended ratio = doc.ReadFloat(data, Str(kind.RatioKey));
            if (Differs(ratio, 0))
                table.Rows.push_back(
                    ValueRow(Str(kind.RatioName), u"％"_s, ratio, FormatPrice(ratio, 4), 0, false));
        }
        // The map orders components by %sp_no whatever their order in the XML, and the first block
        // keeps a repeated number. With Max 6, blocks numbered 3, 1, 3 and 9 leave 1 and the first
        // 3.
        std::map<int, TXMLNode *> placed;
        for (TXMLNode *n = doc.FindNode(data, {Str(kind.Block)}); n; n = doc.NextNode(n)) {
            const int no = doc.ReadInteger(n, u"%sp_no"_s);
            if (no >= 1 && no <= kind.Max && !placed.count(no))
                placed[no] = n;
        }
        // A block whose code matches no child gets no row, because ComponentRow needs the item.
        for (const auto &[no, block] : placed)
            if (TSbtItem *child = ChildWithCode(*parent, doc.ReadString(block, u"%sp_cd"_s)))
                table.Rows.push_back(ComponentRow(context, doc, block, *child));
        if (cost) {
            // The amount alone decides whether the row appears. The blank second line gives its
            // ratio cell the same two-line form as the components.
            const Extended amount = doc.ReadFloat(data, Str(kind.RestAmount));
            if (Differs(amount, 0)) {
                const Extended ratio = doc.ReadFloat(data, Str(kind.RestRatio));
                table.Rows.push_back(ValueRow(Str(kind.RestName), u"％"_s, ratio,
                                              u"("_s + FormatPrice(ratio) + u")"_s + kCrLf + u" "_s,
                                              amount, true));
            }
        }
    }
    if (cost) {
        const Extended amount = doc.ReadFloat(data, u"%sp_xx000001kin"_s);
        if (Differs(amount, 0)) {
            const Extended ratio = doc.ReadFloat(data, u"%sp_xx000001ritu"_s);
            table.Rows.push_back(
                ValueRow(u"諸雑費"_s, u"％"_s, ratio, FormatPrice(ratio), amount, true));
        }
    }
    table.Title = PriceTableTitle(ItemLevel(item));
    table.SuryHeading = u"構成比率"_s;
    SetPriceLabels(context, *parent, table);
    return table;
}

// Item is tested first because ParentItemOf needs one; BuildPriceTable answers null with an empty
// table.
TCalPPriceTable BuildTableFor(const TCalPTableContext &context, TSbtItem *item)
{
    if (item && IsPackageComposite(ParentItemOf(*item)))
        return BuildPackageTable(context, item);
    return BuildPriceTable(context, item);
}

} // namespace zq::unitprice
