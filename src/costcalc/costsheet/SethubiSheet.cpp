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
    return std::fabs(d) < std::pow(10.0L, Extended(-places)) - kFloatTolerance;
}

TSethubiSheet::TSethubiSheet(TDbZQ &db, TVstTree &mainTree, TCostMode mode, TVstTree *view)
    : Db(db)
    , MainTree(mainTree)
    , CostMode(mode)
    , m_ownTree(view ? nullptr : std::make_unique<TVstNodes>())
    , Tree(view ? *view : *m_ownTree)
{
    const TZQResource fallback;
    const TZQResource *r = ZQResource() ? ZQResource() : &fallback;
    UnitPriceRounding = r->PsM_1JiTnk;
    AmountRounding = r->PsM_Lvl4Kin;
    PlanNumCal = GlobalSettings.BasicSumMPlanNumCal;
    DiffStyle = GlobalSettings.BasicSumStyle_08000;
}

TSethubiSheet::~TSethubiSheet()
{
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
    Tree.Clear();
    ClearL6TrObjs();
    m_treeMasters.reset();
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto restore = qScopeGuard([this] { Tree.EndUpdate(); });
    TTblATW &atw = *Db.TblATW;
    KojiUpCount = atw.GetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    RenkeiKubn = atw.GetSmallint(atw.IndexOfField(QStringLiteral("RENKEIKUBN")));
    KojiName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")));
    KojiJigo = atw.GetString(atw.IndexOfField(QStringLiteral("KOJIJIGO")));
    KojiKubnName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJIKUBNNAME")));

    TVstNode *mainRoot = MainTree.GetFirst();
    if (!mainRoot)
        return;
    TVstNode *root =
        Tree.InsertNode(nullptr, mainRoot->Text(), amAddChildLast, TVstData(GetTrObj(mainRoot)));
    CopyChildren(mainRoot, root);
    Tree.SetVisible(root, mainRoot->Visible());
    Tree.SetExpanded(root, true);
    Tree.SetSelected(root, true);
    Tree.SetFocused(root);
}

TSethubiSheet::TOpenTables TSethubiSheet::OpenTables()
{
    Db.OpenWorkTables();
    Db.TblTRW->SelectIndex(0);
    Db.TblTLW->SelectIndex(1);
    Db.TblSLW->SelectIndex(0);
    Db.TblCLW->SelectIndex(1);
    return TOpenTables(Db);
}

TSethubiSheet::TOpenTables::~TOpenTables()
{
    Db.CloseWorkTables();
}

void TSethubiSheet::CopyChildren(TVstNode *main, TVstNode *target)
{
    for (TVstNode *child = main->GetFirstChild(); child; child = child->GetNextSibling()) {
        TTrObj *obj = GetTrObj(child);
        TVstNode *node = Tree.InsertNode(target, child->Text(), amAddChildLast, TVstData(obj));
        Tree.SetVisible(node, child->Visible());
        if (IsRowShown(node))
            AtNodeRecord(node, [&] { InsertRow(node, -1); });
        if (obj && obj->TrLvl == 4) {
            if (BuildMaterialNodes(node, true))
                Tree.SetExpanded(node, true);
        } else if (child->ChildCount() > 0) {
            CopyChildren(child, node);
            Tree.SetExpanded(node, child->Expanded());
        }
    }
}

bool TSethubiSheet::AtNodeRecord(TVstNode *node, const std::function<void()> &use)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return false;
    if (obj->TrLvl != kMaterialLevel) {
        TTblTRW &tree = *Db.TblTRW;
        if (!tree.FindKey({obj->TrNo}))
            return false;
        tree.ReadRecord();
        use();
        return true;
    }
    TLsObj *sheet = nullptr;
    if (CountSheetsOfType(node->GetParent(), kPriceSheetType, &sheet) != 1 ||
        !PositionSheet(sheet->LsNo))
        return false;
    TTblTLW &rows = *Db.TblTLW;
    rows.SetRange({sheet->LsNo}, {sheet->LsNo});
    const auto unrange = qScopeGuard([&rows] { rows.CancelRange(); });
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetInteger(tlwTANSLISTNO) == obj->TrNo) {
            rows.ReadRecord();
            use();
            return true;
        }
    return false;
}

bool TSethubiSheet::PositionSheet(qint32 sheetNo)
{
    TTblSLW &sheets = *Db.TblSLW;
    sheets.SelectIndex(0);
    if (!sheets.FindKey({sheetNo}))
        return false;
    sheets.ReadRecord();
    return true;
}

bool TSethubiSheet::BuildMaterialNodes(TVstNode *node, bool withRows)
{
    bool pickedUp = false;
    WalkMaterialRows(node, [&](TTblTLW &rows) {
        TVstNode *material = InsertMaterialNode(node, nullptr, rows);
        pickedUp = pickedUp || GetTrObj(material)->TrISlt == 1;
        // The row values read the current material row and move no cursor.
        if (withRows && IsRowShown(material))
            InsertRow(material, -1);
    });
    return pickedUp;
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
    const TTrObj *parent = GetTrObj(node->GetParent());
    return node->Visible() && !(parent && parent->TrLvl == 4 && !parent->TrSryInp);
}

void TSethubiSheet::InsertRow(TVstNode *node, int position)
{
    TSBObj *obj = NewSbObj();
    LoadRowValues(node, obj);
    const int at = position < 0 || position > int(m_rows.size()) ? int(m_rows.size()) : position;
    m_rows.insert(m_rows.begin() + at, TSBRow{node, obj});
}

void TSethubiSheet::RefreshRow(TVstNode *node)
{
    const int row = RowOfNode(node);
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

void TSethubiSheet::RemoveRowsBelow(TVstNode *node)
{
    for (TVstNode *child = node ? node->GetFirstChild() : nullptr; child;
         child = child->GetNextSibling()) {
        RemoveRowsBelow(child);
        RemoveRow(child);
    }
}

int TSethubiSheet::RowOfNode(const TVstNode *node) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [node](const TSBRow &r) { return r.Node == node; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int TSethubiSheet::CountSheetsOfType(const TVstNode *node, int sheetType, TLsObj **sheet)
{
    if (sheet)
        *sheet = nullptr;
    const TTrObj *obj = GetTrObj(node);
    if (!obj || !obj->LsList)
        return 0;
    int count = 0;
    for (int i = 0; i < obj->LsList->Count(); ++i) {
        TLsObj *ls = (*obj->LsList)[i];
        if (SheetKindEditor(ls->LsTyp) == sheetType) {
            ++count;
            if (sheet)
                *sheet = ls;
        }
    }
    return count;
}

TVstNode *TSethubiSheet::FindAncestorOfType(TVstNode *node, qint16 levelType)
{
    for (; node; node = node->GetParent())
        if (const TTrObj *obj = GetTrObj(node); obj && obj->TrLvl == levelType)
            return node;
    return nullptr;
}

TVstNode *TSethubiSheet::MainNodeOf(const TVstNode *node) const
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return nullptr;
    for (TVstNode *n = MainTree.GetFirst(); n; n = n->GetNext())
        if (GetTrObj(n) == obj)
            return n;
    return nullptr;
}

TVstNode *TSethubiSheet::SheetNodeOf(qint16 levelType, qint32 treeNo) const
{
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext())
        if (const TTrObj *obj = GetTrObj(n); obj && obj->TrLvl == levelType && obj->TrNo == treeNo)
            return n;
    return nullptr;
}

// ---------------------------------------------------------------- records

TSBObj *TSethubiSheet::NewSbObj()
{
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

void TSethubiSheet::FreeL6TrObj(TTrObj *obj)
{
    std::erase_if(m_l6TrObjs, [obj](const auto &p) { return p.get() == obj; });
}

void TSethubiSheet::ClearL6TrObjs()
{
    m_l6TrObjs.clear();
}

} // namespace zq::costsheet
