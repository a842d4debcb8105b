#pragma once
// The sheet model's two seams: the change notifications its views receive, and the events it
// raises to the editor that owns a sheet (values of calculated cells, display texts, the
// editor's records attached to rows and columns).
#include "foundation/LibList.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zq {

class TBook;
class TSheet;

// An editor's record attached to a row or column (its per-row data). The record owns it; the
// release events hand it over to the editor.
class TListAttachment
{
public:
    virtual ~TListAttachment() = default;
};

enum class TSheetChangeKind {
    Cells, // values, texts or attributes of the cells in Area
    // Count rows or columns are about to be inserted at First or removed from First; the
    // matching change follows once they are.
    RowsAboutToBeInserted,
    RowsInserted,
    RowsAboutToBeRemoved,
    RowsRemoved,
    ColsAboutToBeInserted,
    ColsInserted,
    ColsAboutToBeRemoved,
    ColsRemoved,
    Merges,       // merged areas within Area made or split
    Sizes,        // column widths, row heights or the counts and fixed area
    Figures,      // figures placed, moved or removed
    Selection,    // the current cell, the selected area or the row and column selections
    GridChange,   // the layout as a whole (an entry refused and put back, a re-lay-out)
    CurrentSheet, // the book's current sheet is now Sheet (may be nil)
    SheetAdded,   // Sheet was added to the book
    SheetRemoved, // Sheet is about to leave the book
};

struct TSheetChange
{
    TSheetChangeKind Kind = TSheetChangeKind::Cells;
    TSheet *Sheet = nullptr;
    TGridRect Area{-1, -1, -1, -1};
    int First = 0;
    int Count = 0;
};

// A view of a book: told of every change of its sheets.
class ISheetObserver
{
public:
    virtual ~ISheetObserver() = default;
    virtual void SheetChanged(const TSheetChange &change) = 0;
};

// What a sheet asks of the editor that owns it. Every event has a default that does nothing;
// the value events answer whether they gave a text.
class ISheetEvents
{
public:
    virtual ~ISheetEvents() = default;
    // 計算イベント: the value of a cell whose value kind has the calculation bit, and the
    // values the foot totals add up.
    virtual bool OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text);
    // The same event asked by the sheet writer for the spreadsheet formula of the cell written
    // at output row OutRow, the page's first body row being output row FirstBodyRow. Without
    // an answer the writer takes the cell's value.
    virtual bool OnCalcFormula(TSheet &sheet, int col, int row, int outRow, int firstBodyRow,
                               QString &text);
    // 表示イベント: the display text of a cell of the display value kind.
    virtual bool OnDisplay(TSheet &sheet, int col, int row, int valueIndex, QString &text);
    // A row or column record was created: the editor may attach its record to the slot.
    virtual void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot);
    virtual void OnColCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot);
    // A record lets go of its attachment (the record is released or its contents cleared); the
    // editor keeps it or lets it go. Given nil when nothing was attached.
    virtual void OnRowFree(TSheet &sheet, std::unique_ptr<TListAttachment> object);
    virtual void OnColFree(TSheet &sheet, std::unique_ptr<TListAttachment> object);
    // A row or column was copied or pasted from Source to Target, line Line of Sheet; Result
    // is kept on the target record. PasteFlag is 1 while copying to the clipboard and 0 while
    // pasting; CutFlag is the book's cut flag.
    virtual void OnRowPaste(TSheet &sheet, TListAttachment *source, TListAttachment *target,
                            uint8_t &result, int pasteFlag, int cutFlag, int line);
    virtual void OnColPaste(TSheet &sheet, TListAttachment *source, TListAttachment *target,
                            uint8_t &result, int pasteFlag, int cutFlag, int line);
    // A row was appended by the grid.
    virtual void OnAutoRowInsert(TSheet &sheet, int row);
};

} // namespace zq
