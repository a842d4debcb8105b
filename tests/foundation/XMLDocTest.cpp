/*
 * Loads documents from plain XML and from packed files, reads and edits them by node paths, and
 * watches the temporary files this makes. A packed file is unpacked into a temporary file that the
 * document owns until it is destroyed, which is why the documents here sit in inner scopes with
 * the folder listed before and after. White space between elements is kept as text nodes, so edits
 * leave it visible in the dump.
 */
#include "foundation/XMLDoc.h"
#include "XmlTestUtil.h"
#include "ZqTest.h"
#include "foundation/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using xmltest::Dump;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList TempFilesOfDocs()
{
    // QDir sorts the names by default, so two lists of the same files compare equal.
    return QDir(GetBaseTempFolder()).entryList({QStringLiteral("XT$*.$$$")}, QDir::Files);
}
} // namespace

TEST(XMLDoc, PathsGettersAndEditsWithExactNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("w.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Raw bytes, so that the declared encoding matters: 0x8C 0x40 is "掘" in CP932. The inner
        // scope closes the file before it is loaded.
        f.write("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT>\r\n  "
                "<blcalc><nam>\x8c\x40</nam></blcalc>\r\n"
                "  <rec>1</rec>\r\n  <rec>2</rec>\r\n</ROOT>");
    }
    TXMLDoc d;
    d.LoadXMLFile(file);
    TXMLNode *root = d.FindRoot();
    ASSERT_NE(root, nullptr);
    // The percent sign is part of the name, so "%blcalc" does not find "blcalc".
    EXPECT_EQ(d.FindNode(root, {U("%blcalc")}), nullptr);
    EXPECT_EQ(d.ReadString(root, U("%blcalc"), U("d")), U("d"));
    EXPECT_EQ(d.ReadString(d.FindNode(root, {U("blcalc")}), U("nam")), U("掘"));
    TXMLNode *rec = d.FindNode(root, {U("rec")});
    // NextNode passes over the white space between the two elements. An empty name reads the text
    // of the node itself.
    EXPECT_EQ(d.ReadInteger(d.NextNode(rec), QString(), 0), 2);
    EXPECT_EQ(d.CountNodes(root, U("rec")), 2);

    // The last name of the path is the new element, and the names before it lead to the one it is
    // put in front of.
    TXMLNode *before = d.InsertNodeBefore(root, {U("rec"), U("head")});
    EXPECT_EQ(before->NextSibling(), rec);
    EXPECT_EQ(d.InsertNodeBefore(root, {U("top")}), root); // the root has no parent element
    d.DeleteNode(root, {U("blcalc")});
    // Removes the first match only; the "rec" with text 2 stays.
    d.DeleteNode(root, {U("rec")});
    // The indentation before a deleted element stays.
    EXPECT_EQ(Dump(root), U("ROOT(\"\n  \",\"\n  \",head,\"\n  \",rec(\"2\"),\"\n\")"));
    // WriteString takes the value before the name, while ReadString takes the name first and then
    // the default.
    d.WriteString(root, U("v"), U("%raw"));
    EXPECT_EQ(d.ReadString(root, U("%raw")), U("v"));
    EXPECT_EQ(d.ReadString(root, U("raw"), U("d")), U("d"));
}

TEST(XMLDoc, ContainerTemporaryFileLivesAsLongAsTheDocument)
{
    QTemporaryDir dir;
    const QString packed = dir.filePath(U("t.pxml"));
    TXMLTag tag;
    tag.WriteString(tag.NewDocument(), U("値"), U("v"));
    tag.SaveToFile(packed);
    // Files of other documents may already lie in the folder, so the checks compare with this list
    // and do not expect an empty folder.
    const QStringList before = TempFilesOfDocs();
    {
        TXMLDoc d;
        d.LoadFromFile(packed);
        EXPECT_EQ(d.ReadString(d.FindRoot(), U("v")), U("値"));
        // An assertion, because the next line reads the first entry.
        ASSERT_EQ(d.TemporaryFiles().Count(), 1);
        const QString temp = d.TemporaryFiles()[0];
        EXPECT_TRUE(temp.startsWith(GetBaseTempFolder() + U("XT$")));
        EXPECT_TRUE(QFile::exists(temp));
        EXPECT_EQ(TempFilesOfDocs().size(), before.size() + 1);
    }
    EXPECT_EQ(TempFilesOfDocs(), before);

    QFile f(packed);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(8);
    // The size is given because the bytes include zeros, at which a C string would end.
    f.write("\xff\xff\x00\x00", 4); // a length the data does not have
    f.close();
    {
        TXMLDoc d;
        EXPECT_THROW(d.LoadFromFile(packed), EXMLEncryptionFormatError);
        // The temporary file is made before the bad length is noticed, so the document must still
        // own it to remove it.
        EXPECT_EQ(d.TemporaryFiles().Count(), 1); // kept after the failure too
    }
    EXPECT_EQ(TempFilesOfDocs(), before);

    TXMLDoc plain;
    tag.SaveXMLFile(dir.filePath(U("p.xml")));
    plain.LoadFromFile(dir.filePath(U("p.xml")));
    EXPECT_EQ(plain.ReadString(plain.FindRoot(), U("v")), U("値"));
    // Plain XML goes through the same LoadFromFile but is read without a temporary file.
    EXPECT_EQ(plain.TemporaryFiles().Count(), 0);
}

TEST(XMLDoc, IndentTextIsOneLineFeedAmidBlanks)
{
    // There must be exactly one line feed, and all else must be blank, the ideographic space
    // U+3000 included. Blanks alone, two line feeds or any visible character make it real text.
    for (const auto &[text, indent] :
         std::initializer_list<std::pair<const char *, bool>>{{"\n", true},
                                                              {"\n    ", true},
                                                              {"  \n\u3000 ", true},
                                                              {"\u3000\n", true},
                                                              {"", false},
                                                              {" ", false},
                                                              {"\n\n", false},
                                                              {"12.5", false},
                                                              {" 1\n", false},
                                                              {"\n x", false}})
        EXPECT_EQ(IsIndentText(QString::fromUtf8(text)), indent) << text;
}
