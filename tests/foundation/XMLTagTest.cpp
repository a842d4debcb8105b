/*
 * Checks how TXMLTag edits an XML tree and how it carries that tree through files, byte arrays,
 * strings and streams. Trees are built with the path and text calls or loaded from hand-made
 * bytes, then compared through Dump, through the getters or byte by byte with the saved file. Two
 * file layouts occur: plain XML, and a container of a 16-byte header followed by a zlib stream,
 * which Header and Zlib rebuild independently of the class. The failure tests first give the
 * object a document, so that an empty tree afterwards proves the failed load dropped it. Files
 * live in a QTemporaryDir local to the test, so the tests share no state.
 */
#include "foundation/XMLTag.h"
#include "XmlTestUtil.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/TextFile.h"
#include "foundation/XMLDoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace zq;
using xmltest::Dump;

namespace {

// Decodes the literal as UTF-8 explicitly, so the Japanese names and texts below do not depend on
// the local 8-bit encoding.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Uses EXPECT rather than ASSERT because a fatal assertion needs a void function; if the open
// fails, the test goes on with an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A failed ASSERT leaves this helper but not the calling test. The QFile destructor closes and
// flushes the file, so a load that follows the call sees all the bytes.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds the 16-byte container header: four magic bytes, four zero bytes, then the uncompressed
// length as 64 bits, lowest byte first. A length of 1000 (0x3E8) gives E8 03 and six zero bytes.
// The magic must have at least four characters, since exactly four are copied.
QByteArray Header(const char *magic, quint64 length)
{
    QByteArray h(magic, 4);
    h.append(4, '\0');
    for (int i = 0; i < 8; ++i)
        h.append(char((length >> (8 * i)) & 0xFF));
    return h;
}

// Compresses with zlib directly instead of through the tested class, so reading the result checks
// the format and not just agreement between the class's own writer and reader.
QByteArray Zlib(const QByteArray &raw)
{
    // On entry size is the capacity, and compressBound gives the worst case; compress2 replaces it
    // with the number of bytes really written, which the truncate below depends on.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                        reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

TEST(XMLTagNames, NormalizeRemovesPercentFromTheFirstTwoCharactersOnly)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // Up to two percent signs go, and positions are counted in the original name: "%%%x" loses its
    // first two and keeps the third, while "/%x" loses the one in second place. A lone "%" becomes
    // an empty name.
    const Case cases[] = {
        {"%blcalc", "blcalc"}, {"%%x", "x"}, {"%%%x", "%x"}, {"/%x", "/x"}, {"%/x", "/x"},
        {"a%b", "a%b"},        {"%", ""},    {"", ""},       {"x%", "x%"},  {"//x", "//x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TXMLTag::NormalizeName(U(c.in)), U(c.out)) << c.in;
    // The second argument is the set of characters to strip, so here the slash goes as well as the
    // percent sign.
    EXPECT_EQ(TXMLTag::NormalizeName(U("/%lvl"), U("/%")), U("lvl"));
}

TEST(XMLTagNames, IndexedNamesAreMadeAndSplit)
{
    struct Make
    {
        const char *name;
        int a, b;
        const char *out;
    };
    // An index already in the name is dropped before the new one is added, and -1 leaves that part
    // out: "cell_9" with -1 and 5 gives "cell_5", and with both at -1 just the bare name remains.
    // Zero is a real index, as "rows_0-0" shows.
    const Make makes[] = {
        {"%cell", 3, 5, "cell_3-5"},  {"cell_9", -1, 5, "cell_5"}, {"cell_9", 7, -1, "cell_7"},
        {"cell_1-2", -1, -1, "cell"}, {"rows", 0, 0, "rows_0-0"},
    };
    for (const Make &m : makes)
        EXPECT_EQ(TXMLTag::MakeTagName(U(m.name), m.a, m.b), U(m.out)) << m.name;

    int a = -9, b = -9;
    EXPECT_TRUE(TXMLTag::SplitTagIndex(U("cell_3-5"), a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    // A fresh marker value shows whether the next call writes b. The call returns false for a
    // single index, yet still stores 12 in a, so false does not mean that nothing was found.
    b = 42;
    EXPECT_FALSE(TXMLTag::SplitTagIndex(U("list_12"), a, b));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 42); // untouched without a "-"

    // The comparison ignores the index and the leading percent sign, but the rest must match in
    // full; "cell" as a mere prefix of "cellx" is not enough.
    EXPECT_TRUE(TXMLTag::SameTagName(U("cell_3-5"), U("%cell")));
    EXPECT_FALSE(TXMLTag::SameTagName(U("cellx_3"), U("cell")));
}

TEST(XMLTagPaths, WalkForceAndAdd)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    TXMLNode *calc = x.ForceNode(root, {U("%blcalc"), U("line")});
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(x.FindNode(root, {U("%blcalc"), U("line")}), calc);
    EXPECT_EQ(x.FindNode(root, {U("%BLCALC")}), nullptr); // case-sensitive
    // An empty path stays at the starting node, unlike a path whose step is empty after
    // normalising, which fails.
    EXPECT_EQ(x.FindNode(root, {}), root);
    EXPECT_EQ(x.FindNode(root, {U("%")}), nullptr); // an empty step matches nothing
    EXPECT_EQ(x.FindNode(nullptr, {U("a")}), nullptr);
    EXPECT_EQ(x.ForceNode(nullptr, {U("a")}), nullptr);
    EXPECT_EQ(x.ForceNode(root, {U("blcalc"), U("line")}), calc); // nothing new

    // AddNode reuses the existing blcalc step and creates a new node just for the last step, where
    // ForceNode above returned the existing line.
    TXMLNode *l2 = x.AddNode(root, {U("blcalc"), U("line")});
    EXPECT_NE(l2, calc);
    EXPECT_EQ(x.NextNode(calc), l2);
    EXPECT_EQ(x.NextNode(l2), nullptr);
    EXPECT_EQ(x.CountNodes(x.FindNode(root, {U("blcalc")}), U("line")), 2);
    EXPECT_EQ(Dump(root), U("ROOT(blcalc(line,line))"));

    // The root name is normalised like other names, so "%ROOT" still finds the same element.
    // Calling without an argument restores the default.
    x.SetRootName(U("%ROOT"));
    EXPECT_EQ(x.FindRoot(), root);
    x.SetRootName();
    EXPECT_EQ(x.RootName(), U("ROOT"));
}

TEST(XMLTagText, GettersSkipIndentationAndDefaultOnlyWhenMissing)
{
    TXMLTag x;
    x.LoadFromString(
        U("<ROOT>\n  <n>\n    <i/>  \n  value</n><empty/><num>12.7</num><frac>-0.25</frac>\n"
          "<lines>a\nb</lines><ind>\n</ind></ROOT>"));
    TXMLNode *root = x.FindRoot();
    ASSERT_NE(root, nullptr);
    // The text before <i/> is a line feed plus spaces and is skipped as indentation. The text
    // after it holds a value, so it is returned whole, with its own leading whitespace.
    EXPECT_EQ(x.ReadString(root, U("n"), U("d")), U("  \n  value"));
    EXPECT_EQ(x.ReadString(root, U("missing"), U("d")), U("d"));
    // An element that exists but is empty counts as a value and reads as 0; the default 7 is kept
    // for a missing element.
    EXPECT_EQ(x.ReadInteger(root, U("empty"), 7), 0);
    EXPECT_EQ(x.ReadInteger(root, U("missing"), 7), 7);
    EXPECT_EQ(x.ReadInteger(root, U("num"), 7), 12);
    // -0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(x.ReadFloat(root, U("frac"), 0), Extended(-0.25L));
    EXPECT_TRUE(x.ReadBool(root, U("num"), false));
    EXPECT_EQ(x.ReadString(root, U("ind"), U("d")), QString()); // a lone line feed is indentation
    // ReadText turns the line feed in the tree into CR LF, whereas ReadString returns the stored
    // text unchanged.
    EXPECT_EQ(x.ReadText(root, U("lines")), U("a\r\nb"));
    EXPECT_EQ(x.GetNodeText(root, U("missing")), std::nullopt);
    EXPECT_EQ(x.GetNodeText(x.FindNode(root, {U("num")}), U("%")), U("12.7")); // the node itself
    EXPECT_EQ(x.CountNodes(root), 8);                                          // texts count too
    EXPECT_EQ(x.CountNodes(root, U("num")), 1);
}

TEST(XMLTagText, SettersWriteOnceAddAlways)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    // Both names normalise to "nam", so the second write replaces "a" in the same element. The
    // AddString calls below create a new element per call, which leaves two "par" elements.
    x.WriteString(root, U("a"), U("%nam"));
    x.WriteString(root, U("b"), U("nam"));
    x.AddString(root, U("1"), U("par"));
    x.AddString(root, U("2"), U("par"));
    // A null string still writes an empty text, shown as e("") in the dump. Compare std::nullopt
    // below, which creates the element with no text node, shown as bare.
    x.WriteString(root, QString(), U("e"));
    x.WriteInteger(root, -42, U("i"));
    x.WriteBool(root, true, U("t"));
    x.AddStringIfNotBlank(root, U(" \t"), U("blank"));
    x.WriteStringOrDelete(root, U("x"), U("gone"));
    // Whitespace alone counts as blank: the element written just before is removed and null is
    // returned, so callers must not rely on getting a node back.
    EXPECT_EQ(x.WriteStringOrDelete(root, U("  "), U("gone")), nullptr);
    x.WriteText(root, std::nullopt, U("bare"));
    EXPECT_EQ(Dump(root),
              U("ROOT(nam(\"b\"),par(\"1\"),par(\"2\"),e(\"\"),i(\"-42\"),t(\"1\"),bare)"));

    x.WriteAttrString(root, U("v"), U("Name"));
    x.WriteAttrInteger(root, 5, U("n"));
    EXPECT_EQ(x.ReadAttrInteger(root, U("n"), 9), 5);
    EXPECT_EQ(x.ReadAttrInteger(root, U("none"), 9), 9);
    EXPECT_EQ(x.ReadAttrString(root, U("Name")), U("v"));
    EXPECT_EQ(x.ReadAttrString(root, U("name"), U("d")), U("d")); // exact names
    // An empty value removes the attribute instead of storing an empty one.
    EXPECT_EQ(x.WriteAttrStringOrDelete(root, U(""), U("Name")), nullptr);
    EXPECT_EQ(x.FindAttr(root, U("Name")), nullptr);
    EXPECT_EQ(TXMLTag::AttrToInteger(nullptr, 3), 3);
    EXPECT_EQ(x.WriteAttrString(nullptr, U("v"), U("a")), nullptr);
}

TEST(XMLTagTree, DeleteTakesIndentationWithIt)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    x.WriteString(root, U("1"), U("a"));
    x.WriteString(root, U("2"), U("b"));
    x.SetIndent(true);
    const QString both = U("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT>\r\n  "
                           "<a>1</a>\r\n  <b>2</b>\r\n</ROOT>\r\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(U("t.xml"));
    x.SaveXMLFile(file);
    EXPECT_EQ(Cp932Decode(ReadAll(file)), both);
    x.SaveXMLFile(file); // indentation is reused, not piled up
    EXPECT_EQ(Cp932Decode(ReadAll(file)), both);
    // The line break and spaces in front of <b> must go with it, otherwise the next save would
    // leave a blank line before </ROOT>.
    x.DeleteNode(root, {U("b")});
    x.SaveXMLFile(file);
    EXPECT_EQ(
        Cp932Decode(ReadAll(file)),
        U("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT>\r\n  <a>1</a>\r\n</ROOT>\r\n"));
    // Deleting a path that does not exist is a no-op.
    x.DeleteNode(root, {U("missing")});
    x.ClearNode(root);
    EXPECT_EQ(x.CountNodes(root), 0);
}

TEST(XMLTagTree, CopyMoveAndCopyFrom)
{
    TXMLTag a, b;
    TXMLNode *ra = a.NewDocument();
    TXMLNode *src = a.WriteString(ra, U("v"), U("src"));
    a.WriteAttrString(src, U("1"), U("k"));
    TXMLNode *rb = b.NewDocument();
    EXPECT_EQ(Dump(b.CopyNode(rb, src, U("%dst"))), U("dst[k=1](\"v\")"));
    EXPECT_EQ(b.CopyNode(nullptr, src), nullptr);
    TXMLNode *holder = a.ForceNode(ra, {U("holder")});
    // The destination comes first. The node keeps its attribute and text, and it leaves its old
    // place under the root, as the dump shows.
    a.MoveNode(holder, src);
    EXPECT_EQ(Dump(ra), U("ROOT(holder(src[k=1](\"v\")))"));
    EXPECT_EQ(Dump(b.CopyFrom(a)), Dump(ra));
    TXMLTag empty;
    // Copying from an object without a document clears the target too, so b loses the tree it had.
    EXPECT_EQ(b.CopyFrom(empty), nullptr);
    EXPECT_EQ(b.FindRoot(), nullptr);
}

TEST(XMLTagFile, WritesCp932WithReferencesForWhatItCannotHold)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    // Mixes characters CP932 can hold with the yen sign, an emoji and a rare kanji that it cannot,
    // plus markup characters and a CR LF pair.
    const QString text = U("掘削～－\\¥😀𠮷 a&b<c>\"\r\n\t");
    x.WriteString(root, text, U("t"));
    x.WriteAttrString(root, U("q\"&<\n\t\r～"), U("a"));
    QTemporaryDir dir;
    const QString file = dir.filePath(U("c.xml"));
    x.SaveXMLFile(file);
    const QByteArray bytes = ReadAll(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT a="));
    // Characters without a CP932 form become decimal references, for example U+00A5 as &#165;. A
    // carriage return in the text is written as &#13; because an XML reader would otherwise fold
    // it into the line feed; the line feed itself goes out as CR LF and reads back as one line
    // feed.
    EXPECT_TRUE(bytes.contains("\x8c\x40\x8d\xed\x81\x60\x81\x7c\\&#165;&#128512;&#134071; "
                               "a&amp;b&lt;c&gt;\"&#13;\r\n\t"));
    TXMLTag back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.ReadString(back.FindRoot(), U("t")), text);
    // Tabs and line breaks survive in the attribute only if they were written as references, since
    // XML turns literal ones in attribute values into spaces.
    EXPECT_EQ(back.ReadAttrString(back.FindRoot(), U("a")), U("q\"&<\n\t\r～"));
}

TEST(XMLTagFile, ReadsShiftJisWithTheWindowsMapping)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("s.xml"));
    // The bytes 81 60, 81 5F and 87 40 are where Shift-JIS tables differ: the Windows mapping
    // gives the fullwidth tilde, the fullwidth backslash and the circled one. The single byte 5C
    // must stay a backslash and not become a yen sign.
    WriteAll(file, QByteArray("<?xml version=\"1.0\" "
                              "encoding=\"Shift_JIS\"?>\r\n<ROOT><v>\x81\x60\x81\x5f\x87\x40\x5c</"
                              "v>\r\n<w>a\r\nb</w></ROOT>"));
    TXMLTag x;
    x.LoadXMLFile(file);
    EXPECT_EQ(x.ReadString(x.FindRoot(), U("v")), U("～＼①\\"));
    EXPECT_EQ(x.ReadString(x.FindRoot(), U("w")), U("a\nb")); // XML line-end normalisation
}

TEST(XMLTagFile, ParseErrorsNameFileLineAndColumn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("broken.xml"));
    WriteAll(file, QByteArray("<?xml version=\"1.0\"?>\n<ROOT>\n  <a></b>\n</ROOT>"));
    TXMLTag x;
    x.NewDocument();
    try {
        x.LoadXMLFile(file);
        FAIL() << "no error";
    } catch (const EParserException &e) {
        EXPECT_EQ(e.Message(), U("[Fatal Error] broken.xml(3:9): Error #%1")
                                   .arg(int(QXmlStreamReader::NotWellFormedError)));
    }
    EXPECT_EQ(x.FindRoot(), nullptr); // the empty document of the reset
    EXPECT_THROW(x.LoadFromString(QString()), EParserException);
    EXPECT_THROW(x.LoadFromFile(dir.filePath(U("missing.xml"))), EZQError);
}

// ---------------------------------------------------------------- container

TEST(XMLContainer, FileLayoutInflatesToStandardXml)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    for (int i = 0; i < 3000; ++i) // more than one 61440-byte chunk
        x.AddString(root, U("行%1 掘削工～").arg(i), U("item"));
    QTemporaryDir dir;
    const QString plain = dir.filePath(U("p.xml"));
    const QString packed = dir.filePath(U("p.pxml"));
    x.SaveXMLFile(plain);
    x.SaveToFile(packed);
    const QByteArray xml = ReadAll(plain);
    ASSERT_GT(xml.size(), 61440);
    const QByteArray file = ReadAll(packed);
    // The recorded length is that of the uncompressed XML, not of the zlib data that follows.
    EXPECT_EQ(file.left(16), Header("PXML", quint64(xml.size())));
    // 0x78 is the usual first byte of a zlib stream: deflate with a 32 KB window.
    EXPECT_EQ(quint8(file[16]), 0x78);
    uLongf size = uLongf(xml.size());
    QByteArray inflated(xml.size(), '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                         reinterpret_cast<const Bytef *>(file.constData() + 16),
                         uLong(file.size() - 16)),
              Z_OK);
    EXPECT_EQ(inflated, xml);
    // A plain Qt reader parses the inflated bytes, proving that the payload is ordinary XML that
    // needs nothing from TXMLTag.
    QXmlStreamReader standard(inflated);
    int items = 0;
    while (!standard.atEnd())
        if (standard.readNext() == QXmlStreamReader::StartElement && standard.name() == U("item"))
            ++items;
    EXPECT_FALSE(standard.hasError()) << standard.errorString().toStdString();
    EXPECT_EQ(items, 3000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left behind

    TXMLTag back;
    back.LoadFromFile(packed);
    EXPECT_EQ(Dump(back.FindRoot()), Dump(root));
}

TEST(XMLContainer, LoadsContainersMadeElsewhereAndPlainXml)
{
    const QByteArray xml(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ROOT><v>\x8a\xbf\x8e\x9a</v></ROOT>");
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The loader must tell the layouts apart by content, since plain XML goes through the same
    // calls as a container. The last case has 6 + 3 + 7 = 16 bytes, the shortest source that can
    // still be accepted.
    const Case cases[] = {
        {"outside.pxml", Header("PXML", quint64(xml.size())) + Zlib(xml)},
        {"plain.xml", xml},
        {"sixteen.xml", QByteArray("<ROOT>123</ROOT>")}, // exactly a header's length
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(U(c.name));
        WriteAll(file, c.bytes);
        TXMLTag x;
        x.LoadFromFile(file);
        ASSERT_NE(x.FindRoot(), nullptr) << c.name;
        if (c.bytes.contains("<v>")) {
            EXPECT_EQ(x.ReadString(x.FindRoot(), U("v")), U("漢字")) << c.name;
        }
        TXMLTag s;
        // Loading from memory must give the same tree as loading from the file.
        s.LoadFromBytes(c.bytes);
        EXPECT_EQ(Dump(s.FindRoot()), Dump(x.FindRoot())) << c.name;
    }
}

TEST(XMLContainer, RecordedLengthMustMatchWhatInflates)
{
    const QByteArray xml("<?xml version=\"1.0\"?><ROOT><v>1</v></ROOT>");
    const QByteArray z = Zlib(xml);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // The lengths are one byte too many, zero, 2^62, and all bits set, which is -1 when read as
    // signed. The remaining cases keep the right length but overwrite eight bytes inside the
    // stream, drop its second half, or leave it out. All must end in the same format error,
    // without an attempt to trust the huge lengths.
    const Case cases[] = {
        {"longer", Header("PXML", quint64(xml.size()) + 1) + z},
        {"zero", Header("PXML", 0) + z},
        {"absurd", Header("PXML", quint64(1) << 62) + z},
        {"negative", Header("PXML", ~quint64(0)) + z},
        {"damaged",
         Header("PXML", quint64(xml.size())) + z.left(4) + QByteArray(8, 'x') + z.mid(12)},
        {"cut", Header("PXML", quint64(xml.size())) + z.left(z.size() / 2)},
        {"no stream", Header("PXML", quint64(xml.size()))},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString file = dir.filePath(U(c.what));
        WriteAll(file, c.bytes);
        TXMLTag x;
        x.NewDocument();
        try {
            x.LoadFromFile(file);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EXMLEncryptionFormatError &e) {
            EXPECT_EQ(e.Message(), U("XMLファイルの形式に誤りがあります。"));
        }
        EXPECT_EQ(x.FindRoot(), nullptr) << c.what;
        EXPECT_THROW(x.LoadFromBytes(c.bytes), EXMLEncryptionFormatError) << c.what;
    }
}

TEST(XMLContainer, RecordedLengthShorterThanThePayloadCutsTheDocument)
{
    const QByteArray xml("<?xml version=\"1.0\"?><ROOT><v>1</v></ROOT>");
    // The XML has 42 bytes, so the cuts keep 41 (the final ">" is lost), 35 (no closing root tag)
    // and 1 (just "<"). A length below the real one is not a format error: the text is cut there,
    // and the parser then rejects the incomplete document.
    const qsizetype cuts[] = {xml.size() - 1, xml.indexOf("</ROOT>"), 1};
    QTemporaryDir dir;
    const QString file = dir.filePath(U("cut.pxml"));
    for (const qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        const QByteArray bytes = Header("PXML", quint64(cut)) + Zlib(xml);
        WriteAll(file, bytes);
        TXMLTag x;
        x.NewDocument();
        EXPECT_THROW(x.LoadFromFile(file), EParserException);
        EXPECT_EQ(x.FindRoot(), nullptr);
        EXPECT_THROW(x.LoadFromBytes(bytes), EParserException);
        TXMLDoc doc;
        EXPECT_THROW(doc.LoadFromFile(file), EParserException);
    }
    // Cut right after the document element, it reads as the whole document.
    WriteAll(file, Header("PXML", quint64(xml.size())) + Zlib(xml + "\r\n"));
    TXMLTag x;
    x.LoadFromFile(file);
    EXPECT_EQ(x.ReadString(x.FindRoot(), U("v")), U("1"));
}

TEST(XMLContainer, SourceShorterThanTheHeaderRaisesTheReadError)
{
    // The sizes are 7, 0, 12 and 15 bytes. Even the well-formed "<ROOT/>" is refused, because a
    // full 16-byte header is read before the content is judged.
    const QByteArray cases[] = {QByteArray("<ROOT/>"), QByteArray(), Header("PXML", 5).left(12),
                                QByteArray("<ROOT></ROOT>ab")};
    QTemporaryDir dir;
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_LT(bytes.size(), 16);
        const QString file = dir.filePath(U("short.xml"));
        WriteAll(file, bytes);
        TXMLTag x;
        x.NewDocument();
        try {
            x.LoadFromFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EFileError &e) {
            EXPECT_EQ(e.Message(), U("ファイル\"%1\"を読み込めません。").arg(file));
        }
        EXPECT_EQ(x.FindRoot(), nullptr);
        EXPECT_THROW(x.LoadFromBytes(bytes), EFileError);
        TXMLDoc doc;
        EXPECT_THROW(doc.LoadFromFile(file), EFileError);
    }
}

TEST(XMLContainer, StreamStartsAtItsPositionAndEndsAfterTheZlibStream)
{
    TXMLTag x;
    x.WriteString(x.NewDocument(), U("値"), U("v"));
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    buf.write("lead");
    x.SaveToStream(&buf);
    // Saving starts at the current position and leaves it right after the container, so a caller
    // can append its own data.
    const qint64 end = buf.pos();
    EXPECT_EQ(end, buf.size());
    buf.write("trailing");
    // Skips the four bytes of "lead"; the load must start here and not be disturbed by "trailing"
    // after the zlib stream.
    buf.seek(4);
    TXMLTag back;
    back.LoadFromStream(&buf);
    EXPECT_EQ(back.ReadString(back.FindRoot(), U("v")), U("値"));
}

TEST(XMLByteValues, ShorterOfContainerAndRawIsStored)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    const QByteArray ten("0123456789");
    const QByteArray repeated(100000, 'z');
    // Irregular bytes for the round trip; nothing below asserts in which of the two forms they are
    // stored.
    QByteArray noise;
    for (int i = 0; i < 300; ++i)
        noise.append(char((i * 7919) ^ (i >> 3)));
    x.WriteStream(root, ten, U("ten"));
    x.WriteStream(root, QByteArray(), U("empty"));
    QBuffer rep;
    rep.setData(repeated);
    rep.open(QIODevice::ReadOnly);
    rep.seek(500); // read from position 0 whatever the position
    x.WriteStream(root, &rep, U("rep"));
    x.WriteStream(root, noise, U("noise"));

    // Ten raw bytes make 16 Base64 characters (four groups of four). A container would be longer
    // from its 16-byte header alone, so the raw form wins.
    EXPECT_EQ(x.ReadString(root, U("ten")).size(), 16);
    EXPECT_EQ(x.ReadString(root, U("ten")), U("MDEyMzQ1Njc4OQ=="));
    // The element exists with an empty value, so the default is not used.
    EXPECT_EQ(x.ReadString(root, U("empty"), U("d")), QString());
    // 100000 equal bytes compress well, so here the container is shorter and its PBIN magic shows
    // after decoding.
    EXPECT_TRUE(QByteArray::fromBase64(x.ReadString(root, U("rep")).toLatin1()).startsWith("PBIN"));

    TXMLTag back;
    back.LoadFromBytes(x.SaveToBytes());
    TXMLNode *r = back.FindRoot();
    EXPECT_EQ(back.ReadStream(r, U("ten")), ten);
    EXPECT_EQ(back.ReadStream(r, U("empty")), QByteArray());
    EXPECT_EQ(back.ReadStream(r, U("rep")), repeated);
    EXPECT_EQ(back.ReadStream(r, U("noise")), noise);
    EXPECT_EQ(back.ReadStream(r, U("missing")), std::nullopt);
    EXPECT_EQ(back.ReadStream(r, U("missing"), QByteArray("def")), QByteArray("def"));

    // A correct PBIN header followed by bytes that are no zlib stream must raise an error rather
    // than come back as raw data.
    const QByteArray bad = QByteArray(Header("PBIN", 1000) + QByteArray(20, 'q')).toBase64();
    back.WriteString(r, QString::fromLatin1(bad), U("bad"));
    try {
        back.ReadStream(r, U("bad"));
        FAIL() << "no error";
    } catch (const EBINDataFormatError &e) {
        EXPECT_EQ(e.Message(), U("バイナリーデータの形式に誤りがあります。"));
    }
}

TEST(XMLContainer, SaveReplacesTheTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(U("keep.pxml"));
    TXMLTag x;
    x.WriteString(x.NewDocument(), U("old"), U("v"));
    x.SaveToFile(file);
    const QByteArray before = ReadAll(file);
    // The unknown encoding makes the save fail; the old file must then still hold its previous
    // bytes.
    x.SetEncoding(U("no-such-encoding"));
    EXPECT_THROW(x.SaveToFile(file), EZQError);
    EXPECT_EQ(ReadAll(file), before);
    // A name XML cannot carry (tag text allows "%kbsum=1,2") is refused, never written.
    x.SetEncoding(U("Shift_JIS"));
    x.SetTagText(U("%kbsum=1,2\r\n/%kbsum\r\n"));
    EXPECT_EQ(x.GetTagText(), U("%kbsum=1,2\r\n/%kbsum\r\n"));
    EXPECT_THROW(x.SaveToFile(file), EZQError);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(IsXmlName(U("cell_3-5")));
    EXPECT_TRUE(IsXmlName(U("データ")));
    EXPECT_FALSE(IsXmlName(U("3a")));
    EXPECT_FALSE(IsXmlName(U("a b")));
    // Hidden files are counted as well, so a temporary left by either failed save would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(XMLTagFile, WriterRefusesNamesItsReaderCannotReadBack)
{
    struct Case
    {
        const char *name;
        const char *encoding;
        bool element, attribute; // written as the name of one
    };
    // The two flags say whether the name must survive as an element and as an attribute. One colon
    // between two parts is accepted, but "a:b:c" and "a:" are not. Names that fail just for
    // elements show that the reader's rules differ for the two, so the writer has to check them
    // separately.
    const Case cases[] = {
        {"データ", "Shift_JIS", true, true},
        {"cell_3-5", "Shift_JIS", true, true},
        {"a:b", "Shift_JIS", true, true},
        {"à", "UTF-8", true, true},
        {"a·", "UTF-8", true, true},
        {"à", "Shift_JIS", false, false}, // no CP932 form, and a name has no references
        {"a·", "Shift_JIS", false, false},
        {"\xc4\xb2", "UTF-8", false, true}, // U+0132: the reader takes it for attributes only
        {"ａｂ", "Shift_JIS", false, true},
        {"a\xe2\x80\xbf", "UTF-8", false, true},    // U+203F
        {"\xf0\x90\x80\x80", "UTF-8", false, true}, // U+10000
        {"a:b:c", "Shift_JIS", false, false},
        {"a:", "UTF-8", false, false},
    };
    for (const Case &c : cases) {
        for (const bool attribute : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + c.encoding + (attribute ? " attr" : ""));
            TXMLTag x;
            x.SetEncoding(U(c.encoding));
            TXMLNode *root = x.NewDocument();
            if (attribute)
                x.WriteAttrString(root, U("v"), U(c.name));
            else
                x.WriteString(root, U("v"), U(c.name));
            // A name that cannot be read back must make the save throw; there is then nothing to
            // load, so the round trip is skipped.
            if (!(attribute ? c.attribute : c.element)) {
                EXPECT_THROW(x.SaveToBytes(), EZQError);
                continue;
            }
            TXMLTag back;
            back.LoadFromBytes(x.SaveToBytes());
            if (attribute)
                EXPECT_EQ(back.ReadAttrString(back.FindRoot(), U(c.name)), U("v"));
            else
                EXPECT_EQ(back.ReadString(back.FindRoot(), U(c.name)), U("v"));
        }
    }
}

TEST(XMLContainer, RandomDocumentsSurviveFileAndStream)
{
    // The fixed seed repeats the same documents on each run, so the document number in a failure
    // message is enough to reproduce it.
    QRandomGenerator rng(20240601);
    QTemporaryDir dir;
    for (int doc = 0; doc < 40; ++doc) {
        TXMLTag x;
        if (doc % 4 == 1)
            x.SetIndent(true);
        std::vector<TXMLNode *> elements{x.NewDocument()};
        std::vector<std::pair<TXMLNode *, QByteArray>> bins;
        for (int i = 0; i < 60; ++i) {
            TXMLNode *parent = elements[rng.bounded(qsizetype(elements.size()))];
            switch (rng.bounded(4)) {
            case 0:
                elements.push_back(x.AddNode(parent, {xmltest::RandomName(rng)}));
                break;
            case 1:
                x.WriteAttrString(parent, xmltest::RandomText(rng, 12),
                                  xmltest::RandomName(rng).remove(QLatin1Char('-')));
                break;
            case 2: {
                TXMLNode *last = parent->LastChild();
                if (!last || !last->IsText()) // adjacent texts are one text in XML
                    parent->AppendChild(TXMLNode::NewText(xmltest::RandomText(rng, 20)));
                break;
            }
            default: {
                // Sizes run from 1 to 400 bytes.
                QByteArray bytes(1 + int(rng.bounded(400)), '\0'); // an empty text has no XML form
                for (char &c : bytes)
                    c = char(rng.bounded(doc % 2 ? 4 : 256));
                TXMLNode *bin = x.WriteStream(parent, bytes, U("bin"));
                bins.emplace_back(bin, bytes); // the first "bin" child: rewritten by later ones
                // WriteStream may return an element recorded earlier, whose old bytes are now
                // gone. Updating all entries with that node keeps the expected values in step with
                // the tree.
                for (auto &[node, stored] : bins)
                    if (node == bin)
                        stored = bytes;
                elements.push_back(bin);
                break;
            }
            }
        }
        const QString file = dir.filePath(U("r%1").arg(doc));
        x.SaveToFile(file);
        // Indenting puts whitespace next to texts, and XML reads neighbouring texts as one:
        // the document text is what must survive then.
        const bool indented = doc % 4 == 1;
        auto form = [indented](const TXMLTag &t) {
            return indented ? t.SaveToString() : Dump(t.Document());
        };
        const QString expected = form(x);
        TXMLTag fromFile;
        fromFile.LoadFromFile(file);
        EXPECT_EQ(form(fromFile), expected) << doc;
        TXMLTag fromBytes;
        fromBytes.LoadFromBytes(x.SaveToBytes());
        EXPECT_EQ(form(fromBytes), expected) << doc;
        TXMLTag fromString;
        fromString.LoadFromString(x.SaveToString());
        EXPECT_EQ(form(fromString), expected) << doc;
        // The empty name reads the element itself, and the values come from x after it has been
        // saved, so this also shows that saving left them intact.
        for (const auto &[e, bytes] : bins)
            EXPECT_EQ(x.ReadStream(e, QString()), bytes) << doc;
    }
}
