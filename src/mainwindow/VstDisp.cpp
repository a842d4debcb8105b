/*
 * Keeps a design's records beside the nodes of a tree, shows them as captions, images and colours,
 * and writes changes back to the work's tables. m_records owns the records, and NodeFreeing drops
 * a record with the other state of its node when the tree frees that node. LoadChildren reads the
 * rows and hangs them level by level; RefreshNode redraws a node from its record. SetPickUp,
 * StoreChildPositions and UpdateParentFlagsWithTool change record and table row together.
 * PrepareSelectToggle fills and checks m_selection, which ToggleSelectSign then uses up, so they
 * run in that order.
 */
#include "mainwindow/VstDisp.h"

#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/LsvDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <deque>
#include <unordered_set>

namespace zq {

namespace {

constexpr int kQuantityClass = 0x30000;
constexpr int kPriceGroup = 0xA0000;
constexpr int kUnitGroup = 0x90000;
constexpr int kGeneralEditor = 865;
constexpr int kPriceEditor = 897;

bool IsBlank(const QString &text)
{
    return TrimChars(text, kBlanks).isEmpty();
}

bool PickedUp(const TTrObj &obj)
{
    return obj.TrISlt == 1;
}

// Gives the image of a picked-up, unlocked node. GetTrNodeImages adds 1 or 2 to it for the other
// looks, so a new base number needs the two numbers after it free for levels 1 to 5.
int BaseImage(const TTrObj &obj)
{
    switch (obj.TrLvl) {
    case 1:
        return 3;
    case 2:
        return 6;
    case 3:
        return obj.TrGrp == kQuantityClass ? 12 : 9;
    case 4:
        switch (obj.TrGrp) {
        case 0x40000:
            return 21;
        case 0x50000:
            return 24;
        case 0x60000:
            return 27;
        case 0x70000:
            return 30;
        case 0x80000:
            return 33;
        default:
            return obj.TrSryInp ? 15 : 18;
        }
    case 5:
        return 49;
    default:
        return 0;
    }
}

// Evens out character width, kana and letter case. Both sides of a comparison have to pass through
// it, or equal texts would differ.
QString MapForSearch(const QString &text)
{
    return LCMapStr(text, kMapHalfWidth | kMapKatakana | kMapLowerCase);
}

// Touches bit 4 alone, so the marks in bits 1 and 2 survive: 3 becomes 7 when switched on, and 7
// goes back to 3 when switched off.
void SetMarkBit(quint8 &marks, bool on)
{
    marks = quint8(on ? (marks | 4) : (marks & ~4));
}

} // namespace

TTrNodeImages GetTrNodeImages(const TTrObj *obj, bool cut)
{
    TTrNodeImages images;
    if (!obj)
        return images;
    images.Ghosted = cut;
    images.Index = BaseImage(*obj);
    // The lock wins over the picked-up sign. A level 2 node has base 6, so it shows 8 when locked,
    // 7 when not picked up and 6 otherwise.
    if (obj->TrLock)
        images.Index += 2;
    else if (obj->TrLvl >= 0 && obj->TrLvl <= 5 && !PickedUp(*obj))
        images.Index += 1;
    // The incomplete bit (4) is hidden while the node isn't picked up: marks of 5 give state 6
    // when picked up, else 2. Adding 1 makes a node without marks state 1.
    images.State = (PickedUp(*obj) ? obj->TrMrk : (obj->TrMrk & ~4)) + 1;
    if (obj->TrLvl >= -1 && obj->TrLvl <= 4) {
        const bool price = HasSheetGroup(*obj, kPriceGroup);
        const bool unit = HasSheetGroup(*obj, kUnitGroup);
        if (price && unit)
            images.Overlay = obj->TrDaikaMrk ? 43 : 42;
        else if (price)
            images.Overlay = obj->TrDaikaMrk ? 40 : 39;
        else if (unit)
            images.Overlay = 41;
        // Moves 39 to 43 up to 44 to 48, the variants for nodes that aren't picked up. Without a
        // price or unit sheet the overlay keeps its default and the test leaves it alone.
        if (images.Overlay >= 0 && !PickedUp(*obj))
            images.Overlay += 5;
    }
    return images;
}

QString GetTrNodeCaption(const TTrObj *obj, bool withCostClass)
{
    if (!obj)
        return QString();
    // With the cost class asked for, a level 0 caption is settled here and TrKika isn't looked at.
    // Without it such a node takes the general path below.
    if (obj->TrLvl == 0 && withCostClass) {
        // The last decimal digit decides, so 2 and 12 give the same suffix.
        switch (obj->TrHonFutai % 10) {
        case 1:
            return obj->TrNam + QStringLiteral(" (本工事費)");
        case 2:
            return obj->TrNam + QStringLiteral(" (附帯工事費)");
        case 3:
            return obj->TrNam + QStringLiteral(" (補償工事費)");
        default:
            return obj->TrNam;
        }
    }
    if (IsBlank(obj->TrKika))
        return obj->TrNam;
    if (obj->TrLvl == 5)
        return obj->TrNam + QStringLiteral("／") + obj->TrKika;
    return obj->TrNam + QStringLiteral("（") + obj->TrKika + QStringLiteral("）");
}

// The order of the tests is the priority: a node that isn't picked up is grey even if it is
// special, and a special one keeps that colour even in a linked design. Nodes of level 0 and above
// in the tree stay at the default.
TTrFontColor TrNodeFontColor(const TTrObj *obj, bool linked)
{
    if (!obj || obj->TrLvl <= 0)
        return TTrFontColor::Default;
    if (!PickedUp(*obj))
        return TTrFontColor::Grey;
    // Level 5 is judged by its item code alone; TrSpc and the linked state aren't consulted.
    if (obj->TrLvl == 5)
        return IsSpecialItemCode(obj->TrCode) ? TTrFontColor::Special : TTrFontColor::Default;
    if (obj->TrSpc == 1)
        return TTrFontColor::Special;
    if (linked && obj->TrStd != 1)
        return TTrFontColor::StandardCopy;
    return TTrFontColor::Default;
}

bool HasSheetGroup(const TTrObj &obj, int group)
{
    if (!obj.LsList)
        return false;
    for (int i = 0; i < obj.LsList->Count(); ++i)
        if (SheetKindGroup((*obj.LsList)[i]->LsTyp) == group)
            return true;
    return false;
}

// ---------------------------------------------------------------- records

TVstDisp::TVstDisp(TVstTree &tree, TDbZQ &db)
    : m_tree(tree)
    , m_db(db)
{
    // Registering is what brings the NodeFreeing calls. The tree is held by reference and has to
    // outlive this object, whose destructor still uses it.
    m_tree.AddObserver(this);
}

TVstDisp::~TVstDisp()
{
    m_tree.RemoveObserver(this);
    // No node keeps a record that is gone.
    m_tree.IterateSubtree(nullptr, false, [](TVstNode &n, bool &) { n.SetData({}); });
}

// Clears what is keyed by the node or points to it. A stale entry would otherwise dangle, or be
// taken for that of a later node allocated at the same address.
void TVstDisp::NodeFreeing(TVstNode *node)
{
    m_records.erase(node);
    m_cut.erase(node);
    m_canHaveChildren.erase(node);
    std::erase(m_selection, node);
    for (TVstClip *clip : {&m_clip, &m_editClip})
        for (int i = clip->Count() - 1; i >= 0; --i)
            if (clip->GetItem(i).Node == node)
                clip->RemoveAt(i);
    // The record is already erased here, so Record(node) gives null if the list asks for it.
    if (m_list)
        m_list->ForgetNode(node);
}

TTrObj *TVstDisp::Record(const TVstNode *node) const
{
    if (!node)
        return nullptr;
    const auto it = m_records.find(node);
    return it == m_records.end() ? nullptr : it->second.get();
}

// Takes ownership of the record and returns the new node, or null when the tree refuses it; the
// record is then destroyed with the parameter.
TVstNode *TVstDisp::InsertNode(TVstNode *node, int mode, std::unique_ptr<TTrObj> obj)
{
    // Without a reference node there is nothing to insert before or after, so the modes turn into
    // first and last place at the top level.
    if (!node && mode == amInsertBefore)
        mode = amAddChildFirst;
    if (!node && mode == amInsertAfter)
        mode = amAddChildLast;
    // The plain pointer is taken early because the caption and the node data need it while obj
    // still owns the record.
    TTrObj *record = obj.get();
    TVstNode *inserted = m_tree.InsertNode(node, GetTrNodeCaption(record, WithCostClass),
                                           TVTNodeAttachMode(mode), TVstData(record));
    if (!inserted)
        return nullptr;
    // Has to come before RefreshNode, which looks the record up in m_records and would otherwise
    // do nothing.
    m_records[inserted] = std::move(obj);
    RefreshNode(inserted);
    return inserted;
}

TTrNodeImages TVstDisp::NodeImages(const TVstNode *node) const
{
    return GetTrNodeImages(Record(node), IsCut(node));
}

// Brings text, images, state and ghosting in line with the record. Code that changes a shown field
// of a record has to call it afterwards; a node without a record is left as it is.
void TVstDisp::RefreshNode(TVstNode *node)
{
    const TTrObj *record = Record(node);
    if (!record)
        return;
    const TTrNodeImages images = NodeImages(node);
    // The overlay is merged into the image number by the callback. When none is set, the plain
    // image is shown.
    const int index = images.Overlay >= 0 && ComposeOverlay
                          ? ComposeOverlay(images.Index, images.Overlay)
                          : images.Index;
    node->SetText(GetTrNodeCaption(record, WithCostClass));
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
    node->SetStateIndex(images.State);
    node->SetGhosted(images.Ghosted);
}

bool TVstDisp::IsCut(const TVstNode *node) const
{
    const auto it = m_cut.find(node);
    return it != m_cut.end() && it->second;
}

void TVstDisp::SetCut(TVstNode *node, bool cut)
{
    if (!node)
        return;
    m_cut[node] = cut;
    RefreshNode(node);
}

// ---------------------------------------------------------------- lookups

TVstNode *TVstDisp::FindNodeByObj(const TTrObj *obj) const
{
    // Walks the nodes in tree order, so the time grows with the size of the tree. A null obj
    // matches the first node that has no record.
    for (TVstNode *n = m_tree.GetFirst(); n; n = n->GetNext())
        if (Record(n) == obj)
            return n;
    return nullptr;
}

TVstNode *TVstDisp::FindNodeByTreeNo(qint32 treeNo) const
{
    for (TVstNode *n = m_tree.GetFirst(); n; n = n->GetNext())
        if (const TTrObj *r = Record(n); r && r->TrNo == treeNo)
            return n;
    return nullptr;
}

// The start node is tested too, so a search for the next hit has to begin one node further on. The
// walk ends at the end of the tree, or at its beginning when going backward, and doesn't wrap
// round.
TVstNode *TVstDisp::FindNode(TVstNode *start, const QString &text, bool forward,
                             bool ignoreCase) const
{
    const QString wanted = ignoreCase ? MapForSearch(text) : text;
    for (TVstNode *n = start; n; n = forward ? n->GetNext() : n->GetPrev()) {
        bool hidden = false;
        // The ancestors are checked as well, because a node can have its own visible flag set
        // while it sits below a hidden one.
        for (TVstNode *a = n; a && !hidden; a = a->GetParent())
            hidden = !a->Visible();
        if (hidden)
            continue;
        const QString caption = ignoreCase ? MapForSearch(n->Text()) : n->Text();
        if (caption.contains(wanted))
            return n;
    }
    return nullptr;
}

qint32 TVstDisp::GetParentTreeNo(const TVstNode *node) const
{
    // A top node has no parent record and gives 0, the number StoreChildPositions also uses for a
    // missing parent record.
    const TTrObj *parent = node ? Record(node->GetParent()) : nullptr;
    return parent ? parent->TrNo : 0;
}

TLsObj *TVstDisp::GetSummaryLs(const TVstNode *node) const
{
    const TTrObj *r = Record(node);
    for (int i = 0; r && r->LsList && i < r->LsList->Count(); ++i)
        if (IsSummarySheetKind((*r->LsList)[i]->LsTyp))
            return (*r->LsList)[i];
    return nullptr;
}

TLsObj *TVstDisp::GetSyukeiLs(const TVstNode *node) const
{
    const TTrObj *r = Record(node);
    // A level 4 node of group 0 uses the tally sheet of its parent. The chain ends at the latest
    // above a top node, where Record(nullptr) gives null.
    if (r && r->TrLvl == 4 && r->TrGrp == 0)
        return GetSyukeiLs(node->GetParent());
    for (int i = 0; r && r->LsList && i < r->LsList->Count(); ++i)
        if (IsTallySheetKind((*r->LsList)[i]->LsTyp))
            return (*r->LsList)[i];
    return nullptr;
}

int TVstDisp::GetDaikaLsIndex(const TVstNode *node) const
{
    const TTrObj *r = Record(node);
    for (int i = 0; r && r->LsList && i < r->LsList->Count(); ++i)
        if (SheetKindGroup((*r->LsList)[i]->LsTyp) == kPriceGroup)
            return i;
    return -1;
}

TLsObj *TVstDisp::GetDaikaLs(const TVstNode *node) const
{
    const int i = GetDaikaLsIndex(node);
    // An index of 0 or more proves that both the record and its sheet list exist, so neither is
    // tested again.
    return i < 0 ? nullptr : (*Record(node)->LsList)[i];
}

// Gives the node a name that no sibling has. For "A" it tries "A～コピー", then "A～コピー(2)", "A～コピー(3)"
// and so on. The record and the display change; storing the name is left to the caller.
void TVstDisp::MakeCopyName(TVstNode *node, bool rename)
{
    TTrObj *r = Record(node);
    if (!r || !rename)
        return;
    const QString base = r->TrNam + QStringLiteral("～コピー");
    const auto used = [&](const QString &name) {
        TVstNode *parent = node->GetParent();
        // A top node has no parent, so its siblings are the other top nodes.
        const int count = parent ? parent->ChildCount() : m_tree.TopCount();
        for (int i = 0; i < count; ++i) {
            TVstNode *s = parent ? parent->Child(i) : m_tree.TopNode(i);
            if (s != node && Record(s) && Record(s)->TrNam == name)
                return true;
        }
        return false;
    };
    QString name = base;
    // The number is filled into the suffix before it is joined to the base, so a "%1" within the
    // node's own name stays untouched.
    for (int n = 2; used(name); ++n)
        name = base + QStringLiteral("(%1)").arg(n);
    r->TrNam = name;
    RefreshNode(node);
}

void TVstDisp::UpdateRootBlankMark()
{
    TVstNode *top = m_tree.GetFirst();
    TTrObj *r = Record(top);
    if (!r)
        return;
    // The root is marked when it has no children or when a picked-up child carries bit 4; the loop
    // stops at the first such child. The mark goes into the record and the display, not into the
    // table.
    bool blank = top->ChildCount() == 0;
    for (int i = 0; i < top->ChildCount() && !blank; ++i)
        if (const TTrObj *c = Record(top->Child(i)))
            blank = PickedUp(*c) && (c->TrMrk & 4);
    SetMarkBit(r->TrMrk, blank);
    RefreshNode(top);
}

// ---------------------------------------------------------------- loading

void TVstDisp::LoadChildren(TVstNode *node, TDbTblTool &tool)
{
    // Loads once: the node needs a record, a true entry in m_canHaveChildren (InsertRoot and
    // SetHasChildren set it) and no children yet. A node unknown to the map gets a false entry
    // from the lookup and is passed over.
    TTrObj *top = Record(node);
    if (!top || !m_canHaveChildren[node] || node->ChildCount() > 0)
        return;
    // The work's rows in one pass each: live tree rows by parent, in the level index's order,
    // and the sheets of every node in their order.
    std::unordered_map<qint32, std::vector<std::unique_ptr<TTrObj>>> byParent;
    {
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        rows->SelectIndex(1);
        rows->ReadOnlyFields(TrObjFields());
        // Lifts the field restriction on leaving the block, so it doesn't stay with a table that
        // comes from a pool. Declared after rows, the guard runs before the table is given back.
        const auto allFields = qScopeGuard([&] { rows->ReadOnlyFields({}); });
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            StepProgress();
            if (rows->GetInteger(trwDELCOUNT) != 0)
                continue;
            auto obj = NewTrObj(rows->GetSmallint(trwTREELEVEL));
            LoadTrObj(*rows, *obj);
            // Set after the load, so the tick starts off whatever the row holds.
            obj->TrWSlt = 0;
            byParent[obj->TrPNo].push_back(std::move(obj));
        }
    }
    struct TSheets
    {
        // The sheets are read before their nodes exist, so a spare record collects them until the
        // list can be moved to the real one. Names of sheets whose kind isn't recognised wait in
        // unknown and are reported when the node is placed.
        TTrObj holder;
        QStringList unknown;
    };
    std::unordered_map<qint32, TSheets> sheets;
    {
        TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
        rows->SelectIndex(1);
        rows->ReadOnlyFields(LsObjFields());
        const auto allFields = qScopeGuard([&] { rows->ReadOnlyFields({}); });
        rows->SetRange({0}, {0});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(slwDELCOUNT) != 0)
                continue;
            TSheets &s = sheets[rows->GetInteger(slwTREENO)];
            if (TLsObj *entry =
                    AddLsObj(s.holder, SheetKindFromCode(rows->GetString(slwSUMLISTKUBN))))
                m_db.LoadLsObj(*rows, *entry);
            else
                s.unknown << rows->GetString(slwLISTNAME);
        }
    }

    m_tree.BeginUpdate();
    const auto end = qScopeGuard([&] { m_tree.EndUpdate(); });
    std::vector<TVstNode *> loaded;
    std::unordered_set<qint32> expanded;
    bool cycle = false;
    // Works breadth first: a node is queued after it has been inserted, so a parent is in the tree
    // before its children are looked up.
    std::deque<TVstNode *> queue{node};
    while (!queue.empty()) {
        TVstNode *parent = queue.front();
        queue.pop_front();
        const TTrObj *p = Record(parent);
        // A row number met twice as a parent means the rows point back up: a damaged design.
        if (!expanded.insert(p->TrNo).second) {
            cycle = true;
            continue;
        }
        const auto it = byParent.find(p->TrNo);
        if (it != byParent.end()) {
            std::vector<std::unique_ptr<TTrObj>> &rows = it->second;
            // Points into the row vector, which isn't resized while the list is in use, so the
            // pointers hold even as the records are moved out.
            std::vector<std::unique_ptr<TTrObj> *> chosen;
            for (auto &r : rows)
                if (r && r->TrLvl == p->TrLvl + 1)
                    chosen.push_back(&r);
            if (chosen.empty()) {
                // Children stored more than one level down are found by their parent alone.
                for (auto &r : rows)
                    if (r)
                        chosen.push_back(&r);
                // The sort is stable, so rows with the same TrOrder keep the order in which the
                // index delivered them.
                std::stable_sort(chosen.begin(), chosen.end(),
                                 [](auto *a, auto *b) { return (*a)->TrOrder < (*b)->TrOrder; });
            }
            for (std::unique_ptr<TTrObj> *r : chosen) {
                TTrObj &obj = **r;
                if (auto s = sheets.find(obj.TrNo); s != sheets.end()) {
                    obj.LsList = std::move(s->second.holder.LsList);
                    for (const QString &name : s->second.unknown)
                        ShowError(
                            ExpandDesignWord(
                                QStringLiteral("$$データに誤りがあります。\r\n処理を続行するのは"
                                               "危険です。\r\n%1の%2が認識出来ません。"))
                                .arg(obj.TrNam, name));
                    sheets.erase(s);
                }
                // A loaded record gets a list even when it has no sheets.
                if (!obj.LsList)
                    obj.LsList = std::make_unique<TLsObjOwnList>();
                // Read before the record is moved into InsertNode, which takes ownership of it.
                // Nodes of level 4 and deeper are leaves here and aren't queued.
                const bool canHave = obj.TrLvl < 4;
                TVstNode *child = InsertNode(parent, amAddChildLast, std::move(*r));
                m_canHaveChildren[child] = canHave;
                loaded.push_back(child);
                if (canHave)
                    queue.push_back(child);
            }
        }
        // A node that turned out empty loses its entry, so later calls leave at the first test
        // until SetHasChildren sets it again.
        if (parent->ChildCount() == 0)
            m_canHaveChildren[parent] = false;
    }
    // The stored expanded and visible states are applied in a second pass, when the loaded nodes
    // have got their children.
    for (TVstNode *n : loaded) {
        const TTrObj *r = Record(n);
        if (r->TrExpd)
            m_tree.SetExpanded(n, true);
        if (!r->TrVisb)
            m_tree.SetVisible(n, false);
    }
    // Reported once after loading, however many repeated numbers were met. What hangs above the
    // repeated points stays loaded.
    if (cycle)
        ShowError(ExpandDesignWord(QStringLiteral("$$"
                                                  "データに誤りがあります。\r\n体系の親子関係が循環"
                                                  "しているため、一部を読み込みませんでした。")));
}

// ---------------------------------------------------------------- position and selection

void TVstDisp::SelectNode(TVstNode *node)
{
    m_tree.SelectNodes({node}, true, false);
}

void TVstDisp::ExpandToNode(TVstNode *node)
{
    // Collected from the node upward and then reversed, so that the outermost ancestor is shown
    // and opened first. The node itself comes last and is expanded too.
    std::vector<TVstNode *> path;
    for (TVstNode *a = node ? node->GetParent() : nullptr; a; a = a->GetParent())
        if (Record(a))
            path.push_back(a);
    std::reverse(path.begin(), path.end());
    if (node)
        path.push_back(node);
    for (TVstNode *n : path) {
        m_tree.SetVisible(n, true);
        m_tree.SetExpanded(n, true);
    }
}

// Calls f for the descendants first and for the node last. Without recursive the node alone is
// handled.
void TVstDisp::ApplyToSubtree(TVstNode *node, bool recursive,
                              const std::function<void(TVstNode *)> &f)
{
    if (!node)
        return;
    if (recursive)
        for (int i = 0; i < node->ChildCount(); ++i)
            ApplyToSubtree(node->Child(i), true, f);
    f(node);
}

void TVstDisp::ExpandNode(TVstNode *node, bool recursive)
{
    ApplyToSubtree(node, recursive, [&](TVstNode *n) { m_tree.SetExpanded(n, true); });
}

void TVstDisp::ExpandPickedUp(TVstNode *node, bool recursive)
{
    ApplyToSubtree(node, recursive, [&](TVstNode *n) {
        // Judges nodes one by one: a node that isn't picked up stays as it is, yet its descendants
        // are still examined.
        if (const TTrObj *r = Record(n); r && r->TrISlt == 1)
            m_tree.SetExpanded(n, true);
    });
}

void TVstDisp::ExpandNotPickedUp(TVstNode *node, bool recursive)
{
    ApplyToSubtree(node, recursive, [&](TVstNode *n) {
        if (const TTrObj *r = Record(n); r && r->TrISlt == 0)
            m_tree.SetExpanded(n, true);
    });
}

void TVstDisp::CollapseNode(TVstNode *node, bool recursive)
{
    ApplyToSubtree(node, recursive, [&](TVstNode *n) { m_tree.SetExpanded(n, false); });
}

int TVstDisp::CollectSelection()
{
    // Rebuilds the clipboard and m_selection together, so both describe the same nodes. The items
    // borrow their records from m_records, and NodeFreeing removes an item when its node goes.
    ClearMainClipboard(true);
    m_selection = m_tree.GetSelectedItems();
    for (TVstNode *n : m_selection) {
        TVstClipItem &item = m_clip.AddNew();
        item.Node = n;
        item.Obj = Record(n);
    }
    return int(m_selection.size());
}

void TVstDisp::ResetEditState(bool clearUndo)
{
    if (clearUndo)
        m_undo.clear();
    ClearMainClipboard(true);
    m_selection.clear();
    // Only a selection of several changes: a needless change event would refill the list.
    if (TVstNode *first = m_tree.GetFirstSelected(); first && m_tree.GetSelectedCount() > 1)
        m_tree.SelectNodes({first}, m_tree.GetFocused() == first, false);
}

// ---------------------------------------------------------------- picked-up sign

void TVstDisp::WithTool(TDbTblTool *tool, const std::function<void(TDbTblTool &)> &f)
{
    // A given tool is used as it is, so several calls can share it. Otherwise a tool bound to the
    // current work lives for this one call, and f must not keep a reference to it.
    if (tool) {
        f(*tool);
        return;
    }
    TDbTblTool own(&m_db);
    own.SetWorkNo(m_db.WorkId());
    own.Formula = m_db.FormulaServices.get();
    f(own);
}

void TVstDisp::SetPickUp(TVstNode *node, int value, TDbTblTool *tool)
{
    if (!Record(node))
        return;
    WithTool(tool, [&](TDbTblTool &t) {
        // Picking up works upward, so that a picked-up node doesn't sit below ancestors that
        // aren't: for a level 4 node its ancestors follow, while its siblings stay as they are.
        // Unpicking works downward through the whole subtree.
        if (value == 1) {
            for (TVstNode *n = node; n && Record(n); n = n->GetParent())
                SetPickUpNode(n, 1, t);
        } else {
            m_tree.IterateSubtree(node, false,
                                  [&](TVstNode &n, bool &) { SetPickUpNode(&n, 0, t); });
        }
    });
}

// Changes one node's sign in its record, its row and the sheet rows that depend on it. Without a
// row in the table nothing changes, the record included.
void TVstDisp::SetPickUpNode(TVstNode *node, int value, TDbTblTool &tool)
{
    TTrObj *r = Record(node);
    if (!r || r->TrLvl > 4)
        return;
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({r->TrNo}))
        return;
    rows->ReadRecord();
    if (value == 0 && rows->GetFlag(trfLockKept) == 1)
        return; // an updated standard node stays picked up
    // The row is written when the sign differs. The sheet rows below are gone through in either
    // case, so they are brought in line even if the node already had the value.
    if (value != r->TrISlt) {
        r->TrISlt = quint8(value);
        rows->Edit();
        rows->SetSmallint(trwSENTAKUSIGN, qint16(value));
        rows->Post();
    }
    if (r->TrLvl == 4) {
        // The node's rows in its parent's general calculation sheets follow it.
        const TTrObj *parent = Record(node->GetParent());
        TPooledTable<TTblCLW> calc(tool, std::nullopt, true);
        calc->SelectIndex(1);
        for (int i = 0; parent && parent->LsList && i < parent->LsList->Count(); ++i) {
            const TLsObj &s = *(*parent->LsList)[i];
            if (SheetKindEditor(s.LsTyp) != kGeneralEditor)
                continue;
            // Both ends of the range are the same pair, so it holds just the rows of this sheet
            // that belong to this node.
            calc->SetRange({s.LsNo, r->TrNo}, {s.LsNo, r->TrNo});
            for (calc->First(); !calc->Eof(); calc->Next()) {
                calc->ReadRecord();
                if (calc->GetInteger(clwDELCOUNT) != 0 ||
                    calc->GetSmallint(clwSENTAKUSIGN) == value)
                    continue;
                calc->Edit();
                calc->SetSmallint(clwSENTAKUSIGN, qint16(value));
                calc->Post();
            }
        }
        // Runs in one direction: unpicking clears the signs in the node's own price sheets, and
        // picking up again doesn't set them.
        if (value == 0) {
            TPooledTable<TTblTLW> units(tool, std::nullopt, true);
            units->SelectIndex(1);
            for (int i = 0; r->LsList && i < r->LsList->Count(); ++i) {
                const TLsObj &s = *(*r->LsList)[i];
                if (SheetKindEditor(s.LsTyp) != kPriceEditor)
                    continue;
                units->SetRange({s.LsNo}, {s.LsNo});
                for (units->First(); !units->Eof(); units->Next()) {
                    units->ReadRecord();
                    // Deleted rows, rows with a list order of 0 and rows already cleared are left
                    // alone.
                    if (units->GetInteger(tlwDELCOUNT) != 0 ||
                        units->GetInteger(tlwTANSLISTORDER) == 0 ||
                        units->GetSmallint(tlwSENTAKUSIGN) == 0)
                        continue;
                    units->Edit();
                    units->SetSmallint(tlwSENTAKUSIGN, 0);
                    units->Post();
                }
            }
        }
    }
    RefreshNode(node);
}

// Collects the selection and decides whether it may be toggled. True leaves m_selection filled for
// ToggleSelectSign; a single objection empties it, so nothing is toggled in part.
bool TVstDisp::PrepareSelectToggle()
{
    CollectSelection();
    bool stopped = false;
    bool asked = false;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    for (TVstNode *n : m_selection) {
        const TTrObj *r = Record(n);
        if (!r || r->TrLvl < 0) {
            stopped = true;
            break;
        }
        // Picking a node up needs no check; the tests below concern nodes about to be switched
        // off.
        if (!PickedUp(*r))
            continue;
        if (rows->FindKey({r->TrNo})) {
            rows->ReadRecord();
            if (rows->GetFlag(trfLockKept) == 1) {
                ShowWarning(
                    QStringLiteral("\"%1\"は更新された標準体系のため非選択にすることは出来ません。")
                        .arg(r->TrNam));
                stopped = true;
                break;
            }
        }
        // The question is put once for the whole selection, at the first picked-up node of level 4
        // or less, because switching off reaches the nodes below. Answers other than Yes stop the
        // action.
        if (!asked && r->TrLvl <= 4) {
            asked = true;
            if (AskYesNo(QStringLiteral("下位体系も全て解除します。\r\nよろしいですか？"),
                         MsgAnswer::No) != MsgAnswer::Yes) {
                stopped = true;
                break;
            }
        }
    }
    if (stopped)
        m_selection.clear();
    return !m_selection.empty();
}

void TVstDisp::ToggleSelectSign()
{
    std::vector<TVstNode *> parents;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    // Walks a copy, because NodeFreeing erases from m_selection.
    const std::vector<TVstNode *> entries = m_selection;
    for (TVstNode *n : entries) {
        const TTrObj *r = Record(n);
        if (!r)
            continue;
        SetPickUp(n, PickedUp(*r) ? 0 : 1, &tool);
        // Parents are noted without duplicates and recalculated after the signs are set: three
        // toggled siblings lead to one recalculation.
        if (TVstNode *p = n->GetParent();
            p && std::find(parents.begin(), parents.end(), p) == parents.end())
            parents.push_back(p);
    }
    for (TVstNode *p : parents)
        RecalcAfterEdit(p, 2, nullptr);
    m_selection.clear();
}

void TVstDisp::PickUpDisp(int mode, TVstNode *node)
{
    if (mode != 0 && mode != 1)
        return;
    m_tree.BeginUpdate();
    m_tree.IterateSubtree(node, true, [&](TVstNode &n, bool &) {
        const TTrObj *r = Record(&n);
        // Mode 0 shows the nodes again; mode 1 hides those that aren't picked up and those without
        // a record.
        m_tree.SetVisible(&n, mode == 0 || (r && r->TrISlt == 1));
    });
    m_tree.EndUpdate();
}

// Tells whether a hidden node exists from the given node down to the given level; null starts at
// the tree's first node.
bool TVstDisp::IsPickUpFiltered(int level, TVstNode *node) const
{
    if (!node)
        node = m_tree.GetFirst();
    if (!node)
        return false;
    // Comes before the level test, so nodes at the level itself are still checked. With level 3 a
    // hidden level 3 node gives true, while children of a visible one aren't visited.
    if (!node->Visible())
        return true;
    const TTrObj *r = Record(node);
    if (r && r->TrLvl >= level)
        return false;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (IsPickUpFiltered(level, node->Child(i)))
            return true;
    return false;
}

// ---------------------------------------------------------------- saved state and marks

void TVstDisp::SaveTreeState(TTblTRW &table)
{
    table.SelectIndex(0);
    TVstNode *first = m_tree.GetFirst();
    // Starts after the first node, so the root's own state isn't stored.
    for (TVstNode *n = first ? first->GetNext() : nullptr; n; n = n->GetNext()) {
        StepProgress();
        const TTrObj *r = Record(n);
        if (!r || !table.FindKey({r->TrNo}))
            continue;
        table.ReadRecord();
        const int expanded = n->Expanded() ? 1 : 0;
        const int shown = n->Visible() ? 1 : 0;
        // Rows that already hold both states are skipped, which limits the writes to nodes that
        // changed since the last save.
        if (table.GetFlag(trfStateExpanded) == expanded && table.GetFlag(trfStateVisible) == shown)
            continue;
        table.Edit();
        table.SetFlag(trfStateExpanded, expanded);
        table.SetFlag(trfStateVisible, shown);
        table.Post();
    }
}

void TVstDisp::StoreNodeMarks()
{
    // Stores bits 1 and 2 of the first selected node. Bit 4 is written by
    // UpdateParentFlagsWithTool.
    const TTrObj *r = Record(m_tree.GetFirstSelected());
    if (!r)
        return;
    TTblTRW table(&m_db);
    table.DeclareWork(m_db.WorkId());
    table.Open();
    // Closes the table on the early return below as well.
    const auto close = qScopeGuard([&] { table.Close(); });
    table.SelectIndex(0);
    if (!table.FindKey({r->TrNo}))
        return;
    table.ReadRecord();
    table.Edit();
    table.SetFlag(trfOfficeMark, (r->TrMrk & 1) ? 1 : 0);
    table.SetFlag(trfContractorMark, (r->TrMrk & 2) ? 1 : 0);
    table.Post();
}

// ---------------------------------------------------------------- enabling tests

bool TVstDisp::SelectionBelowLevel(int level)
{
    // An empty selection gives false, and one node at or above the level rejects the whole
    // selection. Level 0 therefore shuts out a selection holding the root, while -1 lets the root
    // in.
    const std::vector<TVstNode *> &selected = m_tree.GetSelectedItems();
    if (selected.empty())
        return false;
    for (TVstNode *n : selected) {
        const TTrObj *r = Record(n);
        if (!r || r->TrLvl <= level)
            return false;
    }
    return true;
}

bool TVstDisp::CanEdit()
{
    return Focused() && m_tree.GetSelectedCount() == 1 && SelectionBelowLevel(0);
}

bool TVstDisp::CanToggleSelect()
{
    return Focused() && SelectionBelowLevel(-1);
}

bool TVstDisp::CanCut()
{
    return Focused() && SelectionBelowLevel(0);
}

bool TVstDisp::CanCopy()
{
    return CanCut();
}

bool TVstDisp::CanDelete()
{
    return CanCut();
}

bool TVstDisp::CanCopyUnder()
{
    return CanEdit();
}

bool TVstDisp::CanMark()
{
    return Focused() && m_tree.GetSelectedCount() == 1 && SelectionBelowLevel(-1);
}

// ---------------------------------------------------------------- maintenance after edits

void TVstDisp::StoreChildPositions(TVstNode *node, TTblTRW &table)
{
    if (!node)
        return;
    const TTrObj *parent = Record(node);
    const qint32 parentNo = parent ? parent->TrNo : 0;
    table.SelectIndex(0);
    for (int i = 0; i < node->ChildCount(); ++i) {
        TVstNode *child = node->Child(i);
        TTrObj *r = Record(child);
        // A child already in place is passed over together with its subtree, so a change further
        // down needs a call for its own parent.
        if (!r || (r->TrPNo == parentNo && r->TrOrder == i))
            continue;
        if (!table.FindKey({r->TrNo}))
            continue;
        table.ReadRecord();
        table.Edit();
        table.SetInteger(trwPARENTNO, parentNo);
        table.SetInteger(trwTREEORDER, i);
        table.Post();
        // The record follows once the row is posted. For a child without a row the record keeps
        // its old position, and its subtree isn't visited.
        r->TrPNo = parentNo;
        r->TrOrder = i;
        StoreChildPositions(child, table);
    }
}

void TVstDisp::UpdateParentFlagsWithTool(TVstNode *node, TDbTblTool &tool)
{
    const TTrObj *r = Record(node);
    if (!r)
        return;
    const TTrObj *parent = Record(node->GetParent());
    if (r->TrLvl == 4 && r->TrGrp == 0 && parent && parent->TrLvl == 3 &&
        parent->TrGrp == kQuantityClass)
        return; // its content lives in the parent's general calculation sheet
    // Level 4 and deeper nodes carry no derived mark here, so the climb starts at the nearest
    // ancestor of level 3 or less.
    TVstNode *n = node;
    while (n && Record(n) && Record(n)->TrLvl > 3)
        n = n->GetParent();
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    for (; n && Record(n) && Record(n)->TrLvl >= 0; n = n->GetParent()) {
        TTrObj &obj = *Record(n);
        // A node without children counts as incomplete, whatever its group.
        bool blank = n->ChildCount() == 0;
        // A quantity node with children keeps its own mark instead of deriving it from them; the
        // mark is dropped when the node isn't picked up.
        if (!blank && obj.TrGrp == kQuantityClass) {
            blank = (obj.TrMrk & 4) && PickedUp(obj);
        } else if (!blank) {
            for (int i = 0; i < n->ChildCount() && !blank; ++i)
                if (const TTrObj *c = Record(n->Child(i)))
                    blank = PickedUp(*c) && ((c->TrMrk & 4) || (c->TrLvl == 4 && c->TrGrp == 0));
        }
        SetMarkBit(obj.TrMrk, blank);
        if (rows->FindKey({obj.TrNo})) {
            rows->ReadRecord();
            // Posts when the stored flag differs, so an unchanged chain of ancestors costs reads
            // alone.
            if (rows->GetFlag(trfIncomplete) != (blank ? 1 : 0)) {
                rows->Edit();
                rows->SetFlag(trfIncomplete, blank ? 1 : 0);
                rows->Post();
            }
        }
        RefreshNode(n);
    }
    UpdateRootBlankMark();
}

void TVstDisp::UpdateParentFlags(TDesignNode *node)
{
    WithTool(nullptr, [&](TDbTblTool &t) { UpdateParentFlagsWithTool(NodeOf(node), t); });
}

bool TVstDisp::NeedsParentRecalc(TVstNode *node) const
{
    const TTrObj *r = Record(node);
    if (!r || r->TrLvl != 4)
        return false;
    // A level 4 node that isn't picked up needs the recalculation without a look at its siblings.
    if (!PickedUp(*r))
        return true;
    TVstNode *parent = node->GetParent();
    const int count = parent ? parent->ChildCount() : m_tree.TopCount();
    bool sibling = false;
    for (int i = 0; i < count; ++i) {
        TVstNode *s = parent ? parent->Child(i) : m_tree.TopNode(i);
        const TTrObj *o = Record(s);
        if (s == node || !o)
            continue;
        sibling = true;
        // A sibling with a different TrSryInp settles it. If the siblings have the same value the
        // answer is false; a node without siblings gives true at the end.
        if (o->TrSryInp != r->TrSryInp)
            return true;
    }
    return !sibling;
}

bool TVstDisp::RunRecalc(TVstNode *start, int mode, bool autoSelect)
{
    // Without a recalculation service the answer is false and nothing runs.
    return m_recalc && m_recalc->RunRecalc(start, mode, autoSelect);
}

bool TVstDisp::RunSimulationRecalc(TSimlAnsList &answers)
{
    return m_recalc && m_recalc->RunSimulationRecalc(answers);
}

// Modes 1, 2, 5, 6, 8 and 9 hand over to the recalculation and finish. Modes 3 and 4 mark nodes or
// sheets first and then refresh the incomplete marks, mode 10 goes straight to the refresh, and
// other values do nothing.
void TVstDisp::RecalcAfterEdit(TVstNode *node, int mode, TLsObj *sheet)
{
    switch (mode) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 8:
    case 9:
        // autoSelect is true for modes 1, 2 and 5 and false for 6, 8 and 9.
        RunRecalc(node, mode, mode <= 5);
        return;
    case 3:
        m_db.MarkNodeForRecalc(*this, HandleOf(node), false);
        break;
    case 4:
        m_db.SearchRecalcSheets(*this, HandleOf(node));
        break;
    case 10:
        break;
    default:
        return;
    }
    TLsObj *edited = nullptr;
    TLsObj *tally = nullptr;
    // Sorts the sheet into the two roles the refresh takes: a tally sheet is the tally alone,
    // while a calculation sheet is the edited one and brings the node's tally with it. Other kinds
    // end here without a refresh, though the marking of modes 3 and 4 is done by then. Without a
    // sheet both stay null.
    if (sheet) {
        switch (SheetKindClass(sheet->LsTyp)) {
        case skcCover:
            if (SheetKindBase(sheet->LsTyp) != skCommonCalc)
                return;
            edited = sheet;
            tally = GetSyukeiLs(node);
            break;
        case skcTally:
            tally = sheet;
            break;
        case skcCalc:
            edited = sheet;
            tally = GetSyukeiLs(node);
            break;
        default:
            return;
        }
    }
    m_db.RefreshIncompleteMarks(*this, HandleOf(node), tally, edited, false);
}

// ---------------------------------------------------------------- the controller's calls

void TVstDisp::ClearTree()
{
    // The selection, undo data and clipboard are emptied before the nodes go; clearing the tree
    // then releases the records through NodeFreeing.
    m_selection.clear();
    m_undo.clear();
    m_clip.Clear();
    m_tree.Clear();
    if (m_list)
        m_list->Clear();
}

void TVstDisp::SetDesignLook(bool designOpen)
{
    if (DesignLook)
        DesignLook(designOpen);
}

void TVstDisp::InsertRoot(std::unique_ptr<TTrObj> root)
{
    TVstNode *node = InsertNode(nullptr, amAddChildLast, std::move(root));
    // Without this entry LoadChildren would return at once for the root.
    m_canHaveChildren[node] = true;
}

void TVstDisp::ShowRootSheets()
{
    if (m_list)
        m_list->ShowNodeSheets(m_tree.GetFirst());
}

void TVstDisp::ShowProgress(const QString &message, int maximum)
{
    // The progress callbacks are optional, so loading and saving also work when none is set.
    if (ProgressShow)
        ProgressShow(message, maximum);
}

void TVstDisp::StepProgress()
{
    if (ProgressStep)
        ProgressStep();
}

void TVstDisp::HideProgress()
{
    if (ProgressHide)
        ProgressHide();
}

void TVstDisp::LoadChildren(TTblTRW &)
{
    // Uses a tool of its own for the current work and leaves the table it was handed untouched.
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    LoadChildren(m_tree.GetFirst(), tool);
}

void TVstDisp::ExpandRoot()
{
    m_tree.SetExpanded(m_tree.GetFirst(), true);
}

TDesignNode *TVstDisp::GetParent(TDesignNode *node) const
{
    return node ? HandleOf(NodeOf(node)->GetParent()) : nullptr;
}

void TVstDisp::SetHasChildren(TDesignNode *node, bool hasChildren)
{
    // LoadChildren reads this entry; false keeps it from loading below the node.
    if (node)
        m_canHaveChildren[NodeOf(node)] = hasChildren;
}

TDesignNode *TVstDisp::GetFirstChild(TDesignNode *node) const
{
    // A null handle asks for the top level, so a walk over the whole tree can begin with null.
    return HandleOf(node ? NodeOf(node)->GetFirstChild() : m_tree.GetFirst());
}

TDesignNode *TVstDisp::GetNextSibling(TDesignNode *node) const
{
    return node ? HandleOf(NodeOf(node)->GetNextSibling()) : nullptr;
}

void TVstDisp::RepaintNode(TDesignNode *node)
{
    if (node) {
        RefreshNode(NodeOf(node));
        return;
    }
    // A null handle refreshes the whole tree, for changes that touch the look of many nodes at
    // once.
    for (TVstNode *n = m_tree.GetFirst(); n; n = n->GetNext())
        RefreshNode(n);
}

void TVstDisp::ShowNodeSheets(TDesignNode *node)
{
    if (m_list)
        m_list->ShowNodeSheets(NodeOf(node));
}

} // namespace zq
