/*
 * Moves the unit-quantity master between its database table and a password-protected archive.
 * Export writes the rows as CP932 CSV lines into a temporary folder and packs that folder; import
 * extracts an archive and stores the CSV rows it finds under newly assigned numbers. Imported rows
 * form a tree by level, and a row's parent is the latest row one level up, so the order of the
 * lines carries the structure. All files of an import share one transaction, and an error or a
 * refused overwrite leaves before the commit.
 */
#include "revisions/TanImp.h"

#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/TextFile.h"
#include "foundation/TextScrambler.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <set>

namespace zq {

namespace {

// The values are the field positions passed to the table's getters and setters, so their order
// follows the table and not the columns of an imported CSV line.
enum TTamField { fNo, fLevel, fParent, fOrder, fSystem, fSupply, fCode, fName };
constexpr int kMaxLevel = 10;
const QString kExportName = QStringLiteral("単位数量検索.CSV");

// The temporary folder of one transfer, removed with its contents afterwards.
QTemporaryDir TempFolder()
{
    // Qt replaces the X's with random characters, which gives each transfer a folder of its own.
    QTemporaryDir dir(GetWorkFolder() + QStringLiteral("_ZQTMPTANIMP_XXXXXX"));
    if (!dir.isValid())
        throw EFileError(QStringLiteral("一時フォルダを作成出来ませんでした。"));
    return dir;
}

qint32 FirstNumber(TMyDb &db, const QString &sql, const QVariantList &binds)
{
    const TSqlResult r = db.Run(sql, binds);
    // MAX over an empty table still returns one row, holding NULL. It counts as 0 here, so the
    // first number given out is 1.
    if (r.Rows.empty() || r.Rows.front().empty() || r.Rows.front().front().isNull())
        return 0;
    return r.Rows.front().front().toInt();
}

// Deletes an item and everything below it, children first.
void DeleteSubtree(TMyDb &db, const QString &table, qint32 no, std::set<qint32> &seen)
{
    if (!seen.insert(no).second)
        return; // a damaged master whose parents run in a circle
    const TSqlResult children =
        db.Run(QStringLiteral("SELECT TANREFNO FROM %1 WHERE PARENTNO = ?").arg(table), {no});
    for (const auto &row : children.Rows)
        DeleteSubtree(db, table, row.at(0).toInt(), seen);
    // The table name goes in through arg because a bind can stand only for a value.
    db.Run(QStringLiteral("DELETE FROM %1 WHERE TANREFNO = ?").arg(table), {no});
}

} // namespace

QString ArchiveResultText(int code, const QString &defaultText)
{
    switch (code) {
    case 112:
    case 32773:
        return QStringLiteral("ディスクの空きが足りません。");
    case 32774:
        return QStringLiteral("上書きしようとしているファイルがリードオンリーです。");
    case 32775:
        return QStringLiteral("ユーザーによって処理がスキップされました。");
    case 32780:
        return QStringLiteral("格納ファイルのチェックサムが合っていません。");
    case 32781:
        return QStringLiteral("ファイルを開けませんでした。");
    case 32783:
        return QStringLiteral("ファイルは展開先に存在していません。");
    case 32784:
        return QStringLiteral("ファイルは既に存在しています。");
    case 32787:
        return QStringLiteral("書き込みエラーが発生しました。");
    default:
        break;
    }
    // A code without a text of its own is shown as at least four hex digits: 32782 gives "(800e)".
    const QString head =
        defaultText.trimmed().isEmpty() ? QStringLiteral("異常が発生しました。") : defaultText;
    return head + QStringLiteral("(%1)").arg(code, 4, 16, QLatin1Char('0'));
}

// Gives the unit for progress counts, so that sizes from 1000 to 999999999 come to between 100 and
// 999 steps. A size of 25000 passes the limit 10000 once, so the step is 100 and the total 250.
qint64 ProgressStep(qint64 size)
{
    if (size < 1000)
        return 1;
    if (size > 999999999)
        return 10000000;
    qint64 step = 10;
    for (qint64 limit = 10000; size >= limit; limit *= 10)
        step *= 10;
    return step;
}

TTanImp::TTanImp(TMyDb &db)
    : m_db(db)
{
}

void TTanImp::ExportMaster(const QString &fileName)
{
    const QTemporaryDir dir = TempFolder();
    {
        // The CSV file is closed at the end of this block, before the archiver reads the folder.
        TTblTAM table(&m_db);
        table.Open();
        table.SelectIndex(0);
        const qint64 total = table.RecordCount();
        QFile file(dir.filePath(kExportName));
        if (!file.open(QIODevice::WriteOnly))
            throw EFileError(
                QStringLiteral("ファイル「%1」を作成出来ませんでした。").arg(kExportName));
        qint64 done = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            table.ReadRecord();
            TCSVList csv;
            csv.SetAlwaysQuote(true);
            csv << QString::number(table.GetInteger(fNo))
                << QString::number(table.GetSmallint(fLevel))
                << QString::number(table.GetInteger(fParent))
                << QString::number(table.GetInteger(fOrder))
                << QString::number(table.GetSmallint(fSystem))
                << QString::number(table.GetSmallint(fSupply)) << table.GetString(fCode)
                << table.GetString(fName);
            const QByteArray line = Cp932Encode(csv.GetCSVText()) + "\r\n";
            if (file.write(line) != line.size())
                throw EFileError(
                    QStringLiteral("ファイル「%1」に書き込めませんでした。").arg(kExportName));
            if (Progress)
                Progress(++done, total);
        }
        table.Close();
        // Written lines can still sit in Qt's buffer, so a full disk may show only here.
        if (!file.flush())
            throw EFileError(
                QStringLiteral("ファイル「%1」に書き込めませんでした。").arg(kExportName));
    }
    // The archive is written beside the target and renamed over it when complete, so a
    // failure keeps the file that was there.
    TArchiver archiver;
    // ImportMaster takes its password from the same function; packing and extracting have to agree
    // on it.
    archiver.Password = UnitQuantityFilePassword();
    const int code = archiver.Pack(dir.path(), fileName);
    if (code != kArcOk)
        throw EZQError(
            ArchiverResultText(code, QStringLiteral("エクスポートファイルに異常が発生しました。")));
}

void TTanImp::ImportMaster(const QString &fileName)
{
    const QTemporaryDir dir = TempFolder();
    TArchiver archiver;
    archiver.Password = UnitQuantityFilePassword();
    const int code = archiver.Extract(fileName, dir.path());
    if (code != kArcOk)
        throw EZQError(ArchiveResultText(
            code, QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。")));
    QStringList files;
    // Qt matches these name filters without regard to case, so a ".CSV" file is found too.
    for (QDirIterator it(dir.path(), {QStringLiteral("*.csv")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    if (files.isEmpty())
        throw EZQError(ArchiveResultText(kArcNotFound, QString()));
    // The iterator promises no order, and the order of the files decides which numbers their rows
    // get.
    files.sort();
    TMyTransaction tx(m_db);
    m_number = m_parent = 0;
    int rows = 0;
    for (const QString &path : files)
        rows += ImportFile(path);
    // A file of some other kind has no line of the seven fields: it must not end as a success.
    if (rows == 0)
        throw EZQError(QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。"));
    tx.Commit();
}

int TTanImp::ImportFile(const QString &path)
{
    TTblTAM table(&m_db);
    table.Open();
    table.SelectIndex(0);
    const QString name = table.TableName();
    // Each slot holds the number and parent of the latest row of that level, with 0 for none yet.
    // The slots start empty for each file, so the first row taken from a file has to be of level
    // 1.
    std::array<std::pair<qint32, qint32>, kMaxLevel + 1> levels{};
    TTXTFile file(path, QIODevice::ReadOnly);
    const qint64 size = QFileInfo(path).size();
    const qint64 step = ProgressStep(size);
    int lineNo = 0, rows = 0;
    QString line;
    while (!file.Eof()) {
        file.ReadLine(line);
        // Counted before lines are skipped, so the error message gives the line's true place in
        // the file.
        ++lineNo;
        TCSVList csv;
        csv.SetCSVText(line);
        // Lines with another number of fields are passed over silently. The first field is not
        // read, because numbers are assigned anew below.
        if (csv.size() != 7)
            continue;
        const qint32 level = StrToIntSafe(csv[1]);
        // A row needs its parent above it: one before any item would take a number in use.
        if (level < 1 || level > kMaxLevel || (level > 1 && levels[size_t(level - 1)].first == 0))
            throw EZQError(QStringLiteral("%1 の %2 行目の階層「%3」は処理出来ません。")
                               .arg(QFileInfo(path).fileName())
                               .arg(lineNo)
                               .arg(csv[1]));
        const qint32 order = StrToIntSafe(csv[2]);
        const qint16 system = qint16(StrToIntSafe(csv[3]));
        const qint16 supply = qint16(StrToIntSafe(csv[4]));
        if (level == 1) {
            // An item counts as already present when its order, SYSTEMKUBN and SUPPLYKUBN agree at
            // level 1; code and name are not compared.
            const TSqlResult same = m_db.Run(
                QStringLiteral("SELECT TANREFNO FROM %1 WHERE TANREFLEVEL = ? AND TANREFORDER = ? "
                               "AND SYSTEMKUBN = ? AND SUPPLYKUBN = ?")
                    .arg(name),
                {qint16(level), order, system, supply});
            if (!same.Rows.empty()) {
                // Any answer but Yes ends the whole import before its commit, including the rows
                // of files already read.
                if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                                    QStringLiteral("指定された代価表は既に存在します。\r\n"
                                                   "上書きしてもよろしいですか？"),
                                    MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                    throw EZQError(QStringLiteral("インポート処理を中断しました。"));
                std::set<qint32> seen;
                for (const auto &row : same.Rows)
                    DeleteSubtree(m_db, name, row.at(0).toInt(), seen);
            }
            // Read after the deletion, so the numbers of deleted rows no longer count. With 120 as
            // the highest number left, this item gets 121 and the rows below it count on from
            // there without another query.
            m_number =
                FirstNumber(m_db, QStringLiteral("SELECT MAX(TANREFNO) FROM %1").arg(name), {}) + 1;
            // The parent of a level 1 item is not in the file: it is the lowest-numbered level 0
            // row with the same SYSTEMKUBN.
            const TSqlResult root = m_db.Run(
                QStringLiteral("SELECT TANREFNO FROM %1 WHERE TANREFLEVEL = 0 AND SYSTEMKUBN = ? "
                               "ORDER BY TANREFNO")
                    .arg(name),
                {system});
            if (!root.Rows.empty())
                m_parent = root.Rows.front().at(0).toInt();
        } else {
            // Rows of levels 1, 2, 3, 2 that start at 121 get the numbers 121 to 124; the third
            // hangs below 122 and the fourth below 121 again.
            ++m_number;
            m_parent = levels[size_t(level - 1)].first;
        }
        levels[size_t(level)] = {m_number, m_parent};
        table.Append();
        table.SetInteger(fNo, m_number);
        table.SetSmallint(fLevel, qint16(level));
        table.SetInteger(fParent, m_parent);
        table.SetInteger(fOrder, order);
        table.SetSmallint(fSystem, system);
        table.SetSmallint(fSupply, supply);
        table.SetString(fCode, csv[5]);
        table.SetString(fName, csv[6]);
        table.Post();
        ++rows;
        // Progress follows the position in the file rather than the rows, and both figures are
        // divided by the same step so that they can be compared.
        if (Progress)
            Progress(file.File().pos() / step, size / step);
    }
    table.Close();
    return rows;
}

} // namespace zq
