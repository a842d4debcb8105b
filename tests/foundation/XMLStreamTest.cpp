/*
 * Compares the streaming XML writers and readers with slower, more general ways to the same
 * result. Rows written one by one must give the bytes of a whole saved document, and rows built
 * directly from UTF-8 must give the bytes of rows made from strings. On the reading side, the
 * general reader is the measure for the plain one, which handles a narrow form and gives up on
 * anything else. Many inputs are sized or shifted so that characters fall across block, flush or
 * piece borders.
 */
#include "foundation/XMLStream.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Rows whose texts need escaping, references, CR LF and two-byte characters; enough of them
// that the file runs over several read chunks.
void FillRows(TXMLTag &doc, int rows)
{
    TXMLNode *root = doc.NewDocument();
    for (int i = 0; i < rows; ++i) {
        TXMLNode *row = doc.AddNode(root, {QStringLiteral("DATA")});
        doc.AddString(row, QString::number(i), QStringLiteral("NO"));
        // Holds all that needs care at once: markup signs, quotes, CR LF, double-byte text and an
        // emoji that CP932 lacks, which can only go out as a character reference.
        doc.AddString(row, QStringLiteral("掘削工<%1>&\"x\"\r\n二行目😀").arg(i),
                      QStringLiteral("NAME"));
        // An element without text must come back as an empty field and not go missing.
        doc.AddString(row, QString(), QStringLiteral("EMPTY"));
    }
}

QByteArray Streamed(TXMLTag &doc)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    TXMLRowWriter writer(&out);
    // The rows come from a document already in memory, so both ways of writing start from the same
    // nodes. With no rows the loop does nothing and the root comes from the writer alone.
    for (TXMLNode *row = doc.GetNode(doc.FindRoot(), {QStringLiteral("DATA")}); row;
         row = doc.NextNode(row))
        writer.Write(row);
    // Finish has to come before the bytes are used, as the end of the document is written there.
    writer.Finish();
    return bytes;
}

QString WriteFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // Each call overwrites the same file, so a reader of the earlier content has to be done by
    // then; the tests make their readers inside the loop for this. The file is closed on return,
    // so its bytes are there for the reader.
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

TEST(XMLRowStream, WritesTheBytesOfTheWholeDocumentAndReadsItsRowsBack)
{
    QTemporaryDir dir;
    // No rows, a single row, and enough rows for several read chunks.
    for (int rows : {0, 1, 3000}) {
        SCOPED_TRACE(rows);
        TXMLTag doc;
        FillRows(doc, rows);
        const QByteArray whole = Cp932Encode(doc.SaveToString());
        const QByteArray streamed = Streamed(doc);
        EXPECT_EQ(streamed, whole);

        TXMLRowReader reader(WriteFile(dir, streamed));
        EXPECT_EQ(reader.RootName(), QStringLiteral("ROOT"));
        // Walks through the source document in step with the reader, so each row is compared with
        // the one it was written from.
        TXMLNode *expected = doc.GetNode(doc.FindRoot(), {QStringLiteral("DATA")});
        int n = 0;
        while (TXMLNodePtr row = reader.Next()) {
            // Stops if the reader gives more rows than were written; the count after the loop
            // catches too few.
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(row->Name(), QStringLiteral("DATA"));
            for (const char *name : {"NO", "NAME", "EMPTY"})
                EXPECT_EQ(doc.GetNodeText(row.get(), QString::fromLatin1(name)),
                          doc.GetNodeText(expected, QString::fromLatin1(name)))
                    << n << name;
            expected = doc.NextNode(expected);
            ++n;
        }
        EXPECT_EQ(n, rows);
        // Asking again after the end gives null again and does not throw.
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

// A table's rows share one list of field names, checked once; a list changed after that is
// checked again, and a name no reader takes is refused on every row.
TEST(XMLRowStream, RowsOfTextElementsCheckTheirNamesWheneverTheListChanges)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    TXMLRowWriter writer(&out);
    const QString data = QStringLiteral("DATA");
    QStringList names{QStringLiteral("NO"), QStringLiteral("NAME")};
    writer.WriteTextElements(data, names, {QStringLiteral("1"), QStringLiteral("掘削<工>")});
    writer.WriteTextElements(data, names, {QStringLiteral("2"), QString()});
    // The list is changed in place and is still the same object, so the writer must notice new
    // contents and not just a new list. An XML name may not begin with a digit.
    names[1] = QStringLiteral("1NAME");
    // The second round shows that a refused list is not remembered as checked.
    for (int row = 0; row < 2; ++row)
        EXPECT_THROW(writer.WriteTextElements(data, names, {QStringLiteral("3"), QString()}),
                     EZQError)
            << row;
    writer.Finish();
    // The rows follow each other without line breaks, and an empty text gives a start and an end
    // tag, not the short form.
    EXPECT_TRUE(bytes.contains(Cp932Encode(QStringLiteral(
        "<DATA><NO>1</NO><NAME>掘削&lt;工&gt;</NAME></DATA><DATA><NO>2</NO><NAME></NAME></DATA>"))))
        << bytes.constData();
}

// Rows built field by field from UTF-8 give the bytes of rows of text elements: every
// character of the basic plane, the ones escaped or dropped, the ones the encoding lacks, and
// bytes that are no UTF-8 (read as Qt reads them), in both kinds of encoding, mixed with rows
// of the other writer and a row without fields.
TEST(XMLRowStream, RowsBuiltFromUtf8GiveTheBytesOfTextElementRows)
{
    std::vector<QByteArray> texts;
    // Makes 256 texts of up to 256 characters. Surrogates are left out, as they are no characters
    // on their own, so the eight blocks from U+D800 to U+DFFF give empty texts.
    for (char32_t first = 0; first < 0x10000; first += 0x100) {
        QString text;
        for (char32_t c = first; c < first + 0x100; ++c)
            if (!QChar::isSurrogate(c))
                text += QChar(char16_t(c));
        texts.push_back(text.toUtf8());
    }
    // Covers a leading byte-order mark, the noncharacters U+FFFE and U+FFFF, a surrogate written
    // as UTF-8, overlong forms and a character cut short. The literal is split before "BOM"
    // because the B would otherwise be read as part of the hex escape.
    for (const char *odd : {"a&b<c>d\"e'", "\r\n\t\x01\x1f\x7f",
                            "\xEF\xBB\xBF"
                            "BOM",
                            "x\xEF\xBF\xBEy\xEF\xBF\xBF", "\xF0\x9F\x98\x80 絵文字",
                            "\xED\xA0\x80 lone", "\xC0\xAF\xE0\x80\xAF overlong", "cut \xE6\x8E",
                            "\x80 stray", "\xFF\xFE", "〜−‖¢£¬①Ⅰ髙﨑", ""})
        texts.emplace_back(odd);
    for (const QString &encoding : {QStringLiteral("Shift_JIS"), QStringLiteral("UTF-8")}) {
        SCOPED_TRACE(encoding.toStdString());
        QByteArray general, direct;
        QBuffer generalOut(&general), directOut(&direct);
        generalOut.open(QIODevice::WriteOnly);
        directOut.open(QIODevice::WriteOnly);
        // Writer a always takes the texts decoded by Qt and so gives the expected bytes; writer b
        // takes most of them as raw UTF-8.
        TXMLRowWriter a(&generalOut, QStringLiteral("ROOT"), encoding);
        TXMLRowWriter b(&directOut, QStringLiteral("ROOT"), encoding);
        const QString rowName = QStringLiteral("DATA"), otherName = QStringLiteral("EXTRA");
        const QStringList names{QStringLiteral("NO"), QStringLiteral("NAME")};
        for (size_t i = 0; i < texts.size(); ++i) {
            // Rows of another name now and then take tags of their own.
            const QString &data = i % 5 == 1 ? otherName : rowName;
            const QString no = QString::number(i);
            a.WriteTextElements(data, names, {no, QString::fromUtf8(texts[i])});
            // Here b uses the general call too, so both kinds of row alternate in one output. Row
            // 3 is the first such row, and row 31 is the first that has the other row name as
            // well.
            if (i % 7 == 3) {
                b.WriteTextElements(data, names, {no, QString::fromUtf8(texts[i])});
                continue;
            }
            // A row is opened with its field names, its fields are given by their index in that
            // list, and it is closed with the same row name.
            b.BeginTextRow(data, names);
            b.TextField(0, no);
            // The size is passed along because the first text begins with U+0000, at which a C
            // string would end.
            b.Utf8Field(1, texts[i].constData(), texts[i].size());
            b.EndTextRow(data);
        }
        // A row without fields still has to give the same bytes from both.
        a.WriteTextElements(rowName, {}, {});
        b.BeginTextRow(rowName, {});
        b.EndTextRow(rowName);
        a.Finish();
        b.Finish();
        // Checks the test itself: a smaller output might never pass a flush border.
        ASSERT_GT(general.size(), 150000); // over several flushes
        // Comparing in pieces of 4096 bytes keeps a failure short and tells where it lies. The
        // size check after the loop catches extra bytes at the end of the direct output.
        for (qsizetype at = 0; at < general.size(); at += 4096)
            ASSERT_EQ(direct.mid(at, 4096), general.mid(at, 4096)) << "at byte " << at;
        EXPECT_EQ(direct.size(), general.size());
    }
}

// ASCII runs and runs of Japanese go through the direct pass in blocks: a character that
// breaks a block, at each place of the block, gives the bytes of the general writer.
TEST(XMLRowStream, CharactersBreakingARunGiveTheGeneralBytesAtEveryPlace)
{
    // The breakers take one to four bytes in UTF-8: signs to escape, control characters,
    // characters with one or two bytes in CP932, some it lacks, and pieces of broken UTF-8.
    const char *breakers[] = {"&",    "<",        ">",    "\r", "\n", "\t",
                              "\x01", "\x7f",     "é",    "×",  "ｱ",  "\xEF\xBB\xBF",
                              "😀",    "\xE6\x8E", "\x80", "表", "〜"};
    // One run of single bytes and one of three-byte characters, for the two kinds of block.
    const QByteArray runs[] = {"abcdefghijklmnopqrstuvwxyz", "掘削土量延長断面積測点番号"};
    QByteArray general, direct;
    QBuffer generalOut(&general), directOut(&direct);
    generalOut.open(QIODevice::WriteOnly);
    directOut.open(QIODevice::WriteOnly);
    TXMLRowWriter a(&generalOut), b(&directOut);
    const QString data = QStringLiteral("DATA");
    const QStringList names{QStringLiteral("T")};
    int rows = 0;
    for (const QByteArray &run : runs)
        for (const char *breaker : breakers)
            for (qsizetype at = 0; at <= 18; ++at) {
                // A place counted in characters of the run.
                const QString chars = QString::fromUtf8(run);
                // Cutting the decoded run keeps its own characters whole, so the only broken bytes
                // are those of the breaker.
                const QByteArray text = chars.left(at).toUtf8() + breaker + chars.mid(at).toUtf8();
                a.WriteTextElements(data, names, {QString::fromUtf8(text)});
                b.BeginTextRow(data, names);
                b.Utf8Field(0, text.constData(), text.size());
                b.EndTextRow(data);
                ++rows;
            }
    a.Finish();
    b.Finish();
    // Two runs, 17 breakers and 19 places make 646 rows; the numbers have to follow when a table
    // grows.
    EXPECT_EQ(rows, 2 * 17 * 19);
    EXPECT_EQ(direct, general);
    // Makes sure the escapes really occur. U+FEFF has no CP932 code and goes out as the decimal
    // reference 65279.
    EXPECT_TRUE(general.contains("&amp;") && general.contains("&#65279;")) << general.size();
}

// Signs and letters of two UTF-8 bytes with double-byte codes go through the run as Japanese
// does; longer forms of the same characters than UTF-8 allows are not taken for them. A writer
// that takes the room of a larger one before it writes only its own bytes.
TEST(XMLRowStream, TwoByteCharactersAndTheirOverlongFormsGiveTheGeneralBytes)
{
    // 0xE0 0x83 0x97 carries the bits of U+00D7, the multiplication sign, in three bytes where two
    // are enough, and 0xC1 0x97 does the same for the letter W. 0xE0 0x9F 0xBF would be U+07FF,
    // the last character that fits two bytes. The final text ends in a lead byte with nothing
    // after it.
    const QByteArray texts[] = {"×±°§¨´¶÷",
                                "寸法×延長±誤差",
                                "αβγΩДЖЯё",
                                "a\xE0\x83\x97"
                                "b",
                                "\xE0\x82\xB1±",
                                "×\xC1\x97×",
                                "\xE0\x9F\xBF",
                                "×\xC3"};
    const QString data = QStringLiteral("DATA");
    const QStringList names{QStringLiteral("T")};
    // The second round writes 3 MiB of text first, as 49152 rows of 64 letters, and then repeats
    // the same comparison.
    for (const int before : {0, 3 << 20}) {
        if (before > 0) {
            // A file of over a megabyte, then dropped.
            QByteArray big;
            QBuffer bigOut(&big);
            bigOut.open(QIODevice::WriteOnly);
            TXMLRowWriter w(&bigOut);
            for (int i = 0; i < before / 64; ++i)
                w.WriteTextElements(data, names, {QString(64, QLatin1Char('x'))});
            w.Finish();
        }
        QByteArray general, direct;
        QBuffer generalOut(&general), directOut(&direct);
        generalOut.open(QIODevice::WriteOnly);
        directOut.open(QIODevice::WriteOnly);
        TXMLRowWriter a(&generalOut), b(&directOut);
        for (const QByteArray &text : texts) {
            a.WriteTextElements(data, names, {QString::fromUtf8(text)});
            b.BeginTextRow(data, names);
            b.Utf8Field(0, text.constData(), text.size());
            b.EndTextRow(data);
        }
        a.Finish();
        b.Finish();
        EXPECT_EQ(direct, general) << before;
        // Equal outputs could both be wrong, so one text is also looked for in its CP932 form.
        EXPECT_TRUE(general.contains(Cp932Encode(QStringLiteral("寸法×延長±誤差")))) << before;
    }
}

TEST(XMLRowStream, ReadsTwoByteCharactersSplitAcrossChunks)
{
    // A row of two-byte characters placed so that a lead byte ends each 64 KiB piece once.
    QTemporaryDir dir;
    // A piece has an even number of bytes and so does each character. One of the two paddings
    // therefore puts a lead byte last in the piece and its trail byte first in the next.
    for (int pad = 0; pad < 2; ++pad) {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT><DATA><T>";
        QByteArray bytes = head + QByteArray(pad, 'a');
        // 40000 characters make 80000 bytes, more than one piece of 65536.
        const QString text = QString(40000, QChar(u'表')); // 0x955C: its trail byte is "\"
        bytes += Cp932Encode(text) + "</T></DATA></ROOT>\r\n";
        TXMLRowReader reader(WriteFile(dir, bytes));
        TXMLNodePtr row = reader.Next();
        ASSERT_NE(row, nullptr);
        TXMLTag doc;
        EXPECT_EQ(doc.GetNodeText(row.get(), QStringLiteral("T")),
                  QString(pad, QLatin1Char('a')) + text);
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

TEST(XMLRowStream, BrokenFilesSayWhatIsWrongInJapanese)
{
    QTemporaryDir dir;
    const struct
    {
        const char *bytes;
        const char *says;
    } cases[] = {
        {"", "ファイルが空です。"},
        {"<?xml version=\"1.0\"?><ROOT><DATA><A>1</A>", "ファイルが途中で終わっています。"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ROOT><DATA></ROOT>", "XMLの書式に誤り"},
        {"<?xml version=\"1.0\"?>", "ファイルが途中で終わっています。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        // The reader is made outside the try block, so even an empty file must not throw here but
        // at the first Next.
        TXMLRowReader reader(WriteFile(dir, QByteArray(c.bytes)));
        try {
            // Rows before the broken place may still come out, so reading goes on until the error.
            // A normal end would reach the failure below.
            while (reader.Next()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const EParserException &e) {
            // Only the beginning is compared, which leaves room for details after it.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.says))) << e.what();
        }
    }
}

// A row as text: elements with their attributes and children, texts quoted; white space
// between elements is left out.
QString Describe(const TXMLNode *node)
{
    if (node->IsText())
        return QStringLiteral("\"%1\"").arg(node->Value());
    // Whatever is neither text nor element is shown as a comment, so a reader that drops or adds
    // such a node gives a different description.
    if (!node->IsElement())
        return QStringLiteral("<!--%1-->").arg(node->Value());
    QString out = node->Name();
    for (const auto &a : node->Attributes())
        out += QStringLiteral(" %1=%2").arg(a->Name(), a->Value());
    bool elements = false;
    // A first pass finds out whether there are child elements, since blank text is left out only
    // beside them. A field holding two blanks keeps them and reads A{"  ";}.
    for (const TXMLNode *c = node->FirstChild(); c; c = c->NextSibling())
        elements = elements || c->IsElement();
    out += QLatin1Char('{');
    for (const TXMLNode *c = node->FirstChild(); c; c = c->NextSibling())
        if (!(elements && c->IsText() && c->Value().trimmed().isEmpty()))
            out += Describe(c) + QLatin1Char(';');
    return out + QLatin1Char('}');
}

struct TRows
{
    // The root name comes first, then one description for each row.
    QStringList rows;
    QString error; // what the general reader said, or "out of form"
};

template <class TReader> TRows ReadRows(const QString &path)
{
    TRows r;
    try {
        // Both readers offer the same calls, so one template serves them. The result is kept
        // outside the try block, and rows read before an error stay in it.
        TReader reader(path);
        r.rows << reader.RootName();
        while (TXMLNodePtr row = reader.Next())
            r.rows << Describe(row.get());
    } catch (const EZQError &e) {
        r.error = e.Message();
    } catch (const TXMLPlainRowReader::EOutOfForm &) {
        // Not an error in the file as such: the plain reader says that the file is not in the form
        // it handles.
        r.error = QStringLiteral("out of form");
    }
    return r;
}

TEST(XMLPlainRows, ReadTheirFormAsTheGeneralReaderAndLeaveTheRestToIt)
{
    const QByteArray sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
    const QByteArray utf8 = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n";
    // Left open on purpose, with one good row; the cases add what follows and the end tag.
    const QByteArray rows = "<ROOT><DATA><A>1</A><B>x</B></DATA>";
    // Enough rows of two-byte text to run over several pieces of the file, with lead bytes
    // at every offset.
    QByteArray many = sjis + "<ROOT>";
    // The repeated text takes 182 bytes in each row, so the file passes 800000 bytes. Zero to two
    // extra letters shift the double-byte characters from row to row.
    for (int i = 0; i < 4000; ++i)
        many += "<DATA><NO>" + QByteArray::number(i) + "</NO><T>" + QByteArray(i % 3, 'a') +
                Cp932Encode(QStringLiteral("表示％ｱｲｳ&lt;掘削&#x1F600;").repeated(7)) +
                "</T></DATA>\r\n";
    // The flag says whether the plain reader must take the file. False covers sound XML outside
    // its form, such as comments, CDATA or attributes, as well as broken files. An emoji is taken
    // as a reference, as in the many rows, but refused as raw UTF-8.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool plain;
    } cases[] = {
        {"CP932 texts and references",
         sjis + "<ROOT><DATA><A>" + Cp932Encode(QStringLiteral("掘削工ｶﾅ")) +
             "&lt;&gt;&amp;&quot;&apos;&#13;&#x41;&#12354;]&#10;</A></DATA></ROOT>\r\n",
         true},
        {"UTF-8 texts", utf8 + QStringLiteral("<ROOT><DATA><A>掘削 é</A></DATA></ROOT>").toUtf8(),
         true},
        {"no declaration", rows + "</ROOT>", true},
        {"line ends", sjis + "<ROOT><DATA><A>a\r\nb\rc\nd\r</A></DATA></ROOT>", true},
        {"white space and empty elements",
         sjis + "<ROOT>\r\n  <DATA>\r\n    <A>  </A>\r\n    <B/>\t<C></C >\r\n  </DATA>\r\n "
                "<DATA/><DATA ></DATA></ROOT >\r\n\r\n",
         true},
        {"empty root", sjis + "<ROOT/>\r\n", true},
        {"names that begin other names",
         sjis + "<ROOT><DATA><A>1</A><AB>2</AB><A.B>3</A.B><B>4</B></DATA><DATA><AB>5</AB>"
                "<A-B>6</A-B><A>7</A><B>8</B><A/></DATA></ROOT>",
         true},

        {"other root and row names", sjis + "<OTHER><ROW><A>1</A></ROW></OTHER>", true},
        {"many rows across pieces", many + "</ROOT>\r\n", true},
        {"a comment after rows", rows + "<!-- c --><DATA><A>2</A></DATA></ROOT>", false},
        {"a comment in a row", sjis + "<ROOT><DATA><A>1</A><!-- c --></DATA></ROOT>", false},
        {"a comment after the root", rows + "</ROOT><!-- c -->", false},
        {"a CDATA section", rows + "<DATA><A><![CDATA[<&>]]></A></DATA></ROOT>", false},
        {"an attribute", rows + "<DATA><A k=\"v\">1</A></DATA></ROOT>", false},
        {"a nested element", rows + "<DATA><A><B>1</B></A></DATA></ROOT>", false},
        {"text beside fields", rows + "<DATA>t<A>1</A></DATA></ROOT>", false},
        {"a name beyond ASCII",
         sjis + "<ROOT><DATA>" + Cp932Encode(QStringLiteral("<項目>1</項目>")) + "</DATA></ROOT>",
         false},
        {"a surrogate pair", utf8 + QStringLiteral("<ROOT><DATA><A>😀</A></DATA></ROOT>").toUtf8(),
         false},
        {"another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ROOT><DATA><A>\xE9</A>"
         "</DATA></ROOT>",
         false},
        {"a byte-order mark", "\xEF\xBB\xBF" + rows + "</ROOT>", false},
        {"version 1.1", "<?xml version=\"1.1\"?>" + rows + "</ROOT>", false},
        {"an instruction", "<?xml version=\"1.0\"?><?pi x?>" + rows + "</ROOT>", false},
        {"a document type", "<!DOCTYPE ROOT>" + rows + "</ROOT>", false},
        {"cut short", many.left(many.size() * 2 / 3), false},
        {"cut in a UTF-8 character", rows + "</ROOT>\xE6\x8E", false},
        {"a wrong end tag", rows + "<DATA><A>1</B></DATA></ROOT>", false},
        {"an end tag that a longer name begins", rows + "<DATA><A>1</AB></DATA></ROOT>", false},
        {"an end tag that begins a longer name", rows + "<DATA><AB>1</A></DATA></ROOT>", false},
        {"an unknown entity", rows + "<DATA><A>&nbsp;</A></DATA></ROOT>", false},
        {"a reference to no character", rows + "<DATA><A>&#0;</A></DATA></ROOT>", false},
        {"]]> in text", rows + "<DATA><A>]]></A></DATA></ROOT>", false},
        {"a control character", rows + "<DATA><A>\x01</A></DATA></ROOT>", false},
        {"text after the root", rows + "</ROOT>x", false},
        {"broken UTF-8", utf8 + "<ROOT><DATA><A>\xFF</A></DATA></ROOT>", false},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(dir, c.bytes);
        // The general reader's result is the measure for both branches below.
        const TRows general = ReadRows<TXMLRowReader>(path);
        const TRows plain = ReadRows<TXMLPlainRowReader>(path);
        if (c.plain) {
            EXPECT_EQ(plain.error, QString());
            // Both must finish without an error, or equal rows could just mean that they stopped
            // at the same place.
            EXPECT_EQ(general.error, QString());
            EXPECT_EQ(plain.rows, general.rows);
        } else {
            // Left to the general reader, with the rows read so far the first ones it reads.
            EXPECT_EQ(plain.error, QStringLiteral("out of form"));
            // The plain reader may have given rows before it gave up, and these must match the
            // first ones of the general reader. If it refused the file at once, its list is empty
            // and matches as well.
            EXPECT_EQ(plain.rows, general.rows.mid(0, plain.rows.size()));
        }
    }
}

} // namespace
