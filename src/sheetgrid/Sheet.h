#pragma once
// One sheet of a design book: cells, column and row records, merges, entry and display.
#include "CellObj.h"
#include "FigList.h"
#include "LnkCellList.h"
#include "MarumeList.h"
#include "SheetEvents.h"

#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zq {

class TBook;
class TColorPalette;
class TGridSelection;
class TSelectionMethod;

// One step of a full recalculation: a formula to evaluate, or a cell of a cycle to mark.
struct TRecalcStep
{
    TCellObj *Cell = nullptr;
    bool Cycle = false;
};

// Bits of the sheet's 16-bit option set.
enum TSheetOption : uint16_t {
    tsColsVisible = 1u << 0,
    tsRowsVisible = 1u << 1,
    tsColsSizing = 1u << 2,
    tsRowsSizing = 1u << 3,
    tsColsSelect = 1u << 4,
    tsRowsSelect = 1u << 5,
    tsRangeSelect = 1u << 6,
    tsZeroDisp = 1u << 7,
    tsFixedEdit = 1u << 8,
    tsMultiSelect = 1u << 9,
    tsAutoRowsInsert = 1u << 10,
    tsGridLines = 1u << 11,
    tsSheetVisible = 1u << 12,
    tsMemoProc = 1u << 13,
};
using TSheetOptions = uint16_t;

// The editor's head record of a sheet: one byte per head item (bit 0 shown, bit 1 printed) at
// 4-12 for 設計名, 事業区分, 工事区分, 工種, 種別, 細別, 規格, 名称, 単位; byte 13 the unit-item
// mode.
struct TSheetHead
{
    uint8_t Items[14] = {};
    int32_t PageType = 0;
    int32_t CursorCol = 0;
    int32_t CursorRow = 0;
};

// Flags of TSheet::PasteBlock.
enum TPasteBlockFlag : int {
    pfDropFormulas = 1,
    pfDropValues = 2,
    pfColRecords = 4,
    pfRowRecords = 8,
    pfCells = 16,
    pfFormatOnly = 32
};

// Formula error codes of the cells.
constexpr int32_t ErrCellOver = -999;
constexpr int32_t ErrCellRef = -998;
constexpr int32_t ErrCircular = -997;

// The short text shown in a cell, or the long text shown in a message box, of an error code.
QString CellErrorText(int32_t code, bool longText);

// A number typed into a numeric cell, as its plain decimal text; empty when it is no number.
QString NormalizeNumberEntry(const QString &text);

// Whether an entry is taken as a formula where formulas are parsed: its first character after
// leading blanks is "=".
bool IsFormulaEntry(const QString &text);

class TSheet
{
public:
    explicit TSheet(TBook *book, const QString &name = QString());
    ~TSheet();
    TSheet(const TSheet &) = delete;
    TSheet &operator=(const TSheet &) = delete;

    void Clear();

    // Counts and fixed areas.
    int GetColCount() const { return m_colCount; }
    int GetRowCount() const { return m_rowCount; }
    int GetFixedCols() const { return m_fixedCols; }
    int GetFixedRows() const { return m_fixedRows; }
    void SetColCount(int n);
    void SetRowCount(int n);
    void SetFixedCols(int n);
    void SetFixedRows(int n);
    void SetAllRowHeights(Extended height);
    int FirstDataRow() const { return m_fixedRows + 1; }
    static void LinkFoot(TSheet *work, TSheet *foot);

    // Records and cells; mode 0 existing or default, 1 create, 2 existing or column default,
    // 3 work and foot addressed together (create).
    TListObj *GetColRecord(int col, int mode);
    TListObj *GetRowRecord(int row, int mode);
    TCellObj *GetCell(int col, int row, int mode);
    // The cell at a position inside the sheet, created; nil outside 1..count.
    TCellObj *CellForWrite(int col, int row);
    // The cell stored at a position, or nil.
    TCellObj *StoredCell(int col, int row) const;
    // The stored cell at a position addressed across work and foot, or nil.
    TCellObj *FindCellAcross(int col, int row) const;
    bool IsDefaultCell(const TCellObj *cell) const;
    TListObj *DefColRecord() const { return m_defCol.get(); }
    TListObj *DefRowRecord() const { return m_defRow.get(); }
    // A column's width and a row's height in pixels at 96 DPI without zoom; 0 for a hidden one
    // unless ShowHidden.
    int ColPixels(int col, bool showHidden);
    int RowPixels(int row, bool showHidden);
    TCellObj *DefCell() const { return m_defCell.get(); }
    // The copy sheet shared by all grids: the rows or columns of the last whole-row or
    // whole-column cut or copy; replaced by every such copy.
    static TSheet *GetCopySheet();

    // The selection method aimed at a target.
    TSelectionMethod *GetRangeMethod(int col, int row, int row2, int col2);
    TSelectionMethod *GetColMethod(int col);
    TSelectionMethod *GetRowMethod(int row);
    TSelectionMethod *GetCellMethod(int col, int row);

    // The book's selections, bound to this sheet.
    TGridSelection *GetSelectedCols();
    TGridSelection *GetCopiedCols();
    TGridSelection *GetSelectedRows();
    TGridSelection *GetCopiedRows();
    bool HasSelectedRows() const;
    bool HasSelectedCols() const;
    bool HasCopiedRows() const;
    bool HasCopiedCols() const;

    TColorPalette *GetPalette() const;
    TMarumeList *GetMarumeList() { return &m_marume; }
    TMarumeObj *GetMarume(int index) const { return m_marume.GetItem(index); }
    TLnkCellList *GetLnkCellList() { return &m_links; }
    // A second link list, not owned, whose cells are marked in link mode; nil for none.
    TLnkCellList *GetLinkViewList() const { return m_linkView; }
    void SetLinkViewList(TLnkCellList *list) { m_linkView = list; }
    // The figures; nil on a sheet without a book.
    TFigList *GetFigList() const { return m_figures.get(); }

    // Merges.
    void MergeCells(int col, int row, int rowExtent, int colExtent);
    void GetMergeRect(int col, int row, TGridRect &rect);

    // Entry, edit text and display.
    void SetEntryText(int col, int row, const QString &text, bool asValue);
    void GetEditText(int col, int row, QString &text, bool asValue);
    void SetCellValue(int col, int row, bool updateFoot, bool parseFormula, const QString &text,
                      int index);
    void FormatCellValue(TCellObj *cell, int index, bool updateRow, const QString &text);
    // FormatCellValue of the number's "0.########" text, shown without making the text where
    // that can be.
    void FormatCellNumber(TCellObj *cell, int index, bool updateRow, Extended value);
    Extended RowSum(int row, int index);
    void UpdateFootTotals();
    void SetSubtotalRows(int n);
    void SetTotalRows(int n);
    int GetSubtotalRows() const { return m_subtotalRows; }
    int GetTotalRows() const { return m_totalRows; }
    void SelectAllRows(bool all);
    void SelectAllCols(bool all);
    void GetPages();
    const std::vector<TGridRect> &PageAreas() const { return m_pageAreas; }
    bool HasMemoRows();

    // Cell formulas.
    int ParseFormula(TCellObj *cell, int index, const QString &text);
    QString FormulaText(const TCellObj *cell, int index) const;
    // True when the cell's display or error changed; Report false skips finding that out.
    bool EvaluateCell(TCellObj *cell, int index, bool report = true);
    void RecalcDependents(TCellObj *cell, int index, TCellObj *origin);
    void RecalcRange(const TGridRect &rect);
    void RecalcAll();
    void RecalcChainFrom(int row);
    int GetRefDirection(int index, int fromRow);
    // Whether a value's formula text is blank.
    bool FormulaIsBlank(const TCellObj *cell, int index) const;
    int FormulaCellCount() const { return int(m_formulaIndex.size()); }

    // Storage steps of row insertion and removal: cells move with their rows, records are
    // renumbered; a removed row's record is numbered -1 and its cells stay owned.
    void InsertStorageRows(int at, int count);
    void RemoveStorageRow(int row);

    // Shape edits. Design mode inserts plainly; run mode on a table form inserts a copy of the
    // row or column at the position; run mode on a single form inserts nothing. Count rows go
    // in as that many insertions one below the other would put them.
    void InsertRow(int row, bool keepData, int count = 1);
    void InsertCol(int col, bool keepData);
    void InsertRowRaw(int row);
    void InsertColRaw(int col);
    void DeleteRow(int row, bool force);
    void DeleteCol(int col, bool force);
    void ClearRowContents(int row);
    void ClearColContents(int col);
    void DropRowCells(int row);
    void DropColCells(int col);
    // Copies the block (col, row)-(col2, row2) of Source into Target (nil: the book's block
    // clipboard).
    void CopyBlock(int col, int row, TSheet *target, TSheet *source, int row2, int col2);
    // Pastes the book's block clipboard: -1 refused, 1 a merged area was re-created, else 0.
    int PasteBlock(int col, int row, int flags, int row2, int col2);
    void CopyColsToClipboard();
    void CopyRowsToClipboard();
    // Pastes the copy sheet's rows (columns) at Row (Col); the book's cut flag moves them out
    // of their source sheet. Without Cells only the columns are made (a foot sheet keeping in
    // step with its work sheet). Returns the number of lines pasted.
    int PasteCopiedRows(int row);
    // After copies of Count rows went in at First before their originals: the copies' relative
    // references to the moved rows point at the same distance again (so the copies read each
    // other and the rows below as the originals did), and the copies take the originals' merged
    // areas and row bands.
    void AlignRowCopies(int first, int count);
    int PasteCopiedCols(int col, bool cells = true);
    void ShiftFormulaRefs(int kind, int pos, int delta);
    void ShiftBlockRefs(int col, int row, int rowDelta, int colDelta, int row2, int col2);

    TBook *Book() const { return m_book; }
    TSheet *WorkSheet() const { return m_work; }
    TSheet *FootSheet() const { return m_foot; }
    bool IsFoot() const { return m_isFoot != 0; }
    TSelectionMethod *SelectionMethod() const { return m_method.get(); }
    const std::vector<std::unique_ptr<TCellObj>> &AllCells() const { return m_allCells; }

    // The editor's events (not owned; nil for none).
    ISheetEvents *Events() const { return m_events; }
    void SetEvents(ISheetEvents *events) { m_events = events; }

    // The current cell and the selected area, as the grid shows them.
    void SetCurrentCell(int col, int row);
    void SetSelectedArea(const TGridRect &area);
    // Tells the book's observers of a change of this sheet.
    void Notify(TSheetChangeKind kind, const TGridRect &area = {-1, -1, -1, -1}, int first = 0,
                int count = 0);
    void NotifyCell(const TCellObj *cell);
    // Tells the views before and after Count rows or columns are inserted at or removed from
    // First.
    class TLineChange
    {
    public:
        TLineChange(TSheet *sheet, bool rows, bool inserted, int first, int count);
        ~TLineChange();
        TLineChange(const TLineChange &) = delete;
        TLineChange &operator=(const TLineChange &) = delete;

    private:
        TSheet *m_sheet;
        TSheetChangeKind m_done;
        int m_first;
        int m_count;
    };

    // Settings.
    TSheetOptions Options = tsColsVisible | tsRowsVisible | tsColsSelect | tsRowsSelect |
                            tsRangeSelect | tsZeroDisp | tsGridLines | tsSheetVisible | tsMemoProc;
    QString Name;
    uint8_t ReportForm = 0; // 0 table form, 1 and 2 single forms
    uint8_t RowsPerPage = 25;
    uint8_t PaperOrient = 2; // 0 landscape, 2 portrait
    uint8_t PaperSize = 9;   // 8 A3, 9 A4
    int16_t Zoom = 100;
    Extended TopMargin = 0;
    Extended LeftMargin = 0;
    Extended PageValue3 = 0;
    Extended PageValue4 = 0;
    TSheetHead *HeadRecord = nullptr; // owned by the editor
    Extended DefColWidth = 8.38L;
    Extended DefRowHeight = 13.5L;
    int FirstEditCol = 1;
    int FirstEditRow = 1;
    uint8_t ReadOnly = 0;
    uint8_t CursorDir = 1;
    int RepeatStart = 0;
    int RepeatEnd = 0;
    uint8_t RepeatCount = 0;
    uint8_t XlsDivMode = 0;
    uint8_t AutoCalc = 0;
    uint8_t PageOrder = 0;
    TGridRect PrintArea{-1, -1, -1, -1};
    uint8_t NearRefLimit = 1;
    QString EditorText;
    int32_t EditorInt1 = 0;
    int32_t EditorInt2 = 0;
    int CurCol = 0;
    int CurRow = 0;
    TGridRect SelectedArea{0, 0, 0, 0};
    uint8_t MemoMode = 0;
    uint8_t HeaderInput = 0;
    uint8_t LinkMode = 0; // cells are picked for links
    uint8_t ErrorMessages = 1;

private:
    friend class TBook;
    void ResizeStorage(int cols, int rows);
    void MergeCellsQuiet(int col, int row, int rowExtent, int colExtent);
    bool DisplayEvent(const TCellObj *cell, int index, QString &display);
    void RenumberRowsFrom(int row);
    void InsertStorageCol(int at, int count);
    // The storage of Count lines at Pos, the fixed lines growing when Pos lies among them.
    void InsertStorageLines(bool rows, int pos, int count);
    void RemoveStorageCol(int col);
    bool PlainEdits() const;
    // Shared steps of the row and column forms of the shape edits.
    void InsertLine(bool rows, int pos, bool keepData, int count);
    void InsertLineRaw(bool rows, int pos, int count);
    void DeleteLine(bool rows, int pos, bool force);
    void ClearLineContents(bool rows, int pos);
    void DropLineCells(bool rows, int pos);
    void CopyLinesToClipboard(bool rows);
    // Turns this sheet's formulas into the texts they stand for, so that they no longer follow
    // the cells they name (which a cut is about to remove).
    void FreezeFormulaTexts();
    // Makes a cell a copy of Source (a cell of another sheet) with its formulas entered here.
    void PasteCellFrom(TCellObj *cell, const TCellObj &source, int flags);
    void DeleteCutLines(bool rows, int &at);
    // Copies of this sheet's cells in the book's copied columns, one list of rows per column.
    std::vector<std::vector<std::unique_ptr<TCellObj>>> KeepCopiedCols() const;
    void AssignTableValue(TCellObj *cell, const TCellObj &source, bool rows);
    std::vector<TGridRect> MergesAcross(bool rows, int pos, int delta);
    void Remerge(const std::vector<TGridRect> &areas);
    void RegisterRangesAcross(bool rows, int pos, int count);
    TCellObj *LineCell(bool rows, int pos, int k) const;
    // Re-points or marks the references to the cells of a line about to be deleted; returns the
    // dependents (with their value index) to recalculate once the line is gone.
    std::vector<std::pair<TCellObj *, int>> RepointDependents(bool rows, int pos, bool force);
    // Re-enters a cell's formula with every reference end passed through Move, which may
    // change the column and row numbers; a result of 0 or less writes "REF".
    using TRefMove = std::function<void(int &col, int &row, uint8_t abs)>;
    void ReenterMoved(TCellObj *cell, int index, const TRefMove &move);
    QString FormulaTextMoved(const TCellObj *cell, int index, const TRefMove &move) const;
    // Rows that lie after After but are left out of the positions a reference move sees.
    struct TRowGap
    {
        int After = 0;
        int Rows = 0;
    };
    // ShiftFormulaRefs with the rows of Gap left out of the positions it compares and moves.
    void ShiftLineRefs(int kind, int pos, int delta, const TRowGap &gap);
    // The cells of a reference's rectangle.
    void VisitRefCells(const TCalcPoint &p, bool create, const std::function<void(TCellObj *)> &fn);
    void UnlinkFormula(TCellObj *cell, int index);
    void RegisterDependents(TCellObj *cell, int index);
    void AddFormulaCell(TCellObj *cell);
    void RemoveFormulaCell(TCellObj *cell);
    void ReenterFormula(TCellObj *cell, int index, bool updateFoot);
    // Parses a formula again from its text, without recalculating.
    void Reparse(TCellObj *cell, int index);
    void UpdateRowStates(TCellObj *cell);
    void SetBlocked(TCellObj *cell, bool blocked);
    TCellObj *MergeTopLeft(int col, int row);
    void DetachCells();
    // Hands every row and column record's attachment to the release events.
    void ReleaseRecords();
    int RowLimit() const;
    // The formulas of the sheet made ready for a full recalculation, and the order to evaluate
    // them in.
    void FindRecalcSteps();
    // Closes the holes removed formula cells left in m_formulaCells.
    void CloseFormulaHoles();

    TBook *m_book;
    ISheetEvents *m_events = nullptr;
    int m_colCount = 0;
    int m_rowCount = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_subtotalRows = 0;
    int m_totalRows = 0;
    TMarumeList m_marume;
    TLnkCellList m_links;
    TLnkCellList *m_linkView = nullptr;
    std::unique_ptr<TFigList> m_figures;
    std::vector<TGridRect> m_pageAreas;
    std::vector<TListObj *> m_colRecs;           // [0] unused
    std::vector<TListObj *> m_rowRecs;           // [0] unused
    std::vector<std::vector<TCellObj *>> m_grid; // [col][row]
    std::unique_ptr<TListObj> m_defCol;
    std::unique_ptr<TListObj> m_defRow;
    std::unique_ptr<TCellObj> m_defCell;
    TSheet *m_work = nullptr;
    TSheet *m_foot = nullptr;
    std::unique_ptr<TSelectionMethod> m_method;
    uint8_t m_isFoot = 0;
    // The formula cells in the order they came, side by side in memory: a removed one leaves a
    // hole (nullptr) until the next search for the recalculation order closes the holes.
    std::vector<TCellObj *> m_formulaCells;
    std::unordered_map<const TCellObj *, size_t> m_formulaIndex;
    TListObjList m_cols;
    TListObjList m_rows;
    std::vector<std::unique_ptr<TCellObj>> m_allCells;
    // The steps of the last full recalculation, taken again while the graph epoch they were
    // found at stands.
    std::vector<TRecalcStep> m_recalcSteps;
    uint64_t m_recalcEpoch = 0;
    bool m_recalcKept = false;
    static std::unique_ptr<TSheet> s_copySheet;
};

} // namespace zq
