#pragma once
// TXMLDoc: the element tree that reads work-table files and hand-over files. Same path and
// default conventions as TXMLTag, but names are exact ("%blcalc" is not blcalc), deleting an
// element leaves the text before it, and a container is inflated into a temporary file that
// lives as long as the document object.
#include "foundation/XMLTag.h"

namespace zq {

// File names whose files are deleted when they leave the list.
class TDelFiles
{
public:
    TDelFiles() = default;
    TDelFiles(const TDelFiles &) = delete;
    TDelFiles &operator=(const TDelFiles &) = delete;
    ~TDelFiles() { Clear(); }
    void Add(const QString &FileName) { m_files << FileName; }
    qsizetype Count() const { return m_files.size(); }
    const QString &operator[](qsizetype Index) const { return m_files[Index]; }
    void Delete(qsizetype Index);
    void Clear();

private:
    QStringList m_files;
};

class TXMLDoc : private TXMLTag
{
public:
    TXMLDoc() = default;
    ~TXMLDoc() override = default;

    void HookErrors() override {}
    // Installs the error handling again; the document is kept as it is.
    virtual void NewDocument() { HookErrors(); }

    using TXMLTag::Document;
    using TXMLTag::Encoding;
    using TXMLTag::FindRoot;
    using TXMLTag::ForceRoot;
    using TXMLTag::LoadXMLFile;
    using TXMLTag::RootName;
    using TXMLTag::SaveXMLFile;
    using TXMLTag::SetEncoding;
    using TXMLTag::SetIndent;
    using TXMLTag::SetRootName;

    using TXMLTag::AddNode;
    using TXMLTag::CopyNode;
    using TXMLTag::CountNodes;
    using TXMLTag::DeleteNode;
    using TXMLTag::FindNode;
    using TXMLTag::ForceNode;
    using TXMLTag::GetNode;
    using TXMLTag::NextNode;

    using TXMLTag::AddInteger;
    using TXMLTag::AddString;
    using TXMLTag::AddStringIfNotBlank;
    using TXMLTag::AddText;
    using TXMLTag::GetNodeLines;
    using TXMLTag::GetNodeText;
    using TXMLTag::ReadBool;
    using TXMLTag::ReadFloat;
    using TXMLTag::ReadInteger;
    using TXMLTag::ReadStream;
    using TXMLTag::ReadString;
    using TXMLTag::ReadText;
    using TXMLTag::SetString;
    using TXMLTag::WriteBool;
    using TXMLTag::WriteFloat;
    using TXMLTag::WriteInteger;
    using TXMLTag::WriteString;
    using TXMLTag::WriteStringOrDelete;
    using TXMLTag::WriteText;

    // Reads a "PXML" container (inflated into a temporary file kept until this object is
    // freed) or a plain XML file.
    TXMLNode *LoadFromFile(const QString &FileName);
    // Creates what is missing of Path but its last name, then inserts a new element of the
    // last name right before the element reached; that element when it has no parent element.
    TXMLNode *InsertNodeBefore(TXMLNode *Node, const QStringList &Path);

    const TDelFiles &TemporaryFiles() const { return m_delFiles; }

protected:
    QString ElementName(const QString &Name) const override { return Name; }
    bool DeleteTakesTextBefore() const override { return false; }

private:
    TDelFiles m_delFiles; // destroyed (files deleted) before the document goes
};

} // namespace zq
