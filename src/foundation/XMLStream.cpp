#include "foundation/XMLStream.h"

#include "foundation/Cp932.h"
#include "foundation/TextFile.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>

namespace zq {

namespace {
constexpr qsizetype kFlushChars = 1 << 16;
constexpr qint64 kChunkBytes = 1 << 16;

bool IsCp932Lead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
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

void TXMLRowWriter::Write(const TXMLNode *row)
{
    if (!m_started) {
        m_text += QLatin1String("<?xml version=\"1.0\" encoding=\"") + m_encoding +
                  QLatin1String("\"?>\r\n<") + m_root + QLatin1Char('>');
        m_started = true;
    }
    m_writer.Write(row, m_text);
    if (m_text.size() >= kFlushChars)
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
    if (m_text.isEmpty())
        return;
    const QByteArray bytes = m_writer.Encode(m_text);
    m_text.clear();
    if (m_out->write(bytes) != bytes.size())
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

} // namespace zq
