#pragma once
// Station (測点) and distance (距離) columns of a quantity sheet: distances worked out from
// consecutive stations, station texts completed as they are typed and entered, the program-wide
// list of copied stations, and the numbering, pasting and recalculation that write them.
#include "foundation/LibList.h"
#include "foundation/LibNumber.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace zq {

class TSheet;

// A station text as distances read it: its symbol (half-width, lower case) and the numbers
// before and after its plus sign; the part after a "～" is left out.
struct TStationParts
{
    QString Symbol;
    Extended Main = 0;
    Extended Plus = 0;
};
TStationParts ParseStationParts(const QString &text);

// (current.Main - previous.Main) * Interval - previous.Plus + current.Plus as "0.########";
// empty when the symbols differ or the distance is negative.
QString StationDistanceText(const TStationParts &previous, const TStationParts &current,
                            int interval);

// A station entered into a cell: full-width digits and signs made half-width, "^" a range mark,
// bare parts of a range given the remembered symbol (the first part's own symbol becomes the
// remembered one). A text starting with a range mark is kept as normalised.
QString NormalizeStationEntry(const QString &text);

// The text, selection and caret of a station field while a key is typed into it.
struct TStationEdit
{
    QString Text;
    int Caret = 0;
    int SelStart = 0;
    int SelLength = 0;
};
// Completes a station while it is typed: a digit or sign typed into an empty or wholly selected
// field starts it with the symbol FindSymbol gives (or the remembered one) and lets the key
// through; "~" or "^" is consumed and puts a range mark in (with the symbol when typed at the
// end). True when Edit changed.
bool FilterStationText(TStationEdit &edit, QChar &key, const std::function<QString()> &findSymbol);

// One copied station: station, distance and corrected distance texts and the subtotal flag.
struct TSokuten
{
    QString Station;
    QString Distance;
    QString CorrDistance;
    uint8_t Subtotal = 0;
};

class TSktnList : public TListObject<TSokuten>
{
public:
    void AddSokuten(const QString &station, const QString &distance, uint8_t subtotal,
                    const QString &corrDistance);
};
// The copied stations, one list for every editor of the program run.
TSktnList &SktnList();

// What the numbering dialog hands back.
struct TRecSktnEdit
{
    QString Symbol;
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Interval = 0;
};

// The station operations on the data rows of a work sheet.
class TStationColumns
{
public:
    // Columns of the sheet (0 when it has none), as the editor found them.
    TStationColumns(TSheet *sheet, int stationCol, int distanceCol);

    // The distance of Row from the row above: 0 and the text, or -1 and " " when it cannot be
    // worked out (different symbols, negative, or Row is the first data row).
    int CalcDistance(int row, int interval, QString &distance) const;
    // The station of a row, trimmed; empty on a total row.
    QString StationText(int row) const;
    // The distance of a row, trimmed; empty for a blocked "0" and for a computed cell.
    QString DistanceText(int row) const;
    // UpdateFoot false leaves the foot totals to the caller.
    void SetDistance(int row, const QString &text, bool updateFoot = true);

    // After a cell of the work sheet was edited: a station is normalised and, with Auto, the
    // distances of its row and the next are filled or, after the question, corrected.
    void CellEdited(int col, int row, bool autoDistance, int interval);
    // The distance cell differs from the distance its station gives (highlighted).
    bool DistanceDiffers(int col, int row, int interval) const;

    // The modified rows among the selected ones, into List.
    void CopyStations(TSktnList &list) const;
    // The list as new rows at the first selected row; SetupRow formats each (row, subtotal).
    // False when no row is selected.
    bool PasteStations(const TSktnList &list, const std::function<void(int, bool)> &setupRow);
    // Writes the numbered stations: appended after the last row, or before CursorRow when
    // rows are selected. BeforeQuestion runs before the next row's distance is questioned.
    void NumberStations(const TRecSktnEdit &rec, bool rowsSelected, int cursorRow,
                        const std::function<void()> &beforeQuestion);
    // Every data row's distance from its station, or empty.
    void RecalcDistances(int interval);

    // Columns after the fixed ones whose data type is Type; the last one, or -1.
    int LastColumnOfType(uint8_t type) const;

private:
    QString ValueText(int col, int row) const;
    void ClearNumberedRow(int row);
    // Count rows at Row; false when the sheet took none there.
    bool InsertRows(int row, bool keepData, int count);
    // The question before distances the user gave are overwritten.
    static bool ConfirmCorrection();

    TSheet *m_sheet;
    int m_stationCol;
    int m_distanceCol;
};

} // namespace zq
