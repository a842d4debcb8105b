/*
 * Holds one XML document as a node tree and gives typed access to its element texts and
 * attributes. The loaders empty the document first and then hand the parsed tree to Parsed, from
 * plain XML or from a compressed container, so node pointers obtained before a load must not be
 * used after it. Typed readers go through GetNodeText or GetAttrText, whose empty optional means
 * "missing" and selects the default; typed writers go through WriteText, AddText or WriteAttrText.
 * Returned nodes stay owned by the tree.
 */
#include "XMLTag.h"

#include "foundation/Digest.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace zq {

namespace {
// The name is made absolute first, so the source name passed to ParseXml is the same however the
// caller spelled the path.
QString FileUri(const QString &fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString();
}

QString ToBase64(const QByteArray &bytes)
{
    QBuffer in;
    // QBuffer accepts new data only while closed, so setData has to come before open.
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return EncodeBase64(in, bytes.size());
}

QByteArray FromBase64(const QString &text)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    DecodeBase64(out, text);
    return bytes;
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    return f.readAll();
}

// The default covers only a missing item: a text that is present, even an empty one, goes to the
// conversion. BoolOr and FloatOr follow the same rule.
int IntegerOr(const std::optional<QString> &t, int d)
{
    return t ? StrToIntSafe(*t) : d;
}
bool BoolOr(const std::optional<QString> &t, bool d)
{
    // Any non-zero number counts as true, so "2" reads as true and "0" as false.
    return t ? StrToIntSafe(*t) != 0 : d;
}
Extended FloatOr(const std::optional<QString> &t, Extended d)
{
    return t ? StrToFloatSafe(*t) : d;
}

// Every code unit up to U+0020 counts as blank, control characters included, and so does an empty
// string. A full-width space (U+3000) is above that limit and makes the value non-blank.
bool BlankAfterTrim(const QString &value)
{
    for (QChar c : value)
        if (c.unicode() > 0x20)
            return false;
    return true;
}
} // namespace

TXMLTag::TXMLTag()
{
    // A virtual call in a constructor runs TXMLTag's own version, so an override in a derived
    // class is not reached here. It must still happen, because FindRoot and the savers use m_doc
    // without a null test.
    ResetDocument();
}

TXMLTag::~TXMLTag() = default;

void TXMLTag::HookErrors()
{
    // The parser raises EParserException itself; nothing to install.
}

void TXMLTag::ResetDocument()
{
    m_doc = TXMLNode::NewDocument();
    // The new document is already in place, so an override of HookErrors can use Document().
    HookErrors();
}

TXMLNode *TXMLTag::NewDocument()
{
    ResetDocument();
    return ForceRoot();
}

TXMLNode *TXMLTag::CopyFrom(const TXMLTag &Source)
{
    TXMLNode *root = Source.FindRoot();
    // The clone is taken before the reset, so copying a tag onto itself works. The root is looked
    // up under Source's root name and the copy keeps that name; m_rootName here is not changed.
    // Without a root in Source the document ends up empty and the result is null.
    TXMLNodePtr copy = root ? root->CloneDeep() : nullptr;
    ResetDocument();
    return copy ? m_doc->AppendChild(std::move(copy)) : nullptr;
}

void TXMLTag::SetIndent(bool On, const QString &Text)
{
    m_indent = On;
    m_indentText = Text;
}

void TXMLTag::SetRootName(const QString &Name)
{
    // An empty name selects "ROOT". The setting only steers later FindRoot and ForceRoot calls; a
    // root element already in the tree keeps its name.
    m_rootName = Name.isEmpty() ? QStringLiteral("ROOT") : ElementName(Name);
}

TXMLNode *TXMLTag::FindRoot() const
{
    return m_doc->FirstChildElement(m_rootName);
}

TXMLNode *TXMLTag::ForceRoot()
{
    if (TXMLNode *root = FindRoot())
        return root;
    return m_doc->AppendChild(TXMLNode::NewElement(m_rootName));
}

void TXMLTag::Parsed(TXMLNodePtr doc)
{
    m_doc = std::move(doc);
}

TXMLNode *TXMLTag::LoadXMLFile(const QString &FileName)
{
    // As in the other loaders, the reset comes before reading and parsing: when either raises, the
    // document is left empty instead of holding the previous content.
    ResetDocument();
    Parsed(ParseXml(ReadWholeFile(FileName), FileUri(FileName)));
    // The loaders return the document node, not the root element, whereas NewDocument and CopyFrom
    // return the root.
    return m_doc.get();
}

void TXMLTag::SaveXMLFile(const QString &FileName)
{
    // Indentation is applied to the live tree and not to a copy, so saving can change what a later
    // walk over the child nodes meets.
    if (m_indent)
        IndentTree(FindRoot(), m_indentText);
    // Serialised in full before SaveFileAtomic is called, so an error raised here comes before the
    // target file is involved.
    const QByteArray bytes = SerializeXml(m_doc.get(), m_encoding);
    SaveFileAtomic(FileName, [&bytes](QIODevice *out) {
        if (out->write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("ファイルに書き込めません。"));
    });
}

QString TXMLTag::SaveToString() const
{
    // This method is const and does not call IndentTree, so the indent setting has no effect on
    // the returned text.
    return SerializeXmlText(m_doc.get(), m_encoding);
}

TXMLNode *TXMLTag::LoadFromString(const QString &Text)
{
    ResetDocument();
    Parsed(ParseXml(Text, QString()));
    return m_doc.get();
}

// ---------------------------------------------------------------- container

void TXMLTag::SaveToStream(QIODevice *Stream)
{
    if (m_indent)
        IndentTree(FindRoot(), m_indentText);
    WriteContainer(Stream, kMagicXml, SerializeXml(m_doc.get(), m_encoding));
}

QByteArray TXMLTag::SaveToBytes()
{
    if (m_indent)
        IndentTree(FindRoot(), m_indentText);
    return PackContainer(kMagicXml, SerializeXml(m_doc.get(), m_encoding));
}

void TXMLTag::SaveToFile(const QString &FileName)
{
    // Writes the container form, unlike SaveXMLFile, which writes plain XML. SaveToStream takes
    // care of the indentation.
    SaveFileAtomic(FileName, [this](QIODevice *out) { SaveToStream(out); });
}

TXMLNode *TXMLTag::LoadFromStream(QIODevice *Stream)
{
    ResetDocument();
    qint64 length = 0;
    if (ReadContainerHeader(Stream, kMagicXml, length)) {
        QByteArray xml;
        if (!InflateExact(Stream, length, xml, true))
            throw EXMLEncryptionFormatError();
        Parsed(ParseXml(xml, QStringLiteral("STREAM")));
    } else {
        // The header check has already consumed bytes, so plain XML is read again from position 0,
        // wherever the device stood on entry. A sequential device cannot seek and ends in
        // EFileError.
        if (!Stream->seek(0))
            throw EFileError(QStringLiteral("データを読み込めません。"));
        Parsed(ParseXml(Stream->readAll(), QStringLiteral("STREAM")));
    }
    return m_doc.get();
}

TXMLNode *TXMLTag::LoadFromBytes(const QByteArray &Bytes)
{
    QBuffer buf;
    buf.setData(Bytes);
    buf.open(QIODevice::ReadOnly);
    return LoadFromStream(&buf);
}

TXMLNode *TXMLTag::LoadFromFile(const QString &FileName)
{
    ResetDocument();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(FileName));
    qint64 length = 0;
    if (ReadContainerHeader(&f, kMagicXml, length)) {
        QByteArray xml;
        if (!InflateExact(&f, length, xml, true))
            throw EXMLEncryptionFormatError();
        Parsed(ParseXml(xml, FileUri(FileName)));
    } else {
        // Not a container: the file is plain XML from its first byte.
        f.seek(0);
        Parsed(ParseXml(f.readAll(), FileUri(FileName)));
    }
    return m_doc.get();
}

// ---------------------------------------------------------------- byte values

TXMLNode *TXMLTag::WriteStream(TXMLNode *Node, QIODevice *Stream, const QString &Name)
{
    // A null stream is stored as an empty byte value, so the element is still written.
    if (!Stream)
        return WriteStream(Node, QByteArray(), Name);
    // A random-access device is stored whole whatever its current position; a sequential one gives
    // only what can still be read from it.
    if (!Stream->isSequential())
        Stream->seek(0);
    return WriteStream(Node, Stream->readAll(), Name);
}

TXMLNode *TXMLTag::WriteStream(TXMLNode *Node, const QByteArray &Bytes, const QString &Name)
{
    const QByteArray packed = PackContainer(kMagicBin, Bytes);
    // On equal sizes the raw bytes win. For example, 40 bytes that pack to 56 are stored raw,
    // while 4000 that pack to 900 are stored as the container. Nothing else records the choice:
    // ReadStream recognises the container by its leading magic.
    const QByteArray &shorter = packed.size() < Bytes.size() ? packed : Bytes;
    return WriteText(Node, ToBase64(shorter), Name);
}

std::optional<QByteArray> TXMLTag::ReadStream(TXMLNode *Node, const QString &Name,
                                              std::optional<QByteArray> Default) const
{
    const std::optional<QString> text = GetNodeText(Node, Name);
    if (!text)
        return Default;
    const QByteArray data = FromBase64(*text);
    // The size test keeps short raw data away from ReadContainerHeader, which raises on fewer than
    // 16 bytes. Once size and magic match, a bad header or payload is an error and no longer falls
    // back to raw bytes.
    if (data.size() >= 16 && data.startsWith(kMagicBin)) {
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        qint64 length = 0;
        QByteArray raw;
        if (!ReadContainerHeader(&buf, kMagicBin, length) || !InflateExact(&buf, length, raw))
            throw EBINDataFormatError();
        return raw;
    }
    return data;
}

// ---------------------------------------------------------------- paths

QString TXMLTag::NormalizeName(const QString &Name, const QString &RemovalSet)
{
    // Only the first two characters are examined; "%" among them goes, "/" stays.
    QString head;
    qsizetype i = 0;
    // With the default set, "%blcalc" gives "blcalc", "/%a" gives "/a" and "%%%a" gives "%a",
    // because the third "%" is beyond the two characters examined. "a%b" stops at once and stays
    // unchanged.
    for (; i < 2 && i < Name.size(); ++i) {
        const QChar c = Name[i];
        if (c != QLatin1Char('%') && c != QLatin1Char('/'))
            break;
        if (!RemovalSet.contains(c))
            head += c;
    }
    return head + Name.mid(i);
}

TXMLNode *TXMLTag::GetNode(TXMLNode *Node, const QStringList &Path) const
{
    // An empty path returns Node itself, which DeleteNode and ClearNode rely on for their default
    // argument.
    TXMLNode *cur = Node;
    for (const QString &step : Path) {
        if (!cur)
            return nullptr;
        const QString name = ElementName(step);
        // A step that normalises to nothing ends the search with null; it does not stand for the
        // current node as it does in ChildOrSelf.
        cur = name.isEmpty() ? nullptr : cur->FirstChildElement(name);
    }
    return cur;
}

TXMLNode *TXMLTag::ForceNode(TXMLNode *Node, const QStringList &Path)
{
    TXMLNode *cur = Node;
    for (const QString &step : Path) {
        if (!cur)
            return nullptr;
        const QString name = ElementName(step);
        TXMLNode *next = cur->FirstChildElement(name);
        // An existing first match is reused and only missing steps are created: for the path a, b
        // with a present, just b is appended.
        cur = next ? next : cur->AppendChild(TXMLNode::NewElement(name));
    }
    return cur;
}

TXMLNode *TXMLTag::AddNode(TXMLNode *Node, const QStringList &Path)
{
    if (!Node || Path.isEmpty())
        return Node;
    // Only the last step is always new. Adding rows, row twice gives one rows element holding two
    // row elements.
    TXMLNode *parent = ForceNode(Node, Path.mid(0, Path.size() - 1));
    return parent ? parent->AppendChild(TXMLNode::NewElement(ElementName(Path.last()))) : nullptr;
}

TXMLNode *TXMLTag::NextNode(TXMLNode *Node) const
{
    if (!Node)
        return nullptr;
    // Text nodes and elements of other names in between are skipped, so same-named elements need
    // not be adjacent.
    for (TXMLNode *n = Node->NextSibling(); n; n = n->NextSibling())
        if (n->IsElement() && n->Name() == Node->Name())
            return n;
    return nullptr;
}

int TXMLTag::CountNodes(TXMLNode *Node, const QString &Name) const
{
    if (!Node)
        return 0;
    int count = 0;
    if (Name.isEmpty()) {
        for (TXMLNode *c = Node->FirstChild(); c; c = c->NextSibling())
            ++count;
        return count;
    }
    for (TXMLNode *n = GetNode(Node, {Name}); n; n = NextNode(n))
        ++count;
    return count;
}

void TXMLTag::DeleteNode(TXMLNode *Node, const QStringList &Path)
{
    TXMLNode *target = GetNode(Node, Path);
    // The document node is never removed this way; ResetDocument is what replaces it.
    if (!target || target == m_doc.get())
        return;
    // The indentation before the element goes with it, so a re-save leaves no blank line.
    while (TXMLNode *prev = DeleteTakesTextBefore() ? target->PreviousSibling() : nullptr) {
        // Directly preceding text nodes go whatever they contain, up to the first sibling of
        // another kind.
        if (!prev->IsText())
            break;
        prev->Detach();
    }
    // Detached last, because the loop above finds the texts through the target's place among its
    // siblings.
    target->Detach();
}

void TXMLTag::ClearNode(TXMLNode *Node, const QStringList &Path)
{
    if (TXMLNode *target = GetNode(Node, Path))
        target->RemoveChildren();
}

TXMLNode *TXMLTag::CopyNode(TXMLNode *Dest, const TXMLNode *Source, const QString &NewName)
{
    if (!Dest || !Source)
        return nullptr;
    // The clone is complete before it is attached, so Dest may be Source itself. A new name
    // applies to elements only and is ignored for other nodes.
    TXMLNodePtr copy = Source->CloneDeep();
    if (!NewName.isEmpty() && copy->IsElement())
        copy->SetName(ElementName(NewName));
    return Dest->AppendChild(std::move(copy));
}

TXMLNode *TXMLTag::MoveNode(TXMLNode *Dest, TXMLNode *Source, const QString &NewName)
{
    // Moving is copying and then deleting, so the caller must go on with the returned node and
    // drop Source. When the copy fails, for instance on a null Dest, Source stays where it is.
    TXMLNode *copy = CopyNode(Dest, Source, NewName);
    if (copy)
        DeleteNode(Source);
    return copy;
}

TXMLNode *TXMLTag::ChildOrSelf(TXMLNode *Node, const QString &Name) const
{
    if (!Node)
        return nullptr;
    const QString name = ElementName(Name);
    return name.isEmpty() ? Node : Node->FirstChildElement(name);
}

// ---------------------------------------------------------------- element text

std::optional<QString> TXMLTag::GetNodeText(TXMLNode *Node, const QString &Name) const
{
    TXMLNode *e = ChildOrSelf(Node, Name);
    if (!e)
        return std::nullopt;
    // Only the first text that is not indentation is returned; text after a child element is not
    // joined to it.
    for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsText() && !IsIndentText(c->Value()))
            return c->Value();
    // An element without such text gives an empty string, not an empty optional, so ReadString
    // returns "" here and its default only when the element is missing.
    return QString();
}

std::optional<QString> TXMLTag::GetNodeLines(TXMLNode *Node, const QString &Name) const
{
    TXMLNode *e = ChildOrSelf(Node, Name);
    if (!e)
        return std::nullopt;
    // Unlike GetNodeText, this takes the first text even if it looks like indentation, so a value
    // of white space alone survives.
    for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsText())
            return LfToCrLf(c->Value()); // a CR LF already there stays as it is
    return QString();
}

QString TXMLTag::ReadString(TXMLNode *Node, const QString &Name, const QString &Default) const
{
    return GetNodeText(Node, Name).value_or(Default);
}

QString TXMLTag::ReadText(TXMLNode *Node, const QString &Name, const QString &Default) const
{
    return GetNodeLines(Node, Name).value_or(Default);
}

int TXMLTag::ReadInteger(TXMLNode *Node, const QString &Name, int Default) const
{
    return IntegerOr(GetNodeText(Node, Name), Default);
}

bool TXMLTag::ReadBool(TXMLNode *Node, const QString &Name, bool Default) const
{
    return BoolOr(GetNodeText(Node, Name), Default);
}

Extended TXMLTag::ReadFloat(TXMLNode *Node, const QString &Name, Extended Default) const
{
    return FloatOr(GetNodeText(Node, Name), Default);
}

TXMLNode *TXMLTag::WriteText(TXMLNode *Node, const std::optional<QString> &Value,
                             const QString &Name)
{
    if (!Node)
        return nullptr;
    TXMLNode *e = ChildOrSelf(Node, Name);
    // ChildOrSelf returns Node for an empty name, so e is null only when a named child is missing.
    if (!e)
        e = Node->AppendChild(TXMLNode::NewElement(ElementName(Name)));
    // Without a value the element is still found or created, but its present text stays as it is.
    if (Value) {
        for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
            if (c->IsText()) {
                // The first text is overwritten in place, and other children, including later
                // texts, are kept.
                c->SetValue(*Value);
                return e;
            }
        e->AppendChild(TXMLNode::NewText(*Value));
    }
    return e;
}

TXMLNode *TXMLTag::WriteString(TXMLNode *Node, const QString &Value, const QString &Name)
{
    return WriteText(Node, Value, Name);
}

TXMLNode *TXMLTag::WriteStringOrDelete(TXMLNode *Node, const QString &Value, const QString &Name)
{
    if (!BlankAfterTrim(Value))
        return WriteString(Node, Value, Name);
    // With a name that normalises to nothing, nothing is deleted: Node itself stays, although a
    // non-blank value would have been written into it.
    if (Node && !ElementName(Name).isEmpty())
        DeleteNode(Node, {Name});
    return nullptr;
}

TXMLNode *TXMLTag::WriteBool(TXMLNode *Node, bool Value, const QString &Name)
{
    return WriteText(Node, Value ? QStringLiteral("1") : QStringLiteral("0"), Name);
}

TXMLNode *TXMLTag::WriteInteger(TXMLNode *Node, qint64 Value, const QString &Name)
{
    return WriteText(Node, IntToPlainStr(Value), Name);
}

TXMLNode *TXMLTag::WriteFloat(TXMLNode *Node, Extended Value, const QString &Name)
{
    return WriteText(Node, FloatToPlainStr(Value), Name);
}

TXMLNode *TXMLTag::AddText(TXMLNode *Node, const std::optional<QString> &Value, const QString &Name)
{
    if (!Node)
        return nullptr;
    const QString name = ElementName(Name);
    // Unlike WriteText this never reuses a child: adding x twice gives two x elements, and
    // ReadString then sees the first. With an empty name a further text node is appended to Node
    // itself.
    TXMLNode *e = name.isEmpty() ? Node : Node->AppendChild(TXMLNode::NewElement(name));
    if (Value)
        e->AppendChild(TXMLNode::NewText(*Value));
    return e;
}

TXMLNode *TXMLTag::AddString(TXMLNode *Node, const QString &Value, const QString &Name)
{
    return AddText(Node, Value, Name);
}

TXMLNode *TXMLTag::AddStringIfNotBlank(TXMLNode *Node, const QString &Value, const QString &Name)
{
    // A blank value adds nothing and, unlike WriteStringOrDelete, removes nothing either.
    return BlankAfterTrim(Value) ? nullptr : AddString(Node, Value, Name);
}

TXMLNode *TXMLTag::AddInteger(TXMLNode *Node, qint64 Value, const QString &Name)
{
    return AddText(Node, IntToPlainStr(Value), Name);
}

// ---------------------------------------------------------------- attributes

TXMLAttr *TXMLTag::FindAttr(TXMLNode *Node, const QString &Name) const
{
    return Node ? Node->FindAttr(Name) : nullptr;
}

std::optional<QString> TXMLTag::GetAttrText(TXMLNode *Node, const QString &Name) const
{
    // An attribute that is present but empty returns its empty value, so defaults apply only to a
    // missing attribute.
    if (const TXMLAttr *a = FindAttr(Node, Name))
        return a->Value();
    return std::nullopt;
}

QString TXMLTag::ReadAttrString(TXMLNode *Node, const QString &Name, const QString &Default) const
{
    return GetAttrText(Node, Name).value_or(Default);
}

int TXMLTag::ReadAttrInteger(TXMLNode *Node, const QString &Name, int Default) const
{
    return IntegerOr(GetAttrText(Node, Name), Default);
}

bool TXMLTag::ReadAttrBool(TXMLNode *Node, const QString &Name, bool Default) const
{
    return BoolOr(GetAttrText(Node, Name), Default);
}

Extended TXMLTag::ReadAttrFloat(TXMLNode *Node, const QString &Name, Extended Default) const
{
    return FloatOr(GetAttrText(Node, Name), Default);
}

int TXMLTag::AttrToInteger(const TXMLAttr *Attribute, int Default)
{
    return Attribute ? StrToIntSafe(Attribute->Value()) : Default;
}

TXMLAttr *TXMLTag::WriteAttrText(TXMLNode *Node, const std::optional<QString> &Value,
                                 const QString &Name)
{
    if (!Node)
        return nullptr;
    // The attribute is made to exist even without a value; its text is then not touched here.
    TXMLAttr *a = Node->ForceAttr(Name);
    if (Value)
        a->SetValue(*Value);
    return a;
}

TXMLAttr *TXMLTag::WriteAttrString(TXMLNode *Node, const QString &Value, const QString &Name)
{
    return WriteAttrText(Node, Value, Name);
}

TXMLAttr *TXMLTag::WriteAttrBool(TXMLNode *Node, bool Value, const QString &Name)
{
    return WriteAttrText(Node, Value ? QStringLiteral("1") : QStringLiteral("0"), Name);
}

TXMLAttr *TXMLTag::WriteAttrInteger(TXMLNode *Node, qint64 Value, const QString &Name)
{
    return WriteAttrText(Node, IntToPlainStr(Value), Name);
}

TXMLAttr *TXMLTag::WriteAttrFloat(TXMLNode *Node, Extended Value, const QString &Name)
{
    return WriteAttrText(Node, FloatToPlainStr(Value), Name);
}

TXMLAttr *TXMLTag::WriteAttrStringOrDelete(TXMLNode *Node, const QString &Value,
                                           const QString &Name)
{
    if (!BlankAfterTrim(Value))
        return WriteAttrString(Node, Value, Name);
    RemoveAttr(Node, Name);
    return nullptr;
}

void TXMLTag::RemoveAttr(TXMLNode *Node, const QString &Name)
{
    if (Node)
        Node->RemoveAttr(Name);
}

// ---------------------------------------------------------------- indexed names

bool TXMLTag::SameTagName(const QString &Name, const QString &Base)
{
    QString n = NormalizeName(Name);
    const qsizetype u = n.indexOf(QLatin1Char('_'));
    if (u >= 0)
        n.truncate(u);
    // Only Name is cut at its first underscore: "cell_3-5" matches the base "cell", but a Base
    // that itself contains an underscore matches nothing.
    return n == NormalizeName(Base);
}

bool TXMLTag::SplitTagIndex(const QString &Name, int &A, int &B)
{
    const qsizetype u = Name.indexOf(QLatin1Char('_'));
    const QString rest = u < 0 ? QString() : Name.mid(u + 1);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        // "cell_3-5" gives A = 3, B = 5 and true.
        A = StrToIntSafe(rest.left(dash));
        B = StrToIntSafe(rest.mid(dash + 1));
        return true;
    }
    // Without a dash, as in "cell_3", only A is set. B keeps the caller's value, so it must be
    // initialised before the call if it is read after a false result.
    A = StrToIntSafe(rest);
    return false;
}

QString TXMLTag::MakeTagName(const QString &Name, int A, int B)
{
    QString base = NormalizeName(Name);
    const qsizetype u = base.indexOf(QLatin1Char('_'));
    // An index already in the name is dropped first, so "cell_3-5" with A = 4 becomes "cell_4".
    if (u >= 0)
        base.truncate(u);
    if (A < 0 && B < 0)
        return base;
    base += QLatin1Char('_');
    if (A >= 0)
        base += QString::number(A);
    // A negative index means none. 3 and 5 give "cell_3-5"; -1 and 5 give "cell_5", since the dash
    // is written only after an A.
    if (B >= 0)
        base += (A >= 0 ? QStringLiteral("-") : QString()) + QString::number(B);
    return base;
}

} // namespace zq
