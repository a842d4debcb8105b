#pragma once
// The workbook panel of the sheet editors: the work grid over the foot grid that holds its
// subtotal and total rows, its own scroll bars, the sheet tabs, and the book-level commands.
#include "sheetgrid/ui/DesignGrid.h"

#include <QFrame>
#include <QPointer>
#include <memory>
#include <vector>

class QLineEdit;
class QScrollBar;
class QSplitter;
class QToolButton;

namespace zq {

class TSheetTabSet;

// A panel without bevels; every sub-panel of the workbook is one.
class TCustomPanelEx : public QFrame
{
    Q_OBJECT
public:
    explicit TCustomPanelEx(QWidget *parent = nullptr);
};

class TDesignSpred : public TCustomPanelEx
{
    Q_OBJECT
public:
    explicit TDesignSpred(QWidget *parent = nullptr);
    ~TDesignSpred() override;

    TDesignGrid *WorkGrid() const { return m_workGrid; }
    TDesignGrid *FootGrid() const { return m_footGrid; }
    // The grid that last received a click or a selection change.
    TDesignGrid *ActiveGrid() const { return m_activeGrid; }
    TSheetTabSet *TabSheet() const { return m_tabSheet; }
    QScrollBar *ScrollHorizontal() const { return m_scrollHorizontal; }
    QScrollBar *ScrollVertical() const { return m_scrollVertical; }
    QToolButton *ScrollLeft() const { return m_scrollLeft; }
    QToolButton *ScrollRight() const { return m_scrollRight; }
    QWidget *TabPanel() const { return m_tabPanel; }
    QWidget *BottomBar() const { return m_bottomBar; }
    QWidget *BarPanel() const { return m_barPanel; }
    QWidget *ScrollButtonPanel() const { return m_btnPanel; }
    QSplitter *Splitter() const { return m_splitter; }

    // Re-lays out both grids; Flags as TDesignGrid::UpdateLayout (7 all, 4 sizes only).
    void UpdateGrids(int flags);
    void Recalculate();
    void Clear();
    void NewSheet(const QString &name, int reportMode, int colCount, int rowCount, int fixedCols,
                  int fixedRows, int subtotalRows, int totalRows);
    void SetPaletteColor(int index, int32_t color, const QString &name);
    void SetInputMode(bool headerInput, bool memoInput);
    void SetSheetIndex(int index);
    int GetSheetIndex() const;
    QString GetSheetName() const;
    void CopyToClipboard();
    // True when cells were cleared.
    bool CutToClipboard();
    // True when something was pasted.
    bool PasteFromClipboard();
    void SelectAll();
    bool InsertSelected();
    bool DeleteSelected(const QString &word);
    void RebuildTabs();
    void SyncTabs();
    void ResetDesignRows();
    void RefocusGrid();
    // Objects editors attached to columns or rows removed by DeleteSelected; the editor takes
    // them out (whatever it leaves goes with the panel).
    std::vector<std::unique_ptr<TListAttachment>> &DeletedCols() { return m_deletedCols; }
    std::vector<std::unique_ptr<TListAttachment>> &DeletedRows() { return m_deletedRows; }

    // Properties.
    bool DesignMode() const { return m_workGrid->GetDesignMode(); }
    void SetDesignMode(bool value);
    bool LnksMode() const { return m_workGrid->GetLnksMode(); }
    void SetLnksMode(bool value);
    bool ColsNoBarVisible() const;
    void SetColsNoBarVisible(bool value);
    bool RowsNoBarVisible() const;
    void SetRowsNoBarVisible(bool value);
    bool TabSheetVisible() const { return m_tabSheetVisible; }
    void SetTabSheetVisible(bool value);
    TScrollStyle ScrollStyle() const { return m_scrollStyle; }
    void SetScrollStyle(TScrollStyle value);
    bool ScrollBtnVisible() const { return m_scrollBtnVisible; }
    void SetScrollBtnVisible(bool value);

    // Handlers of the sub-controls (also driven directly).
    void WorkGridTopLeftChanged(TDesignGrid *sender);
    void WorkGridSelectionChange(TDesignGrid *sender);
    void WorkGridSetEditText(TDesignGrid *sender, int col, int row, const QString &value);
    void WorkGridMouseDown(TDesignGrid *sender, Qt::MouseButton button, TShiftState shift, int x,
                           int y);
    void WorkGridMouseUp(TDesignGrid *sender, Qt::MouseButton button, TShiftState shift, int x,
                         int y);
    void WorkGridMouseWheel(bool down, TShiftState shift, bool &handled);
    void FootGridDblClick();
    void ScrollHorizontalChange();
    void ScrollVerticalChange();
    void ScrollLeftClick();
    void ScrollRightClick();
    void TabSheetClick();
    void TabSheetDrawTab();
    void TabSheetChange(int newTab, bool &allowChange);
    // The foot grid's largest height for a grid panel of NewHeight pixels.
    int FootHeightLimit(int newHeight) const;
    void SplitterMoved();

Q_SIGNALS:
    void OnTopLeftChanged(zq::TDesignGrid *sender);
    void OnSelectionChange(zq::TDesignGrid *sender);
    void OnKeyDown(zq::TDesignGrid *sender, int &key, zq::TShiftState shift);
    void OnKeyPress(zq::TDesignGrid *sender, QChar &key);
    void OnMouseUp(zq::TDesignGrid *sender, Qt::MouseButton button, zq::TShiftState shift, int x,
                   int y);
    void OnMouseDown(zq::TDesignGrid *sender, Qt::MouseButton button, zq::TShiftState shift, int x,
                     int y);
    void OnMouseMove(zq::TDesignGrid *sender, zq::TShiftState shift, int x, int y);
    void OnTabChange(zq::TDesignSpred *sender, int newTab, bool &allowChange);
    void OnTabChangeAfter(zq::TDesignSpred *sender);
    void OnSetEditText(zq::TDesignGrid *sender, int col, int row, const QString &value,
                       bool &returnNext);
    void OnDrawCell(zq::TDesignGrid *sender, QPainter *painter, int col, int row, const QRect &rect,
                    zq::TGridDrawState state);
    void OnSetColor(zq::TDesignGrid *sender, int col, int row, QColor &color,
                    zq::TColorState state);
    void OnResize(zq::TDesignSpred *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void WireGrid(TDesignGrid *grid);
    void DoResize();
    void ShowTabs(bool visible);
    void SetActive(TDesignGrid *grid);
    // Stores what the active grid's editor or hosted control holds.
    void StorePendingEdit();
    void FitFootGrid();
    int FootGridWantedHeight() const;
    int WorkGridKeepHeight() const;
    // Visible scrollable columns (rows) from the first visible one of the work grid.
    int VisibleCols() const;
    int VisibleRows() const;
    void ClearAllSelections();
    int InsertCopiedRows(TSheet *work);
    void RepaintGrids();

    std::vector<std::unique_ptr<TListAttachment>> m_deletedCols;
    std::vector<std::unique_ptr<TListAttachment>> m_deletedRows;
    TScrollStyle m_scrollStyle = ssBoth;
    bool m_scrollBtnVisible = true;
    bool m_tabSheetVisible = true;
    int m_tabAreaWidth = 420;
    int m_lastFirstIndex = 0;
    int m_acceptedTop = 0; // the last accepted position of the vertical bar
    int m_syncing = 0;

    QWidget *m_mainPanel = nullptr;
    QWidget *m_hiddenBottom = nullptr;
    QWidget *m_pnlGrid = nullptr;
    QWidget *m_workPanel = nullptr;
    QSplitter *m_splitter = nullptr;
    QScrollBar *m_scrollVertical = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_btnPanel = nullptr;
    QToolButton *m_scrollLeft = nullptr;
    QToolButton *m_scrollRight = nullptr;
    QWidget *m_tabPanel = nullptr;
    TSheetTabSet *m_tabSheet = nullptr;
    QWidget *m_barPanel = nullptr;
    QScrollBar *m_scrollHorizontal = nullptr;
    QLineEdit *m_focusEdit = nullptr;
    TDesignGrid *m_workGrid = nullptr;
    TDesignGrid *m_footGrid = nullptr;
    TDesignGrid *m_activeGrid = nullptr;
};

} // namespace zq
