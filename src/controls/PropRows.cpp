/*
 * Keeps a property grid's rows, works out which grid line shows which row, and converts between
 * the texts that rows show and store. Layout fills m_map with one entry per visible line: a row's
 * index or, for a section header, the complement of the section's first index. Lookups go through
 * that map. Neither SetCount nor ExpandSection rebuilds it, so Layout must run after them before
 * lines are looked up.
 */
#include "PropRows.h"

#include "foundation/ZQTypes.h"

namespace zq {

namespace {

bool IsListKind(uint8_t kind)
{
    return kind == pkList || kind == pkFixedList || kind == pkNamedColor ||
           kind == pkFixedNamedColor;
}

std::optional<qint64> IntegerOf(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The range spans signed and unsigned 32-bit values, so "-1" and "$FFFFFFFF" both pass and end
    // up as the same colour number.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return std::nullopt;
    return v;
}

} // namespace

TPropGridList::TPropGridList()
{
    SetCount(3);
    Layout();
}

bool TPropGridList::SetCount(int count)
{
    if (count < 0 || count == Count())
        return false;
    // Shrinking destroys the last rows, so references to them obtained from Row become invalid.
    if (count < Count())
        m_rows.resize(size_t(count));
    while (Count() < count)
        m_rows.push_back(std::make_unique<TPropRec>());
    return true;
}

TPropRec &TPropGridList::Row(int index)
{
    return const_cast<TPropRec &>(std::as_const(*this).Row(index));
}

const TPropRec &TPropGridList::Row(int index) const
{
    if (index < 0 || index >= Count())
        throw EZQError(QStringLiteral("TPropGrid: Index Error"));
    return *m_rows[size_t(index)];
}

void TPropGridList::SetKind(int index, uint8_t kind)
{
    TPropRec &row = Row(index);
    row.Kind = kind;
    if (IsListKind(kind) && !row.PickList)
        row.PickList = std::make_unique<QStringList>();
}

// A section is an unbroken run of rows with the same name; the same name after a different section
// starts a new one. The index must be valid, as nothing checks it here.
int TPropGridList::SectionStart(int index) const
{
    while (index > 0 && m_rows[size_t(index - 1)]->Section == m_rows[size_t(index)]->Section)
        --index;
    return index;
}

void TPropGridList::ExpandSection(int index)
{
    if (index < 0) {
        for (auto &row : m_rows)
            row->SectionOpen = true;
    } else if (index < Count()) {
        // Layout looks only at the flag of a section's first row, so that is the one to set.
        m_rows[size_t(SectionStart(index))]->SectionOpen = true;
    }
}

void TPropGridList::Layout()
{
    m_map.clear();
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!m_breakBySection) {
            m_map.push_back(i);
            continue;
        }
        // Rows in sections A, A, B with A closed and B open give ~0, ~2, 2, which is -1, -3, 2.
        // The complement is negative even for row 0, where a minus sign would not be.
        if (i == 0 || m_rows[size_t(i)]->Section != m_rows[size_t(i - 1)]->Section) {
            start = i;
            m_map.push_back(~i);
        }
        if (m_rows[size_t(start)]->SectionOpen)
            m_map.push_back(i);
    }
}

int TPropGridList::GridRowOf(int index) const
{
    if (index < 0)
        return 0;
    for (size_t g = 0; g < m_map.size(); ++g)
        if (m_map[g] == index)
            return int(g);
    if (index < Count() && m_breakBySection) {
        // A row hidden in a closed section is answered with the line of its header.
        const int header = ~SectionStart(index);
        for (size_t g = 0; g < m_map.size(); ++g)
            if (m_map[g] == header)
                return int(g);
    }
    return 0;
}

int TPropGridList::IndexOfGridRow(int gridRow) const
{
    if (gridRow < 0 || gridRow >= int(m_map.size()))
        return -1;
    const int entry = m_map[size_t(gridRow)];
    return entry < 0 ? ~entry : entry;
}

bool TPropGridList::IsHeader(int gridRow) const
{
    return gridRow >= 0 && gridRow < int(m_map.size()) && m_map[size_t(gridRow)] < 0;
}

const QStringList &TrueFalseList()
{
    static const QStringList list = QStringLiteral("True,False").split(QLatin1Char(','));
    return list;
}

const QStringList &YesNoList()
{
    static const QStringList list = QStringLiteral("Yes,No").split(QLatin1Char(','));
    return list;
}

QString NamedListName(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString NamedListValue(const QString &line)
{
    // Only the first '=' splits: "a=b=c" has the value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

std::optional<QString> NameOfValue(const QStringList &list, const QString &value)
{
    for (const QString &line : list)
        if (NamedListValue(line) == value)
            return NamedListName(line);
    return std::nullopt;
}

QString ColorValueText(const QString &text)
{
    const std::optional<qint64> v = IntegerOf(text);
    if (!v)
        return {};
    // "255" becomes "$000000FF", and "-1" becomes "$FFFFFFFF".
    return QStringLiteral("$%1").arg(quint32(*v), 8, 16, QLatin1Char('0')).toUpper();
}

QString NamedValueOf(const QStringList &list, const QString &editText)
{
    for (const QString &line : list)
        if (NamedListName(line) == editText)
            return NamedListValue(line);
    return ColorValueText(editText);
}

std::optional<TColor> ColorOfValue(const QString &value)
{
    const std::optional<qint64> v = IntegerOf(value);
    if (!v)
        return std::nullopt;
    return TColor(quint32(*v));
}

QString ToggledValue(uint8_t kind, const QString &shown)
{
    const QStringList &pair = kind == pkYesNo ? YesNoList() : TrueFalseList();
    // Any text other than the first of the pair, even an empty one, turns into the first.
    return shown == pair[0] ? pair[1] : pair[0];
}

} // namespace zq
