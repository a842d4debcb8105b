// Cut, copy, paste, copy below, deletion and undo of the sheets in the sheet list.
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TreeEditState.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

constexpr int kQuantityGroup = 0x30000;
constexpr int kUnitGroup = 0x90000;
constexpr int kPriceGroup = 0xA0000;

int IndexIn(const TLsObjOwnList &list, const TLsObj *sheet)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == sheet)
            return i;
    return -1;
}

// Moves entry From of the list to position To (the entries between shift by one).
void MoveEntry(TLsObjOwnList &list, int from, int to)
{
    // At most one of the two loops runs. Neighbours are exchanged step by step, so the other
    // entries keep their order: from 3 to 1 exchanges 3 with 2, then 2 with 1.
    for (; from > to; --from)
        list.Exchange(from, from - 1);
    for (; from < to; ++from)
        list.Exchange(from, from + 1);
}

// A sheet before which a pasted sheet may go: none of the fixed places.
bool IsAnchorSheet(const TLsObj *sheet)
{
    if (!sheet)
        return false;
    const int cls = SheetKindClass(sheet->LsTyp);
    return cls != skcCover && cls != skcTally && SheetKindGroup(sheet->LsTyp) != kPriceGroup;
}

void RemoveSheet(TTrObj &record, const TLsObj *sheet)
{
    if (!record.LsList)
        return;
    const int i = IndexIn(*record.LsList, sheet);
    if (i >= 0)
        record.LsList->Delete(i);
}

// Null is left out, and the order of first adding is kept.
template <class T> void AddOnce(std::vector<T> &list, T value)
{
    if (value && std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

// Runs backwards because RemoveAt shifts the later entries. Afterwards no clip entry points to the
// node.
void TLsvDisp::ForgetNode(const TVstNode *node)
{
    for (int i = m_clip.Count() - 1; i >= 0; --i)
        if (m_clip.GetItem(i).Node == node)
            m_clip.RemoveAt(i);
}

bool TLsvDisp::TreeFocused() const
{
    return m_tree && m_tree->HasFocus && m_tree->HasFocus();
}

// A sheet that is not shown is ignored, and the views are told only when the look really changes.
void TLsvDisp::SetCutLook(const TLsObj *sheet, bool cut)
{
    const int i = FindItem(sheet);
    if (i < 0 || m_items[size_t(i)].Cut == cut)
        return;
    m_items[size_t(i)].Cut = cut;
    Q_EMIT dataChanged(index(i, 0), index(i, columnCount() - 1));
}

// Adds one undo step made of numbers, not pointers, so Undo can find nodes and sheets after their
// headers were rebuilt. Actions: 0 a deleted sheet with its delete number, 1 a copied sheet, 2 a
// moved sheet, 3 the order a sheet had before the edit, 4 the node to select again.
void TLsvDisp::Record(qint32 action, qint32 deleteNo, const TTrObj &node, const TLsObj *sheet,
                      qint32 order)
{
    m_undo.push_back({action, deleteNo, node.TrNo, node.TrLvl, sheet ? sheet->LsNo : 0,
                      sheet ? sheet->LsTyp : 0, order});
}

// ---------------------------------------------------------------- the clipboard list

void TLsvDisp::ClearClip(bool restore)
{
    // Restoring looks the entries' sheets up in the shown rows; DeleteSelection passes false
    // because its sheets have left their records by then.
    if (restore)
        for (const TLsvClipItem &item : m_clip.Items())
            SetCutLook(item.Sheet, false);
    m_clip.Clear();
    // The system clipboard is emptied only when it holds sheets, so content of another format is
    // left alone.
    if (SystemClipboard().HasFormat(TClipFormat::Keisansho))
        SystemClipboard().Clear();
}

// Replaces the clip list by the selected rows and returns their number, 0 when no tree node is
// selected. The entries hold plain pointers to nodes, records and sheets, which is why ForgetNode
// exists.
int TLsvDisp::CollectSelection()
{
    ClearClip(true);
    TVstNode *node = m_tree ? m_tree->Tree().GetFirstSelected() : nullptr;
    TTrObj *record = m_tree ? m_tree->Record(node) : nullptr;
    if (!record)
        return 0;
    for (const TItem &item : m_items) {
        if (!item.Selected)
            continue;
        TLsvClipItem &entry = m_clip.AddNew();
        entry.Node = node;
        entry.Obj = record;
        entry.Sheet = item.Sheet;
        // A parent's general sheet shown under its item belongs to the parent.
        if (SheetKindGroup(item.Sheet->LsTyp) == kQuantityGroup && record->TrLvl == 4) {
            entry.Node = node->GetParent();
            entry.Obj = m_tree->Record(entry.Node);
        }
    }
    return m_clip.Count();
}

// The clipboard format counts as well, so sheets copied from another work can be pasted while
// m_clip is empty.
bool TLsvDisp::CanPaste() const
{
    return m_clip.HasItems() || SystemClipboard().HasFormat(TClipFormat::Keisansho);
}

// The first selected row marks the place for the pasted sheets, so more than one selected row is
// refused.
bool TLsvDisp::CanPasteHere() const
{
    return Focused() && CanPaste() && SelectedCount() <= 1;
}

bool TLsvDisp::CanUndo() const
{
    return (Focused() || TreeFocused()) && !m_undo.empty();
}

// All or nothing: one sheet with LsLock set empties the whole clip list and gives false. The cut
// look is set only after every sheet has passed.
bool TLsvDisp::CollectUnlocked(const QString &action, bool cut)
{
    if (CollectSelection() == 0)
        return false;
    for (const TLsvClipItem &item : m_clip.Items())
        if (item.Sheet->LsLock) {
            ShowWarning(QStringLiteral("\"%1\"は更新済みのため%2することは出来ません。")
                            .arg(item.Sheet->LsNam, action));
            ClearClip(true);
            return false;
        }
    MarkEntries(cut);
    return true;
}

void TLsvDisp::MarkEntries(bool cut)
{
    for (int i = 0; i < m_clip.Count(); ++i) {
        m_clip.GetItem(i).Cut = cut;
        SetCutLook(m_clip.GetItem(i).Sheet, cut);
    }
}

// A cut stays in m_clip and is not written to the system clipboard, so it can be pasted from this
// list alone.
bool TLsvDisp::CutSelection()
{
    CollectUnlocked(QStringLiteral("切り取り"), true);
    return CanPaste();
}

// Locked sheets may be copied. The clipboard gets the work's id and the numbers of nodes and
// sheets, from which a paste into another work reads the records again.
bool TLsvDisp::CopySelection()
{
    if (CollectSelection() == 0)
        return CanPaste();
    MarkEntries(false);
    TClipPayload payload;
    payload.WorkId = m_tree->Db().WorkId();
    for (const TLsvClipItem &item : m_clip.Items())
        payload.Entries.push_back({item.Obj->TrNo, item.Obj->TrLvl, item.Sheet->LsNo});
    m_clip.WriteToClipboard(payload);
    return CanPaste();
}

// Fills the clip list that DeleteSelection works on, without the cut look.
bool TLsvDisp::PrepareDelete()
{
    CollectUnlocked(QStringLiteral("削除"), false);
    return CanPaste();
}

void TLsvDisp::ResetEditState(bool clearUndo)
{
    if (clearUndo)
        m_undo.clear();
    ClearClip(true);
    // Keeps the first selected row and drops the rest: flags 0, 1, 1 become 0, 1, 0, because first
    // turns false at the second row.
    bool first = true;
    for (TItem &item : m_items) {
        item.Selected = item.Selected && first;
        first = first && !item.Selected;
    }
    Q_EMIT SelectionReset();
}

// The first row below the anchor that is not in the clip list, or null when the anchor is not
// shown or nothing else follows. It gives the place for a copy below and the row to select after a
// deletion.
const TLsObj *TLsvDisp::NextUncopiedItem(const TLsObj *anchor) const
{
    const int from = FindItem(anchor);
    if (from < 0)
        return nullptr;
    for (int i = from + 1; i < Count(); ++i) {
        const TLsObj *s = Sheet(i);
        if (std::none_of(m_clip.Items().begin(), m_clip.Items().end(),
                         [&](const TLsvClipItem &e) { return e.Sheet == s; }))
            return s;
    }
    return nullptr;
}

void TLsvDisp::DropItem(const TLsObj *sheet)
{
    const int i = FindItem(sheet);
    if (i < 0)
        return;
    // The erase has to stand between the begin and end calls, so that attached views keep their
    // row numbers in step.
    beginRemoveRows({}, i, i);
    m_items.erase(m_items.begin() + i);
    endRemoveRows();
}

// A null entry matches no row, so DeleteSelection can pass its result on unchecked.
void TLsvDisp::SelectSheets(const std::vector<const TLsObj *> &sheets)
{
    for (TItem &item : m_items)
        item.Selected = std::find(sheets.begin(), sheets.end(), item.Sheet) != sheets.end();
    Q_EMIT SelectionReset();
}

// ---------------------------------------------------------------- paste

void TLsvDisp::PasteClipboard(TVstNode *node, bool copyBelow)
{
    if (!m_tree)
        return;
    TDbZQ &db = m_tree->Db();
    // A cut has no payload on the clipboard, so the current work is the source unless a payload
    // names another.
    QString source = db.WorkId();
    try {
        if (std::optional<TClipPayload> payload = ReadClipPayload(db, TClipFormat::Keisansho)) {
            source = payload->WorkId;
            // A payload of the current work is not read again: m_clip still holds its live nodes
            // and records. For another work the entries are replaced by records read from there,
            // and these have no tree node.
            if (source != db.WorkId()) {
                // The cut look goes first, because the old entries are lost once ReadFromWork has
                // filled the list.
                for (const TLsvClipItem &item : m_clip.Items())
                    SetCutLook(item.Sheet, false);
                TDbTblTool tool(&db);
                tool.SetWorkNo(db.WorkId());
                tool.Formula = db.FormulaServices.get();
                m_clip.ReadFromWork(tool, *payload);
            }
        }
    } catch (const EClipPayloadError &e) {
        ShowWarning(e.Message());
        return;
    }
    if (m_clip.HasItems() && m_tree->Record(node))
        Paste(node, copyBelow, source);
}

// Checks every entry before anything is changed and reports through the three flags which groups
// are in the clip list. Sheets of the unit group may go to any node of level 0 to 4; the others
// need a node of the same level and the same TrGrp as their source.
bool TLsvDisp::ValidatePaste(TVstNode *target, bool &unit, bool &price, bool &general)
{
    for (const TLsvClipItem &item : m_clip.Items()) {
        const TTrObj *dest = m_tree->Record(MapNodeForSheet(target, item.Sheet));
        const QString verb = item.Cut ? QStringLiteral("移動") : QStringLiteral("コピー");
        const int group = SheetKindGroup(item.Sheet->LsTyp);
        QString refusal;
        if (!dest) {
            // One arg call fills both places of %1, so the verb appears twice in the message.
            refusal =
                QStringLiteral("%1元と異なるレベルのツリーへ%1することは出来ません。").arg(verb);
        } else if (group == kUnitGroup) {
            if (dest->TrLvl < 0 || dest->TrLvl > 4)
                refusal = QStringLiteral("この工種体系へ%1することは出来ません。").arg(verb);
            unit = true;
        } else if (dest->TrLvl != item.Obj->TrLvl) {
            refusal =
                QStringLiteral("%1元と異なるレベルのツリーへ%1することは出来ません。").arg(verb);
        } else if (dest->TrGrp != item.Obj->TrGrp) {
            refusal =
                QStringLiteral("%1元と異なる属性のツリーへ%1することは出来ません。").arg(verb);
        }
        if (refusal.isEmpty() && group == kPriceGroup) {
            // A price sheet pasted on its own node would first delete the sheet that it is copied
            // from.
            if (dest == item.Obj && dest->TrNo == item.Obj->TrNo)
                refusal = QStringLiteral("複写元の代価表を上書きすることは出来ません。");
            price = true;
        }
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return false;
        }
        general = general || group == kQuantityGroup;
    }
    if (!price)
        return true;
    // A node keeps one price sheet, so an existing one is replaced: not when it is locked, and
    // otherwise after a question whose default answer is No.
    const TLsObj *existing = m_tree->GetDaikaLs(target);
    if (!existing)
        return true;
    if (existing->LsLock) {
        ShowWarning(QStringLiteral("\"%1\"は更新済みのため上書きすることは出来ません。")
                        .arg(SheetCaption(existing->LsTyp, existing)));
        return false;
    }
    const TTrObj &t = *m_tree->Record(target);
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                           QStringLiteral("\"%1\"には代価表が既に存在します。\r\n上書きしますか？")
                               .arg(AppendParenNote(t.TrNam, t.TrKika)),
                           MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

// Fills A with the children of the source node, B with those of the target and C with the children
// as they shall be after the paste. False means that the paste ends; Paste calls this before
// clearing the undo lists, so they survive a cancelled wizard.
bool TLsvDisp::BuildCopyModel(TCopyMdl &model, TVstNode *target, const QString &source,
                              TDbTblTool &tool)
{
    model.Clear();
    const TLsvClipItem &first = m_clip.Items().front();
    if (first.Node) {
        TCopyMdl::FillChildren(model.A, *m_tree,
                               TVstDisp::HandleOf(MapNodeForSheet(first.Node, nullptr)));
    } else {
        const TTrObj *kind = first.Obj;
        // Entries from another work have no tree node, so the parent of a level-4 record is looked
        // up among the records read with them.
        if (kind->TrLvl == 4)
            kind = m_clip.Records.Find(kind->TrPNo);
        if (!kind) {
            ShowWarning(
                QStringLiteral("コピー元と異なる属性のツリーへコピーすることは出来ません。"));
            return false;
        }
        std::vector<qint32> children;
        {
            TPooledTable<TTblTRW> rows(tool, source, true);
            rows->SelectIndex(1);
            const qint16 level = qint16(kind->TrLvl + 1);
            // Both ends of the range are the same key, which gives the rows of one level below one
            // parent.
            rows->SetRange({level, kind->TrNo}, {level, kind->TrNo});
            for (rows->First(); !rows->Eof(); rows->Next()) {
                rows->ReadRecord();
                if (rows->GetInteger(trwDELCOUNT) != 0)
                    continue;
                bool added = false;
                // A record that was already read is used again; only a new one is loaded from the
                // row.
                TTrObj *r = m_clip.Records.FindOrAdd(rows->GetInteger(trwTREENO), added);
                if (added) {
                    r->TrLvl = level;
                    LoadTrObj(*rows, *r);
                }
                children.push_back(r->TrNo);
            }
        }
        // The pointers are taken after the last FindOrAdd, so they do not depend on Records
        // keeping its places while it grows.
        for (qint32 no : children)
            model.A.push_back(m_clip.Records.Find(no));
    }
    TCopyMdl::FillChildren(model.B, *m_tree, TVstDisp::HandleOf(MapNodeForSheet(target, nullptr)));
    // With the same names on both sides, or no source children, there is nothing to pair by hand
    // and C is A itself.
    if (model.SameNames() || model.A.empty()) {
        model.C = model.A;
        return true;
    }
    if (!CopyWizard || !CopyWizard(model, *first.Sheet))
        return false;
    AddCopiedSubNodes(MapNodeForSheet(target, nullptr), model, tool);
    return true;
}

void TLsvDisp::AddCopiedSubNodes(TVstNode *node, TCopyMdl &model, TDbTblTool &tool)
{
    TTrObj *parent = m_tree->Record(node);
    bool added = false;
    // The entries of C beyond the length of B are the new nodes: with 3 in B and 5 in C, C[3] and
    // C[4] are added. Each turn appends one entry to B, null included, so that B[i] keeps standing
    // beside C[i].
    for (size_t i = model.B.size(); i < model.C.size(); ++i) {
        const TTrObj *source = model.C[i];
        if (!source) {
            model.B.push_back(nullptr);
            continue;
        }
        auto obj = NewTrObj(source->TrLvl);
        CopyTrObjForNew(*source, *obj);
        if (CostLinkedDesign)
            obj->TrSyukei = parent->TrSyukei;
        // The node goes into the tree before its row is copied, because the row needs the node's
        // index.
        TVstNode *n = m_tree->InsertNode(node, amAddChildLast, std::move(obj));
        TTrObj &record = *m_tree->Record(n);
        tool.CopyTreeRow(source->TrNo, record, parent->TrNo, n->GetIndex());
        if (record.TrISlt == 1)
            m_tree->SetPickUp(node, 1, &tool);
        model.B.push_back(&record);
        added = true;
    }
    if (added)
        m_tree->Tree().SetExpanded(node, true);
}

TLsObj *TLsvDisp::CopySheet(TTrObj &record, const TLsObj &sheet, TDbTblTool &tool, bool copyBelow,
                            const TCopyMdl *model, const TLsObj *&anchor)
{
    // The anchor belongs to the caller and moves on with each sheet. With rows A, B, C, D and A
    // and C copied, the first copy goes before B and the second before D.
    if (copyBelow)
        anchor = NextUncopiedItem(anchor);
    TLsObj *copy = AddLsObj(record, sheet.LsTyp);
    if (!copy)
        return nullptr;
    // The assignment below overwrites the whole header, so the order given by AddLsObj is kept
    // aside and put back.
    const qint32 order = copy->LsOrder;
    *copy = sheet;
    copy->LsOrder = order;
    // The copy starts without the source's LsKosn and lock, so a copy of a locked sheet can be
    // edited.
    copy->LsKosn = false;
    copy->LsLock = false;
    if (SheetKindGroup(sheet.LsTyp) != kPriceGroup && GlobalSettings.BasicSysCopyName) {
        const QString base = sheet.LsNam + QStringLiteral("～コピー");
        const auto used = [&](const QString &name) {
            for (int i = 0; i < record.LsList->Count(); ++i)
                if ((*record.LsList)[i] != copy && (*record.LsList)[i]->LsNam == name)
                    return true;
            return false;
        };
        copy->LsNam = base;
        // Counts up until no other sheet of the node has the name: when "X～コピー" is taken, the copy
        // becomes "X～コピー(2)", then "(3)". The copy itself is passed over in the test.
        for (int n = 2; used(copy->LsNam); ++n)
            copy->LsNam = base + QStringLiteral("(%1)").arg(n);
    }
    TLsObjOwnList &list = *record.LsList;
    if (IsAnchorSheet(anchor)) {
        // The new entry is the last of the list; moving it to the anchor's index pushes the anchor
        // down, so the copy stands right before it. Without a usable anchor it stays at the end.
        const int at = IndexIn(list, anchor);
        if (at >= 0)
            MoveEntry(list, list.Count() - 1, at);
    }
    const bool withModel = model && SheetKindGroup(sheet.LsTyp) == kQuantityGroup;
    if (withModel)
        copy->LsMrk = quint8(copy->LsMrk | 4);
    qint32 newNo = 0;
    // The number of the source must not stay in the header. It is 0 until the rows are copied, and
    // Paste tests for 0 before registering unit prices.
    copy->LsNo = 0;
    if (!tool.CopySheet(sheet.LsNo, newNo, nullptr, &record, withModel ? model : nullptr))
        return copy;
    copy->LsNo = newNo;
    TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
    // The name may have been changed above, so it is written into the new row from the header.
    rows->SelectIndex(0);
    if (rows->FindKey({newNo})) {
        rows->ReadRecord();
        rows->Edit();
        rows->SetString(slwLISTNAME, copy->LsNam);
        rows->Post();
    }
    // Recorded after the header has its new number, by which Undo finds the copy and deletes it.
    Record(1, 0, record, copy, IndexIn(list, copy));
    return copy;
}

// Moves within one record and changes only the list in memory; Paste stores the orders afterwards
// through StoreOrders.
void TLsvDisp::MoveSheet(TTrObj &record, const TLsObj &sheet, const TLsObj *anchor)
{
    TLsObjOwnList &list = *record.LsList;
    const int from = IndexIn(list, &sheet);
    if (from < 0)
        return;
    if (!IsAnchorSheet(anchor) || IndexIn(list, anchor) < 0) {
        MoveEntry(list, from, list.Count() - 1);
    } else {
        const int at = IndexIn(list, anchor);
        // Taking the sheet out from above the anchor shifts the anchor up by one, hence at - 1:
        // from 1 with the anchor at 4, the sheet ends at 3. From 4 with the anchor at 1, it ends
        // at 1 and the anchor at 2. A sheet that is its own anchor stays.
        MoveEntry(list, from, from < at ? at - 1 : at);
    }
    Record(2, 0, record, &sheet, IndexIn(list, &sheet));
}

void TLsvDisp::StoreOrders(const std::vector<TVstNode *> &nodes, TDbTblTool &tool, bool renumber)
{
    for (TVstNode *node : nodes)
        SaveSheetOrder(node, renumber, &tool);
}

// Runs after the commit. With a unit sheet involved, mode 2 is run for each node and the marks are
// not refreshed here; otherwise the marks are refreshed, after mode 5 when sub-nodes were paired
// through a copy model.
void TLsvDisp::FinishEdit(std::vector<TVstNode *> nodes, bool unit, TDbTblTool &tool, bool renumber,
                          bool copyModel)
{
    (void)renumber;
    // A node below another touched node is dropped, so the work is started once from the upper
    // node.
    std::erase_if(nodes, [&](TVstNode *n) {
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](TVstNode *other) { return other != n && n->HasAsParent(other); });
    });
    (void)tool;
    for (TVstNode *node : nodes) {
        if (unit) {
            m_tree->RecalcAfterEdit(node, 2, nullptr);
            continue;
        }
        if (copyModel)
            m_tree->RecalcAfterEdit(node, 5, nullptr);
        m_tree->Db().RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(node),
                                            m_tree->GetSyukeiLs(node), nullptr, false);
    }
}

// Builds the node's headers anew from the rows that are not marked deleted. The old list is
// replaced, so sheet pointers taken from it before must not be used any more; callers show the
// node again afterwards.
void TLsvDisp::ReloadSheets(TVstNode *node, TDbTblTool &tool)
{
    TTrObj *record = m_tree->Record(node);
    if (!record)
        return;
    record->LsList = std::make_unique<TLsObjOwnList>();
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(1);
    sheets->SetRange({0, record->TrNo}, {0, record->TrNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        if (sheets->GetInteger(slwDELCOUNT) != 0)
            continue;
        if (TLsObj *entry = AddLsObj(*record, SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN))))
            m_tree->Db().LoadLsObj(*sheets, *entry);
    }
}

// Validates, then does all table work in one transaction: it records the undo steps, removes a
// price sheet that is overwritten, moves or copies each entry and stores the orders.
// Recalculations follow only after the commit.
void TLsvDisp::Paste(TVstNode *target, bool copyBelow, const QString &source)
{
    TDbZQ &db = m_tree->Db();
    const QString current = db.WorkId();
    bool unit = false, price = false, general = false;
    if (!ValidatePaste(target, unit, price, general))
        return;
    const TLsObj *anchor = nullptr;
    for (const TItem &item : m_items)
        if (item.Selected) {
            anchor = item.Sheet;
            break;
        }
    TDbTblTool tool(&db);
    tool.SetWorkNo(current);
    tool.Formula = db.FormulaServices.get();
    tool.SetSourceWorkNo(source);
    tool.SetTargetWorkNo(current, true, false);
    // Whatever happens from here on, the paste consumes the clipboard.
    const auto consume = qScopeGuard([&] { ClearClip(true); });

    const TLsvClipItem &first = m_clip.Items().front();
    const bool fromOther = source != current;
    bool between = fromOther;
    // General sheets are compared by the nodes they are stored at, since one shown under a level-4
    // item belongs to the parent.
    if (!fromOther)
        between = general ? MapNodeForSheet(target, nullptr) != MapNodeForSheet(first.Node, nullptr)
                          : target != first.Node;
    TCopyMdl model;
    const bool copyModel = general && between;
    std::vector<TVstNode *> touched;
    std::vector<const TLsObj *> pasted;
    std::vector<TLsvClipItem> entries = m_clip.Items();
    try {
        TMyTransaction tx(db);
        {
            // Asked before the undo lists are cleared and before the first change, so a cancelled
            // wizard leaves the tree and the undo as they were.
            if (copyModel && !BuildCopyModel(model, target, source, tool))
                return;
            // Undo covers the last edit only, and the tree's own undo steps would no longer fit
            // the changed sheets.
            m_undo.clear();
            m_tree->ClearUndo();
            // The order of all sheets on each source node is recorded before the first change.
            // Entries from another work have no node here and need no undo step.
            for (const TLsvClipItem &item : entries) {
                if (!item.Node ||
                    std::find(touched.begin(), touched.end(), item.Node) != touched.end())
                    continue;
                touched.push_back(item.Node);
                const TLsObjOwnList &list = *item.Obj->LsList;
                for (int i = 0; i < list.Count(); ++i)
                    Record(3, 0, *item.Obj, list[i], i);
            }
            TTrObj &t = *m_tree->Record(target);
            if (price) {
                if (TLsObj *existing = m_tree->GetDaikaLs(target)) {
                    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
                    // The rows are marked with a delete number of their own, and Undo brings them
                    // back by that number.
                    const qint32 no = NextATWDelCount(*attributes, true);
                    Record(0, no, t, existing, existing->LsOrder);
                    tool.MarkListDeleted(existing->LsNo, no, false);
                    // The shown row goes before the header, because the row points to it.
                    DropItem(existing);
                    RemoveSheet(t, existing);
                }
            }
            for (const TLsvClipItem &item : entries) {
                TVstNode *destNode = MapNodeForSheet(target, item.Sheet);
                TTrObj &dest = *m_tree->Record(destNode);
                if (between)
                    AddOnce(touched, destNode);
                const TLsObj *sheet = item.Sheet;
                // Only a cut within the same node moves the header; every other case writes new
                // rows through CopySheet.
                if (!between && item.Cut) {
                    MoveSheet(dest, *sheet, anchor);
                } else {
                    sheet = CopySheet(dest, *item.Sheet, tool, copyBelow,
                                      copyModel ? &model : nullptr, anchor);
                    if (!sheet)
                        continue;
                }
                if (SheetKindGroup(sheet->LsTyp) == kPriceGroup) {
                    // A picked-up source makes the target node picked up as well, so the pasted
                    // price sheet does not end on a node that is left out.
                    if (item.Obj->TrISlt == 1 && dest.TrISlt == 0)
                        m_tree->SetPickUp(destNode, 1, &tool);
                    if (fromOther && CostLinkedDesign && sheet->LsNo)
                        db.Formula().RegisterInputTanka(tool, sheet->LsNo);
                }
                pasted.push_back(sheet);
            }
            // Recorded last, so Undo, which runs backwards, handles it first; the orders recorded
            // at the start are restored last, when all sheets are back.
            Record(4, 0, t, nullptr, 0);
            StoreOrders(touched, tool, true);
        }
        tx.Commit();
    } catch (...) {
        // The tables rolled back: the records follow them.
        for (TVstNode *node : touched)
            ReloadSheets(node, tool);
        ReloadSheets(target, tool);
        // The steps describe changes that were rolled back and must not be undone a second time.
        m_undo.clear();
        ShowNodeSheets(target);
        throw;
    }
    // The recalculations of price sheets whose totals are counted otherwise here.
    for (const TLsvClipItem &item : entries)
        if (SheetKindGroup(item.Sheet->LsTyp) == kPriceGroup) {
            const TTrObj &t = *m_tree->Record(target);
            // Within one work mode 9 is needed only when source and target differ in TrSyukei; for
            // a sheet from another work, cost link decides.
            if (fromOther ? CostLinkedDesign
                          : (item.Obj->TrSyukei.Kind != t.TrSyukei.Kind ||
                             item.Obj->TrSyukei.Flag != t.TrSyukei.Flag))
                m_tree->RecalcAfterEdit(target, 9, m_tree->GetDaikaLs(target));
        }
    FinishEdit(touched, unit, tool, true, copyModel);
    ShowNodeSheets(target);
    // Selected after ShowNodeSheets, which sets the rows up again.
    SelectSheets(pasted);
}

// ---------------------------------------------------------------- deletion and undo

void TLsvDisp::DeleteSelection(TVstNode *node)
{
    // Works on the clip list filled by PrepareDelete, not on the current selection.
    if (!CanPaste() || !node || !m_clip.HasItems())
        return;
    const std::vector<TLsvClipItem> entries = m_clip.Items();
    const QString name =
        entries.size() == 1 ? entries.front().Sheet->LsNam : QStringLiteral("選択された計算書");
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(name), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    // Found while the rows and the clip list still exist; both are emptied further down.
    const TLsObj *after = NextUncopiedItem(entries.front().Sheet);
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    tool.Formula = db.FormulaServices.get();
    const auto release = qScopeGuard([&] { ClearClip(false); });
    m_undo.clear();
    m_tree->ClearUndo();
    std::vector<TVstNode *> touched;
    bool unit = false;
    {
        // Every sheet's rows are marked, or none; only then do the headers go.
        TMyTransaction tx(db);
        // As in Paste, the orders on each node are recorded before the sheets are marked.
        for (const TLsvClipItem &item : entries) {
            if (std::find(touched.begin(), touched.end(), item.Node) != touched.end())
                continue;
            touched.push_back(item.Node);
            for (int i = 0; i < item.Obj->LsList->Count(); ++i)
                Record(3, 0, *item.Obj, (*item.Obj->LsList)[i], i);
        }
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        for (const TLsvClipItem &item : entries) {
            // Each sheet gets its own delete number, so its rows can be brought back apart from
            // those of the others.
            const qint32 no = NextATWDelCount(*attributes, true);
            Record(0, no, *item.Obj, item.Sheet, item.Sheet->LsOrder);
            tool.MarkListDeleted(item.Sheet->LsNo, no, false);
            unit = unit || SheetKindGroup(item.Sheet->LsTyp) == kUnitGroup;
        }
        tx.Commit();
    }
    // The shown rows are emptied before the headers go, so no view can ask for a row whose sheet
    // has left its record.
    beginResetModel();
    m_items.clear();
    for (const TLsvClipItem &item : entries)
        RemoveSheet(*item.Obj, item.Sheet);
    endResetModel();
    Record(4, 0, *m_tree->Record(node), nullptr, 0);
    db.Modified = true;
    for (TVstNode *n : touched) {
        // One unit sheet among the entries is enough for mode 2 on every touched node.
        if (unit)
            m_tree->RecalcAfterEdit(n, 2, nullptr);
        else
            db.RefreshIncompleteMarks(*m_tree, TVstDisp::HandleOf(n), m_tree->GetSyukeiLs(n),
                                      nullptr, false);
    }
    // The entries point to removed sheets, so the list is emptied before the rows are set up
    // again.
    m_clip.Clear();
    ShowNodeSheets(node);
    SelectSheets({after});
}

// Takes back the whole last edit in one transaction. The steps are used up however it ends, since
// the guard clears them on an exception as well.
void TLsvDisp::Undo()
{
    if (!m_tree || m_undo.empty())
        return;
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    tool.Formula = db.FormulaServices.get();
    const auto clear = qScopeGuard([&] {
        m_undo.clear();
        ClearClip(true);
    });
    std::vector<TVstNode *> nodes;
    std::vector<const TLsObj *> sheets;
    // Headers are added and removed below, so the shown rows are emptied first.
    beginResetModel();
    m_items.clear();
    endResetModel();
    try {
        TMyTransaction tx(db);
        {
            // Backwards, so the last change is taken back first. A step whose node is no longer in
            // the tree is skipped.
            for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
                TVstNode *node = m_tree->FindNodeByTreeNo(it->TreeNo);
                TTrObj *record = m_tree->Record(node);
                if (!record)
                    continue;
                TLsObj *sheet = record->LsList ? FindLsObj(*record->LsList, it->SheetNo) : nullptr;
                switch (it->Action) {
                case 0: {
                    // Takes the delete mark off the rows of all four tables that carry this
                    // number; the header is then built anew from the sheet's row.
                    ReviveDeletedRows<TTblSLW, TTblCLW, TTblTLW, TTblFGW>(tool, it->DeleteNo);
                    TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
                    rows->SelectIndex(0);
                    if (!rows->FindKey({it->SheetNo}))
                        break;
                    rows->ReadRecord();
                    TLsObj *entry =
                        AddLsObj(*record, SheetKindFromCode(rows->GetString(slwSUMLISTKUBN)));
                    if (!entry)
                        break;
                    db.LoadLsObj(*rows, *entry);
                    entry->LsOrder = it->Order;
                    AddOnce(nodes, node);
                    sheets.push_back(entry);
                    break;
                }
                case 1:
                    if (sheet) {
                        db.DeleteList(*sheet, &tool);
                        RemoveSheet(*record, sheet);
                    }
                    AddOnce(nodes, node);
                    break;
                // Nothing is moved here: the old place comes back through the orders of action 3.
                // The sheet is only remembered for the selection.
                case 2:
                    if (sheet)
                        sheets.push_back(sheet);
                    break;
                case 3:
                    if (sheet)
                        sheet->LsOrder = it->Order;
                    AddOnce(nodes, node);
                    break;
                case 4:
                    m_tree->SelectNode(node);
                    m_tree->ExpandToNode(node);
                    break;
                default:
                    break;
                }
            }
            // No renumbering here, because the steps have just put the recorded orders back.
            StoreOrders(nodes, tool, false);
        }
        tx.Commit();
    } catch (...) {
        for (TVstNode *node : nodes)
            ReloadSheets(node, tool);
        ShowNodeSheets(m_tree->Tree().GetFirstSelected());
        throw;
    }
    db.Modified = true;
    // Passing true for the unit flag runs mode 2 on every node, because the steps do not tell
    // which kind of recalculation the edit had needed.
    FinishEdit(nodes, true, tool, false, false);
    ShowNodeSheets(m_tree->Tree().GetFirstSelected());
    SelectSheets(sheets);
}

// Writes the two lowest bits of LsMrk of the first selected sheet to its row: 3 sets both flags, 2
// the contractor's alone. Bit 4, set by CopySheet, is not written here.
void TLsvDisp::StoreItemMarks()
{
    const TLsObj *sheet = nullptr;
    for (const TItem &item : m_items)
        if (item.Selected) {
            sheet = item.Sheet;
            break;
        }
    if (!sheet || !m_tree)
        return;
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblSLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (rows->FindKey({sheet->LsNo})) {
        rows->ReadRecord();
        rows->Edit();
        rows->SetFlag(slfOfficeMark, (sheet->LsMrk & 1) ? 1 : 0);
        rows->SetFlag(slfContractorMark, (sheet->LsMrk & 2) ? 1 : 0);
        rows->Post();
    }
    const int i = FindItem(sheet);
    // The marks change the first column alone, so only that cell is repainted.
    if (i >= 0)
        Q_EMIT dataChanged(index(i, 0), index(i, 0));
}

} // namespace zq
