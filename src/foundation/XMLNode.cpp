#include "XMLNode.h"

#include "foundation/Cp932.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"

#include <QBuffer>
#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace zq {

// ---------------------------------------------------------------- nodes

void TXMLNodeDeleter::operator()(TXMLNode *node) const
{
    // Iterative so that long sibling chains and deep trees never exhaust the stack. The node
    // is detached, so the walk ends when it comes back up to it.
    TXMLNode *cur = node;
    while (cur) {
        if (cur->m_first) {
            cur = cur->m_first;
            continue;
        }
        TXMLNode *next = nullptr;
        if (cur != node) {
            TXMLNode *parent = cur->m_parent;
            parent->m_first = cur->m_next;
            if (cur->m_next)
                cur->m_next->m_prev = nullptr;
            else
                parent->m_last = nullptr;
            next = cur->m_next ? cur->m_next : parent;
        }
        delete cur;
        cur = next;
    }
}

TXMLNodePtr TXMLNode::NewDocument()
{
    return TXMLNodePtr(new TXMLNode(TXMLNodeType::Document, {}));
}
TXMLNodePtr TXMLNode::NewElement(const QString &name)
{
    return TXMLNodePtr(new TXMLNode(TXMLNodeType::Element, name));
}
TXMLNodePtr TXMLNode::NewText(const QString &value)
{
    return TXMLNodePtr(new TXMLNode(TXMLNodeType::Text, value));
}
TXMLNodePtr TXMLNode::NewComment(const QString &value)
{
    return TXMLNodePtr(new TXMLNode(TXMLNodeType::Comment, value));
}

TXMLNode *TXMLNode::FirstChildElement(const QString &name) const
{
    for (TXMLNode *c = m_first; c; c = c->m_next)
        if (c->IsElement() && c->m_text == name)
            return c;
    return nullptr;
}

TXMLNode *TXMLNode::FirstChildElement() const
{
    for (TXMLNode *c = m_first; c; c = c->m_next)
        if (c->IsElement())
            return c;
    return nullptr;
}

TXMLNode *TXMLNode::AppendChild(TXMLNodePtr child)
{
    return InsertBefore(std::move(child), nullptr);
}

TXMLNode *TXMLNode::InsertBefore(TXMLNodePtr child, TXMLNode *before)
{
    TXMLNode *c = child.release();
    c->m_parent = this;
    if (!before) {
        c->m_prev = m_last;
        c->m_next = nullptr;
        if (m_last)
            m_last->m_next = c;
        else
            m_first = c;
        m_last = c;
    } else {
        c->m_next = before;
        c->m_prev = before->m_prev;
        if (before->m_prev)
            before->m_prev->m_next = c;
        else
            m_first = c;
        before->m_prev = c;
    }
    return c;
}

TXMLNodePtr TXMLNode::Detach()
{
    if (m_parent) {
        if (m_prev)
            m_prev->m_next = m_next;
        else
            m_parent->m_first = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
        else
            m_parent->m_last = m_prev;
    }
    m_parent = m_prev = m_next = nullptr;
    return TXMLNodePtr(this);
}

void TXMLNode::RemoveChildren()
{
    while (m_first)
        m_first->Detach();
}

TXMLNodePtr TXMLNode::CloneDeep() const
{
    TXMLNodePtr top(new TXMLNode(m_type, m_text));
    for (const auto &a : m_attrs)
        top->m_attrs.push_back(std::make_unique<TXMLAttr>(*a));
    // Copy the subtree level by level along parallel walks (no recursion).
    const TXMLNode *src = m_first;
    TXMLNode *dstParent = top.get();
    while (src) {
        TXMLNode *copy =
            dstParent->AppendChild(TXMLNodePtr(new TXMLNode(src->m_type, src->m_text)));
        for (const auto &a : src->m_attrs)
            copy->m_attrs.push_back(std::make_unique<TXMLAttr>(*a));
        if (src->m_first) {
            src = src->m_first;
            dstParent = copy;
            continue;
        }
        while (src && !src->m_next) {
            src = src->m_parent;
            if (src == this) {
                src = nullptr;
                break;
            }
            dstParent = dstParent->m_parent;
        }
        if (src)
            src = src->m_next;
    }
    return top;
}

TXMLAttr *TXMLNode::FindAttr(const QString &name) const
{
    for (const auto &a : m_attrs)
        if (a->Name() == name)
            return a.get();
    return nullptr;
}

TXMLAttr *TXMLNode::ForceAttr(const QString &name)
{
    if (TXMLAttr *a = FindAttr(name))
        return a;
    m_attrs.push_back(std::make_unique<TXMLAttr>(name, QString()));
    return m_attrs.back().get();
}

TXMLAttr *TXMLNode::SetAttr(const QString &name, const QString &value)
{
    TXMLAttr *a = ForceAttr(name);
    a->SetValue(value);
    return a;
}

void TXMLNode::RemoveAttr(const QString &name)
{
    for (auto it = m_attrs.begin(); it != m_attrs.end(); ++it)
        if ((*it)->Name() == name) {
            m_attrs.erase(it);
            return;
        }
}

// ---------------------------------------------------------------- names

namespace {
// XML 1.0 (fifth edition) name start and name characters.
bool IsNameStartChar(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

template <typename F> void ForEachUcs(QStringView s, F f)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        if (!f(c))
            return;
    }
}
} // namespace

bool IsXmlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    bool ok = true, first = true;
    ForEachUcs(name, [&](char32_t c) {
        ok = first ? IsNameStartChar(c) : IsNameChar(c);
        first = false;
        return ok;
    });
    return ok;
}

bool IsXmlNmtokens(QStringView text)
{
    if (text.isEmpty())
        return false;
    bool ok = true, prevBlank = true;
    ForEachUcs(text, [&](char32_t c) {
        if (c == ' ')
            ok = !prevBlank, prevBlank = true;
        else
            ok = IsNameChar(c), prevBlank = false;
        return ok;
    });
    return ok && !prevBlank;
}

// ---------------------------------------------------------------- parsing

bool DeclaredEncodingAt(const QByteArray &bytes, qsizetype &start, qsizetype &length)
{
    if (!bytes.startsWith("<?xml"))
        return false;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return false;
    qsizetype p = bytes.indexOf("encoding", 5);
    if (p < 0 || p > end)
        return false;
    p += 8;
    while (p < end && (bytes[p] == ' ' || bytes[p] == '=' || bytes[p] == '\t' || bytes[p] == '\r' ||
                       bytes[p] == '\n'))
        ++p;
    if (p >= end || (bytes[p] != '"' && bytes[p] != '\''))
        return false;
    const qsizetype q = bytes.indexOf(bytes[p], p + 1);
    if (q < 0 || q > end)
        return false;
    start = p + 1;
    length = q - start;
    return true;
}

namespace {

bool IsShiftJisName(const QByteArray &name)
{
    static const char *const names[] = {"shift_jis",   "shift-jis",   "sjis",  "x-sjis",
                                        "windows-31j", "cp932",       "ms932", "ms_kanji",
                                        "csshiftjis",  "csWindows31J"};
    for (const char *n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray DeclaredEncoding(const QByteArray &bytes)
{
    qsizetype start = 0, length = 0;
    return DeclaredEncodingAt(bytes, start, length) ? bytes.mid(start, length) : QByteArray();
}

QString FilePart(const QString &systemId)
{
    return systemId.mid(systemId.lastIndexOf(QLatin1Char('/')) + 1);
}

[[noreturn]] void ThrowParseError(const QXmlStreamReader &r, const QString &systemId)
{
    const QString location =
        r.lineNumber() < 0 ? QString()
                           : QStringLiteral("%1:%2").arg(r.lineNumber()).arg(r.columnNumber());
    const QString code = QStringLiteral("Error #%1").arg(int(r.error()));
    const QString file = FilePart(systemId);
    if (location.isEmpty())
        throw EParserException(QStringLiteral("[Fatal Error] %1: %2").arg(file, code));
    throw EParserException(QStringLiteral("[Fatal Error] %1(%2): %3").arg(file, location, code));
}

TXMLNodePtr Build(QXmlStreamReader &r, const QString &systemId)
{
    r.setNamespaceProcessing(false);
    TXMLNodePtr doc = TXMLNode::NewDocument();
    TXMLNode *cur = doc.get();
    // One shared string per distinct element name; documents use few names, so a short
    // list searched without allocating beats hashing a fresh string for every element.
    std::vector<QString> names;
    auto intern = [&names](QStringView v) {
        for (const QString &n : names)
            if (n == v)
                return n;
        QString s = v.toString();
        if (names.size() < 128)
            names.push_back(s);
        return s;
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            TXMLNode *e = cur->AppendChild(TXMLNode::NewElement(intern(r.qualifiedName())));
            for (const QXmlStreamAttribute &a : r.attributes())
                e->SetAttr(a.qualifiedName().toString(), a.value().toString());
            cur = e;
            break;
        }
        case QXmlStreamReader::EndElement:
            cur = cur->ParentNode();
            break;
        case QXmlStreamReader::Characters:
            if (cur == doc.get())
                break; // whitespace around the document element
            if (TXMLNode *last = cur->LastChild(); last && last->IsText())
                last->SetValue(last->Value() + r.text()); // CDATA next to text, split runs
            else
                cur->AppendChild(TXMLNode::NewText(r.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            cur->AppendChild(TXMLNode::NewComment(r.text().toString()));
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        ThrowParseError(r, systemId);
    return doc;
}

} // namespace

namespace {
// The reader is much faster on a device than on one large in-memory text.
TXMLNodePtr ParseDevice(const QByteArray &bytes, const QString &systemId)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&buffer);
    return Build(r, systemId);
}
} // namespace

TXMLNodePtr ParseXml(const QByteArray &bytes, const QString &systemId)
{
    const bool hasBom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    if (!hasBom && IsShiftJisName(DeclaredEncoding(bytes))) {
        // Decoded here so the Windows code page mapping holds (0x8160 is U+FF5E, 0x5C is "\").
        return ParseXml(Cp932Decode(bytes), systemId);
    }
    return ParseDevice(bytes, systemId);
}

TXMLNodePtr ParseXml(const QString &text, const QString &systemId)
{
    // Already decoded: handed on as UTF-8 with the declaration saying so.
    QByteArray utf8 =
        (text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : QStringView(text)).toUtf8();
    qsizetype start = 0, length = 0;
    if (DeclaredEncodingAt(utf8, start, length))
        utf8.replace(start, length, "UTF-8");
    return ParseDevice(utf8, systemId);
}

// ---------------------------------------------------------------- writing

namespace {

// Which BMP characters survive a trip through an encoding unchanged; built once per
// encoding. Characters outside it are written as character references.
class SafeChars
{
public:
    explicit SafeChars(const QByteArray &codec)
        : m_bits(0x10000, false)
    {
        QStringEncoder enc(codec.constData(), QStringConverter::Flag::Stateless);
        QStringDecoder dec(codec.constData(), QStringConverter::Flag::Stateless);
        m_valid = enc.isValid() && dec.isValid();
        if (!m_valid)
            return;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QChar ch(static_cast<char16_t>(c));
            QStringEncoder e(codec.constData(), QStringConverter::Flag::Stateless);
            const QByteArray b = e.encode(QStringView(&ch, 1));
            if (e.hasError() || b.isEmpty())
                continue;
            QStringDecoder d(codec.constData(), QStringConverter::Flag::Stateless);
            const QString back = d.decode(b);
            m_bits[c] = !d.hasError() && back.size() == 1 && back[0] == ch;
        }
    }
    // The characters of the program's own CP932, looked up once instead of per character.
    struct OwnCp932
    {
    };
    explicit SafeChars(OwnCp932)
        : m_bits(0x10000, false)
        , m_valid(true)
    {
        for (char32_t c = 0; c < 0x10000; ++c)
            m_bits[c] = !(c >= 0xD800 && c <= 0xDFFF) && Cp932HasCode(c);
    }
    bool Valid() const { return m_valid; }
    bool Safe(char16_t c) const { return m_bits[c]; }

private:
    std::vector<bool> m_bits;
    bool m_valid = false;
};

struct Target
{
    QByteArray codec;      // empty: a Unicode encoding, everything is safe
    const SafeChars *safe; // the table of the codec; null for Unicode
    bool cp932 = false;    // Shift_JIS and its aliases: the program's own CP932
    bool Safe(char32_t c) const
    {
        if (cp932)
            return c < 0x10000 ? safe->Safe(static_cast<char16_t>(c)) : Cp932HasCode(c);
        return !safe || (c < 0x10000 && safe->Safe(static_cast<char16_t>(c)));
    }
};

Target TargetFor(const QString &encoding)
{
    const QByteArray name = encoding.toLatin1();
    if (name.isEmpty() || name.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
        name.compare("UTF-16", Qt::CaseInsensitive) == 0)
        return {{}, nullptr};
    if (IsShiftJisName(name)) {
        static const SafeChars own{SafeChars::OwnCp932{}};
        return {QByteArray("windows-31j"), &own, true};
    }
    static std::mutex lock;
    // Kept for the run and freed at its end (a leak check sees every table freed).
    static std::map<QByteArray, std::unique_ptr<const SafeChars>> tables;
    std::lock_guard guard(lock);
    std::unique_ptr<const SafeChars> &t = tables[name];
    if (!t)
        t = std::make_unique<const SafeChars>(name);
    if (!t->Valid())
        throw EZQError(QStringLiteral("文字コード\"%1\"は使えません。").arg(encoding));
    return {name, t.get()};
}

// True when the reader takes `name` as an element name (or, with `attribute`, as the name
// of an attribute) and gives it back unchanged.
bool ReaderTakesName(const QString &name, bool attribute)
{
    const QString text = attribute
                             ? QString(QStringLiteral("<a ") + name + QStringLiteral("=\"\"/>"))
                             : QString(QLatin1Char('<') + name + QStringLiteral("/>"));
    QXmlStreamReader r(text);
    r.setNamespaceProcessing(false);
    bool same = false;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement)
            same = attribute ? r.attributes().size() == 1 &&
                                   r.attributes().front().qualifiedName() == name
                             : r.qualifiedName() == name;
    return same && !r.hasError();
}

class Writer
{
public:
    explicit Writer(const Target &t)
        : m_target(t)
    {
    }
    QString out;

    void Escaped(const QString &s, bool attribute)
    {
        const QChar *p = s.constData();
        const qsizetype n = s.size();
        qsizetype run = 0; // the first character not yet written
        const auto flush = [&](qsizetype i) {
            if (i > run)
                out.append(p + run, i - run);
        };
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i].unicode();
            // Characters written as they stand go out in runs.
            if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' &&
                !(attribute && c == '"'))
                continue;
            if (c >= 0x80 && !QChar::isSurrogate(c) && IsXmlChar(c) && m_target.Safe(c))
                continue;
            flush(i);
            run = i + 1;
            switch (c) {
            case '&':
                out += QLatin1String("&amp;");
                continue;
            case '<':
                out += QLatin1String("&lt;");
                continue;
            case '>':
                out += QLatin1String("&gt;");
                continue;
            case '"':
                out += QLatin1String("&quot;");
                continue;
            case '\r':
                out += QLatin1String("&#13;");
                continue;
            case '\n':
                out += attribute ? QLatin1String("&#10;") : QLatin1String("\r\n");
                continue;
            case '\t':
                if (attribute) {
                    out += QLatin1String("&#9;");
                    continue;
                }
                break;
            default:
                break;
            }
            char32_t ucs = c;
            if (QChar::isHighSurrogate(c) && i + 1 < n &&
                QChar::isLowSurrogate(p[i + 1].unicode())) {
                ucs = QChar::surrogateToUcs4(c, p[i + 1].unicode());
                ++i;
                run = i + 1;
            }
            if (!IsXmlChar(ucs))
                continue; // XML has no form for it; a parser would refuse the whole document
            if (m_target.Safe(ucs)) {
                if (ucs < 0x10000)
                    out += QChar(char16_t(ucs));
                else
                    out += QString::fromUcs4(&ucs, 1);
            } else {
                out += QLatin1String("&#") + QString::number(uint(ucs)) + QLatin1Char(';');
            }
        }
        flush(n);
    }

    // The start of an element without attributes, empty or with children to follow; Checked
    // when its name was checked before.
    void StartElement(const QString &name, bool empty, bool checked = false)
    {
        if (!checked)
            CheckName(name, false);
        out += QLatin1Char('<') + name + (empty ? QLatin1String("/>") : QLatin1String(">"));
    }
    // Checks each name of the list.
    void CheckNames(const QStringList &names)
    {
        for (const QString &name : names)
            CheckName(name, false);
    }
    void EndElement(const QString &name) { out += QLatin1String("</") + name + QLatin1Char('>'); }

    void Subtree(const TXMLNode *top)
    {
        // Document order without recursion: open on the way down, close on the way up.
        if (!Open(top))
            return;
        const TXMLNode *n = top->FirstChild();
        while (n) {
            if (Open(n)) {
                n = n->FirstChild();
                continue;
            }
            while (!n->NextSibling()) {
                n = n->ParentNode();
                Close(n);
                if (n == top)
                    return;
            }
            n = n->NextSibling();
        }
    }

private:
    // Writes the start of a node; true when its children follow.
    bool Open(const TXMLNode *n)
    {
        switch (n->NodeType()) {
        case TXMLNodeType::Element:
            CheckName(n->Name(), false);
            out += QLatin1Char('<') + n->Name();
            for (const auto &a : n->Attributes()) {
                CheckName(a->Name(), true);
                out += QLatin1Char(' ') + a->Name() + QLatin1String("=\"");
                Escaped(a->Value(), true);
                out += QLatin1Char('"');
            }
            if (!n->FirstChild()) {
                out += QLatin1String("/>");
                return false;
            }
            out += QLatin1Char('>');
            return true;
        case TXMLNodeType::Text:
            Escaped(n->Value(), false);
            return false;
        case TXMLNodeType::Comment:
            out += QLatin1String("<!--");
            out += QString(n->Value()).replace(QLatin1String("\n"), QLatin1String("\r\n"));
            out += QLatin1String("-->");
            return false;
        case TXMLNodeType::Document:
            return false;
        }
        return false;
    }
    void Close(const TXMLNode *n) { out += QLatin1String("</") + n->Name() + QLatin1Char('>'); }
    // A name the reader refuses, or that the encoding cannot hold (a name has no character
    // references), would make the whole file unreadable: refuse to write it.
    void CheckName(const QString &name, bool attribute)
    {
        if (name.constData() == m_lastName.constData() && name.size() == m_lastName.size())
            return; // names are shared strings: most elements repeat the previous check
        std::vector<QString> &checked = m_checked[attribute ? 1 : 0];
        if (std::find(checked.begin(), checked.end(), name) == checked.end()) {
            bool writable = IsXmlName(name);
            ForEachUcs(name, [&](char32_t c) { return writable = writable && m_target.Safe(c); });
            if (!writable || !ReaderTakesName(name, attribute))
                throw EZQError(QStringLiteral("XMLの名前\"%1\"は使えません。").arg(name));
            checked.push_back(name);
        }
        m_lastName = name;
    }
    QString m_lastName;
    std::vector<QString> m_checked[2]; // element and attribute names known to be good

    const Target m_target;
};

} // namespace

QString SerializeXmlText(const TXMLNode *document, const QString &encoding)
{
    Writer w(TargetFor(encoding));
    w.out +=
        QLatin1String("<?xml version=\"1.0\" encoding=\"") + encoding + QLatin1String("\"?>\r\n");
    if (document && document->NodeType() == TXMLNodeType::Document) {
        for (const TXMLNode *n = document->FirstChild(); n; n = n->NextSibling()) {
            w.Subtree(n);
            w.out += QLatin1String("\r\n");
        }
    } else if (document) {
        w.Subtree(document);
        w.out += QLatin1String("\r\n");
    }
    return w.out;
}

QByteArray SerializeXml(const TXMLNode *document, const QString &encoding)
{
    const Target t = TargetFor(encoding);
    const QString text = SerializeXmlText(document, encoding);
    if (t.codec.isEmpty())
        return text.toUtf8();
    if (t.cp932)
        return Cp932Encode(text); // every character left is safe for it
    QStringEncoder enc(t.codec.constData(), QStringConverter::Flag::Stateless);
    return enc.encode(text); // every character left is safe for the codec
}

void TXMLByteBuffer::Append(const char *bytes, qsizetype n)
{
    char *o = Room(n);
    std::memcpy(o, bytes, size_t(n));
    Advance(o + n);
}

namespace {

// The room kept between buffers, up to a bound so that one huge file does not hold its room
// for the rest of the run.
struct TSpareRoom
{
    static constexpr qsizetype kMaxKept = qsizetype(4) << 20;
    std::unique_ptr<char[]> data;
    qsizetype capacity = 0;
};
thread_local TSpareRoom t_spare;

} // namespace

TXMLByteBuffer::~TXMLByteBuffer()
{
    if (m_data && m_capacity > t_spare.capacity && m_capacity <= TSpareRoom::kMaxKept) {
        t_spare.data = std::move(m_data);
        t_spare.capacity = m_capacity;
    }
}

char *TXMLByteBuffer::Grow(qsizetype n)
{
    if (!m_data && t_spare.capacity >= n) {
        m_data = std::move(t_spare.data);
        m_capacity = std::exchange(t_spare.capacity, 0);
        return m_data.get() + m_used;
    }
    const qsizetype capacity = std::max({m_capacity * 2, m_used + n, qsizetype(4096)});
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_used > 0)
        std::memcpy(data.get(), m_data.get(), size_t(m_used));
    m_data = std::move(data);
    m_capacity = capacity;
    return m_data.get() + m_used;
}

namespace {

// A tag in the bytes of the encoding, kept in a fixed room so that it is copied in one move.
class TagBytes
{
public:
    static constexpr qsizetype kRoom = 32;
    explicit TagBytes(const QByteArray &bytes)
        : m_size(bytes.size())
        , m_long(bytes.size() > kRoom ? bytes : QByteArray())
    {
        if (m_size <= kRoom)
            std::memcpy(m_bytes, bytes.constData(), size_t(m_size));
    }
    // The room CopyTo takes.
    qsizetype Room() const { return std::max(m_size, kRoom); }
    char *CopyTo(char *o) const
    {
        if (m_size <= kRoom) {
            std::memcpy(o, m_bytes, size_t(kRoom));
            return o + m_size;
        }
        std::memcpy(o, m_long.constData(), size_t(m_size));
        return o + m_size;
    }

private:
    char m_bytes[kRoom] = {};
    qsizetype m_size;
    QByteArray m_long;
};

} // namespace

struct TXMLSubtreeWriter::Impl
{
    Target target;
    Writer writer;
    // The list of names checked last: the rows of a table share one, and holding it keeps its
    // data from being changed or reused while it is known. Its start and end tags are made once,
    // as text and in the encoding's bytes.
    QStringList checkedNames;
    std::vector<QString> startTags, endTags;
    std::vector<TagBytes> startBytes, endBytes;
    // The row element checked last, with its start and end tags in the encoding.
    QString rowName;
    QByteArray rowStart, rowEnd;
    const quint16 *cp932Codes = nullptr;  // CP932 of each character, taken at the first field
    const quint16 *doubleBytes = nullptr; // DoubleByteCodes, taken with it
    bool rowOpen = false;                 // a row of BeginTextRow with fields awaits its end
    explicit Impl(const Target &t)
        : target(t)
        , writer(t)
    {
    }
    void UseNames(const QStringList &names, const TXMLSubtreeWriter &owner)
    {
        if (names.constData() == checkedNames.constData() && names.size() == checkedNames.size())
            return;
        writer.CheckNames(names);
        checkedNames = names;
        startTags.clear();
        endTags.clear();
        startBytes.clear();
        endBytes.clear();
        for (const QString &n : names) {
            startTags.push_back(QLatin1Char('<') + n + QLatin1Char('>'));
            endTags.push_back(QLatin1String("</") + n + QLatin1Char('>'));
            startBytes.emplace_back(owner.Encode(startTags.back()));
            endBytes.emplace_back(owner.Encode(endTags.back()));
        }
    }
    // Room for the field's tags around Text bytes.
    qsizetype FieldRoom(qsizetype index, qsizetype text) const
    {
        return startBytes[size_t(index)].Room() + text + endBytes[size_t(index)].Room();
    }
};

namespace {

constexpr quint64 kEachByte = 0x0101010101010101ULL;
constexpr quint64 kHighBits = 0x8080808080808080ULL;

constexpr quint64 ZeroBytes(quint64 w)
{
    return (w - kEachByte) & ~w & kHighBits;
}

// Whether any of eight ASCII bytes is one the escaping changes (a control character, "&", "<",
// ">") or any is no ASCII at all.
constexpr bool NeedsEscaping(quint64 w)
{
    return ((w & kHighBits) | ((w - kEachByte * 0x20) & ~w & kHighBits) |
            ZeroBytes(w ^ (kEachByte * '&')) | ZeroBytes(w ^ (kEachByte * '<')) |
            ZeroBytes(w ^ (kEachByte * '>'))) != 0;
}

// Copies the few bytes of a number in two moves that may overlap, where a call of memcpy
// would cost more than the copy.
inline void CopyShort(char *o, const char *from, qsizetype n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(o, from, 8);
        std::memcpy(o + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(o, from, 4);
        std::memcpy(o + n - 4, from + n - 4, 4);
    } else if (n > 0 && n < 4) {
        o[0] = from[0];
        o[n / 2] = from[n / 2];
        o[n - 1] = from[n - 1];
    } else if (n > 16) {
        std::memcpy(o, from, size_t(n));
    }
}

constexpr bool IsPlainAscii(uchar b)
{
    return b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>';
}

// Where the codes of characters of two UTF-8 bytes stand in DoubleByteCodes: apart from those
// of three bytes, so that a three-byte form too long for its character finds no code.
constexpr char32_t kTwoByteCodes = 0x10000;

// The two bytes, in file order, of each character from U+0800 that the pass below writes as
// its double-byte CP932 code, and at kTwoByteCodes + C those of each character C below it;
// 0 for the others (no such code, a byte-order mark, a surrogate).
const quint16 *DoubleByteCodes()
{
    static const std::unique_ptr<quint16[]> table = [] {
        auto t = std::make_unique<quint16[]>(kTwoByteCodes + 0x800);
        const quint16 *codes = Cp932CodeTable();
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            const quint16 code = codes[c];
            if (code > 0xFF && code != kCp932NoCode && !QChar::isSurrogate(c) && c != 0xFEFF &&
                IsXmlChar(c)) {
                const uchar bytes[2] = {uchar(code >> 8), uchar(code & 0xFF)};
                std::memcpy(&t[c < 0x800 ? kTwoByteCodes + c : c], bytes, 2);
            }
        }
        return t;
    }();
    return table.get();
}

// Escapes a text given in UTF-8 as Writer::Escaped does (outside attributes) and writes it in
// CP932 at O, which has room for five bytes per byte of the text ("&" gives "&amp;"); the end
// of what was written. Null for a text this pass leaves to the general one: bytes that are not
// UTF-8 in its shortest form, a byte-order mark, or a character outside the basic plane or one
// XML has no form for.
char *EscapeUtf8Cp932(const uchar *p, const uchar *end, const quint16 *codes,
                      const quint16 *doubleBytes, char *o)
{
    const auto put = [&o](const char *text, qsizetype n) {
        std::memcpy(o, text, size_t(n));
        o += n;
    };
    while (p < end) {
        // Runs of three-byte characters with double-byte codes (most Japanese text).
        while (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 &&
               (p[2] & 0xC0) == 0x80) {
            const char32_t ucs =
                char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            const quint16 bytes = doubleBytes[ucs];
            if (bytes == 0)
                break;
            std::memcpy(o, &bytes, 2);
            o += 2;
            p += 3;
        }
        // Signs of two bytes among them ("×", "±"), and the run goes on.
        if (end - p >= 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            const quint16 bytes =
                doubleBytes[kTwoByteCodes + (char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F))];
            if (bytes != 0) {
                std::memcpy(o, &bytes, 2);
                o += 2;
                p += 2;
                continue;
            }
        }
        if (p == end)
            break;
        const uchar b = *p;
        if (IsPlainAscii(b)) {
            // Runs of ASCII go eight bytes at a time.
            quint64 w;
            if (end - p >= 8 && (std::memcpy(&w, p, 8), !NeedsEscaping(w))) {
                std::memcpy(o, &w, 8);
                o += 8;
                p += 8;
                continue;
            }
            *o++ = char(b);
            ++p;
            continue;
        }
        if (b < 0x80) {
            ++p;
            switch (b) {
            case '&':
                put("&amp;", 5);
                break;
            case '<':
                put("&lt;", 4);
                break;
            case '>':
                put("&gt;", 4);
                break;
            case '\r':
                put("&#13;", 5);
                break;
            case '\n':
                put("\r\n", 2);
                break;
            case '\t':
                *o++ = '\t';
                break;
            default:
                break; // XML has no form for the other control characters
            }
            continue;
        }
        char32_t ucs = 0;
        qsizetype n = 0;
        if (b >= 0xE0 && b <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
            ucs = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            n = 3;
            if (ucs < 0x800 || QChar::isSurrogate(ucs) || ucs == 0xFEFF)
                n = 0;
        } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            ucs = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            n = 2;
        }
        // The table has no code for the surrogates and the characters XML lacks, so a
        // character it has a code for needs no further check.
        const quint16 code = n ? codes[ucs] : kCp932NoCode;
        if (code != kCp932NoCode) {
            p += n;
            if (code > 0xFF)
                *o++ = char(code >> 8);
            *o++ = char(code & 0xFF);
            continue;
        }
        if (n == 0 || !IsXmlChar(ucs))
            return nullptr;
        p += n;
        put("&#", 2);
        char digits[8];
        const auto last = std::to_chars(digits, digits + sizeof digits, uint(ucs)).ptr;
        put(digits, last - digits);
        *o++ = ';';
    }
    return o;
}

} // namespace

TXMLSubtreeWriter::TXMLSubtreeWriter(const QString &encoding)
    : m(std::make_unique<Impl>(TargetFor(encoding)))
{
}

TXMLSubtreeWriter::~TXMLSubtreeWriter() = default;

void TXMLSubtreeWriter::WriteTextElements(const QString &name, const QStringList &names,
                                          const QStringList &texts, QString &out)
{
    std::swap(m->writer.out, out);
    const auto back = qScopeGuard([&] { std::swap(m->writer.out, out); });
    Writer &w = m->writer;
    w.StartElement(name, names.isEmpty());
    if (names.isEmpty())
        return;
    m->UseNames(names, *this);
    for (qsizetype i = 0; i < names.size(); ++i) {
        w.out += m->startTags[size_t(i)];
        w.Escaped(texts.value(i), false);
        w.out += m->endTags[size_t(i)];
    }
    w.EndElement(name);
}

void TXMLSubtreeWriter::Write(const TXMLNode *node, QString &out)
{
    std::swap(m->writer.out, out);
    try {
        m->writer.Subtree(node);
    } catch (...) {
        std::swap(m->writer.out, out);
        throw;
    }
    std::swap(m->writer.out, out);
}

QByteArray TXMLSubtreeWriter::Encode(const QString &text) const
{
    if (m->target.codec.isEmpty())
        return text.toUtf8();
    if (m->target.cp932)
        return Cp932Encode(text);
    QStringEncoder enc(m->target.codec.constData(), QStringConverter::Flag::Stateless);
    return enc.encode(text);
}

void TXMLSubtreeWriter::BeginTextRow(const QString &name, const QStringList &names,
                                     TXMLByteBuffer &out)
{
    m->rowOpen = !names.isEmpty();
    if (m->rowOpen && !m->rowName.isNull() && name == m->rowName) {
        m->UseNames(names, *this);
        out.Append(m->rowStart);
        return;
    }
    // The writer's own text serves as the scratch of each piece.
    Writer &w = m->writer;
    w.out.clear();
    w.StartElement(name, names.isEmpty());
    const QByteArray start = Encode(w.out);
    w.out.clear();
    if (m->rowOpen) {
        m->UseNames(names, *this);
        m->rowName = name;
        m->rowStart = start;
        m->rowEnd = Encode(QLatin1String("</") + name + QLatin1Char('>'));
    }
    out.Append(start);
}

void TXMLSubtreeWriter::TextField(qsizetype index, const QString &text, TXMLByteBuffer &out)
{
    Writer &w = m->writer;
    w.out.clear();
    w.Escaped(text, false);
    const QByteArray bytes = Encode(w.out);
    w.out.clear();
    char *o = out.Room(m->FieldRoom(index, bytes.size()));
    o = m->startBytes[size_t(index)].CopyTo(o);
    std::memcpy(o, bytes.constData(), size_t(bytes.size()));
    out.Advance(m->endBytes[size_t(index)].CopyTo(o + bytes.size()));
}

void TXMLSubtreeWriter::Utf8Field(qsizetype index, const char *utf8, qsizetype size,
                                  TXMLByteBuffer &out)
{
    if (!m->target.cp932) {
        TextField(index, QString::fromUtf8(utf8, size), out);
        return;
    }
    if (!m->cp932Codes) {
        m->cp932Codes = Cp932CodeTable();
        m->doubleBytes = DoubleByteCodes();
    }
    // No character grows by more than five times its UTF-8 bytes.
    char *o = out.Room(m->FieldRoom(index, size * 5));
    const auto *p = reinterpret_cast<const uchar *>(utf8);
    char *end = EscapeUtf8Cp932(p, p + size, m->cp932Codes, m->doubleBytes,
                                m->startBytes[size_t(index)].CopyTo(o));
    if (!end) {
        TextField(index, QString::fromUtf8(utf8, size), out);
        return;
    }
    out.Advance(m->endBytes[size_t(index)].CopyTo(end));
}

void TXMLSubtreeWriter::PlainField(qsizetype index, const char *ascii, qsizetype size,
                                   TXMLByteBuffer &out)
{
    // ASCII is its own bytes in CP932 and UTF-8; another codec gets the general way.
    if (!m->target.cp932 && !m->target.codec.isEmpty()) {
        TextField(index, QString::fromLatin1(ascii, size), out);
        return;
    }
    char *o = m->startBytes[size_t(index)].CopyTo(out.Room(m->FieldRoom(index, size)));
    CopyShort(o, ascii, size);
    out.Advance(m->endBytes[size_t(index)].CopyTo(o + size));
}

void TXMLSubtreeWriter::EndTextRow(const QString &name, TXMLByteBuffer &out)
{
    // A row without fields was written as an empty element.
    if (m->rowOpen)
        out.Append(name == m->rowName ? m->rowEnd
                                      : Encode(QLatin1String("</") + name + QLatin1Char('>')));
    m->rowOpen = false;
}

bool DeclaresShiftJis(const QByteArray &start)
{
    const bool hasBom = start.startsWith("\xEF\xBB\xBF") || start.startsWith("\xFF\xFE") ||
                        start.startsWith("\xFE\xFF");
    return !hasBom && IsShiftJisName(DeclaredEncoding(start));
}

void DeclareUtf8(QByteArray &utf8)
{
    qsizetype start = 0, length = 0;
    if (DeclaredEncodingAt(utf8, start, length))
        utf8.replace(start, length, "UTF-8");
}

// ---------------------------------------------------------------- indentation

namespace {
bool IsBlankText(const TXMLNode *n)
{
    if (!n || !n->IsText())
        return false;
    for (QChar c : n->Value())
        if (c.unicode() > 0x20)
            return false;
    return true;
}
} // namespace

bool IsIndentText(const QString &value)
{
    // Most texts asked about are values, which start with neither blank nor line feed.
    if (value.isEmpty())
        return false;
    const char16_t first = value.front().unicode();
    if (first != u'\n' && first != u' ' && first != u'\u3000')
        return false;
    return value.contains(QLatin1Char('\n')) &&
           TrimChars(value, QStringLiteral(" \u3000")) == QLatin1String("\n");
}

void IndentTree(TXMLNode *root, const QString &indentText)
{
    if (!root || !root->IsElement())
        return;
    struct Item
    {
        TXMLNode *node;
        int depth;
    };
    std::vector<Item> stack{{root, 0}};
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        TXMLNode *e = it.node;
        const QString lead = QLatin1Char('\n') + indentText.repeated(it.depth);
        if (TXMLNode *parent = e->ParentNode(); parent && parent->IsElement()) {
            TXMLNode *prev = e->PreviousSibling();
            if (!IsBlankText(prev))
                prev = parent->InsertBefore(TXMLNode::NewText(QString()), e);
            prev->SetValue(lead);
        }
        bool hasElementChild = false;
        for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
            if (c->IsElement()) {
                hasElementChild = true;
                break;
            }
        if (hasElementChild) {
            TXMLNode *last = e->LastChild();
            if (!IsBlankText(last))
                last = e->AppendChild(TXMLNode::NewText(QString()));
            last->SetValue(lead);
        }
        // Children in reverse so they come off the stack in document order.
        for (TXMLNode *c = e->LastChild(); c; c = c->PreviousSibling())
            if (c->IsElement())
                stack.push_back({c, it.depth + 1});
    }
}

// ---------------------------------------------------------------- container

namespace {
constexpr int kChunk = 61440;

void WriteAll(QIODevice *out, const char *data, qint64 size)
{
    if (out->write(data, size) != size)
        throw EZQError(QStringLiteral("ファイルに書き込めません。%1").arg(out->errorString()));
}
} // namespace

void WriteContainer(QIODevice *out, const char *magic, const QByteArray &payload)
{
    std::array<char, 16> header{};
    std::memcpy(header.data(), magic, 4);
    quint64 len = quint64(payload.size());
    for (int i = 0; i < 8; ++i)
        header[8 + i] = char((len >> (8 * i)) & 0xFF);
    WriteAll(out, header.data(), 16);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw EZQError(QStringLiteral("圧縮を開始できません。"));
    std::vector<char> buf(kChunk);
    qsizetype pos = 0;
    int rc = Z_OK;
    do {
        const qsizetype take = std::min<qsizetype>(kChunk, payload.size() - pos);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData() + pos));
        z.avail_in = uInt(take);
        pos += take;
        const int flush = pos >= payload.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf.data());
            z.avail_out = uInt(buf.size());
            rc = deflate(&z, flush);
            const qint64 have = qint64(buf.size()) - z.avail_out;
            try {
                WriteAll(out, buf.data(), have);
            } catch (...) {
                deflateEnd(&z);
                throw;
            }
        } while (z.avail_out == 0);
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
}

QByteArray PackContainer(const char *magic, const QByteArray &payload)
{
    QByteArray result;
    class Sink : public QIODevice
    {
    public:
        explicit Sink(QByteArray &b)
            : m_b(b)
        {
            open(QIODevice::WriteOnly);
        }
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *d, qint64 n) override
        {
            m_b.append(d, n);
            return n;
        }

    private:
        QByteArray &m_b;
    } sink(result);
    WriteContainer(&sink, magic, payload);
    return result;
}

std::optional<quint64> ContainerLength(const QByteArray &bytes, const char *magic)
{
    if (bytes.size() < 16 || std::memcmp(bytes.constData(), magic, 4) != 0)
        return std::nullopt;
    quint64 len = 0;
    for (int i = 7; i >= 0; --i)
        len = (len << 8) | quint8(bytes[8 + i]);
    return len;
}

bool ReadContainerHeader(QIODevice *in, const char *magic, qint64 &length)
{
    char header[16];
    if (in->read(header, 16) != 16) {
        if (const auto *file = qobject_cast<const QFileDevice *>(in))
            throw EFileError(
                QStringLiteral("ファイル\"%1\"を読み込めません。").arg(file->fileName()));
        throw EFileError(QStringLiteral("データを読み込めません。"));
    }
    if (std::memcmp(header, magic, 4) != 0)
        return false;
    quint64 len = 0;
    for (int i = 7; i >= 0; --i)
        len = (len << 8) | quint8(header[8 + i]);
    length = qint64(len);
    return true;
}

bool InflateExact(QIODevice *in, qint64 length, QByteArray &out, bool cutLonger)
{
    out.clear();
    if (length <= 0 || quint64(length) > quint64(std::numeric_limits<qsizetype>::max() / 2))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // Grows with what really inflates: a forged length costs nothing.
    out.reserve(qsizetype(std::min<qint64>(length, 16 << 20)));
    std::vector<char> inBuf(kChunk), outBuf(kChunk);
    bool ok = true, ended = false;
    while (ok && !ended) {
        const qint64 got = in->read(inBuf.data(), kChunk);
        if (got <= 0)
            break;
        z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        z.avail_in = uInt(got);
        do {
            z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            z.avail_out = uInt(outBuf.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = qint64(outBuf.size()) - z.avail_out;
            if (have > length - out.size()) {
                // More than recorded: only the recorded length is read, or nothing.
                ok = cutLonger;
                out.append(outBuf.data(), length - out.size());
                ended = true;
                break;
            }
            out.append(outBuf.data(), have);
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (z.avail_out == 0 || z.avail_in > 0);
    }
    inflateEnd(&z);
    if (!ok || out.size() != length) {
        out.clear();
        out.squeeze();
        return false;
    }
    return true;
}

} // namespace zq
