/*
 * Reads and writes the page heading, subtitle and 規格 lines in a sheet's settings document.
 * Subtitle and 規格 fall back to the tree node's values when the document has none, and their
 * setters delete the tag when the value equals the node's, so later changes of the node show
 * through.
 */
#include "formula/HeadTags.h"

#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

const QString kBlTpna = QStringLiteral("%bltpna");
const QString kTpna = QStringLiteral("%tpna");
const QString kHeadSabt = QStringLiteral("%headsabt");
const QString kHeadKika = QStringLiteral("%headkika");

// One list serves the page heading and 規格 routines, and each use clears it first. Copy anything
// needed from GetHeadKika's result before calling another of them.
TCSVList &SharedList()
{
    static TCSVList list;
    list.SetAlwaysQuote(true);
    return list;
}

} // namespace

void ReadTpna(TTpna &tpna, const TXMLTag &document)
{
    TCSVList &csv = SharedList();
    csv.clear();
    if (TXMLNode *block = document.GetNode(document.FindRoot(), {kBlTpna})) {
        if (const auto text = document.GetNodeText(block, kTpna))
            csv.SetCSVText(*text);
    }
    tpna.Text = csv.value(0);
    // Any number other than 1, or a missing field, reads as 0.
    tpna.Flag = csv.ReadInteger(1, 0) == 1 ? 1 : 0;
}

void WriteTpna(const TTpna &tpna, TXMLTag &document)
{
    TCSVList &csv = SharedList();
    csv.clear();
    csv << tpna.Text << (tpna.Flag ? QStringLiteral("1") : QStringLiteral("0"));
    TXMLNode *block = document.ForceNode(document.ForceRoot(), {kBlTpna});
    document.WriteString(block, csv.GetCSVText(), kTpna);
}

void GetHeadSabt(const TTrObj *treeObj, const TXMLTag &document, TXMLNode *node, QString &text)
{
    if (const auto stored = node ? document.GetNodeText(node, kHeadSabt) : std::nullopt)
        text = *stored;
    else
        text = treeObj ? treeObj->TrNam : QString();
}

// Without a tree record there is nothing to differ from, and the tag is removed as well.
void SetHeadSabt(const TTrObj *treeObj, TXMLTag &document, TXMLNode *node, const QString &text)
{
    if (!node)
        return;
    if (treeObj && text != treeObj->TrNam)
        document.WriteString(node, text, kHeadSabt);
    else
        document.DeleteNode(node, {kHeadSabt});
}

const TCSVList &GetHeadKika(const TTrObj *treeObj, const TXMLTag &document, TXMLNode *node)
{
    TCSVList &csv = SharedList();
    csv.clear();
    if (const auto stored = node ? document.GetNodeText(node, kHeadKika) : std::nullopt)
        csv.SetCSVText(*stored);
    else if (treeObj && !TrimChars(treeObj->TrKika, kBlanks).isEmpty())
        csv << treeObj->TrKika;
    return csv;
}

void SetHeadKika(const TTrObj *treeObj, TXMLTag &document, TXMLNode *node, const QStringList &lines)
{
    if (!node)
        return;
    QString joined;
    LinesToText(lines, joined);
    // The comparison is on text joined with CR LF, so the node's value must use the same breaks to
    // count as equal.
    if (treeObj && joined != treeObj->TrKika) {
        TCSVList &csv = SharedList();
        csv.clear();
        csv << lines;
        document.WriteString(node, csv.GetCSVText(), kHeadKika);
    } else {
        document.DeleteNode(node, {kHeadKika});
    }
}

void LinesToText(const QStringList &lines, QString &text)
{
    text = lines.join(QStringLiteral("\r\n"));
}

} // namespace zq
