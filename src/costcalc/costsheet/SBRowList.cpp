// The cost build-up sheet's row list following its tree: material nodes shown or hidden, rows
// dropped or added to match, picked-up signs read again, and what each row's cells show.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>

namespace zq::costsheet {

// The order matters: RebuildRows(1) drops material rows by their node's Visible(), so the
// visibility pass has to come first, and both work on what LoadData has brought in.
void TSethubiSheet::Setup()
{
    LoadData();
    ShowMaterialNodes(nullptr, false, false);
    RebuildRows(1);
}

// Runs the whole recalculation through a sheet that lives only for this call. Disp is not a
// constructor argument, so it has to be set before Setup starts the work.
void RecalcSummaryCostSheet(TDbZQ &db, TVstDisp &tree, bool trackWork)
{
    TCostModeContext context;
    context.SummarySheet = true;
    context.BatchRecalc = true;
    context.QZQMode = trackWork;
    TSethubiSheet sheet(db, tree.Tree(), DecideCostMode(context));
    sheet.Disp = &tree;
    sheet.Setup();
}

// Mode 1 only drops rows and then renews the totals. Other modes only add missing rows, and of
// these just mode 0 renews the totals as well; after any other value the caller has to see to
// them.
void TSethubiSheet::RebuildRows(int mode)
{
    if (mode == 1) {
        for (size_t i = 0; i < m_rows.size();) {
            // Copied, not referenced: erase would leave a reference pointing at the next row, and
            // r.Obj is still needed afterwards to be freed. After an erase the index stays,
            // because the next row has moved into this place.
            const TSBRow r = m_rows[i];
            const TTrObj *obj = GetTrObj(r.Node);
            const bool hiddenMaterial = obj && obj->TrLvl == kMaterialLevel && !r.Node->Visible();
            // A row goes when its node has no tree object, when its sign is not 1, or when it is a
            // material row with a hidden node. Rows of the other levels stay even if their node is
            // hidden.
            if (!obj || obj->TrISlt != 1 || hiddenMaterial) {
                m_rows.erase(m_rows.begin() + qsizetype(i));
                FreeSbObj(r.Obj);
            } else {
                ++i;
            }
        }
        RebuildOverheadRows();
        return;
    }
    AddMissingRows();
    if (mode == 0)
        RebuildOverheadRows();
}

// LoadMaterialValues and LoadTreeValues read the current table record without seeking it. The
// insertion is therefore handed over as a callback, to run while the table stands on the node's
// record.
bool TSethubiSheet::AddRowForNode(TVstNode *node, int position)
{
    return AtNodeRecord(node, [&] { InsertRow(node, position); });
}

// Covers the node and what follows it up to its next branch; without a node it starts at the
// tree's first one. A null end lets the walk run to the last node. A material node whose record is
// not found keeps its old signs. RebuildRows tests TrISlt, so call this before it when signs may
// have changed.
void TTreeRowSheet::RefreshSelectSigns(TVstNode *node)
{
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(0);
    TVstNode *start = node ? node : Tree.GetFirst();
    TVstNode *end = start ? start->GetNextBranch() : nullptr;
    for (TVstNode *n = start; n && n != end; n = n->GetNext()) {
        TTrObj *obj = GetTrObj(n);
        if (!obj || obj->TrLvl != kMaterialLevel || !rows->FindKey({obj->TrNo}))
            continue;
        rows->ReadRecord();
        obj->TrISlt = quint8(rows->GetSmallint(tlwSENTAKUSIGN));
        obj->TrWSlt = obj->TrISlt;
    }
}

// ---------------------------------------------------------------- level totals

void TSethubiSheet::RebuildOverheadRows()
{
    // Summary mode keeps no level totals here, and track-work mode gets totals but no overhead
    // statement.
    if (CostMode == cmSummary)
        return;
    if (CostMode == cmTrackWork) {
        AddLevelTotals(false);
        return;
    }
    // The batch recalculation stores both statements; the grid keeps the public-works rows.
    if (CostMode == cmRoughCost || CostMode == cmRecalc) {
        AddLevelTotals(true);
        WriteOverheadStatement(true);
    }
    // Recalculation passes through both blocks, and this one must stay second so that its rows are
    // the ones left. Rough cost skips it; the remaining modes run only this one.
    if (CostMode != cmRoughCost) {
        AddLevelTotals(false);
        WriteOverheadStatement(false);
    }
}

// Adds the level 4 amounts up into levels 1 to 3 in a single pass, so parents must stand before
// their children in m_rows. Two level 4 rows of 1000 and 2500 under one level 3 row give 3500
// there and in the level 2 and level 1 rows above. The flag picks the pair of amount fields that
// is read and written.
void TSethubiSheet::AddLevelTotals(bool handPriced)
{
    const auto amountOf = [handPriced](TSBObj &o) -> QString & {
        return handPriced ? o.SbGenkKingaku : o.SbKingaku;
    };
    const auto previousOf = [handPriced](TSBObj &o) -> QString & {
        return handPriced ? o.SbGenkKingaku2 : o.SbZenkKingaku;
    };
    // Each amount is rounded before it is added, so a total equals the sum of the rounded amounts:
    // when rounding to whole numbers, 10.4 and 10.4 give 20, not 21.
    const auto rounded = [this](const QString &text) {
        return RoundValue(AmountRounding.Kind, AmountRounding.Pos, StrToFloatSafe(text));
    };
    // Holds the open row of each level as pointers into m_rows, so no row may be added or removed
    // during the loop.
    std::array<TSBRow *, 3> levels{};
    for (TSBRow &r : m_rows) {
        // A row without a node counts as level 0: it neither adds to a total nor closes a branch.
        const int level = r.Node ? r.Obj->SbTyp : 0;
        if (level >= 1 && level <= 3) {
            // A row of a level starts that level's branch: the deeper levels wait for theirs.
            levels[size_t(level - 1)] = &r;
            std::fill(levels.begin() + level, levels.end(), nullptr);
            // Emptying first keeps a repeated run from adding twice, and a level with no level 4
            // row below it stays blank instead of showing 0.
            amountOf(*r.Obj).clear();
            previousOf(*r.Obj).clear();
        } else if (level == 4) {
            const Extended x = rounded(amountOf(*r.Obj));
            const Extended y = rounded(previousOf(*r.Obj));
            for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
                if (!*it)
                    continue;
                TSBObj &total = *(*it)->Obj;
                amountOf(total) = FloatToPlainStr(x + StrToFloatSafe(amountOf(total)));
                // Each level is judged by its own TrLock, so a previous total can stay blank in
                // one row while the row above it has one.
                if (KojiUpCount > 0 && GetTrObj((*it)->Node)->TrLock)
                    previousOf(total) = FloatToPlainStr(y + StrToFloatSafe(previousOf(total)));
            }
        }
    }
}

// ---------------------------------------------------------------- cell contents

namespace {

// The second value is shown only where it differs from the first.
QString SecondValue(const QString &first, const QString &second)
{
    // The comparison is by text, so "100" and "100.0" count as different.
    return !second.isEmpty() && second != first ? second : QString();
}

} // namespace

// Returns the stored text together with the rounding to show it with; the text itself is not
// rounded here. A row number outside the list gives a default cell.
TSBCell TSethubiSheet::CellOf(int row, TSBColumn column) const
{
    TSBCell cell;
    if (row < 0 || row >= int(m_rows.size()))
        return cell;
    const TSBRow &r = m_rows[size_t(row)];
    const TSBObj &o = *r.Obj;
    const bool upper = o.SbTyp >= 1 && o.SbTyp <= 3;
    const bool material = o.SbTyp == kMaterialLevel;
    const bool rough = CostMode == cmRoughCost;
    const auto rounding = [&cell](uint8_t kind, int32_t digits) {
        cell.KindIndex = cell.KindIndex2 = RoundKindToIndex(kind);
        cell.Digits = cell.Digits2 = digits;
    };
    // Prices and amounts: material texts keep their own decimals.
    const auto priceRounding = [&](const TPsMarume &rule) {
        // Reads cell.Text and cell.Second, so both must be filled before priceRounding is called.
        if (material) {
            cell.KindIndex = cell.KindIndex2 = -1;
            cell.Digits = DecimalsOfText(cell.Text);
            cell.Digits2 = DecimalsOfText(cell.Second);
        } else {
            rounding(rule.Kind, rule.Pos);
        }
    };
    switch (column) {
    case scCode:
        cell.Text = o.SbCode;
        break;
    case scName:
        cell.Text = o.SbName;
        break;
    case scKika:
        cell.Text = o.SbKika;
        break;
    case scTani:
        cell.Text = o.SbTani;
        break;
    case scPer:
        cell.Text = o.SbPer;
        cell.Second = SecondValue(o.SbPer, o.SbZenkPer);
        rounding(o.SbPerMcal, o.SbPerKeta);
        break;
    case scZenkNum:
        cell.Text = KojiUpCount >= 1 ? o.SbZenkNum : QString();
        upper ? rounding(1, 0) : rounding(o.SbUMcal, o.SbUKeta);
        break;
    case scZenkPlanNum:
        cell.Text = KojiUpCount >= 1 && !material ? o.SbZenkPlanNum : QString();
        upper ? rounding(1, 0) : rounding(o.SbZenkMcal, o.SbZenkKeta);
        break;
    case scKonkNum: {
        cell.Text = o.SbKonkNum;
        upper ? rounding(1, 0) : rounding(o.SbUMcal, o.SbUKeta);
        if (!r.Node)
            break; // a summary row
        const TTrObj *parent = GetTrObj(r.Node->GetParent());
        TLsObj *calc = nullptr;
        const int sheets = CountSheetsOfType(r.Node->GetParent(), kGeneralCalcSheetType, &calc);
        // Open for entry only on a level 4 row whose parent is of the general group and has no
        // general calculation sheet, or just one of variant 0. LoadTreeQuantity uses the same
        // condition to choose the answer text as the source, so change both together. calc is read
        // only when the count is 1.
        cell.Protected = !(o.SbTyp == 4 && parent && parent->TrGrp == kGeneralGroup &&
                           (sheets == 0 || (sheets == 1 && SheetKindVariant(calc->LsTyp) == 0)));
        break;
    }
    case scKonkPlanNum:
        cell.Text = material ? QString() : o.SbKonkPlanNum;
        upper ? rounding(1, 0) : rounding(o.SbKonkMcal, o.SbKonkKeta);
        // If both flags are set, the hand-entered colour wins.
        cell.FontColor = o.SbInpPlan ? kHandEnteredColor : o.SbRenPlan ? kEstimatingColor : -1;
        break;
    case scTanka:
        cell.Text = rough ? o.SbGenkTanka : o.SbTanka;
        cell.Second = SecondValue(cell.Text, rough ? o.SbGenkTanka2 : o.SbZenkTanka);
        priceRounding(UnitPriceRounding);
        // Unit prices can be entered only in rough cost mode, and there only on level 4 rows.
        cell.Protected = !(rough && o.SbTyp == 4);
        break;
    case scKingaku:
        cell.Text = rough ? o.SbGenkKingaku : o.SbKingaku;
        cell.Second = SecondValue(cell.Text, rough ? o.SbGenkKingaku2 : o.SbZenkKingaku);
        priceRounding(AmountRounding);
        break;
    case scTekiyo:
        cell.Text = LookOf(CostMode, false).RemarkInCostBlock ? o.SbGenkTekiyo : o.SbTekiyo;
        cell.Protected = !r.Node;
        break;
    case scCount:
        break;
    }
    return cell;
}

} // namespace zq::costsheet
