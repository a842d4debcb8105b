/*
 * Checks the line comparison of formula sheets from the outside in: first the paired rows that
 * Compare gives for whole texts, then the patterns, keys and token rates used for matching, and
 * last the two-column text output. AddBlocks turns texts into lists and Rows runs the comparison,
 * so a case is only a pair of texts and the rows expected from them. Rows empties the lists it
 * compares, which is why it builds new ones for each case.
 */
#include "calcsheets/DiffNList.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/Digest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// One block per entry, each split at "\n".
void AddBlocks(TDiffNList &list, const QStringList &blocks)
{
    // One counter runs through all the blocks, so positions go on rising from one block to the
    // next instead of starting again at 0.
    int counter = 0;
    for (int p = 0; p < blocks.size(); ++p)
        list.AddLines(nullptr, blocks.at(p).split(u'\n'), counter, p);
}

// The rows as "new|old", a filler as "-".
QStringList Rows(const QStringList &now, const QStringList &before)
{
    TDiffNList current, old, outNew, outOld;
    AddBlocks(current, now);
    AddBlocks(old, before);
    // The list is both the receiver and the first argument. Compare moves the items out, so both
    // inputs must be empty afterwards, and the two outputs must be equally long because row i is
    // read from both.
    current.Compare(current, old, outNew, outOld);
    EXPECT_EQ(current.Count(), 0);
    EXPECT_EQ(old.Count(), 0);
    EXPECT_EQ(outNew.Count(), outOld.Count());
    QStringList rows;
    for (int i = 0; i < outNew.Count(); ++i) {
        auto side = [](const TDiffNItem *item) -> QString {
            // A filler is shown as "-" so that a missing line can be told from a line with text.
            return item->IsFiller() ? u"-"_s : item->Text;
        };
        rows << side(outNew.GetItem(i)) + u'|' + side(outOld.GetItem(i));
    }
    return rows;
}

} // namespace

TEST(DiffNList, RowsOfTheLinesThatDiffer)
{
    struct Case
    {
        const char *what;
        QStringList now, before, rows;
    };
    const Case cases[] = {
        {"blank lines take no part", {u"a = 1\n  \n\u3000\nb = 2"_s}, {u"a = 1\nb = 2"_s}, {}},
        {"blanks at the ends make no difference",
         {u"  a = 1\u3000\nb = 2 "_s},
         {u"a = 1\n\u3000b = 2"_s},
         {}},
        {"one changed line in the same order gives one row",
         {u"x = 1\nA = 1.5 * 2\ny = x + A"_s},
         {u"x = 1\nA = 1.8 * 2\ny = x + A"_s},
         {u"A = 1.5 * 2|A = 1.8 * 2"_s}},
        {"an inserted line stands against a filler",
         {u"x = 1\nz = 3\ny = 2"_s},
         {u"x = 1\ny = 2"_s},
         {u"z = 3|-"_s}},
        {"a deleted line stands against a filler",
         {u"x = 1\ny = 2"_s},
         {u"x = 1\nz = 3\ny = 2"_s},
         {u"-|z = 3"_s}},
        // Matched on its pattern wherever it stands, not paired with the line at its place.
        {"a moved line with the same pattern",
         {u"C = 9\nA = 1.5 * 2"_s},
         {u"A = 1.8 * 2"_s},
         {u"C = 9|-"_s, u"A = 1.5 * 2|A = 1.8 * 2"_s}},
        // Two candidates with one key: the more similar one is taken.
        {"the most similar candidate",
         {u"a=1\nb=2\nW = C * 5"_s},
         {u"a=1\nb=2\nV = 7\nU = A + 2\nW = D * 4"_s},
         {u"-|V = 7"_s, u"-|U = A + 2"_s, u"W = C * 5|W = D * 4"_s}},
        // The same checksum and first character are no equal text.
        {"lines that share a checksum", {u"A = 405"_s}, {u"A = 800"_s}, {u"A = 405|A = 800"_s}},
        {"an empty old text lists every line as inserted",
         {u"a = 1\nb = 2"_s},
         {},
         {u"a = 1|-"_s, u"b = 2|-"_s}},
    };
    // Guards the checksum case above: if these two texts no longer shared a checksum, that case
    // would pass without testing the comparison of the texts themselves.
    ASSERT_EQ(TextCrc16(u"A = 405"_s), TextCrc16(u"A = 800"_s));
    for (const Case &c : cases)
        EXPECT_EQ(Rows(c.now, c.before), c.rows) << c.what;
}

TEST(DiffNList, PatternsOfTheLevels)
{
    TTextDiffList list;
    struct Case
    {
        QString text;
        int level;
        QString pattern;
    };
    // Level 1 replaces only numbers, and 2B, a number joined to a name, becomes $数$ rather than
    // $値$. Level 3 replaces names and operators too. Level 4 also drops the equals sign and names
    // each kind on the right once, so 1.5 * B + 2 with its two operators and two numbers gives
    // $演$$値$$変$. Quoted text and text after # leave no trace.
    const Case cases[] = {
        {u"A = 1.5 * B"_s, 1, u"A=$値$*B"_s},
        {u"A = 1.5 * B"_s, 2, u"A=$値$*B"_s},
        {u"A = 1.5 * B"_s, 3, u"$変$=$値$$演$$変$"_s},
        {u"A = 1.5 * B + 2"_s, 4, u"$変$$演$$値$$変$"_s},
        {u"A = 2B + 3C"_s, 1, u"A=$数$+$数$"_s},
        {u"A = 2B + 3C"_s, 4, u"$変$$演$$数$"_s},
        {u"A = 1 \"memo 2\""_s, 1, u"A=$値$"_s},
        {u"A = 1 # 2 * 3"_s, 1, u"A=$値$"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.Pattern(c.text, c.level), c.pattern)
            << c.text.toStdString() << " " << c.level;
}

TEST(DiffNList, KeysAndTokenRates)
{
    TDiffNList list;
    int counter = 5;
    list.AddLines(nullptr, {u"  abc "_s, u" "_s, u"d"_s}, counter, 2);
    ASSERT_EQ(list.Count(), 2);
    // The blank line makes no item but still uses up a position: 5 plus three lines is 8.
    EXPECT_EQ(counter, 8);
    TDiffNItem &abc = *list.GetItem(0);
    EXPECT_EQ(abc.Key, u"*389761"_s); // the checksum of "abc" and its first byte
    EXPECT_EQ(abc.Position, 5);
    EXPECT_EQ(list.GetItem(1)->LineNo, 2);
    list.MakeKey(abc, 1);
    EXPECT_FALSE(abc.Exact);
    EXPECT_TRUE(abc.Key.endsWith(u"002000"_s)) << abc.Key.toStdString();
    list.MakeKey(abc, 5);
    // Level 5 leaves just the tail that the level 1 key also ends with, so nothing of the text
    // itself is left in the key.
    EXPECT_EQ(abc.Key, u"002000"_s);

    struct Rate
    {
        QString a, b;
        double rate;
    };
    // The rate goes into the first item. In the last case 3 of the 5 tokens of the longer text are
    // matched, which gives 60.
    const Rate rates[] = {
        {u"a + b"_s, u"A + B"_s, 100}, // compared in lower case
        {u"a + b"_s, u"b + a"_s, 60},  // two tokens out of order
        {u"a + b"_s, u"c * d"_s, 0},
        {u"a + b"_s, u"a + b + c"_s, 60},
    };
    for (const Rate &r : rates) {
        TTextDiffItem a, b;
        a.Trimmed = r.a;
        b.Trimmed = r.b;
        list.TokenRate(a, b);
        EXPECT_DOUBLE_EQ(a.Rate, r.rate) << r.a.toStdString() << " / " << r.b.toStdString();
    }
}

// Sides are cut after 60 bytes on a character boundary; the new side fills 71 bytes.
TEST(DiffNList, SideBySideKeepsTheColumns)
{
    // Each of these characters takes two bytes, so 60 bytes hold exactly 30 of the 40. With the
    // single-byte "a" in front, 29 of them reach byte 59 and the next would be split, so it is
    // left out and one blank fills the column.
    const QString wide = QString(40, u'計');
    const QString odd = u"a"_s + QString(35, u'算');
    TDiffNList current, old;
    int a = 0, b = 0;
    current.AddLines(nullptr, {wide, odd}, a, 0);
    old.AddLines(nullptr, {u"x"_s}, b, 0);
    QStringList rows;
    current.CompareToText(current, old, rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], u"   1/  1 : "_s + QString(30, u'計') + u" ｜    1/  1 : x"_s);
    EXPECT_EQ(rows[1], u"   1/  2 : a"_s + QString(29, u'算') + u"  ｜ "_s);
    // The prefix with page and line takes 11 bytes and the text 60, together 71. Taking the part
    // before the first separator leaves the padding in the measured length.
    for (const QString &row : rows)
        EXPECT_EQ(Cp932Length(row.section(u" ｜ "_s, 0, 0)), 71);
}
