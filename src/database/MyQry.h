#pragma once
// The SQL query of the system: SQL lines with named parameters (":NAME", always bound), run
// with the retry rule; the rows are read completely and walked with First/Next/Eof.
#include "database/DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace zq {

class TMyDb;

class TMyParam
{
public:
    QString Name;
    QVariant Value;

    void SetAsString(const QString &v) { Value = v; }
    void SetAsInteger(qint32 v) { Value = v; }
    void SetAsSmallint(qint16 v) { Value = qint32(v); }
    void SetAsFloat(Extended v) { Value = double(v); }
    void SetAsBoolean(bool v) { Value = v; }
    void SetAsVariant(const QVariant &v) { Value = v; }
    void Clear() { Value = QVariant(); }
    QString AsString() const { return Value.toString(); }
};

// One column value of the current row.
class TMyQryField
{
public:
    explicit TMyQryField(QVariant v)
        : m_value(std::move(v))
    {
    }
    bool IsNull() const { return m_value.isNull(); }
    QString AsString() const { return m_value.isNull() ? QString() : m_value.toString(); }
    qint32 AsInteger() const { return m_value.isNull() ? 0 : qint32(m_value.toLongLong()); }
    Extended AsFloat() const { return m_value.isNull() ? 0 : m_value.toDouble(); }
    bool AsBoolean() const { return AsInteger() != 0; }
    QVariant AsVariant() const { return m_value; }

private:
    QVariant m_value;
};

class TMyQry
{
public:
    explicit TMyQry(TMyDb *owner);
    virtual ~TMyQry();
    TMyQry(const TMyQry &) = delete;
    TMyQry &operator=(const TMyQry &) = delete;

    TMyDb *Database() const { return m_db; }
    // The statement's lines, which callers clear and fill.
    QStringList &GetSQL() { return m_sql; }
    TMyParam &ParamByName(const QString &name);
    int ParamCount();
    TMyParam &Param(int index);
    // Preparing happens when the statement runs; kept for callers that prepare first.
    void Prepare() { Params(); }
    void UnPrepare() {}

    void Open();
    int ExecSQL();
    void Close();
    bool Active() const { return m_active; }
    int RowsAffected() const { return m_rowsAffected; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_rows.empty(); }
    int RecordCount() const { return int(m_rows.size()); }
    int FieldCount() const { return int(m_columns.size()); }
    QString FieldName(int index) const { return m_columns.value(index); }
    // Column index by name (letter case ignored, as the server folds names); -1 when absent.
    int FindField(const QString &name) const;
    // The column's value on the current row; throws when the column does not exist.
    TMyQryField FieldByName(const QString &name) const;
    QVariant FieldValue(const QString &name) const;

    // MD5 text of the SQL lines and the parameter values (a cache key for the result).
    QString GetDigest();

    // Declared fields, read by declaration index from the same-named columns.
    virtual void DeclareQuery() {}
    void ClearFields();
    void AddField(const QString &name, quint8 dataType, qint32 size, quint8 required, quint8 asXML);
    int IndexOfField(const QString &name);
    qint32 GetInteger(int index);
    qint16 GetSmallint(int index);
    Extended GetFloat(int index);
    QString GetString(int index);
    QVariant GetVariant(int index);
    // The column's tag text as a new document, owned by the query until it is destroyed.
    TXMLTag *GetXML(int index);
    // The setters write the column of the current row of the result as it was read (the
    // database is not changed); a table bound to the query reads the new value. Integer and
    // Smallint are written as integers, an XML document as its tag text (none: empty text).
    void SetInteger(int index, qint32 value);
    void SetSmallint(int index, qint16 value);
    void SetFloat(int index, Extended value);
    void SetString(int index, const QString &value);
    void SetVariant(int index, const QVariant &value);
    void SetXML(int index, const TXMLTag *doc);

private:
    struct Parsed
    {
        QString text;      // the SQL with each parameter replaced by "?"
        QStringList order; // the parameter name of each "?"
    };
    std::vector<TMyParam> &Params();
    QVariantList Binds();
    const QString &DeclaredName(int index);
    void Declare();
    QVariant &CurrentValue(int index);

    TMyDb *m_db;
    QStringList m_sql;
    QString m_parsedFrom;
    Parsed m_parsed;
    std::vector<TMyParam> m_params;
    TMyFld m_fields;
    std::vector<std::unique_ptr<TXMLTag>> m_docs;
    bool m_declared = false;

    bool m_active = false;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_pos = 0;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;
};

} // namespace zq
