/*
 * Turns formula rows, embedded sheets, drawings and page breaks into line elements under a body
 * block, and tells the kind of a stored line when it is read back. The writers put the kind word
 * in %typ last, except for a formula line, which gets no %typ and is known by its %txt alone. The
 * two tail writers and the figure functions work on a node the caller already holds, so the caller
 * can write links or a number before them.
 */
#include "calcsheets/BodyLines.h"

#include "formula/HeadTags.h"

namespace zq::calcsheets {

namespace {
const QString kTyp = QStringLiteral("%typ");
const QString kTxt = QStringLiteral("%txt");
} // namespace

int LineKind(const TXMLTag &xml, TXMLNode *line)
{
    // A known %typ word wins, so a drawing line that also had %txt would still be read as a
    // drawing. A missing or unknown word leads to the %txt test below.
    const int kind = RowKindFromText(xml.ReadString(line, kTyp));
    if (kind != rkUnknown)
        return kind;
    return xml.GetNodeText(line, kTxt) ? int(rkFormula) : int(rkUnknown);
}

std::vector<TXMLNode *> BlockLines(const TXMLTag &xml, TXMLNode *block)
{
    std::vector<TXMLNode *> lines;
    for (TXMLNode *line = xml.GetNode(block, {kLine}); line; line = xml.NextNode(line))
        lines.push_back(line);
    return lines;
}

TXMLNode *AddFormulaLine(TXMLTag &xml, TXMLNode *block, const TRowItem &row)
{
    TXMLNode *line = xml.AddNode(block, {kLine});
    QString text;
    LinesToText(row.Lines, text);
    xml.WriteString(line, text, kTxt);
    if (!row.DspLines.isEmpty()) {
        LinesToText(row.DspLines, text);
        xml.WriteString(line, text, QStringLiteral("%dsp"));
    }
    return line;
}

void WriteSheetLineTail(TXMLTag &xml, TXMLNode *line, qint32 sumListNo)
{
    xml.WriteInteger(line, sumListNo, QStringLiteral("%cln"));
    xml.WriteString(line, RowKindText(rkSheet), kTyp);
}

void WriteDrawingLineTail(TXMLTag &xml, TXMLNode *line, int kind, const TFigrObj &figure,
                          qint32 figNo)
{
    xml.WriteInteger(line, figNo, QStringLiteral("%fig"));
    WriteFigureTags(xml, line, figure);
    xml.WriteString(line, RowKindText(kind), kTyp);
}

void WriteFigureTags(TXMLTag &xml, TXMLNode *node, const TFigrObj &figure)
{
    xml.WriteBool(node, figure.PrintFrame, QStringLiteral("%ffr"));
    xml.WriteBool(node, figure.PrintHead, QStringLiteral("%fhd"));
    if (!figure.FileName.trimmed().isEmpty())
        xml.WriteString(node, figure.FileName, QStringLiteral("%fnm"));
}

void ReadFigureTags(const TXMLTag &xml, TXMLNode *node, TFigrObj &figure)
{
    figure.FileName = xml.ReadString(node, QStringLiteral("%fnm"));
    figure.PrintFrame = xml.ReadBool(node, QStringLiteral("%ffr"), true);
    figure.PrintHead = xml.ReadBool(node, QStringLiteral("%fhd"), true);
}

TXMLNode *AddPageBreakLine(TXMLTag &xml, TXMLNode *block)
{
    TXMLNode *line = xml.AddNode(block, {kLine});
    xml.WriteString(line, RowKindText(rkPageBreak), kTyp);
    return line;
}

} // namespace zq::calcsheets
