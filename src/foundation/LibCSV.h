#pragma once
// One CSV record as a list of fields, with typed readers that fall back to a default and
// writers that pad missing fields.
#include <QStringList>
#include <cstdint>

#include "foundation/ZQTypes.h"

namespace zq {

class TCSVList : public QStringList
{
public:
    TCSVList() = default;

    void SetFieldIndex(int Index) { m_fieldIndex = Index; }
    // The field cursor, then advanced by one.
    int NextFieldIndex() { return m_fieldIndex++; }
    // Encloses every field in double quotes when set.
    TCSVList &SetAlwaysQuote(bool Value)
    {
        m_alwaysQuote = Value;
        return *this;
    }

    // The fields as one CSV record.
    QString GetCSVText() const;
    // Replaces the fields by those of one CSV record.
    void SetCSVText(const QString &Text);
    // True when Text ends inside a quoted field: the record goes on after the line break that
    // cut it (a field holding CR LF is written quoted, and a line reader splits it there).
    static bool IsOpenRecord(const QString &Text);

    QString ReadString(int Index, const QString &Default) const;
    int32_t ReadInteger(int Index, int32_t Default) const;
    Extended ReadFloat(int Index, Extended Default) const;
    bool ReadBool(int Index, bool Default) const;

    // Replaces field Index, or pads with empty fields up to Index and appends.
    void WriteString(int Index, const QString &Value);
    void WriteInteger(int Index, int64_t Value);
    void WriteFloat(int Index, Extended Value);
    void WriteBool(int Index, bool Value);

private:
    // Splits Text into Out when given; true when it ends inside a quoted field.
    static bool Parse(const QString &Text, QStringList *Out);
    // The field when it exists and is not empty.
    const QString *Field(int Index) const;

    int m_fieldIndex = 0;
    bool m_alwaysQuote = false;
};

} // namespace zq
