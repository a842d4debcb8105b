/*
 * Builds the design tree from the tree table and lists the sheets of the node last shown. The root
 * record goes in first, LoadChildren then adds the rows below it, and LoadSheets attaches the
 * sheet rows to the records by tree number. m_records owns the records and is keyed by node, so
 * lookups from either view go through Record. m_shown remembers whose sheets the list holds, and
 * the list items carry only an index into that node's LsList. SaveNodeStates writes the expanded
 * state back to the table.
 */
#include "mainwindow/ui/FrmMainTree.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/VstView.h"
#include "database/TreeNodeRecords.h"
#include "foundation/SheetKinds.h"

#include <QApplication>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

namespace zq {

namespace {

// The values are positions in the image list set by the constructor, so both must keep the same
// order.
enum TNodeImage { niDesign, niFolder, niItem };

QString NodeCaption(const TTrObj &r)
{
    if (r.TrLvl >= 4 && !r.TrKika.trimmed().isEmpty())
        return r.TrNam + QStringLiteral("　") + r.TrKika;
    return r.TrNam;
}

std::unique_ptr<TTrObj> ReadNode(TTblTRW &t)
{
    auto r = std::make_unique<TTrObj>();
    LoadTrObj(t, *r);
    r->LsList = std::make_unique<TLsObjOwnList>();
    return r;
}

} // namespace

TFrmMainTree::TFrmMainTree(TDbZQ &db, TVstView &tree, QTreeWidget &list)
    : m_db(db)
    , m_tree(tree)
    , m_list(list)
{
    InitControlsResources();
    m_tree.SetImages({ControlsIcon(QStringLiteral("tree-design")),
                      ControlsIcon(QStringLiteral("tree-folder")),
                      ControlsIcon(QStringLiteral("tree-item"))});
    m_tree.SetStateImages(
        {ControlsIcon(QStringLiteral("mark-done")), ControlsIcon(QStringLiteral("mark-blank"))});
}

TFrmMainTree::~TFrmMainTree() = default;

void TFrmMainTree::ClearTree()
{
    // The nodes hold bare pointers to the records, so the tree is cleared before m_records frees
    // them. m_shown is reset as well, since its node is about to go.
    m_list.clear();
    m_shown = nullptr;
    m_tree.Clear();
    m_records.clear();
}

void TFrmMainTree::SetDesignLook(bool designOpen)
{
    m_designLook = designOpen;
    // The colour is taken from the application palette, not from the widget's own, because the
    // widget's Base is what gets overwritten; switching back and forth therefore gives the right
    // colour again.
    const QPalette::ColorRole role = designOpen ? QPalette::Base : QPalette::Button;
    for (QWidget *w : {static_cast<QWidget *>(&m_tree), static_cast<QWidget *>(&m_list)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(role));
        w->setPalette(p);
    }
}

TVstNode *TFrmMainTree::AddNode(TVstNode *parent, std::unique_ptr<TTrObj> record)
{
    TVstNode *node = m_tree.AddChild(parent, NodeCaption(*record), TVstData(record.get()));
    // Level -1 gets the design image, 0 to 3 the folder and 4 upwards the item. The record is
    // moved into m_records last, as the lines before still read it; the move leaves its address,
    // already stored in the node, unchanged.
    const int image = record->TrLvl < 0 ? niDesign : record->TrLvl >= 4 ? niItem : niFolder;
    node->SetImageIndex(image);
    node->SetStateIndex((record->TrMrk & 4) ? 1 : 0);
    m_records[node] = std::move(record);
    return node;
}

void TFrmMainTree::InsertRoot(std::unique_ptr<TTrObj> root)
{
    AddNode(nullptr, std::move(root));
}

void TFrmMainTree::ShowRootSheets()
{
    ShowNodeSheets(FirstNode());
}

void TFrmMainTree::ShowProgress(const QString &, int) {}

void TFrmMainTree::HideProgress() {}

void TFrmMainTree::LoadChildren(TTblTRW &tree)
{
    TVstNode *root = FirstNode();
    if (!root)
        return;
    std::vector<std::unique_ptr<TTrObj>> rows;
    for (tree.First(); !tree.Eof(); tree.Next()) {
        tree.ReadRecord();
        if (tree.GetInteger(trwDELCOUNT) == 0)
            rows.push_back(ReadNode(tree));
    }
    // Parents before children, siblings in their order.
    std::ranges::stable_sort(rows, [](const auto &a, const auto &b) {
        // Sorting by level first puts a level 1 parent into byNumber before its level 2 children
        // look for it, whatever the order of the table.
        return std::tie(a->TrLvl, a->TrPNo, a->TrOrder) < std::tie(b->TrLvl, b->TrPNo, b->TrOrder);
    });
    std::map<qint32, TVstNode *> byNumber;
    std::map<qint32, TTrObj *> records;
    m_tree.BeginUpdate();
    for (auto &row : rows) {
        const auto parent = byNumber.find(row->TrPNo);
        // Level 0 rows hang under the root whatever their TrPNo says. A row that is left out is
        // not entered in byNumber, so the rows below it are left out too.
        TVstNode *under = row->TrLvl == 0            ? root
                          : parent != byNumber.end() ? parent->second
                                                     : nullptr;
        if (!under)
            continue; // a row whose parent is gone is not shown
        // Number and pointer are taken now because the move below empties row.
        const qint32 no = row->TrNo;
        TTrObj *record = row.get();
        TVstNode *node = AddNode(under, std::move(row));
        byNumber[no] = node;
        records[no] = record;
    }
    m_tree.EndUpdate();
    for (const auto &[no, node] : byNumber)
        if (Record(node)->TrExpd)
            m_tree.SetExpanded(node, true);
    LoadSheets(records);
}

void TFrmMainTree::LoadSheets(std::map<qint32, TTrObj *> &nodes)
{
    TTblSLW &sheets = *m_db.TblSLW;
    // The table object belongs to m_db and may still carry an index or range from earlier use, so
    // both are set before walking it from the first row.
    sheets.SelectIndex(1);
    sheets.CancelRange();
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        if (sheets.GetInteger(slwDELCOUNT) != 0 || sheets.GetSmallint(slwCONNECTFLAG) != 0)
            continue;
        const auto node = nodes.find(sheets.GetInteger(slwTREENO));
        if (node == nodes.end())
            continue;
        if (TLsObj *entry =
                AddLsObj(*node->second, SheetKindFromCode(sheets.GetString(slwSUMLISTKUBN))))
            m_db.LoadLsObj(sheets, *entry);
    }
}

void TFrmMainTree::ExpandRoot()
{
    if (TVstNode *root = FirstNode())
        m_tree.Expand(root, false);
}

void TFrmMainTree::UpdateRootMark()
{
    TVstNode *root = FirstNode();
    if (!root)
        return;
    // A design without children counts as incomplete. Otherwise one direct child with TrISlt and
    // bit 4 of TrMrk set is enough, and deeper levels are not looked at.
    bool incomplete = root->ChildCount() == 0;
    for (int i = 0; i < root->ChildCount() && !incomplete; ++i)
        if (const TTrObj *r = Record(root->Child(i)); r && r->TrISlt && (r->TrMrk & 4))
            incomplete = true;
    TTrObj *record = Record(root);
    // Only bit 4 changes: a TrMrk of 3 becomes 7 when incomplete, and 7 goes back to 3 when not.
    record->TrMrk = quint8(incomplete ? record->TrMrk | 4 : record->TrMrk & ~4);
    root->SetStateIndex(incomplete ? 1 : 0);
}

void TFrmMainTree::SaveNodeStates(TTblTRW &tree)
{
    for (const auto &[node, record] : m_records) {
        // The root has a negative level and is skipped, as are records no longer found by number.
        // Rows whose flag already matches are not edited.
        if (record->TrLvl < 0 || !tree.FindKey({record->TrNo}))
            continue;
        tree.ReadRecord();
        const int expanded = node->Expanded() ? 1 : 0;
        if (tree.GetFlag(trfStateExpanded) == expanded)
            continue;
        tree.Edit();
        tree.SetFlag(trfStateExpanded, expanded);
        tree.Post();
    }
}

TTrObj *TFrmMainTree::Record(const TVstNode *node) const
{
    // A nullptr or unknown node simply is not found, so callers may pass the result of FirstNode
    // or m_shown untested.
    const auto it = m_records.find(node);
    return it == m_records.end() ? nullptr : it->second.get();
}

TVstNode *TFrmMainTree::FirstNode() const
{
    return m_tree.GetFirst();
}

void TFrmMainTree::ShowNodeSheets(TVstNode *node)
{
    m_list.clear();
    m_shown = node;
    const TTrObj *record = Record(node);
    if (!record || !record->LsList)
        return;
    const QIcon icon = ControlsIcon(QStringLiteral("sheet"));
    for (int i = 0; i < record->LsList->Count(); ++i) {
        const TLsObj *sheet = (*record->LsList)[i];
        const TSheetKind *kind = FindSheetKind(sheet->LsTyp);
        auto *item = new QTreeWidgetItem(&m_list);
        item->setText(0, sheet->LsNam);
        item->setText(1, SheetKindName(sheet->LsTyp, 0xFFFF00));
        item->setText(2, kind ? kind->Name : QString());
        item->setIcon(0, icon);
        // Sheet uses this index to get back to the entry in LsList, so the list has to be refilled
        // when the node's sheets change.
        item->setData(0, Qt::UserRole, i);
    }
    // NoUpdate makes the first sheet current without selecting it.
    if (m_list.topLevelItemCount() > 0)
        m_list.setCurrentItem(m_list.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

TLsObj *TFrmMainTree::Sheet(const QTreeWidgetItem *item) const
{
    const TTrObj *record = Record(m_shown);
    if (!item || !record || !record->LsList)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index < record->LsList->Count() ? (*record->LsList)[index] : nullptr;
}

} // namespace zq
