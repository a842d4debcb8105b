/*
 * Gives record-wise access to one SQL table: typed field buffers, a cursor in index order, and
 * inserts, updates and deletes. The getters and setters work on m_row or on m_edit, depending on
 * m_state, and Post turns m_edit into a statement and makes it the current row. Moves use keyset
 * paging: FetchPage asks for the rows after or before a given row, comparing its order fields and
 * the row id, and MoveTo swaps them in one at a time. Ranges and key searches build their
 * conditions from the same comparisons. Whatever changes index, range or data must drop the page,
 * which holds rows already read.
 */
#include "database/MyTbl.h"

#include "database/MyDb.h"
#include "database/MyMem.h"
#include "database/MyQry.h"
#include "database/SqlDialect.h"
#include "foundation/Cp932.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq {

// The row id column that CreateTable adds to each table. It ends the ORDER BY as tie-breaker and
// addresses the row in UPDATE and DELETE.
static const QString kRowId = QStringLiteral("ZQROWID");

TMyTbl::TMyTbl(TMyDb *owner)
    : m_db(owner)
{
}

TMyTbl::~TMyTbl() = default;

TMyDb &TMyTbl::Db() const
{
    if (!m_db)
        throw EDatabaseError(QStringLiteral("テーブルにデータベースが指定されていません。"));
    return *m_db;
}

// ---------------------------------------------------------------- declaration

QString TMyTbl::QualifiedName(const QString &name) const
{
    // Drops a folder part and adds the schema on PostgreSQL: with owner "app", "data/ITEMS"
    // becomes "app.ITEMS". An empty name stays empty so that CheckedName can report it.
    QString bare = name;
    const qsizetype cut =
        std::max(bare.lastIndexOf(QLatin1Char('/')), bare.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        bare = bare.mid(cut + 1);
    if (m_db && m_db->DriverName == kDriverPostgreSQL && !m_db->Owner.isEmpty() && !bare.isEmpty())
        return m_db->Owner + QLatin1Char('.') + bare;
    return bare;
}

void TMyTbl::DeclareName(const QString &name)
{
    EnsureDeclared();
    m_name = QualifiedName(name);
}

QString TMyTbl::TableName()
{
    EnsureDeclared();
    return m_name;
}

QString TMyTbl::CheckedName()
{
    const QString name = TableName();
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("テーブル名が宣言されていません。"));
    return CheckedTableName(name);
}

void TMyTbl::ClearIndexes()
{
    EnsureDeclared();
    m_indexes.clear();
    m_activeIndex = -1;
}

void TMyTbl::AddIndex(const QString &name, const QStringList &fields, quint8 options)
{
    EnsureDeclared();
    m_indexes.push_back({name, fields.join(QLatin1Char(';')), options});
    // Without a selected index the cursor follows the primary one.
    if (m_activeIndex < 0 && (options & ixPrimary))
        m_activeIndex = int(m_indexes.size()) - 1;
}

const TMyIdx &TMyTbl::Indexes()
{
    EnsureDeclared();
    return m_indexes;
}

void TMyTbl::FieldsChanged()
{
    // All of these are derived from the field list, so a changed declaration has to reset them
    // together; each is built again on its next use.
    m_cols.reset();
    m_readRequest.clear();
    m_readFields.clear();
    m_selectList.clear();
    m_insertColumns.clear();
    m_blank.clear();
    m_typedBlank.clear();
}

const std::vector<int> &TMyTbl::Columns()
{
    // Lists the positions of real fields, leaving out placeholders without type or name. The
    // optional tells "not built yet" from a declaration that has no such field.
    if (!m_cols) {
        std::vector<int> cols;
        const TMyFld &f = Fields();
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i].DataType != ftUnknown && !f[i].Name.isEmpty())
                cols.push_back(int(i));
        m_cols = std::move(cols);
    }
    return *m_cols;
}

const std::vector<int> &TMyTbl::ReadColumns()
{
    // An empty m_readFields stands for no restriction, not for reading nothing.
    return m_readFields.empty() ? Columns() : m_readFields;
}

void TMyTbl::ReadOnlyFields(const std::vector<int> &fields)
{
    // The request is kept as given, apart from the effective list, because the added order fields
    // depend on the selected index and SelectIndex has to work them out again.
    m_readRequest = fields;
    UpdateReadColumns();
}

void TMyTbl::UpdateReadColumns()
{
    std::vector<int> read;
    if (!m_readRequest.empty()) {
        // The order fields come along: the cursor pages on them.
        read = m_readRequest;
        for (int f : OrderFields())
            read.push_back(f);
        // Request {5, 2} with order field 0 gives {0, 2, 5}. The sorting serves std::unique here
        // and the binary search in RequireRead later.
        std::sort(read.begin(), read.end());
        read.erase(std::unique(read.begin(), read.end()), read.end());
        const std::vector<int> &cols = Columns();
        // Positions of placeholders or of no field at all are dropped, since there is no column to
        // select for them.
        std::erase_if(
            read, [&cols](int i) { return std::find(cols.begin(), cols.end(), i) == cols.end(); });
    }
    if (read == m_readFields)
        return;
    m_readFields = std::move(read);
    m_selectList.clear();
    m_page.clear(); // rows read before hold other columns
    m_pagePos = 0;
}

void TMyTbl::RequireRead(int index)
{
    // Fetch leaves unread fields null, which would pass for a real empty value, so reading one is
    // refused instead. Placeholders have no column and are let through.
    if (!m_readFields.empty() &&
        !std::binary_search(m_readFields.begin(), m_readFields.end(), index) &&
        FieldItem(index).DataType != ftUnknown)
        throw EDatabaseError(
            QStringLiteral("テーブル %1 のフィールド「%2」は読み込まれていません。")
                .arg(TableName(), FieldItem(index).Name));
}

const QString &TMyTbl::SelectList()
{
    if (m_selectList.isEmpty()) {
        QStringList names;
        for (int i : ReadColumns())
            names << CheckedIdentifier(Fields()[size_t(i)].Name);
        // The row id comes last, so its place in the result is the number of columns read; Fetch
        // relies on that.
        names << kRowId;
        m_selectList = names.join(QStringLiteral(", "));
    }
    return m_selectList;
}

// ---------------------------------------------------------------- values

static qint64 ToInt(const QVariant &v)
{
    // The drivers give whole numbers as qlonglong: read without a conversion.
    if (v.typeId() == QMetaType::LongLong)
        return *static_cast<const qlonglong *>(v.constData());
    if (v.typeId() == QMetaType::Int) // the server's integer columns
        return *static_cast<const int *>(v.constData());
    return v.isNull() ? 0 : v.toLongLong();
}

static double ToDouble(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    return v.isNull() ? 0 : v.toDouble();
}

static QString ToText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return v.isNull() ? QString() : v.toString();
}

qint64 TMyTbl::IntegerOf(const QVariant &v)
{
    return ToInt(v);
}

double TMyTbl::FloatOf(const QVariant &v)
{
    return ToDouble(v);
}

QString TMyTbl::TextOf(const QVariant &v)
{
    return ToText(v);
}

// The value the getters read: from the bound source when one is, else from the row being
// edited or the current row; nothing when the read source is not open.
const QVariant *TMyTbl::ReadValue(int index)
{
    // A bound source goes before the table's own row, whatever the table's state. Its value is
    // copied to m_sourceValue, so the returned pointer holds only until the next read. A null
    // pointer tells the getters to leave their buffer as it is.
    if (m_source) {
        if (!m_source->Active())
            return nullptr;
        m_sourceValue = m_source->FieldValue(FieldItem(index).Name);
        return &m_sourceValue;
    }
    switch (m_state) {
    case TTableState::Inactive:
        return nullptr;
    case TTableState::Edit:
    case TTableState::Insert:
        // No check for unread fields is needed here: Edit refuses a partly read row, and Append
        // fills a value for each field.
        return &m_edit.Values[size_t(index)];
    case TTableState::Browse:
        RequireRead(index);
        // An open table without a current row yields m_noValue, so nothing of an earlier row shows
        // through.
        return m_hasRow ? &m_row.Values[size_t(index)] : &m_noValue;
    }
    return nullptr;
}

QString TMyTbl::TruncatedText(int index, const QString &text)
{
    const qint32 size = FieldItem(index).Size;
    // Size counts bytes and a character takes at most two in this code page, so for a size of 10 a
    // text of up to 5 characters passes without being walked.
    if (size <= 0 || text.size() * 2 <= size)
        return text;
    // Cut before the character whose bytes would run past the field's size, in one walk that
    // ends there.
    const qsizetype cut = Cp932IndexOfByte(text, size);
    return cut == text.size() ? text : text.left(cut);
}

// The refusal names the field; its text is made only for a value refused.
static void CheckFieldValue(const QVariant &v, const TMyFldItem &f)
{
    try {
        CheckStorable(v, QString());
    } catch (const EDatabaseError &) {
        CheckStorable(v, QStringLiteral("フィールド「%1」").arg(f.Name));
        // Reached only if the second check lets the value through; the first refusal then stands.
        throw;
    }
}

static void CheckFieldText(const QString &text, const TMyFldItem &f)
{
    try {
        CheckStorableText(text, QString());
    } catch (const EDatabaseError &) {
        CheckStorableText(text, QStringLiteral("フィールド「%1」").arg(f.Name));
        throw;
    }
}

// The value a column receives, in its own type. Text is stored as text, an empty one too, so
// that a key with an empty text part stays unique and a statement bound to "" finds the row;
// a value no database keeps as given is refused here, before it reaches one.
QVariant TMyTbl::ColumnValue(int index, const QVariant &raw) const
{
    const TMyFldItem &f = const_cast<TMyTbl *>(this)->FieldItem(index);
    if (f.DataType == ftString || f.DataType == ftMemo)
        return const_cast<TMyTbl *>(this)->ColumnText(index,
                                                      raw.isNull() ? QString() : ToText(raw));
    // Null is kept for types other than text. Whether a required field may be null is decided in
    // Post, not here.
    if (raw.isNull())
        return QVariant();
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger: {
        // Checked in 64 bits before anything is narrowed: 40000 for a smallint field is above
        // 32767 and is refused rather than wrapped.
        const qint64 v = raw.toLongLong();
        const qint64 lo = f.DataType == ftSmallint ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = f.DataType == ftSmallint ? 32767 : std::numeric_limits<qint32>::max();
        if (v < lo || v > hi)
            throw EDatabaseError(QStringLiteral("値 %1 はフィールド「%2」の範囲を超えています。")
                                     .arg(v)
                                     .arg(f.Name));
        return v;
    }
    case ftFloat: {
        const QVariant v(raw.toDouble());
        CheckFieldValue(v, f);
        return v;
    }
    case ftBlob: {
        // An empty blob is stored as null, and text given to a blob field goes in as its UTF-8
        // bytes.
        if (raw.typeId() == QMetaType::QByteArray)
            return raw.toByteArray().isEmpty() ? QVariant() : raw;
        if (raw.typeId() == QMetaType::QString)
            return raw.toString().isEmpty() ? QVariant() : QVariant(raw.toString().toUtf8());
        return QVariant();
    }
    default:
        return raw;
    }
}

QString TMyTbl::ColumnString(int index, const QString &text)
{
    const TMyFldItem &f = FieldItem(index);
    // The whole text is checked, including a part that the cut below would remove.
    CheckFieldText(text, f);
    // Turns a null string into an empty one that is not null, so the column gets empty text
    // instead of NULL.
    if (text.isEmpty())
        return QStringLiteral("");
    return f.DataType == ftString ? TruncatedText(index, text) : text;
}

QVariant TMyTbl::ColumnText(int index, const QString &text)
{
    return QVariant(ColumnString(index, text));
}

void TMyTbl::RequireEditing()
{
    if (m_state != TTableState::Edit && m_state != TTableState::Insert)
        throw EDatabaseError(
            QStringLiteral("テーブル %1 は編集中ではありません。").arg(TableName()));
}

void TMyTbl::WriteValue(int index, QVariant value)
{
    RequireEditing();
    // Writing to a placeholder is accepted and ignored, but only while a row is being edited.
    if (FieldItem(index).DataType == ftUnknown)
        return;
    m_edit.Values[size_t(index)] = ColumnValue(index, value);
    // Marks the column for the UPDATE that Post builds; an insert sends all columns regardless.
    m_dirty[size_t(index)] = true;
}

qint32 TMyTbl::GetInteger(int index)
{
    TMyFldItem &f = FieldItem(index);
    // The buffer in the field item is refreshed from the row and then returned. With BufferOnly
    // set, or with nothing open to read, the caller gets what the buffer last held.
    if (!BufferOnly)
        if (const QVariant *v = ReadValue(index))
            f.IntegerValue = qint32(ToInt(*v));
    return f.IntegerValue;
}

void TMyTbl::SetInteger(int index, qint32 value)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly) {
        // A whole-number field takes the value as it is when it fits.
        if (f.DataType == ftInteger || (f.DataType == ftSmallint && value == qint16(value))) {
            RequireEditing();
            m_edit.Values[size_t(index)] = QVariant(qlonglong(value));
            m_dirty[size_t(index)] = true;
        } else {
            // Other field types and values too big for a smallint take the checked path:
            // qint16(40000) is -25536 and differs from 40000, so ColumnValue gets to refuse it.
            WriteValue(index, value);
        }
    }
    // Comes last, so a value refused above leaves the buffer unchanged.
    f.IntegerValue = value;
}

qint16 TMyTbl::GetSmallint(int index)
{
    return qint16(GetInteger(index));
}

void TMyTbl::SetSmallint(int index, qint16 value)
{
    SetInteger(index, value);
}

Extended TMyTbl::GetFloat(int index)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly)
        if (const QVariant *v = ReadValue(index))
            f.FloatValue = ToDouble(*v);
    return f.FloatValue;
}

void TMyTbl::SetFloat(int index, Extended value)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly) {
        const double d = double(value);
        // Infinities and NaN skip the short path, so that ColumnValue checks them.
        if (f.DataType == ftFloat && std::isfinite(d)) {
            RequireEditing();
            m_edit.Values[size_t(index)] = QVariant(d);
            m_dirty[size_t(index)] = true;
        } else {
            WriteValue(index, d);
        }
    }
    f.FloatValue = value;
}

QString TMyTbl::GetString(int index)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly)
        if (const QVariant *v = ReadValue(index))
            f.StringValue = ToText(*v);
    return f.StringValue;
}

void TMyTbl::SetString(int index, const QString &value)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly) {
        if (f.DataType == ftString || f.DataType == ftMemo) {
            RequireEditing();
            // The row gets the text as the column will hold it, cut to size if needed, while the
            // buffer below keeps the full text given.
            m_edit.Values[size_t(index)] = ColumnText(index, value);
            m_dirty[size_t(index)] = true;
        } else {
            WriteValue(index, value);
        }
    }
    f.StringValue = value;
}

QVariant TMyTbl::GetVariant(int index)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly)
        if (const QVariant *v = ReadValue(index))
            f.VariantValue = *v;
    return f.VariantValue;
}

void TMyTbl::SetVariant(int index, const QVariant &value)
{
    TMyFldItem &f = FieldItem(index);
    if (!BufferOnly)
        WriteValue(index, value);
    f.VariantValue = value;
}

TXMLTag *TMyTbl::GetXML(int index)
{
    TMyFldItem &f = XMLItem(index);
    if (!BufferOnly)
        if (const QVariant *v = ReadValue(index))
            TagTextToDoc(ToText(*v), *f.XMLValue);
    return f.XMLValue.get();
}

void TMyTbl::SetXML(int index, const TXMLTag *doc)
{
    TMyFldItem &f = XMLItem(index);
    if (!BufferOnly)
        WriteValue(index, DocToTagText(doc));
    CopyDoc(doc, *f.XMLValue);
}

// ---------------------------------------------------------------- records and buffers

void TMyTbl::ReadRecord()
{
    // The getters copy from the row into the buffers only while BufferOnly is off, so it is
    // switched off for this pass and put back on both ways out. Calling each getter for its side
    // effect fills the buffers.
    const bool bufferOnly = BufferOnly;
    BufferOnly = false;
    try {
        for (int i : ReadColumns()) {
            if (Fields()[size_t(i)].IsXML()) {
                GetXML(i);
                continue;
            }
            switch (Fields()[size_t(i)].DataType) {
            case ftString:
            case ftMemo:
                GetString(i);
                break;
            case ftSmallint:
            case ftInteger:
                GetInteger(i);
                break;
            case ftFloat:
                GetFloat(i);
                break;
            default:
                GetVariant(i);
                break;
            }
        }
    } catch (...) {
        BufferOnly = bufferOnly;
        throw;
    }
    BufferOnly = bufferOnly;
}

void TMyTbl::WriteRecord()
{
    // The reverse of ReadRecord: each column is written from its buffer and so becomes dirty, even
    // where its value did not change. WriteValue does not look at BufferOnly, so the row is
    // written in that mode as well.
    for (int i : Columns()) {
        const TMyFldItem &f = Fields()[size_t(i)];
        if (f.IsXML()) {
            WriteValue(i, DocToTagText(f.XMLValue.get()));
            continue;
        }
        switch (f.DataType) {
        case ftString:
        case ftMemo:
            WriteValue(i, f.StringValue);
            break;
        case ftSmallint:
        case ftInteger:
            WriteValue(i, f.IntegerValue);
            break;
        case ftFloat:
            WriteValue(i, double(f.FloatValue));
            break;
        default:
            WriteValue(i, f.VariantValue);
            break;
        }
    }
}

void TMyTbl::ClearBuffers()
{
    for (TMyFldItem &f : FieldItems())
        f.ClearBuffer();
}

void TMyTbl::SetSource(TMyQry *source)
{
    // From here on the getters look up the query's column of the same name on the query's current
    // row; writes still go to this table's own edited row.
    m_source = source;
}
void TMyTbl::ClearSource()
{
    m_source = nullptr;
}

// ---------------------------------------------------------------- the physical table

void TMyTbl::RequireOpen()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("テーブル %1 が開かれていません。").arg(TableName()));
}

void TMyTbl::Open()
{
    if (Active())
        return;
    // Refuses a missing or malformed name before any statement is tried.
    CheckedName();
    Db().Retrying([this] {
        // First insists on an open table, so the state is set before it runs. On failure it is put
        // back, which leaves the table closed for another attempt or for the caller.
        m_state = TTableState::Browse;
        try {
            First();
        } catch (...) {
            m_state = TTableState::Inactive;
            ResetCursor();
            throw;
        }
    });
}

void TMyTbl::Close()
{
    // A row still being edited is dropped, not stored: Post is not called here. The range goes as
    // well, so a later Open starts on the whole table.
    m_state = TTableState::Inactive;
    m_hasRange = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    ResetCursor();
}

void TMyTbl::ResetCursor()
{
    m_page.clear();
    m_pagePos = 0;
    m_hasRow = false;
    // Both ends at once mean no current row. The state is untouched, so an open table stays open.
    m_eof = m_bof = true;
}

int TMyTbl::SelectIndex(int indexNo)
{
    EnsureDeclared();
    if (indexNo < 0 || indexNo >= int(m_indexes.size()))
        throw EDatabaseError(
            QStringLiteral("テーブル %1 に索引 %2 はありません。").arg(m_name).arg(indexNo));
    m_activeIndex = indexNo;
    // The page is in the old order and must go, but m_row stays current: the next move pages on
    // from it in the new order.
    m_page.clear();
    UpdateReadColumns();
    if (Active()) {
        // The range values belonged to the fields of the index selected before.
        m_hasRange = false;
        m_rangeStart.clear();
        m_rangeEnd.clear();
    }
    return 0;
}

int TMyTbl::IndexInDatabase()
{
    // The server lists the owner's tables by their bare names; the embedded engine lists a
    // table of the session schema by its qualified name, as it is declared.
    QString bare = TableName();
    const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && Db().IsServer())
        bare = bare.mid(dot + 1);
    QStringList names;
    Db().GetTableNames(QString(), false, false, names);
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(bare, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMyTbl::CreateTable(int, int, int)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("テーブル %1 は開かれています。").arg(TableName()));
    const QString name = CheckedName();
    const TSqlDialect &d = Db().Dialect();
    // The row id column is put first, ahead of the declared fields; the three integer arguments
    // have no effect.
    QStringList defs{d.RowIdColumn()};
    for (int i : Columns()) {
        const TMyFldItem &f = Fields()[size_t(i)];
        defs << CheckedIdentifier(f.Name) + QLatin1Char(' ') + d.ColumnType(f.DataType, f.Size) +
                    (f.Required ? QStringLiteral(" NOT NULL") : QString());
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString bare = name.mid(dot + 1);
    // The old table goes only together with the new one's arrival: both in one transaction.
    TMyTransaction tx(Db());
    // The embedded engine answers whether it is there itself, which costs less than listing
    // every table to ask. On the server a bare name could find a table of another schema on
    // the search path, so the owner's own list is asked.
    if (!Db().IsServer()) {
        Db().Run(QStringLiteral("DROP TABLE IF EXISTS ") + name);
        // A side set made in the session schema replaces one that an earlier run kept in
        // the file, which nothing would drop any more.
        if (dot >= 0)
            Db().Run(QStringLiteral("DROP TABLE IF EXISTS main.") + bare);
    } else if (IndexInDatabase() >= 0) {
        Db().Run(QStringLiteral("DROP TABLE ") + name);
    }
    Db().Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
    // The embedded engine takes the schema on the index's name and finds the table in it;
    // the server puts an index beside its table.
    const QString indexName = Db().IsServer() ? bare : name;
    // First index of a table declared as s.T: the embedded engine gets "INDEX s.T_IX0 ON T", the
    // server "INDEX T_IX0 ON s.T".
    const QString indexed = Db().IsServer() ? name : bare;
    for (size_t n = 0; n < m_indexes.size(); ++n) {
        const TMyIdxItem &ix = m_indexes[n];
        QStringList cols;
        for (const QString &c : ix.FieldList()) {
            if (IndexOfField(c) < 0)
                throw EDatabaseError(
                    QStringLiteral("索引 %1 のフィールド「%2」は宣言されていません。")
                        .arg(ix.Name, c));
            cols << d.IndexColumn(CheckedIdentifier(c));
        }
        const bool unique = ix.Options & (ixPrimary | ixUnique);
        Db().Run(QStringLiteral("CREATE %1INDEX %2_IX%3 ON %4 (%5)")
                     .arg(unique ? QStringLiteral("UNIQUE ") : QString(), indexName)
                     .arg(n)
                     .arg(indexed, cols.join(QStringLiteral(", "))));
    }
    tx.Commit();
    // Announced only after the commit, when the new table is really in place.
    Db().SchemaChanged();
}

// Table passwords do not exist on these databases.
void TMyTbl::Protect(bool) {}

void TMyTbl::DeleteTable()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("テーブル %1 は開かれています。").arg(TableName()));
    Db().Run(QStringLiteral("DROP TABLE ") + CheckedName());
    Db().SchemaChanged();
}

int TMyTbl::CountRecords(const QString &condition, const QVariantList &values)
{
    // The condition goes into the statement as it stands, without a range; the values fill its "?"
    // marks from left to right.
    QString sql = QStringLiteral("SELECT COUNT(*) AS RCOUNT FROM ") + CheckedName();
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return Db().Retrying([&] { return int(ToInt(Db().Run(sql, values).Rows.at(0).at(0))); });
}

int TMyTbl::RecordCount()
{
    RequireOpen();
    QVariantList binds;
    // Counts in the database on each call, within the current range; a row not yet posted is not
    // included.
    const QString where = RangeWhere(binds);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + CheckedName();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return int(ToInt(Db().Run(sql, binds).Rows.at(0).at(0)));
}

std::shared_ptr<TXMLTag> DocumentOf(TMyFieldAccess &source, int index)
{
    // The source keeps ownership, hence the deleter that does nothing: the result must not outlive
    // the source's document. In the other branch the caller gets a new document of its own.
    if (source.Fields()[size_t(index)].IsXML())
        return std::shared_ptr<TXMLTag>(source.GetXML(index), [](TXMLTag *) {});
    auto doc = std::make_shared<TXMLTag>();
    TagTextToDoc(source.GetString(index), *doc);
    return doc;
}

void TMyTbl::CopyToTable(TMyTbl &target)
{
    CopyByName(*this, target, true);
}
void TMyTbl::CopyToMem(TMyMem &target)
{
    CopyByName(*this, target, true);
}

void TMyTbl::CopyFromMem(TMyMem &source, int mode)
{
    if (mode == 1)
        Append();
    else if (mode == 2)
        Edit();
    // Driven by the source's types. In modes other than 1 and 2 the table must already be in
    // editing, and posting is left to the caller.
    CopyByName(source, *this, false);
    if (mode == 1 || mode == 2)
        Post();
}

// ---------------------------------------------------------------- cursor: SQL

std::vector<int> TMyTbl::OrderFields()
{
    std::vector<int> r;
    EnsureDeclared();
    // Without a selected index the list is empty and the order is by row id alone.
    if (m_activeIndex < 0)
        return r;
    for (const QString &name : m_indexes[size_t(m_activeIndex)].FieldList()) {
        const int i = IndexOfField(CheckedIdentifier(name));
        if (i < 0)
            throw EDatabaseError(
                QStringLiteral("索引のフィールド「%1」は宣言されていません。").arg(name));
        r.push_back(i);
    }
    return r;
}

QString TMyTbl::OrderBy(bool descending)
{
    const TSqlDialect &d = Db().Dialect();
    QStringList terms;
    for (int i : OrderFields())
        terms << d.OrderTerm(Fields()[size_t(i)].Name, descending);
    // With the row id as last term no two rows compare equal, which paging needs to neither skip
    // nor repeat one. Descending turns this term round too, so a backward page is the exact mirror
    // of a forward one.
    terms << (descending ? kRowId + QStringLiteral(" DESC") : kRowId);
    return terms.join(QStringLiteral(", "));
}

QVariant TMyTbl::KeyValue(int field, const QVariant &v)
{
    // A search value goes through the same conversion as a stored one: a text too long for its
    // field is cut alike and still finds its row.
    return ColumnValue(field, v);
}

namespace {
// Comparisons in the index order, where a null (empty) value sorts before every other. In a key
// search (Loose) an empty text also matches the nulls that rows written by older versions hold
// for it; walking the rows compares exactly, so that every row keeps its one place in order.
struct Cmp
{
    // Each method returns the SQL for one test and appends exactly the values for the "?" marks in
    // it, so the calls must follow the order of the pieces in the final text.
    QString col;
    QVariant v;
    bool Loose = false;
    bool Blank() const
    {
        return Loose && v.typeId() == QMetaType::QString && v.toString().isEmpty();
    }
    QString Eq(QVariantList &b) const
    {
        // "= NULL" is not true for any row in SQL, so null needs its own test.
        if (v.isNull())
            return col + QStringLiteral(" IS NULL");
        b << v;
        if (Blank())
            return QStringLiteral("(%1 IS NULL OR %1 = ?)").arg(col);
        return col + QStringLiteral(" = ?");
    }
    QString Gt(QVariantList &b) const
    {
        // Null is the lowest value, so everything that is not null comes after it.
        if (v.isNull())
            return col + QStringLiteral(" IS NOT NULL");
        b << v;
        return col + QStringLiteral(" > ?");
    }
    QString Lt(QVariantList &b) const
    {
        // Nothing sorts before the lowest value, and in a loose search an empty text counts as
        // that lowest value.
        if (v.isNull() || Blank())
            return QStringLiteral("1 = 0");
        b << v;
        // SQL's "<" leaves nulls out although they sort first, so they are added by hand.
        return QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(col);
    }
    QString Ge(QVariantList &b) const
    {
        if (v.isNull() || Blank())
            return QStringLiteral("1 = 1");
        b << v;
        return col + QStringLiteral(" >= ?");
    }
    QString Le(QVariantList &b) const
    {
        // At or below the lowest value means equal to it, and Eq already knows the null and blank
        // forms.
        if (v.isNull() || Blank())
            return Eq(b);
        b << v;
        return QStringLiteral("(%1 IS NULL OR %1 <= ?)").arg(col);
    }
};

// Lexicographic comparison of (c1..cn) with the values: the strict part on each level, and
// the last level's own test.
QString Chain(const std::vector<Cmp> &c, size_t i, bool greater, bool orEqualAtEnd, QVariantList &b)
{
    // For (A, B) greater than (1, 2) the result is "(A > ? OR (A = ? AND B > ?))" with the values
    // 1, 1, 2. It needs at least one comparison in the list.
    if (i + 1 == c.size()) {
        if (orEqualAtEnd)
            return greater ? c[i].Ge(b) : c[i].Le(b);
        return greater ? c[i].Gt(b) : c[i].Lt(b);
    }
    // These three calls append to the same bind list, so they run in the order in which their
    // texts are placed below.
    const QString strict = greater ? c[i].Gt(b) : c[i].Lt(b);
    const QString eq = c[i].Eq(b);
    const QString rest = Chain(c, i + 1, greater, orEqualAtEnd, b);
    return QStringLiteral("(%1 OR (%2 AND %3))").arg(strict, eq, rest);
}
} // namespace

QString TMyTbl::RangeWhere(QVariantList &binds)
{
    if (!m_hasRange)
        return QString();
    const std::vector<int> fields = OrderFields();
    auto cmps = [&](const QVariantList &values) {
        std::vector<Cmp> c;
        // Fewer values than index fields make a prefix range; values beyond the last index field
        // are ignored.
        for (int k = 0; k < values.size() && k < int(fields.size()); ++k) {
            const int f = fields[size_t(k)];
            c.push_back({Fields()[size_t(f)].Name, KeyValue(f, values.at(k)), true});
        }
        return c;
    };
    const std::vector<Cmp> lo = cmps(m_rangeStart), hi = cmps(m_rangeEnd);
    QStringList parts;
    bool same = lo.size() == hi.size();
    // Null flags are compared as well, so a null bound is not taken for an equal value that is not
    // null. Identical bounds, such as {5} and {5}, become plain equality.
    for (size_t k = 0; same && k < lo.size(); ++k)
        same = lo[k].v == hi[k].v && lo[k].v.isNull() == hi[k].v.isNull();
    if (same) {
        for (const Cmp &c : lo)
            parts << c.Eq(binds);
    } else {
        if (!lo.empty()) {
            // Implied by the chain that follows, it states the bound on the leading field alone.
            // Start {5, 1} gives "A >= 5 AND (A > 5 OR (A = 5 AND B >= 1))", with the values bound
            // in place of the numbers.
            if (!lo[0].v.isNull())
                parts << lo[0].Ge(binds);
            parts << Chain(lo, 0, true, true, binds);
        }
        if (!hi.empty())
            parts << Chain(hi, 0, false, true, binds);
    }
    return parts.join(QStringLiteral(" AND "));
}

QString TMyTbl::AfterWhere(const Row &row, Dir dir, QVariantList &binds)
{
    std::vector<Cmp> c;
    bool anyNull = false;
    for (int f : OrderFields()) {
        // Takes the stored values as they are and leaves Loose off, since the test must separate
        // this very row from its neighbours.
        c.push_back({Fields()[size_t(f)].Name, row.Values[size_t(f)]});
        anyNull = anyNull || row.Values[size_t(f)].isNull();
    }
    // Forward, rows with nulls lie before this one and SQL's row comparison leaves them out by
    // itself. Backward they have to be included, and a null in the row itself cannot be compared,
    // so both cases use the chain.
    if (dir == Dir::Forward && !anyNull) {
        // A row-value comparison walks the index directly.
        QStringList cols, marks;
        for (const Cmp &x : c) {
            cols << x.col;
            marks << QStringLiteral("?");
            binds << x.v;
        }
        cols << kRowId;
        marks << QStringLiteral("?");
        binds << row.Id;
        return QStringLiteral("(%1) > (%2)")
            .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    // The row id takes part as the last level, so rows with equal keys are still passed one by
    // one.
    c.push_back({kRowId, row.Id});
    return Chain(c, 0, dir == Dir::Forward, false, binds);
}

QString TMyTbl::PageSql(const QString &where, bool descending, int limit)
{
    QString sql =
        QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + CheckedName();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + OrderBy(descending);
    sql += QStringLiteral(" LIMIT %1").arg(limit);
    return sql;
}

void TMyTbl::Fetch(const QString &where, const QVariantList &binds, bool descending, int limit,
                   std::vector<Row> &rows,
                   const std::function<void(const Row &last, int count)> *last)
{
    const QString sql = PageSql(where, descending, limit);
    const std::vector<int> &cols = ReadColumns();
    const size_t n = Fields().size();
    const int idColumn = int(cols.size());
    std::vector<bool> read(n, false);
    for (int i : cols)
        read[size_t(i)] = true;
    std::vector<int> unread;
    for (size_t i = 0; i < n; ++i)
        if (!read[i])
            unread.push_back(int(i));
    // The rows of the last page lend their buffers to the new one.
    // Each value goes straight from the query into its row; only the fields not read are
    // emptied apart.
    const auto take = [&](const TSqlRow &q, Row &row) {
        // A reused row already has the right size and needs only its unread fields cleared; a new
        // one is filled with nulls first.
        if (row.Values.size() != n)
            row.Values.assign(n, QVariant());
        else
            for (int i : unread)
                row.Values[size_t(i)] = QVariant();
        for (size_t k = 0; k < cols.size(); ++k)
            row.Values[size_t(cols[k])] = q.Value(int(k));
        row.Id = q.Value(idColumn).toLongLong();
    };
    size_t count = 0;
    const TSqlWhole whole = [&](const TSqlRow &q, int rowCount) {
        Row row;
        take(q, row);
        (*last)(row, rowCount);
    };
    Db().RunRows(
        sql, binds,
        [&](const TSqlRow &q) {
            // Grows the vector only past the rows it already holds; the resize at the end removes
            // those left over from a longer page.
            if (count == rows.size())
                rows.emplace_back();
            take(q, rows[count++]);
        },
        last ? &whole : nullptr);
    rows.resize(count);
}

bool TMyTbl::ForEachRow(const std::vector<int> &fields,
                        const std::function<void(const TSqlRow &)> &row)
{
    CheckBrowseMode();
    // False tells the caller that no row was visited, as the values would have to come from the
    // source or the buffers. The check before it has already stored a row in editing.
    if (m_source || BufferOnly)
        return false;
    QStringList names;
    for (int i : fields)
        names << CheckedIdentifier(FieldItem(i).Name);
    QVariantList binds;
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + CheckedName();
    if (const QString range = RangeWhere(binds); !range.isEmpty())
        sql += QStringLiteral(" WHERE ") + range;
    sql += QStringLiteral(" ORDER BY ") + OrderBy(false);
    // One statement for the whole walk: the pages of the cursor would read the same rows.
    ResetCursor();
    // The callback sees the values in the order of the fields argument, without a row id.
    // Afterwards the table is open but has no current row.
    Db().RunRows(sql, binds, row);
    return true;
}

QString TMyTbl::PageWhere(Dir dir, const Row *from, QVariantList &binds)
{
    QStringList where;
    // The range comes first in both the text and the binds; AfterWhere then appends its own
    // values.
    const QString range = RangeWhere(binds);
    if (!range.isEmpty())
        where << range;
    if (from)
        where << AfterWhere(*from, dir, binds);
    return where.join(QStringLiteral(" AND "));
}

bool TMyTbl::FetchPage(Dir dir, const Row *from)
{
    const bool walking = from && dir == m_pageDir;
    // A walk going on in one direction gets pages of 32, 64, 128 rows and so on up to kMaxPage; a
    // new start or a turn begins at 32 again.
    m_pageSize = walking ? std::min(m_pageSize * 2, kMaxPage) : 32;
    QVariantList binds;
    const QString where = PageWhere(dir, from, binds);
    // The page after this one, sent while this one is read.
    const auto sendNext = [&](const Row &last) {
        QVariantList nextBinds;
        const QString next = PageWhere(dir, &last, nextBinds);
        // Uses the size rule that the next FetchPage of this walk will apply, so the statement
        // sent ahead is the one that page will ask for.
        Db().ReadAhead(PageSql(next, dir == Dir::Backward, std::min(m_pageSize * 2, kMaxPage)),
                       nextBinds);
    };
    // Rows sent ahead are all at hand before they are taken in: the next page goes out first,
    // so that the server works on it meanwhile.
    bool sentEarly = false;
    const std::function<void(const Row &, int)> early = [&](const Row &last, int count) {
        // A page that is not full has nothing behind it, so nothing is sent after it.
        if ((!walking || m_readAhead) && count == m_pageSize) {
            sendNext(last);
            sentEarly = true;
        }
    };
    Fetch(where, binds, dir == Dir::Backward, m_pageSize, m_page, &early);
    // A walk whose page sent ahead was given up by a statement in between sends no more: its
    // caller writes between the pages.
    if (!walking)
        m_readAhead = true;
    else if (m_aheadSent && !Db().RowsReadAhead())
        m_readAhead = false;
    m_aheadSent = sentEarly;
    m_pagePos = 0;
    m_pageDir = dir;
    // Second chance for a full page that the callback did not announce; by now all of its rows
    // have been taken in.
    if (!sentEarly && m_readAhead && int(m_page.size()) == m_pageSize && Db().IsServer()) {
        sendNext(m_page.back());
        m_aheadSent = true;
    }
    return !m_page.empty();
}

void TMyTbl::MoveTo(Row &row)
{
    // The row read is not read again from where it came; the buffer it gets back is reused.
    std::swap(m_row, row);
    m_hasRow = true;
}

// ---------------------------------------------------------------- cursor: moves

// Moving away from a row being edited stores it first.
void TMyTbl::CheckBrowseMode()
{
    RequireOpen();
    if (m_state == TTableState::Edit || m_state == TTableState::Insert)
        Post();
}

void TMyTbl::First()
{
    CheckBrowseMode();
    if (FetchPage(Dir::Forward, nullptr)) {
        // On a forward page entry 0 is the first row; Last uses entry 0 too, because its page is
        // read in descending order.
        MoveTo(m_page[0]);
        m_eof = false;
    } else {
        ResetCursor();
    }
    m_bof = true;
}

void TMyTbl::Last()
{
    CheckBrowseMode();
    if (FetchPage(Dir::Backward, nullptr)) {
        MoveTo(m_page[0]);
        m_bof = false;
    } else {
        ResetCursor();
    }
    m_eof = true;
}

void TMyTbl::Next()
{
    CheckBrowseMode();
    if (!m_hasRow) {
        m_eof = true;
        return;
    }
    m_bof = false;
    if (m_pageDir == Dir::Forward && m_pagePos + 1 < m_page.size()) {
        MoveTo(m_page[++m_pagePos]); // a page is read forward once
        m_eof = false;
        // The page sent ahead is taken in as it comes, so that the server never waits.
        if (m_aheadSent && m_pagePos % kPollRows == 0)
            Db().PollReadAhead();
        return;
    }
    // A page with fewer rows than asked for was the end of the data, so no statement is spent on
    // finding that out. Post and FindKey empty the page, which turns this shortcut off.
    if (m_pageDir == Dir::Forward && !m_page.empty() && int(m_page.size()) < m_pageSize) {
        m_eof = true; // the last page was short: nothing follows
        return;
    }
    const Row from = m_row;
    if (FetchPage(Dir::Forward, &from)) {
        MoveTo(m_page[0]);
        m_eof = false;
    } else {
        // The last row stays current and readable; only the flag tells that the walk is over.
        m_eof = true;
    }
}

void TMyTbl::Prior()
{
    CheckBrowseMode();
    if (!m_hasRow) {
        m_bof = true;
        return;
    }
    m_eof = false;
    if (m_pageDir == Dir::Backward && m_pagePos + 1 < m_page.size()) {
        MoveTo(m_page[++m_pagePos]);
        m_bof = false;
        return;
    }
    // Also the way to turn round: a forward page is of no use here, so a backward page is fetched
    // starting from the current row.
    const Row from = m_row;
    if (FetchPage(Dir::Backward, &from)) {
        MoveTo(m_page[0]);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

bool TMyTbl::IsEmpty()
{
    RequireOpen();
    // Judges by the cursor, not by a query: with a range set, it means that the cursor has no row
    // within that range.
    return !m_hasRow && m_state != TTableState::Insert;
}

void TMyTbl::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    // Stores a row in editing before the bounds change. The cursor then goes to the first row of
    // the range, or has no row when the range is empty.
    CheckBrowseMode();
    m_hasRange = true;
    m_rangeStart = startValues;
    m_rangeEnd = endValues;
    First();
}

void TMyTbl::CancelRange()
{
    CheckBrowseMode();
    m_hasRange = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    First();
}

bool TMyTbl::FindKey(const QVariantList &values)
{
    CheckBrowseMode();
    const std::vector<int> fields = OrderFields();
    // A prefix of the index fields is enough: with index (A, B), {5} finds the first row in index
    // order with A = 5.
    if (values.size() > int(fields.size()) || values.isEmpty())
        throw EDatabaseError(
            QStringLiteral("テーブル %1 の索引のフィールド数と検索値の数が合いません。")
                .arg(TableName()));
    QVariantList binds;
    QStringList where;
    const QString range = RangeWhere(binds);
    if (!range.isEmpty())
        where << range;
    for (int k = 0; k < values.size(); ++k) {
        const int f = fields[size_t(k)];
        where << Cmp{Fields()[size_t(f)].Name, KeyValue(f, values.at(k)), true}.Eq(binds);
    }
    std::vector<Row> rows;
    Fetch(where.join(QStringLiteral(" AND ")), binds, false, 1, rows);
    // On a miss the cursor keeps its row, page and flags, as the search used a vector of its own.
    if (rows.empty())
        return false;
    MoveTo(rows[0]);
    // The old page does not surround the found row, so the next move has to page from that row.
    m_page.clear();
    m_pagePos = 0;
    m_eof = m_bof = false;
    return true;
}

// ---------------------------------------------------------------- cursor: writes

void TMyTbl::Append()
{
    CheckBrowseMode();
    m_edit.Id = 0;
    const TMyFld &fields = Fields();
    if (m_blank.size() != fields.size()) {
        m_blank.assign(fields.size(), QVariant());
        // Text fields start empty rather than null, as ColumnValue stores them; the other fields
        // start null. The template is built again when the number of fields differs.
        for (int i : Columns())
            if (fields[size_t(i)].DataType == ftString || fields[size_t(i)].DataType == ftMemo)
                m_blank[size_t(i)] = QStringLiteral("");
    }
    m_edit.Values = m_blank; // one copy each, where making them anew costs three calls
    m_dirty.assign(fields.size(), false);
    m_state = TTableState::Insert;
}

void TMyTbl::Edit()
{
    RequireOpen();
    if (m_state == TTableState::Edit || m_state == TTableState::Insert)
        return;
    if (!m_hasRow) {
        Append(); // editing an empty table starts a new row
        return;
    }
    // Refused because the unread fields of m_row are null and would be taken for real values.
    if (!m_readFields.empty())
        throw EDatabaseError(
            QStringLiteral("テーブル %1 は一部のフィールドだけを読んでいるため編集できません。")
                .arg(TableName()));
    m_edit = m_row;
    m_dirty.assign(Fields().size(), false);
    m_state = TTableState::Edit;
}

void TMyTbl::Cancel()
{
    // m_row was not touched by the editing, so the earlier current row shows again.
    if (m_state == TTableState::Edit || m_state == TTableState::Insert)
        m_state = TTableState::Browse;
}

void TMyTbl::Post()
{
    RequireOpen();
    if (m_state != TTableState::Edit && m_state != TTableState::Insert)
        return;
    const QString name = CheckedName();
    const std::vector<int> &cols = Columns();
    // Required fields are checked before a statement is built. If anything below throws, the state
    // stays Edit or Insert, so the caller can correct the values or cancel.
    for (int i : cols) {
        const TMyFldItem &f = Fields()[size_t(i)];
        const QVariant &v = m_edit.Values[size_t(i)];
        if (f.Required)
            RequireValue(f, v.isNull() || ((f.DataType == ftString || f.DataType == ftMemo) &&
                                           v.toString().isEmpty()));
    }
    if (m_state == TTableState::Insert) {
        QVariantList binds;
        binds.reserve(qsizetype(cols.size()));
        for (int i : cols)
            binds << m_edit.Values[size_t(i)];
        m_edit.Id = Db().AppendRow(name, InsertColumns(name), std::move(binds), GatherAppends);
    } else {
        QStringList sets;
        QVariantList binds;
        // Only changed columns are set, so changes that others made to the remaining columns
        // survive; with nothing changed, no statement runs.
        for (int i : cols)
            if (m_dirty[size_t(i)]) {
                sets << Fields()[size_t(i)].Name + QStringLiteral(" = ?");
                binds << m_edit.Values[size_t(i)];
            }
        if (!sets.isEmpty()) {
            // Bound last, for the "?" behind WHERE.
            binds << m_edit.Id;
            const TSqlResult r = Db().Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                              .arg(name, sets.join(QStringLiteral(", ")), kRowId),
                                          binds);
            if (r.RowsAffected == 0)
                throw EDatabaseError(
                    QStringLiteral("レコードは他のユーザーによって削除されています。"));
        }
    }
    MoveTo(m_edit); // an edit or append starts its row anew
    m_state = TTableState::Browse;
    // The page was read before this change and may no longer fit; the next move starts from the
    // posted row.
    m_page.clear();
    m_pagePos = 0;
    m_eof = m_bof = false;
}

void TMyTbl::RequireValue(const TMyFldItem &f, bool empty)
{
    // An empty text counts as no value, as it did on the old engine.
    if (empty)
        throw EDatabaseError(QStringLiteral("フィールド「%1」に値が必要です。").arg(f.Name));
}

const QString &TMyTbl::InsertColumns(const QString &name)
{
    // Rebuilt after FieldsChanged has emptied it or when the table name differs from the one it
    // was made for.
    if (m_insertColumns.isEmpty() || m_insertFor != name) {
        QStringList names;
        for (int i : Columns())
            names << CheckedIdentifier(Fields()[size_t(i)].Name);
        m_insertColumns = names.join(QStringLiteral(", "));
        m_insertFor = name;
    }
    return m_insertColumns;
}

void TMyTbl::PostValues(TSqlValues &row)
{
    RequireOpen();
    // The name was checked when the insert's columns were made for it.
    const QString name =
        m_insertFor == m_name && !m_insertColumns.isEmpty() ? m_name : CheckedName();
    const std::vector<int> &cols = Columns();
    TSqlValues binds;
    binds.reserve(cols.size());
    for (int i : cols) {
        const TMyFldItem &f = Fields()[size_t(i)];
        TSqlValue &v = row[size_t(i)];
        if (f.Required)
            RequireValue(f, v.Kind == TSqlValue::Null ||
                                (v.Kind == TSqlValue::Text && v.Str.isEmpty()));
        // Moved, not copied, so the caller's values are used up; this holds for the fields before
        // a refused one as well.
        binds.push_back(std::move(v));
    }
    // The rows read ahead no longer show the table, and none of them is the new one.
    ResetCursor();
    Db().AppendRow(name, InsertColumns(name), std::move(binds), GatherAppends);
}

void TMyTypedAppend::Append()
{
    // Stores a row still in editing on the table itself, so that the two ways of adding rows do
    // not mix.
    m_t.CheckBrowseMode();
    const TMyFld &fields = m_t.Fields();
    if (m_t.m_typedBlank.size() != fields.size()) {
        TSqlValues blank(fields.size());
        // Same starting values as in TMyTbl::Append: a text field that is not set is sent as empty
        // text.
        for (int i : m_t.Columns())
            if (fields[size_t(i)].DataType == ftString || fields[size_t(i)].DataType == ftMemo)
                blank[size_t(i)].Kind = TSqlValue::Text;
        m_t.m_typedBlank = std::move(blank);
    }
    // The row before was moved on whole, so only the kinds need setting again.
    const TSqlValues &blank = m_t.m_typedBlank;
    m_row.resize(blank.size());
    for (size_t i = 0; i < blank.size(); ++i) {
        m_row[i].Kind = blank[i].Kind;
        m_row[i].Str.clear();
    }
    m_open = true;
}

TSqlValue &TMyTypedAppend::At(int index)
{
    // Setting a value is allowed only between Append and Post.
    if (!m_open)
        throw EDatabaseError(
            QStringLiteral("テーブル %1 は編集中ではありません。").arg(m_t.TableName()));
    return m_row[size_t(index)];
}

void TMyTypedAppend::Convert(int index, const TMyFldItem &f, const QVariant &value)
{
    TSqlValue &v = At(index);
    // The slow path: the table's own conversion and range checks apply, and a placeholder is left
    // alone.
    if (f.DataType != ftUnknown)
        v = FromVariant(m_t.ColumnValue(index, value));
}

void TMyTypedAppend::SetInteger(int index, qint32 value)
{
    const TMyFldItem &f = m_t.FieldItem(index); // refuses an index without a field
    if (f.DataType == ftInteger || (f.DataType == ftSmallint && value == qint16(value))) {
        TSqlValue &v = At(index);
        v.Kind = TSqlValue::Integer;
        v.Int = value;
    } else {
        Convert(index, f, value);
    }
}

void TMyTypedAppend::SetFloat(int index, Extended value)
{
    const TMyFldItem &f = m_t.FieldItem(index);
    const double d = double(value);
    if (f.DataType == ftFloat && std::isfinite(d)) {
        TSqlValue &v = At(index);
        v.Kind = TSqlValue::Float;
        v.Real = d;
    } else {
        Convert(index, f, d);
    }
}

void TMyTypedAppend::SetString(int index, const QString &value)
{
    const TMyFldItem &f = m_t.FieldItem(index);
    if (f.DataType == ftString || f.DataType == ftMemo) {
        TSqlValue &v = At(index);
        // Checked and cut to the field's size by the table, like a text written through SetString
        // there.
        v.Str = m_t.ColumnString(index, value);
        v.Kind = TSqlValue::Text;
    } else {
        Convert(index, f, value);
    }
}

QString TMyTypedAppend::GetString(int index) const
{
    const TSqlValue &v = m_row.at(size_t(index));
    // Gives back text values alone; a number or null comes out as an empty string.
    return v.Kind == TSqlValue::Text ? v.Str : QString();
}

void TMyTypedAppend::Post()
{
    if (!m_open)
        return;
    // Closed before posting, because PostValues moves the values out as it goes: a row refused
    // half way could not be posted again and needs a new Append.
    m_open = false;
    m_t.PostValues(m_row);
}

void TMyTbl::Delete()
{
    RequireOpen();
    if (m_state == TTableState::Insert) {
        Cancel();
        return;
    }
    // Changes made in editing are dropped; the stored row is what gets deleted.
    Cancel();
    if (!m_hasRow)
        throw EDatabaseError(
            QStringLiteral("テーブル %1 に削除するレコードがありません。").arg(TableName()));
    const TSqlResult r = Db().Run(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(CheckedName(), kRowId), {m_row.Id});
    if (r.RowsAffected == 0)
        throw EDatabaseError(QStringLiteral("レコードは他のユーザーによって削除されています。"));
    // A copy, as m_row is replaced while its values are still needed. Paging from a deleted row
    // works because its key values and id are compared, not looked up.
    const Row gone = m_row;
    if (FetchPage(Dir::Forward, &gone)) {
        MoveTo(m_page[0]);
        m_eof = m_bof = false;
    } else if (FetchPage(Dir::Backward, &gone)) {
        MoveTo(m_page[0]);
        m_page.clear();
        m_bof = false;
        m_eof = true;
    } else {
        ResetCursor();
    }
}

// ---------------------------------------------------------------- key generators

// The next free key after the last one in index order, wrapping to 1 after max; the keys are
// read in batches in index order rather than probed one by one.
qint64 TMyTbl::NewKey(int fieldIndex, qint64 max)
{
    const QString col = CheckedIdentifier(FieldItem(fieldIndex).Name);
    // Stores a row in editing and moves the cursor to the last row of the current range, whose key
    // is the starting point. With no row the start is 0 and the first candidate 1.
    Last();
    RequireRead(fieldIndex);
    const qint64 last = m_hasRow ? ToInt(m_row.Values[size_t(fieldIndex)]) : 0;
    qint64 cand = last + 1;
    int wraps = 0;
    // Last key 32767 with max 32767 gives 32768, which is out of range, so the search starts again
    // at 1.
    if (cand <= 0 || cand > max) {
        cand = 1;
        ++wraps;
    }
    const auto full = [] { return EDatabaseError(QStringLiteral("Index is Full")); };
    for (;;) {
        // Coming back to the last key, or wrapping a second time, means that no free key was
        // found.
        if (cand == last || wraps > 1)
            throw full();
        QVariantList binds;
        QString where = RangeWhere(binds);
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += col + QStringLiteral(" >= ?");
        binds << cand;
        const TSqlResult keys =
            Db().Run(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1024")
                         .arg(col, CheckedName(), where),
                     binds);
        bool restart = false;
        for (const auto &r : keys.Rows) {
            const qint64 k = ToInt(r.at(0));
            // Keys arrive in rising order, so a larger one proves a gap: with 1, 2 and 4 taken,
            // candidate 1 moves to 2 and 3, and at key 4 the answer is 3.
            if (k > cand)
                return cand;
            if (k < cand)
                continue;
            ++cand; // taken
            if (cand > max) {
                cand = 1;
                ++wraps;
                // The rest of this batch lies past max, so a new query has to start from 1.
                restart = true;
                break;
            }
            if (cand == last)
                throw full();
        }
        // A batch that is not full held all keys from its start onward, and the candidate has
        // moved past each of them. A full one is followed by another query from the candidate.
        if (!restart && keys.Rows.size() < 1024)
            return cand;
    }
}

qint32 TMyTbl::NewIntegerKey(int fieldIndex)
{
    return qint32(NewKey(fieldIndex, 2147483647));
}

qint16 TMyTbl::NewSmallintKey(int fieldIndex)
{
    return qint16(NewKey(fieldIndex, 32767));
}

bool FindRowByKey(TMyTbl &table, qint32 key)
{
    // The range goes first, as it could hide the row. Range and index stay changed even when the
    // result is false.
    table.CancelRange();
    table.SelectIndex(0);
    if (key <= 0 || !table.FindKey({key}))
        return false;
    // Loads the field buffers from the row found; after a miss they keep their earlier content.
    table.ReadRecord();
    return true;
}

} // namespace zq
