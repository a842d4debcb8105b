#pragma once
// The calculation-table summaries (体積, 面積, 数量調書, 鋼材 and 鉄筋数量集計表): one row per live
// calculation sheet of the summary's node with its quantity, the deducted sheets counting
// negatively in the page subtotals and the total, which is stored as the summary's quantity.
// The model reads and stores the work tables and lays the sheet out on any pair of books, so a
// hidden recalculation stores a summary without a window.
#include "formula/Marume.h"
#include "sheetgrid/SheetEvents.h"
#include "sheetgrid/SheetStart.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TBook;
class TDbTblTool;
class TDbZQ;
class TMemTRW;
class TPageHead;
class TSheet;
class TTblTRW;
class TXMLTag;
struct TLsObj;
struct TSheetHead;
struct TTrObj;

enum class TSumXLayout {
    None,
    Plain,        // 鋼材, 鉄筋: name, quantity, remark
    Apportioning, // 数量調書集計表: and 按分分割
    Deduction,    // 体積, 面積: and 控除
};
TSumXLayout SumXLayoutOf(int kind);
// Whether a listed sheet of Kind may be apportioned (体積数量調書, 面積数量調書, 数量調書).
bool SumXCanApportion(int kind);

// One listed calculation sheet.
struct TSumXRow
{
    qint32 SheetNo = 0;
    int Kind = 0;
    QString Name;
    Extended Quantity = 0;
    bool Deducted = false;
    bool Apportioned = false;
    QString Remark;
};

// What the summary reads from and stores into the work tables.
class TSumXData
{
public:
    bool Found = false; // the summary's own sheet row exists
    qint32 SheetNo = 0;
    qint32 TreeNo = 0;
    bool NodeFound = false;
    qint16 NodeLevel = 0;
    QString NodeName; // 細別
    QString NodeKika; // 規格
    QString NodeUnit;
    TMarume Marume;
    TTrCnvMarume Conversion;
    // The node's tree row as loaded, which the rounding dialog edits (its unit and flags).
    std::shared_ptr<TMemTRW> NodeRow;
    QString Block; // the summary's block document (SUMLISTSANSIKI) as tag text
    std::vector<TSumXRow> Rows;

    // The summary LsNo of Kind, its node and the node's live calculation sheets outside the
    // unit-price group, in sheet order.
    void Load(TDbTblTool &tool, qint32 lsNo, int kind);
    // Stores the rows of Changed (indexes into Rows), the node's unit and roundings and, into
    // the summary's row, the total and the block document that UpdateBlock edits.
    void Store(TDbTblTool &tool, const std::vector<int> &changed, Extended total,
               const std::function<void(TXMLTag &)> &updateBlock);

private:
    void StoreNode(TDbTblTool &tool);
};

// The sheet of a summary on a pair of books, with its row events.
class TSumXSheet : public ISheetEvents
{
public:
    TSumXSheet() = default;
    TSumXSheet(const TSumXSheet &) = delete;
    TSumXSheet &operator=(const TSumXSheet &) = delete;

    // The head records of the sheets built; the sheets point at them.
    std::vector<std::unique_ptr<TSheetHead>> Heads;

    // Builds the layout of Ls's kind as a new sheet of both books; an empty pair for a kind
    // without one.
    TSheetPair Build(TBook &workBook, TBook &footBook, const TLsObj &ls);
    // One row per listed sheet in front of the template row, which then goes; totals follow.
    void Fill(TSheet &work, const std::vector<TSumXRow> &rows);
    // The grand total as the foot shows it (0 without the total's link).
    Extended GrandTotal(TSheet &work) const;
    // The ticks and remarks of the rows that differ from Rows, into Rows; their indexes.
    std::vector<int> ReadBack(TSheet &work, std::vector<TSumXRow> &rows) const;

    // The foot adds the quantity of a ticked 控除 row negated.
    bool OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;
    void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot) override;
};

// A summarised node's roundings read from its tree row (positioned and read), the conversion's
// default case falling back to the quantity's, and a copy of the row for the rounding dialog.
void ReadNodeRoundings(TTblTRW &tree, qint16 level, TMarume &marume, TTrCnvMarume &conversion,
                       std::shared_ptr<TMemTRW> &row);
// Puts the tree row (positioned and read) into edit with the node's unit and roundings, and the
// rounding-changed mark when Row carries it; the caller posts.
void EditNodeRoundings(TTblTRW &tree, qint16 level, const QString &unit, const TMarume &marume,
                       const TTrCnvMarume &conversion, TMemTRW *row);

// The seven rounding items of a summary sheet (half-up, three decimals).
void AddSummaryRoundingItems(TSheet &work);
// The head of the design-wide summaries: 設計名, 事業区分 and 工事区分 shown and printed, none of
// the item heads.
void SetSummaryHead(TSheetHead &head);

// The 規格 as the head shows it: at most three lines of 30 bytes, joined by CR LF.
QString WrapKika(const QString &text);

// What the printed page head of a summary shows, taken from the editor's head.
struct TSumXHead
{
    std::array<uint8_t, 14> Items{}; // the sheet's head record; bit 1 of an item = printed
    QString KosyCaption, Kosy;       // 工種
    QString SyubCaption, Syub;       // 種別
    QString SaibCaption, Saib;       // 細別
    QString KikaCaption, Kika;       // 規格, as the node holds it
    QString MsyoCaption, Msyo;       // 名称
    QString UnitCaption, Unit;
};

// How a summary kind lays its page head out: its lines in order, each with the unit-position
// codes of the head record that put the unit on it (a later line wins).
struct TSumHeadLine
{
    int Item;
    std::vector<int> UnitCodes;
};
struct TSumHeadForm
{
    std::vector<TSumHeadLine> Lines;
    bool KikaOneLine = false; // 規格 on one line without its breaks, else wrapped at 30 bytes
    bool UnitInChars = false; // the unit cut to 14 characters, else to 14 bytes
    bool Spacer = false;      // a low empty row after the lines
};
// The calculation-table summaries: 細別, 規格 wrapped, 名称.
const TSumHeadForm &SumXHeadForm();
// The tally summary: 工種, 種別, 規格 on one line, 名称, then the spacer.
const TSumHeadForm &SumGHeadForm();

// Writes the head on every copy of the page: the caption, then Form's lines where printed, and
// the unit on the line the head record chooses.
void WriteSummaryHead(TPageHead &page, const TSumXHead &head, const TSumHeadForm &form);
inline void WriteSumXHead(TPageHead &page, const TSumXHead &head)
{
    WriteSummaryHead(page, head, SumXHeadForm());
}

// The summary's roundings as the sheet's rounding items (the quantity uses item 5).
void ApplySumXMarume(TSheet &work, TSheet &foot, const TMarume &marume);

// A hidden run's store of the summary LsNo: built, loaded and totalled without a window.
void StoreSumXHidden(TDbZQ &db, const TLsObj &ls, int runKind);

} // namespace zq
