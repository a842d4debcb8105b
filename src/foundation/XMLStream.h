#pragma once
// Row files read and written one child of the document element at a time, so that memory
// holds one row whatever the size of the file.
#include "foundation/XMLNode.h"

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace zq {

// Writes a document whose root holds one element per row: the declaration and the root
// start at the first row (or at Finish), each row is written as it comes, and the bytes are
// the same as those of the whole document written at once.
class TXMLRowWriter
{
public:
    TXMLRowWriter(QIODevice *out, const QString &rootName = QStringLiteral("ROOT"),
                  const QString &encoding = QStringLiteral("Shift_JIS"));
    // Appends one child element (with its subtree) to the root.
    void Write(const TXMLNode *row);
    // Appends one child element Name holding one element of text per name, as Write would.
    void WriteTextElements(const QString &name, const QStringList &names, const QStringList &texts);
    // The same row built field by field in the file's bytes (TXMLSubtreeWriter::BeginTextRow):
    // a field of each name in turn, then EndTextRow.
    void BeginTextRow(const QString &name, const QStringList &names);
    void TextField(qsizetype index, const QString &text)
    {
        m_writer.TextField(index, text, m_bytes);
    }
    void Utf8Field(qsizetype index, const char *utf8, qsizetype size)
    {
        m_writer.Utf8Field(index, utf8, size, m_bytes);
    }
    void PlainField(qsizetype index, const char *ascii, qsizetype size)
    {
        m_writer.PlainField(index, ascii, size, m_bytes);
    }
    void EndTextRow(const QString &name);
    // Closes the root and writes what is left; raises EFileError when the device fails.
    void Finish();

private:
    void Start();
    void Flush();

    QIODevice *m_out;
    QString m_root;
    QString m_encoding;
    TXMLSubtreeWriter m_writer;
    QString m_text;
    TXMLByteBuffer m_bytes; // written before m_text
    bool m_started = false;
};

// Reads a document element by element: plain XML (a Shift_JIS declaration read as CP932 as
// the bytes come in) or the compressed container. Errors raise EParserException with a
// message that says in Japanese what is wrong and where.
class TXMLRowReader
{
public:
    // Opens the file; EFileError when it cannot be read.
    explicit TXMLRowReader(const QString &fileName);
    ~TXMLRowReader();
    TXMLRowReader(const TXMLRowReader &) = delete;
    TXMLRowReader &operator=(const TXMLRowReader &) = delete;

    // The name of the document element (read when first asked).
    QString RootName();
    // The next child element of the root with its subtree; null after the last one, once the
    // rest of the document has been read and found well-formed.
    TXMLNodePtr Next();

private:
    QXmlStreamReader::TokenType Read();
    bool Feed();
    [[noreturn]] void Fail();

    QString m_fileName;
    QFile m_file;
    std::unique_ptr<QIODevice> m_inflated; // the payload of a container
    QIODevice *m_in = nullptr;
    QXmlStreamReader m_reader;
    bool m_cp932 = false;
    bool m_first = true;
    QByteArray m_carry; // a CP932 lead byte whose trail byte has not been read yet
    QString m_root;
    bool m_done = false;
};

// One row element as the plain reader reads it: its name and its fields in the file's order,
// each with its text (empty for an empty element). The buffers are reused from row to row.
struct TXMLFlatRow
{
    struct TField
    {
        QString Name;
        QString Text;
    };
    QString Name;
    std::vector<TField> Fields; // the first Count hold this row
    size_t Count = 0;

    // The first field named Name; -1 when there is none.
    qsizetype Find(const QString &name) const;
    // The row as an element holding one element per field, its text as a text child.
    TXMLNodePtr ToNode() const;
};

// Reads a row file in the plain form row files are written in, several times faster than
// TXMLRowReader: a declaration of version 1.0 in Shift_JIS (read as CP932) or UTF-8, a root
// holding row elements that hold elements of text, the predefined entities and character
// references, white space between elements; no attributes, comments, sections, instructions,
// surrogates or names beyond ASCII. The file is read a piece at a time. A file outside that
// form, well-formed or not, raises EOutOfForm (also after rows were read) and is for
// TXMLRowReader to read; the rows read before are the ones TXMLRowReader reads first.
class TXMLPlainRowReader
{
public:
    struct EOutOfForm
    {
    };
    explicit TXMLPlainRowReader(const QString &fileName);
    ~TXMLPlainRowReader();
    TXMLPlainRowReader(const TXMLPlainRowReader &) = delete;
    TXMLPlainRowReader &operator=(const TXMLPlainRowReader &) = delete;

    const QString &RootName() const;
    // The next row element with its fields (no white space between them); null after the root.
    TXMLNodePtr Next();
    // The same without building elements: false after the root.
    bool Next(TXMLFlatRow &row);

private:
    class Impl;
    std::unique_ptr<Impl> m;
    TXMLFlatRow m_row;
};

} // namespace zq
