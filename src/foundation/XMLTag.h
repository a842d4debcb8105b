#pragma once
// TXMLTag: one XML document with a single root element, reached by paths of child names.
// Getters take (Node, Name, Default), setters (Node, Value, Name). Element names pass through
// NormalizeName ("%blcalc" names the element blcalc); attribute names are used exactly.
// A null node is a legal argument almost everywhere and the result wherever nothing is found.
#include "foundation/XMLNode.h"
#include "foundation/ZQTypes.h"

#include <QStringList>
#include <optional>

class QIODevice;

namespace zq {

class EXMLEncryptionFormatError : public EZQError
{
public:
    EXMLEncryptionFormatError()
        : EZQError(QStringLiteral("XMLファイルの形式に誤りがあります。"))
    {
    }
};

class EBINDataFormatError : public EZQError
{
public:
    EBINDataFormatError()
        : EZQError(QStringLiteral("バイナリーデータの形式に誤りがあります。"))
    {
    }
};

class TXMLTag
{
public:
    TXMLTag();
    virtual ~TXMLTag();
    TXMLTag(const TXMLTag &) = delete;
    TXMLTag &operator=(const TXMLTag &) = delete;

    // Installs the parse-error handling (errors raise EParserException).
    virtual void HookErrors();
    // Discards every node and starts an empty document (no root).
    virtual void ResetDocument();

    // ---- document
    TXMLNode *Document() const { return m_doc.get(); }
    TXMLNode *NewDocument();
    TXMLNode *CopyFrom(const TXMLTag &Source);
    void SetEncoding(const QString &Name) { m_encoding = Name; }
    const QString &Encoding() const { return m_encoding; }
    void SetIndent(bool On, const QString &Text = QStringLiteral("  "));
    void SetRootName(const QString &Name = QString());
    const QString &RootName() const { return m_rootName; }
    TXMLNode *FindRoot() const;
    TXMLNode *ForceRoot();

    TXMLNode *LoadXMLFile(const QString &FileName);
    void SaveXMLFile(const QString &FileName);
    QString SaveToString() const;
    TXMLNode *LoadFromString(const QString &Text);

    // ---- compressed container ("PXML") and plain XML
    void SaveToFile(const QString &FileName);
    void SaveToStream(QIODevice *Stream);
    QByteArray SaveToBytes();
    // A container inflates to its recorded length (EXMLEncryptionFormatError when it cannot;
    // a longer payload is cut there, so the parser reports the cut document); anything else
    // is plain XML. A source shorter than the 16-byte header raises EFileError.
    TXMLNode *LoadFromFile(const QString &FileName);
    TXMLNode *LoadFromStream(QIODevice *Stream);
    TXMLNode *LoadFromBytes(const QByteArray &Bytes);

    // ---- byte values (Base64 of the "PBIN" container or of the raw bytes, the shorter)
    TXMLNode *WriteStream(TXMLNode *Node, QIODevice *Stream, const QString &Name);
    TXMLNode *WriteStream(TXMLNode *Node, const QByteArray &Bytes, const QString &Name);
    // The bytes of the child Name; Default unchanged when the child is missing.
    std::optional<QByteArray> ReadStream(TXMLNode *Node, const QString &Name,
                                         std::optional<QByteArray> Default = std::nullopt) const;

    // ---- tag text: the line form of the tree kept in the database's memo columns
    QString GetTagText() const;
    void SaveTagLines(QStringList &List) const;
    void SetTagText(const QString &Text);
    int LoadTagLines(const QStringList &List);

    // ---- paths
    TXMLNode *GetNode(TXMLNode *Node, const QStringList &Path) const;
    TXMLNode *FindNode(TXMLNode *Node, const QStringList &Path) const
    {
        return GetNode(Node, Path);
    }
    TXMLNode *ForceNode(TXMLNode *Node, const QStringList &Path);
    TXMLNode *AddNode(TXMLNode *Node, const QStringList &Path);
    TXMLNode *NextNode(TXMLNode *Node) const;
    // With a Name: the same-named child elements from the first one on; without (empty):
    // every child node, text nodes included.
    int CountNodes(TXMLNode *Node, const QString &Name = QString()) const;
    void DeleteNode(TXMLNode *Node, const QStringList &Path = {});
    void ClearNode(TXMLNode *Node, const QStringList &Path = {});
    TXMLNode *CopyNode(TXMLNode *Dest, const TXMLNode *Source, const QString &NewName = QString());
    TXMLNode *MoveNode(TXMLNode *Dest, TXMLNode *Source, const QString &NewName = QString());

    // ---- element text
    std::optional<QString> GetNodeText(TXMLNode *Node, const QString &Name = QString()) const;
    std::optional<QString> GetNodeLines(TXMLNode *Node, const QString &Name = QString()) const;
    QString ReadString(TXMLNode *Node, const QString &Name,
                       const QString &Default = QString()) const;
    QString ReadText(TXMLNode *Node, const QString &Name, const QString &Default = QString()) const;
    int ReadInteger(TXMLNode *Node, const QString &Name, int Default = 0) const;
    bool ReadBool(TXMLNode *Node, const QString &Name, bool Default = false) const;
    Extended ReadFloat(TXMLNode *Node, const QString &Name, Extended Default = 0) const;

    TXMLNode *WriteText(TXMLNode *Node, const std::optional<QString> &Value, const QString &Name);
    TXMLNode *WriteString(TXMLNode *Node, const QString &Value, const QString &Name);
    TXMLNode *SetString(TXMLNode *Node, const QString &Value, const QString &Name)
    {
        return WriteString(Node, Value, Name);
    }
    TXMLNode *WriteStringOrDelete(TXMLNode *Node, const QString &Value, const QString &Name);
    TXMLNode *WriteBool(TXMLNode *Node, bool Value, const QString &Name);
    TXMLNode *WriteInteger(TXMLNode *Node, qint64 Value, const QString &Name);
    TXMLNode *WriteFloat(TXMLNode *Node, Extended Value, const QString &Name);
    TXMLNode *AddText(TXMLNode *Node, const std::optional<QString> &Value, const QString &Name);
    TXMLNode *AddString(TXMLNode *Node, const QString &Value, const QString &Name);
    TXMLNode *AddStringIfNotBlank(TXMLNode *Node, const QString &Value, const QString &Name);
    TXMLNode *AddInteger(TXMLNode *Node, qint64 Value, const QString &Name);

    // ---- attributes (names exact)
    TXMLAttr *FindAttr(TXMLNode *Node, const QString &Name) const;
    std::optional<QString> GetAttrText(TXMLNode *Node, const QString &Name) const;
    QString ReadAttrString(TXMLNode *Node, const QString &Name,
                           const QString &Default = QString()) const;
    int ReadAttrInteger(TXMLNode *Node, const QString &Name, int Default = 0) const;
    bool ReadAttrBool(TXMLNode *Node, const QString &Name, bool Default = false) const;
    Extended ReadAttrFloat(TXMLNode *Node, const QString &Name, Extended Default = 0) const;
    static int AttrToInteger(const TXMLAttr *Attribute, int Default = 0);
    TXMLAttr *WriteAttrText(TXMLNode *Node, const std::optional<QString> &Value,
                            const QString &Name);
    TXMLAttr *WriteAttrString(TXMLNode *Node, const QString &Value, const QString &Name);
    TXMLAttr *WriteAttrBool(TXMLNode *Node, bool Value, const QString &Name);
    TXMLAttr *WriteAttrInteger(TXMLNode *Node, qint64 Value, const QString &Name);
    TXMLAttr *WriteAttrFloat(TXMLNode *Node, Extended Value, const QString &Name);
    TXMLAttr *WriteAttrStringOrDelete(TXMLNode *Node, const QString &Value, const QString &Name);
    void RemoveAttr(TXMLNode *Node, const QString &Name);

    // ---- indexed tag names (cell_3-5)
    static QString NormalizeName(const QString &Name,
                                 const QString &RemovalSet = QStringLiteral("%"));
    static bool SameTagName(const QString &Name, const QString &Base);
    static bool SplitTagIndex(const QString &Name, int &A, int &B);
    static QString MakeTagName(const QString &Name, int A, int B = -1);

protected:
    // The element name a name argument stands for (normalised here; exact in TXMLDoc).
    virtual QString ElementName(const QString &Name) const { return NormalizeName(Name); }
    // Whether deleting an element also removes the texts (indentation) right before it.
    virtual bool DeleteTakesTextBefore() const { return true; }
    // The child named Name of Node, or Node itself for a name that normalises to nothing.
    TXMLNode *ChildOrSelf(TXMLNode *Node, const QString &Name) const;

    void Parsed(TXMLNodePtr doc);

private:
    void TreeToTagText(QStringList &Lines) const;
    void TagTextToTree(const QStringList &Lines);

    TXMLNodePtr m_doc;
    QString m_indentText = QStringLiteral("  ");
    bool m_indent = false;
    QString m_encoding = QStringLiteral("Shift_JIS");
    QString m_rootName = QStringLiteral("ROOT");
};

} // namespace zq
