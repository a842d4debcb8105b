// .xlsx and .xlsm books: the parts the import needs are taken from the zip with libarchive and
// parsed with QXmlStreamReader (workbook, its relations, shared strings, number styles and one
// worksheet).
#include "BookReaders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace zq::detail {

namespace {

// No part of a book the import reads comes near this; a larger one is a damaged or hostile file.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;

using TParts = QHash<QString, QByteArray>;

// The zip entries that Wanted accepts, by their names in lower case.
TParts ReadParts(const QString &fileName, const std::function<bool(const QString &)> &wanted)
{
    // The handle is freed on every way out, including the throws below, so no path needs its own
    // close.
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(),
                                                             &archive_read_free);
    // Only zip is enabled, so a file of another format fails at the open or at the first header
    // and is reported as malformed.
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(fileName).constData(), 65536) !=
        ARCHIVE_OK) {
        const QString cause = QFile::exists(fileName)
                                  ? QStringLiteral("ファイルの形式が正しくありません。")
                                  : QStringLiteral("ファイルが見つかりません。");
        throw EImportFile(BookError(fileName, cause));
    }
    TParts parts;
    archive_entry *entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        // Names are brought to one form, so an entry stored as "xl\SharedStrings.xml" is found as
        // "xl/sharedstrings.xml". Whatever Wanted compares with must be in lower case too.
        const QString name =
            QString::fromUtf8(archive_entry_pathname(entry)).replace(u'\\', u'/').toLower();
        if (!wanted(name))
            continue;
        QByteArray data;
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buf, sizeof buf)) > 0) {
            // Counts unpacked bytes and tests before appending, so a small entry that unpacks to a
            // huge one stops before the array passes the limit.
            if (data.size() + n > kMaxPartBytes)
                throw EImportFile(BookError(fileName, QStringLiteral("ブックが大きすぎます。")));
            data.append(buf, n);
        }
        // 0 is the end of the entry, a negative count a read error; the bytes gathered so far are
        // then dropped.
        if (n < 0)
            throw EImportFile(BookError(fileName, QStringLiteral("ファイルが壊れています。")));
        parts.insert(name, data);
    }
    // The loop ends on any code but ARCHIVE_OK, and only ARCHIVE_EOF means that the whole archive
    // was walked. Without this test a broken archive would pass as one with fewer parts.
    if (rc != ARCHIVE_EOF)
        throw EImportFile(
            BookError(fileName, QStringLiteral("ファイルの形式が正しくありません。")));
    return parts;
}

// The parse loops end alike at the end of the document and at an error, as atEnd() is true for
// both. Readers of a whole part call this after their loop; without it a truncated part would pass
// as a short one.
void CheckXml(const QXmlStreamReader &xml, const QString &fileName)
{
    if (xml.hasError())
        throw EImportFile(BookError(
            fileName, QStringLiteral("XML が正しくありません。（%1）").arg(xml.errorString())));
}

// "id" of the relationships namespace, whatever its prefix.
QString RelationId(const QXmlStreamAttributes &attrs)
{
    // An attribute without a prefix has no namespace, so a plain "id" is passed over. The result
    // is empty when nothing matches.
    for (const QXmlStreamAttribute &a : attrs)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

struct TRelation
{
    // Kept as written. Callers test only how it ends, so the namespace in front of the last "/"
    // does not matter.
    QString Type;
    QString Target; // a part name: lower case, no leading "/"
};

// The relations of a .rels part by their ids; targets are resolved against BaseFolder.
QHash<QString, TRelation> ReadRelations(const QByteArray &data, const QString &baseFolder,
                                        const QString &fileName)
{
    QHash<QString, TRelation> relations;
    // A part that is not in the zip arrives here as an empty array. It means "no relations"; the
    // parser would report it as an XML error.
    if (data.isEmpty())
        return relations;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        QString target = attrs.value(QLatin1StringView("Target")).toString().replace(u'\\', u'/');
        // A leading "/" means the root of the package, anything else is relative to the folder.
        // With "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml"
        // becomes "xl/styles.xml", and "../a.xml" becomes "a.xml".
        target = QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : baseFolder + target);
        relations.insert(attrs.value(QLatin1StringView("Id")).toString(),
                         {attrs.value(QLatin1StringView("Type")).toString(), target.toLower()});
    }
    CheckXml(xml, fileName);
    return relations;
}

struct TBookSheet
{
    QString Name;
    // Empty when the sheet's relation is not found. Such a sheet is still listed by name;
    // ReadSheetParts refuses it when its content is asked for.
    QString Part;
};

struct TWorkbook
{
    // In workbook order; the sheet index that callers pass counts in this list from 0.
    std::vector<TBookSheet> Sheets;
    QString SharedStrings; // part names, empty when the book has none
    QString Styles;
};

// The workbook part the package relations name; the usual one when they name none.
QString WorkbookPart(const QString &fileName)
{
    const QString rels = QStringLiteral("_rels/.rels");
    const TParts parts = ReadParts(fileName, [&](const QString &name) { return name == rels; });
    for (const TRelation &r : ReadRelations(parts.value(rels), QString(), fileName))
        if (r.Type.endsWith(u"/officeDocument"))
            return r.Target;
    return QStringLiteral("xl/workbook.xml");
}

// Needs its own pass over the zip after WorkbookPart, because the names wanted here are known only
// once the package relations are parsed. ReadSheetParts makes a further pass for the same reason.
TWorkbook ReadWorkbook(const QString &fileName)
{
    const QString part = WorkbookPart(fileName);
    // The folder keeps its "/": "xl/workbook.xml" gives "xl/" and the relations part
    // "xl/_rels/workbook.xml.rels". For a part at the root lastIndexOf gives -1, so the folder is
    // empty and the names still join correctly.
    const QString folder = part.left(part.lastIndexOf(u'/') + 1);
    const QString relsName =
        folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    const TParts parts =
        ReadParts(fileName, [&](const QString &name) { return name == part || name == relsName; });
    const auto data = parts.find(part);
    // Relations may be absent, but without the workbook part there is no list of sheets to work
    // from.
    if (data == parts.end())
        throw EImportFile(BookError(fileName, QStringLiteral("ブックの構成が見つかりません。")));
    const QHash<QString, TRelation> rels = ReadRelations(parts.value(relsName), folder, fileName);
    // Where a writer left the relations out, the parts stand in their usual places.
    TWorkbook book{
        {}, folder + QStringLiteral("sharedstrings.xml"), folder + QStringLiteral("styles.xml")};
    for (const TRelation &r : rels) {
        if (r.Type.endsWith(u"/sharedStrings"))
            book.SharedStrings = r.Target;
        else if (r.Type.endsWith(u"/styles"))
            book.Styles = r.Target;
    }
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            book.Sheets.push_back(
                TBookSheet{xml.attributes().value(QLatin1StringView("name")).toString(),
                           rels.value(RelationId(xml.attributes())).Target});
    }
    CheckXml(xml, fileName);
    return book;
}

// The text of an <si> or <is>: its <t> and the <t> of its runs, without phonetic readings.
QString ReadRichText(QXmlStreamReader &xml)
{
    QString text;
    // The reader must stand on the opening element. Its name is copied because xml.name() changes
    // with each read, and the matching end element is where the loop stops. On an XML error the
    // text so far is returned, and the caller's CheckXml reports the error.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Runs "東" and "京" followed by an rPh with "トウキョウ" give "東京": while the count is above
            // 0, t elements are not read.
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList ReadSharedStrings(const QByteArray &data, const QString &fileName)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        // Adds one entry for each si, even an empty one, because cells name strings by position
        // and a skipped entry would shift all later ones.
        if (xml.isStartElement() && xml.name() == u"si")
            strings << ReadRichText(xml);
    }
    CheckXml(xml, fileName);
    return strings;
}

// 0 no date, 1 date, 2 date and time, 3 time of day.
int DateKindOfFormat(const QString &code)
{
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            // Elapsed-time brackets such as "[h]" are kept as letters; colours, conditions and
            // locales are dropped. An unclosed bracket ends the scan.
            const qsizetype close = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" ||
                inner == u"s" || inner == u"ss")
                plain += inner;
            i = close < 0 ? code.size() : close;
        } else if (!quoted)
            plain += c.toLower();
    }
    // Only the first section decides. The cut comes after the scan, so a ";" inside quotes has
    // already gone and does not split the code.
    plain = plain.section(u';', 0, 0);
    // "General" and the exponent of "0.00E+00" hold the letters g and e, which would otherwise be
    // taken for date letters below.
    plain.remove(QStringLiteral("general"));
    plain.remove(QRegularExpression(QStringLiteral("e[+-]")));
    const bool date = plain.contains(u'y') || plain.contains(u'd') || plain.contains(u'e') ||
                      plain.contains(u'g');
    // "m" is left out of both tests as it can be month or minute: "mm:ss" is a time through its
    // "s", "m/d" a date through its "d".
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date)
        return time ? 2 : 1;
    if (time)
        return 3;
    return plain.contains(u'm') ? 1 : 0; // "mm" alone is a month
}

// Gives the same codes as DateKindOfFormat, for ids that the styles part does not define itself:
// 14 gives 1, 22 gives 2, 45 gives 3. An id outside the listed ranges is no date.
int BuiltInDateKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 54) || id == 57 || id == 58)
        return 1;
    if (id == 22)
        return 2;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return 3;
    return 0;
}

// The date kind of each cell style (index of cellXfs).
std::vector<int> ReadStyleDateKinds(const QByteArray &data, const QString &fileName)
{
    std::vector<int> kinds;
    if (data.isEmpty())
        return kinds;
    QHash<int, int> custom;
    QXmlStreamReader xml(data);
    // xf elements also stand in other lists of the styles part. Counting those would shift the
    // index by which cells name their style.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (xml.name() == u"numFmt")
                custom.insert(
                    attrs.value(QLatin1StringView("numFmtId")).toInt(),
                    DateKindOfFormat(attrs.value(QLatin1StringView("formatCode")).toString()));
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = attrs.value(QLatin1StringView("numFmtId")).toInt();
                // A format defined in the book wins over the built-in meaning of its id. The
                // lookup happens as the xf is met, so it relies on the numFmt elements coming
                // first in the part.
                kinds.push_back(custom.contains(id) ? custom.value(id) : BuiltInDateKind(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    CheckXml(xml, fileName);
    return kinds;
}

// "BC12" as column 55 and row 12 (1-based); false when it is no reference.
bool ParseCellRef(QStringView ref, int &col, int &row)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Base 26 with A as 1: for "BC", B gives 2 and C gives 2 * 26 + 3 = 55. Testing the limit
        // at each letter also keeps a long run of letters from overflowing.
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // Refuses "12" (no letters), "AB" (no row) and "A1048577" (past the last row). col and row are
    // written only on success, so the caller's defaults survive a refusal.
    if (i == 0 || !ok || r < 1 || r > 1048576)
        return false;
    col = c;
    row = r;
    return true;
}

struct TSheetContext
{
    QStringList Strings;
    std::vector<int> DateKinds;
};

QString CellValueText(const QString &type, const QString &value, int style,
                      const TSheetContext &ctx)
{
    if (type == u"s") {
        bool ok = false;
        const int i = value.toInt(&ok);
        // An index outside the list gives an empty text, which VisitWorksheet then leaves out.
        return ok && i >= 0 && i < ctx.Strings.size() ? ctx.Strings[i] : QString();
    }
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"str" || type == u"e" || type == u"inlineStr" || type == u"d")
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // An empty value also ends here, so a cell with a style but no content yields no text.
    if (!ok)
        return value;
    // A cell without a style (-1), or with one past the end of the list, is shown as a plain
    // number.
    const int kind = style >= 0 && size_t(style) < ctx.DateKinds.size() ? ctx.DateKinds[style] : 0;
    if (kind == 0 || number < 0)
        return BookNumberText(number);
    // Kinds 2 and 3 both ask for the time; only a pure date goes without it.
    return BookDateText(number, kind >= 2);
}

// Every cell of the sheet with a text, in the order stored, to Cell (row, column, text; 1-based).
void VisitWorksheet(const QByteArray &data, const TSheetContext &ctx, const QString &fileName,
                    const TImportProgress &progress,
                    const std::function<void(int, int, const QString &)> &cell)
{
    QXmlStreamReader xml(data);
    int row = 0;
    int col = 0;
    const qint64 total = data.size();
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const int r = xml.attributes().value(QLatin1StringView("r")).toInt();
            // Row numbers only grow. After row 4, a row without "r" is 5, one with r="9" is 9, and
            // one with r="3" is taken as 5.
            row = r > row ? r : row + 1;
            col = 0;
            // Asked only at row numbers divisible by 1024, to keep the cost low. A false answer
            // ends the import by exception.
            if (progress && (row & 1023) == 0 && !progress(xml.characterOffset(), total))
                throw EImportAborted(QStringLiteral("取り込みを中断しました。"));
        } else if (xml.name() == u"c") {
            const auto attrs = xml.attributes();
            int c = col + 1;
            int r = std::max(row, 1);
            // A cell's own reference overrides both defaults, even the row number of the enclosing
            // row. Without one the cell follows its left neighbour: after "B3" comes column 3.
            if (attrs.hasAttribute(QLatin1StringView("r")) &&
                !ParseCellRef(attrs.value(QLatin1StringView("r")), c, r))
                throw EImportFile(
                    BookError(fileName, QStringLiteral("セルの位置が正しくありません。")));
            col = c;
            const QString type = attrs.value(QLatin1StringView("t")).toString();
            const int style = attrs.hasAttribute(QLatin1StringView("s"))
                                  ? attrs.value(QLatin1StringView("s")).toInt()
                                  : -1;
            QString value;
            // Reads up to the end of the cell. A formula element is skipped whole, so the text
            // comes from the result stored beside it.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"is")
                    value = ReadRichText(xml);
                else if (xml.isStartElement())
                    xml.skipCurrentElement();
                else if (xml.isEndElement() && xml.name() == u"c")
                    break;
            }
            const QString text = CellValueText(type, value, style, ctx);
            if (!text.isEmpty())
                cell(r, c, text);
        }
    }
    // Cells before an error have already been handed over, so what the callback gathered must be
    // dropped when this throws.
    CheckXml(xml, fileName);
}

TImportTable ReadWorksheet(const QByteArray &data, const TSheetContext &ctx,
                           const QString &fileName, const TImportProgress &progress)
{
    TImportTable table;
    VisitWorksheet(data, ctx, fileName, progress, [&](int r, int c, const QString &text) {
        // Rows only grow, so cells may come in any order, and a later cell at the same place
        // replaces the earlier. With C2 alone there are two rows: an empty list and one of three
        // texts; Cols is 3. Rows are not padded to Cols.
        if (size_t(r) > table.Rows.size())
            table.Rows.resize(size_t(r));
        QStringList &cells = table.Rows[size_t(r - 1)];
        while (cells.size() < c)
            cells << QString();
        cells[c - 1] = text;
        table.Cols = std::max(table.Cols, c);
    });
    return table;
}

// The parts a sheet is read from.
struct TSheetParts
{
    QByteArray Sheet;
    TSheetContext Context;
};

TSheetParts ReadSheetParts(const QString &fileName, int index)
{
    const TWorkbook book = ReadWorkbook(fileName);
    if (index < 0 || size_t(index) >= book.Sheets.size())
        throw EImportFile(BookError(fileName, QStringLiteral("シートが見つかりません。")));
    const QString part = book.Sheets[size_t(index)].Part;
    // Fetches all three parts in one pass. Strings and styles are parsed here, before the sheet,
    // because CellValueText looks up both.
    const TParts parts = ReadParts(fileName, [&](const QString &name) {
        return name == part || name == book.SharedStrings || name == book.Styles;
    });
    const auto sheet = parts.find(part);
    if (part.isEmpty() || sheet == parts.end())
        throw EImportFile(BookError(fileName, QStringLiteral("シートの内容が見つかりません。")));
    TSheetParts read;
    read.Sheet = *sheet;
    // Missing strings or styles are no error: a sheet may hold only numbers or inline texts.
    if (!book.SharedStrings.isEmpty() && parts.contains(book.SharedStrings))
        read.Context.Strings = ReadSharedStrings(parts.value(book.SharedStrings), fileName);
    if (!book.Styles.isEmpty() && parts.contains(book.Styles))
        read.Context.DateKinds = ReadStyleDateKinds(parts.value(book.Styles), fileName);
    return read;
}

} // namespace

QStringList XlsxSheetNames(const QString &fileName)
{
    QStringList names;
    // A name's position is the index for XlsxSheet and XlsxSheetCells. The loop binds directly to
    // a member of the temporary workbook, which keeps it alive until the loop ends.
    for (const TBookSheet &sheet : ReadWorkbook(fileName).Sheets)
        names << sheet.Name;
    return names;
}

TImportTable XlsxSheet(const QString &fileName, int index, const TImportProgress &progress)
{
    const TSheetParts read = ReadSheetParts(fileName, index);
    return ReadWorksheet(read.Sheet, read.Context, fileName, progress);
}

// Holds only cells with a text, under row and then column, both from 1; gaps take no entries,
// unlike in XlsxSheet. The empty progress means that this read cannot be interrupted.
TBookCells XlsxSheetCells(const QString &fileName, int index)
{
    const TSheetParts read = ReadSheetParts(fileName, index);
    TBookCells cells;
    VisitWorksheet(read.Sheet, read.Context, fileName, {},
                   [&](int r, int c, const QString &text) { cells[r][c] = text; });
    return cells;
}

} // namespace zq::detail
