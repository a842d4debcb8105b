/*
 * Runs SQL text with named parameters and keeps the complete result in memory. Params turns the
 * lines into a statement with "?" marks, Binds lines the values up with those marks, and Open or
 * ExecSQL hands both to the database under its retry rule. Open stores columns and rows, over
 * which First, Next, Prior and Last only move m_pos and the two end flags. Field access by
 * declaration index goes through the declared name to the column of that name, and the setters
 * change the stored rows alone.
 */
#include "database/MyQry.h"

#include "database/MyDb.h"
#include "foundation/Digest.h"

namespace zq {

TMyQry::TMyQry(TMyDb *owner)
    : m_db(owner)
{
}

TMyQry::~TMyQry() = default;

void TMyQry::Declare()
{
    if (m_declared)
        return;
    // Set before the call, because DeclareQuery uses ClearFields and AddField, which call Declare
    // again and would otherwise recurse without end.
    m_declared = true;
    DeclareQuery();
}

// Finds ":NAME" outside quoted text ("::" casts are left alone) and numbers the occurrences.
std::vector<TMyParam> &TMyQry::Params()
{
    // Callers edit the lines directly through GetSQL, so a change is noticed by comparing the
    // joined text with the one last parsed. A null m_parsedFrom means that nothing was parsed yet.
    const QString text = m_sql.join(QStringLiteral("\r\n"));
    if (text == m_parsedFrom && !m_parsedFrom.isNull())
        return m_params;
    Parsed p;
    std::vector<TMyParam> params;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote inside a literal closes and reopens it at once, so the text after it
        // still counts as quoted.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            p.text += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            p.text += c;
            continue;
        }
        // For "A = :KEY OR B = :key" the text becomes "A = ? OR B = ?", order holds KEY and key,
        // and one parameter results, as names are compared without case.
        if (c == QLatin1Char(':') && i + 1 < text.size() &&
            (text.at(i + 1).isLetter() || text.at(i + 1) == QLatin1Char('_')) &&
            text.at(i + 1).unicode() < 128 && (i == 0 || text.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j).unicode() < 128 &&
                   (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            p.order << name;
            p.text += QLatin1Char('?');
            bool known = false;
            for (const TMyParam &x : params)
                known = known || x.Name.compare(name, Qt::CaseInsensitive) == 0;
            if (!known) {
                TMyParam np{name, QVariant()};
                for (const TMyParam &old : m_params) // values of same-named parameters stay
                    if (old.Name.compare(name, Qt::CaseInsensitive) == 0)
                        np.Value = old.Value;
                params.push_back(np);
            }
            // The loop's own increment then lands on the first character after the name.
            i = j - 1;
            continue;
        }
        p.text += c;
    }
    m_parsed = p;
    m_params = std::move(params);
    m_parsedFrom = text;
    // An empty statement can join to a null string, which would look unparsed and be parsed again
    // on each call.
    if (m_parsedFrom.isNull())
        m_parsedFrom = QStringLiteral("");
    return m_params;
}

// The returned reference points into m_params and is good until changed SQL text is parsed, which
// replaces that vector.
TMyParam &TMyQry::ParamByName(const QString &name)
{
    for (TMyParam &p : Params())
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw EDatabaseError(QStringLiteral("パラメータ「%1」がありません。").arg(name));
}

int TMyQry::ParamCount()
{
    return int(Params().size());
}

TMyParam &TMyQry::Param(int index)
{
    // An index outside the parameters throws std::out_of_range.
    return Params().at(size_t(index));
}

QVariantList TMyQry::Binds()
{
    // Brings m_parsed.order up to date first; the list then gets one value per "?", so a name used
    // twice is bound twice.
    Params();
    QVariantList binds;
    for (const QString &name : m_parsed.order) {
        const QVariant &v = ParamByName(name).Value;
        CheckStorable(v, QStringLiteral("パラメータ「%1」").arg(name));
        binds << v;
    }
    return binds;
}

void TMyQry::Open()
{
    // Closing first means that a failed run leaves no rows of the previous result behind.
    Close();
    if (!m_db)
        throw EDatabaseError(QStringLiteral("クエリにデータベースが指定されていません。"));
    // The values are gathered once, outside the retried call, so each attempt sends the same ones.
    const QVariantList binds = Binds();
    TSqlResult r = m_db->Retrying([&] { return m_db->Run(m_parsed.text, binds); });
    m_columns = r.Columns;
    m_rows = std::move(r.Rows);
    m_rowsAffected = r.RowsAffected;
    m_active = true;
    First();
}

int TMyQry::ExecSQL()
{
    Close();
    if (!m_db)
        throw EDatabaseError(QStringLiteral("クエリにデータベースが指定されていません。"));
    const QVariantList binds = Binds();
    m_rowsAffected = m_db->Retrying([&] { return m_db->Run(m_parsed.text, binds); }).RowsAffected;
    return 0;
}

void TMyQry::Close()
{
    m_active = false;
    m_columns.clear();
    m_rows.clear();
    m_pos = 0;
    // Both flags set means no row to stand on, so a loop that tests Eof ends at once.
    m_eof = m_bof = true;
}

void TMyQry::First()
{
    m_pos = 0;
    m_bof = true;
    m_eof = m_rows.empty();
}

void TMyQry::Next()
{
    m_bof = false;
    // On the last row the position stays and only the flag is set: with 3 rows, the third Next
    // after First leaves m_pos at 2 with Eof true.
    if (m_pos + 1 < m_rows.size())
        ++m_pos;
    else
        m_eof = true;
}

void TMyQry::Prior()
{
    m_eof = false;
    if (m_pos > 0)
        --m_pos;
    else
        m_bof = true;
}

void TMyQry::Last()
{
    m_pos = m_rows.empty() ? 0 : m_rows.size() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
}

int TMyQry::FindField(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TMyQry::FieldValue(const QString &name) const
{
    const int i = FindField(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("フィールド「%1」が見つかりません。").arg(name));
    // An existing column without a current row gives null. After Close the column list is empty
    // too, so the check above throws instead.
    if (!m_active || m_rows.empty())
        return QVariant();
    return m_rows[m_pos][size_t(i)];
}

TMyQryField TMyQry::FieldByName(const QString &name) const
{
    return TMyQryField(FieldValue(name));
}

QString TMyQry::GetDigest()
{
    Params();
    QStringList lines = m_sql;
    // Seventeen significant digits tell any two different doubles apart, so parameters that differ
    // only in the last bits still give different digest input.
    for (const TMyParam &p : m_params)
        lines << (p.Value.typeId() == QMetaType::Double
                      ? QString::number(p.Value.toDouble(), 'g', 17)
                      : p.Value.toString());
    return MD5String(lines.join(QStringLiteral("\r\n")));
}

// ---- declared fields

void TMyQry::ClearFields()
{
    Declare();
    m_fields.clear();
}

void TMyQry::AddField(const QString &name, quint8 dataType, qint32 size, quint8 required,
                      quint8 asXML)
{
    Declare();
    m_fields.push_back(TMyFldItem::Declared(name, dataType, size, required, asXML));
}

int TMyQry::IndexOfField(const QString &name)
{
    Declare();
    // Compared with letter case here, unlike the column search in FindField.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Name == name)
            return int(i);
    return -1;
}

const QString &TMyQry::DeclaredName(int index)
{
    Declare();
    if (index < 0 || index >= int(m_fields.size()))
        throw EZQError(QStringLiteral("フィールド番号 %1 は宣言されていません。").arg(index));
    return m_fields[size_t(index)].Name;
}

qint32 TMyQry::GetInteger(int index)
{
    return FieldByName(DeclaredName(index)).AsInteger();
}
qint16 TMyQry::GetSmallint(int index)
{
    return qint16(GetInteger(index));
}
Extended TMyQry::GetFloat(int index)
{
    return FieldByName(DeclaredName(index)).AsFloat();
}
QString TMyQry::GetString(int index)
{
    return FieldByName(DeclaredName(index)).AsString();
}
QVariant TMyQry::GetVariant(int index)
{
    return FieldValue(DeclaredName(index));
}

TXMLTag *TMyQry::GetXML(int index)
{
    // Each call adds a document, even for the same field, so pointers handed out earlier stay
    // valid; they live on through Close and Open.
    m_docs.push_back(std::make_unique<TXMLTag>());
    TagTextToDoc(GetString(index), *m_docs.back());
    return m_docs.back().get();
}

QVariant &TMyQry::CurrentValue(int index)
{
    const int column = FindField(DeclaredName(index));
    if (column < 0)
        throw EDatabaseError(
            QStringLiteral("フィールド「%1」が見つかりません。").arg(DeclaredName(index)));
    if (!m_active || m_rows.empty())
        throw EDatabaseError(QStringLiteral("クエリに現在の行がありません。"));
    // Refers into the stored rows, so it must be used before the next Open, ExecSQL or Close.
    return m_rows[m_pos][size_t(column)];
}

void TMyQry::SetInteger(int index, qint32 value)
{
    CurrentValue(index) = value;
}
void TMyQry::SetSmallint(int index, qint16 value)
{
    SetInteger(index, value);
}
void TMyQry::SetFloat(int index, Extended value)
{
    CurrentValue(index) = double(value);
}
void TMyQry::SetString(int index, const QString &value)
{
    CurrentValue(index) = value;
}
void TMyQry::SetVariant(int index, const QVariant &value)
{
    CurrentValue(index) = value;
}
void TMyQry::SetXML(int index, const TXMLTag *doc)
{
    CurrentValue(index) = DocToTagText(doc);
}

} // namespace zq
