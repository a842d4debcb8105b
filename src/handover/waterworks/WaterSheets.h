#pragma once
// Parts of the water-supply composition's sheet phase: the premium-rate table of the labour
// correction, the 明細表 and 一般計算書 of a node, the 細別's line in its parent's 一般計算書,
// and the picked-up signs carried up the tree and cleared where nothing is shown.
#include "database/MasterCaches.h"
#include "foundation/LibList.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQTypes.h"
#include "handover/waterworks/WaterBooks.h"

#include <QString>

namespace zq {

class TDbZQ;
class TDbTblTool;
class TTblCLW;
class TTblTLW;
class TVstDisp;
class TVstNode;
class TXMLNode;
class TXMLTag;
struct TLsObj;
struct TTrObj;

struct TWKbnItem
{
    QString PremiumClass;
    QString FirstDate; // "YYYYMMDD"
    QString LastDate;
    Extended Rate = 0;
};

// The labour premium rates by premium class (割増区分), sorted by class, first and last date.
class TWKbnList : public TListObject<TWKbnItem>
{
public:
    // The twelve classes "0" to "11", valid at every date.
    TWKbnList();
    // The item of the class valid at Date; null when none.
    const TWKbnItem *Find(const QString &premiumClass, const QString &date) const;
};

// The node's first sheet of Kind (variant bits aside); with Create, a new one when it has none,
// its sheet-list row appended: the 代価表 named "明細表".
TLsObj *FindOrAddDetailSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, bool create);
TLsObj *FindOrAddCalcSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, bool create);

// Writes the 細別 Node's line into the calculation sheet of its parent with quantity text Q:
// the live rows of the node in that sheet are rewritten, else one is appended. The node's
// content mark tells whether the line has an answer.
void WriteCalcRow(TTblCLW &rows, TTrObj &node, const TLsObj &sheet, const QString &q);

// The detail rows of a 細別 made ready for matching the rows of its 明細表: each gets its place as
// ordinal, occurrence 0 and no used mark; rows whose code begins with the special-item prefix
// go to Special by name, kika and ordinal, the others to Coded by code and ordinal, and a row
// equal to the one before it (same code; same name and kika) counts one occurrence further.
void GroupDetailRows(TSL6List &details, TSL6Link &coded, TSL6Link &special);

// What the rows of one 明細表 are written with.
struct TDetailContext
{
    TDbZQ &Db;
    QString WorkNo;
    QString Date; // the work's master date (KOJIBUGAKYMD as a master date)
    int SheetKind = skPriceBreakdown;
    const TWKbnList &Rates;
    // Where construction items find their productivity standards; none: no conditions written.
    TDbTblTool *Tool = nullptr;
    qint16 SystemKubn = 0;
    QString JichitaiCode;
};

// The conditions of one productivity standard by question and answer number.
class TMBJList
{
public:
    explicit TMBJList(const TLstMBJ &conditions);
    const TRecMBJ *Find(qint32 question, qint32 answer) const;

private:
    struct TItem
    {
        qint32 Question, Answer;
        const TRecMBJ *Record;
    };
    std::vector<TItem> m_items;
};

// The "%blst_jyoken" entries of a construction item's data block Data from the answers of its
// detail row, named from the standard's conditions (nil: the answers alone).
void WriteConditionAnswers(TXMLTag &doc, TXMLNode *data, const TQAList &answers,
                           const TMBJList *conditions);

// Writes Detail into Row (in insert or edit state): order, kind, code (a bare special-item
// prefix first replaced by a new user material code), names unless the row is a construction
// item marked by flag 1, flags, quantity, date and the calculation block with the labour
// correction of its premium class. In single mode the 細別's quantity is the detail quantity
// and the row's "1"; else the other way round. A construction item not locked by flag 1 gets
// the conditions of its productivity standard valid at the date. Answers the 細別's quantity text.
QString WriteDetailRow(const TDetailContext &ctx, TSL6Item &detail, TTblTLW &row, bool single);

// Writes the detail rows of Item into the rows of its 明細表 Sheet (of Node): the sheet's live
// rows matched by code and occurrence (special items by name and kika) are rewritten, the
// others kept (locked, or with calculation lines and their quantity cleared) or marked deleted,
// their child rows following them; unmatched detail rows are appended. Answers the 細別's
// quantity text.
QString WriteDetailSheetRows(const TDetailContext &ctx, TTblTLW &rows, const TTrObj &node,
                             const TLsObj &sheet, TTreeItem &item);

// Whether a row's calculation memo (line form) has a "%blcalc" block with a "line".
bool HasCalcLines(const QString &memo);

// Carries the picked-up sign up from the picked-up nodes of Node's subtree; true when any is.
bool PropagatePickUp(TVstDisp &view, TDbTblTool &tool, TVstNode *node);
// Clears the picked-up sign and content mark of shown nodes without content below them; true
// when Node keeps its sign. Nodes not shown are left alone.
bool ClearEmptyPickUp(TVstDisp &view, TDbTblTool &tool, TVstNode *node);

} // namespace zq
