#include "database/TableFileCore.h"

#include "database/MyDb.h"
#include "database/MyQry.h"
#include "database/WorkTableFiles.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"

#include <QDir>
#include <QFileInfo>

namespace zq {

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    return true;
}

QString FileInFolder(const QString &folder, const QString &name)
{
    if (!IsPlainFileName(name))
        throw EZQError(QStringLiteral("ファイル名\"%1\"は使えません。").arg(name));
    const QString path = SetTrailingDelimiter(folder, true) + name;
    if (QFileInfo(path).isSymLink())
        throw EZQError(QStringLiteral("ファイル名\"%1\"は使えません。").arg(name));
    return path;
}

TTableFilePath::TTableFilePath(const QString &fileName)
{
    QString path = fileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    Folder = path.left(slash + 1);
    Prefix = path.mid(slash + 1);
    const qsizetype dot = Prefix.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        Prefix.truncate(dot);
}

namespace tablefile {

void DeleteAllRows(TMyTbl &table)
{
    TMyQry q(table.Database());
    q.GetSQL() << QStringLiteral("Delete from ") + CheckedTableName(table.TableName());
    q.ExecSQL();
}

void AsImportError(const QString &tableName, const std::function<void()> &read)
{
    try {
        read();
    } catch (...) {
        throw ETableImportError(tableName);
    }
}

void ReplaceRows(TMyTbl &table, const QString &tableName, const std::function<void()> &fill)
{
    AsImportError(tableName, [&] {
        try {
            TMyTransaction tx(*table.Database());
            DeleteAllRows(table);
            fill();
            tx.Commit();
        } catch (...) {
            if (table.State() == TTableState::Insert || table.State() == TTableState::Edit)
                table.Cancel();
            throw;
        }
        if (table.Active())
            table.First(); // the cursor read ahead before the rows were replaced
    });
}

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

void ReadCsvRecord(TTXTFile &file, QString &record)
{
    file.ReadLine(record);
    QString next;
    while (TCSVList::IsOpenRecord(record) && !file.Eof()) {
        file.ReadLine(next);
        record += QStringLiteral("\r\n") + next;
    }
}

QString CsvLineText(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SplitPadded(const QString &line, int fieldCount, TCSVList &out)
{
    out.clear();
    out.SetFieldIndex(0);
    out.SetCSVText(line + QString(fieldCount + 1, QLatin1Char(',')));
}

QString ReadSideFile(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    return LoadTextFile(FileInFolder(folder, name));
}

bool LoadDataFile(const QString &folder, const QString &name, TObjectContainer &container, int kind)
{
    container.ClearContent();
    if (name.isEmpty())
        return false;
    QFile f(FileInFolder(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(f.fileName()));
    container.LoadFromStreamEx(f.readAll(), kind);
    return true;
}

void TCsvRowReader::ReadBool(const char *name)
{
    m_t.SetSmallint(F(name), StrToIntSafe(Next()) == 1 ? 1 : 0);
}

void TCsvRowReader::Zero(std::initializer_list<const char *> names)
{
    for (const char *n : names)
        Put(n, QString());
}

void TCsvRowReader::SetOldFlags(const char *host, const QString &old,
                                std::initializer_list<TOldFlag> flags)
{
    const QString text = QString(old + QString(32, QLatin1Char('0'))).left(32);
    m_t.SetString(F(host), QString());
    for (const TOldFlag &f : flags)
        m_t.SetFlag(f.Flag, StrToIntSafe(text.mid(f.Position - 1, 1)) == f.Value ? 1 : 0);
}

void WriteSideFile(const QString &folder, const QString &name, const QString &text)
{
    QDir().mkpath(folder);
    SaveTextFile(SetTrailingDelimiter(folder, true) + name, text);
}

TCsvWriter::TCsvWriter(const QString &fileName)
    : m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("ファイル\"%1\"を作成できません。").arg(fileName));
}

void TCsvWriter::Write(const TCSVList &fields)
{
    const QByteArray bytes = Cp932EncodeOutput(fields.GetCSVText(), m_file.fileName()) + "\r\n";
    if (m_file.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(m_file.fileName()));
}

void TCsvWriter::Close()
{
    if (!m_file.isOpen())
        return;
    const bool ok = m_file.flush();
    m_file.close();
    if (!ok)
        throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(m_file.fileName()));
}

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

void SetFieldText(TMyTbl &table, int index, const QString &text)
{
    switch (table.Fields()[size_t(index)].DataType) {
    case ftSmallint:
        table.SetSmallint(index, qint16(StrToIntSafe(text)));
        break;
    case ftInteger:
        table.SetInteger(index, StrToIntSafe(text));
        break;
    case ftFloat:
        table.SetFloat(index, StrToFloatSafe(text));
        break;
    default:
        table.SetString(index, text);
        break;
    }
}

bool IsExportedField(TMyTbl &table, int index)
{
    const TMyFldItem &f = table.Fields()[size_t(index)];
    return f.DataType != ftUnknown && f.Name != QLatin1String("DELCOUNT");
}

bool IsDeletedRow(TMyTbl &table, int delCountField)
{
    return delCountField >= 0 && table.GetInteger(delCountField) != 0;
}

void ExportXmlRows(TMyTbl &table, bool liveOnly, const QString &fileName,
                   const std::function<QString(int)> &blob)
{
    const int delCount = liveOnly ? table.IndexOfField(QStringLiteral("DELCOUNT")) : -1;
    std::vector<int> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (IsExportedField(table, i))
            fields.push_back(i);
    TXMLTag doc;
    TXMLNode *root = doc.NewDocument();
    for (table.First(); !table.Eof(); table.Next()) {
        if (IsDeletedRow(table, delCount))
            continue;
        TXMLNode *row = doc.AddNode(root, {QStringLiteral("DATA")});
        for (int i : fields) {
            const TMyFldItem &f = table.Fields()[size_t(i)];
            QString text;
            if (f.DataType == ftBlob)
                text = blob ? blob(i) : QString();
            else if (f.DataType == ftSmallint && f.Name.endsWith(QLatin1String("KOJO")))
                text = table.GetInteger(i) != 0 ? QStringLiteral("1")
                                                : QStringLiteral("0"); // Boolean-coded
            else
                text = FieldText(table, i);
            doc.AddString(row, text, f.Name);
        }
    }
    doc.SaveXMLFile(fileName);
}

} // namespace tablefile
} // namespace zq
