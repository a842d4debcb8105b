/*
 * Moves the rows of an Excel folder between memory and two tables: the work table, read and
 * written through TXlsFolder, and the stored table of another design, which is only read here. A
 * record carries an XML text, with one block for names and links, and the embedded object;
 * FillFromRecord unpacks both for either table. After Load, edits collect in Rows and DeletedKeys
 * until Save brings them into the work table in one transaction.
 */
#include "XlsFolder.h"

#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/ObjectTables.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>

namespace zq {

namespace {

const QString kBlock = QStringLiteral("%blexfl");
const QString kName = QStringLiteral("%xlnam");
const QString kMemo = QStringLiteral("%xlmem");
const QString kVar = QStringLiteral("%xlvar");
const QString kFile = QStringLiteral("%xlfnm");

// The record fields in the order of the table's columns.
void FillFromRecord(TTblEXW &table, TXlsFolderEntry &entry)
{
    TXMLTag doc;
    doc.SetTagText(table.GetString(exwSansiki));
    // ReadFolderBlock appends its links, so those of an earlier fill have to go first or they
    // would pile up.
    entry.Links.Clear();
    ReadFolderBlock(doc, entry);
    entry.Container->ClearContent();
    LoadWorkExcel(table, *entry.Container);
}

} // namespace

TContainerFactory HeadlessContainers()
{
    return [] { return std::make_unique<TObjectBytes>(); };
}

void ReadFolderBlock(const TXMLTag &doc, TXlsFolderEntry &entry)
{
    TXMLNode *block = doc.GetNode(doc.FindRoot(), {kBlock});
    entry.Name = doc.ReadString(block, kName);
    entry.Memo = doc.ReadString(block, kMemo);
    entry.FileName = doc.ReadString(block, kFile);
    if (!block)
        return;
    // The name, memo and file name are children of the same block, so the loop picks out the link
    // elements by tag. Each holds four CSV fields in the order WriteFolderBlock puts them.
    for (TXMLNode *v = block->FirstChild(); v; v = v->NextSibling()) {
        if (!v->IsElement() || !TXMLTag::SameTagName(v->Name(), kVar))
            continue;
        TCSVList csv;
        csv.SetCSVText(doc.GetNodeText(v).value_or(QString()));
        entry.Links.AddLink(5, csv.value(0), nullptr, csv.value(1), csv.value(2), csv.value(3));
    }
}

void WriteFolderBlock(TXMLTag &doc, const TXlsFolderEntry &entry)
{
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlock});
    // Link elements repeat, so without this the links of the former save would stay beside the new
    // ones. Elements outside the block are left alone.
    doc.ClearNode(block);
    doc.AddString(block, entry.Name, kName);
    doc.AddString(block, entry.Memo, kMemo);
    // With no container, or one of content kind 0, the links are dropped from the text, since the
    // block has just been emptied.
    if (entry.Container && entry.Container->GetContentKind() != 0) {
        TCSVList csv;
        csv.SetAlwaysQuote(true);
        for (const auto &link : entry.Links) {
            // A fresh list for each link keeps the fields of the previous one out; the quoting
            // flag belongs to the list and has to be set again.
            csv = TCSVList();
            csv.SetAlwaysQuote(true);
            csv << link->Name << link->Value << link->SecondText << link->Position;
            doc.AddString(block, csv.GetCSVText(), kVar);
        }
    }
    doc.AddString(block, entry.FileName, kFile);
}

std::unique_ptr<TXlsFolderEntry> CopyFolderEntry(const TXlsFolderEntry &entry, bool keepKey,
                                                 const TContainerFactory &containers)
{
    auto copy = std::make_unique<TXlsFolderEntry>();
    copy->State = entry.State;
    copy->Key = keepKey ? entry.Key : 0;
    copy->Name = entry.Name;
    copy->Memo = entry.Memo;
    copy->FileName = entry.FileName;
    copy->Links.Assign(&entry.Links);
    copy->Container = containers();
    // For content kind 0 the copy keeps the new container just made by the factory.
    if (entry.Container && entry.Container->GetContentKind() != 0)
        copy->Container->LoadFromStreamEx(entry.Container->SaveToStreamEx(true),
                                          entry.Container->GetContentKind());
    copy->Changed = true;
    return copy;
}

TXlsFolder::TXlsFolder(TContainerFactory containers)
    : m_containers(std::move(containers))
{
}

TXlsFolderEntry &TXlsFolder::AddRow()
{
    auto entry = std::make_unique<TXlsFolderEntry>();
    entry->Container = m_containers();
    Rows.push_back(std::move(entry));
    return *Rows.back();
}

void TXlsFolder::DeleteRow(int index)
{
    // at() throws for an index out of range before anything is changed. Key 0 has no record yet,
    // so there is nothing to remember for Save.
    const int key = Rows.at(size_t(index))->Key;
    if (key != 0)
        DeletedKeys.push_back(key);
    Rows.erase(Rows.begin() + index);
}

void TXlsFolder::Load(TMyDb &db, const QString &workNo)
{
    Rows.clear();
    // Deletions not yet saved are forgotten too, because their records are read back as rows.
    DeletedKeys.clear();
    TTblEXW table(&db);
    table.DeclareWork(workNo);
    table.Open();
    const auto close = qScopeGuard([&table] { table.Close(); });
    table.SelectIndex(1);
    for (table.First(); !table.Eof(); table.Next()) {
        TXlsFolderEntry &entry = AddRow();
        entry.Key = table.GetInteger(exwExcelNo);
        FillFromRecord(table, entry);
        // Loading sets the grid's changed mark, as every text set does.
        entry.Changed = true;
    }
}

void TXlsFolder::Save(TMyDb &db, const QString &workNo)
{
    TTblEXW table(&db);
    table.DeclareWork(workNo);
    table.Open();
    const auto close = qScopeGuard([&table] { table.Close(); });
    table.SelectIndex(0);
    TMyTransaction transaction(db);
    // New keys wait here until the commit. If a step throws, Rows and DeletedKeys are still as
    // before and the save can be repeated.
    std::vector<int> keys(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) {
        TXlsFolderEntry &entry = *Rows[i];
        keys[i] = entry.Key;
        // A skipped row still uses up its order number: with the second of three rows in state 0,
        // the others get 1 and 3.
        if (entry.State == 0 || !entry.Changed)
            continue;
        TXMLTag doc;
        // An existing record's text is read first, so that whatever stands outside the folder
        // block survives. A key whose record is gone falls to the other branch and is replaced by
        // a new one.
        if (entry.Key != 0 && table.FindKey({entry.Key})) {
            doc.SetTagText(table.GetString(exwSansiki));
            table.Edit();
        } else {
            keys[i] = table.NewIntegerKey(exwExcelNo);
            table.Append();
            table.SetInteger(exwExcelNo, keys[i]);
        }
        table.SetInteger(exwExcelOrder, int(i) + 1);
        WriteFolderBlock(doc, entry);
        table.SetString(exwSansiki, doc.GetTagText());
        SaveWorkExcel(table, *entry.Container);
        table.Post();
    }
    // Deletions run after the writes, so a key found both in a row and in DeletedKeys would lose
    // the record just written. Only records really found count as deleted.
    bool deleted = false;
    for (int key : DeletedKeys)
        if (key != 0 && table.FindKey({key})) {
            table.Delete();
            deleted = true;
        }
    transaction.Commit();
    // Only a committed save changes the rows and flags.
    for (size_t i = 0; i < Rows.size(); ++i)
        Rows[i]->Key = keys[i];
    DeletedKeys.clear();
    if (LinksChanged || deleted)
        RecalcNeeded = true;
    Saved = true;
}

// ---------------------------------------------------------------- another design's books

std::vector<TStoredBook> ReadStoredBooks(TMyDb &db, const QString &kojiCode)
{
    TTblEXF table(&db);
    table.Open();
    const auto close = qScopeGuard([&table] { table.Close(); });
    table.SelectIndex(1);
    // Equal lower and upper bounds limit the loop to the records of this one code.
    table.SetRange({kojiCode}, {kojiCode});
    std::vector<TStoredBook> books;
    for (table.First(); !table.Eof(); table.Next()) {
        TXlsFolderEntry entry;
        entry.Container = HeadlessContainers()();
        FillFromRecord(table, entry);
        TStoredBook book{table.GetInteger(table.IndexOfField(QStringLiteral("EXCELNO"))),
                         entry.Name, entry.Memo, QString()};
        // The missing book is tested first: such an entry is stored without links, so the other
        // message would hide the real cause.
        if (entry.Container->GetContentKind() == 0)
            book.State = QStringLiteral("※Excelが組み込まれていません。");
        else if (entry.Links.Count() == 0)
            book.State = QStringLiteral("※使用可能な変数が設定されていません。");
        books.push_back(book);
    }
    return books;
}

// The entry must come with a container, as FillFromRecord dereferences it. When no record is found
// the entry stays untouched.
bool ReadStoredBook(TMyDb &db, const QString &kojiCode, int key, TXlsFolderEntry &entry)
{
    TTblEXF table(&db);
    table.Open();
    const auto close = qScopeGuard([&table] { table.Close(); });
    table.SelectIndex(0);
    if (!table.FindKey({kojiCode, key}))
        return false;
    FillFromRecord(table, entry);
    return true;
}

} // namespace zq
