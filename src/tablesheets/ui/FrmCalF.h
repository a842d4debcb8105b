#pragma once
// The editor of the figure calculation sheets 図形体積計算書 and 図形面積計算書: one figure per
// row, given in the figure input dialog, its calculation text and quantity on the row and the
// total at the foot; rows loaded from the work tables or from the formula sheet's item that
// embeds the sheet, and saved back.
#include "tablesheets/CalFPrint.h"
#include "tablesheets/CalFSheet.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/ui/FrmTableForm.h"

#include <QPointer>
#include <memory>

namespace zq {

class TDbZQ;
class TFrmFigr;
class TCalFPrintOut;
class TXlsBook;
class TZQXlsCtrl;
struct TAXType;

namespace calcsheets {
class TCalcItem;
}

class TFrmCalF : public TFrmTableForm
{
    Q_OBJECT
public:
    // Db gives the work tables; nil for an embedded sheet only.
    explicit TFrmCalF(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalF() override;

    TCalXSheet Table; // sheet start, head records and foot roles
    TCalFRows Rows;

    void SetTitle() override;
    void RecalcRows() override;
    void UpdateChangedRows(int flag) override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void BuildSheet();

    // Opens the figure dialog on Row (Interactive) or computes the row again without it; true
    // when the row took a figure.
    bool EditRowFigure(int row, bool interactive);
    // The figure dialog, made when first needed.
    TFrmFigr &FigureDialog();
    // Whether the cursor's cell asks for the figure dialog now.
    bool FigureCellQualifies();

    void SetMenus() override;
    void MarumeApplied() override;

    bool Volume() const;

    // The sheet's print book into Book for Entry (the print-out calls it).
    void WritePrintBook(TXlsBook &book, TAXType &entry, TZQXlsCtrl *ctrl);
    // The page layout and the rows as printed.
    TCalFPrintSetup PrintSetup(bool printBook) const;
    std::vector<TCalFPrintEntry> PrintEntries();
    std::vector<std::pair<QString, double>> PrintHeadLines() const;

protected:
    bool RowsReady() const override;
    void SetupPastedRows() override;
    std::unique_ptr<TListAttachment> NewRowObject() const override;
    void SetupEntryRow(int row) override;

private:
    void RecomputeChangedRows();
    void GridSelectionChange(TDesignGrid *grid);
    void GridMouseDown(TDesignGrid *grid, Qt::MouseButton button);
    void GridKeyPress(TDesignGrid *grid, QChar &key);
    // Opens the dialog on the cursor's row once the grid's event is over.
    void OpenFigureLater();

    std::unique_ptr<TCalFPrintOut> m_printOut;
    QPointer<TFrmFigr> m_figure;
    int m_lastCol = -1;
    bool m_opening = false;
    int m_nameKind = 0;
    friend class TCalFPrintOut;
};

} // namespace zq
