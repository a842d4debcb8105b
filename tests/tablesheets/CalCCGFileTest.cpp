// The general-table file written and read back (compressed and as plain XML) into equal records
// and an equal table, the settings of old files brought up to date, the refusals of foreign and
// damaged files, and the records of an import put over the table's own.
#include "tablesheets/CalCCGFile.h"
#include "CalCCGTable.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/ExportInfo.h"
#include "foundation/LibCSV.h"
#include "tablesheets/CalCCGStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace zq;
using zqtest::TCCGTable;

namespace {

const QString kKind = QStringLiteral("CCG00");
// The reader gives this same text for a wrong extension, a missing sheet record and another kind
// of table. The tests add a line break and the file's path to it, as the refusal does.
const QString kNotTable = QStringLiteral("帳票データではないため、読み込めません。");

// Every field of every record, as the file would hold it.
QString RecordsText(TMyMem &records)
{
    // Comparing the XML text of two record sets covers all their written fields at once. The loop
    // moves the current row, so a caller that goes on to read a field must set the row index
    // again.
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    for (int i = 0; i < records.Count(); ++i) {
        records.SetRowIndex(i);
        records.WriteXML(doc, doc.AddNode(root, {QStringLiteral("DATA")}));
    }
    return doc.SaveToString();
}

QByteArray Inflate(const QByteArray &file)
{
    // The container has a 16-byte head: it starts with PXML, and bytes 8 to 15 hold the inflated
    // length, little-endian. The zlib stream follows from byte 16.
    const quint64 length = qFromLittleEndian<quint64>(file.constData() + 8);
    QByteArray xml(qsizetype(length), '\0');
    // On the call size is the room in the buffer, and on return it is the number of bytes written,
    // which the truncate below relies on.
    uLongf size = uLongf(length);
    const QByteArray z = file.mid(16);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(xml.data()), &size,
                         reinterpret_cast<const Bytef *>(z.constData()), uLong(z.size())),
              Z_OK);
    xml.truncate(qsizetype(size));
    return xml;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // ASSERT needs a function returning void, so a failed open is only recorded here and the
    // caller gets empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failure here leaves only this helper, and the test itself goes on. The file is closed when
    // f goes out of scope, so the bytes are on disk before a caller reads them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// SetUp types three rows into a table, saves them as records and makes the matching sheet record.
// Write turns these into a file, Altered makes a changed plain copy of it, and Refusal gives the
// message with which a file is turned down. SheetLine picks out the page settings.
class CalCCGFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("側溝.zqa"));
        table.Type(2, {QStringLiteral("No.0"), QString(), QStringLiteral("10")});
        // The remark holds a line break, which has to survive the way through XML and back.
        table.Type(3, {QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("12"),
                       QString(), QString(), QStringLiteral("盛土\r\n区間")});
        table.Type(4, {QStringLiteral("No.2"), QStringLiteral("20"), QStringLiteral("14")});
        // The loaded table in the round trip is recalculated with the same two calls in the same
        // order, so both tables are compared in the same state.
        table.rows->RecalcCells();
        table.W().RecalcAll();
        TCalCCGStore store(table.W(), table.columns, *table.rows);
        // The same number goes into the sheet record below, so that the rows and their sheet
        // belong together.
        store.SheetNo = 12;
        store.KindCode = kKind;
        store.Save(rows);

        TXMLTag settings;
        TXMLNode *form = settings.ForceNode(settings.ForceRoot(), {QStringLiteral("%sheetform")});
        // Paper 8 and zoom 80 differ on purpose from the 9 and 100 that an old file is given, so
        // the test for old versions can see them replaced.
        settings.WriteString(form, QStringLiteral(",1,6,,,1,,1,,1,8,80,25"),
                             QStringLiteral("%sheet"));
        settings.WriteString(form, QStringLiteral("測点,3,0,0,,0,,0"), QStringLiteral("%cols_0"));
        sheets.AddRow();
        sheets.SetInteger(slwSUMLISTNO, 12);
        sheets.SetString(slwLISTNAME, QStringLiteral("側溝"));
        // 480.125 is exact in binary, so comparing it as text does not depend on rounding.
        sheets.SetFloat(slwSUMLISTNUM1, 480.125);
        sheets.SetXML(slwSUMLISTSANSIKI, &settings);
    }
    // Each entry is the index of a record for one table row, and -1 stands for a row without a
    // record. The default writes three records as four rows, the second one empty.
    void Write(const QString &file, const std::vector<int> &records = {0, -1, 1, 2})
    {
        const std::optional<TDBVerList> version = ExportFileVersion(kCalCCGFileVersion);
        ASSERT_TRUE(version);
        WriteCalCCGFile(file, *version, QStringLiteral("側溝"), kKind, sheets, rows, records);
    }
    // Gives an empty text when the file is read without a refusal. The kind is a parameter so that
    // a good file can be offered to another kind of table.
    QString Refusal(const QString &file, const QString &kind = kKind)
    {
        TCalCCGFile read;
        try {
            ReadCalCCGFile(file, kind, read);
        } catch (const ECalcData &e) {
            // A refused file must leave no rows behind in the caller's object.
            EXPECT_EQ(read.Rows.Count(), 0);
            return e.Message();
        }
        return QString();
    }
    QString SheetLine(TMemSLW &records)
    {
        // This also moves the records' current row to the first one.
        records.SetRowIndex(0);
        TXMLTag *doc = records.GetXML(slwSUMLISTSANSIKI);
        return doc->ReadString(doc->FindNode(doc->FindRoot(), {QStringLiteral("%sheetform")}),
                               QStringLiteral("%sheet"));
    }
    // The file's XML with Change applied, written as a plain XML file.
    QString Altered(const std::function<void(QString &)> &change)
    {
        Write(path);
        QString xml = QString::fromUtf8(Inflate(ReadAll(path)));
        change(xml);
        const QString altered = dir.filePath(QStringLiteral("altered.zqa"));
        // The text is written out as UTF-8, so the declaration has to say so too, or the parser
        // would decode it wrongly.
        WriteAll(altered, xml.toUtf8().replace("Shift_JIS", "UTF-8"));
        return altered;
    }

    zqtest::MessageScript script;
    QTemporaryDir dir;
    QString path;
    TCCGTable table;
    // The records that Write puts into the file, one for the sheet and three for its rows. Tests
    // compare what they read with these.
    TMemSLW sheets;
    TMemCLW rows;
};

// Both forms of the file go through the same checks: first the records as text, then a fresh table
// filled from them.
TEST_F(CalCCGFileTest, TableComesBackFromTheContainerAndFromPlainXml)
{
    Write(path);
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.startsWith("PXML"));
    const QByteArray xml = Inflate(bytes);
    EXPECT_TRUE(xml.contains("<FileDBVer>ZQ System Export Version 2020.00</FileDBVer>"));
    EXPECT_TRUE(xml.contains("<FileExt>zqa</FileExt>"));
    EXPECT_TRUE(xml.contains("<LsTyp>CCG00</LsTyp>"));
    EXPECT_TRUE(xml.contains("encoding=\"Shift_JIS\""));
    const QString plain = dir.filePath(QStringLiteral("plain.zqa"));
    // The inflated bytes are written as they are, without the 16-byte head, so the reader has to
    // tell the two forms apart by itself.
    WriteAll(plain, xml);

    for (const QString &file : {path, plain}) {
        TCalCCGFile read;
        ReadCalCCGFile(file, kKind, read);
        EXPECT_EQ(read.LsNam, QStringLiteral("側溝"));
        EXPECT_EQ(read.Version, kCalCCGFileVersion);
        EXPECT_EQ(RecordsText(read.Sheets), RecordsText(sheets));
        ASSERT_EQ(read.Rows.Count(), 4) << "the row without a record reads as an empty one";
        read.Rows.SetRowIndex(1);
        EXPECT_EQ(read.Rows.GetString(clwCALCLISTSOKUTEN), QString());
        // The empty row has no counterpart in the saved records, so it is taken out before the two
        // sets are compared.
        read.Rows.DeleteRow(1);
        EXPECT_EQ(RecordsText(read.Rows), RecordsText(rows));

        TCCGTable back;
        TCalCCGStore store(back.W(), back.columns, *back.rows);
        store.Load(read.Rows);
        back.rows->RecalcCells();
        back.W().RecalcAll();
        for (int row = 2; row <= 4; ++row)
            for (int col = 1; col <= 6; ++col)
                EXPECT_EQ(back.Entry(col, row), table.Entry(col, row)) << col << "," << row;
        // The entries above are compared as typed. This one compares a number as shown after the
        // recalculation.
        EXPECT_DOUBLE_EQ(back.Shown(5, 4), table.Shown(5, 4));
    }
}

TEST_F(CalCCGFileTest, FileOfAnOldVersionGetsA4AndFullSize)
{
    // Takes a version from before 0x201301 out of the program's own list. Versions without an
    // export header are passed over, since the header is the text that marks a file's version.
    const auto old = std::find_if(DBVerList().begin(), DBVerList().end(), [](const TDBVerList &v) {
        return v.Number < 0x201301 && !v.ExportHeader.isEmpty();
    });
    ASSERT_NE(old, DBVerList().end());
    const QString file = Altered([&](QString &xml) {
        // Only the version text changes. The settings stay as SetUp wrote them, so each difference
        // found below comes from the reader bringing them up to date.
        xml.replace(QStringLiteral("ZQ System Export Version 2020.00"), old->ExportHeader);
    });
    TCalCCGFile read;
    ReadCalCCGFile(file, kKind, read);
    const QStringList line = [&] {
        TCSVList csv;
        csv.SetCSVText(SheetLine(read.Sheets));
        return QStringList(csv);
    }();
    EXPECT_EQ(line.value(1), QString());
    EXPECT_EQ(line.value(9), QStringLiteral("1")) << "the orientation moves from field 1";
    EXPECT_EQ(line.value(10), QStringLiteral("9"));
    EXPECT_EQ(line.value(11), QStringLiteral("100"));
    EXPECT_EQ(line.value(2), QStringLiteral("6"));
}

TEST_F(CalCCGFileTest, ForeignAndDamagedFilesAreRefusedNamingTheFile)
{
    const QString unknown = QStringLiteral("ZQ System Export Version 1999.99");
    const struct
    {
        const char *what;
        std::function<void(QString &)> change;
        QString message;
    } cases[] = {
        {"extension",
         [](QString &x) { x.replace(QStringLiteral(">zqa<"), QStringLiteral(">zqe<")); },
         kNotTable},
        {"no sheet record",
         [](QString &x) {
             // The record spans several lines, so the dot has to match line breaks as well.
             x.remove(QRegularExpression(QStringLiteral("<TblSLW>.*</TblSLW>"),
                                         QRegularExpression::DotMatchesEverythingOption));
         },
         kNotTable},
        {"version",
         [&](QString &x) {
             x.replace(QStringLiteral("ZQ System Export Version 2020.00"), unknown);
         },
         QStringLiteral("インポートファイルの種類を確認してください。\r\n\"%1\"").arg(unknown)},
    };
    for (const auto &c : cases) {
        const QString file = Altered(c.change);
        EXPECT_EQ(Refusal(file), c.message + QStringLiteral("\r\n") + file) << c.what;
    }
    Write(path);
    // The file is unaltered and holds CCG00, so the kind asked for is the only reason to refuse
    // it.
    EXPECT_EQ(Refusal(path, QStringLiteral("CCG01")), kNotTable + QStringLiteral("\r\n") + path)
        << "another variant";

    // A cut stream, and a recorded length far beyond what the stream inflates to.
    const QByteArray bytes = ReadAll(path);
    QByteArray forged = bytes;
    // Bytes 8 to 15 are the recorded length. Here they claim 2 to the power 40 bytes, about a
    // million million, for a stream that yields far less.
    qToLittleEndian<quint64>(quint64(1) << 40, forged.data() + 8);
    // The half that is kept still has its head with the right length, so only the stream ends too
    // early. Both kinds of damage must end in the same message.
    for (const QByteArray &damaged : {bytes.left(bytes.size() / 2), forged}) {
        const QString file = dir.filePath(QStringLiteral("damaged.zqa"));
        WriteAll(file, damaged);
        EXPECT_EQ(Refusal(file), QStringLiteral("XMLファイルの形式に誤りがあります。\r\n") + file);
    }
    const QString missing = dir.filePath(QStringLiteral("none.zqa"));
    // Only the path is looked for, so the rest of the wording is left open.
    EXPECT_TRUE(Refusal(missing).contains(missing));
}

// With three own rows and two read, 21 and 22 take the new contents and 23 stays with a deletion
// count of -1. With one own row and three read, 21 is reused and the two extra rows get number 0.
TEST_F(CalCCGFileTest, ImportedRecordsReplaceTheTablesOwnKeepingTheirNumbers)
{
    const struct
    {
        std::vector<int> own;
        int read;
        std::vector<int> numbers, deleted;
    } cases[] = {{{21, 22, 23}, 2, {21, 22, 23}, {0, 0, -1}}, {{21}, 3, {21, 0, 0}, {0, 0, 0}}};
    for (const auto &c : cases) {
        TCalCCGFile file;
        file.Sheets.AddRow();
        file.Sheets.SetString(slwLISTNAME, QStringLiteral("読込"));
        file.Sheets.SetInteger(slwSUMLISTNO, 99);
        for (int i = 0; i < c.read; ++i) {
            file.Rows.AddRow();
            // The numbers 90 and up, like the sheet number 99, are there to show that the file's
            // own numbers do not come through.
            file.Rows.SetInteger(clwCALCLISTNO, 90 + i);
            file.Rows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("読込%1").arg(i));
        }
        TMemSLW ownSheets;
        ownSheets.AddRow();
        ownSheets.SetInteger(slwSUMLISTNO, 12);
        TMemCLW own;
        own.Clear();
        for (int n : c.own) {
            own.AddRow();
            own.SetInteger(clwCALCLISTNO, n);
            // Flag 1 is set beforehand so that the check below can see the import clear it.
            own.SetFlag(1, 1);
        }
        ReplaceCalCCGRecords(file, ownSheets, own, 1);
        ownSheets.SetRowIndex(0);
        EXPECT_EQ(ownSheets.GetInteger(slwSUMLISTNO), 12);
        EXPECT_EQ(ownSheets.GetString(slwLISTNAME), QStringLiteral("読込"));
        EXPECT_EQ(ownSheets.GetInteger(slwDELCOUNT), 0);
        ASSERT_EQ(own.Count(), int(c.numbers.size()));
        for (int i = 0; i < own.Count(); ++i) {
            own.SetRowIndex(i);
            EXPECT_EQ(own.GetInteger(clwCALCLISTNO), c.numbers[size_t(i)]) << i;
            EXPECT_EQ(own.GetInteger(clwDELCOUNT), c.deleted[size_t(i)]) << i;
            // Own rows beyond those read are not overwritten, so their text and flags are not
            // checked, only their number and deletion count.
            if (i < c.read) {
                EXPECT_EQ(own.GetString(clwCALCLISTSOKUTEN), QStringLiteral("読込%1").arg(i));
                EXPECT_EQ(own.GetFlag(0), 1) << i;
                EXPECT_EQ(own.GetFlag(1), 0) << i;
            }
        }
    }
}

} // namespace
