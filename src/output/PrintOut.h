#pragma once
// The sheet print-out: one sheet of a grid editor (its body grid of header and body rows and
// its foot grid of page subtotal and total rows) laid out as pages of a fixed number of body
// rows and written, with formats, values and formulas, into a book of the output controller.
// The same writer makes the print book the preview renders and the Excel books of an export.
// Each sheet editor derives its own print-out, which adds the page header of its sheet kind.
#include "output/ExcelFormula.h"
#include "output/XlsCtrl.h"

#include "foundation/TreeRecords.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zq {

class TCellObj;
class TSheet;
class TXlsBook;
class TXlsCellMethod;

// The layout of the sheet being written, built by OutputBook and handed to every writer.
struct TPrnSheetInfo
{
    TXlsBook *Book = nullptr;
    TSheet *Body = nullptr;
    TSheet *Foot = nullptr; // nil for a sheet without foot rows
    QString BookName;
    QString SheetName;
    const TLsObj *Header = nullptr;
    QString Caption;
    int FirstCol = 1;
    int LastCol = 0;
    int FirstRow = 1;
    int FirstBodyRow = 1;
    int LastBodyRow = 0;
    int FirstFootRow = 1;
    int LastFootRow = 0;
    int FirstOutCol = 1;
    int OutCols = 0;
    // The current column group of the single-sheet form.
    int GroupFirstCol = 0;
    int GroupLastCol = 0;
    bool Memo = false;
    int RefDirection = 0; // 0 none, 1 earlier rows, 2 later rows
    int RepeatStart = 0;
    int LastRepeatCol = 0;
    int RepeatWidth = 0;
    int RepeatCount = 0;
    int Blocks = 1;
    int PageNo = 0;
    int VirtualCols = 0;
    int LinesPerRow = 1;
    bool MultiLine = false;

    bool Paging() const;
    bool InRepeat(int col) const
    {
        return Blocks > 1 && col >= RepeatStart && col < RepeatStart + RepeatWidth;
    }
};

// One output reference kept while a row is written.
struct TOutRef
{
    int Col = 0;
    int Row = 0;
};

// A foot row written on a page: which foot row, for which block, where.
struct TFootOut
{
    int Page = 0;
    int FootRow = 0;
    int Block = 0;
    int OutRow = 0;
};

// A body row written on a page.
struct TBodyOut
{
    int SourceRow = 0;
    int OutRow = 0;
    int Page = 0;
};

// The state of the page walk.
struct TPageState
{
    int PageFirstRow = 0; // first output row of the current page's body
    int LastBodyOutRow = 0;
    int OutRow = 1;
    int RowCount = 0;
    bool CarryRow = false; // the previous row is being repeated at the top of a page
    bool LastOfPage = false;
    bool EndReached = false;
    std::vector<TFootOut> FootRows;
    // Per line of the row being written: its plain numeric cells and its row subtotal cells.
    std::vector<std::vector<TOutRef>> Numeric;
    std::vector<std::vector<TOutRef>> Subtotals;
    bool LastRow = false;
    int PageCount = 1;
    std::vector<int> FirstBodyRows;
    std::vector<TBodyOut> BodyRows;
    int BlockWidth = 1;
    int BlocksAcross = 1;
    int HeaderRows = 0;
    int BodyLines = 0;
    int FootLines = 0;

    int BandHeight() const { return HeaderRows + BodyLines + FootLines + 1; }
};

// Per virtual column: the body rows already summed, where the next page's subtotal walk begins.
class TPageLst
{
public:
    int GetPageValue(int key);
    void SetPageValue(int key, int value) { m_items[key] = value; }
    void Clear() { m_items.clear(); }

private:
    std::map<int, int> m_items;
};

// Per output column and subtotal row: the running formula text carried from page to page.
class TSumLst
{
public:
    QString GetSumText(int col, int row);
    void SetSumText(int col, int row, const QString &text) { m_items[{col, row}] = text; }
    bool HasColumn(int col) const;
    void Clear() { m_items.clear(); }

private:
    std::map<std::pair<int, int>, QString> m_items;
};

class TPrintOut
{
public:
    TPrintOut();
    virtual ~TPrintOut();
    TPrintOut(const TPrintOut &) = delete;
    TPrintOut &operator=(const TPrintOut &) = delete;

    // Binds the print-out to one job: the sheet's header record, the controller, the body
    // sheet and the foot sheet (nil when the sheet has none).
    void Setup(const TLsObj &header, TZQXlsCtrl *ctrl, TSheet *body, TSheet *foot);
    TZQXlsCtrl *Ctrl() const { return m_ctrl; }
    const TLsObj &Header() const { return m_header; }
    TSheet *Body() const { return m_body; }
    TSheet *Foot() const { return m_foot; }
    IXlsProgress *GetProgress() const;
    bool GetAborted() const;

    // Writes the sheet into the books of Flags (TXlsBookFlag bits) through the export entry
    // of the sheet, which the caller added first. A book is saved only when it was written
    // whole: after a failure it is closed without saving and the failure goes on.
    void WriteBooks(int flags);
    // Writes the whole sheet into one book for an export entry.
    virtual void OutputBook(TXlsBook &book, TAXType &entry);

    // The installation's option that puts the municipality's base name in the left footer.
    bool ForceBaseName = false;

protected:
    // The page header of the sheet kind, from the current output row on; none in the base.
    virtual void MakeHeader(TPrnSheetInfo &info, TPageState &state);
    virtual void WritePages(TPrnSheetInfo &info, TPageState &state);
    // The text of a calculation-event cell for one output row; a text with formula
    // references is written as a formula. The base asks the sheet's events for the formula of
    // the output cell, FirstBodyRow being the output row of the page's first body row, and
    // else for the value.
    virtual bool CalcEventText(const TPrnSheetInfo &info, TSheet *grid, int col, int row,
                               int outRow, int firstBodyRow, QString &text);
    // The text of a display-event cell.
    virtual bool DisplayEventText(const TPrnSheetInfo &info, TSheet *grid, int col, int row,
                                  int outRow, QString &text);

    // Writes a formula into an output cell: one that calls the spreadsheet add-in goes in as
    // the source cell's shown value, since no such add-in exists here.
    void WriteFormula(const TPrnSheetInfo &info, const TCellObj &source, int col,
                      const QString &formula, int row);

    // Row writers, one body for all modes.
    void WriteColumnWidths(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid);
    void WriteBodyRow(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid, bool multiLine,
                      bool contents, bool memo);
    void WriteFrameRow(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid, int lines);
    void WriteSideLines(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid);
    void WriteClosingLine(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid);
    void WritePageBreak(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid);
    void WriteColumnBreaks(TPrnSheetInfo &info, TPageState &state);

    // The page set-up of the book's kind: margins, header and footer positions, font, footers.
    struct TPageLayout
    {
        QString Font;
        int TopMargin = 15;
        int LeftMargin = 20;
        int HeaderPos = 5;
        int FooterPos = 10;
        QString LeftFooter;
        QString RightFooter;
        int ContentWidth = 0; // millimetres
    };
    TPageLayout PreparePageLayout(const TPrnSheetInfo &info) const;

private:
    enum TRowMode { rmWidths = 0, rmBody, rmFrame, rmSideLines, rmClosing, rmBreak };
    struct TRowCall
    {
        int Row = 0;
        TSheet *Grid = nullptr;
        bool MultiLine = false;
        bool Contents = false;
        bool Memo = false;
        int Lines = 0; // frame row: bit 0 top line, bit 1 bottom line
    };
    // One output cell of a row: the source cell, its output rectangle and its place.
    struct TCellAt
    {
        const TCellObj *Cell = nullptr;
        int Col = 0; // source
        int VirtualCol = 0;
        int Block = 1;
        int Left = 0, Top = 0, Right = 0, Bottom = 0; // output
    };

    // Where the content of a cell goes: its first output row, lines, value and memo lines.
    struct TContentAt
    {
        int V = 0;
        int Lines = 1;
        int ValueLine = 0;
        int MemoLine = 0;
    };
    TContentAt ContentAt(const TPrnSheetInfo &info, const TRowCall &call, const TCellAt &at) const;

    void WriteRow(TRowMode mode, TPrnSheetInfo &info, TPageState &state, const TRowCall &call);
    void WriteRowCell(TRowMode mode, TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                      const TCellAt &at);
    void AssignOutputColumns(TPrnSheetInfo &info);
    int LinesPerRow(const TPrnSheetInfo &info) const;
    void WriteFootRows(TPrnSheetInfo &info, TPageState &state, int row);
    void WriteHeaderRows(TPrnSheetInfo &info, TPageState &state);
    void PageSetup(TPrnSheetInfo &info);

    // Cell formats and contents.
    void WriteCellFormat(const TPrnSheetInfo &info, const TCellObj &cell, TSheet *grid,
                         const TGridRect &rect);
    void WriteCellContent(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                          const TCellAt &at);
    void WriteCellValue(const TPrnSheetInfo &info, const TCellObj &cell, const QString &text,
                        int col, bool noLink, int row);
    void WriteLinkFormula(const TPrnSheetInfo &info, const TCellObj &cell, int col, int row);
    bool WriteRowSum(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                     const TCellAt &at);
    void WriteFootSum(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                      const TCellAt &at);
    void WriteFootTotal(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                        const TCellAt &at);
    int RowOffsetOf(const TPageState &state, int block) const;
    void WriteDisplayText(TPrnSheetInfo &info, const TRowCall &call, const TCellAt &at,
                          QString text);
    bool CenterLine(const TPrnSheetInfo &info, const TPageState &state, const TRowCall &call,
                    const TCellAt &at) const;
    void CarryPreviousPage(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                           const TCellAt &at);

    // Formula texts of a source cell.
    std::optional<QString> CellFormulaToExcel(const TPrnSheetInfo &info, const TPageState &state,
                                              const TRowCall &call, const TCellAt &at, int index,
                                              int line);
    // The output reference of a source cell seen from a cell being written; none when it has
    // no place in this block of the output.
    std::optional<TOutRef> OutputOf(const TPrnSheetInfo &info, const TPageState &state,
                                    const TRowCall &call, const TCellAt &at, const TCellObj &ref,
                                    int line) const;
    QString RoundFormulaText(const TPrnSheetInfo &info, const TCellObj &cell,
                             const QString &expression) const;
    QString EvalCellFormulaText(const TPrnSheetInfo &info, const TCellObj &cell) const;
    bool IsSumColumn(int col) const { return m_sums.HasColumn(col); }
    // Kind and digits of a cell's rounding: its own, or the entry of the sheet's list.
    std::pair<uint8_t, int32_t> Rounding(const TPrnSheetInfo &info, const TCellObj &cell) const;
    TFormulaTarget Target(const TPrnSheetInfo &info) const;
    // The formula went in as the cell's value: the job names the cell at its end.
    void NoteValueCell(const TPrnSheetInfo &info, int col, int row);

    // The row's in-use mark: a row without entered values is not printed.
    static bool RowMark(TSheet *grid, int row);
    TXlsCellMethod *Cells(const TPrnSheetInfo &info, int col, int row) const;
    TXlsCellMethod *Range(const TPrnSheetInfo &info, int left, int top, int right,
                          int bottom) const;
    int OutputColumn(const TPrnSheetInfo &info, int col) const;

    TLsObj m_header;
    TZQXlsCtrl *m_ctrl = nullptr;
    TSheet *m_body = nullptr;
    TSheet *m_foot = nullptr;
    TPageLst m_pages;
    TSumLst m_sums;
    std::vector<int> m_carryRows; // body rows that hold cells with a value kind, ascending
    std::map<int, int> m_rowOut;  // body row -> output row it was written to last
};

// The number format of a cell's rounding at digit position Digits, its decimals padded to the
// column's decimal width.
QString RoundNumberFormat(int32_t digits, int decimalWidth);

// The margins of the sheet's pages: the content of an A4 landscape sheet ends the top-margin
// distance from the right edge of the paper, never beginning left of it.
struct TSheetMargins
{
    int Top = 0;
    int Left = 0;
};
TSheetMargins SheetMargins(int paper, int orientation, int contentWidth, int marginTop,
                           int marginLeft);

} // namespace zq
