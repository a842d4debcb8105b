#pragma once
// A design book: its sheets and the book-wide state (palette, design mode, selections).
#include "Selection.h"
#include "Sheet.h"

#include "formula/RPXls.h"
#include "formula/RPZQ.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zq {

struct TFontObj
{
    QString Name = QStringLiteral("ＭＳ 明朝");
    int32_t Field2 = 0;
    int32_t Field3 = -1;
    int32_t Size = 11;
};

struct TPaletteType
{
    int32_t Color = 0; // red in the low byte, then green, then blue
    QString Name;
};

class TColorPalette
{
public:
    static constexpr int Count = 56;
    // The colour shown for indexes outside the palette.
    static constexpr int32_t WindowColor = 0xFFFFFF;

    TColorPalette() { Reset(); }
    void Reset();
    int32_t GetColor(int index) const;
    void SetColor(int index, int32_t color);
    QString GetName(int index) const;
    void SetName(int index, const QString &name);

private:
    std::array<TPaletteType, Count> m_entries;
};

// A colour written #RRGGBB as the palette stores it.
int32_t PaletteColorFromRgb(uint32_t rgb);

// A cell formula made ready for evaluation: tokenised and compiled once for all formulas of
// one shape (the same text but for the cells they name). Its reference tokens are bound to
// the places of the formula's token list that name cells, so each formula reads its own.
struct TFormulaShape
{
    TRPItems Tokens;
    TRPLines Lines;
    int32_t Code = 0; // the compile result
};

// A1 text of a cell rectangle (-1 parts left out: B3:D5, B:D, 3:5) and back.
QString RangeToA1(const TGridRect &rect);
TGridRect ParseA1Range(const QString &text);
// The lines of a tokenised formula as they are displayed.
void FormulaDisplayLines(const TRPItems &items, QStringList &lines);

class TBook
{
public:
    TBook();
    ~TBook();
    TBook(const TBook &) = delete;
    TBook &operator=(const TBook &) = delete;

    void Clear();
    int AddSheet(const QString &name);
    TSheet *GetSheet(int index) const;
    int SheetCount() const { return int(m_sheets.size()); }
    TSheet *FindSheet(const QString &name) const;
    TSheet *CurrentSheet() const { return m_current; }
    void SetCurrentSheet(TSheet *sheet);

    TFontObj &GetDefFont() { return m_defFont; }
    TColorPalette *GetPalette() { return &m_palette; }
    TSheet *BlockClipboard() { return m_clipboard.get(); }

    TGridSelection *SelectedRows() { return &m_selRows; }
    TGridSelection *CopiedRows() { return &m_copyRows; }
    TGridSelection *SelectedCols() { return &m_selCols; }
    TGridSelection *CopiedCols() { return &m_copyCols; }

    // The spreadsheet-cell formula engine of the book.
    TRPXls *Engine() const { return m_engine.get(); }
    // The shape of a cell's formula for a value index, made when first asked for.
    TFormulaShape *ShapeOf(TCellObj *cell, int index)
    {
        index &= 1;
        if (cell->Shape[index] && cell->ShapeVersion[index] == cell->Formula[index].Version())
            return const_cast<TFormulaShape *>(cell->Shape[index]);
        return MakeShape(cell, index);
    }
    // The engine's resolver: puts the referenced cell's text, rounding and number into the
    // reference token (its Name holds the reference on the way in).
    void ResolveReference(TRPItem &token);

    // The views of the book, told of every change of its sheets (not owned; an observer removes
    // itself before it goes).
    void AddObserver(ISheetObserver *observer);
    void RemoveObserver(ISheetObserver *observer);
    bool HasObservers() const { return !m_observers.empty(); }
    void Notify(const TSheetChange &change);
    uint8_t DesignMode = 0;
    uint8_t CutFlag = 0;

private:
    friend class TSheet;
    TFormulaShape *MakeShape(TCellObj *cell, int index);
    // The cells the formula being evaluated reads.
    class TCellSource : public IRPCellSource
    {
    public:
        explicit TCellSource(TBook *book)
            : m_book(book)
        {
        }
        void ReadBound(int32_t binding, TRPCellRead &read) override;
        void ReadAt(int32_t col, int32_t row, TRPCellRead &read) override;
        bool PositionOf(int32_t binding, int32_t &col, int32_t &row) override;

    private:
        const TCellObj *Bound(int32_t binding) const;
        TBook *m_book;
    };
    // What a reference reads from a cell (nil: a cell never written).
    void ReadCell(const TCellObj *cell, TRPCellRead &read);
    // Reads the cell's text into its kept number again.
    void RereadCell(const TCellObj *cell, const QString &text);
    // The cell at a position of the evaluating sheet, addressed as references are; false when
    // the position lies outside it.
    bool CellAt(int col, int row, const TCellObj *&cell) const;

    // Every sheet that may hold formulas pointing at cells of Sheet.
    std::vector<TSheet *> SheetsBesides(const TSheet *sheet) const;

    std::vector<ISheetObserver *> m_observers;
    std::unique_ptr<TRPXls> m_engine;
    std::unique_ptr<TRPZQ> m_sheetEngine; // cells of data type 9
    TRPItems m_tokens;
    TRPLines m_lines;
    TSheet *m_evalSheet = nullptr;            // the sheet whose cell is being evaluated
    const TCalcList *m_evalFormula = nullptr; // its formula's tokens, which bindings index
    TCellSource m_source{this};
    std::unordered_map<QString, std::unique_ptr<TFormulaShape>> m_shapes;
    TSheet *m_current = nullptr;
    TFontObj m_defFont;
    TColorPalette m_palette;
    TGridSelection m_selRows;
    TGridSelection m_copyRows;
    TGridSelection m_selCols;
    TGridSelection m_copyCols;
    std::unique_ptr<TSheet> m_clipboard;
    std::vector<std::unique_ptr<TSheet>> m_sheets;
};

} // namespace zq
