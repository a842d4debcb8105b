/*
 * Connects to the register database, declares its table, copies rows between the table and
 * TSCIItem, and makes and reads link file names. Login runs ReadSettings before Connect, which
 * uses the members that ReadSettings filled. Searches walk the whole table and compare upper-cased
 * text, while the sorts compare CP932 bytes. A link file name begins with a prefix made of the
 * row's other columns, so the typed name is found again by rebuilding that prefix.
 */
#include "handover/register/SCIRegister.h"

#include "database/DbAlias.h"
#include "foundation/Cp932.h"
#include "foundation/ErrorLog.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"

#include <QDate>
#include <QDir>
#include <QLoggingCategory>
#include <QTime>

#include <algorithm>
#include <tuple>

namespace zq {

namespace {

Q_LOGGING_CATEGORY(lcRegister, "zq.register")

// The register file when the INI names no database of its own.
const QString kDefaultRegisterFile = QStringLiteral("tSuryoCnvinfo.db");
const QString kDefaultRegisterAlias = QStringLiteral("ZOVK");

// Texts compare by their CP932 bytes, as the register's other users sort them.
QByteArray Key(const QString &text)
{
    return Cp932Encode(text);
}

// Newest first: the stamp compared the other way round.
struct TDescending
{
    QByteArray Bytes;
    // With the sides swapped the later stamp counts as the smaller: "20240305143000" sorts before
    // "20240301090000". Byte order equals time order because the stamp runs from year to second in
    // fixed widths.
    bool operator<(const TDescending &other) const { return other.Bytes < Bytes; }
};

TDescending Newest(const TSCIItem &item)
{
    return {Key(item.SaveDate)};
}

} // namespace

// ---------------------------------------------------------------- the connection

bool TDbZOVK::ReadSettings(const QString &iniFileName, const QString &linkFolder)
{
    const TIniFile ini(iniFileName.isEmpty() ? GetIniFileName(GetSystemID()) : iniFileName);
    const auto read = [&ini](const char *key) {
        return ini.ReadString(kRegisterSection, QString::fromLatin1(key), QString());
    };
    const QString templ = read("DBProviderName");
    const QString server = read("DBServerName");
    const QString alias = read("DBAliasName");
    m_owner = read("DBOwnerName");
    m_user = read("DBUserName");
    // An old INI may still hold the password in the clear: it is used, never shown or logged,
    // and the administrator is told once to move it.
    m_password = read("DBPassword");
    m_plainPassword = !m_password.isEmpty();
    if (m_plainPassword) {
        // Static, so the warning comes once per program run, whichever TDbZOVK object reads the
        // settings.
        static bool told = false;
        if (!told)
            qCWarning(lcRegister).noquote()
                << QStringLiteral("[%1] の DBPassword にパスワードが平文で保存されています。"
                                  "サーバーのパスワードファイルへ移し、INI から削除してください。")
                       .arg(kRegisterSection);
        told = true;
    }
    // The password never enters the connection name.
    m_connectionName = ExpandDatabaseName(templ, server, alias, QString());
    // The SQLite file is opened by its alias, so the alias must be in the session before Connect
    // uses the name.
    if (m_connectionName.isEmpty()) {
        TDbAlias file;
        file.Name = kDefaultRegisterAlias;
        file.Type = kDriverSQLite;
        file.Path = linkFolder.isEmpty() ? FolderOrMyDocuments(QString()) : linkFolder;
        file.Database = kDefaultRegisterFile;
        AddSessionAlias(file);
        m_connectionName = file.Name;
    }
    return true;
}

bool TDbZOVK::Connect()
{
    return TMyDb::Connect(m_connectionName, m_owner, m_user, m_password, false);
}

bool TDbZOVK::Login(const QString &linkFolder)
{
    // Only EZQError is shown here; other exceptions pass to the caller. The result is asked of the
    // connection itself, not taken from Connect's return value.
    try {
        ReadSettings(QString(), linkFolder);
        Connect();
    } catch (const EZQError &) {
        ShowError(CurrentErrorText());
    }
    return Connected();
}

// ---------------------------------------------------------------- the table

void TTblSCI::DeclareTable()
{
    DeclareName(QStringLiteral("tSuryoCnvinfo"));
    // The order must match the sci enum, whose values serve as column numbers. The name prefix can
    // take 1 + 32 + 50 + 14 = 97 of the 165 in vFileName, which leaves 68 for the typed name.
    const std::pair<const char *, qint32> columns[] = {
        {"cDataType", 1},  {"vSekNo", 32}, {"vUserId", 50}, {"vFileName", 165},
        {"cSaveDate", 14}, {"cUKbn", 1},   {"cNymd", 8},    {"cUymd", 8}};
    for (const auto &[name, width] : columns)
        AddField(QString::fromLatin1(name), ftString, width, 1, 0);
    ClearIndexes();
    // FindKey in TZOVKRegister::FindRow passes its five values in this column order. The key does
    // not make vFileName unique by itself, so a search by file name can return several rows.
    AddIndex(QStringLiteral("PK_tSuryoCnvinfo"),
             {QStringLiteral("cDataType"), QStringLiteral("vSekNo"), QStringLiteral("vUserId"),
              QStringLiteral("vFileName"), QStringLiteral("cSaveDate")},
             ixPrimary | ixUnique);
}

void OpenRegisterTable(TTblSCI &table)
{
    if (table.IndexInDatabase() < 0)
        table.CreateTable();
    table.Open();
}

void ReadSCIItem(TTblSCI &t, TSCIItem &item)
{
    // Filled by position: the getters must follow the field order of TSCIItem, and since all
    // fields are QString a swapped pair would still compile.
    item = {t.GetString(TTblSCI::sciDataType), t.GetString(TTblSCI::sciSekNo),
            t.GetString(TTblSCI::sciUserId),   t.GetString(TTblSCI::sciFileName),
            t.GetString(TTblSCI::sciSaveDate), t.GetString(TTblSCI::sciUKbn),
            t.GetString(TTblSCI::sciNymd),     t.GetString(TTblSCI::sciUymd)};
}

void WriteSCIItem(TTblSCI &t, const TSCIItem &item, bool isNew, const QString &today)
{
    t.SetString(TTblSCI::sciDataType, item.DataType);
    t.SetString(TTblSCI::sciSekNo, item.SekNo);
    t.SetString(TTblSCI::sciUserId, item.UserId);
    t.SetString(TTblSCI::sciFileName, item.FileName);
    t.SetString(TTblSCI::sciSaveDate, item.SaveDate);
    t.SetString(TTblSCI::sciUKbn, item.UKbn);
    // With today "20240305", an edited row registered on "20240101" keeps that date and only its
    // update date becomes "20240305"; a new row gets "20240305" in both.
    t.SetString(TTblSCI::sciNymd, isNew || item.Nymd.isEmpty() ? today : item.Nymd);
    t.SetString(TTblSCI::sciUymd, today);
}

QString FoldRegisterCase(const QString &text)
{
    return text.toUpper();
}

// Every row of the table matched in this program, not by the engine's Upper: SQLite folds
// only ASCII letters, PostgreSQL by its locale.
template <class F> static std::vector<TSCIItem> MatchingRows(TTblSCI &t, F matches)
{
    std::vector<TSCIItem> rows;
    t.SelectIndex(0);
    // The walk leaves the cursor past the last row, so a caller that wants to change a match must
    // position the table again.
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        TSCIItem item;
        ReadSCIItem(t, item);
        if (matches(item))
            rows.push_back(item);
    }
    return rows;
}

std::vector<TSCIItem> FindSCIRows(TTblSCI &table, const QString &dataType, const QString &fileName,
                                  const QString &userId, const QString &sekNo)
{
    const QString file = FoldRegisterCase(fileName), user = FoldRegisterCase(userId),
                  design = FoldRegisterCase(sekNo);
    return MatchingRows(table, [&](const TSCIItem &i) {
        // The data type must match exactly, the other three without regard to case. The save stamp
        // is not compared.
        return i.DataType == dataType && FoldRegisterCase(i.FileName) == file &&
               FoldRegisterCase(i.UserId) == user && FoldRegisterCase(i.SekNo) == design;
    });
}

std::vector<TSCIItem> FindSCIFileRows(TTblSCI &table, const QString &fileName)
{
    const QString file = FoldRegisterCase(fileName);
    return MatchingRows(table,
                        [&](const TSCIItem &i) { return FoldRegisterCase(i.FileName) == file; });
}

// ---------------------------------------------------------------- the list

TSCIItem *TSCIList::NewItem(bool append)
{
    // Without append the row goes in at m_insertAt, held within the list's size. Each item has its
    // own allocation, so the returned pointer survives later inserts and sorts, until Clear.
    const size_t at = append ? m_items.size() : std::min(m_insertAt, m_items.size());
    return m_items.insert(m_items.begin() + qsizetype(at), std::make_unique<TSCIItem>())->get();
}

template <class K> static void SortItems(std::vector<std::unique_ptr<TSCIItem>> &items, K key)
{
    // Rows with equal keys keep their order. The key is built anew for both sides of each
    // comparison.
    std::stable_sort(items.begin(), items.end(),
                     [&key](const auto &a, const auto &b) { return key(*a) < key(*b); });
}

void TSCIList::SortBySekNo()
{
    SortItems(m_items, [](const TSCIItem &i) {
        // The tuple compares from left to right and owns its byte arrays, so no element refers to
        // a temporary.
        return std::tuple(Key(i.SekNo), Key(i.UserId), Newest(i), Key(i.FileName));
    });
}

void TSCIList::SortByUserId()
{
    SortItems(m_items, [](const TSCIItem &i) {
        return std::tuple(Key(i.UserId), Key(i.SekNo), Newest(i), Key(i.FileName));
    });
}

void TSCIList::SortBySaveName()
{
    SortItems(m_items, [](const TSCIItem &i) {
        // Sorts by the typed part that the user sees; the whole file name would sort by data type
        // and design number first.
        return std::tuple(Key(LinkSaveName(i)), Key(i.SekNo), Key(i.UserId), Newest(i));
    });
}

void TSCIList::SortBySaveDate()
{
    SortItems(m_items, [](const TSCIItem &i) {
        return std::tuple(Newest(i), Key(i.SekNo), Key(i.UserId), Key(i.FileName));
    });
}

// ---------------------------------------------------------------- link file names

QString LinkFilePrefix(const TSCIItem &item)
{
    // No separators: "1", "A01", "U1" and "20240305143000" give "1A01U120240305143000". The parts
    // cannot be split again from the text alone.
    return item.DataType + item.SekNo + item.UserId + item.SaveDate;
}

QString MakeLinkFileName(const TSCIItem &item, const QString &saveName)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    // Counts the full-width space as blank too; all_of is true for an empty text, so an empty name
    // also becomes "renkei".
    const bool empty = std::all_of(saveName.begin(), saveName.end(), blank);
    return LinkFilePrefix(item) + (empty ? QStringLiteral("renkei") : saveName);
}

QString LinkFilePath(const TSCIItem &item, const QString &folder)
{
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + item.FileName + QStringLiteral(".xml");
}

QString LinkSaveName(const TSCIItem &item)
{
    const QString prefix = LinkFilePrefix(item);
    return item.FileName.startsWith(prefix) ? item.FileName.mid(prefix.size()) : item.FileName;
}

QString LinkSaveDateText(const TSCIItem &item)
{
    const QDate date = QDate::fromString(item.SaveDate.left(8), QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return QString();
    const QTime time = QTime::fromString(item.SaveDate.mid(8, 6), QStringLiteral("HHmmss"));
    // "20240305143000" gives "2024/03/05 14:30:00". With a bad time the date and the blank after
    // it remain; a bad date has already returned an empty text.
    return date.toString(QStringLiteral("yyyy/MM/dd")) + u' ' +
           (time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString());
}

} // namespace zq
