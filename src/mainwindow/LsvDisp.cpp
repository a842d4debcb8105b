/*
 * Fills a flat table model with pointers to the sheets of one tree node, stores their order in the
 * database and answers which list commands the selection permits. ShowNodeSheets rebuilds the
 * items from the node's record, a view reads them through data, and selection changes come back
 * through SetSelected. LinkTree has to run first: without a tree nothing is filled or sorted. The
 * sheets belong to the node records, so the items must be refilled or cleared before such a record
 * goes away.
 */
#include "mainwindow/LsvDisp.h"

#include "controls/SheetListEntries.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <unordered_set>

namespace zq {

namespace {

// Values compared with SheetKindGroup. SelectionAllows refuses a selection that mixes these three,
// and MapNodeForSheet uses the first to find a sheet's owner.
constexpr int kQuantityGroup = 0x30000;
constexpr int kUnitGroup = 0x90000;
constexpr int kPriceGroup = 0xA0000;
// FLAG position 22 of a calculation row: the row has content (lines or an answer).
constexpr int kRowHasContent = 21;

} // namespace

TLsvDisp::TLsvDisp(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TLsvDisp::~TLsvDisp() = default;

QString TLsvDisp::Caption(int i) const
{
    return ItemCaption(*Sheet(i));
}

QString TLsvDisp::ItemCaption(const TLsObj &s)
{
    // A block name made only of blanks counts as none. Otherwise it goes in as stored, so name A
    // with block B gives A（B）.
    if (TrimChars(s.LsBlk, kBlanks).isEmpty())
        return s.LsNam;
    return s.LsNam + QStringLiteral("（") + s.LsBlk + QStringLiteral("）");
}

QString TLsvDisp::SheetCaptionText(int i) const
{
    return SheetCaption(Sheet(i)->LsTyp, Sheet(i));
}

QString TLsvDisp::KindText(int i) const
{
    return SheetKindName(Sheet(i)->LsTyp, 0xFFFF00);
}

int TLsvDisp::ImageIndex(int i) const
{
    return LsItemImages(Sheet(i)).Image;
}

int TLsvDisp::StateIndex(int i) const
{
    return LsItemImages(Sheet(i)).State;
}

void TLsvDisp::Clear()
{
    // The reset pair tells attached views to drop their indexes. Only the pointers go; the sheets
    // stay with their records.
    beginResetModel();
    m_items.clear();
    endResetModel();
}

// Looks up the calculation row for this pair of sheet and item and reads its content flag. Without
// a connection or a row the item counts as not done.
bool TLsvDisp::DoneForItem(const TLsObj &sheet, const TTrObj &item) const
{
    if (!m_tree || !m_tree->Db().Connected())
        return false;
    TDbTblTool tool(&m_tree->Db());
    tool.SetWorkNo(m_tree->Db().WorkId());
    TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    // Both ends of the range are the same key, so only the row of this sheet and item can be
    // found.
    rows->SetRange({sheet.LsNo, item.TrNo}, {sheet.LsNo, item.TrNo});
    rows->First();
    if (rows->Eof())
        return false;
    rows->ReadRecord();
    return rows->GetFlag(kRowHasContent) == 1;
}

void TLsvDisp::ShowNodeSheets(TVstNode *node)
{
    if (m_tree && m_tree->FirstNode() != m_lastFirstNode)
        m_lastFirstNode = m_tree->FirstNode(); // another design: nothing of the last one stays
    // A node without a record leaves the list as it was, selection included.
    TTrObj *record = m_tree ? m_tree->Record(node) : nullptr;
    if (!record)
        return;
    // The selection survives only when the same node is shown again, as after a reload. It has to
    // be gathered before the items are cleared, and it is matched by sheet pointer, so a sheet
    // object created anew comes back unselected.
    std::unordered_set<const TLsObj *> keep;
    if (node == m_lastShown) {
        for (const TItem &item : m_items)
            if (item.Selected)
                keep.insert(item.Sheet);
    }
    m_lastShown = node;
    beginResetModel();
    m_items.clear();
    for (int i = 0; record->LsList && i < record->LsList->Count(); ++i) {
        TLsObj *s = (*record->LsList)[i];
        // Resets the mark, because the same sheet object may have been set to 0 while it was
        // listed under one of the node's level-4 items.
        s->LsDone = 1;
        m_items.push_back({s, keep.count(s) > 0, false});
    }
    if (record->TrLvl == 4) {
        const TTrObj *parent = m_tree->Record(node->GetParent());
        for (int i = 0; parent && parent->LsList && i < parent->LsList->Count(); ++i) {
            TLsObj *s = (*parent->LsList)[i];
            if (SheetKindBase(s->LsTyp) != skGeneralCalc)
                continue;
            // The mark is written into the parent's shared sheet object, so it holds for the item
            // shown last and is worked out again at each fill.
            s->LsDone = DoneForItem(*s, *record) ? 1 : 0;
            m_items.push_back({s, keep.count(s) > 0, false});
        }
    }
    endResetModel();
    Q_EMIT SelectionReset();
}

// The first test that fits decides. SaveSheetOrder sorts by this number first, so changing one
// reorders the sheets of a node the next time it is saved.
int TLsvDisp::SheetSortGroup(int kind)
{
    const int base = SheetKindBase(kind);
    if (base == skUnitQuantityCalc)
        return 2;
    if (base == skCommonCalc)
        return 3;
    if (IsCoverSheetKind(kind))
        return 1;
    if (IsSummarySheetKind(kind))
        return 4;
    if (IsTallySheetKind(kind))
        return 5;
    if (base == skPriceBreakdown)
        return 6;
    return 7;
}

void TLsvDisp::SaveSheetOrder(TVstNode *node, bool renumber, TDbTblTool *tool)
{
    TTrObj *record = m_tree ? m_tree->Record(node) : nullptr;
    if (!record || !record->LsList)
        return;
    TLsObjOwnList &list = *record->LsList;
    // Takes the present list sequence as the order within each group; without it the LsOrder
    // values already held decide.
    if (renumber)
        for (int i = 0; i < list.Count(); ++i)
            list[i]->LsOrder = i;
    // The callback swaps the entries itself and reports whether it did. Equal keys are left alone.
    // With renumber, sheets of groups 4, 1, 4 get orders 0, 1, 2 and end up as second, first,
    // third.
    list.Sort([](TLsObjOwnList &l, int i, int j) {
        const int gi = SheetSortGroup(l[i]->LsTyp), gj = SheetSortGroup(l[j]->LsTyp);
        if (gi > gj || (gi == gj && l[i]->LsOrder > l[j]->LsOrder)) {
            l.Exchange(i, j);
            return true;
        }
        return false;
    });
    // Declared before the table, so that a tool made here outlives the table that uses it.
    std::unique_ptr<TDbTblTool> own;
    if (!tool) {
        own = std::make_unique<TDbTblTool>(&m_tree->Db());
        own->SetWorkNo(m_tree->Db().WorkId());
        tool = own.get();
    }
    TPooledTable<TTblSLW> sheets(*tool, std::nullopt, true);
    sheets->SelectIndex(0);
    for (int i = 0; i < list.Count(); ++i) {
        // A sheet without a row is passed over but still uses up its position.
        if (!sheets->FindKey({list[i]->LsNo}))
            continue;
        sheets->ReadRecord();
        if (sheets->GetInteger(slwSUMLISTORDER) == i)
            continue;
        sheets->Edit();
        sheets->SetInteger(slwSUMLISTORDER, i);
        sheets->Post();
        list[i]->LsOrder = i;
    }
}

// An index out of range, such as -1, just clears the selection.
void TLsvDisp::SelectItem(int index)
{
    for (TItem &item : m_items)
        item.Selected = false;
    if (index >= 0 && index < Count())
        m_items[size_t(index)].Selected = true;
    Q_EMIT SelectionReset();
}

// Sends no SelectionReset, unlike SelectItem, so a view can report its own selection here without
// being told to set it again.
void TLsvDisp::SetSelected(int index, bool selected)
{
    if (index >= 0 && index < Count())
        m_items[size_t(index)].Selected = selected;
}

int TLsvDisp::SelectedCount() const
{
    int n = 0;
    for (const TItem &item : m_items)
        n += item.Selected ? 1 : 0;
    return n;
}

int TLsvDisp::FindItem(const TLsObj *sheet) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].Sheet == sheet)
            return i;
    return -1;
}

TLsObj *TLsvDisp::FindLsObj(const TLsObjOwnList &list, qint32 lsNo)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->LsNo == lsNo)
            return list[i];
    return nullptr;
}

// Quantity sheets listed under a level-4 item belong to its parent. No sheet at all also maps to
// the parent there; in other cases the node itself is the answer.
TVstNode *TLsvDisp::MapNodeForSheet(TVstNode *node, const TLsObj *sheet) const
{
    const TTrObj *record = m_tree ? m_tree->Record(node) : nullptr;
    if (record && record->TrLvl == 4 && (!sheet || SheetKindGroup(sheet->LsTyp) == kQuantityGroup))
        return node->GetParent();
    return node;
}

// Commands: 0 settings, 1 cut, 2 copy, 3 copy under, 4 delete, 5 mark. One unfit selected sheet
// refuses the whole selection. With items but none selected the answer is true, so the callers
// test the count as well.
bool TLsvDisp::SelectionAllows(int command) const
{
    if (m_items.empty())
        return false;
    bool quantity = false, unit = false, price = false;
    for (const TItem &item : m_items) {
        if (!item.Selected)
            continue;
        const int kind = item.Sheet->LsTyp;
        const int base = SheetKindBase(kind);
        const int group = SheetKindGroup(kind);
        quantity = quantity || group == kQuantityGroup;
        unit = unit || group == kUnitGroup;
        price = price || group == kPriceGroup;
        const bool frontSummaryTally =
            IsCoverSheetKind(kind) || IsSummarySheetKind(kind) || IsTallySheetKind(kind);
        bool breaks = false;
        switch (command) {
        case 0:
        case 5:
            breaks = base == skCover || base == skSubCover || base == skContents ||
                     base == skOriginalSummary || base == skDesignSummary;
            break;
        case 1:
        case 3:
            breaks = frontSummaryTally || group == kPriceGroup;
            break;
        case 2:
        case 4:
            breaks = frontSummaryTally;
            break;
        default:
            break;
        }
        if (breaks)
            return false;
    }
    // At most one of the three groups may occur: quantity with unit sheets gives 2 and is refused.
    // Sheets of other groups don't count here.
    return int(quantity) + int(unit) + int(price) < 2;
}

bool TLsvDisp::CanEditSettings() const
{
    return Focused() && SelectedCount() == 1 && SelectionAllows(0);
}

bool TLsvDisp::CanOpenSheet() const
{
    return Focused() && SelectedCount() == 1;
}

bool TLsvDisp::CanCut() const
{
    return Focused() && SelectedCount() >= 1 && SelectionAllows(1);
}

bool TLsvDisp::CanCopy() const
{
    return Focused() && SelectedCount() >= 1 && SelectionAllows(2);
}

bool TLsvDisp::CanCopyUnder() const
{
    return Focused() && SelectedCount() == 1 && SelectionAllows(3);
}

bool TLsvDisp::CanDelete() const
{
    return Focused() && SelectedCount() >= 1 && SelectionAllows(4);
}

bool TLsvDisp::CanMark() const
{
    return Focused() && SelectedCount() == 1 && SelectionAllows(5);
}

int TLsvDisp::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning an item, has no children.
    return parent.isValid() ? 0 : Count();
}

int TLsvDisp::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TLsvDisp::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0   ? Caption(row)
               : index.column() == 1 ? SheetCaptionText(row)
                                     : KindText(row);
    case ImageIndexRole:
        // Images belong to the name column; -1 stands for none in the others.
        return index.column() == 0 ? ImageIndex(row) : -1;
    case StateIndexRole:
        return index.column() == 0 ? StateIndex(row) : -1;
    case CutRole:
        return m_items[size_t(row)].Cut;
    case DoneRole:
        return Sheet(row)->LsDone != 0;
    default:
        return {};
    }
}

QVariant TLsvDisp::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString title = ColumnTitle(section);
    return title.isEmpty() ? QVariant() : QVariant(title);
}

QString TLsvDisp::ColumnTitle(int section)
{
    switch (section) {
    case 0:
        return QStringLiteral("名称");
    case 1:
        return QStringLiteral("帳票名称");
    case 2:
        return QStringLiteral("規定名称");
    default:
        return {};
    }
}

} // namespace zq
