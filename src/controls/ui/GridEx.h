#pragma once
// The core of the grid family: geometry, current cell and anchor, selection, scrolling, keys,
// mouse, sizing and moving of rows and columns, and the in-place editor.
#include "controls/GridCellStore.h"
#include "foundation/LibList.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFlags>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace zq {

// A cell by column (X) and row (Y).
struct TGridCoord
{
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TGridCoord &) const = default;
};

enum TGridOption : uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)

enum TGridDrawStateFlag : uint32_t {
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdFixed = 1u << 2,
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

// Keys and buttons held with a key or mouse event; ssDouble marks the second press of a double
// click.
enum TShiftFlag : uint32_t {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
Q_DECLARE_FLAGS(TShiftState, TShiftFlag)

enum TGridState : uint8_t {
    gsNormal,
    gsSelecting,
    gsRowSizing,
    gsColSizing,
    gsRowMoving,
    gsColMoving
};
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomGridEx;

// The layout of one axis (Horz: columns, Vert: rows) as it stands.
struct TGridAxisDrawInfo
{
    int EffectiveLineWidth = 0;  // grid-line width, 0 when the axis draws no lines
    int FixedBoundary = 0;       // pixel end of the fixed cells
    int GridBoundary = 0;        // pixel end of the drawn cells (at most GridExtent)
    int GridExtent = 0;          // client size
    int LastFullVisibleCell = 0; // last scrollable cell shown whole
    int FullVisBoundary = 0;     // pixel end of that cell
    int FixedCellCount = 0;
    int FirstGridCell = 0; // first scrollable cell shown (LeftCol, TopRow)
    int GridCellCount = 0;
    const TCustomGridEx *Grid = nullptr;
    bool Horizontal = true;
    // The size of a cell of this axis (column width or row height).
    int GetExtent(int index) const;
};

struct TGridDrawInfo
{
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

class TInplaceEdit;

// The grid core. Everything below holds for every grid of the family; the numbers are 0-based
// column and row indexes.
//
// Fixed area. The first FixedCols columns and FixedRows rows never scroll; they are drawn in
// FixedColor with a raised edge and hold titles. FixedCols (FixedRows) must stay below ColCount
// (RowCount): a larger value raises "固定列の数は列数より小さくなければなりません"
// ("固定行の数は行数より 小さくなければなりません"), a negative one "グリッドインデックス
// が範囲を超えています". Lowering ColCount (RowCount) to the fixed count or below first lowers the
// fixed count to the new count minus 1; counts below 1 become 1. Changing a fixed count puts the
// top-left cell, the current cell and the anchor back at (FixedCols, FixedRows) and repaints.
//
// Edit area. EditCols and EditRows name the first column and row the current cell may occupy by
// keyboard or mouse (0 = every one); they start at 1 and need not agree with the fixed counts: the
// cursor may enter header cells (edit area starting inside the fixed area) or be kept out of
// leading scrollable cells. A value not below the count is stored as 0; a negative one raises the
// index error. Setting FixedCols while EditCols is 0 gives EditCols the same value.
//
// Current cell, anchor and selection. The selection is the rectangle spanned by the current cell
// (Col, Row) and the anchor. Every move of the current cell is first offered to SelectCell (which
// may refuse it); a plain move collapses the selection (the anchor follows); with goRangeSelect a
// move that keeps the anchor extends it. With goRowSelect the selection spans whole rows (anchor in
// the last column, current cell in the first scrollable one). Setting Col or Row outside the grid
// raises the index error; a successful move scrolls the cell into view, moves the editor and
// fires OnClick. A cell left of FixedCols (above FixedRows) brings LeftCol (TopRow) back to the
// first scrollable column (row); a cell beyond the last fully visible one is brought to the far
// edge. The selection is drawn in the highlight colour, the current cell of a focused grid with a
// dotted focus frame instead.
//
// Keyboard. Arrows move one cell; Page Up/Down move and scroll by the rows fully visible; Home
// and End go to the first scrollable and the last column; with Ctrl: Up/Down scroll one row
// without moving, Left/Right scroll and move by a page of columns, Page Up/Down go to the top or
// bottom visible row, Home/End to the first and the last cell. Page Up never takes the cursor
// above FixedRows. The target is then clamped to EditCols..ColCount-1 and EditRows..RowCount-1
// (the upper bound wins when they cross); Shift keeps the anchor. With goTabs, Tab and Shift+Tab
// walk the cells row by row, wrapping at the fixed area, over columns whose TabStops is set. F2
// and Enter open the editor; Enter in it closes it. OnKeyDown sees every key first and may
// swallow it (Key := 0).
//
// Mouse. A press hides the editor (storing its text) and takes the focus. Over a column (row)
// border within the fixed rows (columns) it starts sizing with goColSizing (goRowSizing): a
// line follows the pointer and the release sets the size (more than 1 pixel). In the edit area:
// a press on the current cell opens the editor (goEditing); with the editor open the press moves
// there; with goRangeSelect a Shift+press moves the anchor and starts range selection, dragging
// then extending it; any other press moves the current cell and collapses the selection. Presses
// never fire OnClick; releasing after range selection does. With goRowMoving a press on column 0
// of a scrollable row starts moving that row, with goColMoving a press on a fixed row of a
// scrollable column moves the column: a bar marks the drop place and the release moves the
// data and sizes (OnRowMoved, OnColumnMoved). Outside the edit area nothing else happens. The
// second press of a double click only fires OnDblClick. The wheel moves the current row.
//
// Scrolling. The scroll bars count cells, not pixels: their value is TopRow - FixedRows and
// LeftCol - FixedCols, the largest top-left cell being the one that shows the last cells whole.
// With goThumbTracking the grid follows the thumb while it is dragged, else on release. While the
// pointer is held past an edge during range selection or moving, a 60 ms timer scrolls by one cell.
//
// In-place editor. A line edit laid over the current cell; it is shown only with goEditing
// (without goRowSelect) while editor mode is on and the grid (or the editor) holds the focus, or
// always with goAlwaysShowEditor. It opens with the cell's edit text (GetEditText) selected, its
// mask (GetEditMask) and length limit (GetEditLimit; 0 = none); every user change and the close
// go to SetEditText. Typing a character on the grid opens it with that character, an input-method
// composition opens it with the composed text (the grid keeps the focus until the first
// composition is committed, so the composition is not broken off). In the editor Up, Down, Page
// Up/Down, Esc and Tab and Ctrl+Left/Right/Home/End go to the grid's keys; with
// goAlwaysShowEditor Left/Right/Home/End leave the text at its edges. Esc does not undo an edit.
// Moving the current cell closes the editor unless goAlwaysShowEditor is set.
class TCustomGridEx : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TCustomGridEx(QWidget *parent = nullptr);
    ~TCustomGridEx() override;

    int ColCount() const { return m_colCount; }
    void SetColCount(int value);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int value);
    int EditCols() const { return m_editCols; }
    void SetEditCols(int value);
    int EditRows() const { return m_editRows; }
    void SetEditRows(int value);

    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int value);
    bool TabStops(int index) const;
    void SetTabStops(int index, bool value);

    int Col() const { return m_current.X; }
    void SetCol(int value);
    int Row() const { return m_current.Y; }
    void SetRow(int value);
    int LeftCol() const { return m_topLeft.X; }
    void SetLeftCol(int value);
    int TopRow() const { return m_topLeft.Y; }
    void SetTopRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect &value);

    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool value);
    QColor Color() const;
    void SetColor(const QColor &value);
    QColor FixedColor() const;
    void SetFixedColor(const QColor &value);

    bool EditorMode() const { return m_editorMode; }
    void SetEditorMode(bool value);
    void ShowEditor();
    void HideEditor();
    // The editor, once made; nil before the first time it was needed.
    TInplaceEdit *InplaceEditor() const { return m_inplaceEdit; }

    // Client rectangle of a cell (viewport coordinates); all zero when it is not visible.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; X and Y are -1 when either lies outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    void CalcDrawInfo(TGridDrawInfo &drawInfo) const;
    int GridWidth() const;
    int GridHeight() const;
    int VisibleColCount() const;
    int VisibleRowCount() const;

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();
    // Extends the selection to NewAnchor (goRangeSelect), else moves the current cell there.
    void MoveAnchor(const TGridCoord &newAnchor);
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    // Removes one column (row): it moves to the end and the count drops by one. A column that
    // does not exist raises "削除する行または列が多すぎます".
    void DeleteColumn(int col);
    void DeleteRow(int row);
    TGridState GridState() const { return m_gridState; }

    // Paints the visible cells into Painter as the viewport shows them.
    void PaintCells(QPainter &painter, const QRect &clip);
    // While a composition started on the grid waits for its commit the editor answers; else the
    // current cell is where the input method's window goes.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void OnClick();
    void OnDblClick();
    void OnEnter();
    void OnExit();
    // Key may be set to 0 to swallow the key.
    void OnKeyDown(int &key, zq::TShiftState shift);
    // Key may be set to a null character to swallow it.
    void OnKeyPress(QChar &key);
    void OnKeyUp(int &key, zq::TShiftState shift);
    void OnMouseDown(Qt::MouseButton button, zq::TShiftState shift, int x, int y);
    void OnMouseMove(zq::TShiftState shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, zq::TShiftState shift, int x, int y);
    void OnMouseWheelDown(zq::TShiftState shift, const QPoint &pos, bool &handled);
    void OnMouseWheelUp(zq::TShiftState shift, const QPoint &pos, bool &handled);

protected:
    // Draws one cell; the painter holds the brush (background) and pen (text colour) chosen.
    virtual void DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                          TGridDrawState state) = 0;
    virtual bool SelectCell(int col, int row);
    virtual bool CanEditShow() const;
    virtual TInplaceEdit *CreateEditor();
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &value);
    virtual int GetEditLimit();
    virtual QString GetEditMask(int col, int row);
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void KeyDown(int &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(int &key, TShiftState shift);
    virtual void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Click();
    virtual void DblClick();

    // Moves the current cell (offered to SelectCell first), then updates the editor and fires
    // OnClick.
    void FocusCell(int col, int row, bool moveAnchor);
    void MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void ClampInView(const TGridCoord &coord);
    TGridCoord CalcMaxTopLeft(const TGridCoord &coord, const TGridDrawInfo &drawInfo) const;
    TGridCoord CalcCoordFromPoint(int x, int y, const TGridDrawInfo &drawInfo) const;
    void MoveTopLeft(int left, int top);
    // Shows, moves or hides the editor as editor mode and the current cell ask.
    void UpdateEdit();
    // Re-reads the editor's text when it is open on the cell.
    void InvalidateEditor(int col, int row);
    // The grid or its editor holds the focus of its window.
    bool IsActiveControl() const;
    bool HasWindow() const;
    // Invalidates the cells of a block (only the visible part).
    void InvalidateRect(const TGridRect &rect);
    // The focus came or went: repaints what shows it (the selection and the current cell).
    virtual void FocusLookChanged();
    // While DrawCell runs: the colour the grid filled the cell with; invalid when it did not.
    QColor CellFill() const { return m_cellFill; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TInplaceEdit;
    friend struct TGridAxisDrawInfo;

    void Initialize();
    void SetFixedCount(int &fixed, int &edit, int count, int value, const QString &tooBig);
    void SetEditCount(int &edit, int count, int value);
    bool SetExtent(std::vector<int> &table, int count, int defaultSize, int index, int value);
    void MoveLine(bool columns, int fromIndex, int toIndex);
    void ChangeSize(int newColCount, int newRowCount);
    void UpdateScrollRange();
    void UpdateScrollPos();
    void TopLeftMoved(const TGridCoord &oldTopLeft);
    void SelectionMoved(const TGridRect &oldSel);
    void HideEdit();
    void UpdateEditor();
    void UpdateText();
    void ShowEditorChar(QChar ch);
    void TimedScroll(bool left, bool right, bool up, bool down);
    void OnTimer();
    void MoveAndScroll(int mouse, int cellHit, TGridDrawInfo &drawInfo, bool horizontal);
    void CalcSizingState(int x, int y, TGridState &state, int &index, int &sizingPos,
                         int &sizingOfs, const TGridDrawInfo &drawInfo) const;
    int ResizeLine(const TGridAxisDrawInfo &axis) const;
    QRect BoxRect(const TGridRect &rect, bool includeLine) const;
    void DrawArea(QPainter &painter, const TGridDrawInfo &drawInfo, const QRect &clip, int col,
                  int row, const QRect &area, bool horzLines, bool vertLines,
                  const QColor &lineColor, const QColor &color, TGridDrawState include);
    void DrawCellFrame(QPainter &painter, const TGridDrawInfo &drawInfo, int col, int row,
                       const QRect &where, TGridDrawState state);
    void DrawMarks(QPainter &painter, const TGridDrawInfo &drawInfo);
    void FocusChanged(QWidget *old, QWidget *now);
    void CommitComposition(QInputMethodEvent *event);
    static TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
    static QChar CharOf(const QKeyEvent *event);

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_editCols = 1;
    int m_editRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    std::vector<int> m_colWidths;  // empty until a column gets its own width
    std::vector<int> m_rowHeights; // empty until a row gets its own height
    std::vector<uint8_t> m_tabStops;
    TGridCoord m_topLeft{1, 1};
    TGridCoord m_current{1, 1};
    TGridCoord m_anchor{1, 1};
    TGridOptions m_options;
    TScrollStyle m_scrollBars = ssBoth;
    bool m_defaultDrawing = true;
    QColor m_color;
    QColor m_fixedColor;

    bool m_editorMode = false;
    TInplaceEdit *m_inplaceEdit = nullptr;
    int m_inplaceCol = -1;
    int m_inplaceRow = -1;
    int m_editUpdate = 0;
    bool m_waitForIMCommit = false;
    QString m_textBeforeIM;
    QColor m_cellFill;
    QFont m_paintFont; // the painter's font while the cells are drawn

    TGridState m_gridState = gsNormal;
    int m_sizingIndex = -1;
    int m_sizingPos = 0;
    int m_sizingOfs = 0;
    int m_moveIndex = -1;
    int m_movePos = -1;
    QTimer m_scrollTimer;
    QPoint m_lastMouse;
    int m_wheelDelta = 0;
    bool m_entered = false;
    int m_scrolling = 0;
};

// The line edit laid over the current cell.
class TInplaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TInplaceEdit(TCustomGridEx *grid);
    TCustomGridEx *Grid() const { return m_grid; }
    // Loads text, mask and length limit of the grid's current cell.
    void UpdateContents();
    void Deselect();
    // Lays the editor over Rect and shows it, or hides it when Rect is empty.
    void Move(const QRect &rect);
    // Hides the editor; the grid takes the focus when the editor held it.
    void Hide();
    // A character typed on the grid that opened the editor: it goes through the grid's key
    // press and then into the text.
    void TypeChar(QChar ch);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Whether Enter, Esc and Tab were swallowed (true) or the character stays.
    bool EditKeyPress(QChar &ch);
    TCustomGridEx *m_grid;
    bool m_loading = false;
};

} // namespace zq

Q_DECLARE_OPERATORS_FOR_FLAGS(zq::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(zq::TGridDrawState)
Q_DECLARE_OPERATORS_FOR_FLAGS(zq::TShiftState)
