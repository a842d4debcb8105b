#pragma once
// The walk that every XML hand-over export makes over the open work: the tree, the unit-price
// sheets and their rows read once each in index order into rows nested in a scratch document,
// what the variant stores back in the rows posted after each walk, and the row elements the
// variants write alike. A variant gives the content of its node, sheet-header and row elements.
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/XMLTag.h"
#include "handover/TrList.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

class TDbZQ;
class TXMLDoc;

// One row block text, parsed once, with the blocks the exports read.
struct TRowBlocks
{
    explicit TRowBlocks(const QString &text);
    QString S(const char *name) const { return Doc.ReadString(Sekisan, QString::fromLatin1(name)); }
    QString St(const QString &name) const { return Doc.ReadString(StData, name); }
    QString St(const char *name) const { return St(QString::fromLatin1(name)); }
    int StInt(const char *name, int def) const;
    // The item of the first block Block; empty when either is missing.
    QString Item(const char *block, const char *name) const;
    // Stores the two handed-over quantities in the block.
    void StoreOut(const QString &previous, const QString &current);

    TXMLTag Doc;
    TXMLNode *Sekisan = nullptr;
    TXMLNode *Calc = nullptr;
    TXMLNode *CalcOld = nullptr;
    TXMLNode *StData = nullptr;
};

// The decimal integer of the block's item, 0 when it is missing.
QString IntText(const TXMLTag &doc, TXMLNode *block, const char *name);

// A tree row's rounding and conversion, the conversion falling back on the rounding.
void ReadNodeRounding(int level, const QString &rounding, const QString &conversion,
                      TMarume &marume, TTrCnvMarume &cnv);

class IProgressBar;
// A negative step starts the bar at 0 of 100, any other moves it on; nothing without a bar.
void StepProgress(IProgressBar *bar, int step);

// The nine header elements every variant begins with, from the attribute record A and its
// settings: the date is the master key form of Ymd cut to DateLength characters.
void AddHandoverHeader(TXMLNode *root, TTblATW &a, const TXMLTag &settings, const QString &ymd,
                       int dateLength);

class THandoverPasses
{
public:
    THandoverPasses(TDbTblTool &tool, TXMLNode *scratchRoot);
    virtual ~THandoverPasses();
    THandoverPasses(const THandoverPasses &) = delete;
    THandoverPasses &operator=(const THandoverPasses &) = delete;

    // The header elements of the file under Root.
    virtual void Header(TXMLNode *root) = 0;
    void Nodes();
    void Sheets();
    void Rows();
    // Posts what the node and row passes stored back.
    void StoreEdits();

protected:
    // The current live tree row.
    virtual void Node() = 0;
    // The header row of a unit-price sheet of the node item (none when its node is gone).
    virtual void SheetHeader(TTrItem *nodeItem) = 0;
    // Any other live row of a live unit-price sheet.
    virtual void Row(TTrItem *sheet) = 0;
    // A row the variant neither writes nor changes.
    virtual bool LeavesOut() { return false; }

    // Adds the node item of tree row No under Under, its element under Under's (or the scratch
    // root); call right after FindById(No) failed, which keeps the list sorted.
    TTrItem *AddNodeItem(qint32 no, int level, TTrItem *under);
    // The tree row's rounding and conversion, the conversion falling back on the rounding.
    void ReadNodeRounding(TTrItem &item);
    // The element of the current unit-price row: under its parent row's, else its node's, else
    // the scratch root; the row becomes an item when its node is handed over.
    TXMLNode *AddRowElement(TTrItem *sheet);
    // "TREE_LEVEL" to "SENTAKUSIGN" of a node row (the last only with Picked), and the empty
    // sheet percentages of a node of level 4 and deeper, which its sheet's header row fills.
    void AddNodeKeys(TXMLNode *row, const TRowBlocks &b, int level, const QString &code,
                     qint32 order, bool picked);
    // "TREE_LEVEL" to "KEIJYO_FLG" of the current unit-price row.
    void AddRowKeys(TXMLNode *row, const TRowBlocks &b);
    // The current row's conversion merged with its node's.
    TLsCnvMarume RowConversion(const TTrItem *nodeItem) const;
    // The miscellaneous-cost, date and machine elements of a unit-price row: "BUGAYM" is
    // ShownDate, the machine classes are those valid at Date.
    void MachineElements(TXMLNode *row, const TRowBlocks &b, const QString &code,
                         const QString &shownDate, const QString &date);
    // The answered conditions of a unit-price row and the flags they set.
    void Conditions(TXMLNode *row, const TRowBlocks &b, const QString &code);

    // What the passes store back, posted after each walk: a table walked in index order reads
    // its rows a page at a time, and a row posted on the walking cursor would make it read the
    // page again for every row.
    struct TRowEdit
    {
        qint32 No;
        QString Block;
        std::optional<Extended> Plan;
    };

    TDbTblTool &m_tool;
    TXMLNode *m_scratch;
    TPooledTable<TTblTRW> m_tree;
    TPooledTable<TTblSLW> m_sheets;
    TPooledTable<TTblTLW> m_rows;
    TTrList m_nodes, m_sheetItems, m_rowItems;
    std::vector<TRowEdit> m_nodeEdits, m_rowEdits;

private:
    template <class T> void StoreEdits(std::vector<TRowEdit> &edits, int blockField, int planField);
};

// Builds the open work's rows under Doc's root through the passes of a variant made over a
// scratch root: the header, the three walks and what they store back in one transaction, then
// the rows laid flat in pre-order.
// The open work's names codes and hand-over numbers (with Variants those of the registered
// prices too) are renewed first, and the design is marked modified: from there on its tables
// change, whether or not the file gets written.
void WriteHandoverRows(TDbZQ &db, TDbTblTool &tool, bool variants, TXMLDoc &doc, IProgressBar *bar,
                       const std::function<std::unique_ptr<THandoverPasses>(TXMLNode *)> &passes);

} // namespace zq
