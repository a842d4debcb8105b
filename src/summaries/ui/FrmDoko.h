#pragma once
// 残土集計表: the surplus-soil summary of the open design beside the tree pane of its entries. Only
// the change rate, the use rate and the remark of a row are typed; each entry computes the row and
// the soil balances again, and saving writes them into the rows' blocks.
#include "summaries/Doko.h"
#include "summaries/ui/FrmPaneSummary.h"

#include "foundation/TreeRecords.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

#include <memory>
#include <utility>
#include <vector>

namespace zq {

class TDbZQ;
class TXlsBook;
struct TAXType;
class TDesignPrintOut;
class TVstDisp;

class TFrmDoko : public TFrmPaneSummary
{
    Q_OBJECT
public:
    TFrmDoko(TDbZQ &db, TVstDisp &tree, QWidget *owner = nullptr);
    ~TFrmDoko() override;

    TDokoModel Model;
    // The entry of each body row, from the first data row on.
    std::vector<TModObj *> RowEntries;
    TModObj *EntryOfRow(int row) const;

    // Builds the summary of the design.
    void SetupSummary();
    void SaveData() override;
    void SetMenus() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    // The base paste, then the current cell and every rate or remark it changed taken as typed.
    void MIPasteClick() override;
    // Form 1 into Book under the entry's sheet name, and into a spreadsheet book form 2 as a
    // second sheet; no listed row raises EZQError.
    void WriteSheet(TXlsBook &book, TAXType &entry);

private:
    // The pane: a node per entry under the node of the level above, a row per entry of level 2
    // and deeper.
    void FillPane();
    // The texts of the cells (column, row) taken into their entries, the rows and the foot shown
    // again; cells of no rate or remark are passed over.
    void TakeEntries(const std::vector<std::pair<int, int>> &cells);
    TSheet *Work() const;
    TSheet *Foot() const;
    TVstDisp &m_tree;
    std::unique_ptr<TDesignPrintOut> m_printOut;
};

// 残土集計表作成: the summary shown modally over Owner; "出力するデータはありません。" when the
// design has no classed earthwork.
void ShowSurplusSoilSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq
