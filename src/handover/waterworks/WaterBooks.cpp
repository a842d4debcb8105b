/*
 * Builds the two item trees of the water-supply composition, one from the summary sheets of stored
 * workbooks and one from the design's tree view. Both readers add through TTreeList, which hangs a
 * new item under the current item of the level above, so parents have to be added before their
 * children and the current items cleared before a new source starts. Sorting and twin numbering go
 * by the folded name each item gets when it is added. NumberTwinItems needs a filled tree, since
 * it numbers whole sibling groups. Taking over the design also changes pick signs, in the view's
 * records and in the work table.
 */
#include "handover/waterworks/WaterBooks.h"

#include "controls/OleContent.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/ObjectBytes.h"
#include "foundation/RegExp.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsFolder.h"
#include "output/XlsLinks.h"
#include "output/XlsObject.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <vector>

namespace zq {

TTrNodePos *TTrNodePosList::AddPos(TTreeItem *item, TTrNodePos *parent)
{
    auto pos = std::make_unique<TTrNodePos>();
    pos->Item = item;
    pos->Parent = parent;
    pos->Children = std::make_unique<TTrNodePosList>();
    // Taken before the move below, which leaves pos empty.
    TTrNodePos *added = pos.get();
    Add(std::move(pos));
    return added;
}

QString FoldName(const QString &text)
{
    // Full-width ＡＢＣ and half-width abc both become abc and so count as the same name.
    return LCMapStr(text, kMapHalfWidth | kMapLowerCase);
}

int CompareTreeItems(const TTreeItem &a, const TTreeItem &b)
{
    if (a.Level != b.Level)
        return a.Level < b.Level ? -1 : 1;
    if (const int names = a.Folded.compare(b.Folded); names != 0)
        return names;
    // Composition items come after the others of their name, so each kind forms one unbroken run
    // for NumberGroup.
    if (a.Composition != b.Composition)
        return a.Composition ? 1 : -1;
    if (a.Ordinal != b.Ordinal)
        return a.Ordinal < b.Ordinal ? -1 : 1;
    // Water-supply items keep Ordinal 0, so two of them with the same name fall through to here
    // and stay in sheet order.
    if (a.WaterOrdinal != b.WaterOrdinal)
        return a.WaterOrdinal < b.WaterOrdinal ? -1 : 1;
    return 0;
}

TTreeItem *TTreeList::AddItem(int level, const QString &name, const QString &unit)
{
    if (level < 1 || level > 4)
        return nullptr;
    auto item = std::make_unique<TTreeItem>();
    item->Level = level;
    item->Name = name;
    item->Unit = unit;
    item->Folded = FoldName(name);
    TTreeItem *added = item.get();
    Add(std::move(item));
    // The level itself is the index and slot 0 stays unused: an item of level 3 looks up its
    // parent in slot 2.
    TTrNodePos *parent = level > 1 ? m_current[size_t(level - 1)] : nullptr;
    TTrNodePosList &group = parent ? *parent->Children : Root;
    m_current[size_t(level)] = group.AddPos(added, parent);
    return added;
}

bool TTreeList::AddWaterItem(int level, const QString &name, const QString &kika,
                             const QString &unit)
{
    TTreeItem *item = name.isEmpty() ? nullptr : AddItem(level, name, unit);
    if (!item)
        return false;
    item->Kika = kika;
    item->Composition = level == 4;
    // Counted after the add, so the first item of the tree gets 1.
    item->WaterOrdinal = Count();
    return true;
}

TTreeItem *TTreeList::AddDesignItem(int level, const QString &name, const QString &unit,
                                    bool composition, TDesignNode *node, TTrObj *object)
{
    TTreeItem *item = AddItem(level, name, unit);
    if (!item)
        return nullptr;
    item->Composition = level == 4 && composition;
    item->DesignNode = node;
    item->NodeObject = object;
    item->Ordinal = Count();
    return item;
}

TTreeItem *TTreeList::Current(int level) const
{
    if (level < 1 || level > 4 || !m_current[size_t(level)])
        return nullptr;
    return m_current[size_t(level)]->Item;
}

namespace {

// The columns a summary sheet is read by, each found as the n-th header cell of its text.
enum TSummaryColumn {
    scLevel2,
    scLevel3,
    scLevel4,
    scLevel4Kika,
    scUnit,
    scQuantity,
    scUnitQuantity, // required, its values unused
    scCode,
    scDetailName,
    scDetailSpec,
    scPremiumClass,
    scConditionCount,
    kSummaryColumns
};

struct TSummaryHeader
{
    const char16_t *Text;
    int Occurrence;
};

// The entries stand in the order of TSummaryColumn, because LocateColumns uses one index for both;
// a new column needs its entry at the same place.
constexpr TSummaryHeader kSummaryHeaders[kSummaryColumns] = {
    {u"工種", 3}, {u"種別", 3}, {u"細別", 3},     {u"規格", 4},
    {u"単位", 2}, {u"数量", 2}, {u"単位数量", 2}, {u"コード", 4},
    {u"名称", 2}, {u"規格", 5}, {u"割増区分", 2}, {u"条件個数", 2}};

bool IsTrimmedFromHeader(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// A header cell's text with blanks and control characters cut from both ends; line breaks
// inside stay.
QString HeaderText(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && IsTrimmedFromHeader(text[from]))
        ++from;
    while (to > from && IsTrimmedFromHeader(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

struct THeaderCell
{
    int Col = 0;
    int Row = 0;
};

// The columns of the twelve headers and the row of the "工種" cell; false when one is missing.
bool LocateColumns(const TBookCells &cells, std::array<int, kSummaryColumns> &columns,
                   int &headerRow)
{
    std::map<QString, std::vector<THeaderCell>> headers;
    // Only rows numbered up to 3 are searched; the map is ordered by row, so the loop can stop at
    // the first one beyond.
    for (auto row = cells.begin(); row != cells.end() && row->first <= 3; ++row)
        for (const auto &[col, text] : row->second) {
            const QString header = HeaderText(text);
            if (!header.isEmpty())
                headers[header].push_back({col, row->first});
        }
    // Cells were gathered row by row, but occurrences count from left to right, and downwards
    // within a column. With 規格 in columns 3, 7, 11, 15 and 20, the fourth gives scLevel4Kika
    // column 15 and the fifth gives scDetailSpec column 20.
    for (auto &[text, found] : headers)
        std::sort(found.begin(), found.end(), [](const THeaderCell &a, const THeaderCell &b) {
            return a.Col != b.Col ? a.Col < b.Col : a.Row < b.Row;
        });
    for (int k = 0; k < kSummaryColumns; ++k) {
        const auto it = headers.find(QString::fromUtf16(kSummaryHeaders[k].Text));
        const size_t n = size_t(kSummaryHeaders[k].Occurrence);
        if (it == headers.end() || it->second.size() < n)
            return false;
        columns[size_t(k)] = it->second[n - 1].Col;
        if (k == scLevel2)
            headerRow = it->second[n - 1].Row;
    }
    return true;
}

// A data cell's text: line breaks removed, half- and full-width blanks cut from both ends.
QString CellText(const std::map<int, QString> &row, int col)
{
    const auto it = row.find(col);
    if (it == row.end())
        return QString();
    QString text = it->second;
    // Line breaks go first, so that blanks standing next to one at either end are cut as well.
    text.remove(u'\r');
    text.remove(u'\n');
    return TrimChars(text, kBlanks);
}

} // namespace

void ReadSummarySheet(const TBookCells &cells, const QString &entryName, TTreeList &tree)
{
    std::array<int, kSummaryColumns> col{};
    int headerRow = 0;
    if (!LocateColumns(cells, col, headerRow))
        return;
    // Without this, rows of this sheet could continue items of the sheet read before it.
    tree.ClearCurrent();
    TTreeItem *detailItem = nullptr;
    tree.AddWaterItem(1, entryName, QString(), QStringLiteral("式"));
    // Rows without a stored cell change nothing: only the stored ones are read.
    for (auto it = cells.upper_bound(headerRow); it != cells.end(); ++it) {
        const std::map<int, QString> &row = it->second;
        const auto text = [&](TSummaryColumn c) { return CellText(row, col[size_t(c)]); };
        // An empty cell adds nothing, so the 工種 or 種別 of an earlier row stays current and takes
        // this row's items.
        tree.AddWaterItem(2, text(scLevel2), QString(), QStringLiteral("式"));
        tree.AddWaterItem(3, text(scLevel3), QString(), QStringLiteral("式"));
        QString name = text(scLevel4);
        const QString kika = text(scLevel4Kika);
        const QString code = text(scCode);
        if (!name.isEmpty() || !kika.isEmpty()) {
            // A row with only a 規格 is a further variant of the current 細別 and takes its name, or *
            // when the sheet has had none yet.
            if (name.isEmpty())
                name = tree.Current(4) ? tree.Current(4)->Name : QStringLiteral("*");
            if (tree.AddWaterItem(4, name, kika, QStringLiteral("式"))) {
                detailItem = tree.Current(4);
                detailItem->Unit = text(scUnit);
            }
        } else if (tree.Current(3) && tree.Current(4)) {
            const TTreeItem *level2 = tree.Current(2);
            // Pooled rows add no item of their own: their details gather under the last 細別.
            // Elsewhere a row with only a code starts a new 細別 repeating the current name and 規格.
            // A named row with a code and two code-only rows below it thus give three items of one
            // detail each, or, when pooled, one item with three details.
            const bool pooled =
                (tree.Current(3)->Name == u"材料" && tree.Current(4)->Name == u"材料") ||
                (level2 && RegExpTest(level2->Name, QStringLiteral("^共通仮設"), reIgnoreCase));
            if (!pooled && !code.isEmpty()) {
                const TTreeItem &current = *tree.Current(4);
                if (tree.AddWaterItem(4, current.Name, current.Kika, QStringLiteral("式"))) {
                    detailItem = tree.Current(4);
                    detailItem->Unit = text(scUnit);
                }
            }
        }
        // A row without a code may have opened items above but carries no detail.
        if (code.isEmpty() || !detailItem)
            continue;
        if (!detailItem->Details)
            detailItem->Details = std::make_unique<TSL6List>();
        auto detail = std::make_unique<TSL6Item>();
        detail->Code = code;
        detail->Name = text(scDetailName);
        detail->Kika = text(scDetailSpec);
        detail->Unit = text(scUnit);
        detail->PremiumClass = text(scPremiumClass);
        detail->Quantity = text(scQuantity);
        // Read before the add below, so the first detail gets 0.
        detail->Ordinal = detailItem->Details->Count();
        // Only the cells the row stores are looked at, however large the count.
        const qint64 count = StrToIntSafe(text(scConditionCount));
        const int first = col[scConditionCount];
        // The answers stand to the right of the count. With 条件個数 in column 20 and a count of 3,
        // columns 21 to 23 are read as Column 1 to 3; an empty one is left out without shifting
        // the numbers of the others.
        for (auto c = row.upper_bound(first); c != row.end() && c->first - first <= count; ++c) {
            const QString answer = CellText(row, c->first);
            if (!answer.isEmpty())
                detail->Answers.Add(std::make_unique<TQAItem>(TQAItem{c->first - first, answer}));
        }
        detailItem->Details->Add(std::move(detail));
        // A single detail leaves the item its own unit; several details may differ in unit, so the
        // item becomes one set.
        if (detailItem->Details->Count() > 1)
            detailItem->Unit = QStringLiteral("式");
    }
}

void ReadExcelFolderBooks(TMyDb &db, const QString &workNo, TTreeList &tree)
{
    TXlsFolder folder;
    folder.Load(db, workNo);
    const QString summary = QStringLiteral("積算総括表");
    for (const auto &entry : folder.Rows) {
        const auto *stored = dynamic_cast<const TObjectBytes *>(entry->Container.get());
        if (!stored || stored->GetContentKind() == 0 || stored->Raw().isEmpty())
            continue; // "NO DATA!": no workbook to read
        // The try spans opening and reading, so a failure in either reports the entry by name. It
        // also ends the whole run: later entries stay unread, while items already added remain in
        // the tree.
        try {
            TOLEContent content;
            content.SetContent(stored->Raw(), stored->GetContentKind());
            std::unique_ptr<TLinkBook> book = OpenObjectBook(content, entry->Name);
            for (int i = 0; i < book->SheetNames().size(); ++i)
                if (book->SheetNames()[i] == summary)
                    ReadSummarySheet(book->SheetCells(i), entry->Name, tree);
        } catch (const std::exception &) {
            throw EZQError(QStringLiteral("Excelフォルダの「%1」のブックを読み込めません。\n"
                                          "ブックの形式ではないか、保護されているか、"
                                          "壊れています。")
                               .arg(entry->Name));
        }
    }
}

namespace {

void SnapshotNode(TVstDisp &view, TVstNode *node, TTblTRW &rows, TTreeList &tree)
{
    if (TTrObj *obj = view.Record(node)) {
        // Records of other levels give no item, yet they still get the marks below and their
        // children are visited.
        if (obj->TrLvl >= 1 && obj->TrLvl <= 4)
            tree.AddDesignItem(obj->TrLvl, obj->TrNam, obj->TrTani, obj->TrDaikaMrk,
                               TVstDisp::HandleOf(node), obj);
        // The composition picks up again what it makes: its 細別 start unpicked.
        if (obj->TrDaikaMrk && !obj->TrLock)
            obj->TrISlt = 0;
        obj->TrWSlt = 1;
        if (rows.FindKey({obj->TrNo})) {
            rows.ReadRecord();
            // Compared for every node found in the table, not just those reset above; a record
            // that already agrees is not rewritten.
            if (rows.GetSmallint(trwSENTAKUSIGN) != obj->TrISlt) {
                rows.Edit();
                rows.SetSmallint(trwSENTAKUSIGN, obj->TrISlt);
                rows.Post();
            }
        }
    }
    for (int i = 0; i < node->ChildCount(); ++i)
        SnapshotNode(view, node->Child(i), rows, tree);
}

} // namespace

void SnapshotDesignTree(TDbTblTool &tool, TVstDisp &view, TTreeList &tree)
{
    TTblTRW *rows = tool.GetWorkTable<TTblTRW>(true);
    // Returns the table on every way out, including an exception during the walk.
    const auto release = qScopeGuard([&] { tool.ReleaseTable(rows); });
    rows->SelectIndex(0);
    tree.ClearCurrent();
    TVstTree &nodes = view.Tree();
    for (int i = 0; i < nodes.TopCount(); ++i) {
        TVstNode *top = nodes.TopNode(i);
        view.CollapseNode(top, true);
        SnapshotNode(view, top, *rows, tree);
    }
}

namespace {

void NumberGroup(TTrNodePosList &group)
{
    // Sorting this list of pointers leaves the places in the group in their own order.
    std::vector<TTreeItem *> items;
    for (int i = 0; i < group.Count(); ++i) {
        TTrNodePos *pos = group[i];
        if (pos->Children)
            NumberGroup(*pos->Children);
        if (pos->Item)
            items.push_back(pos->Item);
    }
    std::stable_sort(items.begin(), items.end(), [](const TTreeItem *a, const TTreeItem *b) {
        return CompareTreeItems(*a, *b) < 0;
    });
    for (size_t i = 0; i < items.size(); ++i) {
        // Twins are neighbours after the sort, and the one before already has its number, so
        // counting on from it is enough. Siblings 管A, 管a and 管B get 0, 1 and 0. A composition item
        // and a plain one of the same name are counted separately, each from 0.
        const TTreeItem *before = i > 0 ? items[i - 1] : nullptr;
        items[i]->TwinNumber = before && before->Folded == items[i]->Folded &&
                                       before->Composition == items[i]->Composition
                                   ? before->TwinNumber + 1
                                   : 0;
    }
}

} // namespace

void NumberTwinItems(TTrNodePosList &root)
{
    NumberGroup(root);
}

} // namespace zq
