/*
 * Recalculates the sheets below a tree node without a window. Setup keeps the arguments and the
 * open work's attributes; Run then collects nodes and sheets, sorts the sheets into calculation
 * order, has an editor rebuild and store each selected sheet, and finally refreshes the incomplete
 * marks up the tree. Collect reads the requested mode in m_mode, while the later passes read the
 * mode in the database, which a linked run may have changed in between. CalcMark on the tree
 * records links the collecting with the tree pass. Setup must precede Run, which does nothing
 * without a tree.
 */
#include "summaries/ReCalc.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "formula/rules/CalcVars.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace zq {

namespace {

constexpr int kQuantityClass = 0x30000;
constexpr int kGeneralSheetType = 865;
constexpr int kPriceSheetType = 897;

TVstNode *NodeOf(TTreeNode node)
{
    return const_cast<TVstNode *>(static_cast<const TVstNode *>(node));
}

// The sheet's row in the sheet work table, or nullptr (the table stays on it).
TTblSLW *FindSheetRow(TPooledTable<TTblSLW> &rows, const TLsObj &sheet)
{
    rows->SelectIndex(0);
    if (!rows->FindKey({sheet.LsNo}))
        return nullptr;
    rows->ReadRecord();
    // Points into the caller's pooled table, so it can be used just as long as that table object
    // lives.
    return &*rows;
}

// Mode 2 recalculates the first four of these only when their row is flagged.
bool FlaggedForMode2(TDbTblTool &tool, const TLsObj &sheet)
{
    TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
    TTblSLW *row = FindSheetRow(rows, sheet);
    // A sheet without a stored row counts as flagged, so it is recalculated rather than passed
    // over.
    return !row || row->GetFlag(slfEstimateAnswers) == 1 || row->GetFlag(slfIncomplete) == 1;
}

// Mode 11 skips sheets whose print page setting is stored.
bool LacksPageSetting(TDbTblTool &tool, const TLsObj &sheet)
{
    TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
    TTblSLW *row = FindSheetRow(rows, sheet);
    if (!row)
        return true;
    TXMLTag *doc = row->GetXML(slwSUMLISTSANSIKI);
    if (!doc)
        return true;
    TXMLNode *block = doc->FindNode(doc->FindRoot(), {QStringLiteral("%bltpna")});
    return !block || !doc->ReadBool(block, QStringLiteral("%prnpgset"), false);
}

// Share of span reached, rounded to the nearest whole: item 1 of 3 with a span of 70 gives 23.33,
// so 23. count must not be 0; both callers loop from 1 to count, so an empty list makes no call.
int Percent(int index, int count, int span)
{
    return int(std::lround(double(index) / double(count) * span));
}

} // namespace

// Types 1, 2 and 257 get an editor in mode 11 alone. The other listed types keep theirs in each
// mode, and an unlisted type gives 0, on which RecalcSheet leaves the sheet untouched.
int ReCalcEditorType(int kind, int mode)
{
    const int type = SheetKindEditor(kind);
    switch (type) {
    case 1:
    case 2:
    case 257:
        return mode == 11 ? type : 0;
    case 3:
    case 258:
    case 259:
    case 513:
    case 514:
    case 515:
    case 517:
    case 769:
    case 770:
    case 771:
    case 785:
    case 801:
    case 802:
    case 803:
    case 833:
    case 849:
    case 865:
    case 881:
    case kPriceSheetType:
    case 1009:
        return type;
    default:
        return 0;
    }
}

bool ReCalcEditorSetsPickUp(int type)
{
    return type == kGeneralSheetType || type == kPriceSheetType;
}

// ---------------------------------------------------------------- set-up

TReCalcRun::TReCalcRun(TDbZQ &db, const TSheetEditorFactory &editors)
    : m_db(db)
    , m_editors(editors)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
    if (db.Connected() && db.TblCTD)
        m_tool->SetWorkNo(db.WorkId());
    m_tool->Formula = db.FormulaServices.get();
}

TReCalcRun::~TReCalcRun()
{
    m_db.ReCalcSelect = false;
}

void TReCalcRun::Setup(TVstDisp *tree, TVstNode *node, int mode, TSimlAnsList *data, bool linkFlag,
                       std::optional<std::vector<const TLsObj *>> sheetFilter)
{
    m_tree = tree;
    m_start = node;
    m_mode = mode;
    m_data = data;
    m_filter = std::move(sheetFilter);
    m_db.ReCalcSelect = linkFlag;
    // Reset first, so that without an open work nothing from an earlier Setup remains.
    m_renkeiKubn = 0;
    m_planYmd.clear();
    InitSekoChiku(m_sekoChiku);
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        m_renkeiKubn = work->RenkeiKubn;
        m_planYmd = work->PlanYmd;
        m_sekoChiku = work->SekoChiku;
    }
    m_calcTree = tree ? std::make_unique<TVstCalcTree>(*tree) : nullptr;
    m_sheets.SetTree(m_calcTree.get());
    m_nodes.SetTree(m_calcTree.get());
}

bool TReCalcRun::LinkSelection() const
{
    return m_renkeiKubn == 1 && GlobalSettings.RenkeiTrSelect && m_db.ReCalcSelect &&
           !GlobalSettings.RenkeiOnlySelect;
}

// ---------------------------------------------------------------- the run

void TReCalcRun::Run(IReCalcProgress &progress)
{
    if (!m_tree)
        return;
    m_db.ReCalcRunning = true;
    // The passes after Collect take the mode from here, not from m_mode, so the switch below
    // reaches them.
    m_db.ReCalcMode = m_mode;
    // The marks stored during the run are shown once at its end, also when an editor fails.
    const auto reset = qScopeGuard([this] {
        m_db.ReCalcRunning = false;
        m_db.ReCalcMode = 0;
        m_tree->RepaintNode(nullptr);
    });
    progress.SetPosition(0);
    TVstNode *start = m_start ? m_start : m_tree->FirstNode();
    if (start)
        Collect(start);
    if (start && LinkSelection()) {
        // A linked run widens the mode. Mode 2 becomes 1, which selects each sheet of a known
        // kind, flagged or not; mode 4 becomes 3, which marks nodes in RecalcSheet. ClearPickUp
        // tests the new mode, so it has to come after.
        if (m_db.ReCalcMode == 2)
            m_db.ReCalcMode = 1;
        else if (m_db.ReCalcMode == 4)
            m_db.ReCalcMode = 3;
        ClearPickUp();
    }
    ProcessLists(progress);
}

// Children are collected before their node. m_nodes isn't sorted afterwards, so TreePass meets
// descendants before their ancestors, which its handling of CalcMark depends on.
void TReCalcRun::Collect(TVstNode *node)
{
    {
        TMyTransaction tx(m_db);
        for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
            CollectSubtree(c);
        CollectNode(node);
        if (m_mode == 6) {
            // Mode 6 also takes the ancestors up to level 3: from a level 5 node it collects the
            // level 4 and level 3 parents and stops at level 2.
            for (TVstNode *p = node->GetParent(); p; p = p->GetParent()) {
                const TTrObj *r = m_tree->Record(p);
                if (!r || r->TrLvl < 3)
                    break;
                CollectNode(p);
            }
        }
        tx.Commit();
    }
    m_sheets.Sort();
    // The start node gets an entry in any case, even when CollectNode returned early because it
    // isn't picked up.
    TOdrCalcItem *entry = m_nodes.AddItem();
    entry->Node = node;
    if (TTrObj *r = m_tree->Record(node))
        r->CalcMark = 1;
}

void TReCalcRun::CollectSubtree(TVstNode *node)
{
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
        CollectSubtree(c);
    CollectNode(node);
}

void TReCalcRun::CollectNode(TVstNode *node)
{
    TTrObj *record = m_tree->Record(node);
    if (!record)
        return;
    {
        // The view state is stored before the pick-up test, so it is kept for skipped nodes too.
        TPooledTable<TTblTRW> table(*m_tool, std::nullopt, true);
        StoreNodeState(node, *table);
    }
    // Nodes that are not picked up are left out unless mode 6 or a linked run asks for the whole
    // subtree.
    if (record->TrISlt != 1 && m_mode != 6 && !LinkSelection())
        return;
    TOdrCalcItem *entry = m_nodes.AddItem();
    entry->Node = node;
    record->CalcMark = 1;
    if (!record->LsList)
        return;
    for (const auto &sheet : *record->LsList) {
        if (m_mode == 9 && SheetKindBase(sheet->LsTyp) != skPriceBreakdown)
            continue;
        TOdrCalcItem *item = m_sheets.AddItem();
        item->Node = node;
        item->TrObj = record;
        // A plain pointer into the record's sheet list: the sheet must stay in that list until the
        // run is over.
        item->LsObj = sheet.get();
    }
}

void TReCalcRun::StoreNodeState(TVstNode *node, TTblTRW &table)
{
    TTrObj *record = m_tree->Record(node);
    table.SelectIndex(0);
    if (!table.FindKey({record->TrNo}))
        return;
    table.ReadRecord();
    int incomplete = table.GetFlag(trfIncomplete) == 1 ? 1 : 0;
    // An item with an empty sheet list under a quantity-class group owes nothing.
    const TVstNode *parent = node->GetParent();
    const TTrObj *up = parent ? m_tree->Record(parent) : nullptr;
    if (record->TrLvl == 4 && record->TrGrp == 0 && record->LsList &&
        record->LsList->Count() == 0 && up && up->TrLvl == 3 && up->TrGrp == kQuantityClass)
        incomplete = 0;
    table.Edit();
    table.SetFlag(trfStateExpanded, node->Expanded() ? 1 : 0);
    table.SetFlag(trfStateVisible, node->Visible() ? 1 : 0);
    table.SetFlag(trfIncomplete, incomplete);
    table.Post();
    // Keeps bit 4 of the in-memory mark equal to the stored flag: 3 becomes 7 when incomplete, 7
    // becomes 3 when not.
    record->TrMrk = quint8(incomplete ? (record->TrMrk | 4) : (record->TrMrk & ~4));
}

// Only the signs an editor of this run sets again are cleared: a node whose sheets have no such
// editor in the program keeps the sign its user gave it.
void TReCalcRun::ClearPickUp()
{
    // Nodes are gathered first and cleared once each, since one node can hold several such sheets
    // or turn up as a child of another. The tests match those of RecalcSheet, so a sheet that gets
    // no editor run doesn't by itself cost its node the sign.
    std::vector<TVstNode *> nodes;
    const auto add = [&nodes](TVstNode *n) {
        if (std::ranges::find(nodes, n) == nodes.end())
            nodes.push_back(n);
    };
    for (int i = 0; i < m_sheets.Count(); ++i) {
        const TOdrCalcItem &entry = *m_sheets.GetItem(i);
        const TLsObj &sheet = *entry.LsObj;
        if (m_filter && std::ranges::find(*m_filter, &sheet) == m_filter->end())
            continue;
        const int type = ReCalcEditorType(sheet.LsTyp, m_db.ReCalcMode);
        if (!ReCalcEditorSetsPickUp(type) || !m_editors.Has(type) ||
            !ModeSelects(m_db.ReCalcMode, sheet))
            continue;
        TVstNode *node = NodeOf(entry.Node);
        add(node);
        // A general calculation sheet decides the signs of its items too.
        if (type == kGeneralSheetType)
            for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
                add(c);
    }
    for (TVstNode *n : nodes)
        m_tree->SetPickUpNode(n, 0, *m_tool);
}

// ---------------------------------------------------------------- the two passes

// The variable context of one processing, freed on every path.
struct TReCalcRun::TPass
{
    std::unique_ptr<TRecalcVars> Vars;
    // Unset means nothing has been gathered yet; a held nullptr means the variables belong to a
    // top-level node, so the two must be told apart.
    std::optional<const TVstNode *> VarsParent;
    IReCalcProgress *Progress = nullptr;
    ~TPass() { FreeRecalcVars(Vars); }
};

void TReCalcRun::ProcessLists(IReCalcProgress &progress)
{
    TPass pass;
    pass.Progress = &progress;
    pass.Vars = NewRecalcVars();
    pass.Vars->SheetVars = std::make_unique<TRPItems>();
    pass.Vars->ExcelVars = std::make_unique<TRPItems>();
    GatherExcelVariables(*pass.Vars->ExcelVars, *m_tool);
    pass.Vars->ExcelVars->Sort();

    const int span = m_db.ReCalcMode == 11 ? 100 : 70;
    const int count = m_sheets.Count();
    for (int i = 1; i <= count; ++i) {
        progress.SetPosition(Percent(i, count, span));
        RecalcSheet(pass, *m_sheets.GetItem(i - 1));
        progress.ProcessMessages();
    }
    if (m_db.ReCalcMode != 11)
        TreePass(progress);
    progress.SetPosition(100);
}

void TReCalcRun::TreePass(IReCalcProgress &progress)
{
    progress.SetMessage(QStringLiteral("ツリー集計処理中"));
    const int count = m_nodes.Count();
    for (int j = 1; j <= count; ++j) {
        progress.SetPosition(70 + Percent(j, count, 30));
        TVstNode *node = NodeOf(m_nodes.GetItem(j - 1)->Node);
        TTrObj *record = m_tree->Record(node);
        if (!record || record->CalcMark != 1)
            continue;
        m_db.RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(node), nullptr, nullptr, false);
        // The refresh of a node also stands for the nodes above it: their marks go, and they are
        // skipped when their turn comes. With an item and its group both collected, the item is
        // refreshed and the group is not visited again.
        for (TVstNode *p = node->GetParent(); p; p = p->GetParent())
            if (TTrObj *r = m_tree->Record(p))
                r->CalcMark = 0;
    }
}

bool TReCalcRun::ModeSelects(int mode, const TLsObj &sheet)
{
    const int base = SheetKindBase(sheet.LsTyp);
    const bool known = FindSheetKind(base) != nullptr;
    switch (mode) {
    case 1:
        return known;
    case 2:
        if (base == skPriceBreakdown)
            return true;
        // Price breakdown sheets are taken unconditionally in mode 2; these four kinds need a flag
        // in their stored row, or no row at all, and other kinds are left out.
        if (base == skCommonCalc || base == skQuantityTally || base == skGeneralCalc ||
            base == skUnitQuantityCalc)
            return FlaggedForMode2(*m_tool, sheet);
        return false;
    case 5:
        return known && (sheet.LsMrk & 4);
    case 8:
        return base == skQuantityTally || base == skGeneralCalc;
    case 9:
        return base == skPriceBreakdown;
    case 10:
        return true;
    case 11:
        return known && LacksPageSetting(*m_tool, sheet);
    default:
        // Modes 3 and 6 end here only when ClearPickUp asks, as RecalcSheet handles them before it
        // calls this method. A run switched to mode 3 therefore clears no sign.
        return false;
    }
}

void TReCalcRun::RecalcSheet(TPass &pass, const TOdrCalcItem &entry)
{
    TLsObj &sheet = *entry.LsObj;
    // The filter compares addresses, so it has to hold the very objects of the tree's sheet lists.
    if (m_filter && std::ranges::find(*m_filter, &sheet) == m_filter->end())
        return;
    TVstNode *node = NodeOf(entry.Node);
    TDesignNode *handle = TVstDisp::HandleOf(node);
    const int mode = m_db.ReCalcMode;
    switch (mode) {
    case 3:
        pass.Progress->SetMessage(sheet.LsNam);
        m_db.MarkNodeForRecalc(*m_tree, handle, false);
        return;
    case 6:
        if (entry.TrObj->TrLvl < 3 || entry.TrObj->TrISlt != 1)
            return;
        pass.Progress->SetMessage(sheet.LsNam);
        if (IsTallySheetKind(sheet.LsTyp))
            m_db.RefreshIncompleteMarks(*m_tree, handle, m_tree->GetSyukeiLs(node), &sheet, true);
        else if (IsCalcSheetKind(sheet.LsTyp))
            m_db.RefreshIncompleteMarks(*m_tree, handle, nullptr, &sheet, true);
        return;
    default:
        break;
    }
    if (!ModeSelects(mode, sheet))
        return;
    pass.Progress->SetMessage(sheet.LsNam);
    const int type = ReCalcEditorType(sheet.LsTyp, mode);
    // Without an editor the sheet isn't stored, and its marks stay as they are.
    if (type == 0 || !m_editors.Has(type))
        return;
    RunEditor(pass, entry, type);
    const int base = SheetKindBase(sheet.LsTyp);
    // The class decides which argument carries the sheet: a tally goes in as the third, a
    // calculation as the fourth. Of the covers just the common calculation is refreshed.
    switch (SheetKindClass(sheet.LsTyp)) {
    case skcCover:
        if (base == skCommonCalc)
            m_db.RefreshIncompleteMarks(*m_tree, handle, nullptr, &sheet, true);
        break;
    case skcCalc:
        m_db.RefreshIncompleteMarks(*m_tree, handle, nullptr, &sheet, true);
        break;
    case skcTally:
        m_db.RefreshIncompleteMarks(*m_tree, handle, &sheet, nullptr, true);
        break;
    default:
        break;
    }
}

void TReCalcRun::RunEditor(TPass &pass, const TOdrCalcItem &entry, int type)
{
    TVstNode *node = NodeOf(entry.Node);
    if (type == kPriceSheetType) {
        // Consecutive price sheets of one parent share the gathered variables.
        const TVstNode *parent = node->GetParent();
        if (!pass.VarsParent || *pass.VarsParent != parent) {
            pass.VarsParent = parent;
            pass.Vars->SheetVars->Clear();
            const TRPItems none;
            GatherSheetVariables(*pass.Vars->SheetVars, *m_tool,
                                 parent ? m_tree->Record(parent) : nullptr, nullptr, none);
        }
    }
    TSheetEditorContext context;
    context.Node = entry.TrObj;
    context.Sheet = entry.LsObj;
    context.EditorType = type;
    context.Hidden = true;
    context.RecalcMode = m_db.ReCalcMode;
    context.Tree = m_tree;
    context.TreeNode = node;
    context.Vars = pass.Vars.get();
    context.Data = m_data;
    context.Owner = EditorOwner;
    std::unique_ptr<ISheetEditor> editor = m_editors.Create(context);
    if (!editor)
        return;
    pass.Progress->ProcessMessages();
    // Prices are renewed with the plan date and area from Setup before saving, so the stored sheet
    // includes them.
    if (type == kPriceSheetType)
        editor->RefreshUnitPrices(m_planYmd, m_sekoChiku);
    editor->SaveData();
}

} // namespace zq
