#pragma once
// The estimate forms of the track-work quotation without their window: the four kinds (見積書
// （鏡）, 見積内訳書, 単価表, 諸経費計算書), the estimate data of the design, the collection of the
// priced items from the cost build-up sheet and of their unit-price tables and overhead figures
// from each item's 代価表, and the writer of each kind.
#include "costcalc/printouts/CostPrintFrame.h"
#include "costcalc/printouts/LibSekPaPrn.h"

#include <array>
#include <memory>

namespace zq::printouts {

enum TEstimateFormKind : int { ekCover, ekBreakdown, ekPriceTables, ekOverheads, ekCount };

// The names of the kinds, which are also their sheet names and titles.
QStringList EstimateFormNames();

// What the project entry form stored of the estimate ("%blktankakeiyaku" of KOJISANSIKI).
struct TEstimateData
{
    QString KojiBangou, HakkouBi, AteSyaName, AteDaiName, KaisyaName, KaisyaJyusyo;
    QString DaiHyoYakuName, DaiHyoShimei, DairiName, DairiShimei;
    bool DairiNoPut = false;
    // The names of the overhead kinds 0, 1 and 2.
    std::array<QString, 3> OverheadNames;
};
TEstimateData ReadEstimateData(TDbZQ &db);
// "YYYY/MM/DD" as "YYYY年M月D日"; empty when it is no date.
QString EstimateDate(const QString &text);

class TEstimateFormsPrint : public TCostPrintFrame
{
public:
    explicit TEstimateFormsPrint(TDbZQ &db);
    ~TEstimateFormsPrint() override;

    TEstimateData Estimate;
    std::unique_ptr<TSekPaPrnList_KGM> KGM;
    std::unique_ptr<TSekPaPrnList_UWK> UWK;
    std::unique_ptr<TSekPaPrnList_TNK> TNK;
    std::unique_ptr<TSekPaPrnList_SKH> SKH;

    bool ListsExist() const override { return UWK != nullptr; }
    int ItemCount(int kind) const override;

protected:
    void CreateLists() override;
    void FreeLists() override;
    void CollectNode(TVstNode *node) override;
    void PostProcess() override;
    void WriteKind(int kind, TXlsBook &book, const TAXType &entry) override;

private:
    void CollectItem(TVstNode *node);
    std::array<QString, 6> m_levelNames;
    int m_tableCounter = 0;
};

} // namespace zq::printouts
