/*
 * Manages the list of work sections and keeps it in step with the XML settings texts in the
 * database. TColObjList holds the sections in memory, while TKBSections reads and writes them in
 * the work's attribute record and takes their quantities out of the tree records. Each edit parses
 * a settings text, changes nodes in it and stores the whole text again. A section's Index names
 * its item in both places, while DspOrder just sets its position. List changes such as Move reach
 * the database only through the Store methods.
 */
#include "summaries/KbSel.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq::summaries {

namespace {

const QString kBlock = QStringLiteral("%blkbsum");
const QString kItem = QStringLiteral("%kbsum");

// Removes Name from the "%blkbsum" block of Doc, and the block when that empties it; false when
// the document held no such item.
bool RemoveItem(TXMLTag &doc, const QString &name)
{
    TXMLNode *root = doc.FindRoot();
    TXMLNode *block = root ? doc.FindNode(root, {kBlock}) : nullptr;
    TXMLNode *item = block ? doc.FindNode(block, {name}) : nullptr;
    // A missing root, block or item ends up here, with the document unchanged.
    if (!item)
        return false;
    doc.DeleteNode(item);
    if (!block->FirstChildElement())
        doc.DeleteNode(block);
    return true;
}

// Edits the work's attribute record's settings document with Edit and stores it; nothing
// when the work has no attribute record.
template <class F> void EditAttributes(TDbTblTool &tool, F &&edit)
{
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*atw))
        return;
    TXMLTag doc;
    TagTextToDoc(atw->GetString(atwKojiSansiki), doc);
    edit(doc);
    atw->Edit();
    atw->SetString(atwKojiSansiki, doc.GetTagText());
    atw->Post();
}

} // namespace

QString TColObjItem::TagName() const
{
    return u'%' + TXMLTag::MakeTagName(kItem, Index);
}

// Sorted by number, the list has each section at the place equal to its number until the first
// gap: 0, 1, 3 stops at place 2, so 2 is free. This relies on the numbers being distinct.
// kMaxSections is not checked here; KBSelButtons does that for the Add button.
TColObjItem &TColObjList::AddSection(bool renumber)
{
    SortByIndex();
    int free = 0;
    while (free < Count() && Items[size_t(free)]->Index == free)
        ++free;
    // Back to display order before the push, so that the new section comes last on display.
    SortByOrder();
    auto item = std::make_unique<TColObjItem>();
    item->Index = free;
    item->DspOrder = Count();
    Items.push_back(std::move(item));
    if (renumber)
        Renumber();
    // The reference stays good when Items grows, since the vector holds pointers to the sections.
    return *Items.back();
}

void TColObjList::SortByIndex()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &a, const auto &b) { return a->Index < b->Index; });
}

// The sort is stable, so sections with equal display orders keep the order they had.
void TColObjList::SortByOrder()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &a, const auto &b) { return a->DspOrder < b->DspOrder; });
}

void TColObjList::Renumber()
{
    for (int i = 0; i < Count(); ++i)
        Items[size_t(i)]->DspOrder = i;
}

// To is the position after the move: with A, B, C, D, moving 0 to 2 gives B, C, A, D. A position
// outside the list leaves everything as it is.
void TColObjList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        return;
    auto item = std::move(Items[size_t(from)]);
    Items.erase(Items.begin() + from);
    Items.insert(Items.begin() + to, std::move(item));
    Renumber();
}

void TColObjList::Remove(int i)
{
    if (i < 0 || i >= Count())
        return;
    Items.erase(Items.begin() + i);
    Renumber();
}

// With five sections and the last one selected, Add and Down are off, and Replace, Delete and Up
// are on. A selection outside the list leaves at most Add on.
TKBSelButtons KBSelButtons(const TColObjList &list, int selected)
{
    TKBSelButtons b;
    const bool chosen = selected >= 0 && selected < list.Count();
    b.Add = list.Count() < TColObjList::kMaxSections;
    b.Replace = b.Delete = chosen;
    b.Up = chosen && selected > 0;
    b.Down = chosen && selected < list.Count() - 1;
    return b;
}

TKBSections::TKBSections(TDbZQ &db, TDbTblTool &tool)
    : m_db(db)
    , m_tool(tool)
{
}

// The list is emptied first, so a work without an attribute record or block gives an empty list.
void TKBSections::Read(TColObjList &list)
{
    list.Items.clear();
    TPooledTable<TTblATW> atw(m_tool, std::nullopt, true);
    if (!ReadAttributeRecord(*atw))
        return;
    TXMLTag doc;
    TagTextToDoc(atw->GetString(atwKojiSansiki), doc);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *block = root ? doc.FindNode(root, {kBlock}) : nullptr;
    for (TXMLNode *n = block ? block->FirstChild() : nullptr; n; n = n->NextSibling()) {
        if (!n->IsElement() || !TXMLTag::SameTagName(n->NodeName(), kItem))
            continue;
        int index = 0, unused = 0;
        // The section number is stored nowhere but in the item's name, so it is taken from there.
        TXMLTag::SplitTagIndex(n->NodeName(), index, unused);
        auto item = std::make_unique<TColObjItem>();
        item->Index = index;
        item->KojiCode = doc.ReadString(n, QStringLiteral("%kojicode"));
        item->KojiName = doc.ReadString(n, QStringLiteral("%kojiname"));
        item->KojiTisaki = doc.ReadString(n, QStringLiteral("%kojitisaki"));
        item->DspOrder = doc.ReadInteger(n, QStringLiteral("%dsporder"), 0);
        list.Items.push_back(std::move(item));
    }
    list.SortByOrder();
}

// The item is found by the section's Index, so a section whose Index was changed would be written
// as another item.
void TKBSections::StoreSection(const TColObjItem &section)
{
    EditAttributes(m_tool, [&](TXMLTag &doc) {
        TXMLNode *item = doc.ForceNode(doc.ForceRoot(), {kBlock, section.TagName()});
        doc.WriteString(item, section.KojiCode, QStringLiteral("%kojicode"));
        doc.WriteString(item, section.KojiName, QStringLiteral("%kojiname"));
        doc.WriteString(item, section.KojiTisaki, QStringLiteral("%kojitisaki"));
        doc.WriteInteger(item, section.DspOrder, QStringLiteral("%dsporder"));
    });
}

// Stores DspOrder and not the position, so the list must be renumbered first. One edit covers all
// sections, and the record is posted once.
void TKBSections::StoreOrder(const TColObjList &list)
{
    EditAttributes(m_tool, [&](TXMLTag &doc) {
        for (const auto &section : list.Items)
            doc.WriteInteger(doc.ForceNode(doc.ForceRoot(), {kBlock, section->TagName()}),
                             section->DspOrder, QStringLiteral("%dsporder"));
    });
}

// Returns each changed record's text before and after. It opens no transaction; both callers hold
// one around it.
std::vector<TSectionText> TKBSections::RemoveFromTree(const QString &name)
{
    TPooledTable<TTblTRW> tree(m_tool, std::nullopt, true);
    tree->SelectIndex(0);
    // Read first, then rewrite: a write amid the walk would make it fetch its page again.
    std::vector<TSectionText> changed;
    for (tree->First(); !tree->Eof(); tree->Next()) {
        tree->ReadRecord();
        const QString text = tree->GetString(trwTREESANSIKI);
        // Only the records that hold the section are rewritten.
        if (!text.contains(kBlock, Qt::CaseInsensitive))
            continue;
        TXMLTag doc;
        TagTextToDoc(text, doc);
        if (RemoveItem(doc, name))
            changed.push_back({tree->GetInteger(trwTREENO), text, doc.GetTagText()});
    }
    WriteTreeTexts(changed, false);
    return changed;
}

void TKBSections::WriteTreeTexts(const std::vector<TSectionText> &texts, bool before)
{
    // This table object serves to give the table name for the open work; the updates themselves
    // run directly on the database.
    TTblTRW tree(&m_db);
    tree.DeclareWork(m_tool.GetWorkNo());
    const QString update =
        QStringLiteral("UPDATE %1 SET TREESANSIKI = ? WHERE TREENO = ?").arg(tree.TableName());
    // The same routine works both ways: After takes the section out, Before puts the old text
    // back.
    for (const TSectionText &t : texts)
        m_db.Run(update, {before ? t.Before : t.After, t.TreeNo});
}

std::vector<TSectionText> TKBSections::ClearSectionQuantities(const TColObjItem &section)
{
    TMyTransaction transaction(m_db);
    std::vector<TSectionText> changed = RemoveFromTree(section.TagName());
    transaction.Commit();
    // The database counts as modified only when some record held the section, and only after the
    // commit.
    if (!changed.empty())
        m_db.Modified = true;
    return changed;
}

// Puts back the whole settings text of each record, so any other change made to those texts since
// the clearing is overwritten.
void TKBSections::RestoreSectionQuantities(const std::vector<TSectionText> &texts)
{
    TMyTransaction transaction(m_db);
    WriteTreeTexts(texts, true);
    transaction.Commit();
}

// Reads the attribute record of the given work, not the open one. Index and DspOrder stay, and
// without a record the section is unchanged. StoreSection has to follow to keep the names.
void TKBSections::TakeDesignNames(TColObjItem &section, const QString &work)
{
    TPooledTable<TTblATW> atw(m_tool, work, true);
    if (!ReadAttributeRecord(*atw))
        return;
    const auto text = [&](const char *name) {
        return atw->GetString(atw->IndexOfField(QString::fromLatin1(name)));
    };
    section.KojiCode = text("KOJICODE");
    section.KojiName = text("KOJINAME");
    section.KojiTisaki = text("KOJITISAKI");
}

void TKBSections::DeleteSection(TColObjList &list, int i)
{
    if (i < 0 || i >= list.Count())
        return;
    // The name is copied now because list.Remove destroys the section.
    const QString name = list[i].TagName();
    {
        TMyTransaction transaction(m_db);
        EditAttributes(m_tool, [&](TXMLTag &doc) { RemoveItem(doc, name); });
        RemoveFromTree(name);
        transaction.Commit();
    }
    // The list changes only after the commit. Its new display orders are not stored here, but the
    // stored ones still sort the remaining sections the same way: 0, 2 reads like 0, 1.
    list.Remove(i);
    m_db.Modified = true;
}

} // namespace zq::summaries
