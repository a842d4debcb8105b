#pragma once
// The hand-over register: a table of one row per link file that users export into a shared
// folder, in a database of its own named by the installation INI (an SQLite file in the link
// folder when the INI names none), and the naming rules of the link files. The register is a
// shared folder: every user lists, imports and deletes every user's files.
#include "database/MyDb.h"
#include "database/MyTbl.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

inline const QString kRegisterSection = QStringLiteral("DBSetting(ZOVK)");

// The connection to the register database.
class TDbZOVK : public TMyDb
{
public:
    TDbZOVK() = default;

    // Reads the settings and connects (an SQLite register in LinkFolder when the INI names no
    // database); a failure is shown and false returned, the connection then stays closed.
    bool Login(const QString &linkFolder);
    // Fills the connection name, schema owner, user name and password from the INI file (the
    // program's own when empty); LinkFolder holds the SQLite register when the INI names no
    // database. Always true.
    bool ReadSettings(const QString &iniFileName = QString(),
                      const QString &linkFolder = QString());
    bool Connect();
    void Disconnect() { Close(); }

    const QString &ConnectionName() const { return m_connectionName; }
    const QString &SchemaOwner() const { return m_owner; }
    const QString &UserName() const { return m_user; }
    // True when the password came as a plain INI value (used, never shown or logged).
    bool PlainPassword() const { return m_plainPassword; }

private:
    QString m_connectionName, m_owner, m_user, m_password;
    bool m_plainPassword = false;
};

// The register table tSuryoCnvinfo.
class TTblSCI : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;
    enum { sciDataType, sciSekNo, sciUserId, sciFileName, sciSaveDate, sciUKbn, sciNymd, sciUymd };

protected:
    void DeclareTable() override;
};

// Opens the register table, created with its key when the database has none yet.
void OpenRegisterTable(TTblSCI &table);

// One register row, its columns in table order.
struct TSCIItem
{
    QString DataType, SekNo, UserId, FileName, SaveDate, UKbn, Nymd, Uymd;
};

// The register rows of a listing, with the list's four sorts.
class TSCIList
{
public:
    TSCIItem *NewItem(bool append);
    int Count() const { return int(m_items.size()); }
    TSCIItem *operator[](int index) const { return m_items[size_t(index)].get(); }
    void Clear() { m_items.clear(); }

    void SortBySekNo();
    void SortByUserId();
    void SortBySaveName();
    void SortBySaveDate();

private:
    std::vector<std::unique_ptr<TSCIItem>> m_items;
    size_t m_insertAt = 0;
};

// The table's current row.
void ReadSCIItem(TTblSCI &table, TSCIItem &item);
// Columns 1-6 from Item; the registration date is Today when the row is new or Item has none,
// the update date always. The caller has appended or edited the row and posts it.
void WriteSCIItem(TTblSCI &table, const TSCIItem &item, bool isNew, const QString &today);

// The rows of the data type whose file name, design number and user equal the given ones
// without regard to letter case; those whose file name does.
std::vector<TSCIItem> FindSCIRows(TTblSCI &table, const QString &dataType, const QString &fileName,
                                  const QString &userId, const QString &sekNo);
std::vector<TSCIItem> FindSCIFileRows(TTblSCI &table, const QString &fileName);
// The upper-case form every register match compares, the same whichever engine holds the
// table (full-width letters folded too).
QString FoldRegisterCase(const QString &text);

// Data type, design number, user and save stamp: the name part every link file begins with.
QString LinkFilePrefix(const TSCIItem &item);
// The prefix and the typed name ("renkei" when it holds blanks only, else exactly as typed).
QString MakeLinkFileName(const TSCIItem &item, const QString &saveName);
// The link file in Folder.
QString LinkFilePath(const TSCIItem &item, const QString &folder);
// The file name without its prefix (whole when it does not begin with it).
QString LinkSaveName(const TSCIItem &item);
// "YYYY/MM/DD HH:MM:SS" of the save stamp; a part that is no date or time is left empty.
QString LinkSaveDateText(const TSCIItem &item);

} // namespace zq
