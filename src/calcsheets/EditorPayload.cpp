/*
 * Builds and reads the "LINE" elements of the clipboard payload, all of them direct children of
 * the document's root. A writer adds a line with its type and then fills the node it got back; a
 * reader gathers the lines in document order and asks for the type and text of each. A document
 * without a root gives no lines.
 */
#include "calcsheets/EditorPayload.h"

#include "foundation/XMLNode.h"

namespace zq::calcsheets {

namespace {
const QString kLine = QStringLiteral("LINE");
const QString kType = QStringLiteral("TYPE");
} // namespace

TXMLNode *AddPayloadLine(TXMLTag &doc, int type)
{
    TXMLNode *line = doc.AddNode(doc.ForceRoot(), {kLine});
    doc.WriteAttrInteger(line, type, kType);
    return line;
}

void SetPayloadText(TXMLTag &doc, TXMLNode *line, const QString &text)
{
    QString crlf = text;
    // CR LF goes first, so that it becomes one line feed and not two: "a\r\nb\rc" is stored as
    // "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    crlf.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    doc.WriteText(line, crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n")), QString());
}

std::vector<TXMLNode *> PayloadLines(const TXMLTag &doc)
{
    std::vector<TXMLNode *> lines;
    TXMLNode *root = doc.FindRoot();
    for (TXMLNode *n = root ? root->FirstChild() : nullptr; n; n = n->NextSibling())
        if (n->IsElement() && n->Name() == kLine)
            lines.push_back(n);
    return lines;
}

int PayloadLineType(const TXMLTag &doc, TXMLNode *line)
{
    return doc.ReadAttrInteger(line, kType, 0);
}

QString PayloadLineText(const TXMLTag &doc, TXMLNode *line)
{
    return doc.GetNodeLines(line).value_or(QString());
}

bool HasOleFigure(const TXMLTag &doc, TXMLNode *line)
{
    return doc.FindNode(line, {QStringLiteral("OLEBIN")}) != nullptr;
}

} // namespace zq::calcsheets
