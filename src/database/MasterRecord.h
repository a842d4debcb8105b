#pragma once
// One master row in memory: its values by field number, as declared by the row's field table
// (texts, 16- and 32-bit integers and extended values; binary columns are not held).
#include "database/TableDefs.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

class TFieldRecord
{
public:
    explicit TFieldRecord(const TTableDef &def);
    const TTableDef &Def() const { return *m_def; }
    int FieldCount() const { return int(m_values.size()); }

    QString Str(int index) const { return m_values.at(size_t(index)).Text; }
    qint32 Int(int index) const { return qint32(m_values.at(size_t(index)).Number); }
    Extended Flt(int index) const { return m_values.at(size_t(index)).Number; }
    void SetStr(int index, const QString &value) { m_values.at(size_t(index)).Text = value; }
    void SetInt(int index, qint32 value) { m_values.at(size_t(index)).Number = value; }
    void SetFlt(int index, Extended value) { m_values.at(size_t(index)).Number = value; }

    // Every field from the current row of Source (a table, a table reading a bound query, or a
    // record buffer) declared with the same field table.
    void ReadFrom(TMyFieldAccess &source);
    // Every field into the current row of Target.
    void WriteTo(TMyFieldAccess &target) const;
    // Field by field from a record of the same field table.
    void CopyFrom(const TFieldRecord &other) { m_values = other.m_values; }

private:
    struct Value
    {
        QString Text;
        Extended Number = 0;
    };
    const TTableDef *m_def;
    std::vector<Value> m_values;
};

// Adds Item to an owning list: appended when Append is set or Pos lies outside the list, else
// inserted at Pos. Returns the item.
template <class L, class T> T *AddAt(L &list, std::unique_ptr<T> item, bool append, int pos)
{
    T *raw = item.get();
    if (append || pos < 0 || pos > list.Count())
        list.Add(std::move(item));
    else
        list.Insert(pos, std::move(item));
    return raw;
}

} // namespace zq
