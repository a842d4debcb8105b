#pragma once
// Records of the spreadsheet model: cells, column and row records, formula tokens.
#include "SheetEvents.h"
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zq {

class TSheet;
class TCellObj;
class TListObj;
struct TFormulaShape;

// Cell rectangles (TGridRect) are in column and row numbers; -1 parts mean "not given".

// Border sides of a cell.
enum TBorderSide { bsTop = 0, bsLeft = 1, bsBottom = 2, bsRight = 3, bsDiag1 = 4, bsDiag2 = 5 };

struct TBorderRec
{
    int32_t Color = -1; // palette index, -1 automatic
    int32_t Style = -1; // line style, -1 none
};

// Changes whenever a formula or dependents list changes, a cell goes or a record is cleared, so
// that what was derived from the formulas of a sheet knows when to be derived again.
uint64_t GraphEpoch();
void BumpGraphEpoch();

// One token of a parsed formula, or one entry of a dependents list.
struct TCalcPoint
{
    TCellObj *Cell = nullptr;    // referenced cell; in a dependents list the dependent cell
    TCellObj *EndCell = nullptr; // end cell of a range reference
    uint8_t Abs = 0;             // bit 0 column absolute, bit 1 row absolute
    uint8_t EndAbs = 0;
    QString Text; // literal text of a non-reference token
};

class TCalcList
{
public:
    // Inserts a zeroed record at Index (appends when Index < 0); returns its index.
    int AddPoint(int index = -1);
    TCalcPoint &GetItem(int index)
    {
        Touch();
        return m_items[size_t(index)];
    }
    const TCalcPoint &GetItem(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void Delete(int index)
    {
        Touch();
        m_items.erase(m_items.begin() + index);
    }
    void Clear()
    {
        Touch();
        m_items.clear();
    }
    void Assign(const TCalcList &source)
    {
        Touch();
        m_items = source.m_items;
    }
    // Asks memory for the points ahead of their use.
    void Prefetch() const
    {
        // Every line of them: a formula's points span several, and a recalculation that waits
        // on each in turn is bound by memory on a sheet larger than the caches.
        const char *at = reinterpret_cast<const char *>(m_items.data());
        const char *end = reinterpret_cast<const char *>(m_items.data() + m_items.size());
        for (; at < end; at += 64)
            __builtin_prefetch(at);
    }
    // Changes with every access that may change the list (never to an earlier value of any
    // list), so that what was made of a formula knows when to be made again.
    uint64_t Version() const { return m_version; }

    // Dependents-list helpers.
    int IndexOfCell(const TCellObj *cell) const;
    void AddCellOnce(TCellObj *cell);
    void RemoveCell(const TCellObj *cell);
    template <typename Pred> void RemoveIf(Pred pred)
    {
        Touch();
        std::erase_if(m_items, pred);
    }

    std::vector<TCalcPoint>::iterator begin()
    {
        Touch();
        return m_items.begin();
    }
    std::vector<TCalcPoint>::iterator end() { return m_items.end(); }
    std::vector<TCalcPoint>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TCalcPoint>::const_iterator end() const { return m_items.end(); }

private:
    void Touch();

    std::vector<TCalcPoint> m_items;
    uint64_t m_version = 0;
};

// What a reference reads from a cell, kept with the text and attributes it was read from, so
// that the text is turned into a number once each time it changes.
struct TCellRead
{
    QString From; // the text read; shares its data with the cell's text while that stays
    int32_t MarumeKind = -1;
    int32_t MarumeDigits = 3;
    uint8_t DataType = 255;
    bool Valid = false;
    bool Blank = true;     // the text is blank
    int32_t ErrorCode = 0; // an expression cell's own evaluation error
    Extended Value = 0;
    uint8_t RoundKind = 0; // of MarumeKind
};

// The last display a number was written to, with what it was written from: while the text
// shown still shares its data with it, the same number shown the same way is that text.
struct TShownNumber
{
    QString Text;
    Extended Value = 0;
    int32_t Digits = 0;
    int32_t Align = 0;
    uint8_t Kind = 0;
    int8_t Index = -1; // the value it shows; -1 for none
};

// Coded values of the cell fields.
namespace CellCode {
constexpr uint8_t NotSet = 255;
// data type
constexpr uint8_t DtNumber = 0, DtText = 1, DtStation = 2, DtDistance = 3, DtCorrDistance = 4,
                  DtExpression = 9;
// horizontal alignment
constexpr uint8_t HaLeft = 0, HaCenter = 1, HaRight = 2, HaCenterAcross = 3;
// vertical alignment
constexpr uint8_t VaTop = 0, VaCenter = 1, VaBottom = 2;
// input type
constexpr uint8_t ItEdit = 0, ItMemo = 1, ItDropList = 2, ItCheckBox = 3;
// memo input
constexpr uint8_t MiAbove = 0, MiBelow = 1;
// first-row and last-row handling
constexpr uint8_t RhCenterLine = 0, RhCarryValue = 1;
// value kind
constexpr uint8_t VkColumnTotal = 0, VkRowSubtotal = 3, VkRowTotal = 5, VkCalcEvent = 8,
                  VkDisplayEvent = 9;
// protection bits
constexpr uint8_t PrValue = 1, PrMemo = 2, PrSkipEnter = 4, PrInput = 3, PrAll = 7;
// font style bits
constexpr uint8_t FsBold = 1, FsItalic = 2, FsUnderline = 4, FsStrikeOut = 8;
// value-flag bits
constexpr uint8_t VfNumeric = 1, VfBlocked = 2;
} // namespace CellCode

// True for the horizontal alignments that mark cells merged across a range.
inline bool IsMergeAlign(uint8_t align)
{
    return align == 3 || align == 5 || align == 6 || align == 7;
}

// Numeric data types: number, distance, corrected distance.
inline bool IsNumericType(uint8_t dataType)
{
    return dataType == 0 || dataType == 3 || dataType == 4;
}

class TCellObj
{
public:
    explicit TCellObj(TSheet *sheet);
    ~TCellObj();
    TCellObj(const TCellObj &) = delete;
    TCellObj &operator=(const TCellObj &) = delete;

    void Clear();
    void Assign(const TCellObj &source);
    void AssignFormat(const TCellObj &source);

    // Numbers of the cell's column and row records (-1 for a default cell).
    void GetColRow(int &col, int &row) const;
    // Column, row of this cell and of Second (nil: this cell); a missing record gives 0.
    TGridRect ColRowPair(const TCellObj *second, bool outputNumbers = false) const;

    // 0 and 1 pass through; 2 is the memo value in memo mode when the cell has memo input.
    int CurrentIndex(int index) const;
    bool HasFormula(int index) const { return !Formula[index & 1].IsEmpty(); }
    const QString &ValueText(int index) const { return Texts[index & 1]; }
    const QString &DisplayText(int index) const { return Texts[3 + (index & 1)]; }
    bool IsBlocked() const { return (ValueFlags[0] & CellCode::VfBlocked) != 0; }
    bool IsDeleted() const;

    // The memo rounding, falling back to the value's rounding when not set.
    int32_t EffectiveMemoMarumeKind() const
    {
        return MemoMarumeKind == -1 ? MarumeKind : MemoMarumeKind;
    }
    int32_t EffectiveMemoMarumeDigits() const
    {
        return MemoMarumeKind == -1 ? MarumeDigits : MemoMarumeDigits;
    }

    // What a recalculation reads and writes comes first and together: a pass over many cells
    // then brings few cache lines of each into memory.
    TSheet *Sheet = nullptr;
    TListObj *ColRec = nullptr;
    TListObj *RowRec = nullptr;
    TCalcList Formula[2];
    // Each value's formula made ready for evaluation (shared by formulas that differ only in
    // the cells they name), valid while its token list keeps the version it was made from.
    const TFormulaShape *Shape[2] = {nullptr, nullptr};
    uint64_t ShapeVersion[2] = {0, 0};
    int32_t ErrorCode = 0;
    // The error each value's formula was entered with (a reference out of the sheet, or gone);
    // it stands until the formula is entered again.
    int32_t FormulaError[2] = {0, 0};
    int32_t MarumeDef = -1;
    int32_t MarumeKind = -1;
    int32_t MarumeDigits = 3;
    uint8_t DataType = 255;
    uint8_t ValueKind = 255;
    uint8_t ValueFlags[2] = {0, 0};
    uint8_t DecimalAlign = 3;
    uint8_t MemoInput = 255;
    // Bit per value: its formula names cells by text that are not there (beyond the last row,
    // or gone), read by position each time.
    uint8_t LooseRefs = 0;
    QString NumberFormat;
    // What references last read from the value.
    mutable TCellRead Read;
    // The display last written from a number.
    TShownNumber Shown;
    // [0] value, [1] memo value, [2] further display text, [3] display of value, [4] display of
    // memo
    QString Texts[5];
    TCalcList Depends[2];
    // The recalculation walk that last reached this cell, and the cell's place in it.
    uint32_t WalkId = 0;
    uint32_t WalkIndex = 0;
    uint32_t WalkLow = 0;
    uint8_t WalkMarks = 0;

    uint8_t Modified = 0;
    uint8_t Protect = 0;
    QString FontName;
    uint8_t FontStyle = 0;
    int32_t FontColor = -1;
    int32_t FontSize = -1;
    int32_t BackColor = -1;
    uint8_t VAlign = 255;
    uint8_t HAlign = 255;
    int32_t InputLength = 0;
    uint8_t WrapWidth = 0;
    TBorderRec Borders[6];
    int32_t OutputAttr = -1;
    int32_t MemoMarumeKind = -1;
    int32_t MemoMarumeDigits = 3;
    uint8_t InputType = 0;
    uint8_t FirstRowMode = 255;
    uint8_t LastRowMode = 255;
    TCellObj *MergeStart = nullptr;
    TCellObj *MergeEnd = nullptr;
    int16_t Visit = 0;
    TCellObj *OverflowOwner = nullptr;

private:
    void CopyAttributes(const TCellObj &source);
};

class TListObj
{
public:
    explicit TListObj(TSheet *sheet);
    TListObj(const TListObj &) = delete;
    TListObj &operator=(const TListObj &) = delete;

    void Clear();
    void Assign(const TListObj &source);
    void CopyFrom(const TListObj &source);

    uint8_t Modified = 0;
    int32_t Number = -1;
    Extended Size = -1.0L;
    QString Name;
    QString Text2;
    QString Text3;
    uint8_t Visible = 1;
    uint8_t Output = 1;
    uint8_t Selectable = 1;
    uint8_t PageBreak = 0;
    uint8_t Flag = 1;
    uint8_t EditorFlag = 0;
    std::unique_ptr<TListAttachment> Object; // the editor's record of the line
    TListObj *MergeStart = nullptr;
    TListObj *MergeEnd = nullptr;
    TSheet *Sheet = nullptr;
    std::unique_ptr<TCellObj> DefCell;
    int32_t OutputNo = 0;
    uint8_t PasteResult = 0;
};

inline void TCellObj::GetColRow(int &col, int &row) const
{
    col = ColRec ? ColRec->Number : -1;
    row = RowRec ? RowRec->Number : -1;
}

inline bool TCellObj::IsDeleted() const
{
    return (ColRec && ColRec->Number == -1) || (RowRec && RowRec->Number == -1);
}

// Owning list of column or row records.
class TListObjList
{
public:
    int Add(std::unique_ptr<TListObj> item);
    TListObj *GetItem(int index) const { return m_items[size_t(index)].get(); }
    int Count() const { return int(m_items.size()); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TListObj>> m_items;
};

} // namespace zq
