#pragma once
// The cost forms print (帳票印刷 of the public-works cost calculation) and the rough construction
// cost table print without their windows: their kinds and own-name options, the collection of
// the design breakdown from the cost build-up sheet, of the unit-price tables from every picked-up
// 代価表, of the registered prices from the work tables, and the writer of each kind.
#include "costcalc/printouts/CostPrintFrame.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"

#include <array>
#include <memory>

namespace zq::printouts {

// The kinds of the cost forms, in kind order.
enum TCostFormKind : int {
    pkCover,       // 鏡
    pkBreakdown,   // 設計内訳書
    pkPriceTables, // 単価表
    pkPrices,      // 登録単価
    pkFactory,     // 工場管理費内訳 (overhead kind 5)
    pkCommon,      // 共通仮設費内訳 (0)
    pkSite,        // 現場管理費内訳 (1)
    pkGeneral,     // 一般管理費等内訳 (2)
    pkCostFormCount
};

// The own names of the kinds from the options ("GCSTPrnName…" and "…Buf").
std::vector<TOwnName> CostFormOwnNames(const TZQRegistry &options);

// The registered prices of the work: every row of YTNKLISTDAT, used when a picked-up 代価表 row
// of the same code, month, name, 規格 and unit exists (its remarks joined), and the special items
// of the 代価表 rows; sorted.
void CollectRegisteredPrices(TDbZQ &db, TSekPaPrnOptList_TRK &list);
// The tables numbered in sorted order, and the rows and breakdown items that refer to them.
void NumberPriceTables(TSekPaPrnOptList_TNK &tables, TSekPaPrnOptList_UWK &breakdown);
// "YYYY年MM月DD日" of a date "YYYYMMDD"; empty for none.
QString CostFormDate(const QString &ymd);

class TCostFormsPrint : public TCostPrintFrame
{
public:
    explicit TCostFormsPrint(TDbZQ &db);
    ~TCostFormsPrint() override;

    std::unique_ptr<TSekPaPrnOptList_KGM> KGM;
    std::unique_ptr<TSekPaPrnOptList_UWK> UWK;
    std::unique_ptr<TSekPaPrnOptList_TNK> TNK;
    std::unique_ptr<TSekPaPrnOptList_TRK> TRK;
    // The overhead breakdowns of the kinds 4-7.
    std::array<std::unique_ptr<TSekPaPrnOptList_SKU>, 4> SKU;

    bool ListsExist() const override { return UWK != nullptr; }
    int ItemCount(int kind) const override;

    // The cover into List from the project's attributes, the statement the cost build-up sheet
    // stored and the two settings records; none unless both records exist.
    void BuildCover(const TSekPaPrnOptList_SKH &settings, const TSekPaPrnOptList_IKT &update,
                    TSekPaPrnOptList_KGM &list);
    // The breakdown of overhead kind 5, 0, 1 or 2 into List from the stored statement; none
    // without the settings record or the statement's amount blocks.
    void BuildOverhead(int overheadKind, const TSekPaPrnOptList_SKH &settings,
                       TSekPaPrnOptList_SKU &list);

protected:
    void CreateLists() override;
    void FreeLists() override;
    void CollectNode(TVstNode *node) override;
    void PostProcess() override;
    void WriteKind(int kind, TXlsBook &book, const TAXType &entry) override;

private:
    void CollectBreakdown(TVstNode *node);
    void CollectTables(TVstNode *node);
    int m_tableCounter = 0;
};

class TRoughCostPrint : public TCostPrintFrame
{
public:
    explicit TRoughCostPrint(TDbZQ &db);
    ~TRoughCostPrint() override;

    std::unique_ptr<TSekPaPrnOptGSList_GSU> GSU;

    bool Available() const override { return AnyChecked(); }
    bool ListsExist() const override { return GSU != nullptr; }
    int ItemCount(int kind) const override;

protected:
    void CreateLists() override;
    void FreeLists() override;
    void CollectNode(TVstNode *node) override;
    void WriteKind(int kind, TXlsBook &book, const TAXType &entry) override;
};

} // namespace zq::printouts
