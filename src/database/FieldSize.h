#pragma once
// The declared sizes of the tables' fields, for edits that must keep their texts within a column.
namespace zq {

struct TTableDef;

// The declared size of a field (the bytes of a text column); 0 when the table has no such field.
int FieldSize(const TTableDef &def, const char *name);

} // namespace zq
