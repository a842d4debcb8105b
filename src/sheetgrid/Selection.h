#pragma once
// Row and column selections of a book, and the attribute object of a sheet.
#include "CellObj.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

class TSheet;
class TSelectionMethod;

class TGridSelection
{
public:
    // Modifier bits of Select (the grid's Shift and Ctrl bits).
    static constexpr int ssShift = 1;
    static constexpr int ssCtrl = 4;

    int GetItem(int index) const { return m_numbers[size_t(index)]; }
    int GetCount() const { return int(m_numbers.size()); }
    bool Contains(int n) const;
    int First() const { return m_numbers.empty() ? -1 : m_numbers.front(); }
    int Last() const { return m_numbers.empty() ? -1 : m_numbers.back(); }
    void Add(int n);
    void Clear();
    void Assign(const TGridSelection &source);
    void Select(int n, int shift);

    TSheet *BoundSheet = nullptr;
    TSheet *SourceSheet = nullptr;
    int Anchor = -1;

    // The toggle mode shared by every selection.
    static bool ToggleMode();
    static void SetToggleMode(bool on);

private:
    void Insert(int n);
    std::vector<int> m_numbers;
};

// Sets border lines of the selection method's cell range.
class TLinesMethod
{
public:
    explicit TLinesMethod(TSelectionMethod *owner)
        : m_owner(owner)
    {
    }
    int32_t GetLineAttr(int kind) const;
    void SetLineAttr(int kind, int32_t value);

private:
    TSelectionMethod *m_owner;
};

class TSelectionMethod
{
public:
    explicit TSelectionMethod(TSheet *sheet);

    // Aims at a target: a column (targetCol), a row (targetRow) or, with both -1, a cell range.
    void Aim(int targetCol, int targetRow, const TGridRect &rect);

    bool IsColumnTarget() const { return m_targetCol != -1; }
    bool IsRowTarget() const { return m_targetRow != -1; }
    bool IsCellTarget() const { return m_targetCol == -1 && m_targetRow == -1; }
    TGridRect Rect() const { return {m_firstCol, m_firstRow, m_lastCol, m_lastRow}; }
    bool Uniform() const { return m_uniform != 0; }

    // Column and row record attributes.
    bool GetListBool(int index);
    void SetListBool(int index, bool value);
    Extended GetListSize(int index);
    void SetListSize(int index, Extended value);
    QString GetListStr(int index);
    void SetListStr(int index, const QString &value);
    int32_t GetListInt(int index);
    void SetListInt(int index, int32_t value);
    TListAttachment *GetListObj(int index);
    void SetListObj(int index, std::unique_ptr<TListAttachment> value);

    // Cell attributes.
    bool GetCellBool(int index);
    void SetCellBool(int index, bool value);
    int32_t GetCellInt(int index);
    void SetCellInt(int index, int32_t value);
    uint8_t GetCellByte(int index);
    void SetCellByte(int index, uint8_t value);
    QString GetCellStr(int index);
    void SetCellStr(int index, const QString &value);

    // Borders.
    TCellObj *GetCellObj();
    TBorderRec *GetBorder(int side);
    TLinesMethod *GetLines(int side);
    int ChosenSide() const { return m_side; }

    void GetMergedBounds(TGridRect &rect);
    uint8_t GetFlagByte(int pos);
    void SetFlagByte(int pos, uint8_t value);

    TSheet *Sheet() const { return m_sheet; }

private:
    friend class TLinesMethod;
    TListObj *Record(bool create);
    // Tells the sheet's views that the target's cells changed.
    void NotifyTarget();
    TCellObj *FirstCell();
    template <typename T, typename Read> T ReadCells(Read read, bool mergeCorner = false);
    // Write gets the cell and its column and row (-1 for a record's default cell).
    template <typename Write> void WriteCells(Write write, bool includeDefault = true);
    void SetHAlign(uint8_t value);

    TSheet *m_sheet;
    int m_targetCol = -1;
    int m_targetRow = -1;
    int m_firstCol = -1;
    int m_firstRow = -1;
    int m_lastCol = -1;
    int m_lastRow = -1;
    int m_side = 0;
    uint8_t m_uniform = 0;
    TLinesMethod m_lines;
    TCellObj m_scratch{nullptr};
};

} // namespace zq
