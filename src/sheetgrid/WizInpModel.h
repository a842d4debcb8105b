#pragma once
// What the import wizard holds apart from its windows: the rows read from a file, the mapping of
// each file column to a column of the target sheet, the two-tier layout and the lines handed to
// the sheet editor.
#include "sheetgrid/ImportFile.h"

#include <cstdint>
#include <vector>

namespace zq {

class TSheet;

// One entry of the mapping list; entry 0 is "[取込なし]" and has no record.
struct TWizColChoice
{
    QString Name;
    bool HasRecord = false;
    uint8_t HAlign = 0;
    uint8_t DataType = 1;
    uint8_t MemoInput = 255;
};

class TWizInpModel
{
public:
    static const QString &NoImportText(); // "[取込なし]"

    // The layout offered for a sheet kind: 0 "１段", 1 "２段（上段）", 2 "２段（下段）"; Enabled
    // tells whether the kind lets the user choose one.
    static int LayoutOfKind(int32_t sheetKind, bool &enabled);

    // Replaces the rows; the mapping is rebuilt by BuildChoices.
    void SetTable(TImportTable table);
    void Clear() { SetTable({}); }
    int ColCount() const { return m_table.Cols; }
    int RowCount() const { return int(m_table.Rows.size()); }
    // Text of a file cell (0-based), empty beyond the row's end.
    QString Text(int col, int row) const;

    // The choices "[取込なし]" and one per column of Target (name and the alignment, data type
    // and memo input of its first data row's cell); file column i maps to target column i where
    // that exists.
    void BuildChoices(TSheet *target);
    const std::vector<TWizColChoice> &Choices() const { return m_choices; }
    int TargetCols() const { return int(m_choices.size()) - 1; }
    // Choice index of a file column (0-based): 0 for none.
    int Mapping(int col) const;
    // Maps a file column to a choice; false (nothing changes) when another column already has
    // it and it is not a station column, which may take several file columns.
    bool SetMapping(int col, int choice);

    // Whether the cell of grid row Row (the first file row is row 2) in file column Col is
    // written as a memo value in the layout, so the preview marks it.
    bool IsMemoCell(int layout, int col, int row) const;
    // Removes file rows (0-based, any order, repeats ignored).
    void DeleteRows(std::vector<int> rows);

    // One CSV line per row with a field per target column; file columns mapped to one column
    // are joined in column order; a line whose last field is empty ends with an extra ",".
    QStringList ImportLines() const;

private:
    TImportTable m_table;
    std::vector<TWizColChoice> m_choices{TWizColChoice{NoImportText()}};
    std::vector<int> m_mapping; // per file column
};

} // namespace zq
