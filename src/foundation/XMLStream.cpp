#include "foundation/XMLStream.h"

#include "foundation/Cp932.h"
#include "foundation/TextFile.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace zq {

namespace {
constexpr qsizetype kFlushChars = 1 << 16;
// Rows built in bytes go out a megabyte at a time: a compressor behind the device works best on
// long pieces.
constexpr qsizetype kFlushBytes = 1 << 20;
constexpr qint64 kChunkBytes = 1 << 16;

bool IsCp932Lead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsNameStart(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsXmlSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// ---------------------------------------------------------------- writing

TXMLRowWriter::TXMLRowWriter(QIODevice *out, const QString &rootName, const QString &encoding)
    : m_out(out)
    , m_root(rootName)
    , m_encoding(encoding)
    , m_writer(encoding)
{
    m_text.reserve(kFlushChars + 4096);
}

void TXMLRowWriter::Start()
{
    if (!m_started) {
        m_text += QLatin1String("<?xml version=\"1.0\" encoding=\"") + m_encoding +
                  QLatin1String("\"?>\r\n<") + m_root + QLatin1Char('>');
        m_started = true;
    }
}

void TXMLRowWriter::Write(const TXMLNode *row)
{
    Start();
    m_writer.Write(row, m_text);
    if (m_text.size() >= kFlushChars)
        Flush();
}

void TXMLRowWriter::WriteTextElements(const QString &name, const QStringList &names,
                                      const QStringList &texts)
{
    Start();
    m_writer.WriteTextElements(name, names, texts, m_text);
    if (m_text.size() >= kFlushChars)
        Flush();
}

void TXMLRowWriter::BeginTextRow(const QString &name, const QStringList &names)
{
    Start();
    if (!m_text.isEmpty()) {
        m_bytes.Append(m_writer.Encode(m_text));
        m_text.clear();
    }
    m_writer.BeginTextRow(name, names, m_bytes);
}

void TXMLRowWriter::EndTextRow(const QString &name)
{
    m_writer.EndTextRow(name, m_bytes);
    if (m_bytes.Size() >= kFlushBytes)
        Flush();
}

void TXMLRowWriter::Finish()
{
    if (m_started) {
        m_text += QLatin1String("</") + m_root + QLatin1String(">\r\n");
    } else {
        // A root without rows is written as an empty element, as the whole document would be.
        m_text += QLatin1String("<?xml version=\"1.0\" encoding=\"") + m_encoding +
                  QLatin1String("\"?>\r\n<") + m_root + QLatin1String("/>\r\n");
        m_started = true;
    }
    Flush();
}

void TXMLRowWriter::Flush()
{
    if (!m_text.isEmpty()) {
        m_bytes.Append(m_writer.Encode(m_text));
        m_text.clear();
    }
    if (m_bytes.IsEmpty())
        return;
    const qint64 written = m_out->write(m_bytes.Data(), m_bytes.Size());
    const bool complete = written == m_bytes.Size();
    m_bytes.Clear(); // its room serves the next rows
    if (!complete)
        throw EFileError(QStringLiteral("ファイルに書き込めません。"));
}

// ---------------------------------------------------------------- reading

TXMLRowReader::TXMLRowReader(const QString &fileName)
    : m_fileName(fileName)
    , m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    m_reader.setNamespaceProcessing(false);
    m_in = &m_file;
    const QByteArray head = m_file.peek(16);
    if (head.size() == 16 && std::memcmp(head.constData(), kMagicXml, 4) == 0) {
        // Containers are not written as row files; their payload is read whole.
        qint64 length = 0;
        ReadContainerHeader(&m_file, kMagicXml, length);
        auto buffer = std::make_unique<QBuffer>();
        QByteArray xml;
        if (!InflateExact(&m_file, length, xml, true))
            throw EParserException(QStringLiteral("圧縮されたXMLの形式に誤りがあります。"));
        buffer->setData(xml);
        buffer->open(QIODevice::ReadOnly);
        m_inflated = std::move(buffer);
        m_in = m_inflated.get();
    }
}

TXMLRowReader::~TXMLRowReader() = default;

// Hands the parser the next piece of the file; false at its end.
bool TXMLRowReader::Feed()
{
    QByteArray bytes = m_in->read(kChunkBytes);
    const bool first = m_first;
    if (m_first) {
        m_first = false;
        if (bytes.isEmpty())
            throw EParserException(QStringLiteral("ファイルが空です。"));
        m_cp932 = DeclaresShiftJis(bytes);
    }
    if (bytes.isEmpty() && m_carry.isEmpty())
        return false;
    if (!m_cp932) {
        m_reader.addData(bytes);
        return !bytes.isEmpty();
    }
    bytes.prepend(m_carry);
    m_carry.clear();
    const bool atEnd = m_in->atEnd();
    // A byte below 0x40 is a character of its own and never the second byte of one, so the
    // piece may end right after the last such byte; when none stands near the end, the
    // characters are walked from the start.
    qsizetype cut = bytes.size();
    const qsizetype window = std::max<qsizetype>(0, bytes.size() - 4096);
    while (cut > window && uchar(bytes[cut - 1]) >= 0x40)
        --cut;
    if (cut == window) {
        cut = 0;
        while (cut < bytes.size()) {
            const qsizetype step = IsCp932Lead(uchar(bytes[cut])) ? 2 : 1;
            if (cut + step > bytes.size())
                break;
            cut += step;
        }
    }
    if (cut < bytes.size() && !atEnd) {
        m_carry = bytes.mid(cut);
        bytes.truncate(cut);
    }
    QByteArray utf8 = Cp932Decode(bytes).toUtf8();
    if (first)
        DeclareUtf8(utf8);
    m_reader.addData(utf8);
    return true;
}

QXmlStreamReader::TokenType TXMLRowReader::Read()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t != QXmlStreamReader::Invalid)
            return t;
        if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            Fail();
        if (!Feed())
            Fail();
    }
}

void TXMLRowReader::Fail()
{
    const QString where = QStringLiteral("（%1行目、%2文字目）")
                              .arg(m_reader.lineNumber())
                              .arg(m_reader.columnNumber() + 1);
    QString what;
    switch (m_reader.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        what = QStringLiteral("ファイルが途中で終わっています。");
        break;
    case QXmlStreamReader::NotWellFormedError:
        what = QStringLiteral("XMLの書式に誤りがあります") + where + QStringLiteral("。");
        break;
    default:
        what = QStringLiteral("XMLを読み取れません") + where + QStringLiteral("。");
        break;
    }
    throw EParserException(what);
}

QString TXMLRowReader::RootName()
{
    while (m_root.isEmpty()) {
        const QXmlStreamReader::TokenType t = Read();
        if (t == QXmlStreamReader::StartElement)
            m_root = m_reader.qualifiedName().toString();
        else if (t == QXmlStreamReader::EndDocument)
            throw EParserException(QStringLiteral("XMLの要素がありません。"));
    }
    return m_root;
}

TXMLNodePtr TXMLRowReader::Next()
{
    RootName();
    if (m_done)
        return nullptr;
    // Skip to the next child element of the root, or its end.
    for (;;) {
        const QXmlStreamReader::TokenType t = Read();
        if (t == QXmlStreamReader::StartElement)
            break;
        if (t == QXmlStreamReader::EndElement) {
            while (Read() != QXmlStreamReader::EndDocument) {
            }
            m_done = true;
            return nullptr;
        }
    }
    TXMLNodePtr row = TXMLNode::NewElement(m_reader.qualifiedName().toString());
    TXMLNode *cur = row.get();
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &a : attributes)
        cur->SetAttr(a.qualifiedName().toString(), a.value().toString());
    while (cur) {
        switch (Read()) {
        case QXmlStreamReader::StartElement: {
            TXMLNode *e =
                cur->AppendChild(TXMLNode::NewElement(m_reader.qualifiedName().toString()));
            const QXmlStreamAttributes attributes = m_reader.attributes();
            for (const QXmlStreamAttribute &a : attributes) // const: no copy of the list
                e->SetAttr(a.qualifiedName().toString(), a.value().toString());
            cur = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            cur = cur == row.get() ? nullptr : cur->ParentNode();
            break;
        case QXmlStreamReader::Characters:
            if (TXMLNode *last = cur->LastChild(); last && last->IsText())
                last->SetValue(last->Value() + m_reader.text());
            else
                cur->AppendChild(TXMLNode::NewText(m_reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            cur->AppendChild(TXMLNode::NewComment(m_reader.text().toString()));
            break;
        default:
            break;
        }
    }
    return row;
}

// ---------------------------------------------------------------- reading the plain form

class TXMLPlainRowReader::Impl
{
public:
    using EOutOfForm = TXMLPlainRowReader::EOutOfForm;

    explicit Impl(const QString &fileName)
        : m_file(fileName)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw EOutOfForm{};
        const QByteArray head = m_file.peek(256);
        if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") ||
            head.startsWith("\xFE\xFF") || head.startsWith(kMagicXml))
            throw EOutOfForm{};
        m_cp932 = DeclaresShiftJis(head);
        if (!m_cp932)
            m_utf8 = std::make_unique<QStringDecoder>(QStringDecoder::Utf8);
        Prolog();
    }

    const QString &RootName() const { return m_root; }

    // The next row element with its fields, or false after the root's end.
    bool Next(TXMLFlatRow &row)
    {
        row.Count = 0;
        if (m_done)
            return false;
        SkipSpace();
        if (!Has(2) || Char(0) != '<')
            throw EOutOfForm{};
        if (Char(1) == '/') {
            m_pos += 2;
            EndTag(m_rootName);
            SkipSpace();
            if (Has(1))
                throw EOutOfForm{}; // anything after the root goes to the general parser
            m_done = true;
            return false;
        }
        ++m_pos;
        bool empty = false;
        const size_t rowName = StartTag(empty);
        Share(row.Name, rowName);
        if (empty)
            return true;
        for (;;) {
            SkipSpace();
            if (!Has(2) || Char(0) != '<')
                throw EOutOfForm{};
            if (Char(1) == '/') {
                m_pos += 2;
                EndTag(rowName);
                return true;
            }
            ++m_pos;
            if (row.Count == row.Fields.size())
                row.Fields.emplace_back();
            TXMLFlatRow::TField &field = row.Fields[row.Count++];
            const size_t name = StartTag(empty);
            Share(field.Name, name);
            if (empty) {
                field.Text = QString();
                continue;
            }
            Text(field.Text);
            // Only the end of the field may follow its text.
            if (!Has(2) || Char(1) != '/')
                throw EOutOfForm{};
            m_pos += 2;
            EndTag(name);
        }
    }

private:
    // Appends the next piece of the file to the buffer; false at its end.
    bool Fill()
    {
        if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        QByteArray bytes = m_file.read(1 << 18);
        if (bytes.isEmpty()) {
            if (!m_carry.isEmpty())
                throw EOutOfForm{};
            return false;
        }
        // The form ends in an ASCII character; the decoder would keep a cut sequence to itself.
        if (m_file.atEnd() && uchar(bytes.back()) >= 0x80)
            throw EOutOfForm{};
        if (!m_cp932) {
            m_buf += m_utf8->decode(bytes);
            if (m_utf8->hasError())
                throw EOutOfForm{};
            return true;
        }
        bytes.prepend(m_carry);
        m_carry.clear();
        // The piece ends after a whole character: walk back over trail-byte candidates to a
        // byte below 0x40, which is a character of its own.
        qsizetype cut = bytes.size();
        while (cut > 0 && uchar(bytes[cut - 1]) >= 0x40)
            --cut;
        for (qsizetype i = cut; i < bytes.size();) {
            const uchar b = uchar(bytes[i]);
            const qsizetype step = IsCp932Lead(b) ? 2 : 1;
            if (i + step > bytes.size())
                break;
            i += step;
            cut = i;
        }
        if (!m_file.atEnd()) {
            m_carry = bytes.mid(cut);
            bytes.truncate(cut);
        }
        Cp932DecodeAppend(bytes, m_buf);
        return true;
    }
    bool Has(qsizetype n)
    {
        while (m_buf.size() - m_pos < n)
            if (!Fill())
                return false;
        return true;
    }
    char16_t Char(qsizetype i) const { return m_buf.at(m_pos + i).unicode(); }

    void SkipSpace()
    {
        while (Has(1) && IsXmlSpace(Char(0)))
            ++m_pos;
    }

    // Text takes the name (shared with the reader's list) unless it holds it already.
    void Share(QString &text, size_t name) const
    {
        if (!text.isSharedWith(m_names[name]))
            text = m_names[name];
    }

    // Whether the name at the read position is the known name I; if so, reads past it.
    bool IsName(size_t i)
    {
        const QString &known = m_names[i];
        const qsizetype n = known.size();
        if ((m_buf.size() - m_pos > n || Has(n + 1)) && !IsNameChar(Char(n)) &&
            std::memcmp(m_buf.constData() + m_pos, known.constData(), size_t(n) * sizeof(QChar)) ==
                0) {
            m_pos += n;
            m_lastName = i;
            return true;
        }
        return false;
    }

    // The name at the read position, as its place in the list of the file's names.
    size_t Name()
    {
        // The fields come in the same order in every row: a start tag's name is mostly the one
        // after the name found last (the field before ended there) or that name itself (the
        // next row), and is compared in place.
        const size_t count = m_names.size();
        if (count > 0) {
            const size_t last = m_lastName;
            const size_t next = last + 1 < count ? last + 1 : 0;
            if (IsName(next) || IsName(last))
                return m_lastName;
        }
        if (!Has(1) || !IsNameStart(Char(0)))
            throw EOutOfForm{};
        qsizetype n = 1;
        while (Has(n + 1) && IsNameChar(Char(n)))
            ++n;
        const QStringView name = QStringView(m_buf).mid(m_pos, n);
        m_pos += n;
        // The few names of a file share one string each; the fields come in the same order in
        // every row, so the search starts at the name found last.
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (m_lastName + k) % count;
            if (m_names[i] == name) {
                m_lastName = i;
                return i;
            }
        }
        if (count > 256)
            throw EOutOfForm{};
        m_names.push_back(name.toString());
        m_lastName = count;
        return count;
    }

    // After "<": the name of an element without attributes; Empty for "<name/>".
    size_t StartTag(bool &empty)
    {
        const size_t name = Name();
        SkipSpace();
        if (!Has(1))
            throw EOutOfForm{};
        empty = Char(0) == '/';
        if (empty) {
            ++m_pos;
            if (!Has(1))
                throw EOutOfForm{};
        }
        if (Char(0) != '>')
            throw EOutOfForm{};
        ++m_pos;
        return name;
    }

    // After "</": the end of the element Name.
    void EndTag(size_t name)
    {
        if (!IsName(name) && Name() != name)
            throw EOutOfForm{};
        SkipSpace();
        if (!Has(1) || Char(0) != '>')
            throw EOutOfForm{};
        ++m_pos;
    }

    // Character data up to the next "<", its line ends and references resolved as XML
    // resolves them.
    void Text(QString &text)
    {
        // Text keeps its buffer when no row holds it; its old characters go with the first
        // resize, which is the only one for most texts (one run).
        bool emptied = false;
        for (;;) {
            if (!Has(1))
                throw EOutOfForm{};
            const QChar *p = m_buf.constData() + m_pos;
            const QChar *end = m_buf.constData() + m_buf.size();
            const QChar *run = p;
            while (p < end) {
                const char16_t c = p->unicode();
                if ((c >= 0x20 && c < 0xD800 && c != '<' && c != '&' && c != ']') ||
                    (c >= 0xE000 && c < 0xFFFE) || c == '\t' || c == '\n')
                    ++p;
                else
                    break;
            }
            // Grown in place: the call of append costs more.
            if (const qsizetype n = p - run) {
                const qsizetype at = emptied ? text.size() : 0;
                text.resize(at + n);
                std::memcpy(text.data() + at, run, size_t(n) * sizeof(QChar));
                emptied = true;
            }
            m_pos += p - run;
            if (p == end)
                continue;
            if (!emptied) {
                text.resize(0);
                emptied = true;
            }
            const char16_t c = p->unicode();
            if (c == '<')
                return;
            if (c == '&') {
                Reference(text);
            } else if (c == '\r') {
                // CR LF and a lone CR are one line feed.
                ++m_pos;
                if (Has(1) && Char(0) == '\n')
                    ++m_pos;
                text += QLatin1Char('\n');
            } else if (c == ']') {
                if (Has(3) && Char(1) == ']' && Char(2) == '>')
                    throw EOutOfForm{}; // not allowed in text
                text += QLatin1Char(']');
                ++m_pos;
            } else {
                throw EOutOfForm{}; // characters XML does not allow, or surrogates
            }
        }
    }

    void Reference(QString &text)
    {
        qsizetype n = 1;
        while (Has(n + 1) && Char(n) != ';' && n < 12)
            ++n;
        if (!Has(n + 1) || Char(n) != ';')
            throw EOutOfForm{};
        const QStringView ref = QStringView(m_buf).mid(m_pos + 1, n - 1);
        m_pos += n + 1;
        if (ref == u"lt")
            text += QLatin1Char('<');
        else if (ref == u"gt")
            text += QLatin1Char('>');
        else if (ref == u"amp")
            text += QLatin1Char('&');
        else if (ref == u"quot")
            text += QLatin1Char('"');
        else if (ref == u"apos")
            text += QLatin1Char('\'');
        else {
            if (ref.size() < 2 || ref.at(0) != u'#')
                throw EOutOfForm{};
            const bool hex = ref.at(1) == u'x';
            const QStringView digits = ref.mid(hex ? 2 : 1);
            uint code = 0;
            for (const QChar d : digits) {
                const char16_t u = d.unicode();
                const int v = u >= '0' && u <= '9'          ? u - '0'
                              : hex && u >= 'a' && u <= 'f' ? u - 'a' + 10
                              : hex && u >= 'A' && u <= 'F' ? u - 'A' + 10
                                                            : -1;
                if (v < 0 || code > 0x10FFFF)
                    throw EOutOfForm{};
                code = code * (hex ? 16 : 10) + uint(v);
            }
            if (digits.isEmpty() || !IsXmlChar(code))
                throw EOutOfForm{};
            const char32_t ucs = code;
            text += QString::fromUcs4(&ucs, 1);
        }
    }

    // The declaration and the root's start.
    void Prolog()
    {
        if (Has(5) && QStringView(m_buf).mid(m_pos, 5) == u"<?xml") {
            qsizetype n = 5;
            while (Has(n + 2) && !(Char(n) == '?' && Char(n + 1) == '>'))
                ++n;
            if (!Has(n + 2))
                throw EOutOfForm{};
            static const QRegularExpression declaration(QStringLiteral(
                "^<\\?xml\\s+version\\s*=\\s*([\"'])1\\.0\\1(?:\\s+encoding\\s*=\\s*([\"'])"
                "([A-Za-z][A-Za-z0-9._-]*)\\2)?(?:\\s+standalone\\s*=\\s*([\"'])(?:yes|no)\\4)?"
                "\\s*\\?>$"));
            const QRegularExpressionMatch m =
                declaration.match(QStringView(m_buf).mid(m_pos, n + 2));
            if (!m.hasMatch())
                throw EOutOfForm{};
            // Read as UTF-8, a file may declare nothing else.
            const QStringView encoding = m.capturedView(3);
            if (!m_cp932 && !encoding.isEmpty() &&
                encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                throw EOutOfForm{};
            m_pos += n + 2;
        }
        SkipSpace();
        if (!Has(2) || Char(0) != '<')
            throw EOutOfForm{};
        ++m_pos;
        bool empty = false;
        m_rootName = StartTag(empty);
        m_root = m_names[m_rootName];
        if (empty) {
            SkipSpace();
            if (Has(1))
                throw EOutOfForm{};
            m_done = true;
        }
    }

    QFile m_file;
    bool m_cp932 = false;
    std::unique_ptr<QStringDecoder> m_utf8;
    QByteArray m_carry;
    QString m_buf;
    qsizetype m_pos = 0;
    QString m_root;
    size_t m_rootName = 0;
    std::vector<QString> m_names;
    size_t m_lastName = 0;
    bool m_done = false;
};

TXMLPlainRowReader::TXMLPlainRowReader(const QString &fileName)
    : m(std::make_unique<Impl>(fileName))
{
}

TXMLPlainRowReader::~TXMLPlainRowReader() = default;

const QString &TXMLPlainRowReader::RootName() const
{
    return m->RootName();
}

TXMLNodePtr TXMLPlainRowReader::Next()
{
    if (!m->Next(m_row))
        return nullptr;
    return m_row.ToNode();
}

bool TXMLPlainRowReader::Next(TXMLFlatRow &row)
{
    return m->Next(row);
}

qsizetype TXMLFlatRow::Find(const QString &name) const
{
    for (size_t k = 0; k < Count; ++k)
        if (Fields[k].Name == name)
            return qsizetype(k);
    return -1;
}

TXMLNodePtr TXMLFlatRow::ToNode() const
{
    TXMLNodePtr row = TXMLNode::NewElement(Name);
    for (size_t k = 0; k < Count; ++k) {
        TXMLNode *e = row->AppendChild(TXMLNode::NewElement(Fields[k].Name));
        if (!Fields[k].Text.isEmpty())
            e->AppendChild(TXMLNode::NewText(Fields[k].Text));
    }
    return row;
}

} // namespace zq
