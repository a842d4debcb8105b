/*
 * Computes the sheet's prices from the bottom up: quantity and entered price give an item's
 * amount, misc items take a percentage or a rounding difference of their siblings, and totals turn
 * the children's amounts into the parent's unit price. Results are kept in each item's Tanka[0],
 * and every step reads what the previous one stored there, so amounts must come before misc items
 * and misc items before totals. The chain methods keep the latter order through a subtree, its
 * ancestors and finally the header item, which totals the top-level rows. The edit methods change
 * codes, master links, entered prices or the shift kind.
 */
#include "costcalc/unitprice/CalPPrice.h"

#include "database/DesignTables.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <cmath>

namespace zq::unitprice {

using calcsheets::TDruvoValue;
using namespace calcsheets; // the figure names dv...

namespace {

const QString kSettingsBlock = QStringLiteral("%blst_data");
const QString kPackageBlock = QStringLiteral("%blsp_data");
const QString kShiftKey = QStringLiteral("%st_tyuya");
// Four significant digits, away from zero and toward zero.
constexpr int32_t kFourDigits = kSignificantDigitsBase - 4;

Extended Round(const TPsMarume &rule, Extended x)
{
    return RoundValue(rule.Kind, rule.Pos, x);
}

Extended Num(const QString &text)
{
    return StrToFloatSafe(text);
}

bool IsZero(Extended x)
{
    // Values come from text and repeated arithmetic, so a residue below 1e-10 counts as zero; this
    // also guards the divisions by PerSury.
    return std::fabs(x) < 1e-10L;
}

TKeiyakuItem &Prices(TSbtItem &item)
{
    return item.Tanka[0];
}

// The class row of a code: the first row of the table with that code; -1 for none.
int ClassIndex(const QString &code)
{
    for (int i = 0; i < kKanrihiClassCount; ++i)
        if (KanrihiClassCode(i) == code)
            return i;
    return -1;
}

// Whether amounts of class I are left out of the base of overhead kind Kind (0-2).
bool ExcludedFrom(int i, int kind)
{
    // A flag of 1 in the class table means the amount is left out of that overhead's base.
    return KanrihiTable()[size_t(i)].Flags[size_t(kind)] == 1;
}

int TargetGroup(const TSbtItem &item)
{
    bool ok = false;
    // The group number is 1 to 5; empty, non-numeric or out-of-range text gives 0, which the misc
    // calculation takes as "no target".
    const int g = item.Komk.ZsFlg.trimmed().toInt(&ok);
    return ok && g >= 1 && g <= 5 ? g : 0;
}

void ClearClasses(TKeiyakuItem &p)
{
    // Class amounts are accumulated with += and -=, so a total must start from zeros or a second
    // run would double them.
    p.Kanrihi.fill(0);
    p.KanrihiS.fill(0);
}

} // namespace

TCalPRounding RoundingOf(const TZQResource &r)
{
    TCalPRounding out;
    out.Tnk1 = r.PsM_1JiTnk;
    out.Kin1 = r.PsM_1JiKin;
    out.Tnk2 = r.PsM_2STTnk;
    out.Kin2 = r.PsM_2STKin;
    out.PackageTnk = r.PsM_2SPTnk;
    out.SyokeK = r.PsM_SyokeK;
    out.SyokeG = r.PsM_SyokeG;
    out.SyokeI = r.PsM_SyokeI;
    out.Roumu = r.PsM_Roumu;
    out.MRZ = r.PsM_MRZ;
    out.Syozappi = r.PsM_Syozappi;
    return out;
}

TCalPPrice::TCalPPrice(TCalPSheet &sheet, const TCalPRounding &rounding)
    : Sheet(sheet)
    , Rounding(rounding)
{
}

void TCalPPrice::Changed(TSbtItem &item)
{
    if (NodeChanged)
        NodeChanged(item);
}

std::vector<TSbtItem *> TCalPPrice::ChildrenOf(const TSbtItem &item) const
{
    std::vector<TSbtItem *> out;
    // The header item's children are the tree's top-level nodes, not the children of a node of its
    // own. Nodes without an item are skipped in both cases.
    if (IsHeader(item)) {
        for (int i = 0; i < Sheet.LvlItem.TopCount(); ++i)
            if (TSbtItem *c = TCalPSheet::ItemOf(Sheet.LvlItem.TopNode(i)))
                out.push_back(c);
    } else if (item.Node) {
        for (int i = 0; i < item.Node->ChildCount(); ++i)
            if (TSbtItem *c = TCalPSheet::ItemOf(item.Node->Child(i)))
                out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------- one item

void TCalPPrice::CalcItemAmount(TSbtItem &item)
{
    if (!item.Node)
        return;
    TKeiyakuItem &p = Prices(item);
    const TZryObj &sub = item.Sub;
    // Top-level rows round their amounts by the header's rule, deeper rows by the composites'
    // rule. CalcCompositeTotal picks the same rule for the amounts it moves between classes.
    const TPsMarume amount = item.Node->GetParent() ? Rounding.Kin2 : Rounding.Kin1;
    // A composite's unit prices were already set by its total, so here they are just multiplied by
    // the quantity; InpTnk is not read. Amounts computed before the total would use the previous
    // unit prices.
    if (sub.ZairDist == kZairComposite) {
        p[dvDspSur] = Num(item.Sryo);
        p[dvDspKin] = Round(amount, p[dvDspSur] * p[dvDspTnk]);
        p[dvDspKins] = Round(amount, p[dvDspSur] * p[dvDspTnks]);
        return;
    }
    Extended q = Num(item.Sryo);
    Extended price = Num(p.InpTnk);
    TPsMarume rule = Rounding.MRZ;
    const QString &code = sub.Code;
    const TFKomkItem &k = item.Komk;
    if (IsSpecialItemCode(code)) {
        // priced as entered
    } else if (IsSyozappiCode(code)) {
        // The quantity is stored because CalcMiscItems later uses it as the percentage. The amount
        // stays 0 until that method has seen the siblings.
        p[dvDspSur] = q;
        p[dvDspTnk] = p[dvDspTnks] = p[dvDspKin] = p[dvDspKins] = 0;
        return;
    } else if (IsTankaCode(code)) {
        // An empty coefficient means no correction, whereas an entered 0 does bring the price to
        // 0.
        if (!k.TankaHoseiKeisu.trimmed().isEmpty())
            price *= Num(k.TankaHoseiKeisu);
        const Extended rate = k.BugakariHoseiRtu;
        // The productivity correction needs both a non-zero rate and the item's own flag "1". It
        // raises the price for a package's component but the quantity everywhere else.
        const bool corrected = !IsZero(rate) && sub.hoseitaiflg == QLatin1String("1");
        const Extended correction = corrected ? price * rate / 100 : 0;
        if (Sheet.IsUnderPackage(item.Node)) {
            // A package's component: a unit price only.
            Extended u = price + correction;
            // Both percentages are taken from the uncorrected price, not compounded: a labour
            // price of 1,000 with rates 10 and 5 gives 1,000 + 100 + 50 = 1,150. The material
            // coefficient instead multiplies the already corrected price.
            TPsMarume r = Rounding.MRZ;
            if (IsKikaiCode(code)) {
            } else if (IsRoumuCode(code)) {
                if (!IsZero(k.RoumuHoseiRtu))
                    u += price * k.RoumuHoseiRtu / 100;
                r = Rounding.Roumu;
            } else if (!IsTorokuCode(code) && !IsZero(k.ZairyoHoseiKeisu)) {
                u *= k.ZairyoHoseiKeisu;
            }
            // Quantity and amounts are zeroed, so a component adds nothing to its parent's sum;
            // the package's total comes from its block instead.
            p[dvDspSur] = p[dvDspKin] = p[dvDspKins] = 0;
            p[dvDspTnk] = Round(r, u);
            p[dvDspTnks] = 0;
            return;
        }
        if (corrected) {
            // The corrected quantity is rounded by the item's own quantity rule before it is
            // multiplied: 2.5 with a rate of 10 becomes 2.75, then is rounded.
            const TMarumeItem own = Sheet.Cycle.QuantityRounding(item);
            q = RoundValue(own.Kind, own.Digits, q + q * rate / 100);
        }
        // Machine and labour prices leave this chain for the common ending below and differ there
        // in the rounding rule; the other kinds finish in the last branch.
        if (IsKikaiCode(code)) {
        } else if (IsRoumuCode(code)) {
            if (!IsZero(k.RoumuHoseiRtu))
                price += price * k.RoumuHoseiRtu / 100;
            rule = Rounding.Roumu;
        } else {
            // The unit price is rounded before the multiplication, so the amount agrees with the
            // price shown. Registered-price codes skip the material coefficient.
            const Extended u = !IsTorokuCode(code) && !IsZero(k.ZairyoHoseiKeisu)
                                   ? Round(Rounding.MRZ, price * k.ZairyoHoseiKeisu)
                                   : Round(Rounding.MRZ, price);
            p[dvDspSur] = q;
            p[dvDspTnk] = u;
            p[dvDspTnks] = 0;
            const Extended e = Round(amount, q * u);
            // A supplied item puts its amount in the Kins column and 0 in the Kin column, so it
            // stays out of the parent's ordinary sum while still being totalled separately.
            p[dvDspKin] = k.SFlg ? 0 : e;
            p[dvDspKins] = k.SFlg ? e : 0;
            return;
        }
    }
    p[dvDspSur] = q;
    p[dvDspTnk] = Round(rule, price);
    p[dvDspTnks] = 0;
    p[dvDspKin] = Round(amount, q * p[dvDspTnk]);
    p[dvDspKins] = 0;
}

void TCalPPrice::CalcMiscItems(TSbtItem &item)
{
    const std::vector<TSbtItem *> children = ChildrenOf(item);
    std::vector<bool> pending(children.size());
    bool any = false;
    // The || any comes last so that the assignment to pending runs for each child; with the
    // operands swapped, short-circuiting would leave later misc items unmarked.
    for (size_t i = 0; i < children.size(); ++i)
        any = (pending[i] = IsSyozappiCode(children[i]->Sub.Code)) || any;
    if (!any)
        return;
    // Misc items may target other misc items, so each is computed once its whole group is settled.
    // An item settled early in a pass is already usable by later ones in the same pass; five
    // passes bound the search.
    for (int depth = 0; depth <= 4; ++depth) {
        bool waited = false;
        for (size_t m = 0; m < children.size(); ++m) {
            if (!pending[m])
                continue;
            TKeiyakuItem &mp = Prices(*children[m]);
            const int group = TargetGroup(*children[m]);
            if (group == 0) {
                mp[dvDspKin] = 0;
                pending[m] = false;
                continue;
            }
            Extended sum = 0;
            bool waits = false;
            for (size_t s = 0; s < children.size(); ++s) {
                const TSbtItem &sib = *children[s];
                // Zs holds one membership mark per group, so the group number 1 to 5 maps to index
                // 0 to 4.
                if (!sib.Komk.Zs[size_t(group - 1)])
                    continue;
                // A misc item that belongs to its own target group waits on itself and is never
                // settled, as are two items that target each other.
                if (pending[s])
                    waits = true;
                // A supplied sibling contributes from its Kins column, as its Kin column is 0.
                sum += sib.Komk.SFlg ? sib.Tanka[0][dvDspKins] : sib.Tanka[0][dvDspKin];
            }
            if (waits) {
                waited = true;
                continue;
            }
            // ZS3 fills the group's sum up to four significant digits: 123,456 becomes 123,500, so
            // the amount is 44. The others use their quantity as a percentage: 200,000 with
            // quantity 5 gives 10,000 before rounding.
            mp[dvDspKin] = IsCodeZS3(children[m]->Sub.Code)
                               ? RoundValue(kRoundUp, kFourDigits, sum) - sum
                               : Round(Rounding.Syozappi, sum * mp[dvDspSur] / 100);
            pending[m] = false;
        }
        if (!waited)
            break;
    }
    // Whatever is still waiting after the passes gets 0, so no amount from an earlier calculation
    // remains in the parent's sum.
    for (size_t m = 0; m < children.size(); ++m)
        if (pending[m])
            Prices(*children[m])[dvDspKin] = 0;
    // Only the first ZS8 item lowers the children's sum to four significant digits.
    for (TSbtItem *c : children) {
        if (!IsCodeZS8(c->Sub.Code) || TargetGroup(*c) == 0)
            continue;
        // The sum covers all the children, including this item's own amount just computed, and the
        // negative difference is added to that amount: for 1,234,567 it is 1,234,000 - 1,234,567 =
        // -567.
        Extended s = 0;
        for (const TSbtItem *o : children)
            s += o->Tanka[0][dvDspKin];
        Prices(*c)[dvDspKin] += RoundValue(kRoundDown, kFourDigits, s) - s;
        break;
    }
}

void TCalPPrice::CalcItemTotal(TSbtItem &item)
{
    if (!item.Node && !IsHeader(item))
        return;
    // The package test comes first, so an item that passes both tests is totalled from its block
    // and not from its child rows.
    if (!IsHeader(item) && TCalPSheet::IsPackageComposite(item.Node))
        CalcPackageTotal(item);
    else if (IsHeader(item) || TCalPSheet::IsCompositeItem(item.Node))
        CalcCompositeTotal(item);
}

void TCalPPrice::CalcPackageTotal(TSbtItem &item)
{
    TKeiyakuItem &p = Prices(item);
    ClearClasses(p);
    // The price of -1 has the module compute the price first; the block must be read after this
    // call to see the new figures. Without a module the stored block is used.
    if (Package)
        Package->CalcPackagePrice(item, -1);
    TXMLTag &doc = item.Body;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kPackageBlock});
    Extended c = block ? doc.ReadFloat(block, QStringLiteral("%sp_p0000001kin")) : 0;
    const Extended m = block ? doc.ReadFloat(block, QStringLiteral("%sp_p0000001maekin")) : 0;
    Extended d = 0;
    // The detail rows of the four kinds are sorted into management-cost classes. Supplied rows go
    // to KanrihiS, and their dmaekin values add up to d, the part to take off the price. A row
    // with an unknown class is skipped altogether, also for d.
    for (const char *name :
         {"%blsp_roumudata", "%blsp_zairyodata", "%blsp_kikaidata", "%blsp_shijyodata"}) {
        for (TXMLNode *n = block ? doc.GetNode(block, {QLatin1String(name)}) : nullptr; n;
             n = doc.NextNode(n)) {
            const int k = ClassIndex(doc.ReadString(n, QStringLiteral("%sp_cmstkanrihi")));
            if (k < 0)
                continue;
            const Extended amount = doc.ReadFloat(n, QStringLiteral("%sp_dkin"));
            if (doc.ReadString(n, QStringLiteral("%sp_cshikyuhin")) == QLatin1String("1")) {
                p.KanrihiS[size_t(k)] += amount;
                d += doc.ReadFloat(n, QStringLiteral("%sp_dmaekin"));
            } else {
                p.Kanrihi[size_t(k)] += amount;
            }
        }
    }
    Extended e = 0;
    for (Extended s : p.KanrihiS)
        e += s;
    // With supplied rows the price is derived again from the unrounded m: m = 123,456 and d =
    // 3,000 leave 120,456, rounded up to 120,500 and then by the package rule. The module then
    // recomputes the item with this fixed price.
    if (!IsZero(d)) {
        c = Round(Rounding.PackageTnk, RoundValue(kRoundUp, kFourDigits, m - d));
        if (Package)
            Package->CalcPackagePrice(item, c);
    }
    // Finish has to follow the last price call, because it releases the module that the second
    // call reuses.
    if (Package)
        Package->Finish(item);
    p[dvCldSumKin] = c;
    p[dvCldSumKins] = e;
    // The block's price is taken as it is, not divided by PerSury; a zero PerSury just sets both
    // unit prices to 0.
    const bool perUnit = !IsZero(Num(item.Sub.PerSury));
    p[dvDspTnk] = perUnit ? p[dvCldSumKin] : 0;
    p[dvDspTnks] = perUnit ? p[dvCldSumKins] : 0;
    p.InpTnk = FloatToPlainStr(p[dvDspTnk]);
    // Multiplies the new unit prices by the quantity, so the parent can sum this item straight
    // afterwards.
    CalcItemAmount(item);
}

void TCalPPrice::CalcCompositeTotal(TSbtItem &item)
{
    TKeiyakuItem &p = Prices(item);
    ClearClasses(p);
    const bool header = IsHeader(item);
    const TPsMarume amount = header ? Rounding.Kin1 : Rounding.Kin2;
    Extended c = 0;
    Extended e = 0;
    for (TSbtItem *child : ChildrenOf(item)) {
        // Rows that are not selected add neither to the sums nor to the classes.
        if (child->ISlt != 1)
            continue;
        const TKeiyakuItem &cp = child->Tanka[0];
        c += cp[dvDspKin];
        e += cp[dvDspKins];
        // The child's whole amount is first booked to its own class; the loop further down then
        // moves out the shares that its own breakdown assigns to other classes.
        int k = ClassIndex(child->Sub.kanrihikbn);
        if (k >= 0) {
            p.Kanrihi[size_t(k)] += cp[dvDspKin];
            p.KanrihiS[size_t(k)] += cp[dvDspKins];
        } else {
            k = 0;
        }
        const Extended u = Num(child->Sub.PerSury);
        // Without a per-quantity the breakdown cannot be scaled to the quantity used, so the
        // amount stays in the child's class.
        if (IsZero(u))
            continue;
        // The child's breakdown is for PerSury units, so it is divided with the rounding that fits
        // the child's kind before it is scaled up.
        const TPsMarume perUnit =
            TCalPSheet::IsPackageComposite(child->Node) ? Rounding.PackageTnk : Rounding.Tnk2;
        for (int i = 1; i < kKanrihiClassCount; ++i) {
            if (i == k)
                continue;
            auto move = [&](const std::array<Extended, kKanrihiClassCount> &from,
                            std::array<Extended, kKanrihiClassCount> &to) {
                if (IsZero(from[size_t(i)]))
                    return;
                // A child's breakdown holding 1,000 in class i, for 10 units and used 3 times,
                // gives 1,000 / 10 × 3 = 300. That 300 leaves class k and enters class i, so the
                // sum over the classes does not change.
                const Extended v =
                    Round(amount, Round(perUnit, from[size_t(i)] / u) * cp[dvDspSur]);
                to[size_t(k)] -= v;
                to[size_t(i)] += v;
            };
            // Ordinary and supplied amounts are moved separately, so neither column leaks into the
            // other.
            move(cp.Kanrihi, p.Kanrihi);
            move(cp.KanrihiS, p.KanrihiS);
        }
    }
    p[dvCldSumKin] = c;
    p[dvCldSumKins] = e;
    const Extended u = Num(item.Sub.PerSury);
    if (!header) {
        // The sum covers PerSury units: 12,000 for 10 units gives a unit price of 1,200 before
        // rounding. A zero PerSury gives 0 instead of a division by zero.
        p[dvDspTnk] = IsZero(u) ? 0 : Round(Rounding.Tnk2, c / u);
        p[dvDspTnks] = IsZero(u) ? 0 : Round(Rounding.Tnk2, e / u);
        // The entered price follows the calculated one, so a later reset to a user-defined item
        // keeps showing the same figure.
        p.InpTnk = FloatToPlainStr(p[dvDspTnk]);
        CalcItemAmount(item);
        return;
    }
    // The header has no amount of its own; outside track work its unit price is the plain sum per
    // unit.
    if (!TrackWork) {
        p[dvDspTnk] = IsZero(u) ? 0 : Round(Rounding.Tnk1, c / u);
        p[dvDspTnks] = IsZero(u) ? 0 : Round(Rounding.Tnk1, e / u);
        p.InpTnk = FloatToPlainStr(p[dvDspTnk]);
        return;
    }
    CalcOverheads(item, c, e, u);
}

void TCalPPrice::CalcOverheads(TSbtItem &header, Extended c, Extended e, Extended u)
{
    TKeiyakuItem &p = Prices(header);
    // Clears the overhead figures as one run of indices, so their enumerators must stay contiguous
    // from dvHeadRitsuK to dvHeadKinI. Otherwise old figures would remain when the overhead is
    // skipped.
    for (int v = dvHeadRitsuK; v <= dvHeadKinI; ++v)
        p.Values[size_t(v)] = 0;
    Extended total = c;
    // Aggregation kind 2 carries no overhead, so the total stays the plain sum c.
    if (!AggregationKind2) {
        auto excluded = [&](int kind, bool supplied) {
            Extended sum = 0;
            for (int i = 0; i < kKanrihiClassCount; ++i)
                if (ExcludedFrom(i, kind))
                    sum += supplied ? p.KanrihiS[size_t(i)] : p.Kanrihi[size_t(i)];
            return sum;
        };
        // First step: with c = 1,000,000, e = 100,000 and 50,000 excluded from c, the base is
        // 1,050,000, and a rate of 20 gives 210,000 before rounding.
        p[dvHeadRitsuK] = Rates[0];
        p[dvHeadTaisyoKJ] = c;
        p[dvHeadTaisyoKS] = e;
        p[dvHeadHitaisyoKJ] = excluded(0, false);
        p[dvHeadHitaisyoKS] = excluded(0, true);
        p[dvHeadTaisyoK] =
            (p[dvHeadTaisyoKJ] - p[dvHeadHitaisyoKJ]) + (p[dvHeadTaisyoKS] - p[dvHeadHitaisyoKS]);
        p[dvHeadKinK] = Round(Rounding.SyokeK, p[dvHeadTaisyoK] * Rates[0] / 100);

        p[dvHeadRitsuG] = Rates[1];
        // The second step builds on the first: its base adds the rounded first overhead to c, so
        // the order of the steps matters. Supplied amounts count again, less this step's own
        // exclusions.
        p[dvHeadTaisyoGJ] = c + p[dvHeadKinK];
        p[dvHeadTaisyoGS] = e;
        p[dvHeadHitaisyoGJ] = excluded(1, false);
        p[dvHeadHitaisyoGS] = excluded(1, true);
        p[dvHeadTaisyoG] =
            (p[dvHeadTaisyoGJ] - p[dvHeadHitaisyoGJ]) + (p[dvHeadTaisyoGS] - p[dvHeadHitaisyoGS]);
        p[dvHeadKinG] = Round(Rounding.SyokeG, p[dvHeadTaisyoG] * Rates[1] / 100);

        p[dvHeadRitsuI] = Rates[2];
        // The third step continues from the second's total before exclusions and leaves out
        // supplied amounts, which therefore raise the total through the first two overheads but
        // are never part of it.
        p[dvHeadTaisyoIJ] = p[dvHeadTaisyoGJ] + p[dvHeadKinG];
        p[dvHeadHitaisyoIJ] = excluded(2, false);
        p[dvHeadTaisyoI] = p[dvHeadTaisyoIJ] - p[dvHeadHitaisyoIJ];
        p[dvHeadKinI] = Round(Rounding.SyokeI, p[dvHeadTaisyoI] * Rates[2] / 100);
        // Exclusions reduce the bases, not the total. The trip through plain text makes the stored
        // total equal to the value read back from its written form.
        total = StrToFloatSafe(FloatToPlainStr(p[dvHeadTaisyoIJ] + p[dvHeadKinI]));
    }
    p[dvHeadKSumKin] = total;
    p[dvDspTnk] = IsZero(u) ? 0 : Round(Rounding.Tnk1, total / u);
    p.InpTnk = FloatToPlainStr(p[dvDspTnk]);
}

// ---------------------------------------------------------------- chains

void TCalPPrice::CalcSubtreeTotals(TVstNode *node)
{
    if (!node)
        return;
    // Children are finished before their parent, as the parent sums their amounts. Rows without
    // children are not recalculated, so their amounts must be up to date before this runs.
    for (int i = 0; i < node->ChildCount(); ++i)
        if (node->Child(i)->ChildCount() > 0)
            CalcSubtreeTotals(node->Child(i));
    if (TSbtItem *item = TCalPSheet::ItemOf(node)) {
        // Misc items come first because the total sums their amounts too.
        CalcMiscItems(*item);
        CalcItemTotal(*item);
    }
}

void TCalPPrice::CalcAllTotals()
{
    for (int i = 0; i < Sheet.LvlItem.TopCount(); ++i)
        if (TCalPSheet::ItemOf(Sheet.LvlItem.TopNode(i)))
            CalcSubtreeTotals(Sheet.LvlItem.TopNode(i));
    // The header comes last, once every top-level row has its final amount.
    if (Sheet.Root) {
        CalcMiscItems(*Sheet.Root);
        CalcItemTotal(*Sheet.Root);
    }
}

void TCalPPrice::CalcAncestorsAndHeader(TVstNode *node)
{
    // Goes from the parent outward, since each level's new amount feeds the next; siblings keep
    // their stored amounts.
    for (TVstNode *up = node ? node->GetParent() : nullptr; up; up = up->GetParent())
        if (TSbtItem *a = TCalPSheet::ItemOf(up)) {
            CalcMiscItems(*a);
            CalcItemTotal(*a);
        }
    if (Sheet.Root) {
        CalcMiscItems(*Sheet.Root);
        CalcItemTotal(*Sheet.Root);
    }
}

void TCalPPrice::CalcTotalsUp(TSbtItem &item)
{
    if (item.Node) {
        CalcMiscItems(item);
        CalcItemTotal(item);
    }
    // For an item without a node this loop has no ancestors and just the header is recalculated.
    CalcAncestorsAndHeader(item.Node);
}

void TCalPPrice::CalcSubtreeAndUp(TSbtItem &item)
{
    if (!item.Node) {
        CalcAllTotals();
        return;
    }
    // The item itself is totalled here as the subtree's last step, so the walk upward can start at
    // its parent.
    CalcSubtreeTotals(item.Node);
    CalcAncestorsAndHeader(item.Node);
}

void TCalPPrice::CalcFromTopAncestor(TSbtItem &item)
{
    if (!item.Node) {
        CalcAllTotals();
        return;
    }
    // Climbs to the top-level row, so that the whole branch is totalled again and not just the
    // path above the item.
    TVstNode *top = item.Node;
    while (top->GetParent())
        top = top->GetParent();
    if (TSbtItem *t = TCalPSheet::ItemOf(top))
        CalcSubtreeAndUp(*t);
}

void TCalPPrice::CalcAllItemAmounts()
{
    // Refreshes amounts without totals: composites are multiplied with the unit price they already
    // have, so a totals run has to follow if prices below them changed.
    for (int i = 0; i < Sheet.LvlItem.TopCount(); ++i) {
        TVstNode *top = Sheet.LvlItem.TopNode(i);
        if (top->ChildCount() > 0)
            CalcItemAmountsBelow(top);
        else if (TSbtItem *item = TCalPSheet::ItemOf(top))
            CalcItemAmount(*item);
    }
}

void TCalPPrice::CalcItemAmountsBelow(TVstNode *node)
{
    if (!node)
        return;
    for (int i = 0; i < node->ChildCount(); ++i) {
        TVstNode *child = node->Child(i);
        if (child->ChildCount() > 0)
            CalcItemAmountsBelow(child);
        else if (TSbtItem *item = TCalPSheet::ItemOf(child))
            CalcItemAmount(*item);
    }
    // The node's own amount comes after those below it; rows with children are reached through the
    // recursion, so each row is computed once.
    if (TSbtItem *item = TCalPSheet::ItemOf(node))
        CalcItemAmount(*item);
}

void TCalPPrice::CalcNodeAmounts(TVstNode *node)
{
    // Stops at one level, unlike CalcItemAmountsBelow, and leaves grandchildren untouched.
    if (!node) {
        for (int i = 0; i < Sheet.LvlItem.TopCount(); ++i)
            if (TSbtItem *item = TCalPSheet::ItemOf(Sheet.LvlItem.TopNode(i)))
                CalcItemAmount(*item);
        return;
    }
    for (int i = 0; i < node->ChildCount(); ++i)
        if (TSbtItem *item = TCalPSheet::ItemOf(node->Child(i)))
            CalcItemAmount(*item);
    if (TSbtItem *item = TCalPSheet::ItemOf(node))
        CalcItemAmount(*item);
}

// ---------------------------------------------------------------- edits

void TCalPPrice::ApplyPriceToSameItems(TSbtItem &item)
{
    const TZryObj &s = item.Sub;
    // Master dates are compared by month, so two days of the same month count as the same price
    // period.
    const QString month = FirstOfMonthYmd(s.mstymd);
    for (TVstNode *node : Sheet.AllNodes()) {
        TSbtItem *other = TCalPSheet::ItemOf(node);
        if (!other || other == &item || TCalPSheet::IsCompositeItem(node))
            continue;
        const TZryObj &o = other->Sub;
        // Name, 規格 and unit must match as well as the code, so the price does not spread to an
        // item that shares the code but was edited to mean something else.
        if (IsPricedCode(o.Code) && o.Code == s.Code && FirstOfMonthYmd(o.mstymd) == month &&
            o.Name == s.Name && o.Kika == s.Kika && o.Tani == s.Tani)
            other->Tanka[0].InpTnk = item.Tanka[0].InpTnk;
    }
    // Amounts have to be renewed first, as the totals do not recalculate rows without children.
    CalcAllItemAmounts();
    CalcAllTotals();
}

bool TCalPPrice::ResetPackageItem(TSbtItem &item)
{
    if (!item.Node || !TCalPSheet::IsCompositeItem(item.Node) || IsSpecialItemCode(item.Sub.Code) ||
        !NewZairCode)
        return false;
    // Determined before the new code is set and the package block is deleted.
    const bool package = TCalPSheet::IsPackageComposite(item.Node);
    item.Sub.Code = NewZairCode();
    ClearMasterLink(item, package);
    TXMLTag &doc = item.Body;
    doc.WriteInteger(doc.ForceNode(doc.ForceRoot(), {kSettingsBlock}), 0,
                     QStringLiteral("%st_jsts"));
    item.Err.FurtherCode = 0;
    return true;
}

void TCalPPrice::ClearMasterLink(TSbtItem &item, bool package)
{
    TZryObj &s = item.Sub;
    s.mstken.clear();
    s.mstcik.clear();
    s.mstymd.clear();
    // The link fields are cleared together, so no date or price remains from a master entry the
    // item no longer belongs to.
    s.msttnk = 0;
    TXMLTag &doc = item.Body;
    TXMLNode *root = doc.ForceRoot();
    if (package)
        doc.DeleteNode(root, {kPackageBlock});
    TXMLNode *settings = doc.FindNode(root, {kSettingsBlock});
    // Komk is read from the block, so it has to be read again after the flag is deleted;
    // CalcMiscItems chooses between the Kin and Kins columns by it.
    if (item.Komk.SFlg && settings) {
        doc.DeleteNode(settings, {QStringLiteral("%st_sflg")});
        ReadKomkItem(doc, root, item.Komk);
    }
    // A package's direct children are recalculated too, since they were priced as components and
    // had no amounts. Totals are not touched here and are left to the caller.
    if (package)
        CalcNodeAmounts(item.Node);
    else
        CalcItemAmount(item);
    // The node may occur several times, so it is deleted until none is found.
    while (doc.FindNode(root, {QStringLiteral("%blsekisan")}))
        doc.DeleteNode(root, {QStringLiteral("%blsekisan")});
    // The settings are looked up again after the deletions, and the stored digest and conditions
    // are removed along with the master link.
    if ((settings = doc.FindNode(root, {kSettingsBlock}))) {
        doc.DeleteNode(settings, {QStringLiteral("%st_jmd5")});
        while (doc.GetNode(settings, {QStringLiteral("%blst_jyoken")}))
            doc.DeleteNode(settings, {QStringLiteral("%blst_jyoken")});
    }
    Changed(item);
}

void TCalPPrice::ResetAncestorPackages(TSbtItem &item)
{
    for (TVstNode *up = item.Node ? item.Node->GetParent() : nullptr; up; up = up->GetParent()) {
        TSbtItem *a = TCalPSheet::ItemOf(up);
        // Stops at the first ancestor that is not reset, for instance one that already has a
        // special code; ancestors above it are left alone even if they could be reset.
        if (!a || !ResetPackageItem(*a))
            break;
    }
}

void TCalPPrice::ResetPackageChain(TSbtItem &item)
{
    // The ancestors are changed only when the item itself was, so repeating the call on an already
    // reset item does nothing.
    if (ResetPackageItem(item))
        ResetAncestorPackages(item);
}

void TCalPPrice::PickRegisteredPrices(TVstNode *node,
                                      const std::function<void(TSbtItem &, const QString &)> &pick)
{
    const TSbtItem *owner = TCalPSheet::ItemOf(node);
    if (!node || !owner)
        return;
    // Counted beforehand because each title shows the total: the second of three gets "[2/3]".
    int count = 0;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const TSbtItem *c = TCalPSheet::ItemOf(node->Child(i)); c && IsTorokuCode(c->Sub.Code))
            ++count;
    int number = 0;
    for (int i = 0; i < node->ChildCount(); ++i) {
        TVstNode *childNode = node->Child(i);
        TSbtItem *child = TCalPSheet::ItemOf(childNode);
        if (child && IsTorokuCode(child->Sub.Code)) {
            ++number;
            pick(*child, QStringLiteral("[%1/%2] %3 %4")
                             .arg(number)
                             .arg(count)
                             .arg(owner->Sub.Code, owner->Sub.Name));
            // The caption is rebuilt after the pick, as the callback may have changed the item.
            childNode->SetText(TCalPSheet::Caption(*child));
        }
        // The numbering starts again at each level, with that child as the owner named in the
        // title; a child without an item ends its branch.
        PickRegisteredPrices(childNode, pick);
    }
}

void TCalPPrice::InheritShiftKind(TVstNode *node)
{
    TSbtItem *item = TCalPSheet::ItemOf(node);
    if (!item)
        return;
    // The kind defaults to 1 when the parent has no settings block or no shift key.
    int kind = 1;
    if (const TSbtItem *parent = TCalPSheet::ItemOf(node->GetParent())) {
        const TXMLTag &doc = parent->Body;
        TXMLNode *s = doc.FindNode(doc.FindRoot(), {kSettingsBlock});
        kind = s ? doc.ReadInteger(s, kShiftKey, 1) : 1;
    } else {
        TMemTRW &row = Sheet.NodeRow;
        // A top-level item depends on the tree node's level: above 3 gives 1, otherwise 0. Without
        // a row the level counts as 4, hence kind 1. A shift key in the node's own settings
        // overrides this.
        const int level = row.Count() > 0 ? row.GetSmallint(trwTREELEVEL) : 4;
        kind = level > 3 ? 1 : 0;
        if (row.Count() > 0) {
            TXMLTag doc;
            doc.SetTagText(row.GetString(trwTREESANSIKI));
            if (TXMLNode *s = doc.FindNode(doc.FindRoot(), {kSettingsBlock}))
                kind = doc.ReadInteger(s, kShiftKey, kind);
        }
    }
    TXMLTag &doc = item->Body;
    // Kind 0 is written as empty text, other kinds as their number.
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {kSettingsBlock}),
                    kind == 0 ? QString() : QString::number(kind), kShiftKey);
}

void TCalPPrice::InheritShiftKindTree(TVstNode *node)
{
    if (!node)
        return;
    // The kind passes down through the parents' blocks one level at a time, so the result relies
    // on a parent being visited before its children.
    Sheet.LvlItem.IterateSubtree(node, false,
                                 [this](TVstNode &n, bool &) { InheritShiftKind(&n); });
}

} // namespace zq::unitprice
