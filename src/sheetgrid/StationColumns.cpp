/*
 * Splits station texts into symbol, main number and plus part, computes the distance between
 * neighbouring rows from them and writes it into a sheet. Editing, numbering and recalculation
 * share one path: CalcDistance reads two rows through StationText, ParseStationParts and
 * StationDistanceText do the arithmetic, and SetDistance writes only into cells that accept a
 * distance. Copied rows travel through a program-wide list that CopyStations can fill and
 * PasteStations can read. A station must be in the sheet before its distance is computed, because
 * the calculation reads cells.
 */
#include "StationColumns.h"

#include "DesignHead.h"
#include "Selection.h"
#include "Sheet.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/StationText.h"

#include <algorithm>
#include <limits>

namespace zq {

namespace {

bool IsStationStartKey(QChar key)
{
    return (key >= u'0' && key <= u'9') || key == u'+' || key == u'-';
}

uint8_t ColumnType(TSheet *sheet, int col)
{
    return sheet->GetColRecord(col, 0)->DefCell->DataType;
}

} // namespace

// With "no." as the symbol, "No.5+10.5～No.6" is normalised to "no.5+10.5~no.6", cut to its first
// station and stripped to "5+10.5", so Main is 5 and Plus is 10.5.
TStationParts ParseStationParts(const QString &text)
{
    QString t = LCMapStr(text, kMapHalfWidth | kMapLowerCase);
    t.replace(u'〜', u'~').replace(u'～', u'~');
    TStationParts parts;
    parts.Symbol = StationSymbolOf(t);
    // Stands for the symbol wherever it occurs, so that a symbol holding "~" cannot cut the text.
    const QString mark = QStringLiteral("＄");
    if (!parts.Symbol.isEmpty())
        t.replace(parts.Symbol, mark);
    if (const qsizetype range = t.indexOf(u'~'); range >= 0)
        t.truncate(range);
    t.remove(mark);
    // The search starts at index 1 so that a leading sign stays with Main: "-3+5" gives -3 and 5.
    // The second part keeps its own sign, so "5-2" has Plus -2.
    qsizetype sign = -1;
    for (qsizetype i = 1; i < t.size() && sign < 0; ++i)
        if (t[i] == u'+' || t[i] == u'-')
            sign = i;
    parts.Main = StrToFloatSafe(sign < 0 ? t : t.left(sign));
    parts.Plus = sign < 0 ? 0 : StrToFloatSafe(t.mid(sign));
    return parts;
}

QString StationDistanceText(const TStationParts &previous, const TStationParts &current,
                            int interval)
{
    // With an interval of 20, going from 5+10 to 6+5 gives (6 - 5) * 20 - 10 + 5 = 15.
    const Extended distance =
        (current.Main - previous.Main) * interval - previous.Plus + current.Plus;
    if (previous.Symbol != current.Symbol || distance < 0)
        return QString();
    return FloatToPlainStr(distance);
}

QString NormalizeStationEntry(const QString &text)
{
    const QString normalized = NormalizeStationText(text);
    int caret = 0;
    const QString completed = CompleteStationSymbols(normalized, caret);
    // A range without its first station is kept as typed rather than cleared.
    return completed.isEmpty() ? normalized : completed;
}

// A start key is passed on unchanged, for the field to insert behind the symbol; a range key is
// cleared, because its mark is already in the text. Whenever the edit changes, the selection ends
// up empty at the caret.
bool FilterStationText(TStationEdit &edit, QChar &key, const std::function<QString()> &findSymbol)
{
    if (IsStationStartKey(key)) {
        const bool whole = edit.SelStart == 0 && edit.SelLength == edit.Text.size();
        if (!edit.Text.isEmpty() && !whole)
            return false;
        if (const QString symbol = findSymbol ? findSymbol() : QString(); !symbol.isEmpty())
            SetStationSymbol(symbol);
        edit.Text = StationSymbol();
        edit.Caret = int(edit.Text.size());
        edit.SelStart = edit.Caret;
        edit.SelLength = 0;
        return true;
    }
    if (key != u'~' && key != u'^')
        return false;
    key = QChar();
    // The mark replaces a selection, and the caret must move to the gap before it is compared with
    // the shortened text.
    if (edit.SelLength > 0) {
        edit.Text.remove(edit.SelStart, edit.SelLength);
        edit.Caret = edit.SelStart;
    }
    QString inserted = QStringLiteral("～");
    if (edit.Caret >= edit.Text.size()) {
        // The first station's own symbol is remembered so that both ends match: with "No." as the
        // symbol, "No.5" becomes "No.5～No.". Inside the text only the mark goes in.
        if (const QString own = StationSymbolOf(edit.Text); !own.isEmpty())
            SetStationSymbol(own);
        inserted += StationSymbol();
    }
    edit.Text.insert(edit.Caret, inserted);
    edit.Caret += int(inserted.size());
    edit.SelStart = edit.Caret;
    edit.SelLength = 0;
    return true;
}

void TSktnList::AddSokuten(const QString &station, const QString &distance, uint8_t subtotal,
                           const QString &corrDistance)
{
    auto entry = std::make_unique<TSokuten>();
    entry->Station = station;
    entry->Distance = distance;
    entry->CorrDistance = corrDistance;
    entry->Subtotal = subtotal;
    Add(std::move(entry));
}

TSktnList &SktnList()
{
    static TSktnList list;
    return list;
}

// ---- the columns of a sheet

TStationColumns::TStationColumns(TSheet *sheet, int stationCol, int distanceCol)
    : m_sheet(sheet)
    , m_stationCol(stationCol)
    , m_distanceCol(distanceCol)
{
}

// Columns and rows count from 1. Positions outside the sheet read as empty, so CopyStations can
// pass on the -1 of a missing column.
QString TStationColumns::ValueText(int col, int row) const
{
    if (col < 1 || row < 1 || col > m_sheet->GetColCount() || row > m_sheet->GetRowCount())
        return QString();
    return m_sheet->GetCell(col, row, 2)->ValueText(0);
}

// The kind of the distance cell marks a total row. That cell is read before ValueText checks the
// range, so callers must pass a row inside the sheet, as CalcDistance does.
QString TStationColumns::StationText(int row) const
{
    if (m_distanceCol > 0 && IsInputKind(m_sheet->GetCell(m_distanceCol, row, 2)->ValueKind))
        return QString();
    return TrimControls(ValueText(m_stationCol, row));
}

QString TStationColumns::DistanceText(int row) const
{
    if (m_distanceCol <= 0 || row < 1 || row > m_sheet->GetRowCount())
        return QString();
    const TCellObj *cell = m_sheet->GetCell(m_distanceCol, row, 2);
    // A total worked out by the sheet is no distance anyone typed.
    if (cell->ValueKind != CellCode::NotSet)
        return QString();
    const QString text = TrimControls(cell->ValueText(0));
    return text == QLatin1String("0") && cell->IsBlocked() ? QString() : text;
}

void TStationColumns::SetDistance(int row, const QString &text, bool updateFoot)
{
    if (m_distanceCol <= 0 || row < m_sheet->FirstDataRow() || row > m_sheet->GetRowCount())
        return;
    const TCellObj *cell = m_sheet->GetCell(m_distanceCol, row, 2);
    if (cell->ValueKind != CellCode::NotSet || cell->IsBlocked() || cell->ValueText(0) == text)
        return;
    m_sheet->SetCellValue(m_distanceCol, row, updateFoot, false, text, 0);
}

int TStationColumns::CalcDistance(int row, int interval, QString &distance) const
{
    // A failure leaves this blank, which a trimmed distance does not equal. Callers that compare
    // the texts therefore see a typed distance as different where none can be computed, for
    // example after a change of symbol.
    distance = QStringLiteral(" ");
    // The row above the first data row is a heading, not a station.
    if (m_stationCol <= 0 || row <= m_sheet->FirstDataRow() || row > m_sheet->GetRowCount())
        return -1;
    const QString previous = StationText(row - 1);
    const QString current = StationText(row);
    if (previous.isEmpty() && current.isEmpty())
        return -1;
    const QString text =
        StationDistanceText(ParseStationParts(previous), ParseStationParts(current), interval);
    if (text.isEmpty())
        return -1;
    distance = text;
    return 0;
}

bool TStationColumns::ConfirmCorrection()
{
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                           QStringLiteral("距離を自動修正します。\r\nよろしいですか？"),
                           MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

void TStationColumns::CellEdited(int col, int row, bool autoDistance, int interval)
{
    if (row < m_sheet->FirstDataRow() || row > m_sheet->GetRowCount())
        return;
    const uint8_t type = m_sheet->GetCell(col, row, 2)->DataType;
    const bool station = type == CellCode::DtStation;
    // Normalising comes first because CalcDistance reads the station back from the sheet. It also
    // runs with automatic distances off.
    if (m_stationCol > 0 && station) {
        const QString text = ValueText(col, row);
        if (const QString normalized = NormalizeStationEntry(text); normalized != text)
            m_sheet->SetCellValue(col, row, true, false, normalized, 0);
    }
    if (m_distanceCol <= 0 || !autoDistance || !(station || type == CellCode::DtDistance))
        return;
    // A station ends one distance and starts the next, so two rows are compared: d0 and d1 are
    // what the cells hold, c0 and c1 what the stations give.
    const QString d0 = DistanceText(row);
    QString c0 = QStringLiteral(" ");
    // If the edited cell is a distance that was just cleared, nothing is computed for it;
    // otherwise the value would come straight back and could not be deleted.
    const bool c0Valid = (station || !d0.isEmpty()) && CalcDistance(row, interval, c0) == 0;
    const QString d1 = DistanceText(row + 1);
    QString c1;
    const bool c1Valid = CalcDistance(row + 1, interval, c1) == 0;
    if (d0.isEmpty() && c0Valid)
        SetDistance(row, c0);
    // One question covers both rows. Yes also clears a distance that cannot be computed and fills
    // an empty one in the next row where it can.
    if (((!d0.isEmpty() && d0 != c0) || (!d1.isEmpty() && d1 != c1)) && ConfirmCorrection()) {
        SetDistance(row, c0Valid ? c0 : QString());
        SetDistance(row + 1, c1Valid ? c1 : QString());
    }
}

bool TStationColumns::DistanceDiffers(int col, int row, int interval) const
{
    if (m_stationCol <= 0 || m_distanceCol <= 0 || col != m_distanceCol ||
        row < m_sheet->FirstDataRow() || row > m_sheet->GetRowCount())
        return false;
    const QString distance = DistanceText(row);
    if (distance.isEmpty() || m_sheet->GetCell(col, row, 2)->IsBlocked())
        return false;
    QString computed;
    CalcDistance(row, interval, computed);
    return computed != distance;
}

int TStationColumns::LastColumnOfType(uint8_t type) const
{
    int found = -1;
    for (int c = m_sheet->GetFixedCols() + 1; c <= m_sheet->GetColCount(); ++c)
        if (ColumnType(m_sheet, c) == type)
            found = c;
    return found;
}

// The columns are looked up by data type, not taken from the constructor. The list is emptied
// first, so a selection without modified rows leaves nothing to paste.
void TStationColumns::CopyStations(TSktnList &list) const
{
    const int station = LastColumnOfType(CellCode::DtStation);
    const int distance = LastColumnOfType(CellCode::DtDistance);
    const int corrected = LastColumnOfType(CellCode::DtCorrDistance);
    list.Clear();
    TGridSelection *selected = m_sheet->GetSelectedRows();
    for (int r = m_sheet->FirstDataRow(); r <= m_sheet->GetRowCount(); ++r) {
        if (!selected->Contains(r) || !m_sheet->GetRowRecord(r, 0)->Modified)
            continue;
        bool subtotal = false;
        for (int c = 1; c <= m_sheet->GetColCount() && !subtotal; ++c)
            subtotal = m_sheet->GetCell(c, r, 2)->ValueKind != CellCode::NotSet;
        list.AddSokuten(ValueText(station, r), ValueText(distance, r), subtotal ? 1 : 0,
                        ValueText(corrected, r));
    }
}

bool TStationColumns::PasteStations(const TSktnList &list,
                                    const std::function<void(int, bool)> &setupRow)
{
    TGridSelection *selected = m_sheet->GetSelectedRows();
    if (list.Count() == 0 || selected->GetCount() == 0)
        return false;
    int row = selected->First();
    if (!InsertRows(row, false, 1))
        return false;
    for (int i = 0; i < list.Count(); ++i) {
        const TSokuten *entry = list.GetItem(i);
        for (int c = m_sheet->GetFixedCols() + 1; c <= m_sheet->GetColCount(); ++c) {
            const uint8_t type = ColumnType(m_sheet, c);
            if (type == CellCode::DtStation)
                m_sheet->SetCellValue(c, row, true, false, entry->Station, 0);
            else if (type == CellCode::DtDistance)
                m_sheet->SetCellValue(c, row, true, false, entry->Distance, 0);
            else if (type == CellCode::DtCorrDistance)
                m_sheet->SetCellValue(c, row, true, false, entry->CorrDistance, 0);
        }
        if (setupRow)
            setupRow(row, entry->Subtotal != 0);
        // The row moves on only when another entry follows, so no blank row is left behind the
        // last one. A refused insertion ends the loop, but the rows already written still count as
        // success.
        if (i + 1 < list.Count() && !InsertRows(++row, false, 1))
            break;
    }
    m_sheet->UpdateFootTotals();
    m_sheet->GetSelectedRows()->Clear();
    m_sheet->GetCopiedRows()->Clear();
    return true;
}

bool TStationColumns::InsertRows(int row, bool keepData, int count)
{
    // A sheet that inserts no row here (a single form in run mode) keeps its rows unwritten.
    const int before = m_sheet->GetRowCount();
    m_sheet->InsertRow(row, keepData, count);
    // Success is read from the row count, and the last wanted row must exist too: 3 rows at row 11
    // need a sheet of at least 11 + 3 - 1 = 13 rows.
    return m_sheet->GetRowCount() > before && row + count - 1 <= m_sheet->GetRowCount();
}

// Cells of an input kind lose kind and text, empty cells lose only their kind, and other cells
// with text stay as they are. This has to run before SetDistance, which refuses a cell whose kind
// is still set.
void TStationColumns::ClearNumberedRow(int row)
{
    for (int c = 1; c <= m_sheet->GetColCount(); ++c) {
        TCellObj *cell = m_sheet->StoredCell(c, row);
        if (!cell)
            continue;
        QString text;
        m_sheet->GetEditText(c, row, text, false);
        if (!IsInputKind(cell->ValueKind) && !text.isEmpty())
            continue;
        cell->ValueKind = CellCode::NotSet;
        if (!text.isEmpty())
            m_sheet->SetCellValue(c, row, false, false, QString(), 0);
    }
}

void TStationColumns::NumberStations(const TRecSktnEdit &rec, bool rowsSelected, int cursorRow,
                                     const std::function<void()> &beforeQuestion)
{
    if (m_stationCol <= 0 || rec.Last < rec.First)
        return;
    const bool keep = !rowsSelected;
    int at = 0;
    if (rowsSelected) {
        at = std::max(cursorRow, m_sheet->FirstDataRow());
    } else {
        at = m_sheet->GetRowCount();
        // A modified last row is not used as the insertion point. One extra row goes in and the
        // new last row takes that part: 10 rows become 11, and the stations start at row 11.
        if (at > m_sheet->GetFixedRows() && m_sheet->GetRowRecord(at, 0)->Modified) {
            if (!InsertRows(at, true, 1))
                return;
            at = m_sheet->GetRowCount();
        }
        // Without data rows the stations follow the heading instead of joining it.
        if (at <= m_sheet->GetFixedRows())
            at = m_sheet->GetRowCount() + 1;
    }
    // A range of more rows than a sheet can count writes none.
    const int64_t count = int64_t(rec.Last) - rec.First + 1;
    // The 64-bit count keeps Last - First + 1 from overflowing, and subtracting the row count here
    // avoids an int sum that could overflow.
    if (count > std::numeric_limits<int>::max() - m_sheet->GetRowCount())
        return;
    // All rows go in at once: one at a time each insertion moves every row after it.
    if (!InsertRows(at, keep, int(count)))
        return;
    for (int64_t n = rec.First; n <= rec.Last; ++n, ++at) {
        ClearNumberedRow(at);
        // The totals follow once, after the last row.
        m_sheet->SetCellValue(m_stationCol, at, false, false, rec.Symbol + QString::number(n), 0);
        if (m_distanceCol > 0 && at > m_sheet->FirstDataRow()) {
            // Only the first station depends on whatever stands above it. The others follow a
            // number one lower, so with Interval 20 the stations 4 and 5 after 3 get "20" each.
            if (n == rec.First) {
                QString distance;
                SetDistance(at,
                            CalcDistance(at, rec.Interval, distance) == 0 ? distance : QString(),
                            false);
            } else {
                SetDistance(at, QString::number(rec.Interval), false);
            }
        }
    }
    if (m_sheet->AutoCalc)
        m_sheet->UpdateFootTotals();
    const int last = at - 1;
    if (m_distanceCol <= 0)
        return;
    // The row behind the new block now follows a different station, so a distance already there
    // may no longer fit.
    const QString next = DistanceText(last + 1);
    QString computed;
    const bool valid = CalcDistance(last + 1, rec.Interval, computed) == 0;
    if (next.isEmpty() || next == computed)
        return;
    if (beforeQuestion)
        beforeQuestion();
    if (ConfirmCorrection())
        SetDistance(last + 1, valid ? computed : QString());
}

void TStationColumns::RecalcDistances(int interval)
{
    if (m_stationCol <= 0 || m_distanceCol <= 0)
        return;
    for (int r = m_sheet->FirstDataRow(); r <= m_sheet->GetRowCount(); ++r) {
        QString distance;
        // Nothing is asked here. A row with a blank station gets an empty distance, and so does
        // the first data row, which CalcDistance refuses. SetDistance still spares computed and
        // blocked cells.
        const bool valid = !StationText(r).isEmpty() && CalcDistance(r, interval, distance) == 0;
        SetDistance(r, valid ? distance : QString());
    }
}

} // namespace zq
