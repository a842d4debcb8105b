/*
 * Copies design rows between stored tables, keyed by KOJICODE, and work tables, and hands out the
 * numbers these rows need. Loading appends the rows of one code to a work table; saving normally
 * deletes that code's stored rows first, then appends the work rows not marked deleted. The
 * control table records which user holds which design, and its registration and takeover run under
 * a table lock that ends with Commit. Most helpers move the cursor or change the selected index of
 * the table passed in, so callers must not rely on either afterwards.
 */
#include "database/DesignTables.h"

#include "database/MyDb.h"
#include "database/MyQry.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/TreeRecords.h"

#include <limits>
#include <memory>

namespace zq {

namespace {

const QString kKojiCodeName = QStringLiteral("KOJICODE");

// Closes a table on every way out of an operation that opened it.
class TCloseGuard
{
public:
    explicit TCloseGuard(TMyTbl &table)
        : m_table(table)
    {
    }
    ~TCloseGuard() { m_table.Close(); }
    // A copy would close the same table a second time, so copying is ruled out.
    TCloseGuard(const TCloseGuard &) = delete;
    TCloseGuard &operator=(const TCloseGuard &) = delete;

private:
    TMyTbl &m_table;
};

} // namespace

// ------------------------------------------------------------------ pairs

void TDesignWorkTbl::CreateWork()
{
    // Creating a table replaces one of its name: a work form never replaces the stored table.
    if (!IsStoredForm()) {
        // Without a dot lastIndexOf gives -1 and the whole name is compared; otherwise only the
        // part after the last dot counts.
        const QString name = TableName();
        if (name.mid(name.lastIndexOf(QLatin1Char('.')) + 1)
                .compare(m_def.BaseName, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(
                QStringLiteral("作業用テーブルの名前 %1 は保存用のテーブルの名前です。").arg(name));
    }
    CreateTable(7, m_def.BlockSize, 95);
    Protect(m_def.Protected);
}

int TDesignWorkTbl::RowDelCountField()
{
    // With -1, CopyWorkToStored skips the deletion test and saves every row.
    return m_def.MarksDeletedRows ? IndexOfField(QStringLiteral("DELCOUNT")) : -1;
}

// Rows are added to whatever the work table already holds; it is not emptied here.
void CopyStoredToWork(TMyTbl &stored, TMyTbl &work, const QString &kojiCode, const QString &newCode)
{
    // Only a work form without placeholder carries the design code itself.
    const int codeField = work.IndexOfField(kKojiCodeName);
    stored.SelectIndex(0);
    stored.SetRange({kojiCode}, {kojiCode});
    for (stored.First(); !stored.Eof(); stored.Next()) {
        work.Append();
        stored.CopyToTable(work);
        // Set after CopyToTable, so that a copied source code cannot overwrite the new one.
        if (codeField >= 0)
            work.SetString(codeField, newCode);
        work.Post();
    }
    // Lifts the range so that later reads of the stored table are not confined to this design.
    stored.CancelRange();
}

// With keepExisting the work rows are added beside the stored ones. No transaction is opened here,
// so a caller that needs all or nothing must supply it.
void CopyWorkToStored(TMyTbl &stored, TDesignWorkTbl &work, const QString &kojiCode,
                      bool keepExisting)
{
    if (!keepExisting)
        DeleteStoredDesign(stored, kojiCode);
    const int delCount = work.RowDelCountField();
    const int codeField = stored.IndexOfField(kKojiCodeName);
    work.SelectIndex(0);
    for (work.First(); !work.Eof(); work.Next()) {
        // A nonzero DELCOUNT marks a deleted row: it stays in the work table but is not saved.
        if (delCount >= 0 && work.GetInteger(delCount) != 0)
            continue;
        stored.Append();
        work.CopyToTable(stored);
        stored.SetString(codeField, kojiCode);
        stored.Post();
    }
}

void DeleteStoredDesign(TMyTbl &stored, const QString &kojiCode)
{
    TMyQry q(stored.Database());
    // A table name cannot be bound as a parameter, so it is checked before it joins the SQL text.
    const QString name = CheckedTableName(stored.TableName());
    q.GetSQL() << QStringLiteral("DELETE FROM ") + name;
    // In SQL an equality test never matches NULL, so an empty code needs its own condition to
    // reach both forms.
    if (kojiCode.isEmpty()) {
        q.GetSQL() << QStringLiteral("WHERE KOJICODE IS NULL OR KOJICODE = ''");
    } else {
        q.GetSQL() << QStringLiteral("WHERE KOJICODE = :KOJICODE");
        q.ParamByName(QStringLiteral("KOJICODE")).SetAsString(kojiCode);
    }
    q.ExecSQL();
}

// ------------------------------------------------------------------ attribute table

bool ReadAttributeRecord(TTblATW &table)
{
    table.SelectIndex(0);
    table.First();
    if (table.Eof())
        return false;
    table.ReadRecord();
    return true;
}

// The field holds the last number given out. With 4 stored the result is 5, and the table keeps 4
// unless store is set. An empty table gives 0.
qint32 NextATWNumber(TTblATW &table, int fieldIndex, bool store)
{
    if (table.Eof()) {
        table.First();
        if (!table.Eof())
            table.ReadRecord();
    }
    if (table.IsEmpty())
        return 0;
    const qint32 next = table.GetInteger(fieldIndex) + 1;
    if (store) {
        table.Edit();
        table.SetInteger(fieldIndex, next);
        table.Post();
    }
    return next;
}

// An empty table counts as a damaged work file and throws, where NextATWNumber would return 0.
qint32 NextATWDelCount(TTblATW &table, bool store)
{
    if (table.Eof())
        table.First();
    if (table.IsEmpty())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(table.TableName()));
    return NextATWNumber(table, atwDelCount, store);
}

void CopyStoredATW(TTblATD &stored, TTblATW &work, const QString &sourceCode,
                   const QString &newCode)
{
    CopyStoredToWork(stored, work, sourceCode, newCode);
}

// ------------------------------------------------------------------ link records

qint32 TTblKRW::NextRenkeiNo(TTblKRW &table, const QString &recordId, int fieldNo)
{
    const QString field = CheckedIdentifier(table.Fields()[size_t(fieldNo)].Name);
    qint32 start = 0;
    {
        TMyQry q(table.Database());
        q.GetSQL() << QStringLiteral("SELECT MAX(%1) AS %1 FROM %2")
                          .arg(field, CheckedTableName(table.TableName()))
                   << QStringLiteral("WHERE RECORDID = :RECORDID");
        q.ParamByName(QStringLiteral("RECORDID")).SetAsString(recordId);
        q.Open();
        if (!q.Eof())
            start = q.FieldByName(field).AsInteger();
        q.Close();
    }
    qint32 no = start;
    for (;;) {
        // The limit is tested before adding, because signed overflow is undefined. After a maximum
        // of 7 the first try is 8; past the largest value the search restarts at 1.
        no = no >= std::numeric_limits<qint32>::max() || no + 1 <= 0 ? 1 : no + 1;
        if (no == start)
            throw EZQError(QStringLiteral("Index is Full"));
        // FindKey searches the index in use, so the caller must already have selected the one
        // keyed by record id and this number.
        if (!table.FindKey({recordId, no}))
            return no;
    }
}

// ------------------------------------------------------------------ unit-quantity rows

bool IsTLWRootRow(TTblTLW &table)
{
    return table.GetSmallint(TTblTLW::fLevel) == 0 && table.GetInteger(TTblTLW::fParentNo) == 0 &&
           table.GetInteger(TTblTLW::fOrder) == 0;
}

// Sorts ascending by OldNo, the order MapNumber's binary search depends on. The table keeps a
// pointer to the map, so the map must outlive that use.
void TTblTLW::SetNumberMap(TTblTLW &table, TIDXList &map)
{
    table.NumberMap = &map;
    map.Sort([](auto &l, int i, int j) {
        if (l[j]->OldNo >= l[i]->OldNo)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

// Returns 0 for an old number that is not in the map.
qint32 TTblTLW::MapNumber(TTblTLW &table, TIDXList &map, qint32 old)
{
    table.NumberMap = &map;
    table.MapOld = old;
    const int i = map.BinarySearch(old, [](const auto &l, int k, qint32 key) {
        const qint32 v = l[k]->OldNo;
        return v < key ? -1 : (v > key ? 1 : 0);
    });
    return i >= 0 ? map[i]->NewNo : 0;
}

// ------------------------------------------------------------------ control table

bool TTblCTD::FindUserWork(const QString &userId)
{
    SelectIndex(0);
    return FindKey({userId, 1});
}

bool TTblCTD::IsWorkOpen()
{
    // Methods here close the table after filling its buffers, so a work id is taken as a work only
    // while the table is closed.
    if (Active())
        return false;
    return !GetString(fWorkId).isEmpty();
}

QString DesignInUseMessage()
{
    return ExpandDesignWord(QStringLiteral("指定された$$は現在使用中です。"));
}

void TTblCTD::TakeOverWork(const QString &userId, qint16 dataId, const QString &kojiCode,
                           const QString &holder)
{
    TTblADM adm(Database());
    TTableLock lock(*Database(), &adm);
    Open();
    {
        TCloseGuard close(*this);
        SelectIndex(2);
        // Without a matching record nothing changes and no error is raised.
        if (!FindKey({1, dataId, kojiCode}))
            return;
        ReadRecord();
        // Checked again under the lock, since the holder may have changed after the caller looked.
        if (GetString(fUserId) != holder || GetSmallint(fContStut) == 1)
            throw EZQError(DesignInUseMessage());
        Edit();
        SetString(fUserId, userId);
        Post();
    }
    lock.Commit();
}

// An empty result means no other user holds the design; the user's own record does not count.
QString TTblCTD::OtherHolder(const QString &userId, const QString &kojiCode)
{
    const TSqlResult r = Database()->Run(
        QStringLiteral("SELECT USERID FROM %1 WHERE FILEID = 1 AND DATAID = 0 AND KOJICODE = ? "
                       "AND USERID <> ?")
            .arg(CheckedTableName(TableName())),
        {kojiCode, userId});
    return r.Rows.empty() ? QString() : r.Rows.front().front().toString();
}

QString TTblCTD::NextWorkId(TTblCTD &table)
{
    qint32 max = 0;
    {
        TMyQry q(table.Database());
        // MAX compares text, which agrees with numeric order because ids are padded to four
        // digits: "0010" sorts after "0009".
        q.GetSQL() << QStringLiteral("SELECT MAX(WORKID) AS WORKID FROM ") +
                          CheckedTableName(table.TableName());
        q.Open();
        if (!q.Eof())
            max = StrToIntSafe(q.FieldByName(QStringLiteral("WORKID")).AsString());
        q.Close();
    }
    qint32 candidate = max;
    for (;;) {
        // After 9999 the search goes on from 1, giving "0001" if that is free.
        candidate = candidate + 1 > 9999 ? 1 : candidate + 1;
        if (candidate == max)
            throw EZQError(QStringLiteral("作業用ファイルが作成出来ません。"));
        const QString id = QString::asprintf("%.4d", candidate);
        if (!table.FindKey({id}))
            return id;
    }
}

void TTblCTD::AddWork(const QString &userId, qint16 dataId, const QString &kojiCode)
{
    // A refused work leaves the buffers as they were: they never name a work that does not exist.
    const TMyFld before = Fields();
    try {
        RegisterWork(userId, dataId, kojiCode);
    } catch (...) {
        // RegisterWork fills the buffers before Post, so a failure there would otherwise leave the
        // refused work in them.
        FieldItems() = before;
        throw;
    }
}

void TTblCTD::RegisterWork(const QString &userId, qint16 dataId, const QString &kojiCode)
{
    TTblADM adm(Database());
    TTableLock lock(*Database(), &adm);
    // Only data id 0 with a code is exclusive. The test follows the lock, so that another
    // registration cannot come between it and Append.
    if (dataId == 0 && !kojiCode.isEmpty() && !OtherHolder(userId, kojiCode).isEmpty())
        throw EZQError(DesignInUseMessage());
    QString workId;
    {
        // A separate table object keeps the number search away from this object's cursor and
        // buffers.
        TTblCTD numbers(Database());
        numbers.Open();
        TCloseGuard close(numbers);
        numbers.SelectIndex(1);
        workId = NextWorkId(numbers);
    }
    Open();
    {
        TCloseGuard close(*this);
        SelectIndex(0);
        Append();
        SetString(fUserId, userId);
        SetSmallint(fFileId, 1);
        SetString(fWorkId, workId);
        SetSmallint(fDataId, dataId);
        SetString(fKojiCode, kojiCode);
        SetSmallint(fContStut, 0);
        SetSmallint(fHnkoFlag, 1);
        SetSmallint(fProduct, qint16(GetProductCode(true)));
        Post();
        FlushBuffers();
    }
    lock.Commit();
}

void TTblCTD::RemoveWork(const QString &userId)
{
    Open();
    TCloseGuard close(*this);
    SelectIndex(0);
    if (!FindKey({userId, 1}))
        return;
    Delete();
    // Clears the work id, so that IsWorkOpen answers false afterwards.
    ClearBuffers();
}

void ReadLsObjFields(TMyFieldAccess &row, TLsObj &entry)
{
    entry.LsNo = row.GetInteger(slwSUMLISTNO);
    entry.LsCon = row.GetSmallint(slwCONNECTFLAG);
    entry.LsOrder = row.GetInteger(slwSUMLISTORDER);
    // Packs three marks into bits 1, 2 and 4: office and incomplete together give 5. Flag values
    // other than 1 count as unset.
    entry.LsMrk = quint8((row.GetFlag(slfOfficeMark) == 1 ? 1 : 0) +
                         (row.GetFlag(slfContractorMark) == 1 ? 2 : 0) +
                         (row.GetFlag(slfIncomplete) == 1 ? 4 : 0));
    entry.LsDone = 1;
    entry.LsKosn = row.GetFlag(slfRevised) == 1;
    entry.LsLock = row.GetFlag(slfLock) == 1;
    entry.LsNam = row.GetString(slwLISTNAME);
    entry.LsSybt = row.GetString(slwLISTSYBT);
    entry.LsTnkMrk = row.GetFlag(slfUnitPriceLinked) == 1;
}

} // namespace zq
