// The overhead statement of the cost views: the 細別 amounts summed per aggregation kind and
// temporary-works item, the statement stored in the design's attribute document, and the
// cost build-up (直接工事費 .. 工事費計) as summary rows after the design's rows.
#include "controls/TrNodeRules.h"
#include "costcalc/ChartModule.h"
#include "costcalc/SekPaSkhOpt.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

namespace zq::costsheet {

namespace {

// WriteOverheadStatement replaces the first of these blocks, or the rough one when it runs for the
// rough cost. The previous and contract blocks are read and left as they are, and only when
// KojiUpCount is above 0.
const QString kStatement = QStringLiteral("%blkanssyokeihi");
const QString kPreviousStatement = QStringLiteral("%blzanssyokeihi");
const QString kContractStatement = QStringLiteral("%bltanssyokeihi");
const QString kRoughStatement = QStringLiteral("%blgskanssyokeihi");
const QString kPreviousRoughStatement = QStringLiteral("%blgszanssyokeihi");

// One line of the cost build-up: its name, its note and its amount in a statement record.
struct TSummaryLine
{
    QString Name;
    QString Note;
    Extended Amount = 0;
    Extended Previous = 0;
    // A line whose amount fell to zero still counts while its previous amount is not zero.
    // AddSummaryRow applies the same test, so a subtotal tied to a line appears together with that
    // line.
    bool Shown() const { return !FloatIsZero(Amount) || !FloatIsZero(Previous); }
};

} // namespace

// A row without a tree node is a summary row. Taking them out before new ones are appended keeps
// repeated runs of WriteOverheadStatement from stacking a second build-up under the first.
void TSethubiSheet::RemoveSummaryRows()
{
    // Walking from the back means an erase does not shift the rows still to be visited. The
    // unsigned index is tested before it is lowered, so index 0 is handled and the loop then ends.
    for (size_t i = m_rows.size(); i-- > 0;)
        if (!m_rows[i].Node) {
            // The pointer has to be taken before the erase, since the row holding it goes away.
            // Freeing comes last, so m_rows does not hold a freed object.
            TSBObj *obj = m_rows[i].Obj;
            m_rows.erase(m_rows.begin() + qsizetype(i));
            FreeSbObj(obj);
        }
}

// Source 1 fills the contract amount columns; another value fills the rough cost columns. The
// columns of the other source keep what NewSbObj gave them.
void TSethubiSheet::AddSummaryRow(const QString &name, const QString &note, Extended amount,
                                  Extended previous, int source)
{
    if (FloatIsZero(amount) && FloatIsZero(previous))
        return;
    TSBObj *o = NewSbObj();
    o->SbTyp = 0;
    o->SbName = name;
    o->SbTani = QStringLiteral("式");
    // FillPrintBreakdown reads the planned quantities as numbers, so a summary row prints quantity
    // 1 on both sides and a quantity difference of 1 - 1 = 0.
    o->SbKonkNum = o->SbKonkPlanNum = o->SbZenkNum = o->SbZenkPlanNum = QStringLiteral("1");
    QString &kingaku = source == 1 ? o->SbKingaku : o->SbGenkKingaku;
    QString &zenk = source == 1 ? o->SbZenkKingaku : o->SbGenkKingaku2;
    kingaku = FloatToPlainStr(amount);
    // Without a design change there is no previous amount to show, and the column is not set to
    // "0".
    if (KojiUpCount > 0)
        zenk = FloatToPlainStr(previous);
    if (!TrimChars(note, kBlanks).isEmpty())
        o->SbGenkTekiyo = note;
    // The null node is what marks this as a summary row for RemoveSummaryRows, SumItemAmounts and
    // the print lists. The object stays with the row until RemoveSummaryRows frees it.
    m_rows.push_back({nullptr, o});
}

// Builds the lines in their fixed sheet order from the current amounts in items[0] and the
// previous ones in items[1]. Lines with both amounts zero are dropped later by AddSummaryRow, so
// the order here needs no gaps.
void TSethubiSheet::AddOverheadSummary(const TFSyukeiKinItems &items, int source,
                                       const TDesignMasterKey &design)
{
    const TFSyukeiKinItem &now = items[0];
    const TFSyukeiKinItem &before = items[1];
    const auto level = [&](int n, bool plain = true) {
        return TSummaryLine{GetCostLevelNameEx(n, plain), QString(), now.himokukin[size_t(n)],
                            before.himokukin[size_t(n)]};
    };
    const auto kind = [&](int j, bool withNote = true, int suffixMode = -1) {
        return TSummaryLine{GetSyokeihiNameEx(j, 1, suffixMode, design),
                            withNote ? now.keijyobiko[size_t(j)] : QString(),
                            now.keijyokin[size_t(j)], before.keijyokin[size_t(j)]};
    };
    // 工場製作費 and 直接工事費 are the amounts of their aggregation kinds.
    TSummaryLine factory = level(hkKojoSeisakuhi);
    factory.Amount = now.tkkin[skKojo];
    factory.Previous = before.tkkin[skKojo];
    TSummaryLine direct = level(hkChokusetu);
    direct.Amount = now.tkkin[skChokusetu];
    direct.Previous = before.tkkin[skChokusetu];
    const TSummaryLine labour = kind(okKansetu);
    const TSummaryLine factoryCost = level(hkKojoSeisakuGenka, false);
    TSummaryLine tax = level(hkSyouhizei);
    tax.Note = now.himokubiko[hkSyouhizei];

    std::vector<TSummaryLine> lines{factory, labour};
    // This subtotal depends on the labour line and not on its own amount: without labour it is
    // left out even if it is not zero. The subtotal after the factory cost further down works the
    // same way.
    if (labour.Shown())
        lines.push_back(level(hkKojoJunKoujihi));
    lines.insert(lines.end(), {kind(okKojyokan), factoryCost, direct, kind(okImage, true, 0),
                               kind(okKyotu, true, 0), level(hkKyotuKasetu), level(hkJunKoujihi),
                               kind(okGenba), kind(okTyugeniji, false)});
    if (factoryCost.Shown())
        lines.push_back(level(hkGenbaGenka, false));
    lines.insert(lines.end(), {level(hkKoujiGenka), kind(okIppan), kind(okKoujikakaku, false), tax,
                               level(hkKoujihiKei)});
    for (const TSummaryLine &l : lines)
        AddSummaryRow(l.Name, l.Note, l.Amount, l.Previous, source);
}

// Adds to what the record already holds and resets nothing, so the caller has to pass a prepared
// record. For the rough cost just the two plain totals are filled, from SbGenkKingaku.
void TSethubiSheet::SumItemAmounts(TFSyukeiKinItem &r, bool roughCost) const
{
    // Each row is rounded before it is added, so the total agrees with the rounded amounts of the
    // rows. If the rule drops decimals, two rows of 10.6 give 20, not 21.
    const auto rounded = [this](const QString &text) {
        return RoundValue(AmountRounding.Kind, AmountRounding.Pos, StrToFloatSafe(text));
    };
    const auto roundedValue = [this](Extended x) {
        return RoundValue(AmountRounding.Kind, AmountRounding.Pos, x);
    };
    for (const TSBRow &row : m_rows) {
        if (!row.Node || row.Obj->SbTyp != 4)
            continue;
        const TTrObj *tr = GetTrObj(row.Node);
        const TSBObj &o = *row.Obj;
        // The kind is used as an array index, so 0, a value past the end or a missing tree object
        // falls back to direct cost. The temporary-works flag below falls back to item 0 in the
        // same way.
        const size_t k = tr && tr->TrSyukei.Kind > 0 && tr->TrSyukei.Kind < kSyukeiKinds
                             ? tr->TrSyukei.Kind
                             : size_t(skChokusetu);
        const size_t t = tr && tr->TrSyukei.Flag < kKasetuItems ? tr->TrSyukei.Flag : 0;
        const Extended x = rounded(roughCost ? o.SbGenkKingaku : o.SbKingaku);
        r.tkkin[k] += x;
        r.krkin[t] += x;
        if (roughCost)
            continue;
        const Extended z = rounded(o.SbKingakuS);
        r.tkkins[k] += z;
        r.krkins[t] += z;
        // Every class amount is entered twice, once under the aggregation kind k and once under
        // the temporary-works item t, so both groupings have the same class totals.
        for (size_t m = 0; m < size_t(kKanriClasses); ++m) {
            const Extended a = roundedValue(o.SbKanriKin[m]);
            const Extended b = roundedValue(o.SbKanriSKin[m]);
            r.tkkinKbn[k][m] += a;
            r.tkkinsKbn[k][m] += b;
            r.krkinKbn[t][m] += a;
            r.krkinsKbn[t][m] += b;
        }
    }
}

void TSethubiSheet::WriteOverheadStatement(bool roughCost)
{
    TDbTblTool &tool = Tool();
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        throw EZQError(
            QStringLiteral("作業用ファイルが壊れています。[%1]").arg(attributes->TableName()));
    const TDesignMasterKey design = ReadDesignKey(tool, *attributes);
    TFSyokeihiHoseiItem settings;
    ReadSyokeihiHosei(0, &*attributes, settings);

    TChartModule module(Db);
    TFSyukeiKinItems items;
    // The module receives the addresses of the items and settings. The later calls pass just an
    // index: 0 is the record SumItemAmounts fills, 1 the one AddOverheadSummary reads as previous.
    module.Prepare(design.SystemKubn, design.JichitaiCode, design.GyomuKubn, design.Date, &items,
                   &settings, &tool);
    SumItemAmounts(items[0], roughCost);

    TXMLTag doc;
    // Work goes on in a copy. The text is taken before a node is added or deleted, so the
    // comparison at the end sees all the edits made here.
    if (const TXMLTag *stored = attributes->GetXML(atwKojiSansiki))
        doc.CopyFrom(*stored);
    const QString before = doc.GetTagText();
    TXMLNode *root = doc.ForceRoot();
    if (KojiUpCount > 0) {
        module.LoadAmounts(
            1, doc, doc.FindNode(root, {roughCost ? kPreviousRoughStatement : kPreviousStatement}));
        if (!roughCost)
            module.LoadAmounts(2, doc, doc.FindNode(root, {kContractStatement}));
    }
    const QString block = roughCost ? kRoughStatement : kStatement;
    // Deleting the block before forcing it again gives an empty node, so no entry of the old
    // statement survives in the new one.
    doc.DeleteNode(root, {block});
    TXMLNode *node = doc.ForceNode(root, {block});
    roughCost ? module.WriteGaisanStatement(0, doc, node) : module.WriteStatement(0, doc, node);

    // The summary rows are rebuilt ahead of the comparison, so the sheet shows current totals even
    // when the stored statement did not change and the method returns early.
    RemoveSummaryRows();
    AddOverheadSummary(items, roughCost ? 2 : 1, design);
    // Only a statement that changed counts as an edit of the design.
    if (doc.GetTagText() == before)
        return;
    attributes->Edit();
    attributes->SetXML(atwKojiSansiki, &doc);
    attributes->Post();
    Modified = true;
}

} // namespace zq::costsheet
