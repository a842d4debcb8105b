#include "database/SampleMasters.h"

#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zq {

namespace {

// The field table of a physical master table name, and the suffix its name carries.
const TTableDef *DefOfTable(const QString &name, QString &suffix)
{
    // An exact master name wins over the prefix search, so a full name that happens to begin with
    // another table's base name is not split into base and suffix.
    if (const TTableDef *d = MasterTableDef(name)) {
        suffix.clear();
        return d;
    }
    for (const TTableDef *d : {&TableDefMBJ(), &TableDefMBK(), &TableDefMBT(), &TableDefMBH(),
                               &TableDefMZT(), &TableDefMSP(), &TableDefMSX()}) {
        // The rest of the file name ends up in a table name, so it has to pass as an identifier.
        if (name.startsWith(d->BaseName) && IsSafeIdentifier(name.mid(d->BaseName.size()))) {
            suffix = name.mid(d->BaseName.size());
            return d;
        }
    }
    return nullptr;
}

[[noreturn]] void Fail(const QString &file, int line, const QString &what)
{
    throw EZQError(
        QStringLiteral("マスタファイル %1 の %2 行目: %3").arg(file).arg(line).arg(what));
}

int LoadFile(TMyDb &db, const QFileInfo &info)
{
    QString suffix;
    const TTableDef *def = DefOfTable(info.completeBaseName(), suffix);
    if (!def)
        Fail(info.fileName(), 0, QStringLiteral("このテーブルはマスタにありません。"));
    TMasterTbl table(&db, *def);
    DeclareSuffixTable(table, *def, suffix);
    table.CreateTable();
    return LoadTableFile(table, info);
}

} // namespace

int LoadTableFile(TMyTbl &table, const QFileInfo &info)
{
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        Fail(info.fileName(), 0, QStringLiteral("ファイルを開けません。"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    // The error state is known only once the text has been decoded, so this test has to follow the
    // conversion.
    if (utf8.hasError())
        Fail(info.fileName(), 0, QStringLiteral("UTF-8 で書かれていません。"));

    table.Open();
    // Commit is reached only after the last line has loaded; a bad line leaves by exception before
    // it.
    TMyTransaction tx(*table.Database());
    std::vector<int> columns;
    int rows = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Tested at the start of a record only: inside an open quote, blank lines and lines
        // beginning with # are data.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A quoted field may hold line breaks: the record goes on while a quote is open.
        while (TCSVList::IsOpenRecord(line) && n + 1 < lines.size()) {
            QString next = lines.at(++n);
            if (next.endsWith(QLatin1Char('\r')))
                next.chop(1);
            line += QStringLiteral("\r\n") + next;
        }
        TCSVList csv;
        csv.SetCSVText(line);
        // An empty column list means that the header has not been read yet.
        if (columns.empty()) {
            for (const QString &name : csv) {
                const int index = table.IndexOfField(name.trimmed());
                if (index < 0)
                    Fail(info.fileName(), n + 1,
                         QStringLiteral("列 %1 はテーブルにありません。").arg(name));
                columns.push_back(index);
            }
            continue;
        }
        if (csv.size() > int(columns.size()))
            Fail(info.fileName(), n + 1, QStringLiteral("列の数が見出しと合いません。"));
        table.Append();
        for (size_t c = 0; c < columns.size(); ++c) {
            const int index = columns[c];
            const QString value = csv.value(int(c)); // trailing empty fields may be left out
            switch (table.Fields()[size_t(index)].DataType) {
            case ftSmallint:
                table.SetSmallint(index, qint16(StrToIntSafe(value)));
                break;
            case ftInteger:
                table.SetInteger(index, StrToIntSafe(value));
                break;
            case ftFloat:
                table.SetFloat(index, StrToFloatSafe(value));
                break;
            case ftBlob:
                table.SetVariant(index, QByteArray::fromBase64(value.toLatin1()));
                break;
            // Rule and style texts are tag text of several lines.
            default:
                table.SetString(
                    index, QString(value).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
                break;
            }
        }
        table.Post();
        ++rows;
    }
    tx.Commit();
    table.Close();
    return rows;
}

void CreateMasterSchema(TMyDb &db)
{
    for (const TTableDef *def : MasterTableDefs()) {
        TMasterTbl table(&db, *def);
        DeclareSuffixTable(table, *def, QString());
        table.CreateTable();
    }
}

QFileInfoList TableFiles(const QString &folder)
{
    QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    // Links are dropped so that the loaders read files of the folder itself.
    files.removeIf([](const QFileInfo &info) { return info.isSymLink(); });
    return files;
}

int LoadMasterFiles(TMyDb &db, const QString &folder)
{
    int rows = 0;
    for (const QFileInfo &info : TableFiles(folder))
        rows += LoadFile(db, info);
    return rows;
}

int LoadSampleMasters(TMyDb &db, const QString &folder)
{
    // Creating the whole schema first leaves an empty table for a master that has no file.
    CreateMasterSchema(db);
    return LoadMasterFiles(db, folder);
}

} // namespace zq
