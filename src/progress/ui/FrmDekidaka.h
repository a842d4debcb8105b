#pragma once
// The progress-quantity table's window (出来高数量表): the design's tree in a pane beside one grid
// row per picked-up node, the contract quantity, total progress quantity and remainder of each
// row, and every typed progress quantity, name or remark written at once into the work.
#include "costcalc/costsheet/ui/FrmTreeRowSheet.h"
#include "progress/DekidakaMenus.h"
#include "progress/DekidakaSheet.h"

#include <memory>

class QPainter;

namespace zq {
class TVstDisp;
} // namespace zq

namespace zq::progress {

class TFrmDekidaka : public costsheet::TFrmTreeRowSheet
{
    Q_OBJECT
public:
    explicit TFrmDekidaka(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmDekidaka() override;

    // Sets the window up on the main window's tree and loads the table.
    void SetupTree(TVstDisp &tree);
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SetTitle() override;
    void ApplyColors(TDesignSpred *book) override;
    void SetMenus() override;
    void MIPasteClick() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    void DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                            const QRect &rect);

    std::unique_ptr<TDekidakaSheet> Model;
    // The design changed through this window (every edit is stored at once).
    bool DataChanged() const { return Model && Model->Modified; }

    // ---- rows: model row Index is grid row FirstRow() + Index
    using TFrmPaneSummary::FirstRow;
    size_t BodyRowCount() const override { return Model ? Model->RowCount() : 0; }
    TVstNode *BodyRowNode(size_t index) const override { return Model->RowNode(index); }
    costsheet::TTreeRowSheet *RowSheet() const override { return Model.get(); }
    void ShowRows() override;
    void ShowRow(int index) override;
    // Stores the entered cell; false only when a progress quantity was refused.
    bool CommitCell(int col, int row);

    QAction *MIExcelPutDeki = nullptr, *MIExcelGetDeki = nullptr, *MIExcelReport = nullptr;
    // 材料 (レベル６): the 内訳 nodes and their rows shown; its pop-up twin follows it.
    QAction *MIZryPickUpDisp = nullptr, *PMZryPickUpDisp = nullptr;
    void MIZryPickUpDispClick() override;
    // The facts the command states are derived from, as the window stands.
    TDekidakaMenuFacts MenuFacts() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Every pick-up of the table recalculates in mode 6.
    int PickUpMode(bool, bool) const override { return 6; }

private:
    void BuildLayout();
    // What the last commit answered: whether the grid's cursor moves on.
    bool m_moveOn = true;
};

// Opens the table over the main window's tree; true when it stored a change.
bool ShowProgressTable(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq::progress
