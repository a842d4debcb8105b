#pragma once
// The cell operations the table editors' formula models share: a cell's entry text, writing a
// formula only when it changes, emptying without marking an empty row as entered, the value
// kind, protection and alignment, and the sum of a column since the previous subtotal cell.
#include <QString>
#include <cstdint>
#include <vector>

namespace zq {

class TCellObj;
class TSheet;

class TSheetCells
{
public:
    explicit TSheetCells(TSheet &work)
        : m_work(work)
    {
    }

    // The entry text: "=" and the formula, or the value text.
    QString Entry(int col, int row) const;
    bool Blank(int col, int row) const;
    // The cell's value kind is one that users enter (a subtotal cell).
    bool InputKind(int col, int row) const;
    void Write(int col, int row, const QString &text);
    void Empty(int col, int row);
    void SetValueKind(int col, int row, uint8_t kind);
    void SetProtected(int col, int row, bool value);
    void SetAlign(int col, int row, uint8_t align);
    bool MemoOn() const;
    bool IsDataRow(int row) const;
    static QString Ref(int col, int row);
    // "=" and the references of Col from the row after the previous subtotal cell up to Row - 1,
    // in top-down order, or "=0"; Stop is that subtotal cell's row (0 for none).
    QString SumSince(int col, int row, int &stop) const;

protected:
    TSheet &m_work;

private:
    void SetCellField(int col, int row, uint8_t TCellObj::*field, uint8_t value);
};

// "=" and References in reverse order joined by "+", or "=0" when there are none.
QString JoinedSum(std::vector<QString> references);

// Memo and header input off for as long as the object lives.
class TInputModePause
{
public:
    explicit TInputModePause(TSheet &sheet);
    ~TInputModePause();
    TInputModePause(const TInputModePause &) = delete;
    TInputModePause &operator=(const TInputModePause &) = delete;

private:
    TSheet &m_sheet;
    uint8_t m_memo;
    uint8_t m_header;
};

} // namespace zq
