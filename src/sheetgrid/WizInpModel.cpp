/*
 * Holds an imported table, the columns of a target sheet and a mapping between them, and turns the
 * rows into CSV lines. SetTable comes first and resets the mapping; BuildChoices then reads the
 * target and maps by position, and SetMapping changes single columns. ImportLines and IsMemoCell
 * work from the mapping in force at the time of the call.
 */
#include "WizInpModel.h"

#include "Sheet.h"
#include "foundation/LibCSV.h"
#include "foundation/SheetKinds.h"

#include <algorithm>

namespace zq {

const QString &TWizInpModel::NoImportText()
{
    static const QString text = QStringLiteral("[取込なし]");
    return text;
}

int TWizInpModel::LayoutOfKind(int32_t sheetKind, bool &enabled)
{
    // The volume and section sheets (CVS, CSS, CSN, CVD, CSD) have two-tier rows.
    static constexpr int twoTier[] = {skAvgSectionVolume, skAvgWidthArea, skAvgSlopeArea,
                                      skAvgDistanceVolume, skAvgDistanceArea};
    const int base = SheetKindBase(sheetKind);
    enabled = std::find(std::begin(twoTier), std::end(twoTier), base) != std::end(twoTier);
    if (!enabled)
        return 0;
    // Variant 0x300 gives 1, while 0x200, like any other variant not named here, gives 2.
    switch (SheetKindVariant(sheetKind)) {
    case 0:
        return 0;
    case 0x100:
    case 0x300:
    case 0x500:
    case 0x700:
        return 1;
    default:
        return 2;
    }
}

void TWizInpModel::SetTable(TImportTable table)
{
    m_table = std::move(table);
    m_mapping.assign(size_t(m_table.Cols), 0);
}

QString TWizInpModel::Text(int col, int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    const QStringList &cells = m_table.Rows[size_t(row)];
    return col >= 0 && col < cells.size() ? cells[col] : QString();
}

void TWizInpModel::BuildChoices(TSheet *target)
{
    // Entry 0 shifts the others by one, so a choice index equals the target's 1-based column
    // number.
    m_choices.assign(1, TWizColChoice{NoImportText()});
    const int cols = target ? target->GetColCount() : 0;
    for (int c = 1; c <= cols; ++c) {
        const TCellObj *cell = target->GetCell(c, target->FirstDataRow(), 2);
        m_choices.push_back({target->GetColRecord(c, 0)->Name, true, cell->HAlign, cell->DataType,
                             cell->MemoInput});
    }
    m_mapping.assign(size_t(m_table.Cols), 0);
    // Five file columns and three target columns give the mapping 1, 2, 3, 0, 0.
    for (int i = 0; i < m_table.Cols && i < cols; ++i)
        m_mapping[size_t(i)] = i + 1;
}

int TWizInpModel::Mapping(int col) const
{
    return col >= 0 && size_t(col) < m_mapping.size() ? m_mapping[size_t(col)] : 0;
}

bool TWizInpModel::SetMapping(int col, int choice)
{
    if (col < 0 || size_t(col) >= m_mapping.size() || choice < 0 ||
        size_t(choice) >= m_choices.size())
        return false;
    // Data type 2 and choice 0 may be shared by several file columns; other choices take one.
    if (choice != 0 && m_choices[size_t(choice)].DataType != 2)
        for (size_t i = 0; i < m_mapping.size(); ++i)
            if (int(i) != col && m_mapping[i] == choice)
                return false;
    m_mapping[size_t(col)] = choice;
    return true;
}

bool TWizInpModel::IsMemoCell(int layout, int col, int row) const
{
    const TWizColChoice &choice = m_choices[size_t(Mapping(col))];
    const uint8_t t = choice.HasRecord ? choice.DataType : 1;
    if (t == 1 || t == 2)
        return false;
    // The first file row is row 2, so even rows open each pair. In layout 1 a column of type 3 is
    // a memo in row 2, one of type 0 in row 3.
    const bool even = row % 2 == 0;
    switch (layout) {
    case 1:
        return (t == 3 || t == 4) ? even : !even;
    case 2:
        return even;
    default:
        return false;
    }
}

// Rows that stay move forward in a single pass. For {3, 1, 1} and five rows, rows 0, 2 and 4 land
// at 0, 1 and 2. Numbers outside the table match nothing.
void TWizInpModel::DeleteRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto &all = m_table.Rows;
    size_t out = 0;
    size_t next = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        while (next < rows.size() && rows[next] < int(i))
            ++next;
        if (next < rows.size() && rows[next] == int(i))
            continue;
        if (out != i)
            all[out] = std::move(all[i]);
        ++out;
    }
    all.resize(out);
}

QStringList TWizInpModel::ImportLines() const
{
    const int targetCols = TargetCols();
    QStringList lines;
    lines.reserve(RowCount());
    TCSVList fields;
    for (const QStringList &cells : m_table.Rows) {
        fields.clear();
        for (int i = 0; i < targetCols; ++i)
            fields << QString();
        for (int c = 0; c < m_table.Cols; ++c) {
            const int j = Mapping(c);
            // File columns "No.1" and "+5" mapped to one target give "No.1+5"; cells beyond a
            // short row add nothing.
            if (j >= 1 && j <= targetCols && c < cells.size())
                fields[j - 1] += cells[c];
        }
        QString line = fields.GetCSVText();
        if (!fields.isEmpty() && fields.back().isEmpty())
            line += u',';
        lines << line;
    }
    return lines;
}

} // namespace zq
