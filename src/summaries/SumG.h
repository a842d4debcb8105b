#pragma once
// The tally summary 数量集計表 of a 種別: the node's 細別 items crossed with its general
// calculation sheets, each cell the quantity the sheet's calculation rows hold for the item (the
// previous revision's as second value), with page subtotals and item totals. The model reads
// and stores the work tables and lays the sheet out on any pair of books, so a hidden run stores
// the summary without a window.
#include "formula/Marume.h"
#include "sheetgrid/SheetEvents.h"
#include "sheetgrid/SheetStart.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TBook;
class TDbTblTool;
class TDbZQ;
class TMemTRW;
class TSheet;
class TXMLTag;
class TXlsLink;
struct TLsObj;
struct TSheetHead;

// The layout variants: items down the rows (0x000 landscape, 0x200 portrait) or across the
// columns (0x100 landscape, 0x300 portrait).
inline constexpr int kSumGRowsLandscape = 0x000, kSumGColsLandscape = 0x100,
                     kSumGRowsPortrait = 0x200, kSumGColsPortrait = 0x300,
                     kSumGFollowSettings = 0xF00;
// The variant of a sheet of Kind; 0xF00 takes the variant of the kind code StyleCode
// ("BasicSumGStyle").
int SumGLayoutVariant(int kind, const QString &styleCode);
bool SumGItemRows(int variant);

// One 細別 item of the summary's node.
struct TSumGItem
{
    qint32 TreeNo = 0;
    qint16 Level = 0;
    QString Name, Kika, Unit, Remark;
    bool Existence = false; // a presence item shown as 有/無
    TMarume Marume;
    TTrCnvMarume Conversion;
    // The item's tree row as loaded, which the rounding dialog edits.
    std::shared_ptr<TMemTRW> Row;
    bool LumpSum() const;
    // The rounding kind (list index) and digits of its quantities.
    int RoundIndex() const;
    int RoundDigits() const;
};

// One general calculation sheet of the node.
struct TSumGSheet
{
    qint32 SheetNo = 0;
    QString Name, Kind, Remark; // LISTNAME, LISTSYBT, SUMLISTTEKIYO
};

// What a sheet holds for an item.
struct TSumGValue
{
    bool Found = false;
    Extended Current = 0, Previous = 0;
    int Exists = 0, PrevExists = 0; // KONKVOLEXIST, ZENKVOLEXIST
    int Rows = 0;                   // the calculation rows that made it
    qint32 CalcNo = 0;              // CALCLISTNO of the last of them
    int RowKind = 0;                // its CALCLISTKUBN
};

class TSumGData
{
public:
    bool Found = false;
    qint32 SheetNo = 0;
    qint32 TreeNo = 0;
    int RevisionCount = 0; // KOJIUPCOUNT
    QString NodeName, NodeKika, NodeUnit;
    QString Block; // the summary's block document as tag text
    std::vector<TSumGItem> Items;
    std::vector<TSumGSheet> Sheets;
    // Values[sheet][item].
    std::vector<std::vector<TSumGValue>> Values;

    // The summary LsNo of Kind, its node's items and sheets and the sheets' quantities.
    void Load(TDbTblTool &tool, qint32 lsNo, int kind, int revisionCount);
    // The sheets' quantities for the items again.
    void LoadValues(TDbTblTool &tool);
    // Stores the items' units, roundings and (ItemRemarks) remarks, the sheets' remarks (not
    // ItemRemarks) and the block document that UpdateBlock edits.
    void Store(TDbTblTool &tool, bool itemRemarks,
               const std::function<void(TXMLTag &)> &updateBlock);
    // Stores the items' units and roundings alone.
    void StoreRoundings(TDbTblTool &tool) const;

private:
    void StoreItems(TDbTblTool &tool, bool remarks) const;
};

// The sheet of a summary on a pair of books.
class TSumGModel : public ISheetEvents
{
public:
    TSumGModel() = default;
    TSumGModel(const TSumGModel &) = delete;
    TSumGModel &operator=(const TSumGModel &) = delete;

    int Variant = kSumGRowsLandscape; // the variant the sheet was built in
    bool VolExist = false;            // "BasicVolExist"
    int NumPosition = 0;              // "BasicNumPosition"
    std::vector<std::unique_ptr<TSheetHead>> Heads;
    // An output job's active link definition: the value cells fetch the calculation sheets'
    // quantities and the item totals give theirs ("SumG_SUM").
    const TXlsLink *Link = nullptr;

    // Builds the layout of Variant with Data's items and sheets and their values.
    TSheetPair Build(TBook &workBook, TBook &footBook, const TLsObj &ls, const TSumGData &data);
    // The remarks typed into the sheet, into Data's items (item rows) or sheets.
    void ReadBack(TSheet &work, TSumGData &data) const;
    // Every value cell and total of Data's item Index rounded by its rounding again, and its
    // unit shown.
    void ApplyItemRounding(TSheet &work, const TSumGData &data, int index);
    // The values of every cell from Data (current values only).
    void ReloadValues(TSheet &work, const TSumGData &data);

    bool ItemRows() const { return SumGItemRows(Variant); }
    // The item of a data row (item rows) or an item column (item columns); -1 for none.
    int ItemAt(int col, int row, const TSumGData &data) const;

    // Columns of the item-rows layout.
    int SheetCols = 0; // n
    int SubtotalCol = 0, TotalCol = 0, RemarkCol = 0;
    static constexpr int kFirstSheetCol = 4;
    static constexpr int kHeadingRows = 6;
    // The item-columns layout: its item columns from column 4, its three heading rows and its
    // four foot rows.
    int ItemCols = 0; // c
    static constexpr int kFirstItemCol = 4;
    static constexpr int kColumnHeadingRows = 3;
    TFootRowRoles Foot;

private:
    void LayItemRows(TSheet &work, const TSumGData &data);
    void FillItemRows(TSheet &work, const TSumGData &data);
    void SetValue(TSheet &work, int col, int row, const TSumGItem &item, const TSumGValue &value,
                  bool revised, bool currentOnly);
    void SetTotals(TSheet &work, int row, const TSumGItem &item, bool revised);
    void MergeHeadings(TSheet &work);
    void FinishTotals(TSheet &work, const TSumGData &data);
    TSheetPair BuildItemColumns(TBook &workBook, TBook &footBook, const TLsObj &ls,
                                const TSumGData &data);
    void LayItemColumns(TSheet &work, TSheet &foot, const TSumGData &data);
    void FillItemColumns(TSheet &work, TSheet &foot, const TSumGData &data);
    void SetFootRounding(TSheet &foot, int col, const TSumGItem &item, bool revised);
    QString TotalLink(const TSumGItem &item) const;
    void FinishFoot(TSheet &work, TSheet &foot, const TSumGData &data);
};

// Items of the same name that follow on one printed page show the name once: the later rows'
// name cleared and the border between them removed (in column 2 too when column 1 has no right
// border).
// In the item-columns flavour a group whose column 2 is blank in every row also loses the right
// border of column 1.
void MergeItemNames(TSheet &work, int firstRow, int lastRow, int rowsPerPage,
                    bool itemColumns = false);
// Spreads Cell's text over the rows of its heading block of 3 + Extra rows, wrapped at 14 bytes
// per column of Cols and centred down the block.
void SpreadHeadingText(TSheet &work, int col, int row, int cols, int extra);

// A hidden run's store of the summary LsNo.
void StoreSumGHidden(TDbZQ &db, const TLsObj &ls, int runKind);

} // namespace zq
