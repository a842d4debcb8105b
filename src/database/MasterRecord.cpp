/*
 * Moves a master row between a record in memory and a table, query or buffer, choosing the
 * accessor for each field by its declared type. Fields are matched by number, so both sides must
 * follow the same field table.
 */
#include "database/MasterRecord.h"

namespace zq {

// Keeps a pointer to def, which must outlive the record. Each field starts as an empty text and 0.
TFieldRecord::TFieldRecord(const TTableDef &def)
    : m_def(&def)
    , m_values(def.Fields.size())
{
}

void TFieldRecord::ReadFrom(TMyFieldAccess &source)
{
    for (int i = 0; i < FieldCount(); ++i) {
        switch (m_def->Fields[size_t(i)].DataType) {
        case ftString:
        case ftMemo:
            SetStr(i, source.GetString(i));
            break;
        case ftSmallint:
            SetInt(i, source.GetSmallint(i));
            break;
        case ftInteger:
            SetInt(i, source.GetInteger(i));
            break;
        case ftFloat:
            SetFlt(i, source.GetFloat(i));
            break;
        // Other types are passed over, so their value stays as it was.
        default:
            break;
        }
    }
}

void TFieldRecord::WriteTo(TMyFieldAccess &target) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        switch (m_def->Fields[size_t(i)].DataType) {
        case ftString:
        case ftMemo:
            target.SetString(i, Str(i));
            break;
        case ftSmallint:
            target.SetSmallint(i, qint16(Int(i)));
            break;
        case ftInteger:
            target.SetInteger(i, Int(i));
            break;
        case ftFloat:
            target.SetFloat(i, Flt(i));
            break;
        default:
            break;
        }
    }
}

} // namespace zq
