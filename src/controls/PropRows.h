#pragma once
// The rows of a property grid without its window: one record per property, the sections they
// are grouped into, which grid row shows what, and the value texts of the named colour lists.
#include "foundation/Graphics.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

// How a row's value is edited in place.
enum TPropKind : uint8_t {
    pkText = 0,
    pkReadOnly = 1,
    pkList = 2,
    pkFixedList = 3,
    pkTrueFalse = 4,
    pkYesNo = 5,
    pkNamedColor = 6,
    pkFixedNamedColor = 7,
    pkValueButton = 8,
    pkFixedValueButton = 9,
    pkColorButton = 10,
    pkFileName = 11,
    pkDirectoryName = 12,
    pkPlain = 13, // and above: shown, never edited
};

struct TPropRec
{
    QString Caption;
    QString Value;
    uint8_t Kind = pkText;
    TColor CaptionColor = 0;
    TColor ValueColor = 0;
    QString ColorText;
    bool SectionOpen = false; // read on a section's first row
    QString Section;
    // Made when the row first gets a list kind and kept afterwards. For the named colour kinds
    // each line is "name=value".
    std::unique_ptr<QStringList> PickList;
};

class TPropGridList
{
public:
    TPropGridList();

    int Count() const { return int(m_rows.size()); }
    // Negative or unchanged counts are ignored; rows are freed from the end or appended empty.
    // True when the count changed.
    bool SetCount(int count);
    // Raises "TPropGrid: Index Error" outside 0..Count-1.
    TPropRec &Row(int index);
    const TPropRec &Row(int index) const;
    // Creates the pick list on the first list kind.
    void SetKind(int index, uint8_t kind);

    bool BreakBySection() const { return m_breakBySection; }
    void SetBreakBySection(bool value) { m_breakBySection = value; }
    // -1 or below opens every section; a row index opens its section; beyond the rows, nothing.
    void ExpandSection(int index);
    // The index of the first row of the section that holds Index.
    int SectionStart(int index) const;

    // Rebuilds the map of grid rows: a row index, or a section header as the bitwise complement
    // of its section's first row. Sections are shown only with BreakBySection; a closed
    // section shows only its header.
    void Layout();
    const std::vector<int> &RowMap() const { return m_map; }
    // The grid row count: the map plus the empty end row (one row when there are none).
    int GridRowCount() const { return int(m_map.size()) + 1; }
    // The grid row showing Index: its header when the section is closed; 0 when none.
    int GridRowOf(int index) const;
    // The row index a grid row stands for (a header stands for its section's first row); -1 for
    // the end row.
    int IndexOfGridRow(int gridRow) const;
    bool IsHeader(int gridRow) const;

private:
    std::vector<std::unique_ptr<TPropRec>> m_rows;
    std::vector<int> m_map;
    bool m_breakBySection = false;
};

// The fixed lists of the toggle kinds.
const QStringList &TrueFalseList();
const QStringList &YesNoList();
// The named-list entries as (name, value) pairs of "name=value" lines.
QString NamedListName(const QString &line);
QString NamedListValue(const QString &line);
// The name paired with Value, or nothing.
std::optional<QString> NameOfValue(const QStringList &list, const QString &value);
// "$" and eight upper-case hexadecimal digits of an integer text; empty when it is no number.
QString ColorValueText(const QString &text);
// The value of a named-list edit text: the value paired with it as a name, else its number.
QString NamedValueOf(const QStringList &list, const QString &editText);
// The colour a value text names ("$" hexadecimal or decimal); nothing when it is no number.
std::optional<TColor> ColorOfValue(const QString &value);
// The next text of a toggle kind's double click.
QString ToggledValue(uint8_t kind, const QString &shown);

} // namespace zq
