// The design attribute record in design files.
#include "database/TableFileCore.h"
#include "database/WorkTableFiles.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/TextFile.h"

#include <QDir>

namespace zq {

using namespace tablefile;

namespace {

// Carries the design attribute record between the table's field buffers and a design file.
// ImportATW picks the format by data version: newer files hold an XML row whose fields are found
// by name, older ones a CSV record that TAttributeCsvReader takes column by column in a fixed
// order. The settings document KOJISANSIKI sits inside the XML row, but in a side file named by
// the last CSV column. ExportATW makes the same choice of format and writes the CSV columns in the
// order Current() reads them.
const QString kErrorName = QStringLiteral("条件");

// Fills the field buffers from the columns of one CSV record.
class TAttributeCsvReader
{
public:
    TAttributeCsvReader(TTblATW &table, quint32 version, const QString &line)
        : m_t(table)
        , m_v(version)
    {
        SplitPadded(line, m_t.FieldCount(), m_cells);
    }

    // The layout of the data version; the memo file name, or empty.
    QString Read() { return m_v >= 0x40000 ? Current() : Oldest(); }

private:
    // Each call moves the column cursor on by one, so the order of the calls is the file layout. A
    // bare call skips a column.
    QString Next() { return m_cells.value(m_cells.NextFieldIndex()); }
    int F(const char *name) { return m_t.IndexOfField(QString::fromLatin1(name)); }
    void Put(const char *name, const QString &text) { SetFieldText(m_t, F(name), text); }
    // Consumes one column per name, in the order listed.
    void Read(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            Put(n, Next());
    }
    // For fields the layout doesn't have: clears them without consuming a column. Using Read
    // instead would shift every later field.
    void Empty(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            Put(n, QString());
    }
    // Derives the code for layouts without that column. SYSTEMKUBN must already be set: 1 gives
    // "99999", 201 gives an empty code.
    void Jichitai()
    {
        Put("JICHITAICODE",
            m_t.GetSmallint(F("SYSTEMKUBN")) > 200 ? QString() : QStringLiteral("99999"));
    }
    void Product() { m_t.SetSmallint(F("PRODUCT"), qint16(GetProductCode(true))); }

    // Layout from 0x40000 on, where later versions add columns in the middle. A 0x45000 file, for
    // example, has SEKICODE, TAIKEISPNO and the two KOJISPL columns, but its NENDOHAN becomes
    // 9999, its JICHITAICODE is derived and PRODUCT comes from Product().
    QString Current()
    {
        // Skips the leading column, which ExportATW fills with "1".
        Next();
        Read({"KOJICODE", "RENKEIKUBN", "KOJINAME", "KOJITISAKI", "ESTIMAKANRINAME"});
        m_v >= 0x45000 ? Read({"SEKICODE"}) : Empty({"SEKICODE"});
        Read({"KOJIJIGOCODE", "KOJIJIGO"});
        // Not a column of the file, so it is fixed here and the cursor stays put.
        m_t.SetSmallint(F("GYOMUKUBN"), 1);
        // Has to come before JICHITAICODE, because Jichitai() looks at this value.
        Read({"SYSTEMKUBN"});
        m_v >= 0x47000 ? Read({"NENDOHAN"}) : Put("NENDOHAN", QStringLiteral("9999"));
        m_v >= 0x50100 ? Read({"JICHITAICODE"}) : Jichitai();
        Read({"KOJIKUBN", "KOJIKUBNNAME", "GYOSCODE", "KOJIKENNAME", "KOJICITYNAME", "KOJIKASNNAME",
              "KOJIHACHU", "KOJIPLANYMD", "KOJIKEIYAKU", "KOJIKOSY", "KOJIVOLUME", "KOJIKOKI",
              "KOJIKOKIST", "KOJIKOKIEND1", "KOJIKOKIEND2", "KOJIATTR"});
        m_t.SetString(F("KOJITEKIYO"), LfToCrLf(Next()));
        Read({"KOJIMAKEYMD", "KOJIMAKEHHMM", "KOJIUPDATEYMD", "KOJIUPDATEHHMM", "KOJITANKAYMD",
              "KOJIBUGAKYMD", "KOJIUPCOUNT", "USERID"});
        m_v >= 0x45000 ? Read({"TAIKEISPNO"}) : Empty({"TAIKEISPNO"});
        Read({"KOJISPNO"});
        m_v >= 0x45000 ? Read({"KOJISPL4NO", "KOJISPL5NO"}) : Empty({"KOJISPL4NO", "KOJISPL5NO"});
        Empty({"DELCOUNT"});
        m_v >= 0x46000 ? Read({"PRODUCT"}) : Product();
        // The column after PRODUCT, or after KOJISPNO and its companions in files without it,
        // names the settings side file.
        return Next();
    }

    // Layouts before 0x40000: one below 0x30000 and two variants from there on. Fields they lack
    // get fixed values, and the memo name stays empty below 0x22000.
    QString Oldest()
    {
        QString memo;
        if (m_v < 0x30000) {
            Read({"KOJICODE", "KOJINAME", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME", "GYOSCODE",
                  "KOJIKENNAME", "KOJICITYNAME", "KOJIKASNNAME", "KOJIHACHU", "KOJIPLANYMD",
                  "KOJIKOKI", "KOJIATTR"});
            m_t.SetString(F("KOJITEKIYO"), LfToCrLf(Next()));
            Read({"KOJIMAKEYMD", "KOJIUPDATEYMD", "KOJIUPCOUNT", "USERID", "KOJISPNO"});
            if (m_v >= 0x22000)
                memo = Next();
            Empty({"KOJITISAKI", "KOJIKEIYAKU", "KOJIKOSY", "KOJIKOKIST", "KOJIKOKIEND1",
                   "KOJIKOKIEND2", "KOJITANKAYMD", "KOJIBUGAKYMD", "KOJIVOLUME"});
            Put("KOJIMAKEHHMM", QStringLiteral("0000"));
            Put("KOJIUPDATEHHMM", QStringLiteral("0000"));
            // These files have no such column; with 1 the Jichitai() call at the end yields
            // "99999".
            m_t.SetSmallint(F("SYSTEMKUBN"), 1);
        } else {
            // Exactly 0x30000 has the code first and then a column to skip; the later versions
            // have these two the other way round.
            if (m_v == 0x30000) {
                Read({"KOJICODE"});
                Next();
            } else {
                Next();
                Read({"KOJICODE"});
            }
            Read({"KOJINAME",     "KOJITISAKI",  "KOJIJIGO",     "SYSTEMKUBN",   "KOJIKUBN",
                  "KOJIKUBNNAME", "GYOSCODE",    "KOJIKENNAME",  "KOJICITYNAME", "KOJIKASNNAME",
                  "KOJIHACHU",    "KOJIPLANYMD", "KOJIKEIYAKU",  "KOJIKOSY",     "KOJIVOLUME",
                  "KOJIKOKI",     "KOJIKOKIST",  "KOJIKOKIEND1", "KOJIKOKIEND2", "KOJIATTR"});
            m_t.SetString(F("KOJITEKIYO"), LfToCrLf(Next()));
            Read({"KOJIMAKEYMD", "KOJIMAKEHHMM", "KOJIUPDATEYMD", "KOJIUPDATEHHMM", "KOJITANKAYMD",
                  "KOJIBUGAKYMD", "KOJIUPCOUNT", "USERID", "KOJISPNO"});
            memo = Next();
        }
        // Shared by both branches. None of these fields is in the old layouts, and Jichitai() runs
        // last, when either branch has set SYSTEMKUBN.
        m_t.SetSmallint(F("GYOMUKUBN"), 1);
        Empty({"RENKEIKUBN", "ESTIMAKANRINAME", "SEKICODE", "KOJIJIGOCODE", "TAIKEISPNO",
               "KOJISPL4NO", "KOJISPL5NO", "DELCOUNT"});
        Product();
        Put("NENDOHAN", QStringLiteral("9999"));
        Jichitai();
        return memo;
    }

    TTblATW &m_t;
    quint32 m_v;
    TCSVList m_cells;
};

void SetSettingsDocument(TTblATW &table, const QString &tagText)
{
    TXMLTag doc;
    TagTextToDoc(tagText, doc);
    table.SetXML(atwKojiSansiki, &doc);
}

// The first "DATA" row of the file into the buffers; a file without one is refused.
void ImportXmlRecord(TTblATW &table, const QString &file, const QString &kojiCode, quint32 v)
{
    TXMLDoc values;
    bool found = false;
    // The callback cannot stop the walk, so the flag makes it ignore the rows after the first.
    ForEachXmlRow(file, [&](TXMLNode *row) {
        if (found)
            return;
        found = true;
        // Stops before the settings field, which is stored as a document further down and not as
        // plain text.
        for (int i = 0; i < atwKojiSansiki; ++i) {
            const TMyFldItem &f = table.Fields()[size_t(i)];
            // The deletion count in the file is ignored; an imported record starts at 0.
            if (i == atwDelCount)
                table.SetInteger(i, 0);
            else if (f.DataType == ftString)
                table.SetString(i, values.ReadString(row, f.Name));
            else
                SetFieldText(table, i, values.ReadString(row, f.Name));
        }
        // A code given by the caller replaces the one in the file; an empty one keeps the file's.
        if (!kojiCode.isEmpty())
            table.SetString(atwKojiCode, kojiCode);
        SetSettingsDocument(table, values.ReadString(row, QStringLiteral("KOJISANSIKI")));
    });
    if (!found)
        throw EZQError(QStringLiteral("設計の条件のレコード（「DATA」）がありません。"));
    // Brings older values to the current ones: 99998 becomes 99999 and system 202 becomes 201.
    // Other values pass unchanged.
    if (v < 0x201700) {
        const int jichitai = table.IndexOfField(QStringLiteral("JICHITAICODE"));
        const int system = table.IndexOfField(QStringLiteral("SYSTEMKUBN"));
        if (table.GetString(jichitai) == QLatin1String("99998"))
            table.SetString(jichitai, QStringLiteral("99999"));
        if (table.GetSmallint(system) == 202)
            table.SetSmallint(system, 201);
    }
}

} // namespace

void ImportATW(TTblATW &table, TDbTblTool *, const TDBVerList &version, QString &fileName,
               const QString &kojiCode, const QString &path)
{
    const quint32 v = version.Number;
    const TTableFilePath p(path);
    // Keeps BufferOnly on for the whole import and turns it off on every way out, the early return
    // and exceptions included. It ends up false whatever it was before.
    struct BufferGuard
    {
        TTblATW &t;
        explicit BufferGuard(TTblATW &table)
            : t(table)
        {
            t.BufferOnly = true;
        }
        ~BufferGuard() { t.BufferOnly = false; }
    } guard(table);

    // Declared outside the try so that the handler can name the file; while it is still empty the
    // handler reports the path instead.
    QString file;
    try {
        if (v >= kXmlTableFilesVersion) {
            fileName = QStringLiteral("ATW.XML");
            file = InsideFolder(p.Folder, p.Folder + fileName);
            ImportXmlRecord(table, file, kojiCode, v);
            return;
        }
        QString memoFolder;
        CsvFileNames(p, QStringLiteral("AT"), v <= 0x202FF, fileName, memoFolder);
        file = InsideFolder(p.Folder, p.Folder + fileName);
        CheckCsvComplete(file);
        TTXTFile text(file);
        if (text.Eof())
            throw EZQError(QStringLiteral("設計の条件のレコードがありません。"));
        QString line;
        // Only the first record is read.
        ReadCsvRecord(text, line);
        TAttributeCsvReader reader(table, v, line);
        const QString memo = reader.Read();
        // Must follow Read(), which fills the code from the file and would overwrite the caller's.
        if (!kojiCode.isEmpty())
            table.SetString(atwKojiCode, kojiCode);
        SetSettingsDocument(table, ReadSideFile(memoFolder, memo));
    } catch (...) {
        // Takes in failures of both formats, so the caller sees one kind of import error with the
        // record's name.
        RethrowAsImportError(kErrorName, file.isEmpty() ? path : file);
    }
}

void ExportATW(TTblATW &table, TDbTblTool *, const TDBVerList &version, QString &fileName,
               const QString &path)
{
    const TTableFilePath p(path);
    if (version.Number >= kXmlTableFilesVersion) {
        fileName = p.Prefix + QStringLiteral("ATW.XML");
        ExportXmlRows(table, false, p.Folder + fileName);
        return;
    }
    // Checked before the folder and the file are created.
    CheckCsvKeys(table, kErrorName, -1);
    const QString memoFolder = p.Folder + p.Prefix + QStringLiteral("EXT/");
    QDir().mkpath(memoFolder);
    fileName = p.Prefix + QStringLiteral("ATW.CSV");
    TCsvWriter out(p.Folder + fileName);
    // NENDOHAN goes before JICHITAICODE: the order in which every reader takes them.
    static const char *const kColumns[] = {
        "KOJICODE",      "RENKEIKUBN",     "KOJINAME",     "KOJITISAKI",   "ESTIMAKANRINAME",
        "SEKICODE",      "KOJIJIGOCODE",   "KOJIJIGO",     "SYSTEMKUBN",   "NENDOHAN",
        "JICHITAICODE",  "KOJIKUBN",       "KOJIKUBNNAME", "GYOSCODE",     "KOJIKENNAME",
        "KOJICITYNAME",  "KOJIKASNNAME",   "KOJIHACHU",    "KOJIPLANYMD",  "KOJIKEIYAKU",
        "KOJIKOSY",      "KOJIVOLUME",     "KOJIKOKI",     "KOJIKOKIST",   "KOJIKOKIEND1",
        "KOJIKOKIEND2",  "KOJIATTR",       "KOJITEKIYO",   "KOJIMAKEYMD",  "KOJIMAKEHHMM",
        "KOJIUPDATEYMD", "KOJIUPDATEHHMM", "KOJITANKAYMD", "KOJIBUGAKYMD", "KOJIUPCOUNT",
        "USERID",        "TAIKEISPNO",     "KOJISPNO",     "KOJISPL4NO",   "KOJISPL5NO",
        "PRODUCT"};
    for (table.First(); !table.Eof(); table.Next()) {
        TCSVList line;
        line << QStringLiteral("1");
        for (const char *name : kColumns) {
            const int f = table.IndexOfField(QString::fromLatin1(name));
            const QString text = FieldText(table, f);
            // string_view compares the characters; two plain char pointers would be compared by
            // address. This is the one column that goes through CsvLineText, and the import passes
            // it through LfToCrLf.
            line << (name == std::string_view("KOJITEKIYO") ? CsvLineText(text) : text);
        }
        const QString memo = FieldText(table, atwKojiSansiki);
        // A row without a settings document gets an empty last column and no side file.
        line << (memo.isEmpty() ? QString() : QStringLiteral("ATD.txt"));
        out.Write(line);
        if (!memo.isEmpty())
            WriteSideFile(memoFolder, QStringLiteral("ATD.txt"), memo);
    }
    out.Close();
}

} // namespace zq
