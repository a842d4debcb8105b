/*
 * Gathers the chosen sheets of the open work into contents items, keeps the finished list in the
 * XML of the root's contents row, and writes that list into a print book. UpdateContents leads the
 * sequence: the items become entries, the entries are stored, and the pages the contents take are
 * then added to them. WriteContentsBook reads the list back from the database, so storing comes
 * before writing or counting. TCoverRenewal is a separate pass over the same tree that hands
 * section numbers to the sheet editors, with a counter of its own.
 */
#include "output/ContentsRun.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/CalcOrder.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kCoverEditor = 1;
constexpr int kInnerCoverEditor = 2;
constexpr int kContentsEditor = 4;
constexpr int kGeneralCalcEditor = 865;

bool IsRootSummaryKind(int base)
{
    return base == skOriginalSummary || base == skDesignSummary;
}

// The sheet rows of the open work.
struct TSheetRows
{
    explicit TSheetRows(TDbZQ &db)
        : Tool(&db)
    {
        Tool.SetWorkNo(db.WorkId());
    }
    TDbTblTool Tool;
};

// The design's 目次 row: the first live one on the root in sheet order (the table stays on it).
bool FindContentsRow(TTblSLW &rows)
{
    rows.SelectIndex(1);
    rows.SetRange({0, 0}, {0, 0});
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        // Rows with a delete count are passed over. On success the table stays on the row already
        // read, ready for GetXML or Edit.
        if (rows.GetInteger(slwDELCOUNT) == 0 &&
            SheetKindBase(SheetKindFromCode(rows.GetString(slwSUMLISTKUBN))) == skContents)
            return true;
    }
    return false;
}

void AppendContentsRow(TTblSLW &rows)
{
    // The new row is left open: EditContentsRow adds the XML and posts it. The delete count of 0
    // and the kind code set below are what FindContentsRow tests, so a later edit can find this
    // row instead of adding another.
    const qint32 no = rows.NewIntegerKey(slwSUMLISTNO);
    rows.Append();
    rows.SetInteger(slwSUMLISTNO, no);
    rows.SetSmallint(slwCONNECTFLAG, 0);
    rows.SetInteger(slwTREENO, 0);
    for (int f : {slwSUMLISTORDER, slwRENKEICODE, slwDELCOUNT})
        rows.SetInteger(f, 0);
    rows.SetSmallint(slwSENTAKUSIGN, 1);
    rows.SetString(slwSUMLISTKUBN, SheetKindCode(skContents));
    const TSheetKind *kind = FindSheetKind(skContents);
    rows.SetString(slwLISTNAME, kind ? SheetKindName(skContents, 0xFFF000) : QString());
    for (int f : {slwLISTSYBT, slwSUMLISTTEKIYO, slwSUMLISTMARUME})
        rows.SetString(f, QString());
    rows.SetSmallint(slwSUMLISTKOJO, 0);
    for (int f = slwSUMLISTNUM1; f <= slwZENKSUMLISTNUM4; ++f)
        rows.SetFloat(f, 0);
    rows.SetFlagBoolean(slfPrintMark, true);
    rows.SetFlagBoolean(slfLinkMark, true);
}

// Edits the 目次 row's XML through Change (made first when Make is set) and posts it.
template <class F> void EditContentsRow(TDbZQ &db, bool make, F change)
{
    TSheetRows s(db);
    TPooledTable<TTblSLW> rows(s.Tool, std::nullopt, true);
    TXMLTag doc;
    if (FindContentsRow(*rows)) {
        // The change works on a copy of the whole document, so blocks other than the contents list
        // are written back as they were.
        if (TXMLTag *stored = rows->GetXML(slwSUMLISTSANSIKI))
            doc.CopyFrom(*stored);
        rows->Edit();
    } else if (make) {
        AppendContentsRow(*rows);
    } else {
        return;
    }
    change(doc);
    rows->SetXML(slwSUMLISTSANSIKI, &doc);
    rows->Post();
}

QString PageCountText(TTblSLW &rows, const TLsObj &sheet, bool &found)
{
    rows.SelectIndex(0);
    // The text comes back empty both for a missing row and for a row without a count. The flag
    // keeps them apart, since a chosen cover counts as one page only when its row exists.
    found = rows.FindKey({sheet.LsNo});
    if (!found)
        return {};
    rows.ReadRecord();
    TXMLTag *doc = rows.GetXML(slwSUMLISTSANSIKI);
    if (!doc)
        return {};
    TXMLNode *block = doc->FindNode(doc->FindRoot(), {QStringLiteral("%bltpna")});
    return block ? doc->ReadString(block, QStringLiteral("%prnpgcnt")) : QString();
}

} // namespace

bool WorkOpen(TDbZQ &db)
{
    return db.Connected() && db.TblCTD && !db.WorkId().isEmpty();
}

std::vector<TContentsItem> ContentsItems(TDbZQ &db, const TTrvSlct &tree,
                                         const TZQRegistry &options)
{
    (void)options;
    std::vector<TContentsItem> items;
    TSheetRows s(db);
    TPooledTable<TTblSLW> rows(s.Tool, std::nullopt, true);
    for (const TTrvSlctSheet &chosen : tree.PrintList()) {
        const TLsObj &sheet = *chosen.Sheet;
        TContentsItem item;
        item.Node = chosen.Record;
        item.NodeLevel = chosen.Record->TrLvl;
        item.NodeName = AppendParenNote(chosen.Record->TrNam, chosen.Record->TrKika);
        item.AfterChildren = chosen.Group == kCalcLast;
        item.KindBase = SheetKindBase(sheet.LsTyp);
        item.EditorType = SheetKindEditor(sheet.LsTyp);
        item.Chosen = sheet.LsWSlt != 0;
        item.NodeHasContent = tree.HasChosenContent(chosen.Node);
        item.PageCountText = PageCountText(*rows, sheet, item.RowFound);
        item.EntryName =
            IsRootSummaryKind(item.KindBase) ? SheetCaption(sheet.LsTyp, &sheet) : sheet.LsNam;
        items.push_back(item);
    }
    return items;
}

TLsObj *ContentsSheet(const TTrvSlct &tree)
{
    TTrObj *root = tree.Record(tree.Tree().GetFirst());
    for (int i = 0; root && root->LsList && i < root->LsList->Count(); ++i)
        if (TLsObj *sheet = (*root->LsList)[i]; SheetKindEditor(sheet->LsTyp) == kContentsEditor)
            return sheet;
    return nullptr;
}

std::optional<std::vector<TContentsEntry>> StoredContents(TDbZQ &db)
{
    if (!WorkOpen(db))
        return std::nullopt;
    TSheetRows s(db);
    TPooledTable<TTblSLW> rows(s.Tool, std::nullopt, true);
    if (!FindContentsRow(*rows))
        return std::nullopt;
    TXMLTag *doc = rows->GetXML(slwSUMLISTSANSIKI);
    return doc ? ReadContentsBlock(*doc) : std::nullopt;
}

void StoreContents(TDbZQ &db, const std::vector<TContentsEntry> &entries)
{
    EditContentsRow(db, true, [&](TXMLTag &doc) { StoreContentsBlock(doc, entries); });
}

void ShiftStoredContents(TDbZQ &db, int pages)
{
    EditContentsRow(db, false, [&](TXMLTag &doc) { ShiftPageNumbers(doc, pages); });
}

QString ContentsBookName()
{
    return ToFullWidthChars(SheetKindName(skContents, 0xFFF000), QStringLiteral("\\/:.;*?\"<>|"));
}

bool WriteContentsBook(TZQXlsCtrl &ctrl, TDbZQ &db, const TLsObj *sheet, const TZQRegistry &options,
                       bool pageNumbers)
{
    TXlsPrnBook &book = ctrl.PrnBook();
    const QString name = ContentsBookName();
    if (book.CreateBook(name, 0, 0) < 0)
        return false;
    book.CloseBook(name, true);
    TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry.BookName = name;
    if (sheet) {
        entry.Kind = sheet->LsTyp;
        entry.Number = sheet->LsNo;
        entry.Header = sheet;
        entry.SheetName = MakeSheetName(GetSheetName(*sheet));
        entry.OwnName = sheet->LsNam;
    } else {
        entry.SheetName = name;
    }
    book.OpenBook(name, name);
    book.SelectBook(name)->RestoreCurrent();
    const auto close = qScopeGuard([&] { book.CloseBook(name, true); });
    // The list comes from the database, not from the caller, so it must be stored before the book
    // is written. Without one the sheet holds just the title.
    WriteContents(book, entry, options, StoredContents(db), pageNumbers, &ctrl.Progress());
    return true;
}

int CountContentsPages(TDbZQ &db, const TLsObj *sheet, const TZQRegistry &options, QObject *owner)
{
    // A controller of its own with quiet progress; the grid books gathered below belong to it and
    // are counted while it still lives.
    TZQXlsCtrl ctrl(owner, std::make_unique<TQuietProgress>());
    if (!WriteContentsBook(ctrl, db, sheet, options, true))
        return 0;
    std::vector<TBook *> books;
    TXlsPrnBook &print = ctrl.PrnBook();
    for (int i = 0; i < print.Count(); ++i)
        if (TXlsPrnBookInfo *info = print.BookAt(i); info && info->GridBook)
            books.push_back(info->GridBook.get());
    const TPageCount count = CountPrintPages(books);
    // Same choice as in ItemPageCount, so the contents pages and the sheet pages are measured
    // alike.
    return options.PrintA3PageCount == 1 ? count.PageCount : count.SheetCount;
}

void UpdateContents(TDbZQ &db, const TTrvSlct &tree, const TZQRegistry &options, int startPage,
                    const std::function<int()> &countPages)
{
    if (!WorkOpen(db))
        return;
    // The list is stored first with pages that leave out the contents themselves, whose length
    // depends on how many entries there are. If they take 2 pages, an entry on page 1 moves to 3.
    // Without a callback, or with a count of 0, the first numbers stand.
    StoreContents(db, BuildEntries(options, ContentsItems(db, tree, options), startPage));
    if (const int pages = countPages ? countPages() : 0; pages > 0)
        ShiftStoredContents(db, pages);
}

// ---- covers

TCoverRenewal::TCoverRenewal(const TSheetEditorFactory &editors, TVstDisp *view, TTrvSlct &tree,
                             const TZQRegistry &options)
    : m_editors(editors)
    , m_view(view)
    , m_tree(tree)
    , m_options(options)
{
}

// A failure does not stop the run: a sheet with no editor, or whose editor does not renew it, is
// noted by name and Run goes on. Without a view the editor gets no tree node.
bool TCoverRenewal::Renew(TVstNode *node, TTrObj &record, TLsObj &sheet, const QString &number)
{
    if (SheetStarted)
        SheetStarted(node, sheet);
    TSheetEditorContext context;
    context.Node = &record;
    context.Sheet = &sheet;
    context.EditorType = SheetKindEditor(sheet.LsTyp);
    context.Tree = m_view;
    context.TreeNode = m_view ? m_view->FindNodeByObj(&record) : nullptr;
    std::unique_ptr<ISheetEditor> editor = m_editors.Create(context);
    if (editor && editor->RenewCoverNumber(number, Clear))
        return true;
    m_missing << GetSheetName(sheet);
    return false;
}

QStringList TCoverRenewal::Run()
{
    m_missing.clear();
    m_aborted = false;
    TSectionCounter counter;
    // A negative level gives a blank and leaves the counter alone, as Next has no place for it.
    // Any other call takes a number, so it must be made once per sheet. The empty digit list
    // leaves the numerals unpadded, unlike those of the contents.
    const auto number = [&](int level) {
        return level < 0 ? QStringLiteral("　")
                         : SectionNumberText(m_options, level, counter.Next(level), {});
    };
    const std::vector<TVstNode *> &nodes = m_tree.Tree().GetAllItems();
    if (nodes.empty())
        return m_missing;
    TVstNode *root = nodes.front();
    TTrObj *rootRecord = m_tree.Record(root);
    for (int i = 0; rootRecord && rootRecord->LsList && i < rootRecord->LsList->Count(); ++i) {
        TLsObj &sheet = *(*rootRecord->LsList)[i];
        const int editor = SheetKindEditor(sheet.LsTyp);
        if (sheet.LsWSlt == 0)
            continue;
        // Root covers get an empty number. A chosen sheet of editor type 257 or 258 is not renewed
        // but takes a count on level 1; after one of them the next count there is 2.
        if (editor == kCoverEditor)
            Renew(root, *rootRecord, sheet, QString());
        else if (editor == 257 || editor == 258)
            counter.Next(1);
    }
    const int w4 = TocLevelOf(m_options, 4);
    for (size_t n = 1; n < nodes.size(); ++n) {
        TVstNode *node = nodes[n];
        TTrObj *record = m_tree.Record(node);
        // The 99 stands for a node without a record: it fails both level tests below, so the
        // sheets lambda never reaches through a null record.
        const int level = record ? record->TrLvl : 99;
        const auto sheets = [&](auto renew) {
            for (int i = 0; record->LsList && i < record->LsList->Count(); ++i)
                renew(*(*record->LsList)[i], SheetKindEditor((*record->LsList)[i]->LsTyp));
        };
        if (level < 4 && LevelHasCover(m_options, level) && m_tree.HasChosenContent(node))
            sheets([&](TLsObj &sheet, int editor) {
                if (editor == kInnerCoverEditor)
                    Renew(node, *record, sheet, number(TocLevelOf(m_options, level)));
            });
        // Comes after the node's own cover: a number taken there resets the deeper levels, so
        // calculation sheets on a deeper contents level count from 1 again under each numbered
        // node.
        if (level == 3 && LevelHasCover(m_options, 4))
            sheets([&](TLsObj &sheet, int editor) {
                if (editor == kGeneralCalcEditor && sheet.LsWSlt != 0)
                    Renew(node, *record, sheet, number(w4));
            });
        // Asked after each node below the root. A false answer ends the walk; nothing is undone,
        // and the names gathered so far are returned.
        if (NodeDone && !NodeDone()) {
            m_aborted = true;
            break;
        }
    }
    return m_missing;
}

} // namespace zq
