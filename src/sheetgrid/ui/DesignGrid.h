#pragma once
// The spreadsheet control: a control grid that owns a book and shows its current sheet, drawing
// every cell from the model and editing it through the sheet's own operations.
#include "controls/ui/CtrlGrid.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetEvents.h"
#include "sheetgrid/ui/BorderLines.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class QComboBox;
class QLabel;

namespace zq {

class TCheckBoxCell;
class TMemoControl;

enum TViewModeNo : uint8_t { noIsBasic, noIsFixedSub, noIsNone };
enum TPaperOrnt : uint8_t { Landscape, Portrait };
enum TPaperSize : uint8_t { A3, A4 };
enum TEnterCursor : uint8_t { CursorDown = 0, CursorRight = 1, CursorDownOnly = 2, CursorNone = 3 };
enum TColorState : uint8_t { sFontColor, sBackColor };

// The fixed colours the grid draws with (the Windows system colours of the sheets).
namespace GridColors {
inline const QColor Window{255, 255, 255};
inline const QColor WindowText{0, 0, 0};
inline const QColor BtnFace{240, 240, 240};
inline const QColor BtnHighlight{255, 255, 255};
inline const QColor InfoBk{255, 255, 225};
inline const QColor ActiveCaption{153, 180, 209};
inline const QColor Navy{0, 0, 128};
} // namespace GridColors

// The selection colour of a background: the window colour becomes the active caption colour at
// lightness 230, any other colour is darkened to 80 %.
QColor SelectionColor(const QColor &back);
// Each of red, green and blue times 0.8, rounded.
QColor Darken80(const QColor &color);
// A palette entry (red in the low byte) as a colour.
QColor PaletteColor(int32_t bgr);

class TDesignGrid : public TCtrlGrid, private ISheetObserver
{
    Q_OBJECT
public:
    explicit TDesignGrid(QWidget *parent = nullptr);
    ~TDesignGrid() override;

    TBook *Book() const { return m_book.get(); }
    TSheet *Sheet() const { return m_book->CurrentSheet(); }

    // Properties.
    TViewModeNo ViewModeColsNo() const { return m_viewModeColsNo; }
    void SetViewModeColsNo(TViewModeNo value);
    TViewModeNo ViewModeRowsNo() const { return m_viewModeRowsNo; }
    void SetViewModeRowsNo(TViewModeNo value);
    int8_t AReportMode() const { return int8_t(Sheet()->ReportForm); }
    void SetAReportMode(int8_t value) { Sheet()->ReportForm = uint8_t(value); }
    TSheetOptions ASheetOptions() const { return Sheet()->Options; }
    void SetASheetOptions(TSheetOptions value) { Sheet()->Options = value; }
    TPaperOrnt APaperOrnt() const;
    void SetAPaperOrnt(int value);
    TPaperSize APaperSize() const;
    void SetAPaperSize(int value);
    int16_t APaperZoom() const { return Sheet()->Zoom; }
    void SetAPaperZoom(int16_t value) { Sheet()->Zoom = value; }
    TEnterCursor AEnterCursor() const;
    void SetAEnterCursor(int value);
    int32_t ARepeatStt() const { return Sheet()->RepeatStart; }
    void SetARepeatStt(int32_t value) { Sheet()->RepeatStart = value; }
    int32_t ARepeatEnd() const { return Sheet()->RepeatEnd; }
    void SetARepeatEnd(int32_t value) { Sheet()->RepeatEnd = value; }
    int8_t ARepeatCnt() const { return int8_t(Sheet()->RepeatCount); }
    void SetARepeatCnt(int8_t value) { Sheet()->RepeatCount = uint8_t(value); }
    bool AXlsDivMode() const { return Sheet()->XlsDivMode != 0; }
    void SetAXlsDivMode(bool value) { Sheet()->XlsDivMode = value; }
    bool AAutoCalcSheet() const { return Sheet()->AutoCalc != 0; }
    void SetAAutoCalcSheet(bool value) { Sheet()->AutoCalc = value; }
    TFigList *APictures() const { return Sheet()->GetFigList(); }
    int8_t AOrderPage() const { return int8_t(Sheet()->PageOrder); }
    void SetAOrderPage(int8_t value) { Sheet()->PageOrder = uint8_t(value); }
    Extended ADefaultColWidth() const { return Sheet()->DefColWidth; }
    void SetADefaultColWidth(Extended value) { Sheet()->DefColWidth = value; }
    Extended ADefaultRowHeight() const { return Sheet()->DefRowHeight; }
    void SetADefaultRowHeight(Extended value);
    bool ASelectAll() const { return m_selectAll; }
    void SetASelectAll(bool value) { m_selectAll = value; }

    // Construction and lay-out. Flags: 1 counts and fixed area, 2 edit area, options and font,
    // 4 sizes.
    void UpdateLayout(int flags);

    // Current cell.
    void GotoCell(int col, int row);
    void PlaceCellControl();
    bool ReselectCell();
    void CommitEdit();
    // The in-place editor (or the memo editor over the cell) holds a text the cell does not
    // have yet: typed and not entered.
    bool HasPendingEdit() const;
    // Stores such a text as Enter would, without moving; true when there was one.
    bool CommitPendingEdit();

    // The sheet's one selection method, aimed at a target; valid until the next call.
    TSelectionMethod *GetRangeMethod(int col, int row, int col2, int row2);
    TSelectionMethod *GetCellMethod(int col, int row);
    TSelectionMethod *GetColMethod(int col);
    TSelectionMethod *GetRowMethod(int row);

    // Sheet structure (no re-lay-out: callers follow with UpdateLayout).
    int GetColCount() const { return Sheet()->GetColCount(); }
    void SetColCount(int n) { Sheet()->SetColCount(n); }
    int GetRowCount() const { return Sheet()->GetRowCount(); }
    void SetRowCount(int n) { Sheet()->SetRowCount(n); }
    int GetFixedCols() const { return Sheet()->GetFixedCols(); }
    void SetFixedCols(int n) { Sheet()->SetFixedCols(n); }
    int GetFixedRows() const { return Sheet()->GetFixedRows(); }
    void SetFixedRows(int n) { Sheet()->SetFixedRows(n); }
    void InsertRow(int row, bool keepData) { Sheet()->InsertRow(row, keepData); }
    void InsertCol(int col, bool keepData) { Sheet()->InsertCol(col, keepData); }
    void DeleteRow(int row, bool force) { Sheet()->DeleteRow(row, force); }
    void FreeRowObjects() { Sheet()->Clear(); }
    void UpdateFootTotals() { Sheet()->UpdateFootTotals(); }

    // Selections of the book, bound to the current sheet.
    TGridSelection *GetSelectedCols() { return Sheet()->GetSelectedCols(); }
    TGridSelection *GetSelectedRows() { return Sheet()->GetSelectedRows(); }
    TGridSelection *GetCopiedCols() { return Sheet()->GetCopiedCols(); }
    TGridSelection *GetCopiedRows() { return Sheet()->GetCopiedRows(); }
    bool HasSelectedCols() const { return Sheet()->HasSelectedCols(); }
    bool HasSelectedRows() const { return Sheet()->HasSelectedRows(); }
    bool HasCopiedRows() const { return Sheet()->HasCopiedRows(); }

    // Sheet data and settings.
    bool GetDesignMode() const { return m_book->DesignMode != 0; }
    void SetDesignMode(bool value) { m_book->DesignMode = value; }
    bool GetReadOnly() const { return Sheet()->ReadOnly != 0; }
    void SetReadOnly(bool value) { Sheet()->ReadOnly = value; }
    bool GetLnksMode() const { return Sheet()->LinkMode != 0; }
    void SetLnksMode(bool value) { Sheet()->LinkMode = value; }
    TColorPalette *GetColorPalette() { return m_book->GetPalette(); }
    void SetPaletteColor(int index, int32_t color, const QString &name);
    TFontObj &GetDefFont() { return m_book->GetDefFont(); }
    TMarumeList *GetMarumeList() { return Sheet()->GetMarumeList(); }
    TMarumeObj *GetMarume(int index) { return Sheet()->GetMarume(index); }
    TLnkCellList *GetLnkCellList() { return Sheet()->GetLnkCellList(); }
    void SetLinkViewList(TLnkCellList *list);
    TSheetHead *GetSheetHead() const { return Sheet()->HeadRecord; }
    void SetSheetHead(TSheetHead *head) { Sheet()->HeadRecord = head; }
    QString GetBaseLayout() const { return Sheet()->EditorText; }
    void SetBaseLayout(const QString &text) { Sheet()->EditorText = text; }
    void SetLsTyp(int32_t kind) { Sheet()->EditorInt2 = kind; }
    TGridRect GetPrintArea() const { return Sheet()->PrintArea; }
    void SetPrintArea(const TGridRect &rect);
    QComboBox *GetDropList() const { return m_dropList; }
    void UpdateCheckBoxes();
    void SetCellControl(int col, int row, QWidget *control);

    // The sheet's events (the editor that owns the sheet).
    void SetSheetEvents(ISheetEvents *events) { Sheet()->SetEvents(events); }

    // Flags the workbook panel and the sheet editor use.
    bool ActiveGrid() const { return m_activeGrid; }
    void SetActiveGrid(bool value);
    bool SizeChangedFlag() const { return m_sizeChanged; }
    void SetSizeChangedFlag(bool value) { m_sizeChanged = value; }
    bool ReturnNext() const { return m_returnNext; }
    void SetReturnNext(bool value) { m_returnNext = value; }
    // The grid state as it stood when the current mouse release began (gsNormal otherwise).
    TGridState MouseUpState() const { return m_mouseUpState; }
    TGridCoord MouseAnchor() const { return m_mouseAnchor; }
    QString EditText() const { return m_editText; }
    TMemoControl *MemoEditor() const { return m_memo; }
    TCheckBoxCell *CheckBox() const { return m_checkBox; }
    QLabel *SizeHint() const { return m_hint; }
    // The size display while a column (row) is sized to Size pixels; hidden below 2 pixels.
    void ShowSizeHintFor(bool column, int size);
    static QString SizeHintText(bool column, int pixels);
    int DropItemHeight() const { return m_dropItemHeight; }

    // Drawing services other windows use on the grid.
    QColor GetCellBackColor(int col, int row);
    // The text the grid draws in a cell for its value (Index 0) or memo (1) line: the sum
    // caption in design mode, nothing where the cell shows no contents.
    QString PaintedText(int col, int row, int index = 0);
    void DrawCellText(QPainter &painter, int col, int row, int col2, int row2, bool fill,
                      int align);
    void DrawCellGraphic(QPainter &painter, int col, int row, const QImage &graphic);
    static void DrawTextLinesTop(QPainter &painter, const QRect &rect, const QString &text,
                                 int format);
    static void DrawTextLinesBottom(QPainter &painter, const QRect &rect, const QString &text,
                                    int format);
    static void DrawTextLinesCentre(QPainter &painter, const QRect &rect, const QString &text,
                                    int format);

    // Text copy, cut, clear and paste through the system clipboard, and the whole-row and
    // whole-column cut, copy and paste. GetRangeText with ClearWith stores it (blanks trimmed)
    // into every cell of Rect whose current value may change and tells whether one changed.
    bool GetRangeText(const TGridRect &rect, QString &text, const QString *clearWith = nullptr);
    // Writes clipboard text from Rect's top-left cell on; true when a cell changed.
    bool PasteText(const TGridRect &rect, const QString &text);
    bool ClearSelection();
    bool CutToClipboard();
    void CopyToClipboard();
    // True only when something was pasted.
    bool PasteFromClipboard();
    // The foot grid's side of a whole-column paste of its work grid: the same columns, empty.
    bool PasteFootCols(int col);

    // Drives the grid's own key handling (the sheet editor repeats keys through it).
    void DoKeyDown(int &key, TShiftState shift) { KeyDown(key, shift); }

Q_SIGNALS:
    void OnEditLimit(zq::TDesignGrid *sender, int col, int row, int &limit);
    void OnSelectionChange(zq::TDesignGrid *sender);
    void OnGridChange(zq::TDesignGrid *sender);
    void OnKeyDownToReturn(zq::TDesignGrid *sender, int col, int row);
    void OnSetColor(zq::TDesignGrid *sender, int col, int row, QColor &color,
                    zq::TColorState state);

protected:
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                  TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    int GetEditLimit() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(int &key, TShiftState shift) override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void FocusLookChanged() override;
    TInplaceEdit *CreateEditor() override;
    bool focusNextPrevChild(bool next) override;

private:
    // What the cell drawing works out for the merged area of a cell.
    struct TCellLook;
    enum TMoveKind { mkNone, mkLeft, mkUp, mkRight, mkDown, mkDownWrap, mkRightWrap, mkDownOnly };

    void SheetChanged(const TSheetChange &change) override;
    void InvalidateCells(const TGridRect &area);
    bool IsEditableCell(int col, int row);
    int MergeLeftCol(int col, int row);
    TGridRect MergeRect(int col, int row);
    bool TableForm() const { return Sheet()->ReportForm == 0; }
    bool HeaderInput() const { return Sheet()->HeaderInput != 0; }
    bool MemoMode() const { return Sheet()->MemoMode != 0; }
    int ColPixels(int col, bool showHidden) const;
    int RowPixels(int row, bool showHidden) const;
    void FlushPending();

    // Drawing steps.
    void DrawHeaderCell(QPainter &painter, int col, int row, const QRect &rect);
    void DrawButton(QPainter &painter, const QRect &rect, bool sunken, bool top, bool bottom,
                    bool left, bool right);
    void DrawDataCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state);
    void ChooseColors(TCellLook &look, int col, int row);
    void CollectBorders(const TCellLook &look, int col, int row, const QRect &rect);
    void CollectMarks(int col, int row, const QRect &rect);
    void DrawContent(QPainter &painter, const TCellLook &look, const QRect &rect);
    void DrawOverflow(QPainter &painter, int col, int row, const QRect &rect);
    // Draws into Rect what of column C's text (its cell X across) runs over into it; true when
    // the cell holds text, which ends the search on that side.
    bool DrawSpill(QPainter &painter, int c, int row, int x, const QRect &rect, bool fromLeft);
    void DrawValueText(QPainter &painter, const TCellLook &look, const QRect &area, int index);
    QString ShownText(const TCellLook &look, int index) const;
    QString SumCaption(const TCellObj *cell) const;
    void DrawMemoScrollMark(QPainter &painter, const TCellLook &look, const QRect &rect);
    void CollectCursorFrame(QPainter &painter, const TCellLook &look, int col, int row,
                            const QRect &rect);
    QRect AreaRect(const TGridRect &area, int col, int row, const QRect &rect) const;
    bool InSelectedLines(int col, int row);
    bool InCopiedLines(int col, int row);
    bool WholeLinesSelected() const;
    bool ShowsCursorFrame() const;

    // Clipboard steps.
    // What a text paste left out, told in one message.
    struct TPasteReport
    {
        QStringList Unreadable; // "B3「abc」"
        int RowsBeyond = 0;
        int ColsBeyond = 0;
        void Show() const;
    };
    bool ReadEnteredField(const TCellObj &cell, bool asValue, QString &field) const;
    enum class TFocusRoute { None, Other, Editor, Grid };
    TFocusRoute RouteFocus() const;
    bool CutOrCopy(bool cut);
    bool PasteCells();
    bool PasteLines();
    void PutOnClipboard(const QString &text, bool withBlock);
    bool ClipboardHoldsOwnBlock() const;
    void CollapseAfterLines();

    // Keys and mouse.
    bool MoveOnce(int &key, TShiftState shift, const TGridCoord &origin);
    bool StepTarget(TMoveKind kind, int &col, int &row, bool &appended);
    bool Reachable(TMoveKind kind, int col, int row, int &fallbackCol);
    bool MustStepOver(bool enter, int col, int row);
    bool EnterableCell(int col, int row);
    bool AutoAppendRow();
    bool EditorShown() const;
    void EnterTypedText(bool move);
    void SelectLinesByKey(int key, TShiftState shift);
    void ExtendByKey(int key);
    bool HeaderPress(int col, int row, TShiftState shift);
    void UpdateSizingOptions(int x, int y);
    void StartSizing(int x, int y);
    void ApplyResize(bool cols, int index, int x);
    void ShowSizeHint();
    void InstallDropDelegate();
    void DropListExit();
    void CheckBoxClick();

    std::unique_ptr<TBook> m_book;
    bool m_constructing = true;
    TGridState m_mouseUpState = gsNormal;
    int m_mouseUps = 0; // button releases seen, to tell one that came during a press
    QLabel *m_hint = nullptr;
    bool m_activeGrid = false;
    bool m_mergedCursor = false;
    bool m_framed = false; // the cursor frame showed when the focus last moved
    TViewModeNo m_viewModeColsNo = noIsBasic;
    TViewModeNo m_viewModeRowsNo = noIsBasic;
    QString m_editText;
    TBorderSegments m_segments;
    TGridCoord m_mouseAnchor{0, 0};
    TMemoControl *m_memo = nullptr;
    QComboBox *m_dropList = nullptr;
    TCheckBoxCell *m_checkBox = nullptr;
    bool m_selectAll = true;
    bool m_sizeChanged = false;
    bool m_returnNext = true;
    QString m_fixedSubCaption;
    int m_sizingIndex = -1;
    int m_sizingStart = 0;
    int m_layingOut = 0;
    bool m_selfNotify = false;
    int m_dropItemHeight = 16;
    std::vector<TGridRect> m_pending; // changed cells not yet repainted
    TGridCoord m_placed{0, 0};        // the cell recorded by the last PlaceCellControl
    quint64 m_blockSerial = 0;        // marks the clipboard copy the book's block sheet holds
};

} // namespace zq
