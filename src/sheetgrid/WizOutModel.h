#pragma once
// What the export wizard holds apart from its windows: the sheet's named columns, the chosen
// output columns in order, the title, data and memo switches, and the CSV it writes.
#include <QString>
#include <QStringList>

namespace zq {

class TSheet;

class TWizOutModel
{
public:
    // The names of Sheet's columns that are not blank, in column order; data and memo on, both
    // off and unavailable when the sheet has no memo rows.
    explicit TWizOutModel(TSheet *sheet);

    const QStringList &SysFields() const { return m_sysFields; }
    const QStringList &OutFields() const { return m_outFields; }
    // ">": appends a sheet item unless it is there already.
    void AddField(const QString &name);
    // ">>": all sheet items.
    void AddAllFields() { m_outFields = m_sysFields; }
    // "<": removes the output item at Index (nothing outside the list).
    void RemoveField(int index);
    // "<<".
    void ClearFields() { m_outFields.clear(); }

    bool Title = false;
    bool Data = true;
    bool Memo = true;
    bool MemoEnabled() const { return m_memoEnabled; }

    // The lines of the file: an optional title line, then per modified data row its line and,
    // with data and memo both on, its second line.
    QStringList CsvLines() const;
    // Writes the lines as CP932 text, replacing the file only when complete. A character CP932
    // lacks is refused (EZQError naming it) before the file is touched.
    void WriteCsv(const QString &fileName) const;

private:
    enum class TPick { Value, Memo, Empty };
    QString FieldText(int col, int row, bool secondLine) const;
    TPick Pick(uint8_t memoInput, bool secondLine) const;

    TSheet *m_sheet;
    QStringList m_sysFields;
    QStringList m_outFields;
    bool m_memoEnabled = true;
};

} // namespace zq
