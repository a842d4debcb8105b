/*
 * Writes the work tables to table files and reads them back, as XML from kXmlTableFilesVersion on
 * and as CSV with side and data files for older data versions. The public functions near the end
 * pick a table's static layout and build a TTableFile for one call; it walks the layout's columns
 * in the same order for CSV export and import. Imports fill the table inside ReplaceRows, and
 * failures are rethrown with the table's name and the path. XML for layouts marked Generic, and
 * for the tree, goes through TXMLTblImport, which matches row elements to the table's fields. The
 * tree also has a CSV reader of its own, because its old layouts differ too much for a column
 * list.
 */
#include "database/WorkTableFiles.h"

#include "database/CSVFUnList.h"
#include "database/TableFileCore.h"
#include "foundation/LibNumber.h"
#include "foundation/TextFile.h"
#include "foundation/XMLStream.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <map>

namespace zq {

using namespace tablefile;

namespace {

// Exports use this field to leave out deleted rows; imports set it to 0 when the table has it, so
// rows come in live.
const QString kDelCount = QStringLiteral("DELCOUNT");

// How a CSV column carries its field.
enum class TCol {
    Value,     // decimal, "0.########" or the text
    Text,      // a text whose CRs are dropped on export and whose LFs become CR LF on import
    Bool,      // "0" or "1"; read back as 1 only for the number 1
    Side,      // the name of a side file holding the text
    Data,      // the name of a data file holding the blob
    Flag,      // FLAG; converted for rows older than 0x46000
    TotalFlag, // TOTALFLAG; converted likewise
};
// How the number in a side-file name is found.
enum class TNum { Key, Running, Shared };

// The order of these entries in a layout is the order of the cells in a record. Moving or
// inserting one changes the file format for both directions.
struct TCsvCol
{
    TCol Kind;
    const char *Field;
    const char *Name = nullptr; // side or data file name, "%1" standing for the number
    // Key uses the value of KeyField, Running the count of exported rows, and Shared the number
    // already given to the same text in this column. It matters for export only: import takes the
    // whole file name from the cell.
    TNum Num = TNum::Key;
    // For an older file the import takes no cell for the column and clears its field, so the later
    // columns keep their places.
    quint32 From = 0; // the column exists in files of this data version and later
};

// Reads one CSV row of a data version older than the table's RowsFrom.
using TOldRowReader = void (*)(TMyTbl &table, const TDBVerList &version, const QString &sideFolder,
                               TObjectContainer *container, TCSVList &line);

struct TFileLayout
{
    // Forms the file name and also selects the special steps for FG and KR, so it is compared by
    // its characters in several places.
    const char *Code;
    QString TableName;    // the table's name for the user
    // Concerns export only. An import sets DELCOUNT to 0 whatever stands here.
    bool LiveOnly = true; // rows whose DELCOUNT is not 0 are left out
    bool Generic = false; // XML read through TXMLTblImport
    // Makes the CSV import ask CsvFileNames for the oldest naming when the data version is 0x202FF
    // or lower.
    bool OldestNames = false;
    // Versions are unsigned, so 0 means that no file counts as older and OldRows is not needed.
    quint32 RowsFrom = 0;           // CSV rows of older data versions have layouts of their own
    // Layouts with a TNum::Key column or a data column need one, since its value becomes part of
    // their file names.
    const char *KeyField = nullptr; // candidate number of shared series (none: running count)
    std::vector<TCsvCol> Csv;       // empty: no CSV form
    // These fields have no cell in the CSV, so they are set explicitly on rows read by columns.
    // Rows handed to OldRows do not get this step.
    std::vector<const char *> CsvCleared; // fields the CSV import sets to 0 or empty
    // Needed as soon as RowsFrom is above 0; without it the import throws at the first old file.
    // It has to fill the whole row itself except for Append and Post.
    TOldRowReader OldRows = nullptr;
};

// Short forms for the column lists below. V alone takes a version: V("ZENKVOLEXIST", 0x46000) has
// no cell in a file of version 0x45000.
TCsvCol V(const char *f, quint32 from = 0)
{
    return {TCol::Value, f, nullptr, TNum::Key, from};
}
TCsvCol T(const char *f)
{
    return {TCol::Text, f};
}
TCsvCol B(const char *f)
{
    return {TCol::Bool, f};
}
TCsvCol S(const char *f, const char *name, TNum num)
{
    return {TCol::Side, f, name, num};
}
TCsvCol D(const char *f, const char *name)
{
    return {TCol::Data, f, name};
}

// There is no column list, so for a CSV version both Export and Import return early and leave
// tableFile as the caller passed it. Like the other layouts it is a function static, so the
// reference TTableFile keeps stays valid.
const TFileLayout &LayoutYL()
{
    static const TFileLayout s{"YL", QStringLiteral("登録単価"), false, true, false, 0, nullptr, {},
                               {}};
    return s;
}
// Deleted rows are exported as well. With no key field, the side files are offered the running row
// count as their number. A missing CSV file is accepted on import for this code.
const TFileLayout &LayoutKR()
{
    static const TFileLayout s{
        "KR",    QStringLiteral("関連"),
        false,   false,
        false,   0,
        nullptr, {V("RECORDID"), V("RENKEINO"), S("DATAHOZON", "KRD%1.txt", TNum::Shared)},
        {}};
    return s;
}
// The three side files of a row carry the same running number, which counts exported rows only: if
// row 2 of 4 is deleted, the last row gets number 3.
const TFileLayout &LayoutLI()
{
    static const TFileLayout s{"LI",
                               QStringLiteral("帳票"),
                               true,
                               false,
                               false,
                               0,
                               nullptr,
                               {V("LISTKUBN"), S("CONVERTTBL", "LIC%1,txt", TNum::Running),
                                S("MARUME", "LIM%1,txt", TNum::Running),
                                S("LISTATTR", "LID%1.txt", TNum::Running)},
                               {}};
    return s;
}
// FACTORNO numbers the side files directly, so the row with FACTORNO 12 names FCD12.txt. Equal
// texts in two rows still get a file each.
const TFileLayout &LayoutFC()
{
    static const TFileLayout s{"FC",
                               QStringLiteral("要素表"),
                               true,
                               false,
                               false,
                               0,
                               "FACTORNO",
                               {V("FACTORNO"), V("CALCLISTNO"), V("FACTORLEVEL"), V("PARENTNO"),
                                V("FACTORORDER"), V("RENKEICODE"), V("SENTAKUSIGN"),
                                V("FACTORCODE"), V("FACTORNAME"), V("MSYOTANI"),
                                S("FACTORSANSIKI", "FCD%1.txt", TNum::Key)},
                               {}};
    return s;
}
// The rows have no number of their own here, so the side files follow the running count: the first
// exported row with text names ULD1.txt.
const TFileLayout &LayoutUL()
{
    static const TFileLayout s{
        "UL",
        QStringLiteral("フリーフォーム帳票"),
        true,
        false,
        false,
        0,
        nullptr,
        {V("LISTNAME"), V("LISTORDER"), T("LISTTEKIYO"), S("LISTCONT", "ULD%1.txt", TNum::Running)},
        {}};
    return s;
}
const TFileLayout &LayoutEX()
{
    static const TFileLayout s{
        "EX",
        QStringLiteral("Excelフォルダ"),
        true,
        false,
        false,
        0x40000,
        "EXCELNO",
        {V("EXCELNO"), V("EXCELORDER"), S("EXCELSANSIKI", "EXS%1.txt", TNum::Key),
         D("EXCELDATA", "EXD%1.dat")},
        {},
        [](TMyTbl &t, const TDBVerList &v, const QString &side, TObjectContainer *c, TCSVList &l) {
            // The cast holds because this layout is passed only together with a TTblEXW. The
            // container is not null either: the table comes with hooks, and the TTableFile
            // constructor then makes one if the caller gave none.
            ImportEXWOld(static_cast<TTblEXW &>(t), v, side, *c, l);
        }};
    return s;
}
const TFileLayout &LayoutAH()
{
    static const TFileLayout s{
        "AH",
        QStringLiteral("別紙"),
        true,
        false,
        true,
        0x40000,
        "ATTACODE",
        {V("ATTACODE"), V("ATTAFLAG"), V("ATTAORDER"), V("ATTAKUBN"), V("ATTANAME"),
         S("ATTACONT", "AHD%1.txt", TNum::Key)},
        {},
        [](TMyTbl &t, const TDBVerList &v, const QString &side, TObjectContainer *, TCSVList &l) {
            // This table has no hooks, so the container pointer is null here and the reader takes
            // none.
            ImportAHWOld(static_cast<TTblAHW &>(t), v, side, l);
        }};
    return s;
}
// The code FG has two effects elsewhere: the export switches to index 0 for its row order, and the
// CSV import joins a record that was cut inside FIGRNAME.
const TFileLayout &LayoutFG()
{
    static const TFileLayout s{
        "FG",
        QStringLiteral("図形"),
        true,
        false,
        true,
        0x40000,
        "FIGRCODE",
        {V("FIGRCODE"), V("SENTAKUSIGN"), T("FIGRNAME"), V("FIGRKUBN"),
         S("FIGRFORM", "FGI%1.txt", TNum::Key), D("FIGRINFO", "FGD%1.dat")},
        {},
        [](TMyTbl &t, const TDBVerList &v, const QString &side, TObjectContainer *c, TCSVList &l) {
            ImportFGWOld(static_cast<TTblFGW &>(t), v, side, *c, l);
        }};
    return s;
}
// FLAG and TOTALFLAG are plain values in this list, so the import stores them as they stand,
// whatever the version. The fields listed last have no column and are cleared on import.
const TFileLayout &LayoutTL()
{
    static const TFileLayout s{
        "TL",
        QStringLiteral("単位数量"),
        true,
        true,
        false,
        0,
        "TANSLISTNO",
        {V("TANSLISTNO"),       V("TANSLISTLEVEL"),
         V("PARENTNO"),         V("TANSLISTORDER"),
         V("SUMLISTNO"),        V("RENKEICODE"),
         V("SENTAKUSIGN"),      V("TANSLISTKUBN"),
         V("ZAIRCODE"),         V("TANICODE"),
         V("TANSLISTNAME"),     V("TANSLISTICHI"),
         V("TANSLISTKIKA"),     S("TANSLISTMARUME", "TLM%1.txt", TNum::Shared),
         T("TANSLISTTEKIYO"),   B("TANSLISTKOJO"),
         V("TANSLISTNUM1"),     V("TANSLISTNUM2"),
         V("ZENKTANSLISTNUM1"), V("ZENKTANSLISTNUM2"),
         V("ZENKVOLEXIST"),     V("KONKVOLEXIST"),
         V("TANSLISTANSWER"),   V("FLAG"),
         V("TOTALFLAG"),        S("TANSLISTSANSIKI", "TLD%1.txt", TNum::Shared)},
        {"TANSLISTKIKA2", "CONVERTTBL", "TANSPLANNUM", "ZENKTANSPLANNUM"}};
    return s;
}
// The version marks decide which cells a file has. In a file of 0x45000 the cell after
// ZENKCALCLISTNUM2 belongs to CALCLISTANSWER, because the two VOLEXIST columns start at 0x46000.
// In a file of 0x44000 ZENKCALCLISTNUM2 is absent too, and CALCLISTANSWER follows
// ZENKCALCLISTNUM1.
const TFileLayout &LayoutCL()
{
    static const TFileLayout s{
        "CL",
        QStringLiteral("計算書"),
        true,
        true,
        true,
        0x40000,
        "CALCLISTNO",
        {V("CALCLISTNO"),
         V("SUMLISTNO"),
         V("CALCLISTORDER"),
         V("RENKEICODE"),
         V("SENTAKUSIGN"),
         V("CALCLISTEDAB"),
         V("CALCLISTKUBN"),
         V("CALCLISTNAME"),
         T("CALCLISTSOKUTEN"),
         V("CALCLISTICHI"),
         V("CALCLISTKIKA"),
         S("CALCLISTMARUME", "CLM%1.txt", TNum::Shared),
         T("CALCLISTTEKIYO"),
         B("CALCLISTKOJO"),
         V("CALCLISTNUM1"),
         V("CALCLISTNUM2"),
         V("ZENKCALCLISTNUM1"),
         V("ZENKCALCLISTNUM2", 0x45000),
         V("ZENKVOLEXIST", 0x46000),
         V("KONKVOLEXIST", 0x46000),
         V("CALCLISTANSWER"),
         {TCol::Flag, "FLAG"},
         {TCol::TotalFlag, "TOTALFLAG"},
         S("CALCLISTSANSIKI", "CLD%1.txt", TNum::Shared)},
        {},
        [](TMyTbl &t, const TDBVerList &v, const QString &side, TObjectContainer *, TCSVList &l) {
            ImportCLWOld(static_cast<TTblCLW &>(t), v, side, l);
        }};
    return s;
}
// Files from 0x40000 up to 0x44FFF have no cells for the three ZENKSUMLISTNUM columns, so FLAG
// follows SUMLISTNUM3 there. The two NUM4 fields have no column in any version.
const TFileLayout &LayoutSL()
{
    static const TFileLayout s{
        "SL",
        QStringLiteral("集計表"),
        true,
        true,
        true,
        0x40000,
        "SUMLISTNO",
        {V("SUMLISTNO"),
         V("CONNECTFLAG"),
         V("TREENO"),
         V("SUMLISTORDER"),
         V("RENKEICODE"),
         V("SENTAKUSIGN"),
         V("SUMLISTKUBN"),
         V("LISTNAME"),
         V("LISTSYBT"),
         T("SUMLISTTEKIYO"),
         B("SUMLISTKOJO"),
         S("SUMLISTMARUME", "SLM%1.txt", TNum::Shared),
         V("SUMLISTNUM1"),
         V("SUMLISTNUM2"),
         V("SUMLISTNUM3"),
         V("ZENKSUMLISTNUM1", 0x45000),
         V("ZENKSUMLISTNUM2", 0x45000),
         V("ZENKSUMLISTNUM3", 0x45000),
         {TCol::Flag, "FLAG"},
         S("SUMLISTSANSIKI", "SLD%1.txt", TNum::Shared)},
        {"SUMLISTNUM4", "ZENKSUMLISTNUM4"},
        [](TMyTbl &t, const TDBVerList &v, const QString &side, TObjectContainer *, TCSVList &l) {
            ImportSLWOld(static_cast<TTblSLW &>(t), v, side, l);
        }};
    return s;
}

// Only ExportTRW uses this layout. ImportTRW goes through TTreeCsvReader::Current, which spells
// out the same order in code, so a change to the columns has to be made in both.
const TFileLayout &LayoutTR()
{
    // The tree's CSV form as written (and as the import reads it for the newest layouts).
    static const TFileLayout s{"TR",
                               QStringLiteral("ツリー"),
                               true,
                               true,
                               false,
                               0,
                               "TREENO",
                               {V("TREENO"),
                                V("TREELEVEL"),
                                V("PARENTNO"),
                                V("TREEORDER"),
                                V("RENKEICODE"),
                                V("SENTAKUSIGN"),
                                V("HONFUTAIKUBN"),
                                V("MSYOCODE"),
                                V("MSYOCODESEQ"),
                                V("MSYONAME"),
                                V("MSYOKIKA"),
                                V("MSYOTANI"),
                                S("CONVERTTBL", "TRC%1.txt", TNum::Shared),
                                S("TREEMARUME", "TRM%1.txt", TNum::Shared),
                                V("ZENKCALCHOZNNUM"),
                                V("ZENKCALCNUM"),
                                V("KONKCALCNUM"),
                                V("ZENKPLANHOZNNUM"),
                                V("ZENKPLANNUM"),
                                V("KONKPLANNUM"),
                                V("ZENKKEIYAKHOZNNUM"),
                                V("ZENKKEIYAKNUM"),
                                V("KONKKEIYAKNUM"),
                                V("ZOUGENNUM"),
                                V("ZENKVOLEXIST"),
                                V("KONKVOLEXIST"),
                                V("ZENKPLANVOLEXIST"),
                                V("KONKPLANVOLEXIST"),
                                V("ZENKKEIYAKVOLEXIST"),
                                V("KONKKEIYAKVOLEXIST"),
                                T("TEKIYO"),
                                T("PLANTEKIYO"),
                                T("GSUMTEKIYO"),
                                V("LISTKUBN"),
                                V("STARTYMD"),
                                V("FLAG"),
                                V("TOTALFLAG"),
                                S("TREESANSIKI", "TRD%1.txt", TNum::Shared)},
                               {}};
    return s;
}

// The blob handling of the object tables.
class TObjectHooks
{
public:
    virtual ~TObjectHooks() = default;
    // Puts the row's object into the container; true when it then holds something.
    virtual bool Load(TMyTbl &table, TObjectContainer &c) = 0;
    // Stores the container's object (loaded from the row's data file, or none) into the row.
    virtual void Store(TMyTbl &table, TObjectContainer &c, bool loaded) = 0;
    // The content kind a data file is loaded as.
    virtual int LoadKind(TMyTbl &table) = 0;
    // Set after Store: the values read from the file that Store may have overwritten.
    virtual void AfterStore(TMyTbl &, const std::map<int, QString> &) {}
};

// Store saves the container whether or not a data file was loaded, unlike the figure hooks, which
// then leave the row alone.
class TExcelHooks : public TObjectHooks
{
public:
    bool Load(TMyTbl &table, TObjectContainer &c) override
    {
        // One container serves the rows in turn. Without this, a row for which nothing is loaded
        // would export the object of the row before it.
        c.ClearContent();
        LoadWorkExcel(static_cast<TTblEXW &>(table), c);
        return c.GetContentKind() != 0;
    }
    void Store(TMyTbl &table, TObjectContainer &c, bool) override
    {
        SaveWorkExcel(static_cast<TTblEXW &>(table), c);
    }
    int LoadKind(TMyTbl &) override { return 1; }
};

class TFigureHooks : public TObjectHooks
{
public:
    bool Load(TMyTbl &table, TObjectContainer &c) override
    {
        LoadWorkFigure(static_cast<TTblFGW &>(table), c);
        return c.GetContentKind() != 0;
    }
    void Store(TMyTbl &table, TObjectContainer &c, bool loaded) override
    {
        // A row whose data file gave no object is not passed to SaveWorkFigure at all. Its form
        // text is still set afterwards by AfterStore.
        if (loaded && c.GetContentKind() != 0)
            SaveWorkFigure(static_cast<TTblFGW &>(table), c);
    }
    // The kind comes from the row itself, so fgwKubn must be stored before the data file is
    // loaded. Both import loops therefore fill the fields first and call ImportObject last.
    int LoadKind(TMyTbl &table) override { return ContentKindAt(table.GetSmallint(fgwKubn)); }
    void AfterStore(TMyTbl &table, const std::map<int, QString> &read) override
    {
        // The text from the file wins over what saving the figure left in the field. Both imports
        // record it in the map under its field index; a row without an entry gets an empty text.
        const auto it = read.find(fgwForm);
        table.SetString(fgwForm, it == read.end() ? QString() : it->second);
    }
};

// One export or import of one table.
class TTableFile
{
public:
    // Table, layout and version are kept by reference and the hooks by pointer, so they must
    // outlive the object. The callers use it as a temporary or a local for a single call.
    TTableFile(TMyTbl &table, const TFileLayout &layout, const TDBVerList &version,
               TObjectHooks *hooks = nullptr, TObjectContainer *container = nullptr)
        : m_table(table)
        , m_layout(layout)
        , m_versionList(version)
        , m_version(version.Number)
        , m_hooks(hooks)
        , m_container(container)
    {
        // The hooks work on a container without testing for null, so one is made and owned here
        // when the caller has none. Tables without hooks keep a null pointer.
        if (m_hooks && !m_container) {
            m_ownContainer = std::make_unique<TObjectBytes>();
            m_container = m_ownContainer.get();
        }
    }

    // The data version alone decides the form in both directions; the extension of the name the
    // caller passes plays no part.
    bool Xml() const { return m_version >= kXmlTableFilesVersion; }
    // With prefix AB and code CL this gives ABCLW.XML or ABCLW.CSV.
    QString FileName(const QString &prefix) const
    {
        return prefix + QString::fromLatin1(m_layout.Code) +
               (Xml() ? QStringLiteral("W.XML") : QStringLiteral("W.CSV"));
    }

    // Hands back in tableFile the bare file name without its folder. The table's active index is
    // put back on success and on failure, but the row position is not: the table ends up behind
    // its last row.
    void Export(const QString &fileName, QString &tableFile)
    {
        const TTableFilePath p(fileName);
        if (m_layout.Csv.empty() && !Xml())
            return; // this table has no CSV form
        tableFile = FileName(p.Prefix);
        // The prefix is part of the folder name as well: prefix AB puts side and data files into
        // ABEXT/ beside the table file.
        m_ext = p.Folder + p.Prefix + QStringLiteral("EXT/");
        // The figures go out in ascending figure number, which is their primary key.
        const int oldIndex = m_table.ActiveIndex();
        // Going through string_view compares the characters; a plain == between Code and the
        // literal would compare two addresses.
        if (m_hooks && m_layout.Code == std::string_view("FG"))
            m_table.SelectIndex(0);
        try {
            if (Xml())
                ExportXml(p.Folder + tableFile);
            else
                ExportCsv(p.Folder + tableFile);
        } catch (...) {
            Restore(oldIndex);
            throw;
        }
        Restore(oldIndex);
    }

    void Import(const QString &fileName, QString &tableFile)
    {
        const TTableFilePath p(fileName);
        // Declared outside the try so that the handler can name the table file itself. If the
        // failure comes before it is set, the caller's file name is reported instead.
        QString path;
        try {
            if (Xml()) {
                // An XML import looks for the names without a prefix, so for code CL it opens
                // CLW.XML in the given folder and takes data files from EXT/ beside it.
                tableFile = FileName(QString());
                m_ext = p.Folder + QStringLiteral("EXT/");
                path = InsideFolder(p.Folder, p.Folder + tableFile);
                // The two readers treat blobs differently: ImportXml takes a blob element as the
                // name of a data file and passes it to the hooks, while the generic one reads the
                // bytes from the row itself.
                if (m_layout.Generic)
                    ImportXmlGeneric(path);
                else
                    ImportXml(path);
                return;
            }
            if (m_layout.Csv.empty())
                return;
            // Fills both tableFile and m_ext, so it must run before the path is built and before
            // any side file is read.
            CsvFileNames(p, QString::fromLatin1(m_layout.Code),
                         m_layout.OldestNames && m_version <= 0x202FF, tableFile, m_ext);
            path = InsideFolder(p.Folder, p.Folder + tableFile);
            ImportCsv(path);
        } catch (...) {
            RethrowAsImportError(m_layout.TableName, path.isEmpty() ? fileName : path);
        }
    }

private:
    // A negative index means there is nothing to select again. Last followed by Next then moves
    // the table past its final row.
    void Restore(int oldIndex)
    {
        if (oldIndex >= 0 && oldIndex != m_table.ActiveIndex())
            m_table.SelectIndex(oldIndex);
        m_table.Last();
        m_table.Next();
    }
    int Field(const char *name) { return m_table.IndexOfField(QString::fromLatin1(name)); }
    // The field index of each CSV column, looked up once per file.
    const std::vector<int> &ColumnFields()
    {
        // An empty list means not yet looked up. Entry n belongs to column n of the layout, and
        // the row loops index both with the same counter.
        if (m_columnFields.empty())
            for (const TCsvCol &c : m_layout.Csv)
                m_columnFields.push_back(Field(c.Field));
        return m_columnFields;
    }
    // Gives -1 when the layout exports deleted rows too, which tells the row test that there is no
    // field to look at.
    int DelCountField() { return m_layout.LiveOnly ? m_table.IndexOfField(kDelCount) : -1; }
    QString NameOf(const char *pattern, qint32 n) const
    {
        return QString::fromLatin1(pattern).arg(n);
    }
    qint32 KeyNumber() { return m_table.GetInteger(Field(m_layout.KeyField)); }

    // Writes the row's object into its data file; the file name, or empty when there is none.
    QString ExportObject(const char *pattern)
    {
        // The container is loaded first because only its content shows whether the row has an
        // object. Without one no file is written and the cell stays empty.
        if (!m_hooks->Load(m_table, *m_container))
            return QString();
        const QString name = NameOf(pattern, KeyNumber());
        // ExportXml makes no folder up front, so it is made here once there is an object to put
        // into it.
        MakeExportFolder(m_ext);
        WriteExportBytes(m_ext + name,
                         m_container->SaveToStreamEx(m_version > kCompressedObjectsAbove));
        return name;
    }

    void ExportXml(const QString &path)
    {
        // XML rows follow the table's fields, not the column list. The list is needed only for the
        // pattern of the data file name; with no data column the callback returns an empty name.
        const char *data = nullptr;
        for (const TCsvCol &c : m_layout.Csv)
            if (c.Kind == TCol::Data)
                data = c.Name;
        ExportXmlRows(m_table, m_layout.LiveOnly, path,
                      [&](int) { return data ? ExportObject(data) : QString(); });
    }

    void ExportCsv(const QString &path)
    {
        // The keys are checked before the folder and the file are created, so if the check throws,
        // nothing has been written yet.
        CheckCsvKeys(m_table, m_layout.TableName, DelCountField());
        QDir().mkpath(m_ext);
        TCsvWriter out(path);
        const int delCount = DelCountField();
        // Each shared column has its own number series, keyed by the column's address in the
        // static layout. The same text in CALCLISTMARUME and CALCLISTSANSIKI thus gets one CLM
        // file and one CLD file.
        std::map<const TCsvCol *, TCSVFUnList> shared;
        qint32 running = 0;
        for (m_table.First(); !m_table.Eof(); m_table.Next()) {
            if (IsDeletedRow(m_table, delCount))
                continue;
            // Counted after the deleted rows are skipped, so the numbers start at 1 and have no
            // gaps.
            ++running;
            TCSVList line;
            std::vector<std::pair<QString, QString>> sideFiles;
            for (size_t col = 0; col < m_layout.Csv.size(); ++col) {
                const TCsvCol &c = m_layout.Csv[col];
                const int f = ColumnFields()[col];
                switch (c.Kind) {
                case TCol::Value:
                case TCol::Flag:
                case TCol::TotalFlag:
                    // Flags go out as they are stored; converting between versions happens only on
                    // import.
                    line << FieldText(m_table, f);
                    break;
                case TCol::Text:
                    line << CsvLineText(m_table.GetString(f));
                    break;
                case TCol::Bool:
                    line << (m_table.GetInteger(f) != 0 ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
                    break;
                case TCol::Data:
                    line << ExportObject(c.Name);
                    break;
                case TCol::Side: {
                    const QString text = FieldText(m_table, f);
                    // An empty text gets no side file and no number; its cell is simply empty.
                    if (text.isEmpty()) {
                        line << QString();
                        break;
                    }
                    qint32 n = c.Num == TNum::Running ? running : KeyNumber();
                    bool write = true;
                    if (c.Num == TNum::Shared) {
                        const qint32 candidate = m_layout.KeyField ? KeyNumber() : running;
                        // The candidate is the number this row would use for itself. When another
                        // number comes back, the text already stands in an earlier row's side
                        // file, so only that name goes into the cell. If rows with CALCLISTNO 5
                        // and 9 share a text, both name CLD5.txt and the file is written once,
                        // with row 5.
                        n = shared[&c].FindOrAdd(text, candidate);
                        write = n == candidate;
                    }
                    line << NameOf(c.Name, n);
                    if (write)
                        sideFiles.emplace_back(NameOf(c.Name, n), text);
                    break;
                }
                }
            }
            out.Write(line);
            // The side files follow their record, so a failure while writing the record leaves
            // none of this row's files behind.
            for (const auto &[name, text] : sideFiles)
                WriteSideFile(m_ext, name, text);
        }
        out.Close();
    }

    // Loads the row's data file (named in the file, already checked) and stores the object.
    void ImportObject(const QString &name, const std::map<int, QString> &read)
    {
        const bool loaded = LoadDataFile(m_ext, name, *m_container, m_hooks->LoadKind(m_table));
        m_hooks->Store(m_table, *m_container, loaded);
        m_hooks->AfterStore(m_table, read);
    }

    void ImportXml(const QString &path)
    {
        TXMLDoc values; // reads the values of each row
        ReplaceRows(m_table, m_layout.TableName, path, [&] {
            const int delCount = m_table.IndexOfField(kDelCount);
            ForEachXmlRow(path, [&](TXMLNode *row) {
                m_table.Append();
                std::map<int, QString> read;
                QString dataName;
                for (int i = 0; i < m_table.FieldCount(); ++i) {
                    // Fields that the export does not write are not looked for in the row either,
                    // so they keep what Append gave them.
                    if (!IsExportedField(m_table, i))
                        continue;
                    const TMyFldItem &f = m_table.Fields()[size_t(i)];
                    switch (f.DataType) {
                    case ftSmallint:
                    case ftInteger:
                    case ftFloat:
                        SetFieldText(m_table, i, values.ReadString(row, f.Name));
                        break;
                    case ftBlob:
                        // The element holds the name of the data file, not the blob. Loading waits
                        // until the loop is done, because the content kind can depend on fields
                        // that come later.
                        dataName = values.ReadString(row, f.Name);
                        break;
                    default:
                        // Kept beside the row as well, so that AfterStore can put back a text that
                        // storing the object changes.
                        read[i] = values.ReadString(row, f.Name);
                        m_table.SetString(i, read[i]);
                        break;
                    }
                }
                if (delCount >= 0)
                    m_table.SetInteger(delCount, 0);
                if (m_hooks)
                    ImportObject(dataName, read);
                m_table.Post();
            });
        });
    }

    void ImportXmlGeneric(const QString &path)
    {
        ReplaceRows(m_table, m_layout.TableName, path, [&] {
            TXMLTblImport imp;
            imp.ImportFile(m_table, path);
        });
    }

    void ImportCsv(const QString &path)
    {
        // A link table without its file keeps its rows.
        if (m_layout.Code == std::string_view("KR") && !QFile::exists(path))
            return;
        // Checked and opened before ReplaceRows starts, so if either step throws, the table still
        // has its rows.
        CheckCsvComplete(path);
        TTXTFile file(path);
        ReplaceRows(m_table, m_layout.TableName, path, [&] {
            // A CL file of version 0x3FFFF goes row by row to ImportCLWOld; one of 0x40000 is read
            // by the column list.
            const bool oldRows = m_version < m_layout.RowsFrom;
            if (oldRows && !m_layout.OldRows)
                throw EZQError(QStringLiteral("このバージョンの行は読めません。"));
            const int delCount = m_table.IndexOfField(kDelCount);
            const bool oldFlags = m_version < 0x46000;
            const bool isFigure = m_layout.Code == std::string_view("FG");
            TCSVList cells;
            QString line;
            while (!file.Eof()) {
                ReadCsvRecord(file, line);
                if (isFigure) {
                    cells.SetCSVText(line);
                    // A full figure record has six cells, and the third is FIGRNAME. Exactly three
                    // cells mean that a line break inside the name ended the line early, so the
                    // next line is added: 3 cells and 4 cells, with the name shared between them,
                    // make 6. This comes before the old-row test and so covers those layouts too.
                    if (cells.size() == 3 && !file.Eof()) {
                        QString next;
                        file.ReadLine(next);
                        line += QLatin1Char('\n') + next;
                    }
                }
                SplitPadded(line, m_table.FieldCount(), cells);
                m_table.Append();
                if (oldRows) {
                    // The old-row reader does everything between Append and Post. The column loop,
                    // the DELCOUNT reset, the cleared fields and the hooks below are all skipped
                    // for such a row.
                    m_layout.OldRows(m_table, m_versionList, m_ext, m_container, cells);
                    m_table.Post();
                    continue;
                }
                std::map<int, QString> read;
                QString dataName;
                for (size_t col = 0; col < m_layout.Csv.size(); ++col) {
                    const TCsvCol &c = m_layout.Csv[col];
                    const int f = ColumnFields()[col];
                    // The column is missing from this file, so no cell may be taken for it; taking
                    // one would shift all the columns after it by one.
                    if (m_version < c.From) {
                        SetFieldText(m_table, f, QString());
                        continue;
                    }
                    // NextFieldIndex moves on through the cells, so it is called once for each
                    // column present in the file. A position beyond the last cell gives an empty
                    // text rather than an error.
                    const QString cell = cells.value(cells.NextFieldIndex());
                    switch (c.Kind) {
                    case TCol::Value:
                        SetFieldText(m_table, f, cell);
                        break;
                    case TCol::Text:
                        m_table.SetString(f, LfToCrLf(cell));
                        break;
                    case TCol::Bool:
                        m_table.SetSmallint(f, StrToIntSafe(cell) == 1 ? 1 : 0);
                        break;
                    case TCol::Flag:
                        m_table.SetString(f, oldFlags ? ConvertOldFlag(cell) : cell);
                        break;
                    case TCol::TotalFlag:
                        m_table.SetString(f, oldFlags ? ConvertOldTotalFlag(cell) : cell);
                        break;
                    case TCol::Data:
                        dataName = cell;
                        break;
                    case TCol::Side:
                        read[f] = ReadSideFile(m_ext, cell);
                        m_table.SetString(f, read[f]);
                        break;
                    }
                }
                if (delCount >= 0)
                    m_table.SetInteger(delCount, 0);
                for (const char *name : m_layout.CsvCleared)
                    SetFieldText(m_table, Field(name), QString());
                // Comes last before Post because the hooks read fields of the row and may write
                // over others.
                if (m_hooks)
                    ImportObject(dataName, read);
                m_table.Post();
            }
        });
    }

    TMyTbl &m_table;
    const TFileLayout &m_layout;
    const TDBVerList &m_versionList;
    quint32 m_version;
    TObjectHooks *m_hooks;
    TObjectContainer *m_container;
    // Filled only when the caller passed no container; m_container then points to it.
    std::unique_ptr<TObjectContainer> m_ownContainer;
    // Set by Export or Import before the rows are touched. It ends in a slash, since file names
    // are appended to it directly.
    QString m_ext;
    std::vector<int> m_columnFields;
};

} // namespace

// ------------------------------------------------------------------ TXMLTblImport

bool TXMLTblImport::ImportFile(TMyTbl &table, const QString &fileName)
{
    DataSet = &table;
    m_readNames.clear(); // the names of another file's reader
    // Row by row as the file is read; a file that is no table file is refused.
    ForEachXmlRow(
        fileName, [this](TXMLNode *row) { ImportRow(row); },
        [this](const TXMLFlatRow &row) { ImportRow(row); });
    return true;
}

// Works on a document that is already loaded, where ImportFile reads from disk. DataSet must be
// set beforehand; a document without a root adds no rows.
void TXMLTblImport::ImportRows()
{
    TXMLNode *root = FindRoot();
    if (!root)
        return;
    for (TXMLNode *row = GetNode(root, {QStringLiteral("DATA")}); row; row = NextNode(row))
        ImportRow(row);
}

void TXMLTblImport::Prepare()
{
    // This runs for every row, so the work is done again only when the table or its number of
    // fields has changed.
    if (m_preparedFor == DataSet && m_names.size() == DataSet->FieldCount())
        return;
    TMyTbl &t = *DataSet;
    m_names.clear();
    for (const TMyFldItem &f : t.Fields())
        m_names << f.Name.toUpper();
    // This is -1 when the table has no such field, and then no field index matches it in
    // ImportFields.
    m_delCount = int(m_names.indexOf(kDelCount));
    m_hasBlob = std::any_of(t.Fields().begin(), t.Fields().end(),
                            [](const TMyFldItem &f) { return f.DataType == ftBlob; });
    // Collects the required text fields that belong to an index. A field can stand in several
    // indexes, so those already in the list are passed over.
    m_requiredKeys.clear();
    for (const TMyIdxItem &ix : t.Indexes())
        for (const QString &fieldName : ix.FieldList()) {
            const int i = t.IndexOfField(fieldName);
            if (i < 0 ||
                std::find(m_requiredKeys.begin(), m_requiredKeys.end(), i) != m_requiredKeys.end())
                continue;
            const TMyFldItem &f = t.Fields()[size_t(i)];
            if (f.Required && f.DataType == ftString)
                m_requiredKeys.push_back(i);
        }
    m_typed = std::make_unique<TMyTypedAppend>(t);
    m_readNames.assign(size_t(t.FieldCount()), nullptr);
    m_preparedFor = DataSet;
}

namespace {

// The fields of a row element as the importer looks them up: the writers put them in the
// table's order, so each is looked for first where the one before it ended. Every element
// before that place was taken by a field of another name, so the element found there is also
// the first of its name.
class TNodeFields
{
public:
    TNodeFields(TXMLNode *row, const TXMLDoc &doc)
        : m_row(row)
        , m_expected(row->FirstChildElement())
        , m_doc(doc)
    {
    }
    // Moves to the field Name (the table's field Index); false when the row has none.
    bool Seek(int, const QString &name)
    {
        if (m_expected && m_expected->Name() == name) {
            m_at = m_expected;
            // Steps over nodes that are not elements, such as the white space between tags, so
            // that the next comparison meets an element.
            do
                m_expected = m_expected->NextSibling();
            while (m_expected && !m_expected->IsElement());
        } else {
            // The expected place does not move on a miss. With fields A, B, C and a row holding
            // only A and C, B is searched for and not found, and C still matches at once.
            m_at = m_row->FirstChildElement(name);
        }
        return m_at;
    }
    // Valid only after a Seek that returned true, as it reads the node found there.
    QString Text() const { return m_doc.GetNodeText(m_at, QString()).value_or(QString()); }
    // The writer keeps CRs; only line feeds without one get it.
    QString Lines() const { return m_doc.GetNodeLines(m_at, QString()).value_or(QString()); }
    // Goes by name from the row and does not depend on Seek. No value means that the blob field is
    // left untouched.
    std::optional<QByteArray> Stream(const QString &name) const
    {
        return m_doc.ReadStream(m_row, name);
    }

private:
    TXMLNode *m_row;
    TXMLNode *m_expected;
    const TXMLDoc &m_doc;
    TXMLNode *m_at = nullptr;
};

// Names of a row compared in place: most are equal, and the general comparison costs a call.
inline bool SameName(const QString &a, const QString &b)
{
    // The sizes are compared first, which also keeps memcmp from reading past the shorter name.
    // Equal addresses settle it without looking at the characters.
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// The same over a row the plain reader read, with the texts as the elements would give them.
class TFlatFields
{
public:
    TFlatFields(const TXMLFlatRow &row, std::vector<const QChar *> &readNames)
        : m_row(row)
        , m_readNames(readNames)
    {
    }
    bool Seek(int index, const QString &name)
    {
        if (m_expected < m_row.Count) {
            const QString &read = m_row.Fields[m_expected].Name;
            const QChar *&known = m_readNames[size_t(index)];
            // Remembers for each table field the address of the name that last matched it. When a
            // later row brings the same string data, the address alone decides and no characters
            // are compared. That holds only as long as the names belong to the same reader.
            if (read.constData() == known || SameName(read, name)) {
                known = read.constData();
                m_at = m_expected++;
                return true;
            }
        }
        m_at = m_row.Find(name);
        return m_at >= 0;
    }
    QString Text() const
    {
        const QString &text = m_row.Fields[size_t(m_at)].Text;
        return IsIndentText(text) ? QString() : text;
    }
    QString Lines() const { return LfToCrLf(m_row.Fields[size_t(m_at)].Text); }

private:
    const TXMLFlatRow &m_row;
    std::vector<const QChar *> &m_readNames;
    size_t m_expected = 0;
    qsizetype m_at = -1;
};

} // namespace

// Writes straight into the table, while flat rows go through the typed appender. ImportFields is a
// template so that both share one set of rules.
void TXMLTblImport::ImportRow(TXMLNode *node)
{
    TNodeFields fields(node, *this);
    ImportFields(fields, *DataSet);
}

void TXMLTblImport::ImportRow(const TXMLFlatRow &row)
{
    // Needed here already, because m_hasBlob and m_typed are read before ImportFields makes its
    // own call, which then returns at once.
    Prepare();
    if (m_hasBlob) {
        // Blob fields are rare: their bytes are read as the elements give them.
        const TXMLNodePtr node = row.ToNode();
        ImportRow(node.get());
        return;
    }
    TFlatFields fields(row, m_readNames);
    ImportFields(fields, *m_typed);
}

namespace {

// The two overloads let ImportFields make one call for either target. Here the row is the table
// itself, so the second argument is not used.
void SetText(TMyTbl &table, TMyTbl &, int index, const QString &text)
{
    SetFieldText(table, index, text);
}

void SetText(TMyTypedAppend &row, TMyTbl &table, int index, const QString &text)
{
    SetFieldText(row, table, index, text);
}

} // namespace

// Appends one row and walks the table's fields in order, which is what makes the in-place lookup
// of the field readers fast. A number or text field with no element is set to empty instead of
// keeping what Append left.
template <class Fields, class Row> void TXMLTblImport::ImportFields(Fields &fields, Row &row)
{
    TMyTbl &t = *DataSet;
    Prepare();
    row.Append();
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TMyFldItem &f = t.Fields()[size_t(i)];
        const QString &name = m_names.at(i);
        // Done before the deletion count is skipped, so that a DELCOUNT element is passed over and
        // the next field again matches in place.
        const bool found = fields.Seek(i, name);
        // Table files carry live rows only: a deletion count in a file is not taken, or the row
        // would come in hidden and vanish at the next export.
        if (i == m_delCount) {
            row.SetInteger(i, 0);
            continue;
        }
        switch (f.DataType) {
        case ftUnknown:
            break;
        case ftSmallint:
        case ftInteger:
        case ftFloat:
            SetText(row, t, i, found ? fields.Text() : QString());
            break;
        case ftBlob:
            // Only element rows can give a blob. Flat rows of a table with blobs were turned into
            // elements in ImportRow, and TFlatFields has no Stream, so the branch must not be
            // compiled for it.
            if constexpr (std::is_same_v<Fields, TNodeFields>)
                if (const auto bytes = fields.Stream(name))
                    row.SetVariant(i, *bytes);
            break;
        default:
            row.SetString(i, found ? fields.Lines() : QString());
            break;
        }
    }
    // Key fields that must have a value and have none get a placeholder key.
    for (int i : m_requiredKeys)
        if (row.GetString(i).isEmpty())
            row.SetString(i, QString(t.Fields()[size_t(i)].Size, QLatin1Char('9')));
    row.Post();
}

// ------------------------------------------------------------------ per table

#define ZQ_IMPORT_TABLE_FILE(CODE)                                                                 \
    void Import##CODE##W(TTbl##CODE##W &table, TDbTblTool *, const TDBVerList &version,            \
                         const QString &fileName, QString &tableFile)                              \
    {                                                                                              \
        TTableFile(table, Layout##CODE(), version).Import(fileName, tableFile);                    \
    }
// Flag: the sheet tables' exporters take the tree exporter's flag and do not use it.
#define ZQ_TABLE_FILES(CODE, ...)                                                                  \
    void Export##CODE##W(TTbl##CODE##W &table, TDbTblTool *, const TDBVerList &version,            \
                         __VA_ARGS__ const QString &fileName, QString &tableFile)                  \
    {                                                                                              \
        TTableFile(table, Layout##CODE(), version).Export(fileName, tableFile);                    \
    }                                                                                              \
    ZQ_IMPORT_TABLE_FILE(CODE)

// Each use defines an export and an import function for its code. In the uses with "bool, " the
// extra tokens add an unnamed parameter before fileName, and the empty last argument supplies its
// comma. The tables with objects and the tree are written out below instead.
ZQ_TABLE_FILES(YL)
ZQ_TABLE_FILES(KR)
ZQ_TABLE_FILES(LI)
ZQ_TABLE_FILES(FC)
ZQ_TABLE_FILES(UL)
ZQ_TABLE_FILES(AH)
ZQ_TABLE_FILES(TL, bool, )
ZQ_TABLE_FILES(CL, bool, )
ZQ_TABLE_FILES(SL, bool, )

template <class Hooks, class Table>
void ObjectTableFile(Table &table, const TFileLayout &layout, const TDBVerList &version,
                     TObjectContainer *container, const QString &fileName, QString &tableFile,
                     bool exporting)
{
    // Declared before the TTableFile, which keeps a pointer to it, so it is destroyed after it.
    Hooks hooks;
    TTableFile file(table, layout, version, &hooks, container);
    exporting ? file.Export(fileName, tableFile) : file.Import(fileName, tableFile);
}

// The container may be null; TTableFile then works with one of its own, and the caller does not
// see the objects that pass through it.
void ExportEXW(TTblEXW &table, TDbTblTool *, const TDBVerList &version, TObjectContainer *container,
               const QString &fileName, QString &tableFile)
{
    ObjectTableFile<TExcelHooks>(table, LayoutEX(), version, container, fileName, tableFile, true);
}

void ImportEXW(TTblEXW &table, TDbTblTool *, const TDBVerList &version, TObjectContainer *container,
               const QString &fileName, QString &tableFile)
{
    ObjectTableFile<TExcelHooks>(table, LayoutEX(), version, container, fileName, tableFile, false);
}

void ExportFGW(TTblFGW &table, TDbTblTool *, const TDBVerList &version, TObjectContainer *container,
               const QString &fileName, QString &tableFile)
{
    ObjectTableFile<TFigureHooks>(table, LayoutFG(), version, container, fileName, tableFile, true);
}

void ImportFGW(TTblFGW &table, TDbTblTool *, const TDBVerList &version, TObjectContainer *container,
               const QString &fileName, QString &tableFile)
{
    ObjectTableFile<TFigureHooks>(table, LayoutFG(), version, container, fileName, tableFile,
                                  false);
}

// ------------------------------------------------------------------ tree table

namespace {

// Reads the tree rows of the CSV layouts, converting the older ones.
class TTreeCsvReader : TCsvRowReader
{
public:
    // The base class hands out the cells one after another, so the order of the reading calls
    // below is the column order of the file and must not be changed.
    TTreeCsvReader(TTblTRW &work, quint32 version, const QString &memoFolder, TCSVList &cells)
        : TCsvRowReader(work, memoFolder, cells)
        , m_v(version)
    {
    }

    void Row(const QString &line)
    {
        SplitPadded(line, m_t.FieldCount(), m_cells);
        m_t.Append();
        if (m_v >= 0x40000)
            Current();
        else
            Oldest();
        m_t.Post();
    }

private:
    // Takes no cell. The source field must have been set for this row already, or its earlier
    // content is copied.
    void Copy(const char *to, const char *from) { m_t.SetFloat(F(to), m_t.GetFloat(F(from))); }

    // Data versions 0x40000 to 0x50300.
    void Current()
    {
        const bool v46 = m_v > 0x45FFF;
        for (const char *n : {"TREENO", "TREELEVEL", "PARENTNO", "TREEORDER", "RENKEICODE"})
            Read(n);
        // Put stores the given text without taking a cell; these layouts have no deletion count
        // column.
        Put("DELCOUNT", QString());
        Read("SENTAKUSIGN");
        // Where a version lacks the column, Zero sets the field and leaves the cells alone, so
        // that the next Read still gets its own cell. The other version tests in this method work
        // the same way.
        m_v >= 0x50200 ? Read("HONFUTAIKUBN") : Zero({"HONFUTAIKUBN"});
        Read("MSYOCODE");
        m_v >= 0x45000 ? Read("MSYOCODESEQ") : Zero({"MSYOCODESEQ"});
        for (const char *n : {"MSYONAME", "MSYOKIKA", "MSYOTANI"})
            Read(n);
        ReadSide("CONVERTTBL");
        ReadSide("TREEMARUME");
        if (v46) {
            for (const char *n : {"ZENKCALCHOZNNUM", "ZENKCALCNUM", "KONKCALCNUM",
                                  "ZENKPLANHOZNNUM", "ZENKPLANNUM", "KONKPLANNUM"})
                Read(n);
        } else {
            // These files have four quantities instead of six, and the two HOZN fields are filled
            // from their neighbours. Cells 10, 12, 5, 6 give ZENKCALCNUM 10 and ZENKPLANNUM 5, so
            // ZENKCALCHOZNNUM becomes 10 and ZENKPLANHOZNNUM 5.
            for (const char *n : {"ZENKCALCNUM", "KONKCALCNUM", "ZENKPLANNUM", "KONKPLANNUM"})
                Read(n);
            Copy("ZENKCALCHOZNNUM", "ZENKCALCNUM");
            Copy("ZENKPLANHOZNNUM", "ZENKPLANNUM");
        }
        // Three cases: below 0x45000 there are no cells and the fields are zeroed, from 0x46000 on
        // there are three cells, and in between there are two, with the HOZN field copied from
        // ZENKKEIYAKNUM.
        if (m_v < 0x45000) {
            Zero({"ZENKKEIYAKHOZNNUM", "ZENKKEIYAKNUM", "KONKKEIYAKNUM"});
        } else if (v46) {
            for (const char *n : {"ZENKKEIYAKHOZNNUM", "ZENKKEIYAKNUM", "KONKKEIYAKNUM"})
                Read(n);
        } else {
            Read("ZENKKEIYAKNUM");
            Read("KONKKEIYAKNUM");
            Copy("ZENKKEIYAKHOZNNUM", "ZENKKEIYAKNUM");
        }
        Read("ZOUGENNUM");
        for (const char *n : {"ZENKVOLEXIST", "KONKVOLEXIST", "ZENKPLANVOLEXIST",
                              "KONKPLANVOLEXIST", "ZENKKEIYAKVOLEXIST", "KONKKEIYAKVOLEXIST"})
            v46 ? Read(n) : Zero({n});
        for (const char *n : {"TEKIYO", "PLANTEKIYO", "GSUMTEKIYO"})
            ReadLines(n);
        Read("LISTKUBN");
        m_v >= 0x45000 ? Read("STARTYMD") : Zero({"STARTYMD"});
        // The declarators are evaluated from left to right, so flag gets the first cell and total
        // the second. Two Next calls as arguments of one function would have no such fixed order.
        const QString flag = Next(), total = Next();
        Put("FLAG", v46 ? flag : ConvertOldFlag(flag));
        Put("TOTALFLAG", v46 ? total : ConvertOldTotalFlag(total));
        ReadSide("TREESANSIKI");
        Zero({"KANRICODE", "MSYOKIKA2"});
    }

    // The level and parent from the three ancestor columns (the first stands for the top).
    void Ancestors()
    {
        // The second and third cells go to c[2] and c[3], and the deepest one that is not 0 is the
        // parent. Cells 1, 5, 8 give level 4 with parent 8; 1, 5, 0 give level 3 with parent 5; 1,
        // 0, 0 give level 2 with parent -1.
        qint32 c[4] = {0, -1, 0, 0};
        // The first cell is taken and dropped, to bring the next call to the second column.
        Next();
        c[2] = StrToIntSafe(Next());
        c[3] = StrToIntSafe(Next());
        int k = 3;
        while (k > 1 && c[k] == 0)
            --k;
        m_t.SetSmallint(F("TREELEVEL"), qint16(k + 1));
        m_t.SetInteger(F("PARENTNO"), c[k]);
        Read("TREEORDER");
    }

    // Data versions below 0x40000.
    void Oldest()
    {
        Read("TREENO");
        if (m_v >= 0x30000) {
            Put("DELCOUNT", QString());
            Ancestors();
            Put("FLAG", ConvertOldFlag(Next()));
            Read("MSYOCODE");
            Read("MSYONAME");
            Read("MSYOKIKA");
            Read("MSYOTANI");
            // In this layout the two texts stand in the row itself, while files from 0x40000 on
            // name a side file for them.
            ReadLines("CONVERTTBL");
            ReadLines("TREEMARUME");
            for (const char *n :
                 {"ZENKCALCNUM", "KONKCALCNUM", "ZENKPLANNUM", "KONKPLANNUM", "ZOUGENNUM"})
                Read(n);
            for (const char *n : {"TEKIYO", "PLANTEKIYO", "GSUMTEKIYO"})
                ReadLines(n);
            const QString list = Next();
            // Up to 0x31FFF the stored code is one character shorter, so V000 becomes V0000.
            Put("LISTKUBN", m_v > 0x31FFF ? list : list + QStringLiteral("0"));
            ReadSide("TREESANSIKI");
        } else {
            m_t.SetInteger(F("DELCOUNT"), -1);
            Ancestors();
            SetOldFlags("FLAG", Next(),
                        {{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}, {5, 5, 2}, {7, 7, 1}});
            m_t.SetFlag(trfExpanded, 1);
            m_t.SetFlag(trfQuantityInput, 1);
            for (int i : {12, 14, 18, 19, 20})
                m_t.SetFlag(i, 0);
            // Reads a flag back from the row, so it has to stay behind the calls that fill the
            // flags.
            m_t.SetFlag(trfLockKept, m_t.GetFlag(trfLock));
            Read("MSYOCODE");
            Read("MSYONAME");
            Read("MSYOKIKA");
            Read("MSYOTANI");
            ReadSide("TREESANSIKI");
            for (const char *n :
                 {"ZENKCALCNUM", "KONKCALCNUM", "ZENKPLANNUM", "KONKPLANNUM", "ZOUGENNUM"})
                Read(n);
            for (const char *n : {"TEKIYO", "PLANTEKIYO", "GSUMTEKIYO"})
                ReadLines(n);
            static const std::map<QString, QString> kLists = {
                {QStringLiteral("V"), QStringLiteral("V0000")},
                {QStringLiteral("A"), QStringLiteral("S0000")},
                {QStringLiteral("L"), QStringLiteral("C0000")},
                {QStringLiteral("Z"), QStringLiteral("Z0000")},
                {QStringLiteral("K"), QStringLiteral("K0000")},
                {QStringLiteral("G"), QStringLiteral("G0000")}};
            // These files hold a single letter, and it is not always kept: A becomes S0000 and L
            // becomes C0000. A letter not in the table, or an empty cell, gives 00000.
            const auto it = kLists.find(Next());
            Put("LISTKUBN", it == kLists.end() ? QStringLiteral("00000") : it->second);
            Zero({"CONVERTTBL", "TREEMARUME"});
        }
        // None of these fields has a cell in the layouts below 0x40000, so they are set here for
        // both branches.
        Zero({"KANRICODE", "MSYOKIKA2", "RENKEICODE", "MSYOCODESEQ", "STARTYMD", "ZENKKEIYAKNUM",
              "KONKKEIYAKNUM", "TOTALFLAG", "ZENKVOLEXIST", "KONKVOLEXIST", "ZENKPLANVOLEXIST",
              "KONKPLANVOLEXIST", "ZENKKEIYAKVOLEXIST", "KONKKEIYAKVOLEXIST", "HONFUTAIKUBN"});
        m_t.SetSmallint(F("SENTAKUSIGN"), 1);
        // These copies must follow the reads and the Zero call above. ZENKKEIYAKNUM has just been
        // zeroed, so ZENKKEIYAKHOZNNUM becomes 0 with it.
        Copy("ZENKCALCHOZNNUM", "ZENKCALCNUM");
        Copy("ZENKPLANHOZNNUM", "ZENKPLANNUM");
        Copy("ZENKKEIYAKHOZNNUM", "ZENKKEIYAKNUM");
    }

    quint32 m_v;
};

} // namespace

// Follows the same steps as TTableFile::Import but uses its own row reader for CSV. The XML branch
// looks for the name without a prefix, as the other tables do.
void ImportTRW(TTblTRW &work, TDbTblTool *, const TDBVerList &version, const QString &fileName,
               QString &tableFile)
{
    const quint32 v = version.Number;
    const TTableFilePath p(fileName);
    const QString errorName = QStringLiteral("ツリー");
    QString path;
    try {
        if (v >= kXmlTableFilesVersion) {
            tableFile = QStringLiteral("TRW.XML");
            path = InsideFolder(p.Folder, p.Folder + tableFile);
            ReplaceRows(work, errorName, path, [&] {
                TXMLTblImport imp;
                imp.ImportFile(work, path);
            });
            return;
        }
        QString memo;
        CsvFileNames(p, QStringLiteral("TR"), v <= 0x202FF, tableFile, memo);
        path = InsideFolder(p.Folder, p.Folder + tableFile);
        // Runs before ReplaceRows, so if it throws for a damaged file, the tree's rows are not
        // touched.
        CheckCsvComplete(path);
        ReplaceRows(work, errorName, path, [&] {
            TTXTFile file(path);
            TCSVList cells;
            TTreeCsvReader reader(work, v, memo, cells);
            QString line;
            while (!file.Eof()) {
                ReadCsvRecord(file, line);
                reader.Row(line);
            }
        });
    } catch (...) {
        RethrowAsImportError(errorName, path.isEmpty() ? fileName : path);
    }
}

// The flag is accepted and not used. Here tableFile comes before fileName, the reverse of the
// other exporters, and both are QStrings, so take care with the order in calls.
void ExportTRW(TTblTRW &work, TDbTblTool *, const TDBVerList &version, QString &tableFile, bool,
               const QString &fileName)
{
    TTableFile(work, LayoutTR(), version).Export(fileName, tableFile);
}

} // namespace zq
