#pragma once
// The progress-quantity table's window (出来高数量表): the design's tree in a pane beside one grid
// row per picked-up node, the contract quantity, total progress quantity and remainder of each
// row, and every typed progress quantity, name or remark written at once into the work.
#include "costcalc/costsheet/ui/FrmTreeRowSheet.h"
#include "progress/DekidakaMenus.h"
#include "progress/DekidakaSheet.h"

#include "sheetgrid/ui/DesignOutput.h"

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace zq {
class TVstDisp;
class TXlsBook;
class TXlsCtrlJob;
class IXlsProgress;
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
    void MICutClick() override;
    void MIDeleteClick() override;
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
    bool CommitCell(int col, int row) override;

    QAction *MIExcelPutDeki = nullptr, *MIExcelGetDeki = nullptr, *MIExcelReport = nullptr;
    // 出来高数量 Excel出力: the input sheet written to the file chosen and opened, unless it
    // failed or was aborted. 出来高設計書(金抜)作成 likewise writes the report books.
    void MIExcelPutDekiClick();
    void MIExcelReportClick();
    // 出来高数量 Excel取込: an input sheet read back, checked, stored after a question, and
    // the table reloaded.
    void MIExcelGetDekiClick();
    bool ReadInputBook(const QString &fileName);
    // The file chosen for a proposed name, the file chosen to read (empty: cancelled) and how
    // a finished book is opened; tests put their own here.
    std::function<std::optional<TExcelTarget>(TXlsCtrlJob &job, const QString &proposal)>
        ChooseExportFile;
    std::function<QString()> ChooseImportFile;
    std::function<void(const QString &fileName)> OpenWrittenBook;
    // 材料 (レベル６): the 内訳 nodes and their rows shown; its pop-up twin follows it.
    QAction *MIZryPickUpDisp = nullptr, *PMZryPickUpDisp = nullptr;
    void MIZryPickUpDispClick() override;
    // The facts the command states are derived from, as the window stands.
    TDekidakaMenuFacts MenuFacts() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Every pick-up of the table recalculates in mode 6.
    int PickUpMode(bool, bool) const override { return 6; }
    // The design tree's change event at the first show names its first selected node.
    TVstNode *ShownTreeNode() const override;

private:
    void BuildLayout() override;
    // Stores every cell of the grid's selection as its entry would be stored.
    void CommitSelection();
    void CommitArea(const TGridRect &area);
    void RunBookCommand(const QString &suffix,
                        const std::function<void(TXlsBook &, IXlsProgress &)> &write);
    QString ExecuteImportDialog();
    bool m_excelRunning = false;
    // What the last commit answered: whether the grid's cursor moves on.
    bool m_moveOn = true;
    // A commit since the flag was cleared refused its entry.
    bool m_refused = false;
};

// Opens the table over the main window's tree; true when it stored a change.
bool ShowProgressTable(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq::progress
