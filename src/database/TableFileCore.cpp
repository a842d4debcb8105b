/*
 * Moves rows between tables and the files of a table folder, as XML rows or CSV records with side
 * files for long texts and data. Imports run inside ReplaceRows, which empties and refills a table
 * in one transaction and turns a failure into an ETableImportError naming table and file. File
 * names taken from a record pass through FileInFolder before anything is opened. WriteExportFile
 * sends its output into the archive when a live TTableFileArchive covers the path, and to disk
 * otherwise. The archives form a stack through g_archive, and each accepts one file at a time.
 */
#include "database/TableFileCore.h"

#include "database/MyDb.h"
#include "database/MyQry.h"
#include "database/NativeSql.h"
#include "database/WorkTableFiles.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"
#include "foundation/XMLStream.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zq {

// Accepts a single path component only: "a.txt" passes, "sub/a.txt", ".." and an empty name do
// not. The backslash is refused on every platform, so a file set is judged alike on Windows and
// Linux.
bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    return true;
}

// Resolves links on both sides before comparing, so a link inside the folder that leads elsewhere
// is refused. The path is returned as it was given, not in its resolved form.
QString InsideFolder(const QString &folder, const QString &path)
{
    const QFileInfo file(path);
    // A link whose target is missing does not count as existing, yet must not pass as a merely
    // missing file. It goes on to the test below, where its canonical path is empty and is
    // refused.
    if (!file.exists() && !file.isSymLink())
        return path; // opening it tells that it is missing
    const QString real = file.canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The delimiter at the end of the root matters: without it "/data/work2/a" would count as
    // lying inside "/data/work".
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(SetTrailingDelimiter(root, true)))
        throw EZQError(
            QStringLiteral("ファイル\"%1\"はフォルダ\"%2\"の外にあるため読み込めません。")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    return path;
}

QString FileInFolder(const QString &folder, const QString &name)
{
    if (!IsPlainFileName(name))
        throw EZQError(QStringLiteral("ファイル名\"%1\"は使えません。").arg(name));
    // Without its trailing delimiter the folder's last part counts as a file name, so path() gives
    // the parent: "/w/A.EXT/" leads to "/w".
    const QString side = SetTrailingDelimiter(folder, false);
    // The side-file folder lies in the folder of its table file; neither it nor the file may
    // lead out of that folder.
    return InsideFolder(QFileInfo(side).path(), SetTrailingDelimiter(folder, true) + name);
}

// "/w/a.b.tbl" gives Folder "/w/" and Prefix "a.b", as only the last extension is cut. A name
// without a slash leaves Folder empty, because lastIndexOf returns -1 and left(0) takes nothing.
TTableFilePath::TTableFilePath(const QString &fileName)
{
    // Names are kept as they stand: on Linux a backslash belongs to the name.
    const QString &path = fileName;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    Folder = path.left(slash + 1);
    Prefix = path.mid(slash + 1);
    const qsizetype dot = Prefix.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        Prefix.truncate(dot);
}

namespace tablefile {

// Removes rows marked as deleted along with the others. The table name becomes part of the
// statement text, hence CheckedTableName. No transaction is opened here; ReplaceRows provides it.
void DeleteAllRows(TMyTbl &table)
{
    TMyQry q(table.Database());
    q.GetSQL() << QStringLiteral("Delete from ") + CheckedTableName(table.TableName());
    q.ExecSQL();
}

// May be called only from within a catch block: the bare throw picks up the exception being
// handled, and without one the program would terminate. An ETableImportError passes unchanged, so
// nested calls keep the names given by the innermost one. The others are wrapped, with their
// message where they have one.
[[noreturn]] void RethrowAsImportError(const QString &tableName, const QString &fileName)
{
    try {
        throw;
    } catch (const ETableImportError &) {
        throw;
    } catch (const EZQError &e) {
        throw ETableImportError(tableName, fileName, e.Message());
    } catch (const std::exception &e) {
        throw ETableImportError(tableName, fileName,
                                QStringLiteral("予期しないエラーが発生しました。") +
                                    QString::fromUtf8(e.what()));
    } catch (...) {
        throw ETableImportError(tableName, fileName, QString());
    }
}

void AsImportError(const QString &tableName, const QString &fileName,
                   const std::function<void()> &read)
{
    try {
        read();
    } catch (...) {
        RethrowAsImportError(tableName, fileName);
    }
}

// Deletes the rows and runs fill in one transaction, so a failing fill does not commit the
// deletion. tableName serves the error message only; the statement uses the table's own name. fill
// has to store its rows itself before it returns.
void ReplaceRows(TMyTbl &table, const QString &tableName, const QString &fileName,
                 const std::function<void()> &fill)
{
    // GatherAppends is put back on both ways out, so a later single append by the caller behaves
    // as before. It stays on until Commit has returned.
    AsImportError(tableName, fileName, [&] {
        // The import stands or falls as a whole, so its rows may be stored many at a time.
        const bool gather = table.GatherAppends;
        table.GatherAppends = true;
        try {
            TMyTransaction tx(*table.Database());
            DeleteAllRows(table);
            fill();
            tx.Commit();
        } catch (...) {
            // The transaction object was destroyed uncommitted before this handler started. A row
            // still being inserted or edited is given up too, so the table does not stay in that
            // state after the failure.
            table.GatherAppends = gather;
            if (table.State() == TTableState::Insert || table.State() == TTableState::Edit)
                table.Cancel();
            throw;
        }
        table.GatherAppends = gather;
        if (table.Active())
            table.First(); // the cursor read ahead before the rows were replaced
    });
}

namespace {

// Together with CheckRowName this tells a foreign XML file from a table file. Both names are
// compared with case, so "Root" is refused.
void CheckRowFile(const QString &root)
{
    if (root != QLatin1String("ROOT"))
        throw EZQError(
            QStringLiteral(
                "テーブルファイルではありません（ルート要素が「ROOT」ではなく「%1」です）。")
                .arg(root));
}

void CheckRowName(const QString &name)
{
    if (name != QLatin1String("DATA"))
        throw EZQError(QStringLiteral("テーブルファイルではありません（「ROOT」の下に「DATA」以"
                                      "外の要素「%1」があります）。")
                           .arg(name));
}

} // namespace

// Hands the rows over in file order. With flat given, the quick reader calls flat, but the general
// parser always calls row, so a caller that passes flat must supply both and let them do the same
// work. Exceptions other than EOutOfForm end the reading and reach the caller.
void ForEachXmlRow(const QString &fileName, const std::function<void(TXMLNode *row)> &row,
                   const std::function<void(const TXMLFlatRow &row)> &flat)
{
    // Files in the exporters' form are read without a general parser. A file that leaves the
    // form goes to the general parser from the start, which skips the rows already handed on:
    // they are the rows it reads first.
    qsizetype handed = 0;
    try {
        TXMLPlainRowReader fast(fileName);
        CheckRowFile(fast.RootName());
        if (flat) {
            TXMLFlatRow data;
            while (fast.Next(data)) {
                CheckRowName(data.Name);
                // Counted before the callback runs, as the row then belongs to those handed on. If
                // the reader leaves the form after three rows, the second pass skips three and
                // starts calling row at the fourth.
                ++handed;
                flat(data);
            }
        } else {
            while (TXMLNodePtr data = fast.Next()) {
                CheckRowName(data->Name());
                ++handed;
                row(data.get());
            }
        }
        return;
    } catch (const TXMLPlainRowReader::EOutOfForm &) {
    }
    TXMLRowReader reader(fileName);
    CheckRowFile(reader.RootName());
    while (TXMLNodePtr data = reader.Next()) {
        // Skipped rows have their name checked again, which costs little and keeps the loop the
        // same for all rows.
        CheckRowName(data->Name());
        if (handed > 0)
            --handed;
        else
            row(data.get());
    }
}

// Looks at the last two bytes only, so the cost does not grow with the file. A file of one byte is
// refused, while an empty one is a table without rows.
void CheckCsvComplete(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    const qint64 size = f.size();
    if (size == 0)
        return; // a table without rows
    // Every line the writer writes ends with CR LF.
    if (size < 2 || !f.seek(size - 2) || f.read(2) != QByteArrayLiteral("\r\n"))
        throw EZQError(
            QStringLiteral("ファイルが途中で終わっています（最後の行に改行がありません）。"));
}

// For code "TL" and a table file "/w/A.tbl" the oldest form gives "A.TLW.CSV" and "/w/A.EXT/", the
// other "TLW.CSV" and "/w/EXT/". tableFile comes without its folder, whereas ext is a whole path
// ending in a slash.
void CsvFileNames(const TTableFilePath &path, const QString &code, bool oldest, QString &tableFile,
                  QString &ext)
{
    if (oldest) {
        tableFile = path.Prefix + QStringLiteral(".") + code + QStringLiteral("W.CSV");
        ext = path.Folder + path.Prefix + QStringLiteral(".EXT/");
    } else {
        tableFile = code + QStringLiteral("W.CSV");
        ext = path.Folder + QStringLiteral("EXT/");
    }
}

// A quoted field may contain line breaks, so lines are joined until the record is closed. ReadLine
// gives the text without its line end, which is why CR LF is put back between the parts. At the
// end of the file a still open record is returned as far as it goes.
void ReadCsvRecord(TTXTFile &file, QString &record)
{
    file.ReadLine(record);
    QString next;
    while (TCSVList::IsOpenRecord(record) && !file.Eof()) {
        file.ReadLine(next);
        record += QStringLiteral("\r\n") + next;
    }
}

// Undoes the CR LF that ReadCsvRecord puts between joined lines. The text is copied first because
// replace changes the string it is called on.
QString CsvLineText(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The added commas supply empty fields for a record shorter than expected: "a,b" with a fieldCount
// of 4 gets five more commas and splits into seven fields. Readers can then take every field
// without testing the length.
void SplitPadded(const QString &line, int fieldCount, TCSVList &out)
{
    out.clear();
    out.SetFieldIndex(0);
    out.SetCSVText(line + QString(fieldCount + 1, QLatin1Char(',')));
}

// An empty name means that the row has no side file and gives an empty text. A name that is not
// plain, or leads outside, throws in FileInFolder.
QString ReadSideFile(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    return LoadTextFile(FileInFolder(folder, name));
}

bool LoadDataFile(const QString &folder, const QString &name, TObjectContainer &container, int kind)
{
    // Emptied before anything can fail, so a container reused for the next row does not keep the
    // data of the last one. false means only that no file was named; a file that cannot be opened
    // throws.
    container.ClearContent();
    if (name.isEmpty())
        return false;
    QFile f(FileInFolder(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(f.fileName()));
    container.LoadFromStreamEx(f.readAll(), kind);
    return true;
}

// Takes the next field of the record, so calls must follow the order of the columns. Only the
// number 1 sets the field; 2 or an empty text gives 0.
void TCsvRowReader::ReadBool(const char *name)
{
    m_t.SetSmallint(F(name), StrToIntSafe(Next()) == 1 ? 1 : 0);
}

// Gives the named fields an empty text and takes nothing from the record, so the reading position
// stays where it was.
void TCsvRowReader::Zero(std::initializer_list<const char *> names)
{
    for (const char *n : names)
        Put(n, QString());
}

// Translates flags of an older layout. The text is filled up with "0" to 32 characters, and
// Position counts from 1. With old "102", Position 3 and Value 2 set the flag, as the third
// character is "2"; Position 5 with Value 0 sets it too, through the filling.
void TCsvRowReader::SetOldFlags(const char *host, const QString &old,
                                std::initializer_list<TOldFlag> flags)
{
    const QString text = QString(old + QString(32, QLatin1Char('0'))).left(32);
    // Has to come before the loop: the flags live in this field, and clearing it later would wipe
    // them.
    m_t.SetString(F(host), QString());
    for (const TOldFlag &f : flags)
        m_t.SetFlag(f.Flag, StrToIntSafe(text.mid(f.Position - 1, 1)) == f.Value ? 1 : 0);
}

namespace {
TTableFileArchive *g_archive = nullptr; // the one of the export that runs
} // namespace

// Puts itself on top of the stack and remembers the archive below. The folder gets its trailing
// delimiter, which Taking and the entry names in Write both count on.
TTableFileArchive::TTableFileArchive(const QString &folder, TArchiveWriter &archive)
    : m_folder(SetTrailingDelimiter(folder, true))
    , m_archive(archive)
    , m_previous(g_archive)
{
    g_archive = this;
}

// Puts back the archive that was on top before, so nested objects have to be destroyed in the
// reverse order of their creation.
TTableFileArchive::~TTableFileArchive()
{
    g_archive = m_previous;
}

// Searches from the innermost archive outwards and compares plain text, so fileName must spell the
// folder the same way. Folder "/out/" takes "/out/EXT/a.txt" but not "/out2/a.txt". The result is
// null when the file belongs on disk.
TTableFileArchive *TTableFileArchive::Taking(const QString &fileName)
{
    for (TTableFileArchive *a = g_archive; a; a = a->m_previous)
        if (fileName.startsWith(a->m_folder))
            return a;
    return nullptr;
}

// The entry is named by the path below the folder: "/out/EXT/a.txt" becomes "EXT/a.txt".
void TTableFileArchive::Write(const QString &fileName,
                              const std::function<void(QIODevice *)> &write)
{
    // A lambda, so that LastError is read at the moment of the failure and not on entry.
    const auto fail = [&] {
        return EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。%2")
                              .arg(fileName, m_archive.LastError()));
    };
    // Entries cannot be nested. A write callback that itself exports a file under this folder
    // comes back here and is stopped, before it can break into the open entry.
    if (m_writing)
        throw EFileError(
            QStringLiteral("ファイル\"%1\"は、別のファイルを書いている間には書庫に書けません。")
                .arg(fileName));
    if (m_archive.BeginEntry(fileName.mid(m_folder.size())) != kArcOk)
        throw fail();
    m_writing = true;
    // Resets the mark when write throws as well; otherwise each later file would be refused.
    const auto done = qScopeGuard([this] { m_writing = false; });
    write(m_archive.Entry());
    // The callback may not notice a failed write, so the archive's own state is asked once more
    // after it.
    if (m_archive.Failure() != kArcOk)
        throw fail();
}

// With an archive in charge no folder is made on disk. The delimiter is added so that the
// archive's folder itself matches too: "/out" has to become "/out/" first.
void MakeExportFolder(const QString &folder)
{
    if (!TTableFileArchive::Taking(SetTrailingDelimiter(folder, true)))
        QDir().mkpath(folder);
}

// The callback gets an open device, either the archive entry or the file, and must not care which.
// An existing file is overwritten from the start.
void WriteExportFile(const QString &fileName, const std::function<void(QIODevice *)> &write)
{
    if (TTableFileArchive *archive = TTableFileArchive::Taking(fileName)) {
        archive->Write(fileName, write);
        return;
    }
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"を作成できません。%2").arg(fileName, out.errorString()));
    try {
        write(&out);
        // Buffered bytes may fail only now, for instance on a full disk. The flush sits inside the
        // try block so that this failure removes the file as well.
        if (!out.flush())
            throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。%2")
                                 .arg(fileName, out.errorString()));
    } catch (...) {
        out.close();
        out.remove(); // no half-written file is left to be packed
        throw;
    }
}

// For content that is complete in memory. A short write counts as a failure and throws from inside
// the callback, so WriteExportFile clears up the file on disk.
void WriteExportBytes(const QString &fileName, const QByteArray &bytes)
{
    WriteExportFile(fileName, [&](QIODevice *out) {
        if (out->write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(fileName));
    });
}

void WriteSideFile(const QString &folder, const QString &name, const QString &text)
{
    const QString path = SetTrailingDelimiter(folder, true) + name;
    TCp932Report report;
    WriteExportBytes(path, Cp932EncodeOutput(text, path));
}

// Looks for characters that Shift_JIS cannot express in text fields used by an index, since a key
// changed in the file would no longer be the same key when read back. Rows marked as deleted are
// passed over. The first hit throws, naming field, value and characters. The walk moves the
// table's cursor.
void CheckCsvKeys(TMyTbl &table, const QString &tableName, int delCountField)
{
    std::vector<int> keys;
    for (const TMyIdxItem &ix : table.Indexes())
        for (const QString &name : ix.FieldList()) {
            // An index field that is not declared yields -1 and is treated as ftUnknown, so it is
            // left out. A field used in several indexes is entered once.
            const int f = table.IndexOfField(name);
            const int type = f < 0 ? int(ftUnknown) : int(table.Fields()[size_t(f)].DataType);
            if ((type == ftString || type == ftMemo) &&
                std::find(keys.begin(), keys.end(), f) == keys.end())
                keys.push_back(f);
        }
    // With number keys only, the rows need not be read at all.
    if (keys.empty())
        return;
    for (table.First(); !table.Eof(); table.Next()) {
        if (IsDeletedRow(table, delCountField))
            continue;
        for (int f : keys) {
            const QString text = table.GetString(f);
            const QString missing = Cp932MissingChars(text);
            if (!missing.isEmpty())
                throw EZQError(
                    QStringLiteral("%1テーブルをCSV形式で書き出せません。\nキーのフィールド「%2」の"
                                   "値「%3」に、Shift_JISで書けない文字「%4」があります。")
                        .arg(tableName, table.Fields()[size_t(f)].Name, text, missing));
        }
    }
}

// Opens the file on disk directly, without asking for an archive as WriteExportFile does.
TCsvWriter::TCsvWriter(const QString &fileName)
    : m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("ファイル\"%1\"を作成できません。").arg(fileName));
}

// The CR LF after each record, the last one included, is what CheckCsvComplete looks for when the
// file is read.
void TCsvWriter::Write(const TCSVList &fields)
{
    const QByteArray bytes = Cp932EncodeOutput(fields.GetCSVText(), m_file.fileName()) + "\r\n";
    if (m_file.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(m_file.fileName()));
}

// Call it after the last record: only here does a failure of the buffered rest become an
// exception. A second call does nothing. The result of flush is kept until the file is closed, so
// the file is released in either case.
void TCsvWriter::Close()
{
    if (!m_file.isOpen())
        return;
    const bool ok = m_file.flush();
    m_file.close();
    if (!ok)
        throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(m_file.fileName()));
}

// The text that represents a field in a table file, read at the cursor. Types without a case of
// their own go through GetString; ExportXmlRows handles blobs before it gets here.
QString FieldText(TMyTbl &table, int index)
{
    const TMyFldItem &f = table.Fields()[size_t(index)];
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger:
        return IntToPlainStr(table.GetInteger(index));
    case ftFloat:
        return FloatToPlainStr(table.GetFloat(index));
    case ftMemo:
        if (f.IsXML())
            return DocToTagText(table.GetXML(index));
        return table.GetString(index);
    default:
        return table.GetString(index);
    }
}

// Reads leniently but keeps the range strict. "12.9" for an integer field gives 12, an empty text
// gives 0, and "40000" for a smallint field throws. A result for an integer type therefore fits
// the narrower type that SetFieldText casts it to.
Extended TableFileNumber(const QString &text, const TMyFldItem &field)
{
    Extended v = 0;
    if (text.isEmpty())
        return 0;
    // Most numbers of a table file are whole numbers of a few digits: read at once, exactly.
    if (text.size() <= 18 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        // Eighteen digits stay below the limit of qint64, about 9.2E18, so the sum cannot
        // overflow. A sign or a point leads to the slower way below.
        qint64 whole = 0;
        for (const QChar c : text)
            whole = whole * 10 + (c.unicode() - u'0');
        v = Extended(whole);
        if (field.DataType == ftSmallint || field.DataType == ftInteger) {
            const qint64 hi =
                field.DataType == ftSmallint ? 32767 : std::numeric_limits<qint32>::max();
            // A number too large for the field is not refused here; it falls through to the range
            // test below, which throws with the field's name.
            if (whole <= hi)
                return v;
        } else {
            return v;
        }
    }
    // The writer's own forms ("1E18" among them) read exactly; anything else as leniently as
    // ever (only the digits, signs and points of it).
    if (!TryTextToFloat(text, v))
        v = StrToFloatSafe(text);
    // Extended may reach further than double, so a float field is held to what a double column can
    // take.
    Extended lo = -std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::max();
    if (field.DataType == ftSmallint || field.DataType == ftInteger) {
        // Cut towards zero before the range is tested: "-3.7" gives -3, and "32767.9" still fits a
        // smallint field.
        v = std::trunc(v);
        lo = field.DataType == ftSmallint ? -32768 : std::numeric_limits<qint32>::min();
        hi = field.DataType == ftSmallint ? 32767 : std::numeric_limits<qint32>::max();
    }
    // Written as a negation so that a NaN, for which both comparisons are false, is refused too.
    if (!(v >= lo && v <= hi))
        throw EZQError(QStringLiteral("フィールド「%1」の値「%2」は範囲を超えています。")
                           .arg(field.Name, text.left(40) + (text.size() > 40 ? QStringLiteral("…")
                                                                              : QString())));
    return v;
}

// One body for both targets, the table's current row and the typed append, so a text is converted
// alike whichever way a row is stored. Types other than the three numbers take the text as it is.
template <class Row>
static void SetFieldText(Row &row, const TMyFldItem &f, int index, const QString &text)
{
    switch (f.DataType) {
    case ftSmallint:
        row.SetSmallint(index, qint16(TableFileNumber(text, f)));
        break;
    case ftInteger:
        row.SetInteger(index, qint32(TableFileNumber(text, f)));
        break;
    case ftFloat:
        row.SetFloat(index, TableFileNumber(text, f));
        break;
    default:
        row.SetString(index, text);
        break;
    }
}

void SetFieldText(TMyTbl &table, int index, const QString &text)
{
    SetFieldText(table, table.Fields()[size_t(index)], index, text);
}

// The table only supplies the definition of the field; the value goes into row.
void SetFieldText(TMyTypedAppend &row, TMyTbl &table, int index, const QString &text)
{
    SetFieldText(row, table.Fields()[size_t(index)], index, text);
}

// Leaves out the ftUnknown placeholder that DeclareFieldsAndFlags puts at position 0 of a pair's
// work form, and DELCOUNT, which is used to choose rows and not written.
bool IsExportedField(TMyTbl &table, int index)
{
    const TMyFldItem &f = table.Fields()[size_t(index)];
    return f.DataType != ftUnknown && f.Name != QLatin1String("DELCOUNT");
}

// A field number of -1 stands for "do not look", and then no row counts as deleted. Otherwise any
// value but 0 does.
bool IsDeletedRow(TMyTbl &table, int delCountField)
{
    return delCountField >= 0 && table.GetInteger(delCountField) != 0;
}

namespace {

// Whether the table-file text of a field may be made from its column value alone.
bool IsPlainValueField(const TMyFldItem &f)
{
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftString:
        return true;
    case ftMemo:
        // An XML memo is written by FieldText from its document and not from the bare column text,
        // so it needs the cursor.
        return !f.IsXML();
    default:
        return false;
    }
}

// How a field's column becomes its text in a table file.
enum class TDirectKind { Whole, Boolean, Real, Text };

TDirectKind DirectKind(const TMyFldItem &f)
{
    switch (f.DataType) {
    case ftSmallint:
        // Smallint fields such as CALCLISTKOJO are written as 0 or 1. ExportXmlRows makes the same
        // test on the cursor path, and the two must stay alike or the file would depend on the
        // path taken.
        return f.Name.endsWith(QLatin1String("KOJO")) ? TDirectKind::Boolean : TDirectKind::Whole;
    case ftInteger:
        return TDirectKind::Whole;
    case ftFloat:
        return TDirectKind::Real;
    default:
        return TDirectKind::Text;
    }
}

// A whole-number column C of the row as the cursor reads it.
qint64 WholeCell(const TSqlRow &row, const TSqlCell &c, int k)
{
    if (c.Kind == TSqlCell::Integer)
        return c.Int;
    return c.Kind == TSqlCell::Null ? 0 : TMyTbl::IntegerOf(row.Value(k));
}

// The rows as ExportXmlRows writes them through the cursor, read in one walk with their texts
// going from the engine's UTF-8 straight into the file's bytes; false, with nothing written,
// when a field or the table needs the cursor.
bool WriteRowsDirectly(TMyTbl &table, const std::vector<int> &fields, int delCount,
                       const QStringList &names, TXMLRowWriter &writer)
{
    // Tested for all fields before the first row, since a refusal after output had begun could not
    // be taken back.
    for (int i : fields)
        if (!IsPlainValueField(table.Fields()[size_t(i)]))
            return false;
    // DELCOUNT is read as one more column at the end, so its cell index equals the number of
    // exported fields and the others keep the positions of their names.
    std::vector<int> columns = fields;
    if (delCount >= 0)
        columns.push_back(delCount);
    std::vector<TDirectKind> kinds;
    for (int i : fields)
        kinds.push_back(DirectKind(table.Fields()[size_t(i)]));
    const QString dataName = QStringLiteral("DATA");
    const int delColumn = int(fields.size());
    std::vector<TSqlCell> cells(columns.size());
    return table.ForEachRow(columns, [&](const TSqlRow &row) {
        row.Cells(cells.data(), int(cells.size()));
        if (delCount >= 0 && qint32(WholeCell(row, cells[size_t(delColumn)], delColumn)) != 0)
            return; // as IsDeletedRow reads it
        writer.BeginTextRow(dataName, names);
        for (size_t k = 0; k < kinds.size(); ++k) {
            const int col = int(k);
            const TSqlCell &c = cells[k];
            // Long enough for a qint32, which takes at most 11 characters with its sign.
            char text[32];
            switch (kinds[k]) {
            case TDirectKind::Whole:
            case TDirectKind::Boolean: {
                qint32 v = qint32(WholeCell(row, c, col));
                if (kinds[k] == TDirectKind::Boolean)
                    v = v != 0 ? 1 : 0;
                // The digits IntToPlainStr gives.
                writer.PlainField(qsizetype(k), text,
                                  std::to_chars(text, text + sizeof text, v).ptr - text);
                break;
            }
            case TDirectKind::Real: {
                const double v = c.Kind == TSqlCell::Float  ? c.Real
                                 : c.Kind == TSqlCell::Null ? 0
                                                            : TMyTbl::FloatOf(row.Value(col));
                // A negative length means that the number was not put into the buffer; the text is
                // then made as a string.
                if (const int n = FloatToPlainChars(v, text); n >= 0) {
                    writer.PlainField(qsizetype(k), text, n);
                    break;
                }
                writer.TextField(qsizetype(k), FloatToPlainStr(v));
                break;
            }
            case TDirectKind::Text: {
                // Text cells are passed on as UTF-8 without a detour through QString. A null
                // becomes an empty text, and other kinds are converted as the table would do it.
                if (c.Kind == TSqlCell::Text)
                    writer.Utf8Field(qsizetype(k), c.Utf8, c.Size);
                else
                    writer.TextField(qsizetype(k), c.Kind == TSqlCell::Null
                                                       ? QString()
                                                       : TMyTbl::TextOf(row.Value(col)));
                break;
            }
            }
        }
        writer.EndTextRow(dataName);
    });
}

} // namespace

// blob is called for each blob field of each written row and returns the text to put there,
// usually after writing the data to a file of its own; without it the field is left empty.
// liveOnly leaves out rows with a DELCOUNT other than 0.
void ExportXmlRows(TMyTbl &table, bool liveOnly, const QString &fileName,
                   const std::function<QString(int)> &blob)
{
    const int delCount = liveOnly ? table.IndexOfField(QStringLiteral("DELCOUNT")) : -1;
    std::vector<int> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (IsExportedField(table, i))
            fields.push_back(i);
    const QString dataName = QStringLiteral("DATA");
    QStringList names, texts;
    for (int i : fields)
        names << table.Fields()[size_t(i)].Name;
    const auto rows = [&](QIODevice *out) {
        // Each row is written as it is read, so the file never sits in memory whole.
        TXMLRowWriter writer(out);
        // A refusal has written nothing, so the cursor loop can go on with the same writer.
        if (WriteRowsDirectly(table, fields, delCount, names, writer)) {
            writer.Finish();
            return;
        }
        for (table.First(); !table.Eof(); table.Next()) {
            if (IsDeletedRow(table, delCount))
                continue;
            texts.clear();
            for (int i : fields) {
                const TMyFldItem &f = table.Fields()[size_t(i)];
                if (f.DataType == ftBlob)
                    texts << (blob ? blob(i) : QString());
                else if (f.DataType == ftSmallint && f.Name.endsWith(QLatin1String("KOJO")))
                    texts << (table.GetInteger(i) != 0 ? QStringLiteral("1")
                                                       : QStringLiteral("0")); // Boolean-coded
                else
                    texts << FieldText(table, i);
            }
            writer.WriteTextElements(dataName, names, texts);
        }
        writer.Finish();
    };
    // The data files of blob fields are written while the rows are read; the rows, which hold
    // only their names, are written after them, for files are written one at a time.
    const bool dataFiles = blob && std::any_of(fields.begin(), fields.end(), [&](int i) {
                               return table.Fields()[size_t(i)].DataType == ftBlob;
                           });
    // Without data files the rows stream straight into the output. Otherwise they are gathered in
    // memory first, because a blob callback writing into the same archive while the row file was
    // open would be stopped by the m_writing test in TTableFileArchive::Write.
    if (!dataFiles) {
        WriteExportFile(fileName, rows);
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    rows(&buffer);
    WriteExportBytes(fileName, bytes);
}

} // namespace tablefile
} // namespace zq
