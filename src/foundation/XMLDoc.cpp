/*
 * Loads a document from a plain XML file or a compressed container, inserts elements by path, and
 * deletes the temporary files that loading leaves behind.
 */
#include "XMLDoc.h"

#include "foundation/TextFile.h"

#include <QFile>

namespace zq {

void TDelFiles::Delete(qsizetype Index)
{
    QFile::remove(m_files[Index]);
    m_files.removeAt(Index);
}

void TDelFiles::Clear()
{
    // Deletes from the end, so no remaining name has to move up.
    while (!m_files.isEmpty())
        Delete(m_files.size() - 1);
}

TXMLNode *TXMLDoc::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("ファイル\"%1\"を開けません。").arg(FileName));
    qint64 length = 0;
    // False means another magic, so the file is read again from its start by name. A file shorter
    // than the 16-byte header raises EFileError instead.
    if (!ReadContainerHeader(&f, kMagicXml, length)) {
        f.close();
        return LoadXMLFile(FileName);
    }
    const QString temp =
        CreateTempFileName(GetBaseTempFolder(), QStringLiteral("XT$"), QStringLiteral(".$$$"));
    if (temp.isEmpty())
        throw EFileError(QStringLiteral("一時ファイルを作成できません。"));
    m_delFiles.Add(temp); // kept until this document is freed, also after a failure
    QByteArray xml;
    // Data longer than the recorded length is cut to it; shorter or damaged data fails.
    if (!InflateExact(&f, length, xml, true))
        throw EXMLEncryptionFormatError();
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size())
        throw EFileError(QStringLiteral("一時ファイル\"%1\"に書き込めません。").arg(temp));
    // Closing flushes the buffered bytes, which must be on disk before the file is read by name.
    out.close();
    return LoadXMLFile(temp);
}

TXMLNode *TXMLDoc::InsertNodeBefore(TXMLNode *Node, const QStringList &Path)
{
    if (!Node || Path.isEmpty())
        return Node;
    // For a path a, b, c this reaches b, and the new c becomes its preceding sibling under a, not
    // its child.
    TXMLNode *reached = ForceNode(Node, Path.mid(0, Path.size() - 1));
    TXMLNode *parent = reached ? reached->ParentNode() : nullptr;
    if (!parent || !parent->IsElement())
        return reached;
    return parent->InsertBefore(TXMLNode::NewElement(Path.last()), reached);
}

} // namespace zq
