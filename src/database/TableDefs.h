#pragma once
// Tables declared as data: one field table per table serves the work form, the stored form
// and the record buffer, so that a field number means the same field in all three.
#include "database/DbTypes.h"

#include <QString>
#include <vector>

namespace zq {

class TMyTbl;

// The work number under which a work table is declared as a transfer table of design files:
// its base name followed by the session's transfer suffix (TMyDb::TransferSuffix).
inline const QString kImportExportWorkNo = QStringLiteral("IMPORT/EXPORT");

// Suffixes of the further table sets of a work: the set a design file is read into for reference,
// and the set another design's data is imported into. Table names hold letters and digits only.
inline const QString kWorkRefSuffix = QStringLiteral("REF");
inline const QString kWorkImportSuffix = QStringLiteral("TMP");
// The set a design file is read into before it becomes a work: this prefix and the session's
// own letters.
inline const QString kStagedWorkPrefix = QStringLiteral("ZQD");

// The sets above are only read within the run that made them and dropped after it: where the
// database has a schema of the connection's own (TSqlDialect::SessionSchema), they live there.
bool IsSessionWorkNo(const QString &workNo);

struct TFieldDef
{
    const char *Name;
    quint8 DataType;
    qint32 Size;
    bool Required;
    bool AsXML;
};

// Flags packed one character each into a text field.
struct TFlagHostDef
{
    const char *HostField;
    int Count;
};

struct TIndexDef
{
    const char *Key;    // name after the prefix, e.g. "TANSLISTKEY"
    const char *Fields; // field names joined by ";"
    quint8 Options;
    bool WorkOnly; // the stored form has no such index
};

enum class TTableForm {
    Single,          // one table (control and administration tables)
    Pair,            // work form with a leading placeholder, stored form with KOJICODE
    PairWithKojiCode // both forms carry KOJICODE as field 0 (the design attribute table)
};

struct TTableDef
{
    QString BaseName;
    QString WorkIndexPrefix;   // "TLWIDX_"; index names of the work form end in the work number
    QString StoredIndexPrefix; // "TLDIDX_" (for a single table its own prefix)
    TTableForm Form = TTableForm::Pair;
    std::vector<TFieldDef> Fields; // after the placeholder or KOJICODE of a pair
    std::vector<TFlagHostDef> Flags;
    std::vector<TIndexDef> Indexes;
    int BlockSize = 2048;
    bool Protected = true;
    // DELCOUNT marks rows deleted in the work (not so for the attribute table, where it is
    // the design's deletion generation counter).
    bool MarksDeletedRows = true;
};

// Declares the work form for a work number (empty: "0000"); nothing is done when the table
// already bears that name, except under the import/export work number, which always declares.
void DeclareWorkForm(TMyTbl &table, const TTableDef &def, const QString &workNo);
// Declares the stored form (or the single table).
void DeclareStoredForm(TMyTbl &table, const TTableDef &def);
// The same field and flag declarations on any declaration holder (record buffers).
void DeclareFieldsAndFlags(TMyFieldAccess &target, const TTableDef &def, bool stored);

// The field tables, in the order of a work's tables.
const TTableDef &TableDefAT();  // ATTRIBUTEDAT
const TTableDef &TableDefTR();  // TREEDAT
const TTableDef &TableDefSL();  // SUMLISTDAT
const TTableDef &TableDefCL();  // CALCLISTDAT
const TTableDef &TableDefTL();  // TANSLISTDAT
const TTableDef &TableDefFG();  // FIGUREDAT
const TTableDef &TableDefAH();  // ATTACHDAT
const TTableDef &TableDefEX();  // EXCELFOLDER
const TTableDef &TableDefUL();  // USERLISTDAT
const TTableDef &TableDefFC();  // FACTORDAT
const TTableDef &TableDefLI();  // LISTDAT
const TTableDef &TableDefKR();  // KANRENDAT
const TTableDef &TableDefYL();  // YTNKLISTDAT
const TTableDef &TableDefCTD(); // CONTROLDAT
const TTableDef &TableDefADM(); // ADMINIMST
const TTableDef &TableDefUSM(); // USERMST

// The thirteen tables of a design, in work-table order.
const std::vector<const TTableDef *> &DesignTableDefs();

} // namespace zq
