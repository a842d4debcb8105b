/*
 * Keeps the grid rows of the cost sheet in step with its tree, each row pairing a tree node with a
 * value record. Loading drops the old rows and records, opens the work tables and lets the base
 * class copy the main tree, which calls back into IsRowShown and InsertRow for each copied node.
 * InsertRow and RefreshRow read values from the work record the tables stand on, so the cursor
 * must be placed before they load. The records are owned by one list and the rows merely point at
 * them, so a row has to go before its record does.
 */
#include "costcalc/costsheet/SethubiSheet.h"

#include "controls/TrNodeRules.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/TreeMaster.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace zq::costsheet {

bool KeepPreviousPlanNum(const TPlanNumComparison &c, bool planNumCal, int diffStyle)
{
    if (!planNumCal)
        return false;
    const Extended zenkPlan = RoundValue(c.ZenkKind, c.ZenkDigits, c.ZenkPlanNum);
    Extended d = 0;
    switch (diffStyle) {
    case 0:
        d = RoundValue(c.KonkKind, c.KonkDigits, c.KonkNum) - zenkPlan;
        break;
    case 1:
        d = RoundValue(c.AKind, c.ADigits, c.KonkNum) - RoundValue(c.AKind, c.ADigits, c.ZenkNum);
        break;
    default:
        d = RoundValue(c.AKind, c.ADigits, c.KonkNum) - zenkPlan;
        break;
    }
    const int places = SignificantDigitPos(c.ZenkDigits, zenkPlan);
    // The tolerance makes a difference of exactly one unit count as a change: with places 2 the
    // limit is just under 0.01, so 0.009 keeps the previous quantity and 0.01 does not.
    return std::fabs(d) < std::pow(10.0L, Extended(-places)) - kFloatTolerance;
}

TSethubiSheet::TSethubiSheet(TDbZQ &db, TVstTree &mainTree, TCostMode mode, TVstTree *view)
    : TTreeRowSheet(db, mainTree, view)
    , CostMode(mode)
{
    const TZQResource fallback;
    // The defaults stand in when no resource is loaded. They live only as long as this
    // constructor, so the roundings are copied out of them.
    const TZQResource *r = ZQResource() ? ZQResource() : &fallback;
    UnitPriceRounding = r->PsM_1JiTnk;
    AmountRounding = r->PsM_Lvl4Kin;
    PlanNumCal = GlobalSettings.BasicSumMPlanNumCal;
    DiffStyle = GlobalSettings.BasicSumStyle_08000;
}

TSethubiSheet::~TSethubiSheet()
{
    // Rows point at nodes and records, and material nodes point at records the sheet owns, so each
    // goes before what it points at. This Tree may be a view passed in from outside, which would
    // otherwise keep nodes with dangling records.
    m_rows.clear();
    Tree.Clear();
    ClearSbList();
    ClearL6TrObjs();
}

// ---------------------------------------------------------------- loading

void TSethubiSheet::LoadData()
{
    m_rows.clear();
    ClearSbList();
    // Dropping the tree masters makes the next use load them again for the design as it is now.
    m_treeMasters.reset();
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto restore = qScopeGuard([this] { Tree.EndUpdate(); });
    TVstNode *root = LoadTree();
    if (!root)
        return;
    Tree.SetExpanded(root, true);
    Tree.SetSelected(root, true);
    Tree.SetFocused(root);
}

// ---------------------------------------------------------------- rows

bool TSethubiSheet::IsRowShown(const TVstNode *node) const
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrNo <= 0 || obj->TrLvl < 1 || obj->TrLvl > kMaterialLevel)
        return false;
    if (obj->TrISlt != 1)
        return false;
    if (obj->TrLvl == 4)
        return obj->TrSryInp;
    if (obj->TrLvl < 4)
        return true;
    // Levels above 4 follow their own node's visibility, and disappear with a level 4 parent that
    // is itself not shown for lack of TrSryInp.
    const TTrObj *parent = GetTrObj(node->GetParent());
    return node->Visible() && !(parent && parent->TrLvl == 4 && !parent->TrSryInp);
}

void TSethubiSheet::InsertRow(TVstNode *node, int position)
{
    TSBObj *obj = NewSbObj();
    LoadRowValues(node, obj);
    // A negative position or one past the end appends: with 5 rows, both -1 and 9 become 5.
    const int at = position < 0 || position > int(m_rows.size()) ? int(m_rows.size()) : position;
    m_rows.insert(m_rows.begin() + at, TSBRow{node, obj});
}

void TSethubiSheet::RefreshRow(TVstNode *node)
{
    const int row = RowOfNode(node);
    // A node without a row is ignored, and a row whose work record isn't found keeps its old
    // values.
    if (row >= 0)
        AtNodeRecord(node, [&] { LoadRowValues(node, m_rows[size_t(row)].Obj); });
}

void TSethubiSheet::RemoveRow(TVstNode *node)
{
    const int row = RowOfNode(node);
    if (row < 0)
        return;
    TSBObj *obj = m_rows[size_t(row)].Obj;
    m_rows.erase(m_rows.begin() + row);
    FreeSbObj(obj);
}

void TSethubiSheet::RowNamesChanged(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (const int row = RowOfNode(node); obj && row >= 0) {
        // Copies just the texts from the tree record, so no work table is needed and the computed
        // values stay.
        TSBObj &sb = *m_rows[size_t(row)].Obj;
        sb.SbCode = obj->TrCode;
        sb.SbName = obj->TrNam;
        sb.SbKika = obj->TrKika;
        sb.SbTani = obj->TrTani;
    }
}

// ---------------------------------------------------------------- records

TSBObj *TSethubiSheet::NewSbObj()
{
    // The qualified name reaches the free function that this member hides. The list holds
    // pointers, so records handed out earlier stay valid when it grows.
    m_sbList.push_back(costsheet::NewSbObj());
    return m_sbList.back().get();
}

void TSethubiSheet::FreeSbObj(TSBObj *obj)
{
    std::erase_if(m_sbList, [obj](const auto &p) { return p.get() == obj; });
}

void TSethubiSheet::ClearSbList()
{
    m_sbList.clear();
}

} // namespace zq::costsheet
