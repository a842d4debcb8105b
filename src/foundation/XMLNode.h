#pragma once
// A small XML element tree shared by TXMLTag and TXMLDoc: elements, text and comment
// nodes, attributes in document order. Whitespace text is kept as text nodes.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace zq {

// Raised for XML text that is not well-formed; the message carries line and column.
ZQ_DECLARE_ERROR(EParserException, EZQError)

enum class TXMLNodeType { Document, Element, Text, Comment };

class TXMLAttr
{
public:
    TXMLAttr(QString name, QString value)
        : m_name(std::move(name))
        , m_value(std::move(value))
    {
    }
    const QString &Name() const { return m_name; }
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value) { m_value = value; }

private:
    QString m_name;
    QString m_value;
};

class TXMLNode;
struct TXMLNodeDeleter
{
    void operator()(TXMLNode *node) const;
};
// A node that belongs to no tree yet (or any more); frees its whole subtree.
using TXMLNodePtr = std::unique_ptr<TXMLNode, TXMLNodeDeleter>;

class TXMLNode
{
public:
    static TXMLNodePtr NewDocument();
    static TXMLNodePtr NewElement(const QString &name);
    static TXMLNodePtr NewText(const QString &value);
    static TXMLNodePtr NewComment(const QString &value);

    TXMLNodeType NodeType() const { return m_type; }
    bool IsElement() const { return m_type == TXMLNodeType::Element; }
    bool IsText() const { return m_type == TXMLNodeType::Text; }
    // Element name; empty for other nodes.
    QString NodeName() const { return IsElement() ? m_text : QString(); }
    // Value of a text or comment node; empty for other nodes.
    QString NodeValue() const { return IsElement() ? QString() : m_text; }
    const QString &Name() const { return m_text; }  // element name (elements only)
    const QString &Value() const { return m_text; } // text value (text and comments only)
    void SetName(const QString &name) { m_text = name; }
    void SetValue(const QString &value) { m_text = value; }

    TXMLNode *ParentNode() const { return m_parent; }
    TXMLNode *FirstChild() const { return m_first; }
    TXMLNode *LastChild() const { return m_last; }
    TXMLNode *NextSibling() const { return m_next; }
    TXMLNode *PreviousSibling() const { return m_prev; }
    bool HasChildNodes() const { return m_first != nullptr; }
    // The first child element of that exact name, or null.
    TXMLNode *FirstChildElement(const QString &name) const;
    // The first child element of any name, or null.
    TXMLNode *FirstChildElement() const;
    // The document's first element child (the document element), or null.
    TXMLNode *DocumentElement() const { return FirstChildElement(); }

    TXMLNode *AppendChild(TXMLNodePtr child);
    TXMLNode *InsertBefore(TXMLNodePtr child, TXMLNode *before); // before null: append
    TXMLNodePtr Detach(); // takes this node out of its parent
    void RemoveChildren();
    TXMLNodePtr CloneDeep() const;

    const std::vector<std::unique_ptr<TXMLAttr>> &Attributes() const { return m_attrs; }
    TXMLAttr *FindAttr(const QString &name) const;
    TXMLAttr *SetAttr(const QString &name, const QString &value);
    TXMLAttr *ForceAttr(const QString &name);
    void RemoveAttr(const QString &name);

private:
    explicit TXMLNode(TXMLNodeType type, QString text)
        : m_type(type)
        , m_text(std::move(text))
    {
    }
    friend struct TXMLNodeDeleter;

    TXMLNodeType m_type;
    QString m_text; // element name, or the text/comment value
    std::vector<std::unique_ptr<TXMLAttr>> m_attrs;
    TXMLNode *m_parent = nullptr;
    TXMLNode *m_first = nullptr;
    TXMLNode *m_last = nullptr;
    TXMLNode *m_prev = nullptr;
    TXMLNode *m_next = nullptr;
};

// Parses XML bytes into a document node. The encoding comes from a byte-order mark or the
// declaration; "Shift_JIS" and its aliases are read as CP932. `systemId` names the source in
// error messages (its part after the last "/").
TXMLNodePtr ParseXml(const QByteArray &bytes, const QString &systemId);
// Where the declaration's encoding value stands in XML bytes (start, length); false without one.
bool DeclaredEncodingAt(const QByteArray &bytes, qsizetype &start, qsizetype &length);
// Parses text that is already decoded; the declaration's encoding is not used.
TXMLNodePtr ParseXml(const QString &text, const QString &systemId);

// Writes a document as XML text: declaration naming `encoding`, CR LF line ends, characters
// the encoding cannot hold as numeric character references.
QString SerializeXmlText(const TXMLNode *document, const QString &encoding);
QByteArray SerializeXml(const TXMLNode *document, const QString &encoding);

// The bytes of a file written a piece at a time: room is made ahead of a piece, the piece is
// written in place, and Advance takes what was written. The room of a buffer that is done
// serves the next one on the thread, so that the files of one save do not each grow theirs
// anew from fresh pages.
class TXMLByteBuffer
{
public:
    TXMLByteBuffer() = default;
    ~TXMLByteBuffer();
    TXMLByteBuffer(TXMLByteBuffer &&) noexcept = default;
    TXMLByteBuffer &operator=(TXMLByteBuffer &&) noexcept = default;

    qsizetype Size() const { return m_used; }
    bool IsEmpty() const { return m_used == 0; }
    const char *Data() const { return m_data.get(); }
    // Room for N more bytes at the end (valid until the next Room or Append).
    char *Room(qsizetype n) { return m_capacity - m_used >= n ? m_data.get() + m_used : Grow(n); }
    // Takes the bytes written into the room up to End.
    void Advance(const char *end) { m_used = end - m_data.get(); }
    void Append(const char *bytes, qsizetype n);
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
    void Clear() { m_used = 0; }

private:
    char *Grow(qsizetype n);

    std::unique_ptr<char[]> m_data;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
};

// Writes element subtrees one after another exactly as SerializeXmlText writes them inside a
// document, for files written a piece at a time.
class TXMLSubtreeWriter
{
public:
    explicit TXMLSubtreeWriter(const QString &encoding);
    ~TXMLSubtreeWriter();
    TXMLSubtreeWriter(const TXMLSubtreeWriter &) = delete;
    TXMLSubtreeWriter &operator=(const TXMLSubtreeWriter &) = delete;
    // Appends the subtree's text to Out.
    void Write(const TXMLNode *node, QString &out);
    // Appends, as Write would write it, an element Name whose children are elements named by
    // Names, each holding the text of the same position in Texts, without making the nodes.
    void WriteTextElements(const QString &name, const QStringList &names, const QStringList &texts,
                           QString &out);
    // Written text in the encoding (every character left in it is one the encoding holds).
    QByteArray Encode(const QString &text) const;

    // The row of WriteTextElements built field by field straight in the bytes of the encoding:
    // BeginTextRow, then for each name in turn TextField, Utf8Field (the text in UTF-8,
    // escaped and encoded in one pass) or PlainField (ASCII that needs no escaping: digits,
    // signs, points), then EndTextRow. The bytes are those Encode would give for the text
    // WriteTextElements writes.
    void BeginTextRow(const QString &name, const QStringList &names, TXMLByteBuffer &out);
    void TextField(qsizetype index, const QString &text, TXMLByteBuffer &out);
    void Utf8Field(qsizetype index, const char *utf8, qsizetype size, TXMLByteBuffer &out);
    void PlainField(qsizetype index, const char *ascii, qsizetype size, TXMLByteBuffer &out);
    void EndTextRow(const QString &name, TXMLByteBuffer &out);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Whether a document that starts with these bytes is read as CP932: no byte-order mark and a
// Shift_JIS declaration.
bool DeclaresShiftJis(const QByteArray &start);
// Changes the declared encoding of a document's UTF-8 text to UTF-8.
void DeclareUtf8(QByteArray &utf8);

// Puts whitespace texts before elements and before closing tags so the document reads as an
// indented tree; existing whitespace texts are reused, so indenting twice changes nothing.
void IndentTree(TXMLNode *root, const QString &indentText);

// Characters XML 1.0 can carry at all (as themselves or as references).
inline bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 names and name-token lists (tokens separated by single blanks).
bool IsXmlName(QStringView name);
bool IsXmlNmtokens(QStringView text);

// True when `value` is only an indentation text: blanks (half- and full-width) around one
// line feed.
bool IsIndentText(const QString &value);

// The compressed container: magic, 4 reserved bytes, 64-bit little-endian payload length,
// then the payload as one zlib stream at the default level.
inline constexpr char kMagicXml[] = "PXML";
inline constexpr char kMagicBin[] = "PBIN";
void WriteContainer(QIODevice *out, const char *magic, const QByteArray &payload);
QByteArray PackContainer(const char *magic, const QByteArray &payload);
// Inflates exactly `length` bytes from `in`; false when the data is damaged, ends early, or
// `length` is not positive. Data that inflate to more than `length` give false, or with
// `cutLonger` their first `length` bytes (an XML container is read only that far, and the
// parser then finds the document cut). Never allocates `length` up front.
bool InflateExact(QIODevice *in, qint64 length, QByteArray &out, bool cutLonger = false);
// The payload length that a container in Bytes claims, read before anything is inflated; none
// when Bytes do not begin with a header of Magic.
std::optional<quint64> ContainerLength(const QByteArray &bytes, const char *magic);
// Reads the 16-byte header at the current position; true with the length when the magic
// matches. The device is left after the header in that case. Fewer than 16 bytes raise
// EFileError (the read error).
bool ReadContainerHeader(QIODevice *in, const char *magic, qint64 &length);

} // namespace zq
