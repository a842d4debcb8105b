#pragma once
// What the design change and the completed-quantity creation share: the pairs of live and
// previous-revision tag names, the walk over a node's or a sheet's live sheets and rows, and the
// progress they report while they walk the tree.
#include "database/DesignTables.h"
#include "database/MasterTables.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace zq {

class TDbTblTool;
class TVstDisp;
class TVstNode;
struct TTrObj;
class TXMLNode;
class TXMLTag;

// A live element and the element that keeps its previous revision.
struct TVShift
{
    QString Source;
    QString Target;
};

// The nine project cost totals of "%blgenk" in KOJISANSIKI.
const std::vector<TVShift> &ProjectCostShifts();
// The two node costs of "%blgenk" in TREESANSIKI.
const std::vector<TVShift> &NodeCostShifts();
// The row values of a calculation row of a sheet of Kind ("%dst" → "%dstm" ...), by base kind.
const std::vector<TVShift> &RowValueShifts(int kind);

// The kind code of a sheet whose layout gets a second row for the previous values (標準 and
// 縦様式（上段） become 縦様式, and so on). Linked: a sheet linked under another one, where the
// general and figure sheets keep their one-row layouts. A variant the kind does not have leaves
// the code as it was.
QString RevisedLayoutCode(const QString &code, bool linked);
// The base kinds of the table and record sheets that stand linked under another sheet (not the
// general sheet, the free form, the common pages or the unit-price sheets).
bool IsLinkedCalcKind(int base);

// Copies the element Name below Root as NewName after deleting an earlier NewName; nothing is
// copied when Name is missing. True when the element was copied.
bool KeepBlockCopy(TXMLTag &doc, TXMLNode *root, const QString &name, const QString &newName);

// How a run ended: refused before anything was changed, or done.
enum class TRevisionRun { NotRun, Done };

// What a revision run shows while it walks the tree.
class IRevisionProgress
{
public:
    virtual ~IRevisionProgress() = default;
    virtual void Start(int maximum) = 0;
    // One node done; pending events processed.
    virtual void Step() = 0;
};

// The number of nodes of the tree, hidden ones included.
int CountTreeNodes(const TVstDisp &tree);

// The walk of a revision run over the open work: the project record gets today's date, the
// revision count Count gives for the stored one and what Project writes; then every node after
// the design's top node, hidden ones included, that Takes accepts and that has a tree row is
// handed to Node with its row read. The progress moves one step a node.
struct TRevisionWalk
{
    std::function<int(int stored)> Count;
    std::function<void(TTblATW &project)> Project;
    std::function<bool(const TTrObj &record)> Takes;
    std::function<void(TVstNode *node, const TTrObj &record, TTblTRW &row)> Node;
};
void WalkRevision(TVstDisp &tree, const TRevisionWalk &walk, IRevisionProgress *progress);

// Hands each live row (DELCOUNT 0) of table T whose leading index-1 fields equal Key to Row, the
// table positioned on it and read. Every call takes a table of its own from the tool, so a
// callback may walk further tables of the same class.
template <class T, class F>
void ForEachLiveRow(TDbTblTool &tool, const QVariantList &key, int delCountField, F &&row)
{
    TPooledTable<T> t(tool, std::nullopt, true);
    t->SelectIndex(1);
    t->SetRange(key, key);
    for (t->First(); !t->Eof(); t->Next()) {
        t->ReadRecord();
        if (t->GetInteger(delCountField) == 0)
            row(*t);
    }
    t->CancelRange();
}

// The live sheets below a node (Connect 0, Owner its TREENO) or linked under a sheet (Connect 1,
// Owner its SUMLISTNO), in sheet order.
template <class F> void ForEachLiveSheet(TDbTblTool &tool, int connect, qint32 owner, F &&sheet)
{
    ForEachLiveRow<TTblSLW>(tool, {QVariant(qint16(connect)), QVariant(owner)}, slwDELCOUNT, sheet);
}
template <class F> void ForEachLiveCalcRow(TDbTblTool &tool, qint32 sheetNo, F &&row)
{
    ForEachLiveRow<TTblCLW>(tool, {QVariant(sheetNo)}, clwDELCOUNT, row);
}
template <class F> void ForEachLiveUnitRow(TDbTblTool &tool, qint32 sheetNo, F &&row)
{
    ForEachLiveRow<TTblTLW>(tool, {QVariant(sheetNo)}, tlwDELCOUNT, row);
}

// Stores a document into a memo field: an XML memo as it is, any other as tag text.
void StoreDocument(TMyFieldAccess &row, int field, const TXMLTag &doc);

// The kind of a sheet row.
int SheetKindOf(TTblSLW &sheet);

} // namespace zq
