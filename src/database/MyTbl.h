#pragma once
// The table of the system: a class declares its name, fields, flags and indexes in
// DeclareTable; everything else works on the declarations. The cursor walks the rows in the
// order of the active index within the current range, reading them page by page; writes go
// by the row's identity (the hidden column ZQROWID).
#include "database/DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace zq {

class TMyDb;
class TMyQry;
class TMyMem;
class TSqlRow;

enum class TTableState { Inactive, Browse, Edit, Insert };

// How the work-table tool names a pooled table: not at all, for the tool's work number when
// none is given (work tables), or for the given key only.
enum class TTblKeyKind { None, WorkTable, KeyNamed };

class TMyTbl : public TMyFieldAccess
{
public:
    explicit TMyTbl(TMyDb *owner);
    ~TMyTbl() override;
    TMyTbl(const TMyTbl &) = delete;
    TMyTbl &operator=(const TMyTbl &) = delete;

    TMyDb *Database() const { return m_db; }

    // ---- declaration (called from DeclareTable)
    void DeclareName(const QString &name);
    QString QualifiedName(const QString &name) const;
    QString TableName();
    void ClearIndexes();
    void AddIndex(const QString &name, const QStringList &fields, quint8 options);
    const TMyIdx &Indexes();

    // How the work-table tool names pooled tables of a class: a class that is named by a key
    // redeclares kKeyKind and implements NameForKey with its name routine.
    static constexpr TTblKeyKind kKeyKind = TTblKeyKind::None;
    virtual void NameForKey(const QString &key) { (void)key; }

    // ---- typed access by declaration index
    qint32 GetInteger(int index) override;
    void SetInteger(int index, qint32 value) override;
    qint16 GetSmallint(int index) override;
    void SetSmallint(int index, qint16 value) override;
    Extended GetFloat(int index) override;
    void SetFloat(int index, Extended value) override;
    QString GetString(int index) override;
    void SetString(int index, const QString &value) override;
    QVariant GetVariant(int index) override;
    void SetVariant(int index, const QVariant &value) override;
    TXMLTag *GetXML(int index) override;
    void SetXML(int index, const TXMLTag *doc) override;

    // ---- records and buffers
    void ReadRecord();
    void WriteRecord();
    void ClearBuffers();
    void SetSource(TMyQry *source);
    void ClearSource();
    // When true, the typed getters and setters touch only the buffers.
    bool BufferOnly = false;
    // When true, rows appended inside a transaction may be gathered and stored many at a time
    // (TMyDb::AppendRow): a refused row is then reported at the latest when the transaction
    // ends, not by its own Post. For jobs that give up as a whole on any failure.
    bool GatherAppends = false;

    // Reads only these fields (declaration indexes; empty: every field) until called again:
    // a walk that needs a few columns of a wide table leaves the rest in the database. Reading
    // any other field meanwhile is refused, so that no caller takes an unread value for empty.
    void ReadOnlyFields(const std::vector<int> &fields);

    // Hands every row within the current range, in the current index order, to Row with the
    // columns of Fields (declaration indexes) in that order, read once without the cursor's
    // buffers; the cursor is then past the last row. False, with nothing read, for a table
    // that reads from a bound source or its buffers only: the caller walks the cursor then.
    bool ForEachRow(const std::vector<int> &fields,
                    const std::function<void(const TSqlRow &)> &row);
    // A column value as GetInteger, GetFloat and GetString read it.
    static qint64 IntegerOf(const QVariant &v);
    static double FloatOf(const QVariant &v);
    static QString TextOf(const QVariant &v);

    // ---- the physical table
    void Open();
    void Close();
    bool Active() const { return m_state != TTableState::Inactive; }
    TTableState State() const { return m_state; }
    int SelectIndex(int indexNo);
    int ActiveIndex() const { return m_activeIndex; }
    qint32 NewIntegerKey(int fieldIndex);
    qint16 NewSmallintKey(int fieldIndex);
    int IndexInDatabase();
    // Creates the table and its indexes; an existing table is replaced only when the new one is
    // in place. The storage parameters of the old engine have no meaning here.
    void CreateTable(int level = 7, int blockSize = 2048, int fillFactor = 95);
    void Protect(bool on);
    void DeleteTable();
    // Number of rows, optionally under a condition whose values are bound.
    int CountRecords(const QString &condition = QString(), const QVariantList &values = {});
    void CopyToTable(TMyTbl &target);
    void CopyToMem(TMyMem &target);
    void CopyFromMem(TMyMem &source, int mode);

    // ---- cursor
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty();
    // Rows within the current range.
    int RecordCount();
    // Limits the cursor to the rows whose leading index fields lie between the two key values
    // (as many fields as values are given; an empty text stands for an empty field).
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);
    void CancelRange();
    // Moves to the first row whose leading index fields equal the values; false leaves the
    // cursor where it was.
    bool FindKey(const QVariantList &values);
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    // Deletes the current row; the cursor moves to the row that followed it, or when none
    // follows to the row before it with Eof set.
    void Delete();
    // Writes are stored at once; kept for callers that flush after posting.
    void FlushBuffers() {}

protected:
    // The one operation a table class overrides.
    virtual void DeclareTable() {}
    void RunDeclare() override { DeclareTable(); }
    void FieldsChanged() override;

private:
    friend class TMyTypedAppend;
    struct Row
    {
        qint64 Id = 0;
        std::vector<QVariant> Values; // by declaration index; null where empty
    };
    enum class Dir { Forward, Backward };

    TMyDb &Db() const;
    void RequireOpen();
    void RequireEditing();
    // The value a text field receives (checked, cut to its size).
    QVariant ColumnText(int index, const QString &text);
    QString ColumnString(int index, const QString &text);
    // Refuses an empty value of a required field.
    static void RequireValue(const TMyFldItem &f, bool empty);
    // The column list of the insert into Name.
    const QString &InsertColumns(const QString &name);
    // Stores an appended row of typed values (by declaration index) as Post stores one.
    void PostValues(TSqlValues &row);
    QString CheckedName();
    const std::vector<int> &Columns();
    const std::vector<int> &ReadColumns();
    void UpdateReadColumns();
    void RequireRead(int index);
    const QString &SelectList();
    std::vector<int> OrderFields();
    QString OrderBy(bool descending);
    QString RangeWhere(QVariantList &binds);
    QVariant KeyValue(int field, const QVariant &v);
    // Reads up to Limit rows into Rows, whose buffers are reused. Last (when given) receives the
    // last row and the count first where every row is at hand before they are read (sent
    // ahead).
    void Fetch(const QString &where, const QVariantList &binds, bool descending, int limit,
               std::vector<Row> &rows,
               const std::function<void(const Row &last, int count)> *last = nullptr);
    QString AfterWhere(const Row &row, Dir dir, QVariantList &binds);
    QString PageWhere(Dir dir, const Row *from, QVariantList &binds);
    QString PageSql(const QString &where, bool descending, int limit);
    bool FetchPage(Dir dir, const Row *from);
    // Makes Row the current row; Row gets the buffer of the one before.
    void MoveTo(Row &row);
    const QVariant *ReadValue(int index);
    void WriteValue(int index, QVariant value);
    QVariant ColumnValue(int index, const QVariant &raw) const;
    QString TruncatedText(int index, const QString &text);
    void ResetCursor();
    void CheckBrowseMode();
    qint64 NewKey(int fieldIndex, qint64 max);

    TMyDb *m_db;
    QString m_name;
    std::optional<std::vector<int>> m_cols;
    std::vector<int> m_readRequest; // as asked for
    std::vector<int> m_readFields;  // with the order fields, sorted; empty: every column
    QString m_selectList;
    QString m_insertColumns;
    QString m_insertFor;
    TMyIdx m_indexes;
    int m_activeIndex = -1;
    TTableState m_state = TTableState::Inactive;
    TMyQry *m_source = nullptr;
    QVariant m_sourceValue; // the last value read from the source
    const QVariant m_noValue;

    bool m_hasRange = false;
    QVariantList m_rangeStart, m_rangeEnd;

    std::vector<Row> m_page; // rows read ahead in the direction of the last move
    size_t m_pagePos = 0;
    Dir m_pageDir = Dir::Forward;
    int m_pageSize = 32;
    static constexpr int kMaxPage = 2048;
    static constexpr size_t kPollRows = 128;
    bool m_readAhead = true; // the next page is sent while one is read
    bool m_aheadSent = false;
    bool m_hasRow = false;
    Row m_row;                     // the current row
    Row m_edit;                    // the row being edited or inserted
    std::vector<QVariant> m_blank; // the values a new row starts with
    TSqlValues m_typedBlank;       // the same for TMyTypedAppend
    std::vector<bool> m_dirty;
    bool m_eof = true;
    bool m_bof = true;
};

// Appends rows of typed values through a table's cursor, for imports: each value goes from the
// caller to the statement without a QVariant, checked and cut as the cursor's setters check and
// cut it, and Post stores the row as TMyTbl::Post stores an appended one (gathered when the
// table's GatherAppends is on). The field buffers are left alone, and the cursor stands on no
// row afterwards until it is moved.
class TMyTypedAppend
{
public:
    explicit TMyTypedAppend(TMyTbl &table)
        : m_t(table)
    {
    }
    // Starts a row with the values Append starts one with (a row being edited is stored first).
    void Append();
    void SetInteger(int index, qint32 value);
    void SetSmallint(int index, qint16 value) { SetInteger(index, value); }
    void SetFloat(int index, Extended value);
    void SetString(int index, const QString &value);
    // The text a text field holds (empty for other fields).
    QString GetString(int index) const;
    void Post();

private:
    // A value of a type other than the field's, converted as the cursor converts it.
    void Convert(int index, const TMyFldItem &f, const QVariant &value);
    TSqlValue &At(int index);

    TMyTbl &m_t;
    TSqlValues m_row;
    bool m_open = false;
};

// Positions the table's key index (index 0) on Key and reads the row; false, with the range
// cancelled either way, when Key is not positive or not there.
bool FindRowByKey(TMyTbl &table, qint32 key);

} // namespace zq
