/*
 * Describes the master tables of a cost-estimating database as static definitions of fields,
 * indexes and flag columns, and applies such a definition to a table object under a name made of a
 * base name and a suffix. A definition is built on first use and lives until the program ends, so
 * references and pointers to it stay valid. Small column builders and shared column groups keep
 * related tables in step, and a list of the definitions allows lookup by base name. The last
 * functions work on rows: they set a numbered price, or search one work category first and the
 * common category second.
 */
#include "database/MasterTables.h"

#include "database/MyDb.h"

#include <memory>

namespace zq {

namespace {

// Text columns are the only ones with a width; the number, memo and blob builders below pass 0.
// The name is kept as a pointer, so it must outlive the definition: string literals do, and
// KeptName serves the names made at run time.
constexpr TFieldDef S(const char *name, qint32 size, bool required = false)
{
    return {name, ftString, size, required, false};
}
constexpr TFieldDef N16(const char *name, bool required = false)
{
    return {name, ftSmallint, 0, required, false};
}
constexpr TFieldDef N32(const char *name, bool required = false)
{
    return {name, ftInteger, 0, required, false};
}
constexpr TFieldDef F(const char *name, bool required = false)
{
    return {name, ftFloat, 0, required, false};
}
// Memo and blob builders take no required argument, so a column made with them is always optional.
constexpr TFieldDef M(const char *name)
{
    return {name, ftMemo, 0, false, false};
}
constexpr TFieldDef B(const char *name)
{
    return {name, ftBlob, 0, false, false};
}

// The two bits are set together, so each primary index declared here is also a unique one.
constexpr quint8 kPrimary = ixPrimary | ixUnique;

// A master: a single table whose index names start with Prefix + "IDX_".
TTableDef Master(const char *base, const char *prefix, std::vector<TFieldDef> fields,
                 std::vector<TIndexDef> indexes, std::vector<TFlagHostDef> flags = {})
{
    // Base "TREEMST" with prefix "TRM" gives index names starting with "TRMIDX_", to which
    // DeclareSuffixTable adds the key name and the suffix.
    TTableDef d;
    d.BaseName = QString::fromLatin1(base);
    d.StoredIndexPrefix = QString::fromLatin1(prefix) + QStringLiteral("IDX_");
    d.Form = TTableForm::Single;
    d.Fields = std::move(fields);
    d.Indexes = std::move(indexes);
    d.Flags = std::move(flags);
    d.Protected = false;
    return d;
}

// The last-update columns that most cost masters end with.
void AddUpdateColumns(std::vector<TFieldDef> &fields, const char *kubn = "UPDATEKUBN",
                      bool required = false)
{
    // The required argument reaches the two date columns only. The column named by kubn stays
    // optional even for TableDefMBB, which passes true.
    fields.push_back(S(kubn, 1));
    fields.push_back(S("NEWYMD", 8, required));
    fields.push_back(S("UPDATEYMD", 8, required));
}

// Takes the list by value and returns the extended copy, so it can wrap a braced list inside an
// expression. The three update columns land behind the table's own columns.
std::vector<TFieldDef> WithUpdate(std::vector<TFieldDef> fields)
{
    AddUpdateColumns(fields);
    return fields;
}

// The key columns every productivity-standard detail row begins with.
std::vector<TFieldDef> DetailHead(std::vector<TFieldDef> rest, bool required = true)
{
    // The order is key columns, rest, update columns. Five columns go in front, so the first
    // column of rest is at position 5, counted from 0. The required argument applies to these five
    // and leaves rest as it was declared.
    std::vector<TFieldDef> fields{N16("SYSTEMKUBN", required), S("JICHITAICODE", 5, required),
                                  S("BUGAKARICODE", 16, required), S("STARTYMD", 8, required),
                                  N32("SEQUENCENO", required)};
    fields.insert(fields.end(), rest.begin(), rest.end());
    AddUpdateColumns(fields);
    return fields;
}

// Shared by the four detail tables. It names the five columns that DetailHead puts first, so a key
// column renamed there must be renamed here too.
const TIndexDef kDetailKey{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;BUGAKARICODE;STARTYMD;SEQUENCENO",
                           kPrimary, false};

} // namespace

// ------------------------------------------------------------------ naming

void DeclareSuffixTable(TMyTbl &table, const TTableDef &def, const QString &suffix)
{
    // The suffix becomes part of the table name and of the index names, so text that is not
    // accepted as an identifier is refused with an exception before the table object is touched.
    // An empty suffix needs no check and stands for the plain base name.
    if (!suffix.isEmpty() && !IsSafeIdentifier(suffix))
        throw EDatabaseError(QStringLiteral("テーブル名の添字 \"%1\" は使えません。").arg(suffix));
    const QString name = def.BaseName + suffix;
    // A table already declared under this suffixed name keeps its declaration. An empty suffix
    // does not take this exit, so the plain table is declared anew on each call.
    if (!suffix.isEmpty() && table.QualifiedName(name) == table.TableName())
        return;
    table.DeclareName(name);
    DeclareFieldsAndFlags(table, def, true);
    // Indexes of an earlier declaration are dropped first; otherwise a change of suffix would
    // leave the old set beside the new one. With suffix "X" the tree master becomes TREEMSTX, and
    // its first index becomes TRMIDX_TREEKEYX on the six columns split out of the ";" list.
    table.ClearIndexes();
    for (const TIndexDef &ix : def.Indexes)
        table.AddIndex(def.StoredIndexPrefix + QString::fromLatin1(ix.Key) + suffix,
                       QString::fromLatin1(ix.Fields).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                       ix.Options);
}

// Points an existing table object at the table of another key. The key is used unchanged as the
// suffix, so an unacceptable one raises the exception of DeclareSuffixTable, and repeating the
// current key costs no new declaration.
void TSuffixMasterTbl::NameForKey(const QString &key)
{
    DeclareSuffixTable(*this, Def(), key);
}

void TSuffixMasterTbl::DeclareTable()
{
    // The empty suffix declares the base table itself; a suffixed one is chosen through
    // NameForKey.
    DeclareSuffixTable(*this, Def(), QString());
}

// ------------------------------------------------------------------ tree master

const TTableDef &TableDefTRM()
{
    // TREEKEY is unique over the sequence number together with GYOMUKUBN, tree order and start
    // date, so one SEQUENCENO may appear in several rows, for example with two start dates. That
    // is why SEQUENCENOKEY has no unique bit. MSYOKEY reaches the rows of one MSYOCODE and gives
    // them in sequence order.
    static const TTableDef d = Master(
        "TREEMST", "TRM",
        {N16("GYOMUKUBN", true),  N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
         N32("SEQUENCENO", true), N32("TREEORDER", true),  S("STARTYMD", 8, true),
         S("QUITYMD", 8, true),   N16("TREELEVEL", true),  S("NENDOHAN", 4),
         S("MSYOCODE", 20, true), S("KANRICODE", 20),      S("LISTKUBN", 5),
         S("MSYONAME", 96, true), S("MSYOKIKA", 96),       S("MSYOKIKA2", 96),
         S("MSYOTANI", 16),       S("SEKISANTANI", 16),    S("CONVERTTBL", 255),
         S("TREEMARUME", 200),    S("TANICODE", 20),       S("TOTALFLAG", 32),
         S("SYUKEITAIKUBN", 2),   S("KASETUKOUFLAG", 3),   S("SYUKOUSYUCODE", 4),
         S("TOROKUDATE", 14),     S("HENKODATE", 14),      M("TREESANSIKI")},
        {{"TREEKEY", "GYOMUKUBN;SYSTEMKUBN;JICHITAICODE;SEQUENCENO;TREEORDER;STARTYMD", kPrimary,
          false},
         {"SEQUENCENOKEY", "SYSTEMKUBN;JICHITAICODE;SEQUENCENO", 0, false},
         {"MSYOKEY", "SYSTEMKUBN;JICHITAICODE;MSYOCODE;SEQUENCENO;TREEORDER;STARTYMD", 0, false}},
        {{"TOTALFLAG", 4}});
    return d;
}

// ------------------------------------------------------------------ materials, unit quantities,
// figures

const TTableDef &TableDefZAM()
{
    // STARTYMD closes the key, so within one SYSTEMKUBN and JICHITAICODE a ZAIRCODE may have a row
    // for each start date. The flag entry refers by name to the TOTALFLAG column in the same
    // definition, so renaming one means renaming the other.
    static const TTableDef d =
        Master("ZAIRYMST", "ZAM",
               {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), S("ZAIRCODE", 16, true),
                S("STARTYMD", 8, true), S("QUITYMD", 8, true), S("NENDOHAN", 4),
                S("ZAIRNAME", 96, true), S("ZAIRKIKA", 96), S("ZAIRTANI", 16), N16("ZAIRDIST"),
                N16("SUPPLYKUBN"), S("CONVERTTBL", 255), S("TANIMARUME", 200), S("TOTALFLAG", 32),
                S("TOROKUDATE", 14), S("HENKODATE", 14)},
               {{"ZAIRKEY", "SYSTEMKUBN;JICHITAICODE;ZAIRCODE;STARTYMD", kPrimary, false}},
               {{"TOTALFLAG", 4}});
    return d;
}

const TTableDef &TableDefZRM()
{
    // The key is ZAIRNO alone, without region or date, so a number can be used once in the whole
    // table. PARENTNO and ZAIRORDER are in no index, unlike the corresponding columns of the class
    // tree in TableDefMBR.
    static const TTableDef d =
        Master("ZAIREFERMST", "ZRM",
               {N32("ZAIRNO", true), N16("ZAIRLEVEL", true), N32("PARENTNO", true),
                N32("ZAIRORDER", true), N16("SUPPLYKUBN"), S("ZAIRCODE", 16), S("ZAIRNAME", 96)},
               {{"ZAIREFKEY", "ZAIRNO", kPrimary, false}});
    return d;
}

const TTableDef &TableDefTSM()
{
    // TANIKEY finds a row by its number, while LEVELKEY reaches the rows of one TANICODE in
    // TANIORDER order. LEVELKEY contains every column of the primary key, so its entries cannot
    // repeat even without the unique bit. The flag entry refers to the column FLAG here, not to
    // TOTALFLAG.
    static const TTableDef d = Master(
        "TANSUMST", "TSM",
        {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), N32("TANINO", true),
         S("STARTYMD", 8, true), S("QUITYMD", 8, true), S("NENDOHAN", 4), N16("TANILEVEL", true),
         S("TANICODE", 20, true), N32("TANIORDER", true), N16("SUPPLYKUBN"), S("ZAIRCODE", 16),
         S("ANSWERVAR", 20), S("CONVERTTBL", 255), S("TANIMARUME", 200), S("FLAG", 32),
         S("TOROKUDATE", 14), S("HENKODATE", 14), M("TANISANSIKI")},
        {{"TANIKEY", "SYSTEMKUBN;JICHITAICODE;TANINO;STARTYMD", kPrimary, false},
         {"LEVELKEY", "SYSTEMKUBN;JICHITAICODE;TANICODE;TANIORDER;TANINO;STARTYMD", 0, false}},
        {{"FLAG", 24}});
    return d;
}

const TTableDef &TableDefTAM()
{
    // SYSTEMKUBN is required but not part of the key, so TANREFNO must be unique across all
    // systems: number 7 cannot exist once for system 1 and again for system 2.
    static const TTableDef d =
        Master("TANSUREFERMST", "TAM",
               {N32("TANREFNO", true), N16("TANREFLEVEL", true), N32("PARENTNO", true),
                N32("TANREFORDER", true), N16("SYSTEMKUBN", true), N16("SUPPLYKUBN"),
                S("TANICODE", 20), S("TANINAME", 60)},
               {{"TANREFKEY", "TANREFNO", kPrimary, false}});
    return d;
}

const TTableDef &TableDefFGM()
{
    // FIGRINFO is the one blob column declared in these definitions. The integer FIGRCODE is the
    // whole key, so a figure code has a single row and no dated versions.
    static const TTableDef d = Master("FIGUREMST", "FGM",
                                      {N32("FIGRCODE", true), S("FIGRNAME", 20), N16("FIGRKUBN"),
                                       N16("SUPPLYKUBN"), S("FIGRFORM", 200), B("FIGRINFO")},
                                      {{"FIGRKEY", "FIGRCODE", kPrimary, false}});
    return d;
}

const TTableDef &TableDefSEM()
{
    // NENDOHAN and NANAME take the place of a start date in this key, so both are required. In the
    // tables dated by STARTYMD that also have a NENDOHAN, that column is optional and outside the
    // key.
    static const TTableDef d =
        Master("SEKOUMST", "SEM",
               {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), S("NENDOHAN", 4, true),
                S("NANAME", 1, true), S("TANKACODE", 16, true), S("TANKANAME", 100),
                S("TANKAKIKA1", 100), S("TANKAKIKA2", 100), S("TANKAKANA", 100), S("ZAIRTANI", 16),
                S("TANIMARUME", 200), S("TOTALFLAG", 32)},
               {{"SEKOUKEY", "SYSTEMKUBN;JICHITAICODE;NENDOHAN;NANAME;TANKACODE", kPrimary, false}},
               {{"TOTALFLAG", 4}});
    return d;
}

const TTableDef &TableDefSCM()
{
    // TARGETCODE and MSYOCODE are both in the key, so one target code may lead to several MSYOCODE
    // values within a NENDOHAN; what cannot repeat is the pair.
    static const TTableDef d = Master(
        "SYSTEMCONVMST", "SCM",
        {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), S("NENDOHAN", 4, true),
         S("TARGETCODE", 13, true), S("MSYOCODE", 13, true), S("MSYONAME", 30, true)},
        {{"MSYOKEY", "SYSTEMKUBN;JICHITAICODE;NENDOHAN;TARGETCODE;MSYOCODE", kPrimary, false}});
    return d;
}

const TTableDef &TableDefLIM()
{
    // LISTKUBN has the width of the LISTKUBN column in the tree master, so the same codes fit
    // both. With no region or date in the key, the settings of a code hold everywhere.
    static const TTableDef d =
        Master("LISTMST", "LIM",
               {S("LISTKUBN", 5, true), S("CONVERTTBL", 255), S("MARUME", 200), M("LISTATTR")},
               {{"LISTKEY", "LISTKUBN", kPrimary, false}});
    return d;
}

// ------------------------------------------------------------------ productivity standards

const TTableDef &TableDefMBA()
{
    // The detail tables that follow repeat SYSTEMKUBN, JICHITAICODE, BUGAKARICODE and STARTYMD
    // from this key and add a SEQUENCENO. MODULECODE is in this key but not in theirs, so it
    // cannot be used to tell detail rows apart.
    static const TTableDef d =
        Master("M_BUGAKANRI", "MBA",
               WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                           S("BUGAKARICODE", 16, true), S("MODULECODE", 16), S("STARTYMD", 8, true),
                           S("QUITYMD", 8), S("BUGAKARINAME", 80), S("BUGAKARIKIKA", 80),
                           S("BUGAKARITANI", 16), F("TANIATARINUM"), S("SEKKEIKUBN", 1),
                           S("BUGAKARIKUBN", 1), S("MSPWRKID", 4)}),
               {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;BUGAKARICODE;MODULECODE;STARTYMD", kPrimary,
                 false}});
    return d;
}

namespace {

// The columns that the detail rows of a productivity standard and those of a cost parameter
// set share after their keys: questions with answers, constants, and components or outputs.
std::vector<TFieldDef> QuestionColumns()
{
    // Twenty-four columns. Both tables that use them put five key columns in front, so positions
    // agree between M_BUGAJ and M_PARAJ: QUESTIONNO is at 5 and ANSWERNUM at 16, counted from 0. A
    // column added or moved here changes both tables.
    return {N32("QUESTIONNO"),
            S("QUESTIONNAME", 80),
            S("QUESTIONKIND", 1),
            S("INPUTMETHOD", 1),
            S("QUESTIONJYOKEN", 160),
            S("HISSUSENTAKU", 1),
            N32("ANSWERNO"),
            S("ANSWERNAME", 80),
            S("TANI", 16),
            S("ANSWERJYOKEN", 160),
            S("SEKOUTANKACODE", 16),
            F("ANSWERNUM"),
            S("STANDARDVALUE", 40),
            S("MINVALUE", 40),
            S("MAXVALUE", 40),
            S("MARUME", 4),
            N32("INTSEISU"),
            N32("INTSYOUSU"),
            S("DEFAULTVALUE", 160),
            S("TBLNAME", 160),
            S("FIELDNAME", 160),
            S("SELECTJYOKEN", 160),
            S("RUIJI", 1),
            S("GAISAN", 1)};
}

std::vector<TFieldDef> ConstantColumns()
{
    // Fifteen columns, placed behind five key columns in both M_BUGAT and M_PARAT, which puts
    // VALUE at position 13 in each.
    return {N32("TEISUNO"),         S("TEISUNAME", 80),     S("QUESTIONJYOKEN", 160),
            N32("ANSWERNO"),        S("ANSWERNAME", 80),    S("ANSWERJYOKEN", 160),
            S("CODE", 16),          S("DEFAULTVALUE", 160), F("VALUE"),
            S("STANDARDVALUE", 40), S("MINVALUE", 40),      S("MAXVALUE", 40),
            S("SIKIFLAG", 1),       S("SIKI", 160),         S("MARUME", 4)};
}

std::vector<TFieldDef> ComponentColumns()
{
    std::vector<TFieldDef> columns{S("CODE", 16),  S("JYUN", 5),        S("NAME", 80),
                                   S("TANI", 16),  S("INPUTTANKA", 32), S("TANKAHOSEI", 160),
                                   S("MARUME", 4), S("SURYO", 20),      S("KANRIHIKUBN", 1),
                                   S("VZZ", 1),    S("VZ1", 1),         S("VZ2", 1),
                                   S("VZ3", 1),    S("VZ4", 1),         S("VZ5", 1)};
    // These names are literals, so their pointers stay valid in the column list after the function
    // returns. Fifteen columns come before them here and five key columns before those, so
    // KIKAIH01 is at position 20 and KIKAIH15 at 34 in M_BUGAK and M_PARAK.
    static const char *const kMachineItems[] = {"KIKAIH01", "KIKAIH02", "KIKAIH03", "KIKAIH04",
                                                "KIKAIH05", "KIKAIH06", "KIKAIH07", "KIKAIH08",
                                                "KIKAIH09", "KIKAIH10", "KIKAIH11", "KIKAIH12",
                                                "KIKAIH13", "KIKAIH14", "KIKAIH15"};
    for (const char *name : kMachineItems)
        columns.push_back(S(name, 10));
    // Added after the loop so that these two columns stay behind the KIKAIH ones, at positions 35
    // and 36.
    columns.push_back(S("PJYOKEN", 160));
    columns.push_back(S("PKBN", 1));
    return columns;
}

} // namespace

const TTableDef &TableDefMBJ()
{
    // Five key columns, twenty-four question columns and three update columns make 32.
    static const TTableDef d =
        Master("M_BUGAJ", "MBJ", DetailHead(QuestionColumns()), {kDetailKey});
    return d;
}

const TTableDef &TableDefMBK()
{
    // The same sum as for M_BUGAJ gives 5 + 32 + 3 = 40 columns here.
    static const TTableDef d =
        Master("M_BUGAK", "MBK", DetailHead(ComponentColumns()), {kDetailKey});
    return d;
}

const TTableDef &TableDefMBT()
{
    // With fifteen constant columns the table has 5 + 15 + 3 = 23.
    static const TTableDef d =
        Master("M_BUGAT", "MBT", DetailHead(ConstantColumns()), {kDetailKey});
    return d;
}

const TTableDef &TableDefMBH()
{
    // The false argument leaves the five key columns without the required mark that they have in
    // the other three detail tables. The question and answer numbers are text of width 4 here,
    // whereas QuestionColumns declares QUESTIONNO and ANSWERNO as integers, so matching the two
    // needs a conversion.
    static const TTableDef d =
        Master("M_BUGAH", "MBH",
               DetailHead({S("CHILDBUGACD", 16), S("JYO", 5), S("CHILDNAME", 80),
                           S("PARENTQUESTIONNO", 4), S("PARENTANSWERNO", 4),
                           S("CHILDQUESTIONNO", 4), S("CHILDANSWERNO", 4), S("CHILDNUM", 80)},
                          false),
               {kDetailKey});
    return d;
}

// ------------------------------------------------------------------ prices and rates

const TTableDef &TableDefMKT()
{
    // QUITYMD is in the key besides STARTYMD, so a KIKAICODE may have two rows with the same start
    // if their ends differ. There is no SYSTEMKUBN or JICHITAICODE, so rows cannot vary by system
    // or region.
    static const TTableDef d = Master(
        "M_KIKAITANKAMST", "MKT",
        WithUpdate({S("KIKAICODE", 16, true), S("STARTYMD", 8, true),   S("QUITYMD", 8, true),
                    S("KIKAIKUBN1", 1, true), S("KIKAIKUBN2", 1, true), S("BUNCD1", 4),
                    F("KIKAISITURYOU", true), F("S01KISOKAKAKU", true), F("S02NENSU", true),
                    F("S03UNTEN", true),      F("S04UNTEN", true),      F("S05KYOUYOU", true),
                    F("S06IJIHI", true),      F("S07KANRIHI", true),    F("ZANZON", true),
                    F("S09UNTEN", true),      F("S11KYOUYOU", true),    F("S13UNTEN", true),
                    F("S15KYOUYOU", true),    F("S17NENRYO1", true),    F("S17NENRYO2", true)}),
        {{"PRIMARYKEY", "KIKAICODE;STARTYMD;QUITYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMRT()
{
    // A ROUMUCODE may have a row for each TANKAKUBN, CHIKUKENCODE and period. The required columns
    // are exactly those of the key, so a row can exist with its three number columns left empty.
    static const TTableDef d = Master(
        "M_ROUMUTANKAMST", "MRT",
        WithUpdate({S("ROUMUCODE", 16, true), S("TANKAKUBN", 1, true), S("CHIKUKENCODE", 4, true),
                    S("STARTYMD", 8, true), S("QUITYMD", 8, true), F("ROUMUTANKA"),
                    F("ROUMUKOUSEIHI"), F("ROUMUKOUSEIHINEXT"), S("TANKAORJKUBN", 1)}),
        {{"PRIMARYKEY", "ROUMUCODE;TANKAKUBN;CHIKUKENCODE;STARTYMD;QUITYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMZT()
{
    // Laid out like M_ROUMUTANKAMST, but the area column is CHIKUCODE, which has the type and
    // width of the CHIKUCODE key column in M_CHIKUMST. The CHIKUKENCODE used for labour has its
    // counterpart in M_KENMST.
    static const TTableDef d =
        Master("M_ZAIRYTANKAMST", "MZT",
               WithUpdate({S("ZAIRYCODE", 16, true), S("TANKAKUBN", 1, true),
                           S("CHIKUCODE", 4, true), S("STARTYMD", 8, true), S("QUITYMD", 8, true),
                           F("ZAIRYTANKA"), S("TANKAORJKUBN", 1)}),
               {{"PRIMARYKEY", "ZAIRYCODE;TANKAKUBN;CHIKUCODE;STARTYMD;QUITYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMKH()
{
    // SETTEINO separates several settings that begin on the same STARTYMD. Reading by the primary
    // key therefore gives them in SETTEINO order; KANRIHIORDER is in no index, so an order by it
    // has to be made by the reader.
    static const TTableDef d = Master(
        "M_KANRIHIMST", "MKH",
        WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), N16("GYOMUKUBN", true),
                    S("STARTYMD", 8, true), N16("SETTEINO", true), S("QUITYMD", 8, true),
                    S("KANRIHIKUBN", 1, true), S("SYUKEITAISYOUKUBN", 1, true),
                    S("KANRIHIGAIYOU", 60, true), N16("KANRIHIDSPKUBN", true),
                    N16("KANRIHIORDER", true), S("KANRIHINAME", 60, true), S("TEKIYOKIJUN", 1)}),
        {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;STARTYMD;SETTEINO", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMKS()
{
    // DSPORDERKEY gives the rows in display order. It ends with the code and the start date, so
    // two codes may share one KOUSYUDSPORDER: order 10 with codes A and B makes two distinct
    // entries, A first, and the unique bit accepts both.
    static const TTableDef d = Master(
        "M_KOUSYU", "MKS",
        WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), N16("GYOMUKUBN", true),
                    S("KOUSYUCODE", 4, true), S("STARTYMD", 8, true), S("QUITYMD", 8),
                    S("KOUSYUNAME", 160), N16("KOUSYUDSPKUBN"), N32("KOUSYUDSPORDER", true),
                    S("TEKIYOKIJUN", 2)}),
        {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUCODE;STARTYMD", kPrimary, false},
         {"DSPORDERKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUDSPORDER;KOUSYUCODE;STARTYMD",
          ixUnique, false}});
    return d;
}

const TTableDef &TableDefMRN()
{
    // The same pattern as TableDefMKS, with YOUGOCODE in place of KOUSYUCODE. YOUGOCODE is eight
    // characters wide, twice the width of KOUSYUCODE, so the two columns are not interchangeable.
    static const TTableDef d = Master(
        "M_SYOKEIHINAME", "MRN",
        WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), N16("GYOMUKUBN", true),
                    S("YOUGOCODE", 8, true), S("STARTYMD", 8, true), S("QUITYMD", 8),
                    S("YOUGONAME", 160), N16("YOUGODSPKUBN"), N32("YOUGODSPORDER", true),
                    S("TEKIYOKIJUN", 2)}),
        {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;YOUGOCODE;STARTYMD", kPrimary, false},
         {"DSPORDERKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;YOUGODSPORDER;YOUGOCODE;STARTYMD",
          ixUnique, false}});
    return d;
}

const TTableDef &TableDefMRS()
{
    static const TTableDef d = [] {
        // A lambda builds this definition because the rate columns come from a loop, which does
        // not fit in a plain initialiser. It still runs once, when the static is first reached.
        std::vector<TFieldDef> fields{N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                                      N16("GYOMUKUBN", true), S("STARTYMD", 8, true),
                                      S("QUITYMD", 8)};
        // Thirty-three rates follow the five leading columns: IKAGEN is at position 5 and TAX at
        // 37, and the update columns begin at 38. A name inserted in the middle shifts the
        // position of each one behind it.
        static const char *const kRates[] = {"IKAGEN",          "IJYOGEN",        "IKAGENRITU",
                                             "IKEISUA",         "IKEISUB",        "IJYOGENRITU",
                                             "IMAEH1",          "IMAEH2",         "IMAEH3",
                                             "IMAEH4",          "IMAEH5",         "IZAIDAN",
                                             "IKEIYAKU1",       "IKEIYAKU2",      "IKEIYAKU3",
                                             "KIKIHOSEIB",      "KIKIHOSEIP",     "UPJYOGEN",
                                             "UPKEISUA",        "UPKEISUB",       "UPJYOGENRITU",
                                             "UPHOSEI1",        "JIGAKU",         "JIJYOGENRITU",
                                             "JIKEISUA",        "JIKEISUB",       "JIKEISUC",
                                             "CHOSAJYOGENRITU", "CHOSAKAGENRITU", "CHOSATEIRITU",
                                             "KANSETUR",        "KOJYOKAN",       "TAX"};
        for (const char *name : kRates)
            fields.push_back(F(name));
        return Master(
            "M_SYOKEIHIS", "MRS", WithUpdate(fields),
            {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;STARTYMD", kPrimary, false}});
    }();
    return d;
}

const TTableDef &TableDefMDH()
{
    // Both indexes hold the same six columns and differ in the order of the last two. The primary
    // key keeps the terms of one start date together; YOUGOCODEKEY keeps the start dates of one
    // term together.
    static const TTableDef d =
        Master("M_DAITOSHIKEISU", "MDH",
               WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                           N16("GYOMUKUBN", true), S("KOUSYUCODE", 4, true), S("STARTYMD", 8, true),
                           S("YOUGOCODE", 8, true), S("QUITYMD", 8), F("DAITOSHIKEISU")}),
               {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUCODE;STARTYMD;YOUGOCODE",
                 kPrimary, false},
                {"YOUGOCODEKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUCODE;YOUGOCODE;STARTYMD",
                 ixUnique, false}});
    return d;
}

// The rates of common temporary works (K), site management (G) and the suspension cost (T) per
// main work type.
const TTableDef &TableDefMRK()
{
    static const TTableDef d = [] {
        std::vector<TFieldDef> fields{N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                                      N16("GYOMUKUBN", true),  S("KOUSYUCODE", 4, true),
                                      S("STARTYMD", 8, true),  S("QUITYMD", 8)};
        // Forty rates follow six leading columns. The K rates take positions 6 to 22, the G rates
        // 23 to 39 and the T rates 40 to 45, with the update columns behind them at 46 to 48.
        static const char *const kRates[] = {
            "KKAGEN",   "KJYOGEN",    "KKAGENRITU", "KKEISUA", "KKEISUB",     "KJYOGENRITU",
            "KSEKOU1",  "KSEKOU2",    "KSEKOU3",    "KSEKOU4", "KJYO1",       "KJYO2",
            "KJYO3",    "KJYO4",      "KJYO5",      "KJYO6",   "KJYO7",       "GKAGEN",
            "GJYOGEN",  "GKAGENRITU", "GKEISUA",    "GKEISUB", "GJYOGENRITU", "GSEKOU1",
            "GSEKOU2",  "GSEKOU3",    "GSEKOU4",    "GSEKI1",  "GSEKI2",      "GSEKI3",
            "GSEKI4",   "GSEKI5",     "GKINKYU",    "GSABO",   "TKEISUA1",    "TKEISUA2",
            "TKEISUA3", "TKEISUB",    "TKEISU_A",   "TKEISU_B"};
        for (const char *name : kRates)
            fields.push_back(F(name));
        return Master("M_SYOKEIHIK", "MRK", WithUpdate(fields),
                      {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUCODE;STARTYMD",
                        kPrimary, false}});
    }();
    return d;
}

// Further coefficients of the suspension cost per main work type and site-area term.
const TTableDef &TableDefMRE()
{
    // YOUGOCODE joins the key, so a work type can have a row for each term, where M_SYOKEIHIK has
    // one for each start date. The column is four characters wide here, against eight in
    // M_SYOKEIHINAME and M_DAITOSHIKEISU.
    static const TTableDef d = Master(
        "M_SYOKEIHIKT", "MRE",
        WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), N16("GYOMUKUBN", true),
                    S("KOUSYUCODE", 4, true), S("YOUGOCODE", 4, true), S("STARTYMD", 8, true),
                    S("QUITYMD", 8), F("TKEISUA"), F("TKEISUB"), F("TKEISU_A"), F("TKEISU_B")}),
        {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;GYOMUKUBN;KOUSYUCODE;YOUGOCODE;STARTYMD", kPrimary,
          false}});
    return d;
}

const TTableDef &TableDefTNK()
{
    // SetTanka reaches the ten prices by building the column name from a number, so these names
    // must keep the form TNKTANKA1 to TNKTANKA10. The key has no date, so a combination of codes
    // has one current row and no dated versions.
    static const TTableDef d =
        Master("TANKAMST", "TNK",
               {N16("ENTRYKUBN", true), N16("SYSTEMKUBN", true), S("TNKKOSY", 13, true),
                S("TNKSYUB", 13, true), S("TNKCODE", 13, true), F("TNKRYOU"), F("TNKTANKA1"),
                F("TNKTANKA2"), F("TNKTANKA3"), F("TNKTANKA4"), F("TNKTANKA5"), F("TNKTANKA6"),
                F("TNKTANKA7"), F("TNKTANKA8"), F("TNKTANKA9"), F("TNKTANKA10")},
               {{"TANKAKEY", "ENTRYKUBN;SYSTEMKUBN;TNKKOSY;TNKSYUB;TNKCODE", kPrimary, false}});
    return d;
}

// ------------------------------------------------------------------ regions, parameters, classes,
// attachments

const TTableDef &TableDefGYM()
{
    // JICHITAIKUBNKEY groups the rows of one JICHITAIKUBN and sorts them by GYOSCODE. It contains
    // all columns of the primary key, so its unique bit forbids nothing that the primary key would
    // allow.
    static const TTableDef d = Master(
        "GYOSEIMST", "GYM",
        {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true), S("GYOSCODE", 5, true),
         S("GYOSNAME", 20), N16("TIKNCODE"), N16("JICHITAIKUBN")},
        {{"GYOSKEY", "SYSTEMKUBN;JICHITAICODE;GYOSCODE", kPrimary, false},
         {"JICHITAIKUBNKEY", "SYSTEMKUBN;JICHITAICODE;JICHITAIKUBN;GYOSCODE", ixUnique, false}});
    return d;
}

const TTableDef &TableDefTKM()
{
    // TIKNCODE is a small integer here and in GYOSEIMST, so values of the two columns compare
    // without conversion.
    static const TTableDef d = Master("TIKENMST", "TKM", {N16("TIKNCODE", true), S("TIKNNAME", 20)},
                                      {{"TIKNKEY", "TIKNCODE", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMKN()
{
    // A KENCODE may have several periods, each with its own name and CHIKUKENCODE, so a lookup by
    // code alone can meet more than one row.
    static const TTableDef d =
        Master("M_KENMST", "MKN",
               WithUpdate({S("KENCODE", 2, true), S("STARTYMD", 8, true), S("QUITYMD", 8, true),
                           S("KENNAME", 80, true), S("CHIKUKENCODE", 4, true)}),
               {{"PRIMARYKEY", "KENCODE;STARTYMD;QUITYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMCH()
{
    // TANKAKUBN leads the key, so a CHIKUCODE has to be unique only within one TANKAKUBN, KENCODE
    // and period. Someone who knows just the area code cannot enter the index from its start.
    static const TTableDef d = Master(
        "M_CHIKUMST", "MCH",
        WithUpdate({S("TANKAKUBN", 1, true), S("KENCODE", 2, true), S("CHIKUCODE", 4, true),
                    S("STARTYMD", 8, true), S("QUITYMD", 8, true), S("CHIKUNAME", 80, true)}),
        {{"PRIMARYKEY", "TANKAKUBN;KENCODE;CHIKUCODE;STARTYMD;QUITYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefPAM()
{
    // PAMKUBN divides the codes into groups: the same PAMCODE may exist under two PAMKUBN values.
    static const TTableDef d =
        Master("PARAMMST", "PAM", {S("PAMKUBN", 2, true), S("PAMCODE", 20, true), S("PAMNAME", 40)},
               {{"PARAMKEY", "PAMKUBN;PAMCODE", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMAS()
{
    // ASSKUBN alone is the key, so a value has one name and one memo text.
    static const TTableDef d = Master("M_ASSISTANCE", "MAS",
                                      {N16("ASSKUBN", true), S("ASSNAME", 40), M("ASSCONTENT"),
                                       S("TOROKUDATE", 14), S("HENKODATE", 14)},
                                      {{"KUBNKEY", "ASSKUBN", kPrimary, false}});
    return d;
}

const TTableDef &TableDefSKM()
{
    // The key starts with the four codes that SetRangeFor fixes, so a range holds the rows of one
    // item, in SUKBORDER, SUKBEDAB and STARTYMD order. SUKBORDER is text, so "10" comes before "9"
    // unless the values are padded to equal length.
    static const TTableDef d = Master(
        "SURKBNMST", "SKM",
        {S("SUKBKOJI", 13, true), S("SUKBKOSY", 13, true), S("SUKBSYUB", 13, true),
         S("SUKBCODE", 13, true), S("SUKBORDER", 12, true), N32("SUKBEDAB", true), S("STARTYMD", 8),
         S("QUITYMD", 8), S("SUKBABSO", 9), S("SUKBTANI", 10), N16("SUKBKUBN"), S("SUKBCOND1", 60),
         S("SUKBCOND2", 60), S("SUKBCOND3", 60), S("SUKBBIKO", 60), S("SUKBWARN", 120)},
        {{"SURKKEY", "SUKBKOJI;SUKBKOSY;SUKBSYUB;SUKBCODE;SUKBORDER;SUKBEDAB;STARTYMD", kPrimary,
          false}});
    return d;
}

const TTableDef &TableDefUKM()
{
    // From the order column on, this table matches SURKBNMST column for column. A single UTWKCODE
    // of 16 characters replaces the four codes of 13, so there is no separate work category here
    // for which a common one could be substituted.
    static const TTableDef d = Master(
        "UTIKBNMST", "UKM",
        {S("UTWKCODE", 16, true), S("UTWKORDER", 12, true), N32("UTWKEDAB", true), S("STARTYMD", 8),
         S("QUITYMD", 8), S("UTWKABSO", 9), S("UTWKTANI", 10), N16("UTWKKUBN"), S("UTWKCOND1", 60),
         S("UTWKCOND2", 60), S("UTWKCOND3", 60), S("UTWKBIKO", 60), S("UTWKWARN", 120)},
        {{"UTWKKEY", "UTWKCODE;UTWKORDER;UTWKEDAB;STARTYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefATM()
{
    // ATTAEDAB lets one pair of ATTAFLAG and ATTAKUBN own several attachments. The rows of
    // ATTREFERMST store the same pair, with equal types and widths.
    static const TTableDef d =
        Master("ATTACHMST", "ATM",
               {N16("ATTAFLAG", true), S("ATTAKUBN", 9, true), N16("ATTAEDAB", true),
                S("STARTYMD", 8), S("QUITYMD", 8), S("ATTANAME", 60), M("ATTAATTR")},
               {{"ATTAKEY", "ATTAFLAG;ATTAKUBN;ATTAEDAB;STARTYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefARM()
{
    // All six columns are in the key, so a row is purely a link from the work codes to an
    // ATTAKUBN, and the same link cannot be entered twice. ATTAKUBN stands last, which lets
    // SetRangeFor fix the other five and read off the linked values.
    static const TTableDef d = Master(
        "ATTREFERMST", "ARM",
        {N16("ATTAFLAG", true), S("ATTAKOJI", 13, true), S("ATTAKOSY", 13, true),
         S("ATTASYUB", 13, true), S("ATTASAIB", 13, true), S("ATTAKUBN", 9, true)},
        {{"ATTAKEY", "ATTAFLAG;ATTAKOJI;ATTAKOSY;ATTASYUB;ATTASAIB;ATTAKUBN", kPrimary, false}});
    return d;
}

// ------------------------------------------------------------------ estimating names

const TTableDef &TableDefMME()
{
    // The name code CCD and its start date pick a row within a system and region. None of the
    // classification codes further down is indexed, so a search by one of them, such as CSELCD,
    // gets no help from the key. The shared update columns are not added here.
    static const TTableDef d =
        Master("M_MEISYO", "MME", {N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                                   S("CCD", 16, true),      S("CSYMD", 8, true),
                                   S("CEYMD", 8, true),     S("NENDOHAN", 4),
                                   S("CYKBN", 1, true),     S("CKBN", 1, true),
                                   S("VNAME", 96, true),    S("VKIKAKU", 96),
                                   S("VTANI", 16),          S("VNAMEA", 136),
                                   S("VKIKAKUA", 136),      S("VTANIA", 16),
                                   S("CKISOID", 1),         S("CKIKANID", 2),
                                   S("CTANBUGAID", 1),      S("CHAISIFLG", 1),
                                   S("CSEKKEI", 1),         S("CDSPSEQ", 3),
                                   S("CSHIZAIID", 3),       S("CKIKAIID", 4),
                                   S("CMUSYOID", 1),        S("CHENCD", 2),
                                   S("CSYOCD", 2),          S("CKOUCD", 3),
                                   S("CBANCD", 2),          S("CTANZOKU", 2),
                                   S("CGREEN", 1),          S("CHAIGUS", 1),
                                   S("CYOBI1", 1),          S("CYOBI2", 1),
                                   S("CYOBI3", 2),          S("CSUBCD1YOBI", 11),
                                   S("CSUBCD2", 20),        S("CSELCD", 15),
                                   S("CCHIKENCD", 2),       S("COLDCD", 8),
                                   S("CUKBN", 1),           S("CNYMD", 8),
                                   S("CUYMD", 8),           S("CSIKYUHINF", 1),
                                   F("DSIKYUHINJ"),         S("CKOUSEIKANF", 1),
                                   S("CSYOKUSAIF", 1),      S("CYOBI10", 1),
                                   S("CYOBI20", 1),         S("CYOBI30", 1),
                                   S("CYOBI40", 1),         S("CYOBI50", 1),
                                   S("CHOSEIFLG", 1)},
               {{"CDKEY", "SYSTEMKUBN;JICHITAICODE;CCD;CSYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMBB()
{
    static const TTableDef d = [] {
        // WithUpdate does not fit, because this table names its update code UPDATEKUBUN and
        // requires both update dates; AddUpdateColumns is called directly instead. Nineteen
        // columns come first, so the three it adds are at 19 to 21. QUESTIONNO is a small integer
        // here but a 32-bit one in QuestionColumns.
        std::vector<TFieldDef> fields{N16("SYSTEMKUBN", true),  S("JICHITAICODE", 5, true),
                                      S("ZAIRCODE", 16, true),  N16("MSYO_KIKANUM", true),
                                      N16("QUESTIONNO", true),  S("STARTYMD", 8, true),
                                      S("QUITYMD", 8, true),    S("NENDOHAN", 4),
                                      S("MSYO_KIKA", 80, true), S("NAMEST", 80),
                                      S("TANIST", 16),          S("QUESTIONNAME", 80),
                                      S("QUESTIONKIND", 1),     S("INPUTMETHOD", 1),
                                      S("HISSUSENTAKU", 1),     N16("ANSWERNO"),
                                      S("ANSWERNAME", 48),      S("ANSWERTANI", 16),
                                      N16("ANSWERNUM")};
        AddUpdateColumns(fields, "UPDATEKUBUN", true);
        return Master(
            "M_BUGAKIKABNG", "MBB", fields,
            {{"ZAIRKEY", "SYSTEMKUBN;JICHITAICODE;ZAIRCODE;MSYO_KIKANUM;QUESTIONNO;STARTYMD",
              kPrimary, false}});
    }();
    return d;
}

const TTableDef &TableDefMBR()
{
    // BUNRUIKEY reaches the children of one PARENTNO at a given level, in BUNRUIORDER order. It
    // has no unique bit, so siblings may share an order number, and dated versions of the same
    // class may stand side by side.
    static const TTableDef d =
        Master("M_BUNRUI", "MBR",
               WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                           N32("BUNRUINO", true), S("STARTYMD", 8, true), S("QUITYMD", 8, true),
                           S("YOGOKBN", 1, true), N32("BUNRUILEVEL", true), N32("PARENTNO", true),
                           N32("BUNRUIORDER", true), S("BUNRUIKBN", 1, true), S("BUNRUICODE", 16),
                           S("BUNRUINAME", 96), S("BUNRUIKIKAKU", 96), S("BUNRUITANI", 16)}),
               {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;BUNRUINO;STARTYMD", kPrimary, false},
                {"BUNRUIKEY", "SYSTEMKUBN;JICHITAICODE;YOGOKBN;BUNRUILEVEL;PARENTNO;BUNRUIORDER", 0,
                 false}});
    return d;
}

// ------------------------------------------------------------------ lists

// ------------------------------------------------------------------ parameter sets

namespace {

// The key columns every row of a parameter set begins with.
std::vector<TFieldDef> ParamHead(std::vector<TFieldDef> rest, bool withSequence = true)
{
    // Tables that use kParamKey need withSequence to be true, since that index names SEQUENCENO.
    // Five columns then come before rest; without the sequence number there are four.
    std::vector<TFieldDef> fields{N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                                  S("SYOKEIHICODE", 16, true), S("STARTYMD", 8, true)};
    if (withSequence)
        fields.push_back(N32("SEQUENCENO", true));
    fields.insert(fields.end(), rest.begin(), rest.end());
    AddUpdateColumns(fields);
    return fields;
}

// Shared by the three tables of set contents. It is kDetailKey with SYOKEIHICODE in place of
// BUGAKARICODE.
const TIndexDef kParamKey{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;SYOKEIHICODE;STARTYMD;SEQUENCENO",
                          kPrimary, false};

} // namespace

const TTableDef &TableDefMPM()
{
    // A set has one row for each start date, so the sequence number is left out of both the
    // columns and the key. That puts QUITYMD at position 4.
    static const TTableDef d =
        Master("M_PARAKANRI", "MPM",
               ParamHead({S("QUITYMD", 8), S("SYOKEIHINAME", 80), S("SEKKEIKUBN", 1),
                          S("SYOKEIHIKUBN", 1)},
                         false),
               {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;SYOKEIHICODE;STARTYMD", kPrimary, false}});
    return d;
}

const TTableDef &TableDefMPJ()
{
    // The columns stand at the same positions as in M_BUGAJ, and only the third has another name,
    // SYOKEIHICODE instead of BUGAKARICODE. M_PARAT matches M_BUGAT and M_PARAK matches M_BUGAK in
    // the same way.
    static const TTableDef d = Master("M_PARAJ", "MPJ", ParamHead(QuestionColumns()), {kParamKey});
    return d;
}

const TTableDef &TableDefMPT()
{
    static const TTableDef d = Master("M_PARAT", "MPT", ParamHead(ConstantColumns()), {kParamKey});
    return d;
}

const TTableDef &TableDefMPK()
{
    static const TTableDef d = Master("M_PARAK", "MPK", ParamHead(ComponentColumns()), {kParamKey});
    return d;
}

// ------------------------------------------------------------------ construction packages

namespace {

// The field names of one package item: C{G}CD{k}, D{G}MSTTANKA{k}, ... (names must outlive
// the field table, which keeps their pointers).
const char *KeptName(const QString &name)
{
    // Each QByteArray has its own allocation, so its text stays where it is while the vector
    // grows. Nothing is removed from this static list, which keeps the returned pointers valid for
    // the definition that uses them. A name passed twice would be stored twice.
    static std::vector<std::unique_ptr<QByteArray>> names;
    names.push_back(std::make_unique<QByteArray>(name.toLatin1()));
    return names.back()->constData();
}

// Appends the columns of count items, one item after another, numbered from 1. Eight columns are
// common to the groups, and some groups get a ninth. MspItemField relies on this number and order
// of columns, so a change here needs one there.
void AddPackageItems(std::vector<TFieldDef> &fields, const char *group, int count)
{
    const QString g = QString::fromLatin1(group);
    for (int k = 1; k <= count; ++k) {
        const QString n = QString::number(k);
        // For group ROUMU and item 2 the names begin CROUMUCD2, DROUMUMSTTANKA2, DROUMUUR2, at
        // offsets 0, 1 and 2 within the item.
        fields.push_back(S(KeptName(QStringLiteral("C%1CD%2").arg(g, n)), 16));
        fields.push_back(F(KeptName(QStringLiteral("D%1MSTTANKA%2").arg(g, n))));
        fields.push_back(F(KeptName(QStringLiteral("D%1UR%2").arg(g, n))));
        fields.push_back(F(KeptName(QStringLiteral("D%1KR%2").arg(g, n))));
        fields.push_back(S(KeptName(QStringLiteral("C%1ENZAN%2").arg(g, n)), 4));
        fields.push_back(S(KeptName(QStringLiteral("C%1WARIMASHI%2").arg(g, n)), 8));
        fields.push_back(S(KeptName(QStringLiteral("C%1MARUME%2").arg(g, n)), 6));
        fields.push_back(S(KeptName(QStringLiteral("C%1KANRIHI%2").arg(g, n)), 2));
        // The ninth column is one character wide for ZAIRYO and SHIJYO but 160 for KIKAI, where
        // only the item number is filled in, as in CKIKAIHOSEI3. ROUMU matches neither branch and
        // stays at eight.
        if (g == QLatin1String("ZAIRYO") || g == QLatin1String("SHIJYO"))
            fields.push_back(S(KeptName(QStringLiteral("C%1SHIKYUHIN%2").arg(g, n)), 1));
        else if (g == QLatin1String("KIKAI"))
            fields.push_back(S(KeptName(QStringLiteral("CKIKAIHOSEI%1").arg(n)), 160));
    }
}

} // namespace

const TTableDef &TableDefMSP()
{
    static const TTableDef d = [] {
        // Nine columns come before the first item, at positions 0 to 8. DROUMUKR ends them and
        // introduces the ROUMU items, as the other KR columns below introduce theirs.
        std::vector<TFieldDef> fields{N16("SYSTEMKUBN", true),
                                      S("JICHITAICODE", 5, true),
                                      S("BUGAKARICODE", 16, true),
                                      S("STARTYMD", 8, true),
                                      S("QUITYMD", 8, true),
                                      N32("PACKAGENO", true),
                                      S("BUGAKARINAME", 80),
                                      F("DMSTTANKA"),
                                      F("DROUMUKR")};
        // Six items of eight columns fill positions 9 to 56.
        AddPackageItems(fields, "ROUMU", 6);
        fields.push_back(F("DZAIRYOKR"));
        // DZAIRYOKR took position 57, so eight items of nine columns fill 58 to 129.
        AddPackageItems(fields, "ZAIRYO", 8);
        fields.push_back(F("DSHIJYOKR"));
        // DSHIJYOKR is at 130, and four items of nine columns fill 131 to 166.
        AddPackageItems(fields, "SHIJYO", 4);
        fields.push_back(F("DKIKAIKR"));
        // DKIKAIKR is at 167, and six items of nine columns fill 168 to 221. The update columns
        // close the row at 222 to 224.
        AddPackageItems(fields, "KIKAI", 6);
        AddUpdateColumns(fields);
        return Master(
            "M_SEKOUPACKAGE", "MSP", std::move(fields),
            {{"PRIMARYKEY", "SYSTEMKUBN;JICHITAICODE;BUGAKARICODE;STARTYMD;QUITYMD;PACKAGENO",
              kPrimary, false}});
    }();
    return d;
}

const TTableDef &TableDefMSX()
{
    // The key is that of M_SEKOUPACKAGE with ANSWERCODE added, so several answer codes can belong
    // to one PACKAGENO. ANSWERCODE comes behind PACKAGENO, so the index runs by package and not by
    // answer.
    static const TTableDef d =
        Master("M_SEKOUPACKIDX", "MSX",
               WithUpdate({N16("SYSTEMKUBN", true), S("JICHITAICODE", 5, true),
                           S("BUGAKARICODE", 16, true), S("STARTYMD", 8, true),
                           S("QUITYMD", 8, true), N32("PACKAGENO", true), S("ANSWERCODE", 160)}),
               {{"PRIMARYKEY",
                 "SYSTEMKUBN;JICHITAICODE;BUGAKARICODE;STARTYMD;QUITYMD;PACKAGENO;ANSWERCODE",
                 kPrimary, false}});
    return d;
}

// Computes the position of a column in M_SEKOUPACKAGE without looking up its name. Item numbers k
// start at 1 and offsets at 0; the caller keeps k within the group's item count and the offset
// below the item's width, since a larger value would land on a column of something else.
int MspItemField(TPackageGroup group, int k, int offset)
{
    // First field of item 1 of each group, and the fields one item takes.
    static constexpr int kFirst[] = {9, 58, 131, 168};
    // The tables repeat what TableDefMSP builds: the second start, 58, is 9 + 6 * 8 + 1, where the
    // 1 stands for DZAIRYOKR. Changing an item count there moves the start of each later group
    // here.
    static constexpr int kWidth[] = {8, 9, 9, 9};
    // The enum value serves as an array index, so TPackageGroup must follow the order in which the
    // groups stand in the table.
    const int g = int(group);
    // Item 3 of the second group at offset 2 gives 58 + 2 * 9 + 2 = 78, which is DZAIRYOUR3.
    return kFirst[g] + (k - 1) * kWidth[g] + offset;
}

const std::vector<const TTableDef *> &MasterTableDefs()
{
    // Holds pointers to the statics inside the functions, so nothing is copied. The first call
    // builds any definition not yet used. A new table has to be entered here as well, or
    // MasterTableDef will not find it.
    static const std::vector<const TTableDef *> defs{
        &TableDefTRM(), &TableDefZAM(), &TableDefZRM(), &TableDefTSM(), &TableDefTAM(),
        &TableDefFGM(), &TableDefSEM(), &TableDefSCM(), &TableDefLIM(), &TableDefMBA(),
        &TableDefMBJ(), &TableDefMBK(), &TableDefMBT(), &TableDefMBH(), &TableDefMKT(),
        &TableDefMRT(), &TableDefMZT(), &TableDefMKH(), &TableDefMKS(), &TableDefMRN(),
        &TableDefMRS(), &TableDefMDH(), &TableDefMRK(), &TableDefMRE(), &TableDefTNK(),
        &TableDefGYM(), &TableDefTKM(), &TableDefMKN(), &TableDefMCH(), &TableDefPAM(),
        &TableDefMAS(), &TableDefSKM(), &TableDefUKM(), &TableDefATM(), &TableDefARM(),
        &TableDefMME(), &TableDefMBB(), &TableDefMBR(), &TableDefMPM(), &TableDefMPJ(),
        &TableDefMPT(), &TableDefMPK(), &TableDefMSP(), &TableDefMSX(),
    };
    return defs;
}

const TTableDef *MasterTableDef(const QString &baseName)
{
    // The whole name must match, capitals included. A name with a suffix, such as TREEMSTX, is not
    // recognised and gives nullptr, as an unknown name does.
    for (const TTableDef *d : MasterTableDefs())
        if (d->BaseName == baseName)
            return d;
    return nullptr;
}

// ------------------------------------------------------------------ table operations

void TTblTNK::SetTanka(int n, Extended value)
{
    // The number 3 leads to TNKTANKA3. With 0 or 11 the name is not among the columns of TANKAMST,
    // and the exception is raised before a value is written.
    const int index = IndexOfField(QStringLiteral("TNKTANKA%1").arg(n));
    if (index < 0)
        throw EDatabaseError(QStringLiteral("単価の番号 %1 は範囲外です。").arg(n));
    SetFloat(index, value);
}

void TTblSKM::SetRangeFor(const QString &koji, const QString &kosy, const QString &syub,
                          const QString &code)
{
    // Equal lower and upper bounds on four of the seven key columns select the rows of one item,
    // whatever their order, branch and start date. If there are none, the range is replaced, not
    // extended, by that of the common category with the other three codes unchanged. It may still
    // be empty, and callers see the outcome in the table itself.
    SelectIndex(0);
    SetRange({koji, kosy, syub, code}, {koji, kosy, syub, code});
    if (IsEmpty())
        SetRange({kCommonWorkCategory, kosy, syub, code}, {kCommonWorkCategory, kosy, syub, code});
}

bool TTblSKM::FindFor(const QString &koji, const QString &kosy, const QString &syub,
                      const QString &code, const QString &order, qint32 branch)
{
    // The fallback is decided for this one row: if koji lacks it, the common category is tried
    // even when koji has other rows, whereas SetRangeFor would then stay with koji. The six values
    // leave out STARTYMD, so they do not choose between rows that differ only in their start date.
    SelectIndex(0);
    if (FindKey({koji, kosy, syub, code, order, branch}))
        return true;
    return FindKey({kCommonWorkCategory, kosy, syub, code, order, branch});
}

void TTblARM::SetRangeFor(qint16 flag, const QString &koji, const QString &kosy,
                          const QString &syub, const QString &saib)
{
    // Five of the six key columns are fixed, leaving ATTAKUBN to vary within the range. The second
    // attempt exchanges only the work category and keeps the flag, so links of another flag cannot
    // slip in; rows of the common category are used only when koji has none.
    SelectIndex(0);
    SetRange({flag, koji, kosy, syub, saib}, {flag, koji, kosy, syub, saib});
    if (IsEmpty())
        SetRange({flag, kCommonWorkCategory, kosy, syub, saib},
                 {flag, kCommonWorkCategory, kosy, syub, saib});
}

} // namespace zq
