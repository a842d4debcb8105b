// The C34 document's number forms, its correction shift, the premium rates of the installation,
// the flat copy of the nested rows and the sorted item lists of the hand-over jobs.
#include "handover/xml/C34Document.h"
#include "foundation/XMLNode.h"
#include "handover/TrList.h"
#include "handover/xml/HandoverFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zq;

// Decodes explicitly because the literals hold UTF-8 bytes, Japanese names among them.
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The halves show the rounding: 0.0000005 becomes 0.000001 and its negative -0.000001, so the sign
// does not change the amount. Whole numbers are filled up with zeros.
TEST(C34DocumentTest, QuantitiesHaveSixDecimalsRoundedHalfAwayFromZero)
{
    const struct
    {
        Extended value;
        const char *text;
    } cases[] = {
        {12.3L, "12.300000"},
        {2, "2.000000"},
        {0, "0.000000"},
        {0.0000005L, "0.000001"},
        {-0.0000005L, "-0.000001"},
        {-3, "-3.000000"},
        {1234567.1234565L, "1234567.123457"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatQuantity6(c.value), U(c.text)) << double(c.value);
    // Unlike the six-decimal form, this one adds no trailing zeros.
    EXPECT_EQ(FormatNumber8(2.5L), U("2.5"));
}

// Numbers 2, 3 and 5 are shifted by delta and raised to 0 if they fall below it: -3 + 1 gives -2
// and thus "0", and 0 - 1 stays "0". A text that is no number counts as 0, so "x" becomes "1".
// Numbers 1 and 4 return their text unchanged, even "-3".
TEST(C34DocumentTest, MachineCorrectionsTwoThreeAndFiveShiftAndStayAtZeroOrAbove)
{
    const struct
    {
        int number;
        const char *text;
        int delta;
        const char *shifted;
    } cases[] = {
        {2, "0", 1, "1"},   {3, "-3", 1, "0"}, {5, "4", 1, "5"},  {2, "x", 1, "1"},
        {1, "-3", 1, "-3"}, {4, "7", 1, "7"},  {3, "2", -1, "1"}, {5, "0", -1, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShiftCorrectionValue(c.number, U(c.text), c.delta), U(c.shifted)) << c.number;
    // An item code beginning with K or a first class of "G" turns the shift off; an empty code
    // does not.
    EXPECT_TRUE(UsesShiftedCorrections(QString(), U("A")));
    EXPECT_TRUE(UsesShiftedCorrections(U("C10203"), U("1")));
    EXPECT_FALSE(UsesShiftedCorrections(U("K0101"), U("A")));
    EXPECT_FALSE(UsesShiftedCorrections(QString(), U("G")));
}

// The defaults are 6 and 50, and each position falls back by itself: "8" gives 8 and 50, ",40"
// gives 6 and 40. A position that is filled but not a number gives 0, not the default, as "a,40"
// shows.
TEST(C34DocumentTest, PremiumRatesTakeTheirDefaultsWherePositionsAreEmpty)
{
    const struct
    {
        std::optional<QString> text;
        Extended rate1, rate2;
    } cases[] = {
        {U("8"), 8, 50}, {U(",40"), 6, 40},       {std::nullopt, 6, 50},
        {U(""), 6, 50},  {U("7.5,12"), 7.5L, 12}, {U("a,40"), 0, 40},
    };
    for (const auto &c : cases) {
        const TPremiumRates r = ParsePremiumRates(c.text);
        EXPECT_EQ(r.Rate1, c.rate1) << c.text.value_or(U("(none)")).toStdString();
        EXPECT_EQ(r.Rate2, c.rate2) << c.text.value_or(U("(none)")).toStdString();
    }
    EXPECT_EQ(LevelNameTag(0), U("L0_NAME"));
    EXPECT_EQ(LevelNameTag(4), U("L4_NAME"));
    // Levels from 5 on share L6_NAME, so the tag does not tell the depth of a row; that has to be
    // read from TREE_LEVEL.
    EXPECT_EQ(LevelNameTag(5), U("L6_NAME"));
    EXPECT_EQ(LevelNameTag(9), U("L6_NAME"));
}

TEST(C34DocumentTest, PremiumRatesAreReadFromTheInstallationsSettingsSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *lines;
        Extended rate1, rate2;
    } cases[] = {
        {"[設定]\r\n一括割増率=8\r\n", 8, 50},
        {"[設定]\r\n一括割増率=,40\r\n", 6, 40},
        {"[設定]\r\nOTHER=1\r\n", 6, 50},
        {"", 6, 50},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case writes a file of its own, so no setting of an earlier case can be read again.
        const QString name = dir.filePath(QStringLiteral("ZQMAIN%1.ini").arg(++n));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.lines);
        // Closing writes out the buffer; the loader opens the file by name and would otherwise
        // find it empty or cut short.
        f.close();
        const TPremiumRates r = LoadPremiumRates(name);
        EXPECT_EQ(r.Rate1, c.rate1) << c.lines;
        EXPECT_EQ(r.Rate2, c.rate2) << c.lines;
    }
}

// A nested row: its name, level, picked-up sign and order, then its child rows.
TXMLNode *Row(TXMLNode *under, const char *name, int level, int picked)
{
    // The tree owns the new node; the returned pointer is good for as long as the tree is.
    TXMLNode *row = under->AppendChild(TXMLNode::NewElement(kHandoverRow));
    AddElement(row, LevelNameTag(level), U(name));
    AddElement(row, QStringLiteral("TREE_LEVEL"), QString::number(level));
    AddElement(row, QStringLiteral("SENTAKUSIGN"), QString::number(picked));
    // The 0 is overwritten by the flat copy, which numbers the rows from 1.
    AddElement(row, QStringLiteral("DATA_ORDER"), QStringLiteral("0"));
    return row;
}

// Rows come out parent first, then children. The unpicked "a" at level 0 stays, but the unpicked
// "off" at level 5 goes and takes the picked "under-off" with it. Numbers are given to copied rows
// only, so "c" follows "b" directly with 3.
TEST(C34DocumentTest, FlatRowsLeaveOutUnpickedDeepRowsWithTheirSubtreesWithoutGaps)
{
    TXMLNodePtr scratch = TXMLNode::NewElement(kHandoverRoot);
    TXMLNodePtr dest = TXMLNode::NewElement(kHandoverRoot);
    TXMLNode *a = Row(scratch.get(), "a", 0, 0); // a node not picked up stays
    TXMLNode *b = Row(a, "b", 4, 1);
    TXMLNode *off = Row(b, "off", 5, 0); // gone with its child
    Row(off, "under-off", 6, 1);
    TXMLNode *c = Row(b, "c", 5, 1);
    Row(c, "d", 6, 1);
    // Fields after a child row still go with their row; a blank text does not.
    AddElement(b, QStringLiteral("UKOUSEI"), QStringLiteral("1"));
    b->AppendChild(TXMLNode::NewText(QStringLiteral("\n  ")));
    Row(scratch.get(), "e", 0, 1);
    // Passed by reference and raised before each use: it starts at 0 and ends at 5, the order of
    // the last row.
    int counter = 0;
    FlattenHandoverRows(dest.get(), scratch.get(), counter);

    QStringList seen;
    for (TXMLNode *r = dest->FirstChild(); r; r = r->NextSibling()) {
        QStringList parts;
        // Writes down any node that is not an element as "text", so a blank text that had been
        // copied would show in the comparison.
        for (TXMLNode *e = r->FirstChild(); e; e = e->NextSibling())
            parts << (e->IsElement() ? e->Name() + QLatin1Char('=') + ElementText(r, e->Name())
                                     : QStringLiteral("text"));
        seen << parts.join(QLatin1Char(' '));
    }
    EXPECT_EQ(seen, (QStringList{
                        U("L0_NAME=a TREE_LEVEL=0 SENTAKUSIGN=0 DATA_ORDER=1"),
                        U("L4_NAME=b TREE_LEVEL=4 SENTAKUSIGN=1 DATA_ORDER=2 UKOUSEI=1"),
                        U("L6_NAME=c TREE_LEVEL=5 SENTAKUSIGN=1 DATA_ORDER=3"),
                        U("L6_NAME=d TREE_LEVEL=6 SENTAKUSIGN=1 DATA_ORDER=4"),
                        U("L0_NAME=e TREE_LEVEL=0 SENTAKUSIGN=1 DATA_ORDER=5"),
                    }));
    EXPECT_EQ(counter, 5);
}

// A failed FindById leaves the place where the id belongs, and AddItem(false) inserts there. For
// 15 the search ends between 10 and 20, which keeps the list sorted without a sort.
TEST(C34DocumentTest, ItemListsStaySortedWhenFilledWhereTheirSearchEnded)
{
    TTrList list;
    for (qint32 id : {30, 10, 20, 40, 15}) {
        // More than a check: this search sets the place for the next line, so no other search may
        // come between the two.
        ASSERT_EQ(list.FindById(id), nullptr);
        list.AddItem(false)->Id = id;
    }
    QList<qint32> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids << list[i]->Id;
    EXPECT_EQ(ids, (QList<qint32>{10, 15, 20, 30, 40}));
    ASSERT_NE(list.FindById(20), nullptr);
    EXPECT_EQ(list.FindById(20)->Id, 20);

    // Names: the first unused one of a run, none once the run is used up.
    TTrList names;
    for (const char *n : {"b", "a", "b", "b", "c"})
        names.AddItem(true)->Name = U(n);
    // The names were added unsorted, and equal ones must stand together as a run before
    // FindFreeByName is used.
    names.SortByName();
    TTrItem *first = names.FindFreeByName(U("b"));
    ASSERT_NE(first, nullptr);
    // The search does not mark what it finds; the caller does, or the next search would give the
    // same item again.
    first->Used = true;
    TTrItem *second = names.FindFreeByName(U("b"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    second->Used = true;
    // Uses up the third and last "b", so the search after it finds none.
    names.FindFreeByName(U("b"))->Used = true;
    EXPECT_EQ(names.FindFreeByName(U("b")), nullptr);
    EXPECT_EQ(names.FindFreeByName(U("z")), nullptr);
    EXPECT_NE(names.FindFreeByName(U("a")), nullptr);

    // A link list refers to the items and frees none of them.
    TTrLink link;
    link.AddRef(list[0], true);
    // The same pointer comes back, so the link holds the item of the list and not a copy. link is
    // declared after list and so destroyed before it.
    EXPECT_EQ(link.FindById(10), list[0]);
}

} // namespace
