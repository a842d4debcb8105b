/*
 * Collects the figures behind a package unit price from an item's settings document and formats
 * them as display text. TSPKonkyo::Of reads the prices and the share of each cost kind, and
 * FillTerms adds up to four terms per kind, taking current prices from the child rows. Nothing is
 * written back, and the formulas are built as text without being calculated.
 */
#include "costcalc/productivity/SPKonkyo.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "costcalc/PackageBlock.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/XMLTag.h"

#include <QStringList>

namespace zq {

using calcsheets::TSbtItem;

namespace {

QString Amount(Extended x)
{
    return FormatFloatPattern(QStringLiteral("#,##0.##"), x);
}

// Searches direct children only; the first with the code wins, and null means none has it.
const calcsheets::TSbtItem *ChildWithCode(const TVstNode *node, const QString &code)
{
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const TSbtItem *c = node->Child(i)->DataAs<TSbtItem>(); c && c->Sub.Code == code)
            return c;
    return nullptr;
}

void FillTerms(const TVstNode *node, const TXMLTag &doc, TXMLNode *block, const QString &element,
               int bound, TSPKonkyoKind &kind)
{
    // Elements are placed by their number, not by document order, and a repeated number overwrites
    // the earlier one. The array has eight places, so the bound may be at most 7.
    std::array<TXMLNode *, 8> slots{};
    for (TXMLNode *e = doc.GetNode(block, {element}); e; e = doc.NextNode(e)) {
        const int no = doc.ReadInteger(e, QStringLiteral("%sp_no"));
        if (no >= 1 && no <= bound + 1)
            slots[size_t(no - 1)] = e;
    }
    QStringList ratios;
    // Only the first four terms are shown, though numbers up to bound + 1 are accepted: with bound
    // 5, terms 5 and 6 are stored in slots but not displayed.
    for (int n = 0; n < 4 && n <= bound; ++n) {
        TSPKonkyoTerm &t = kind.Term[size_t(n)];
        TXMLNode *e = slots[size_t(n)];
        if (!e) {
            t = TSPKonkyoTerm{};
            t.Standard = QStringLiteral("0");
        } else {
            const TSbtItem *row = ChildWithCode(node, doc.ReadString(e, QStringLiteral("%sp_cd")));
            t.Standard = Amount(doc.ReadFloat(e, QStringLiteral("%sp_dmsttanka")));
            t.Ratio = Amount(doc.ReadFloat(e, QStringLiteral("%sp_dkr")));
            // If no child row has the term's code, the current price shows as 0 and the hint stays
            // unset, while the stored price and ratio still appear.
            t.Current = Amount(row ? row->Tanka[0][calcsheets::dvDspTnk] : 0);
            if (row) {
                t.Hint = row->Sub.Code;
                for (const QString &s : {row->Sub.Name, row->Sub.Kika})
                    if (!s.isEmpty())
                        t.Hint += QStringLiteral("\r\n") + s;
            }
        }
        ratios << t.Ratio;
    }
    kind.Terms = ratios.join(QStringLiteral(" + "));
}

} // namespace

TSPKonkyo TSPKonkyo::Of(const TVstNode *node)
{
    TSPKonkyo k;
    const TSbtItem *item = node ? node->DataAs<TSbtItem>() : nullptr;
    if (!item)
        return k;
    k.Name = item->Sub.Name;
    k.Kika = item->Sub.Kika;
    k.Tani = item->Sub.Tani;
    const TXMLTag &doc = item->Body;
    TXMLNode *root = doc.FindRoot();
    TXMLNode *block = root ? doc.FindNode(root, {kPackageBlock}) : nullptr;
    // An item without the package block still returns its name, specification and unit.
    if (!block)
        return k;
    const Extended before = doc.ReadFloat(block, QStringLiteral("%sp_p0000001maekin"));
    k.MstTanka = Amount(doc.ReadFloat(block, QStringLiteral("%sp_dmsttanka")));
    // Both texts come from the same stored price: this one is rounded and shows up to four
    // decimals, the next is unrounded with up to ten.
    k.SPTanka = FormatFloatPattern(QStringLiteral("#,##0.####"), RoundValue(3, -904, before));
    k.SPMaeTanka = FormatFloatPattern(QStringLiteral("#,##0.##########"), before);
    struct Kind
    {
        const char *share;
        const QString &element;
        int bound;
    };
    // The order fixes which place in Kinds each cost kind gets and the order of the shares in
    // Rest.
    const Kind kinds[KindCount] = {{"%sp_droumukr", kPackageLabour, 5},
                                   {"%sp_dzairyokr", kPackageMaterial, 7},
                                   {"%sp_dkikaikr", kPackageMachine, 5},
                                   {"%sp_dshijyokr", kPackageMarket, 3}};
    QStringList shares;
    for (int i = 0; i < KindCount; ++i) {
        TSPKonkyoKind &kind = k.Kinds[size_t(i)];
        kind.Share = Amount(doc.ReadFloat(block, QLatin1String(kinds[i].share)));
        shares << kind.Share;
        FillTerms(node, doc, block, kinds[i].element, kinds[i].bound, kind);
    }
    // With shares of 30, 20, 10 and 5 the text reads "100 - 30 - 20 - 10 - 5".
    k.Rest = QStringLiteral("100 - ") + shares.join(QStringLiteral(" - "));
    return k;
}

} // namespace zq
