#pragma once
// The general-table file (".zqa"): one general table outside a design, its sheet record with
// the column layout and its stored rows, in the compressed XML container (plain XML is read as
// well). Reading fills fresh buffers only; the table changes when the caller copies them over
// its own records after the settings dialog's OK.
#include "database/RowBuffers.h"
#include "foundation/DBVersions.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <vector>

namespace zq {

// A file that is not a general table of this kind, or of a version this program does not know.
ZQ_DECLARE_ERROR(ECalcData, EZQError)

// The data version general-table files are written for.
inline constexpr quint32 kCalCCGFileVersion = 0x202000;

struct TCalCCGFile
{
    QString LsNam;  // the sheet's name
    QString LsTyp;  // the 5-character sheet-kind code
    TMemSLW Sheets; // the sheet record
    TMemCLW Rows;   // the stored rows in grid order
    quint32 Version = 0;
};

// Writes the sheet records and, per data row, its record of Rows (-1: an empty record) to
// FileName, marked with Version.
void WriteCalCCGFile(const QString &fileName, const TDBVerList &version, const QString &name,
                     const QString &kindCode, TMemSLW &sheets, TMemCLW &rows,
                     const std::vector<int> &rowRecords);

// Reads FileName for a table of KindCode into File. A file that cannot be opened, inflated or
// parsed (the reader's message), a foreign file, one of another kind, without a sheet record or
// of an unknown version raise ECalcData, its message followed by the file's name. The "%sheet" line
// of a file older than 2013.01 gets A4, 100 % and its orientation in field 9.
void ReadCalCCGFile(const QString &fileName, const QString &kindCode, TCalCCGFile &file);

// Replaces the table's records by those read: every existing record is marked deleted, then
// record i of the file is copied over existing record i (appended beyond them) keeping that
// record's number (0 for an appended one), with flag 0 := SheetFlag0 and flag 1 := 0.
void ReplaceCalCCGRecords(TCalCCGFile &file, TMemSLW &sheets, TMemCLW &rows, int sheetFlag0);

} // namespace zq
