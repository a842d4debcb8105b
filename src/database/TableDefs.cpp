/*
 * Builds the table definitions once as constant data and applies them to tables and record
 * buffers. Each TableDef function fills a function-local static on its first call and hands out a
 * reference to it, so callers may keep the pointer. DeclareWorkForm and DeclareStoredForm set a
 * table's name, fields, flags and indexes from such a definition, and both leave fields and flags
 * to DeclareFieldsAndFlags. The order of the entries carries meaning: field numbers and flag
 * numbers are counted off from it, so an entry put in the middle shifts the numbers of those after
 * it.
 */
#include "database/TableDefs.h"

#include "database/FieldSize.h"
#include "database/MyDb.h"
#include "database/MyTbl.h"

namespace zq {

namespace {

// Only text fields carry a size; the builders for the other types pass 0. The name is kept as a
// bare pointer, so it must be a string literal or live as long as the definition.
constexpr TFieldDef Str(const char *name, qint32 size, bool required = false)
{
    return {name, ftString, size, required, false};
}
constexpr TFieldDef Small(const char *name, bool required = false)
{
    return {name, ftSmallint, 0, required, false};
}
constexpr TFieldDef Int(const char *name, bool required = false)
{
    return {name, ftInteger, 0, required, false};
}
constexpr TFieldDef Flt(const char *name)
{
    return {name, ftFloat, 0, false, false};
}
// DeclareFieldsAndFlags hands asXML on to AddField as 1 or 0, which sets apart a memo holding an
// XML document from one holding plain text.
constexpr TFieldDef Memo(const char *name, bool asXML = false)
{
    return {name, ftMemo, 0, false, asXML};
}
constexpr TFieldDef Blob(const char *name)
{
    return {name, ftBlob, 0, false, false};
}

// A primary key has to be unique too, so both bits are set together; ixUnique alone makes a second
// unique key, as WORKKEY of CONTROLDAT.
constexpr quint8 kPrimary = ixPrimary | ixUnique;

// Pair("TANSLISTDAT", "TLW", "TLD") gives the index prefixes "TLWIDX_" and "TLDIDX_". Form keeps
// its default, Pair, unless the caller changes it as TableDefAT does.
TTableDef Pair(const char *base, const char *work, const char *stored)
{
    TTableDef d;
    d.BaseName = QString::fromLatin1(base);
    d.WorkIndexPrefix = QString::fromLatin1(work) + QStringLiteral("IDX_");
    d.StoredIndexPrefix = QString::fromLatin1(stored) + QStringLiteral("IDX_");
    return d;
}

// Pair would turn the empty work prefix into "IDX_", so it is cleared again afterwards: a single
// table has no work form and names its indexes with the stored prefix only.
TTableDef Single(const char *base, const char *prefix)
{
    TTableDef d = Pair(base, "", prefix);
    d.WorkIndexPrefix.clear();
    d.Form = TTableForm::Single;
    return d;
}

// Empty parts are dropped, so a stray or trailing ";" adds no nameless column to an index.
// "SUMLISTNO;CALCLISTORDER" gives two names, in the order in which the index sorts.
QStringList Split(const char *fields)
{
    return QString::fromLatin1(fields).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Used both for field 0 of a pair's stored form and for the leading column of its indexes, which
// have to name the same column.
const QString kKojiCode = QStringLiteral("KOJICODE");

} // namespace

// Replaces whatever the target declared before. Fields come first and flags second, because a flag
// is tied to the index of its host field, which can be looked up only once that field exists.
void DeclareFieldsAndFlags(TMyFieldAccess &target, const TTableDef &def, bool stored)
{
    target.ClearFields();
    // A pair gets something in position 0 on both sides: KOJICODE when stored, a nameless
    // ftUnknown placeholder otherwise. TREENO of TREEDAT is therefore field 1 in either form. The
    // other two kinds get nothing extra; the attribute table already lists KOJICODE first.
    if (def.Form == TTableForm::Pair) {
        if (stored)
            target.AddField(kKojiCode, ftString, 13, 0, 0);
        else
            target.AddField(QString(), ftUnknown, 0, 0, 0);
    }
    for (const TFieldDef &f : def.Fields)
        target.AddField(QString::fromLatin1(f.Name), f.DataType, f.Size, f.Required ? 1 : 0,
                        f.AsXML ? 1 : 0);
    target.ClearFlags();
    // Flags are added host by host, so their numbers run on from one host to the next. In TREEDAT
    // the first 24 belong to FLAG and the following 4 to TOTALFLAG; raising the first count would
    // move every TOTALFLAG number.
    for (const TFlagHostDef &h : def.Flags) {
        const int host = target.IndexOfField(QString::fromLatin1(h.HostField));
        for (int i = 0; i < h.Count; ++i)
            target.AddFlag(host, 1);
    }
}

// A plain text test that respects case: "0001REF", "0001TMP" and "ZQDAB" are session sets, "0001"
// is not. DeclareWorkForm asks it before it puts a schema in front of the table name.
bool IsSessionWorkNo(const QString &workNo)
{
    return workNo.endsWith(kWorkRefSuffix) || workNo.endsWith(kWorkImportSuffix) ||
           workNo.startsWith(kStagedWorkPrefix);
}

// The name decides whether anything is declared: an ordinary work number that leads to the name
// the table already has leaves the fields, flags and indexes as they are. For another number
// everything is declared afresh, so field and flag declarations made on the table earlier are
// lost.
void DeclareWorkForm(TMyTbl &table, const TTableDef &def, const QString &workNo)
{
    const QString no = workNo.isEmpty() ? QStringLiteral("0000") : workNo;
    QString name = def.BaseName;
    // This branch has no early return. Without a database the suffix falls back to "IO", so
    // TREEDAT becomes "TREEDATIO".
    if (no == kImportExportWorkNo) {
        // The transfer tables are the session's own, apart from the stored tables of the base
        // name and from other sessions' transfer tables.
        name += table.Database() ? table.Database()->TransferSuffix() : QStringLiteral("IO");
    } else {
        name += no;
        // Only session sets of a table with a database ask for the schema. An empty answer leaves
        // the name bare, which puts the set among the ordinary tables; otherwise "TREEDAT0001REF"
        // becomes the schema, a dot and that name.
        if (const QString schema = table.Database() && IsSessionWorkNo(no)
                                       ? table.Database()->SessionSchema()
                                       : QString();
            !schema.isEmpty())
            name = schema + QLatin1Char('.') + name;
        // The new name is qualified first, so that both sides of the comparison are in the same
        // form. Returning here spares a repeated declaration of the same work table.
        if (table.QualifiedName(name) == table.TableName())
            return;
    }
    table.DeclareName(name);
    DeclareFieldsAndFlags(table, def, false);
    table.ClearIndexes();
    // WorkOnly indexes are included here. The work number at the end keeps the index names of
    // different works apart: key TANSLISTKEY of work 0001 is "TLWIDX_TANSLISTKEY0001".
    for (const TIndexDef &ix : def.Indexes)
        table.AddIndex(def.WorkIndexPrefix + QString::fromLatin1(ix.Key) + no, Split(ix.Fields),
                       ix.Options);
}

// Declares without comparing names first, so each call resets the table's fields, flags and
// indexes. It serves the single tables too, since their Form adds neither a field nor an index
// column.
void DeclareStoredForm(TMyTbl &table, const TTableDef &def)
{
    table.DeclareName(def.BaseName);
    DeclareFieldsAndFlags(table, def, true);
    table.ClearIndexes();
    for (const TIndexDef &ix : def.Indexes) {
        if (ix.WorkOnly)
            continue;
        // In a pair's stored form KOJICODE leads every index, so a number such as TREENO has to be
        // unique only within one KOJICODE: TREEKEY covers KOJICODE and TREENO. The attribute table
        // is left out, as its key is KOJICODE already.
        QStringList fields = Split(ix.Fields);
        if (def.Form == TTableForm::Pair)
            fields.prepend(kKojiCode);
        table.AddIndex(def.StoredIndexPrefix + QString::fromLatin1(ix.Key), fields, ix.Options);
    }
}

// ------------------------------------------------------------------ field tables

const TTableDef &TableDefAT()
{
    // The lambda fills a local definition and the static takes the result, so it can be const
    // although it is built step by step. The language runs this once, on the first call, even when
    // several threads arrive together. The other definitions are built the same way.
    static const TTableDef d = [] {
        TTableDef t = Pair("ATTRIBUTEDAT", "ATW", "ATD");
        // KOJICODE stands in the field list itself and is field 0 in both forms, so the kind must
        // not be Pair, which would add another field in front of it.
        t.Form = TTableForm::PairWithKojiCode;
        t.MarksDeletedRows = false;
        t.Fields = {
            Str("KOJICODE", 13),
            Small("RENKEIKUBN"),
            Str("KOJINAME", 120),
            Str("KOJITISAKI", 120),
            Str("KOJINAME_YAKU", 120),
            Str("KOJITISAKI_YAKU", 120),
            Str("ESTIMAKANRINAME", 100),
            Str("SEKICODE", 20),
            Str("KOJIJIGOCODE", 13),
            Str("KOJIJIGO", 20),
            Small("GYOMUKUBN"),
            Small("SYSTEMKUBN"),
            Str("JICHITAICODE", 5),
            Str("NENDOHAN", 4),
            Str("KOJIKUBN", 13),
            Str("KOJIKUBNNAME", 20),
            Str("GYOSCODE", 5),
            Str("KOJIKENNAME", 8),
            Str("KOJICITYNAME", 20),
            Str("KOJIKASNNAME", 60),
            Str("KOJIHACHU", 60),
            Str("KOJIPLANYMD", 8),
            Str("KOJIKEIYAKU", 40),
            Str("KOJIKOSY", 40),
            Str("KOJIKOSYCODE", 13),
            Int("KOJIVOLUME"),
            Int("KOJIKOKI"),
            Str("KOJIKOKIST", 8),
            Str("KOJIKOKIEND1", 8),
            Str("KOJIKOKIEND2", 8),
            Int("KOJIKOKI_YAKU"),
            Str("KOJIKOKIST_YAKU", 8),
            Str("KOJIKOKIEND1_YAKU", 8),
            Str("KOJIKOKIEND2_YAKU", 8),
            Str("KOJIATTR", 40),
            Str("KOJITEKIYO", 120),
            Str("KOJIMAKEYMD", 8),
            Str("KOJIMAKEHHMM", 4),
            Str("KOJIUPDATEYMD", 8),
            Str("KOJIUPDATEHHMM", 4),
            Str("KOJITANKAYMD", 8),
            Str("KOJIBUGAKYMD", 8),
            Small("KOJIUPCOUNT"),
            Str("USERID", 64),
            Int("TAIKEISPNO"),
            Int("KOJISPNO"),
            Int("KOJISPL4NO"),
            Int("KOJISPL5NO"),
            Int("DELCOUNT"),
            Small("PRODUCT"),
            Str("ADMIVER", 20),
            Str("KENCODE", 2),
            Str("CHIKUKENCODE", 4),
            Str("CHIKUCODE", 4),
            Memo("KOJISANSIKI", true),
        };
        // The key needs no KOJICODE put in front: DeclareStoredForm leaves the columns of this
        // form as listed.
        t.Indexes = {{"KOJIKEY", "KOJICODE", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefTR()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("TREEDAT", "TRW", "TRD");
        t.Protected = false;
        // The list reads across, then down: TREENO is field 1, TREELEVEL 2, PARENTNO 3 and
        // TREEORDER 4. Columns in the layout mean nothing.
        t.Fields = {
            Int("TREENO", true),       Small("TREELEVEL", true),    Int("PARENTNO", true),
            Int("TREEORDER", true),    Int("RENKEICODE", true),     Int("DELCOUNT"),
            Small("SENTAKUSIGN"),      Small("HONFUTAIKUBN"),       Str("MSYOCODE", 20),
            Str("MSYOCODESEQ", 3),     Str("KANRICODE", 20),        Str("MSYONAME", 96),
            Str("MSYOKIKA", 96),       Str("MSYOKIKA2", 96),        Str("MSYOTANI", 16),
            Str("CONVERTTBL", 255),    Str("TREEMARUME", 200),      Flt("ZENKCALCHOZNNUM"),
            Flt("ZENKCALCNUM"),        Flt("KONKCALCNUM"),          Flt("ZENKPLANHOZNNUM"),
            Flt("ZENKPLANNUM"),        Flt("KONKPLANNUM"),          Flt("ZENKKEIYAKHOZNNUM"),
            Flt("ZENKKEIYAKNUM"),      Flt("KONKKEIYAKNUM"),        Flt("ZOUGENNUM"),
            Small("ZENKVOLEXIST"),     Small("KONKVOLEXIST"),       Small("ZENKPLANVOLEXIST"),
            Small("KONKPLANVOLEXIST"), Small("ZENKKEIYAKVOLEXIST"), Small("KONKKEIYAKVOLEXIST"),
            Str("TEKIYO", 90),         Str("PLANTEKIYO", 90),       Str("GSUMTEKIYO", 90),
            Str("LISTKUBN", 5),        Str("STARTYMD", 8),          Str("FLAG", 32),
            Str("TOTALFLAG", 32),      Str("SYUKEITAIKUBN", 2),     Str("KASETUKOUFLAG", 3),
            Str("SYUKOUSYUCODE", 4),   Memo("TREESANSIKI"),         Memo("SEKISANSIKI"),
        };
        // One flag number names one flag on both forms: 24 on FLAG, 4 on TOTALFLAG.
        t.Flags = {{"FLAG", 24}, {"TOTALFLAG", 4}};
        // LEVELKEY sorts the rows of one level and parent by TREEORDER and is not unique, so equal
        // orders are accepted. MSYOCODEKEY is marked WorkOnly, and DeclareStoredForm skips it.
        t.Indexes = {
            {"TREEKEY", "TREENO", kPrimary, false},
            {"LEVELKEY", "TREELEVEL;PARENTNO;TREEORDER", 0, false},
            {"MSYOCODEKEY", "MSYOCODE;MSYOCODESEQ", 0, true},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefSL()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("SUMLISTDAT", "SLW", "SLD");
        t.Fields = {
            Int("SUMLISTNO", true),    Small("CONNECTFLAG", true),   Int("TREENO", true),
            Int("SUMLISTORDER", true), Int("RENKEICODE", true),      Int("DELCOUNT"),
            Small("SENTAKUSIGN"),      Str("SUMLISTKUBN", 5),        Str("LISTNAME", 40),
            Str("LISTSYBT", 40),       Str("SUMLISTTEKIYO", 60),     Small("SUMLISTKOJO"),
            Str("SUMLISTMARUME", 200), Flt("SUMLISTNUM1"),           Flt("SUMLISTNUM2"),
            Flt("SUMLISTNUM3"),        Flt("SUMLISTNUM4"),           Flt("ZENKSUMLISTNUM1"),
            Flt("ZENKSUMLISTNUM2"),    Flt("ZENKSUMLISTNUM3"),       Flt("ZENKSUMLISTNUM4"),
            Str("FLAG", 32),           Memo("SUMLISTSANSIKI", true),
        };
        t.Flags = {{"FLAG", 25}};
        // TREEKEY leads with CONNECTFLAG because TREENO is read together with it: the rows of one
        // flag and number lie side by side, sorted by SUMLISTORDER.
        t.Indexes = {
            {"SUMLISTKEY", "SUMLISTNO", kPrimary, false},
            {"TREEKEY", "CONNECTFLAG;TREENO;SUMLISTORDER", 0, false},
        };
        return t;
    }();
    return d;
}

// Gives the declared length of a text field, for instance 192 for TANSLISTKIKA of TANSLISTDAT. The
// result is 0 for an unknown name and also for fields of the other types, so 0 does not tell the
// two apart. Names are compared with case.
int FieldSize(const TTableDef &def, const char *name)
{
    for (const TFieldDef &f : def.Fields)
        if (qstrcmp(f.Name, name) == 0)
            return f.Size;
    return 0;
}

const TTableDef &TableDefCL()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("CALCLISTDAT", "CLW", "CLD");
        t.Fields = {
            Int("CALCLISTNO", true),    Int("SUMLISTNO", true),    Int("CALCLISTORDER", true),
            Int("RENKEICODE", true),    Int("DELCOUNT"),           Small("SENTAKUSIGN"),
            Small("CALCLISTEDAB"),      Str("CALCLISTKUBN", 5),    Str("CALCLISTNAME", 96),
            Str("CALCLISTSOKUTEN", 40), Str("CALCLISTICHI", 40),   Str("CALCLISTKIKA", 96),
            Str("CALCLISTMARUME", 200), Str("CALCLISTTEKIYO", 60), Small("CALCLISTKOJO"),
            Flt("CALCLISTNUM1"),        Flt("CALCLISTNUM2"),       Flt("ZENKCALCLISTNUM1"),
            Flt("ZENKCALCLISTNUM2"),    Small("ZENKVOLEXIST"),     Small("KONKVOLEXIST"),
            Str("CALCLISTANSWER", 20),  Str("FLAG", 32),           Str("TOTALFLAG", 32),
            Memo("CALCLISTSANSIKI"),
        };
        // The same counts as in TREEDAT, so a flag number falls on the same host and position in
        // both tables.
        t.Flags = {{"FLAG", 24}, {"TOTALFLAG", 4}};
        t.Indexes = {
            {"CALCLISTKEY", "CALCLISTNO", kPrimary, false},
            {"SUMLISTKEY", "SUMLISTNO;CALCLISTORDER", 0, false},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefTL()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("TANSLISTDAT", "TLW", "TLD");
        t.Fields = {
            Int("TANSLISTNO", true),
            Small("TANSLISTLEVEL", true),
            Int("PARENTNO", true),
            Int("TANSLISTORDER", true),
            Int("SUMLISTNO", true),
            Int("RENKEICODE", true),
            Int("DELCOUNT"),
            Small("SENTAKUSIGN"),
            Str("TANSLISTKUBN", 5),
            Str("ZAIRCODE", 16),
            Str("TANICODE", 20),
            Str("TANSLISTNAME", 96),
            Str("TANSLISTICHI", 40),
            Str("TANSLISTKIKA", 192),
            Str("TANSLISTKIKA2", 192),
            Str("CONVERTTBL", 255),
            Str("TANSLISTMARUME", 200),
            Str("TANSLISTTEKIYO", 60),
            Small("TANSLISTKOJO"),
            Flt("TANSLISTNUM1"),
            Flt("TANSLISTNUM2"),
            Flt("ZENKTANSLISTNUM1"),
            Flt("ZENKTANSLISTNUM2"),
            Flt("TANSPLANNUM"),
            Flt("ZENKTANSPLANNUM"),
            Small("ZENKVOLEXIST"),
            Small("KONKVOLEXIST"),
            Str("TANSLISTANSWER", 20),
            Str("FLAG", 32),
            Str("TOTALFLAG", 32),
            Str("CHIKUKENCODE", 4),
            Str("CHIKUCODE", 4),
            Str("TEKIYOUYMD", 8),
            Flt("MSTTANKA"),
            Memo("TANSLISTSANSIKI"),
            Memo("TANSSEKISANSIKI"),
        };
        // FLAG holds 26 flags here against 24 in TREEDAT and CALCLISTDAT, so the TOTALFLAG numbers
        // start two higher. A flag number of those tables must not be used here for TOTALFLAG.
        t.Flags = {{"FLAG", 26}, {"TOTALFLAG", 4}};
        t.Indexes = {
            {"TANSLISTKEY", "TANSLISTNO", kPrimary, false},
            {"SUMLISTKEY", "SUMLISTNO;TANSLISTLEVEL;PARENTNO;TANSLISTORDER", 0, false},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefFG()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("FIGUREDAT", "FGW", "FGD");
        t.BlockSize = 8192;
        t.Protected = false;
        // FIGRINFO is a blob, which keeps this table off the direct export: ExportXmlRows reads it
        // through the cursor and asks its blob callback for the text of that field.
        t.Fields = {
            Int("FIGRCODE", true), Int("DELCOUNT"),      Small("SENTAKUSIGN"), Str("FIGRNAME", 20),
            Small("FIGRKUBN"),     Str("FIGRFORM", 200), Blob("FIGRINFO"),
        };
        t.Indexes = {{"FIGRKEY", "FIGRCODE", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefAH()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("ATTACHDAT", "AHW", "AHD");
        t.Fields = {
            Int("ATTACODE", true), Small("ATTAFLAG", true), Int("DELCOUNT"),  Int("ATTAORDER"),
            Str("ATTAKUBN", 9),    Str("ATTANAME", 60),     Memo("ATTACONT"),
        };
        t.Indexes = {{"ATTAKEY", "ATTACODE", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefEX()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("EXCELFOLDER", "EXW", "EXF");
        t.BlockSize = 4096;
        t.Protected = false;
        t.Fields = {
            Int("EXCELNO", true), Int("EXCELORDER", true), Int("DELCOUNT"),
            Memo("EXCELSANSIKI"), Blob("EXCELDATA"),
        };
        t.Indexes = {
            {"EXCELKEY", "EXCELNO", kPrimary, false},
            {"ORDERKEY", "EXCELORDER", 0, false},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefUL()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("USERLISTDAT", "ULW", "ULD");
        t.Fields = {
            Str("LISTNAME", 40, true), Int("LISTORDER", true), Int("DELCOUNT"),
            Str("LISTTEKIYO", 60),     Memo("LISTCONT"),
        };
        // The primary key is a text, so CheckCsvKeys looks at LISTNAME before a CSV export.
        // ORDERKEY is not unique, so two lists may share a LISTORDER.
        t.Indexes = {
            {"LISTKEY", "LISTNAME", kPrimary, false},
            {"ORDERKEY", "LISTORDER", 0, false},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefFC()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("FACTORDAT", "FCW", "FCD");
        t.Fields = {
            Int("FACTORNO", true), Int("CALCLISTNO", true),  Small("FACTORLEVEL", true),
            Int("PARENTNO", true), Int("FACTORORDER", true), Int("RENKEICODE", true),
            Int("DELCOUNT"),       Small("SENTAKUSIGN"),     Str("FACTORCODE", 16),
            Str("FACTORNAME", 96), Str("MSYOTANI", 16),      Memo("FACTORSANSIKI"),
        };
        // The only index is the primary key; none is declared for finding rows by CALCLISTNO or
        // PARENTNO.
        t.Indexes = {{"JYOUKENKEY", "FACTORNO", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefLI()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("LISTDAT", "LIW", "LID");
        t.Fields = {
            Str("LISTKUBN", 5, true), Int("DELCOUNT"),  Str("CONVERTTBL", 255),
            Str("MARUME", 200),       Memo("LISTATTR"),
        };
        t.Indexes = {{"LISTKEY", "LISTKUBN", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefKR()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("KANRENDAT", "KRW", "KRD");
        t.BlockSize = 4096;
        // The field list has no DELCOUNT, so there is nothing to mark a deleted row with.
        t.MarksDeletedRows = false;
        t.Fields = {Str("RECORDID", 1, true), Int("RENKEINO", true), Memo("DATAHOZON")};
        // RENKEINO is unique only within one RECORDID: number 1 may occur once under each
        // RECORDID.
        t.Indexes = {{"RENKEIKEY", "RECORDID;RENKEINO", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefYL()
{
    static const TTableDef d = [] {
        TTableDef t = Pair("YTNKLISTDAT", "YLW", "YLD");
        t.MarksDeletedRows = false;
        t.Fields = {
            Str("YTNKCODE", 16, true), Str("KOJITANKAYMD", 8, true), Str("YTNKNAME", 96),
            Str("YTNKKIKA", 96),       Str("YTNKTANI", 16),          Flt("YTNKTANKA"),
            Memo("DATAHOZON"),
        };
        // All five fields together make the key: rows with equal code, date, name and YTNKKIKA may
        // stand side by side as long as YTNKTANI differs.
        t.Indexes = {
            {"YTNKLISTKEY", "YTNKCODE;KOJITANKAYMD;YTNKNAME;YTNKKIKA;YTNKTANI", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefCTD()
{
    static const TTableDef d = [] {
        TTableDef t = Single("CONTROLDAT", "CTD");
        t.Fields = {
            Str("USERID", 64, true), Small("FILEID", true), Str("WORKID", 4, true),
            Small("DATAID", true),   Str("KOJICODE", 13),   Small("CONTSTUT"),
            Small("HNKOFLAG"),       Small("PRODUCT"),
        };
        // USERKEY allows one row for each USERID and FILEID. WORKKEY is a second unique key, so no
        // two rows hold the same WORKID. KOJICODE is an ordinary field here, as a single table
        // gets none added.
        t.Indexes = {
            {"USERKEY", "USERID;FILEID", kPrimary, false},
            {"WORKKEY", "WORKID", ixUnique, false},
            {"KOJIKEY", "FILEID;DATAID;KOJICODE", 0, false},
        };
        return t;
    }();
    return d;
}

const TTableDef &TableDefADM()
{
    static const TTableDef d = [] {
        TTableDef t = Single("ADMINIMST", "ADM");
        t.Fields = {Int("ADMIKUBN", true), Str("ADMIVER", 20), Str("ADMIDATE", 8),
                    Memo("ADMIATTR")};
        t.Indexes = {{"KUBNKEY", "ADMIKUBN", kPrimary, false}};
        return t;
    }();
    return d;
}

const TTableDef &TableDefUSM()
{
    static const TTableDef d = [] {
        TTableDef t = Single("USERMST", "USM");
        t.Fields = {Str("USERID", 64, true), Str("USERNAME", 64), Str("USERPASS", 16),
                    Small("USERAUTH")};
        t.Indexes = {{"USERKEY", "USERID", kPrimary, false}};
        return t;
    }();
    return d;
}

// Holds pointers to the definitions' own statics, so nothing is copied and an address can be
// compared with that of the TableDef function. The first call builds all of them. The single
// tables are left out, and a new design table has to be entered here as well.
const std::vector<const TTableDef *> &DesignTableDefs()
{
    static const std::vector<const TTableDef *> defs{
        &TableDefAT(), &TableDefTR(), &TableDefSL(), &TableDefCL(), &TableDefTL(),
        &TableDefFG(), &TableDefAH(), &TableDefEX(), &TableDefUL(), &TableDefFC(),
        &TableDefLI(), &TableDefKR(), &TableDefYL(),
    };
    return defs;
}

} // namespace zq
