// The sheet's own tree copied from the design's: tree items sharing the main tree's records, the
// material nodes of each 細別 read from its only 代価表, and the records those nodes own.
#include "costcalc/costsheet/TreeRowSheet.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq::costsheet {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");

} // namespace

// Gives the first sheet of the wanted editor type, and nullptr when the node is not selected or
// has no sheet list. CountSheetsOfType differs: it ignores the selection and ends on the last
// match.
TLsObj *PickedSheet(const TTrObj &node, int editorType)
{
    if (node.TrISlt == 0 || !node.LsList)
        return nullptr;
    for (int i = 0; i < node.LsList->Count(); ++i)
        if (TLsObj *sheet = (*node.LsList)[i]; SheetKindEditor(sheet->LsTyp) == editorType)
            return sheet;
    return nullptr;
}

TTreeRowHost::TTreeRowHost(TDbZQ &db, TVstDisp &tree)
    : m_db(db)
    , m_tree(tree)
{
}

void TTreeRowHost::SheetAdded(TVstNode *mainNode, TLsObj &)
{
    if (mainNode && m_tree.ListView())
        m_tree.ListView()->SaveSheetOrder(mainNode, false);
}

void TTreeRowHost::SheetChanged(TVstNode *mainNode, TLsObj *sheet)
{
    if (!mainNode)
        return;
    // The marks are refreshed for any main node, while the sheet list is redrawn only if that node
    // has the focus, since the list shows the focused node.
    m_db.RefreshIncompleteMarks(m_tree, TVstDisp::HandleOf(mainNode), m_tree.GetSyukeiLs(mainNode),
                                sheet, false);
    if (m_tree.ListView() && m_tree.Tree().GetFocused() == mainNode)
        m_tree.ListView()->ShowNodeSheets(mainNode);
}

void TTreeRowHost::RecalcAfterEdit(TVstNode *mainNode)
{
    if (mainNode)
        m_tree.RecalcAfterEdit(mainNode, 1, nullptr);
}

// Without a view the sheet works on a tree of its own. Tree is bound to m_ownTree here, so
// m_ownTree has to stay declared before Tree.
TTreeRowSheet::TTreeRowSheet(TDbZQ &db, TVstTree &mainTree, TVstTree *view)
    : Db(db)
    , MainTree(mainTree)
    , m_ownTree(view ? nullptr : std::make_unique<TVstNodes>())
    , Tree(view ? *view : *m_ownTree)
{
}

TTreeRowSheet::~TTreeRowSheet()
{
    // The material nodes hold plain pointers to records in m_l6TrObjs, so the nodes go first.
    Tree.Clear();
    ClearL6TrObjs();
}

// Walks tree and rows side by side and fills the gaps. With nodes A, B, C shown and rows A, C, A
// matches at 0, B is inserted at 1 and C matches at 2. This relies on the existing rows being in
// tree order with none left for a removed or no longer shown node: such a row would never match,
// and the nodes after it would be inserted again.
void TTreeRowSheet::AddMissingRows()
{
    const TOpenTables tables = OpenTables();
    size_t at = 0;
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext()) {
        if (!IsRowShown(n))
            continue;
        if (at < RowCount() && RowNode(at) == n) {
            ++at;
            continue;
        }
        // The position moves on only if a row went in; a node without a work record gets none.
        if (AtNodeRecord(n, [&] { InsertRow(n, int(at)); }))
            ++at;
    }
}

// Takes out the rows of all descendants, deepest first, but leaves the node's own row and the tree
// itself alone.
void TTreeRowSheet::RemoveRowsBelow(TVstNode *node)
{
    for (TVstNode *child = node ? node->GetFirstChild() : nullptr; child;
         child = child->GetNextSibling()) {
        RemoveRowsBelow(child);
        RemoveRow(child);
    }
}

int TTreeRowSheet::RowOfNode(const TVstNode *node) const
{
    for (size_t i = 0; i < RowCount(); ++i)
        if (RowNode(i) == node)
            return int(i);
    return -1;
}

TVstNode *TTreeRowSheet::LoadTree()
{
    Tree.Clear();
    ClearL6TrObjs();
    TTblATW &atw = *Db.TblATW;
    // RenkeiKubn has to be read before the copying starts, because the captions of the material
    // nodes depend on it.
    KojiUpCount = atw.GetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    RenkeiKubn = atw.GetSmallint(atw.IndexOfField(QStringLiteral("RENKEIKUBN")));
    KojiName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")));
    KojiJigo = atw.GetString(atw.IndexOfField(QStringLiteral("KOJIJIGO")));
    KojiKubnName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJIKUBNNAME")));
    TVstNode *mainRoot = MainTree.GetFirst();
    if (!mainRoot)
        return nullptr;
    // The copy carries the main tree's own record pointer, not a duplicate. MainNodeOf finds its
    // way back by comparing these pointers, and an edit to the record is seen by both trees.
    TVstNode *root =
        Tree.InsertNode(nullptr, mainRoot->Text(), amAddChildLast, TVstData(GetTrObj(mainRoot)));
    CopyChildren(mainRoot, root);
    Tree.SetVisible(root, mainRoot->Visible());
    return root;
}

// Opens the work tables on the indexes the look-ups here count on: tree items and sheets by
// number, sheet rows and calculation rows by index 1. The returned object closes the tables when
// it goes out of scope, so the caller must keep it in a named variable for as long as it reads.
TTreeRowSheet::TOpenTables TTreeRowSheet::OpenTables()
{
    Db.OpenWorkTables();
    Db.TblTRW->SelectIndex(0);
    Db.TblTLW->SelectIndex(1);
    Db.TblSLW->SelectIndex(0);
    Db.TblCLW->SelectIndex(1);
    return TOpenTables(Db);
}

TTreeRowSheet::TOpenTables::~TOpenTables()
{
    Db.CloseWorkTables();
}

void TTreeRowSheet::CopyChildren(TVstNode *main, TVstNode *target)
{
    for (TVstNode *child = main->GetFirstChild(); child; child = child->GetNextSibling()) {
        TTrObj *obj = GetTrObj(child);
        NodeCopied();
        TVstNode *node = Tree.InsertNode(target, child->Text(), amAddChildLast, TVstData(obj));
        Tree.SetVisible(node, child->Visible());
        // Comes after SetVisible, as IsRowShown may ask for the visibility, and before the
        // descendants, so that appending at the end leaves the rows in tree order.
        if (IsRowShown(node))
            AtNodeRecord(node, [&] { InsertRow(node, -1); });
        // Below level 4 the main tree isn't followed; the children come from the 代価表, and the node
        // opens only if one of them is picked up.
        if (obj && obj->TrLvl == 4) {
            if (BuildMaterialNodes(node, true))
                Tree.SetExpanded(node, true);
        } else if (child->ChildCount() > 0) {
            CopyChildren(child, node);
            Tree.SetExpanded(node, child->Expanded());
        }
    }
}

// Places the work tables on the node's record and runs use there. The result is true exactly when
// use was called; a missing record, or a material whose parent lacks a unique 代価表, gives false.
// The tables must be open with the indexes OpenTables selects.
bool TTreeRowSheet::AtNodeRecord(TVstNode *node, const std::function<void()> &use)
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
    // A material's number is searched within its parent's sheet alone. The range is lifted on
    // every way out, but only after use has run.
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

// Leaves the sheet table on the found record, so code run afterwards can read the sheet's fields
// from it.
bool TTreeRowSheet::PositionSheet(qint32 sheetNo)
{
    TTblSLW &sheets = *Db.TblSLW;
    sheets.SelectIndex(0);
    if (!sheets.FindKey({sheetNo}))
        return false;
    sheets.ReadRecord();
    return true;
}

// Appends a node for each material row and tells whether any is picked up, which callers use to
// decide on expanding. It doesn't look for existing children, so it is meant for a node that has
// none yet.
bool TTreeRowSheet::BuildMaterialNodes(TVstNode *node, bool withRows)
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

// With several matches the last one lands in sheet, so the pointer means something definite only
// when the result is 1, which is what the callers here test. It is reset to nullptr first, and so
// stays null when nothing matches.
int TTreeRowSheet::CountSheetsOfType(const TVstNode *node, int sheetType, TLsObj **sheet)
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

// The search starts at the node itself, so a node already of that level is returned as its own
// answer.
TVstNode *TTreeRowSheet::FindAncestorOfType(TVstNode *node, qint16 levelType)
{
    for (; node; node = node->GetParent())
        if (const TTrObj *obj = GetTrObj(node); obj && obj->TrLvl == levelType)
            return node;
    return nullptr;
}

// Compares record pointers, not numbers or captions. A material node has a record made by this
// sheet and therefore gives nullptr; callers wanting its place in the main tree must start from
// its level 4 parent.
TVstNode *TTreeRowSheet::MainNodeOf(const TVstNode *node) const
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return nullptr;
    for (TVstNode *n = MainTree.GetFirst(); n; n = n->GetNext())
        if (GetTrObj(n) == obj)
            return n;
    return nullptr;
}

TVstNode *TTreeRowSheet::SheetNodeOf(qint16 levelType, qint32 treeNo) const
{
    // The level is compared as well because material numbers come from the sheet rows and the
    // others from the tree table, so equal numbers can occur on different levels.
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext())
        if (const TTrObj *obj = GetTrObj(n); obj && obj->TrLvl == levelType && obj->TrNo == treeNo)
            return n;
    return nullptr;
}

void TTreeRowSheet::FreeL6TrObj(TTrObj *obj)
{
    // Destroys the record, so no node may still point at it.
    std::erase_if(m_l6TrObjs, [obj](const auto &p) { return p.get() == obj; });
}

void TTreeRowSheet::ClearL6TrObjs()
{
    m_l6TrObjs.clear();
}

void TTreeRowSheet::ReadMaterialObj(TTrObj &obj, TTblTLW &rows) const
{
    // Only bit 4 follows the row's flag and the other marks survive: 1 becomes 5 when the row is
    // incomplete, and 5 goes back to 1 when it isn't.
    obj.TrMrk = rows.GetFlag(rfIncomplete) == 1 ? quint8(obj.TrMrk | 4) : quint8(obj.TrMrk & ~4);
    obj.TrISlt = quint8(rows.GetSmallint(tlwSENTAKUSIGN));
    obj.TrWSlt = obj.TrISlt;
    if (!obj.TrXml)
        obj.TrXml = std::make_unique<TXMLTag>();
    obj.TrXml->SetTagText(rows.GetString(tlwTANSLISTSANSIKI));
    // Code and unit come from the calculation block of the row's XML text, name and standard from
    // the row's own fields. Number, parent and order are left alone, so a refill keeps the node's
    // identity.
    TXMLNode *calc = obj.TrXml->FindNode(obj.TrXml->FindRoot(), {kCalcBlock});
    obj.TrCode = obj.TrXml->ReadString(calc, QStringLiteral("%zcd"));
    obj.TrKanri.clear();
    obj.TrNam = rows.GetString(tlwTANSLISTNAME);
    obj.TrKika = rows.GetString(tlwTANSLISTKIKA);
    obj.TrTani = obj.TrXml->ReadString(calc, QStringLiteral("%unt"));
    obj.TrSryInp = rows.GetFlagBoolean(rfCounted);
    obj.TrSekMrk = rows.GetFlagBoolean(kMaterialLinkFlag);
    obj.TrLock = rows.GetFlag(rfLock) == 1;
}

std::unique_ptr<TTrObj> TTreeRowSheet::NewMaterialObj(const TTrObj &item, TTblTLW &rows) const
{
    auto obj = NewTrObj(kMaterialLevel);
    obj->TrNo = rows.GetInteger(tlwTANSLISTNO);
    obj->TrPNo = item.TrNo;
    obj->TrOrder = rows.GetInteger(tlwTANSLISTORDER);
    // Cleared before the read, because ReadMaterialObj keeps every mark bit but one.
    obj->TrMrk = 0;
    ReadMaterialObj(*obj, rows);
    return obj;
}

TVstNode *TTreeRowSheet::InsertMaterialNode(TVstNode *item, TVstNode *before, TTblTLW &rows)
{
    // The node gets the plain pointer while ownership moves into m_l6TrObjs; moving the unique_ptr
    // doesn't change the address the node holds. A null before appends as the item's last child.
    auto obj = NewMaterialObj(*GetTrObj(item), rows);
    const QString caption = GetTrNodeCaption(obj.get(), RenkeiKubn != 0);
    TVstNode *node = before ? Tree.InsertNode(before, caption, amInsertBefore, TVstData(obj.get()))
                            : Tree.InsertNode(item, caption, amAddChildLast, TVstData(obj.get()));
    m_l6TrObjs.push_back(std::move(obj));
    return node;
}

void TTreeRowSheet::ShowNodeCaption(TVstNode *node) const
{
    node->SetText(GetTrNodeCaption(GetTrObj(node), RenkeiKubn != 0));
}

// Calls use for each live level 6 row of the item's unique 代価表, skipping rows with a nonzero
// tlwDELCOUNT and root rows. True means the sheet was walked, even if no row qualified. The
// callback must not move the cursor or the range of the row table, as the loop continues from
// them; AtNodeRecord on a material node would do both.
bool TTreeRowSheet::WalkMaterialRows(TVstNode *item, const std::function<void(TTblTLW &)> &use)
{
    TLsObj *sheet = nullptr;
    if (!GetTrObj(item) || CountSheetsOfType(item, kPriceSheetType, &sheet) != 1 ||
        !PositionSheet(sheet->LsNo))
        return false;
    TTblTLW &rows = *Db.TblTLW;
    rows.SelectIndex(1);
    rows.SetRange({sheet->LsNo}, {sheet->LsNo});
    const auto unrange = qScopeGuard([&rows] { rows.CancelRange(); });
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        if (rows.GetInteger(tlwDELCOUNT) != 0 || IsTLWRootRow(rows) ||
            rows.GetSmallint(tlwTANSLISTLEVEL) != 6)
            continue;
        use(rows);
    }
    return true;
}

// Made on first use and then kept, set to the work that is open at that moment.
TDbTblTool &TTreeRowSheet::Tool()
{
    if (!m_tool) {
        m_tool = std::make_unique<TDbTblTool>(&Db);
        m_tool->SetWorkNo(Db.WorkId());
    }
    return *m_tool;
}

void TTreeRowSheet::RemoveTreeNode(TVstNode *node)
{
    if (!node)
        return;
    // The records are collected beforehand because the nodes can't be read after Delete, and freed
    // afterwards because the nodes point at them. Records of other levels belong to the main tree
    // and stay. Grid rows aren't touched, so they have to be removed separately while the node
    // still exists.
    std::vector<TTrObj *> owned;
    TVstNode *end = node->GetNextBranch();
    for (TVstNode *n = node; n && n != end; n = n->GetNext())
        if (TTrObj *obj = GetTrObj(n); obj && obj->TrLvl == kMaterialLevel)
            owned.push_back(obj);
    node->Delete();
    for (TTrObj *obj : owned)
        FreeL6TrObj(obj);
}

// ---------------------------------------------------------------- following the main tree

void TTreeRowSheet::ShowMaterialNodes(TVstNode *node, bool show, bool byPickUp)
{
    // A null node means the whole tree, as end is then null and the walk runs to the last node.
    TVstNode *end = node ? node->GetNextBranch() : nullptr;
    for (TVstNode *n = node ? node : Tree.GetFirst(); n && n != end; n = n->GetNext()) {
        const TTrObj *obj = GetTrObj(n);
        // The pick-up test matters only when showing: show with byPickUp shows the materials whose
        // TrISlt is 1, show alone shows them all, and hiding hides them all.
        if (obj && obj->TrLvl == kMaterialLevel)
            Tree.SetVisible(n, show && byPickUp ? obj->TrISlt == 1 : show);
    }
}

void TTreeRowSheet::RemoveChildNodes(TVstNode *node)
{
    // The first child is fetched anew each time, since the previous one has been deleted.
    while (node && node->GetFirstChild())
        RemoveTreeNode(node->GetFirstChild());
}

// Adds what the main tree has gained below the node, or below the root for nullptr, and selects
// and returns the first added direct child, nullptr if there is none. Nothing is removed here, so
// nodes gone from the main tree must have been taken out before.
TVstNode *TTreeRowSheet::SyncBranch(TVstNode *node)
{
    TVstNode *main = node ? MainNodeOf(node) : MainTree.GetFirst();
    TVstNode *target = node ? node : Tree.GetFirst();
    int descendants = 0;
    for (TVstNode *n = main ? main->GetFirstChild() : nullptr,
                  *end = main ? main->GetNextBranch() : nullptr;
         n && n != end; n = n->GetNext())
        ++descendants;
    ProgressShow(descendants);
    const auto hide = qScopeGuard([this] { ProgressHide(); });
    // The guards unwind in reverse: the tree update ends first, then the tables close, and the
    // progress display is hidden last.
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { Tree.EndUpdate(); });
    TVstNode *first = nullptr;
    if (main && target)
        MergeChildren(main, target, first);
    ShowMaterialsAfterSync(node);
    if (first)
        Tree.SelectNodes({first}, true, false);
    return first;
}

// Steps through both child lists together, which needs them in the same order. With A, B, C in the
// main tree and A, C here, A matches, B is inserted before C and C matches. A child here that the
// main list lacks would stop the matching, and all later ones would be added again. Matched
// children aren't entered, so only branches that are new at this level are filled.
void TTreeRowSheet::MergeChildren(TVstNode *main, TVstNode *target, TVstNode *&first)
{
    TVstNode *sheetChild = target->GetFirstChild();
    // Material nodes are the sheet's own: the main children line up with the tree items only.
    const auto skipMaterials = [](TVstNode *n) {
        while (n && GetTrObj(n) && GetTrObj(n)->TrLvl == kMaterialLevel)
            n = n->GetNextSibling();
        return n;
    };
    sheetChild = skipMaterials(sheetChild);
    for (TVstNode *mainChild = main->GetFirstChild(); mainChild;
         mainChild = mainChild->GetNextSibling()) {
        ProgressStep();
        TTrObj *obj = GetTrObj(mainChild);
        if (sheetChild && GetTrObj(sheetChild) == obj) {
            sheetChild = skipMaterials(sheetChild->GetNextSibling());
            continue;
        }
        TVstNode *added =
            sheetChild
                ? Tree.InsertNode(sheetChild, mainChild->Text(), amInsertBefore, TVstData(obj))
                : Tree.InsertNode(target, mainChild->Text(), amAddChildLast, TVstData(obj));
        Tree.SetVisible(added, mainChild->Visible());
        if (!first)
            first = added;
        if (obj && obj->TrLvl == 4) {
            if (BuildMaterialNodes(added))
                Tree.SetExpanded(added, true);
        } else if (mainChild->ChildCount() > 0) {
            TVstNode *ignored = nullptr;
            // The added node is still empty, so this pass copies the whole branch below it.
            MergeChildren(mainChild, added, ignored);
            Tree.SetExpanded(added, mainChild->Expanded());
        }
    }
}

// The same side-by-side walk for one 細別's materials, against the rows of its 代価表. With nodes 11,
// 13 and rows 11, 12, 13, a node for 12 goes in before 13. Nodes whose row is gone must be removed
// beforehand, as they would block every later match.
TVstNode *TTreeRowSheet::SyncMaterialNodes(TVstNode *node)
{
    const TTrObj *item = GetTrObj(node);
    if (!item || item->TrLvl != 4)
        return nullptr;
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { Tree.EndUpdate(); });
    TVstNode *first = nullptr;
    bool pickedUp = false;
    TVstNode *child = node->GetFirstChild();
    WalkMaterialRows(node, [&](TTblTLW &rows) {
        TTrObj *current = GetTrObj(child);
        if (current && current->TrNo == rows.GetInteger(tlwTANSLISTNO)) {
            // A matching node takes over just the row's order, which changes when rows are
            // inserted before it; RefreshMaterialNodes reads the other fields.
            current->TrOrder = rows.GetInteger(tlwTANSLISTORDER);
            child = child->GetNextSibling();
            return;
        }
        // Once child has run past the last node it is null, and the remaining rows are appended.
        TVstNode *added = InsertMaterialNode(node, child, rows);
        pickedUp = pickedUp || GetTrObj(added)->TrISlt == 1;
        if (!first)
            first = added;
    });
    if (pickedUp)
        Tree.SetExpanded(node, true);
    if (first)
        Tree.SelectNodes({first}, true, false);
    return first;
}

} // namespace zq::costsheet
