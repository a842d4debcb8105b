/*
 * Turns the stored contents document into rows and back, and works out how many printed lines a
 * row takes. LoadContents clears its results, parses the text and fills Items, with the first
 * three rows also joined for display. SekiContentsXML writes the same tags that LoadContents looks
 * for, so a renamed tag would make stored documents unreadable.
 */
#include "handover/inputsupport/SekiContents.h"

#include "foundation/Cp932.h"
#include "foundation/LibText.h"
#include "foundation/ZQTypes.h"

#include <algorithm>

namespace zq {

namespace {

const QString kContents = QStringLiteral("SEKI_CONTENTS");
const QString kRow = QStringLiteral("JNO");
const QString kSelect = QStringLiteral("JNO_SELECT");
const QString kReason = QStringLiteral("JNO_REASON");
const QString kBasis = QStringLiteral("JNO_BASIS");

// An empty text becomes one blank so that the row still takes a line: "A", "" and "B" give "A", a
// line with a blank, and "B". This keeps the three joined columns level with each other.
void AppendJoined(QString &joined, int row, const QString &text)
{
    if (row > 0)
        joined += QStringLiteral("\r\n");
    joined += text.isEmpty() ? QStringLiteral(" ") : text;
}

// The next sibling element of Node named Name.
TXMLNode *NextNamed(TXMLNode *node, const QString &name)
{
    for (node = node->NextSibling(); node; node = node->NextSibling())
        if (node->IsElement() && node->Name() == name)
            return node;
    return nullptr;
}

} // namespace

// Ten two-byte characters at width 18 are 20 bytes: nine are cut off, one remains, and the result
// is 2. A text of exactly the width stays at 1.
int CountCutLines(const QString &text, int width)
{
    if (text.isEmpty())
        return 0;
    int lines = 1;
    QString rest = text;
    while (Cp932Length(rest) > width) {
        const QString head = LeftBytesMB(rest, width);
        // A width below one character still moves on by one.
        rest = rest.mid(std::max<qsizetype>(1, head.size()));
        ++lines;
    }
    return lines;
}

// The old results are cleared before parsing, so an early return leaves an empty list and not the
// rows of the previous document.
void TSekiTXMLTag::LoadContents(const QString &text)
{
    SelectText.clear();
    ReasonText.clear();
    BasisText.clear();
    Count = 0;
    Items.clear();
    if (text.isEmpty()) {
        NewDocument();
        return;
    }
    try {
        LoadFromString(text);
    } catch (const EZQError &) {
        // A damaged document shows no rows; the stored text stays as it is.
        NewDocument();
        return;
    }
    TXMLNode *contents = FindNode(FindRoot(), {kContents});
    if (!contents)
        return;
    TXMLNode *row = FindNode(contents, {kRow});
    for (; row; row = NextNamed(row, kRow)) {
        TItemSekiJNo item;
        item.JnoSelect = ReadString(row, kSelect);
        item.JnoReason = ReadString(row, kReason);
        item.JnoBasis = ReadString(row, kBasis);
        // The three columns are printed side by side, so the longest one decides; a row with three
        // empty texts gets 0.
        item.Lines = std::max({CountCutLines(item.JnoSelect, kSekiSelectWidth),
                               CountCutLines(item.JnoReason, kSekiReasonWidth),
                               CountCutLines(item.JnoBasis, kSekiBasisWidth)});
        const int n = int(Items.size());
        // The limit applies to the joined texts; Items and Count cover the further rows as well.
        if (n < 3) {
            AppendJoined(SelectText, n, item.JnoSelect);
            AppendJoined(ReasonText, n, item.JnoReason);
            AppendJoined(BasisText, n, item.JnoBasis);
        }
        Items.push_back(std::move(item));
    }
    Count = int(Items.size());
}

// Lines is not written, since LoadContents counts it again from the texts. An empty list still
// gives the contents node, without rows.
QString SekiContentsXML(const TLstSekiJNo &rows)
{
    TXMLTag doc;
    doc.SetEncoding(QStringLiteral("Shift_JIS"));
    doc.SetIndent(true);
    TXMLNode *contents = doc.AddNode(doc.ForceRoot(), {kContents});
    for (const TItemSekiJNo &r : rows) {
        TXMLNode *row = doc.AddNode(contents, {kRow});
        doc.WriteString(row, r.JnoSelect, kSelect);
        doc.WriteString(row, r.JnoReason, kReason);
        doc.WriteString(row, r.JnoBasis, kBasis);
    }
    return doc.SaveToString();
}

} // namespace zq
