#pragma once
// A design book: its sheets and the book-wide state (palette, design mode, selections).
#include "Selection.h"
#include "Sheet.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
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

// What a reference resolves to: the cell's text, its rounding and its number.
struct TCellReference
{
    QString Name; // the reference text on the way in, the cell's text on the way out
    uint8_t RoundKind = 0;
    int32_t Digits = 0;
    Extended Value = 0;
    uint8_t State = 0; // 1 once resolved
    int32_t ErrorCode = 0;
};

// The formula engine of a book as its sheets use it: the spreadsheet-cell dialect, whose
// references the book resolves, and the sheet dialect for cells of data type 9.
class ICellFormulaEngine
{
public:
    struct Item
    {
        int32_t Kind = 0; // item kind of the engine: 10 a name, 18 end of line ...
        QString Text;     // as written
    };
    virtual ~ICellFormulaEngine() = default;
    virtual std::vector<Item> Tokenize(const QString &text) = 0;
    // Evaluates one statement; 0 or the engine's error code.
    virtual int32_t Evaluate(const QString &statement, Extended &result) = 0;
    // Evaluates a text in the sheet-formula dialect; 0 or the error code.
    virtual int32_t EvaluateSheetFormula(const QString &text, Extended &result) = 0;
    virtual QString ColName(int col) const = 0;
    virtual int ColOfRef(const QString &ref) const = 0;
    virtual int RowOfRef(const QString &ref) const = 0;
};

class TBook
{
public:
    explicit TBook(void *grid = nullptr);
    ~TBook();
    TBook(const TBook &) = delete;
    TBook &operator=(const TBook &) = delete;

    void Clear();
    int AddSheet(const QString &name);
    TSheet *GetSheet(int index) const;
    int SheetCount() const { return int(m_sheets.size()); }
    TSheet *FindSheet(const QString &name) const;
    TSheet *CurrentSheet() const { return m_current; }
    void SetCurrentSheet(TSheet *sheet) { m_current = sheet; }

    TFontObj &GetDefFont() { return m_defFont; }
    TColorPalette *GetPalette() { return &m_palette; }
    TSheet *BlockClipboard() { return m_clipboard.get(); }

    TGridSelection *SelectedRows() { return &m_selRows; }
    TGridSelection *CopiedRows() { return &m_copyRows; }
    TGridSelection *SelectedCols() { return &m_selCols; }
    TGridSelection *CopiedCols() { return &m_copyCols; }

    // The formula engine; nil while none is bound (formulas then fail to parse).
    ICellFormulaEngine *Engine() const { return m_engine.get(); }
    void SetEngine(std::unique_ptr<ICellFormulaEngine> engine) { m_engine = std::move(engine); }
    // The engine's resolver: puts the referenced cell's text, rounding and number into Ref.
    void ResolveReference(TCellReference &ref);

    void *Grid() const { return m_grid; }
    // The grid's change notification, fired when an entry was refused and put back.
    std::function<void(TSheet *)> OnGridChange;
    uint8_t DesignMode = 0;
    uint8_t CutFlag = 0;

private:
    friend class TSheet;
    // Every sheet that may hold formulas pointing at cells of Sheet.
    std::vector<TSheet *> SheetsBesides(const TSheet *sheet) const;

    void *m_grid;
    std::unique_ptr<ICellFormulaEngine> m_engine;
    TSheet *m_evalSheet = nullptr; // the sheet whose cell is being evaluated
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
