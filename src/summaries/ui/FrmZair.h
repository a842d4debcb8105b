#pragma once
// 材料集計表: the materials of the open design's tallied items beside the tree pane of the lines
// built, summed over the whole design, per work type or per kind; the method chosen is kept with
// the design when the window closes. Nothing typed is stored.
#include "summaries/Zair.h"
#include "summaries/ui/FrmPaneSummary.h"

#include "foundation/TreeRecords.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TPaneSummaryPrintOut;
class TVstDisp;

class TFrmZair : public TFrmPaneSummary
{
    Q_OBJECT
public:
    TFrmZair(TDbZQ &db, TVstDisp &tree, QWidget *owner = nullptr);
    ~TFrmZair() override;

    summaries::TZairRows Rows;
    // The lines of the method shown: a pane node each, a body row those with GridRow.
    std::vector<summaries::TZairLine> Lines;
    summaries::TZairMethod Method() const { return m_method; }

    QMenu *MIEditSum = nullptr;
    QAction *MIEditSumKoji = nullptr, *MIEditSumKosy = nullptr, *MIEditSumSyub = nullptr;
    QAction *PMEditSumKoji = nullptr, *PMEditSumKosy = nullptr, *PMEditSumSyub = nullptr;

    // Builds the sheet, reads the rows and shows them by the design's stored method; the items
    // whose 代価表 has no per-quantity are named once.
    void SetupSummary();
    // 集計方法の変更: the columns of Method, the grid and the pane rebuilt.
    void SetMethod(summaries::TZairMethod method);
    void SetMenus() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void LayColumns();
    void FillRows();
    QAction *MethodItem(summaries::TZairMethod method) const;
    TSheet *Work() const;
    TVstDisp &m_tree;
    summaries::TZairMethod m_method = summaries::TZairMethod::Syub;
    int m_revision = 0;
    bool m_loaded = false;
    std::unique_ptr<TPaneSummaryPrintOut> m_printOut;
};

// 材料集計表作成: the summary shown modally over Owner.
void ShowMaterialSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq
