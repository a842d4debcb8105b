// Heading values of a sheet's settings document.
#include "ZqTest.h"

#include "formula/HeadTags.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
// Checks that heading values survive a trip through a TXMLTag document. Each test writes through a
// setter or straight into the tag, then looks at the raw stored string, at whether the tag exists,
// or at what the getter gives back. The getters for subtitle and kikaku lines fall back on the
// tree node when no tag is stored, so these tests change the node between calls to see which
// source answers.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(HeadTags, PageHeadingReadsAndWritesBothFields)
{
    struct C
    {
        const char *stored;
        const char *text;
        uint8_t flag;
    } cases[] = {
        {"\"見出し\",\"1\"", "見出し", 1}, {"見出し", "見出し", 0}, {"a,2", "a", 0}, {"", "", 0}};
    for (const C &c : cases) {
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%bltpna")}), U(c.stored),
                        QStringLiteral("%tpna"));
        TTpna tpna;
        // Preset to 1 so that the expected 0 for "a,2", a missing second field or an empty string
        // must come from the reader.
        tpna.Flag = 1;
        ReadTpna(tpna, doc);
        EXPECT_EQ(tpna.Text, U(c.text)) << c.stored;
        EXPECT_EQ(tpna.Flag, c.flag) << c.stored;
    }
    TXMLTag doc;
    WriteTpna({U("見出し"), 1}, doc);
    EXPECT_EQ(doc.ReadString(doc.GetNode(doc.FindRoot(), {QStringLiteral("%bltpna")}),
                             QStringLiteral("%tpna")),
              U("\"見出し\",\"1\""));
    TTpna back;
    ReadTpna(back, doc);
    EXPECT_EQ(back.Text, U("見出し"));
    EXPECT_EQ(back.Flag, 1);
}

TEST(HeadTags, SubtitleIsStoredOnlyWhileItDiffersFromTheNodeName)
{
    TTrObj node;
    node.TrNam = U("掘削工");
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    QString text;

    SetHeadSabt(&node, doc, root, U("別名"));
    GetHeadSabt(&node, doc, root, text);
    EXPECT_EQ(text, U("別名"));

    // Writing the node's own name removes the tag stored above; a copy left behind would hide the
    // rename that follows.
    SetHeadSabt(&node, doc, root, U("掘削工"));
    EXPECT_EQ(doc.GetNode(root, {QStringLiteral("%headsabt")}), nullptr);
    node.TrNam = U("床掘り");
    GetHeadSabt(&node, doc, root, text);
    EXPECT_EQ(text, U("床掘り")); // follows the node

    GetHeadSabt(nullptr, doc, root, text);
    EXPECT_TRUE(text.isEmpty());
    SetHeadSabt(nullptr, doc, root, U("x")); // without a node nothing is kept
    EXPECT_EQ(doc.GetNode(root, {QStringLiteral("%headsabt")}), nullptr);
}

TEST(HeadTags, KikakuLinesAreStoredOnlyWhileTheyDiffer)
{
    TTrObj node;
    node.TrKika = U("A\r\nB");
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();

    SetHeadKika(&node, doc, root, {U("A"), U("B")});
    EXPECT_EQ(doc.GetNode(root, {QStringLiteral("%headkika")}), nullptr);
    // With no tag stored the node's text comes back as one element, its line break still inside,
    // not split into two.
    EXPECT_EQ(GetHeadKika(&node, doc, root), QStringList{U("A\r\nB")});

    // The comma inside "C, D" shows why the entries are quoted: unquoted it would read back as
    // three lines.
    SetHeadKika(&node, doc, root, {U("A"), U("C, D")});
    EXPECT_EQ(doc.ReadString(root, QStringLiteral("%headkika")), U("\"A\",\"C, D\""));
    EXPECT_EQ(GetHeadKika(&node, doc, root), (QStringList{U("A"), U("C, D")}));

    // A node text of one blank counts as no lines at all.
    node.TrKika = U(" ");
    TXMLTag empty;
    EXPECT_TRUE(GetHeadKika(&node, empty, empty.ForceRoot()).isEmpty());
    QString joined;
    LinesToText({U("a"), U("b")}, joined);
    EXPECT_EQ(joined, U("a\r\nb"));
}
