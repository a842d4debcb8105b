#pragma once
// The row record of the cost build-up sheet (設計数量総括表 and the cost views), the five uses the
// sheet serves and the columns each use shows.
#include "calcsheets/SbtItem.h"
#include "costcalc/costsheet/TreeRowSheet.h"
#include "formula/Marume.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace zq::costsheet {

// ---- cost modes

enum TCostMode : uint8_t {
    cmSummary = 0,     // a 設計数量総括表 sheet opened from the sheet list
    cmPublicWorks = 1, // 公共工事費算出
    cmRoughCost = 2,   // 概算工事費算出表
    cmRecalc = 3,      // a 設計数量総括表 sheet rebuilt by the batch recalculation
    cmTrackWork = 4,   // any cost view of the track-work quotation edition
};

// How the sheet was opened: a 設計数量総括表 sheet (else a whole-design cost view), while a batch
// recalculation runs, in the track-work edition, and the cost menu's mode (1 public works, 2
// rough cost).
struct TCostModeContext
{
    bool SummarySheet = false;
    bool BatchRecalc = false;
    bool QZQMode = false;
    int DruvoMode = 0;
};
TCostMode DecideCostMode(const TCostModeContext &context);

// What a cost mode changes in the sheet's columns, menus and storage.
struct TCostModeLook
{
    bool CodeColumn = false; // only with the option that shows codes on summaries
    bool UnitQuantityColumn = true;
    bool PriceColumns = false;     // 単　価 and 金　額
    bool HandPricedAmount = false; // the amount column shows the hand-entered amount
    bool PriceCellsEditable = false;
    bool RemarkInCostBlock =
        false;                    // remarks go to "%tek" of "%blgenk", else to the row's own field
    bool FileOutputItems = false; // 印刷, 印刷プレビュー, Excel出力
    bool MaterialViewItem = true; // 材料/単価表 (レベル６)
    bool ToolMenu = false;
    bool EstimatingTools = false; // 一括更新処理, 積算条件一覧表 and the case-data items
    bool OpenPriceSheet = true;   // 代価表を開く
    bool TranscribeItems = false; // 代価表単価転記
};
TCostModeLook LookOf(TCostMode mode, bool showCodeOption);

// ---- columns

enum TSBColumn : int {
    scCode,
    scName,
    scKika,
    scTani,
    scPer,
    scZenkNum,
    scZenkPlanNum,
    scKonkNum,
    scKonkPlanNum,
    scTanka,
    scKingaku,
    scTekiyo,
    scCount
};

// One column of the grid: its headings, width in Excel units, input length, wrap width and
// whether it holds numbers.
struct TSBColumnDef
{
    QString Heading1;
    QString Heading2;
    int Width = 10;
    int InputLength = 0;
    int WrapWidth = 0;
    bool Number = false;
};
const TSBColumnDef &ColumnDef(TSBColumn column);

// The grid column of each field (column 0 is the fixed row-number column; -1 when the mode does
// not show it).
struct TSBColumns
{
    std::array<int, scCount> Col{};
    int ColFirst = 1;
    int LastCol = 0;
    int operator[](TSBColumn c) const { return Col[size_t(c)]; }
    // The field shown in grid column GridCol; scCount for none.
    TSBColumn FieldAt(int gridCol) const;
};
TSBColumns BuildColumns(const TCostModeLook &look);

// ---- row record

// The management-cost classes in storage order (none, then 0, 1, 2, 5, 7, 9, P and T): each
// stored under "%kanrihi_" followed by its key.
inline constexpr int kKanriClassCount = calcsheets::kKanrihiClassCount;
QString KanriTag(int classIndex);

using TKanriValues = std::array<Extended, kKanriClassCount>;

struct TSBObj
{
    qint32 SbNo = 0;
    qint32 SbTyp = -1; // level type: 1-3 upper levels, 4 細別, 5 material node
    QString SbCode;
    QString SbName;
    QString SbKika;
    QString SbTani;
    QString SbTekiyo;
    bool SbVarFlag = false; // this revision's quantity comes from a variable or formula
    TMarume SbMarume;
    TTrCnvMarume SbTrCnv;
    TLsCnvMarume SbLsCnv;
    QString SbKonkNum;
    QString SbKonkPlanNum;
    QString SbZenkNum;
    QString SbZenkPlanNum;
    uint8_t SbUMcal = 1;
    int32_t SbUKeta = 3;
    uint8_t SbAMcal = 1;
    int32_t SbAKeta = 3;
    uint8_t SbKonkMcal = 1;
    int32_t SbKonkKeta = 3;
    uint8_t SbZenkMcal = 1;
    int32_t SbZenkKeta = 3;
    QString SbPer;
    uint8_t SbPerMcal = 1;
    int32_t SbPerKeta = 3;
    QString SbTanka;
    QString SbZenkTanka;
    QString SbKingaku;
    QString SbZenkKingaku;
    QString SbZenkPer;
    QString SbTankaS;
    QString SbZenkTankaS;
    QString SbKingakuS;
    QString SbZenkKingakuS;
    TKanriValues SbKanri{};
    TKanriValues SbKanriS{};
    TKanriValues SbZenkKanri{};
    TKanriValues SbZenkKanriS{};
    TKanriValues SbKanriKin{};
    TKanriValues SbKanriSKin{};
    TKanriValues SbZenkKanriKin{};
    TKanriValues SbZenkKanriSKin{};
    bool SbInpPlan = false; // the design quantity was typed by hand
    bool SbRenPlan = false; // the design quantity came from the estimating system
    QString SbGenkTanka;
    QString SbGenkTanka2;
    QString SbGenkKingaku;
    QString SbGenkKingaku2;
    QString SbGenkTekiyo;
};

// A new row record: no source, every text empty, roundings at half-up to three places, the
// rounding record cleared and the conversions at their defaults.
std::unique_ptr<TSBObj> NewSbObj();

} // namespace zq::costsheet
