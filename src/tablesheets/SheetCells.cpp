// Cell operations shared by the table editors' formula models.
#include "SheetCells.h"

#include "formula/RPXls.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>

namespace zq {

using namespace CellCode;

// Columns below 1 read as empty here and are ignored by the writing methods, so a caller may pass
// the number of a column it does not have.
QString TSheetCells::Entry(int col, int row) const
{
    if (col < 1)
        return QString();
    const TCellObj *cell = m_work.GetCell(col, row, 2);
    return cell->HasFormula(0) ? QStringLiteral("=") + m_work.FormulaText(cell, 0)
                               : cell->ValueText(0);
}

bool TSheetCells::Blank(int col, int row) const
{
    return Entry(col, row).trimmed().isEmpty();
}

bool TSheetCells::InputKind(int col, int row) const
{
    // The bounds are tested before GetCell, so a position outside the sheet answers false without
    // a cell being looked up.
    return col > 0 && row >= 1 && row <= m_work.GetRowCount() &&
           IsInputKind(m_work.GetCell(col, row, 2)->ValueKind);
}

void TSheetCells::Write(int col, int row, const QString &text)
{
    if (col < 1)
        return;
    const TCellObj *cell = m_work.GetCell(col, row, 2);
    // A formula written again as it stands keeps its value and its readers.
    if (cell->HasFormula(0) && Entry(col, row) == text)
        return;
    m_work.SetCellValue(col, row, true, true, text, 0);
}

void TSheetCells::Empty(int col, int row)
{
    if (col < 1)
        return;
    const TCellObj *cell = m_work.GetCell(col, row, 2);
    // An empty cell stays as it is, so the row is not marked as entered.
    if (!cell->HasFormula(0) && cell->ValueText(0).isEmpty())
        return;
    m_work.SetCellValue(col, row, true, false, QString(), 0);
}

void TSheetCells::SetCellField(int col, int row, uint8_t TCellObj::*field, uint8_t value)
{
    if (col < 1)
        return;
    TCellObj *cell = m_work.CellForWrite(col, row);
    if (cell->*field == value)
        return;
    // Reached only when the value differs, so setting a field to what it already holds neither
    // marks the cell as modified nor sends a notification.
    cell->*field = value;
    cell->Modified = 1;
    m_work.NotifyCell(cell);
}

void TSheetCells::SetValueKind(int col, int row, uint8_t kind)
{
    SetCellField(col, row, &TCellObj::ValueKind, kind);
}

void TSheetCells::SetProtected(int col, int row, bool value)
{
    if (col < 1)
        return;
    // Only the PrAll bits are set or cleared; the other protection bits of the cell are carried
    // over.
    const uint8_t protect = m_work.GetCell(col, row, 2)->Protect;
    SetCellField(col, row, &TCellObj::Protect,
                 value ? uint8_t(protect | PrAll) : uint8_t(protect & ~PrAll));
}

void TSheetCells::SetAlign(int col, int row, uint8_t align)
{
    SetCellField(col, row, &TCellObj::HAlign, align);
}

bool TSheetCells::MemoOn() const
{
    return m_work.MemoMode != 0;
}

bool TSheetCells::IsDataRow(int row) const
{
    return row >= m_work.FirstDataRow() && row <= m_work.GetRowCount();
}

QString TSheetCells::Ref(int col, int row)
{
    return XlsColName(col) + XlsRowName(row);
}

QString TSheetCells::SumSince(int col, int row, int &stop) const
{
    std::vector<QString> refs;
    stop = 0;
    // Walks upwards from the row above. With a subtotal cell in row 2 and plain cells in rows 3 to
    // 5, a call for row 6 collects 5, 4, 3 and answers 2 in stop.
    for (int r = row - 1; r >= m_work.FirstDataRow(); --r) {
        if (InputKind(col, r)) {
            stop = r;
            break;
        }
        refs.push_back(Ref(col, r));
    }
    return JoinedSum(std::move(refs));
}

QString JoinedSum(std::vector<QString> refs)
{
    if (refs.empty())
        return QStringLiteral("=0");
    // The list is a copy of its own, so reversing it leaves the caller's order alone: C5, C4, C3
    // becomes "=C3+C4+C5".
    std::reverse(refs.begin(), refs.end());
    QString text = QStringLiteral("=");
    for (size_t i = 0; i < refs.size(); ++i) {
        if (i > 0)
            text += u'+';
        text += refs[i];
    }
    return text;
}

TInputModePause::TInputModePause(TSheet &sheet)
    : m_sheet(sheet)
    , m_memo(sheet.MemoMode)
    , m_header(sheet.HeaderInput)
{
    // Both modes were saved by the initialisers before this line clears them. Pauses can nest,
    // each restoring what it found, provided they end in reverse order and the sheet outlives
    // them.
    sheet.MemoMode = sheet.HeaderInput = 0;
}

TInputModePause::~TInputModePause()
{
    m_sheet.MemoMode = m_memo;
    m_sheet.HeaderInput = m_header;
}

} // namespace zq
