/*
 * Checks that tag text, made of %name=value items and blocks closed by /%name, becomes the
 * expected tree and is written back as text. CheckCases takes table rows through SetTagText,
 * compares a dump of the root, then compares the result of GetTagText. Other tests start from
 * trees built in memory, including a very deep one, or from documents that TagTextGenerator makes
 * out of fixed seeds. Together they cover both directions, so a change to the reader usually needs
 * its counterpart in the writer.
 */
#include "XmlTestUtil.h"
#include "ZqTest.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;
using xmltest::Dump;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
// Ends the last line with CR LF too, as the writer does; without it the comparison with the
// written text would fail.
QString Lines(std::initializer_list<const char *> lines)
{
    QString s;
    for (const char *l : lines)
        s += U(l) + QLatin1String("\r\n");
    return s;
}
// A case that should write nothing can be stated only with an empty text, because an empty written
// falls back to text.
struct TextCase
{
    const char *what;
    QString text;
    // Children and text stand in parentheses after the node's name, text in double quotes:
    // blx(nam("B")) is a block with one item whose value is B.
    const char *tree;  // dump of the root
    QString written{}; // what is written back; empty: the text itself
};

// Each case gets a new TXMLTag, so nothing left from one tree can affect the next. The trace adds
// the case's name to a failure message.
void CheckCases(const TextCase *begin, const TextCase *end)
{
    for (const TextCase *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        TXMLTag x;
        x.SetTagText(c->text);
        EXPECT_EQ(Dump(x.FindRoot()), U(c->tree));
        EXPECT_EQ(x.GetTagText(), c->written.isEmpty() ? c->text : c->written);
    }
}
} // namespace

TEST(TagText, ReadsAndWritesTheGrammar)
{
    // A row end wraps the items before it in a line node: nam=A followed by typ=計算書 gives
    // line(nam,typ), while typ=other ends nothing and both stay directly in the block. Wrapping
    // reaches back only to the last never-grouped item, so nam, unt and an empty typ leave nam and
    // unt outside and line holds typ alone. An index moves into the name, cell[3,5] becoming
    // cell_3-5. A continued item keeps its inner line breaks but not the last one, whereas a text
    // block keeps that as well.
    const TextCase cases[] = {
        {"row ends at typ", Lines({"%blcalc", "%nam=A", "%typ=計算書", "/%blcalc"}),
         "ROOT(blcalc(line(nam(\"A\"),typ(\"計算書\"))))"},
        {"items overwrite, always-new items add",
         Lines({"%blx", "%nam=B", "%par=1", "%par=2", "/%blx"}),
         "ROOT(blx(nam(\"B\"),par(\"1\"),par(\"2\")))"},
        {"indexed item", Lines({"%blx", "%cell[3,5]=x", "/%blx"}), "ROOT(blx(cell_3-5(\"x\")))"},
        {"text block", Lines({"%blx", "%txt", "line 1", "line 2", "/%txt", "/%blx"}),
         "ROOT(blx(line(txt(\"line 1\r\nline 2\r\n\"))))"},
        {"empty text block", Lines({"%blx", "%txt", "/%txt", "/%blx"}), "ROOT(blx(line(txt)))"},
        {"display text joins the last row",
         Lines({"%blx", "%txt", "t", "/%txt", "%dsp", "d", "/%dsp", "/%blx"}),
         "ROOT(blx(line(txt(\"t\r\n\"),dsp(\"d\r\n\"))))"},
        {"formula continues until a name token",
         Lines({"%blx", "%fnm=a+b", "%c*d", "%next=1", "/%blx"}),
         "ROOT(blx(fnm(\"a+b\r\n%c*d\"),next(\"1\")))"},
        {"cell value continues until %", Lines({"%blx", "%cell[1,2]=a", "b c", "/%blx"}),
         "ROOT(blx(cell_1-2(\"a\r\nb c\")))"},
        {"empty text", QString(), "ROOT"},
        {"kbsum block", Lines({"%kbsum=7", "%nam=a", "/%kbsum"}), "ROOT(kbsum_7(nam(\"a\")))"},
        {"sheet attributes without %",
         Lines({"%sheet=S1", "%sheetattr", "width=5", "/%sheetattr", "/%sheet"}),
         "ROOT(sheet(\"S1\",sheetattr(width(\"5\"))))"},
        {"value block", Lines({"%blseko=abc", "%nam=1", "/%blseko"}),
         "ROOT(blseko(\"abc\",nam(\"1\")))"},
        {"level block keeps raw lines", Lines({"%lvl=2", "raw line", "%alt=x", "", "/%lvl"}),
         "ROOT(lvl(\"2\",line(\"raw line\"),alt(\"x\"),line(\"\")))"},
        {"material rows",
         Lines({"%blmtmeisai", "%mtlvl=1", "%mtnam=x", "%mtlvl=2", "/%blmtmeisai"}),
         "ROOT(blmtmeisai(mtdata(mtlvl(\"1\"),mtnam(\"x\")),mtdata(mtlvl(\"2\"))))"},
        {"never-grouped items stay in the block",
         Lines({"%blx", "%nam=a", "%unt=m", "%typ=", "/%blx"}),
         "ROOT(blx(nam(\"a\"),unt(\"m\"),line(typ(\"\"))))"},
        {"variables are not grouped in blvar",
         Lines({"%blvar", "%nam=a", "%cllvar=1", "%cllvar=2", "%typ=", "/%blvar"}),
         "ROOT(blvar(nam(\"a\"),cllvar(\"1\"),cllvar(\"2\"),line(typ(\"\"))))"},
        {"other typ values do not end a row", Lines({"%blx", "%nam=a", "%typ=other", "/%blx"}),
         "ROOT(blx(nam(\"a\"),typ(\"other\")))"},
        {"cost items of bltpna", Lines({"%bltpna", "A01=3", "%Abcd=1", "/%bltpna"}),
         "ROOT(bltpna(A01(\"3\"),Abcd(\"1\")))"},
        {"colour palette", Lines({"%blx", "ColorPalette1=ff", "/%blx"}),
         "ROOT(blx(ColorPalette1(\"ff\")))"},
        {"nested blocks", Lines({"%blx", "%bly", "%a=1", "/%bly", "%b=2", "/%blx"}),
         "ROOT(blx(bly(a(\"1\")),b(\"2\")))"},
    };
    CheckCases(std::begin(cases), std::end(cases));
}

TEST(TagText, ReadingIsLenientAboutLineEndsClosersAndNoise)
{
    // Each case has its own written text, because the writer returns the regular form and not the
    // input: CR LF line ends, noise and leading blanks dropped, open blocks closed. In the
    // reopening case the second %blx adds no level but does separate the rows, so the line node
    // made by typ no longer takes in the nam before it.
    const TextCase cases[] = {
        {"lone CR and LF split lines", U("%blx\r%nam=a\n/%blx"), "ROOT(blx(nam(\"a\")))",
         Lines({"%blx", "%nam=a", "/%blx"})},
        {"closer with only the root open", Lines({"/%x", "%nam=1"}), "ROOT(nam(\"1\"))",
         Lines({"%nam=1"})},
        {"bare noise is ignored", Lines({"%", "plain", "=x", "%nam=1"}), "ROOT(nam(\"1\"))",
         Lines({"%nam=1"})},
        {"reopening the open block", Lines({"%blx", "%nam=a", "%blx", "%typ=", "/%blx"}),
         "ROOT(blx(nam(\"a\"),line(typ(\"\"))))", Lines({"%blx", "%nam=a", "%typ=", "/%blx"})},
        {"leading blanks of a name", Lines({"%blx", "  %nam=a", "/%blx"}), "ROOT(blx(nam(\"a\")))",
         Lines({"%blx", "%nam=a", "/%blx"})},
        {"unclosed text block", Lines({"%blx", "%txt", "a"}), "ROOT(blx(line(txt(\"a\r\n\"))))",
         Lines({"%blx", "%txt", "a", "/%txt", "/%blx"})},
    };
    CheckCases(std::begin(cases), std::end(cases));
}

TEST(TagText, WhatIsWrittenReadsBackToTheSameText)
{
    // Blocks the reader opens are written as blocks, with their value on their own line, so
    // saving a memo again never moves or glues its lines.
    const TextCase cases[] = {
        {"unknown block", Lines({"%foo", "%a=1", "%typ=", "/%foo", "%b=2"}),
         "ROOT(foo(line(a(\"1\"),typ(\"\"))),b(\"2\"))"},
        {"block with a value", Lines({"%blx=v", "%a=1", "/%blx"}), "ROOT(blx(\"v\",a(\"1\")))"},
        {"level-like block with a value", Lines({"%skh=v", "%a=1", "/%skh"}),
         "ROOT(skh(\"v\",a(\"1\")))"},
        {"sheet block inside another block",
         Lines({"%blx", "%sheet=s", "%a=1", "/%sheet", "%b=2", "/%blx"}),
         "ROOT(blx(sheet(\"s\",a(\"1\")),b(\"2\")))"},
        {"items of a closed block stay in it",
         Lines({"%blx", "%seko=z", "%a=1", "/%seko", "%txt", "t", "/%txt", "/%blx"}),
         "ROOT(blx(seko(\"z\",a(\"1\")),line(txt(\"t\r\n\"))))"},
        {"value given after the rows", Lines({"%blx", "%a=1", "%blx=v", "/%blx"}),
         "ROOT(blx(a(\"1\"),\"v\"))", Lines({"%blx=v", "%a=1", "/%blx"})},
    };
    CheckCases(std::begin(cases), std::end(cases));
    // Stability is measured from the first output, not from the input, since the two may differ.
    // Reading that output and writing it again must change nothing.
    for (const TextCase &c : cases) {
        TXMLTag once, twice;
        once.SetTagText(c.text);
        twice.SetTagText(once.GetTagText());
        EXPECT_EQ(twice.GetTagText(), once.GetTagText()) << c.what;
    }
}

TEST(TagText, BlocksOfOneNameNestedInEachOtherKeepTheirDepth)
{
    // A plain opener inside a block of its own name only re-enters that block, so such nesting
    // has an opener of its own; the tree read back is the tree written, at any depth.
    const TextCase cases[] = {
        {"three unknown blocks", Lines({"%a", "%%a", "%a=1", "/%a", "/%a"}),
         "ROOT(a(a(a(\"1\"))))"},
        {"unknown block with another item", Lines({"%a", "%%a", "%b=1", "/%a", "/%a"}),
         "ROOT(a(a(b(\"1\"))))"},
        {"known blocks", Lines({"%blx", "%%blx", "%%blx", "%nam=1", "/%blx", "/%blx", "/%blx"}),
         "ROOT(blx(blx(blx(nam(\"1\")))))"},
        {"two of the name side by side",
         Lines({"%blx", "%%blx", "%a=1", "/%blx", "%%blx", "%a=2", "/%blx", "/%blx"}),
         "ROOT(blx(blx(a(\"1\")),blx(a(\"2\"))))"},
    };
    CheckCases(std::begin(cases), std::end(cases));
    // Builds a chain of blocks that all bear the name a, with one item b in the innermost. If the
    // writer used a plain %a below the first level, reading would merge the chain into a single
    // block and the dumps would differ.
    for (const int depth : {3, 4, 12}) {
        TXMLTag x;
        TXMLNode *e = x.NewDocument();
        for (int i = 0; i < depth; ++i)
            e = e->AppendChild(TXMLNode::NewElement(U("a")));
        x.WriteString(e, U("1"), U("b"));
        TXMLTag back;
        back.SetTagText(x.GetTagText());
        EXPECT_EQ(Dump(back.FindRoot()), Dump(x.FindRoot())) << depth;
        EXPECT_EQ(back.GetTagText(), x.GetTagText()) << depth;
    }
}

TEST(TagText, WritesTreesBuiltInMemory)
{
    TXMLTag x;
    TXMLNode *root = x.NewDocument();
    EXPECT_EQ(x.GetTagText(), QString()); // only the root
    // Names may be given with or without the leading %, and the text shows one either way. The
    // suffix in listfoot_2-0 is turned back into the index [2,0].
    TXMLNode *blk = x.ForceNode(root, {U("%blcalc")});
    blk->AppendChild(TXMLNode::NewText(U("\n"))); // indentation is skipped
    // A line node only groups: it writes no line of its own, so its items follow directly after
    // the opener of blcalc.
    TXMLNode *row = x.AddNode(blk, {U("line")});
    // The lone LF inside the value is written as CR LF, which puts the 2 on a line of its own.
    x.WriteString(row, U("1\n2"), U("fnm"));
    x.WriteString(row, U("v"), U("%listfoot_2-0"));
    TXMLNode *sheet = x.ForceNode(blk, {U("sheetdata")});
    x.WriteString(sheet, U("s"), U("sheet"));
    EXPECT_EQ(x.GetTagText(), Lines({"%blcalc", "%fnm=1", "2", "%listfoot[2,0]=v", "%sheetdata",
                                     "%sheet=s", "/%sheetdata", "/%blcalc"}));
    QStringList lines;
    x.SaveTagLines(lines);
    // The two-line value of fnm takes two entries, and the final CR LF adds no empty entry after
    // the closer.
    EXPECT_EQ(lines.size(), 8);
    TXMLTag back;
    EXPECT_EQ(back.LoadTagLines(lines), 1);
}

namespace {

// Canonical tag text from the grammar: blocks of rows, text blocks, indexed and
// continued items, nested blocks and the special blocks.
class TagTextGenerator
{
public:
    explicit TagTextGenerator(quint32 seed)
        : m_rng(seed)
    {
    }

    QStringList Document()
    {
        QStringList out;
        const int blocks = 1 + int(m_rng.bounded(4));
        for (int b = 0; b < blocks; ++b) {
            // The draw is 0 to 3, so about half the blocks take the default branch. Only those are
            // given depth 2 and may hold an inner block; the two kinds with a value get depth 1.
            switch (m_rng.bounded(4)) {
            case 0:
                out << U("%blseko=") + Value();
                Body(out, 1);
                out << U("/%blseko");
                break;
            case 1:
                out << U("%kbsum=%1").arg(m_rng.bounded(100));
                Body(out, 1);
                out << U("/%kbsum");
                break;
            default:
                out << U("%blk%1").arg(b); // distinct: a bare block reopens one of its name
                Body(out, 2);
                out << U("/%blk%1").arg(b);
                break;
            }
        }
        return out;
    }

private:
    QString Value()
    {
        // A line break inside a value would begin a new line of the grammar, so breaks are removed
        // here and further lines come only from Continuation or a text block.
        QString v = xmltest::RandomText(m_rng, 10);
        v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        return v;
    }
    // A continuation line: never one that could start an item.
    QString Continuation() { return U("c") + Value(); }

    void Body(QStringList &out, int depth)
    {
        if (m_rng.bounded(3) == 0)
            out << U("%unt=") + Value(); // one never-grouped item per block
        const int rows = int(m_rng.bounded(4));
        for (int r = 0; r < rows; ++r) {
            out << U("%nam=") + Value();
            if (m_rng.bounded(2))
                out << U("%par=") + Value() << U("%par=") + Value();
            if (m_rng.bounded(2))
                out << U("%cell[%1,%2]=").arg(m_rng.bounded(50)).arg(m_rng.bounded(50)) + Value()
                    << Continuation();
            // The formula fills three lines: %* has no name after its % and so continues the
            // value, like %c*d in the table of the first test.
            if (m_rng.bounded(2))
                out << U("%fnm=") + Value() << Continuation() << U("%*");
            // Each row finishes either with a text block or with one of the fixed typ values. A
            // free typ value would not end the row, as the typ=other case shows.
            if (m_rng.bounded(3) == 0) {
                out << U("%txt");
                const int n = 1 + int(m_rng.bounded(3));
                for (int i = 0; i < n; ++i)
                    out << Value();
                out << U("/%txt");
            } else {
                static const char *const ends[] = {"計算書", "算　式", "全体図", "改　頁", ""};
                out << U("%typ=") + U(ends[m_rng.bounded(5)]);
            }
        }
        // Depth 2 allows one blinner, which receives depth 1 and therefore holds no further block.
        // This also keeps blinner out of a block of its own name, which would need the %% opener.
        if (depth > 1 && m_rng.bounded(2)) {
            out << U("%blinner");
            Body(out, depth - 1);
            out << U("/%blinner");
        }
    }

    QRandomGenerator m_rng;
};

} // namespace

TEST(TagText, GeneratedDocumentsRoundTrip)
{
    for (quint32 seed = 1; seed <= 200; ++seed) {
        const QStringList lines = TagTextGenerator(seed).Document();
        QString text;
        for (const QString &l : lines)
            text += l + QLatin1String("\r\n");
        TXMLTag x;
        x.SetTagText(text);
        ASSERT_EQ(x.GetTagText(), text) << seed; // text -> tree -> text

        TXMLTag again; // tree -> text -> tree, also through the compressed container
        again.SetTagText(x.GetTagText());
        EXPECT_EQ(Dump(again.Document()), Dump(x.Document())) << seed;
        TXMLTag stored;
        stored.LoadFromBytes(x.SaveToBytes());
        EXPECT_EQ(stored.GetTagText(), text) << seed;
    }
}

TEST(TagText, DeepTreesAreWrittenAndReadWithoutRecursion)
{
    // Far deeper than a call per level could go on the stack.
    constexpr int kDepth = 200000;
    TXMLTag x;
    TXMLNode *e = x.NewDocument();
    // The two names alternate, so no block lies directly in one of its own name and the plain
    // opener serves at each level.
    for (int i = 0; i < kDepth; ++i)
        e = e->AppendChild(TXMLNode::NewElement(i % 2 ? U("blodd") : U("bleven")));
    x.WriteString(e, U("1"), U("nam"));
    const QString text = x.GetTagText();
    // There are kDepth openers, as many closers and one line for nam: 2 * 200000 + 1 = 400001 line
    // ends.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2 * kDepth + 1);

    TXMLTag back;
    back.SetTagText(text);
    int depth = 0;
    // Walks down by a loop because a recursive count would itself run out of stack at this depth.
    for (TXMLNode *n = back.FindRoot()->FirstChildElement(); n; n = n->FirstChildElement())
        ++depth;
    EXPECT_EQ(depth, kDepth + 1); // the blocks and the item
    EXPECT_EQ(back.GetTagText(), text);
}
