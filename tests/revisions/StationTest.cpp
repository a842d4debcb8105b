// Station notation, interval clipping and the kind routines of the station simulation over
// in-memory row buffers: which rows are deleted, cut, added or marked for a range, and the
// messages they leave.
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "revisions/SimRows.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Checks the station rules without a database, from the smallest step up: reading and writing
// station text, comparing one station with a range, cutting one interval, and then
// SimulateKindRows on whole sheets. A station is a main number plus an offset, with 20 between
// neighbours, so No.2+10 lies at 50. The fixture keeps the sheet, its calculation rows and its
// unit rows in memory buffers; a test fills them, sets the range, runs the kind routine and reads
// the same buffers back. Deleted rows stay in the buffer with a non-zero count, which is why they
// still show up in the results.
QString Plain(Extended v)
{
    return FloatToPlainStr(v);
}

// Spacing is fixed at 20 for the tests here, so the expected lengths and interpolated values can
// be worked out by hand from the station numbers.
TSimRange Range(Extended sm, Extended sp, Extended em, Extended ep)
{
    TSimRange r;
    r.StartMain = sm, r.StartPlus = sp, r.EndMain = em, r.EndPlus = ep, r.Spacing = 20;
    return r;
}

TEST(StationNotation, NumbersStationsAndRangesReadAsTyped)
{
    // The result is 0 for a number, 1 for empty text and -1 for text that is no number. Commas
    // count as grouping before the decimal point, so 1,234.5 reads as 1234.5, but 1.2,3 is
    // refused.
    const struct
    {
        const char *text;
        int result;
        const char *value;
    } numbers[] = {{"", 1, "0"},       {" 12 ", 0, "12"}, {"1,234.5", 0, "1234.5"},
                   {"1.2.3", -1, "0"}, {"12a", -1, "0"},  {"-3.5", 0, "-3.5"},
                   {"1.2,3", -1, "0"}, {"+12", 0, "12"},  {"1-2", -1, "0"},
                   {"5+", -1, "0"},    {"-", -1, "0"},    {".", -1, "0"},
                   {",", -1, "0"}};
    for (const auto &c : numbers) {
        // Starts at a value no case expects, which shows that the output is set to 0 on empty and
        // refused text as well.
        Extended v = 99;
        EXPECT_EQ(ParseNumber(v, QString::fromUtf8(c.text)), c.result) << c.text;
        EXPECT_EQ(Plain(v), QString::fromLatin1(c.value)) << c.text;
    }
    // The result is 1 for a single station, 0 for a range, -1 for blank text and -2 for text that
    // cannot be read. A trailing plus sign, as in No.3+, means offset 0, though ParseNumber
    // refuses 5+. A range sign without an end station is refused. Full-width letters and digits
    // read like plain ones.
    const struct
    {
        const char *text;
        int result;
        const char *values; // start main, plus, end main, plus
    } stations[] = {
        {"No.12+5.5", 1, "12 5.5 0 0"},
        {"No.3-2", 1, "3 -2 0 0"},
        {"12", 1, "12 0 0 0"},
        {"  ", -1, "0 0 0 0"},
        {"測点", -2, "0 0 0 0"},
        {"No.1+2+3", -2, "0 0 0 0"},
        {"No.3+", 1, "3 0 0 0"},
        {"No.3～No.5", 0, "3 0 5 0"},
        {"No.3~", -2, "0 0 0 0"},
        {"ＮＯ．１２＋５", 1, "12 5 0 0"},
        {"No.1+10~No.2-5", 0, "1 10 2 -5"},
    };
    for (const auto &c : stations) {
        Extended v[4] = {9, 9, 9, 9};
        const int r = ParseStationRange(v[0], v[1], v[2], v[3], QString::fromUtf8(c.text));
        EXPECT_EQ(r, c.result) << c.text;
        // The outputs are compared for readable text only; for the two negative results the values
        // column plays no part.
        if (r >= 0) {
            EXPECT_EQ(QStringList({Plain(v[0]), Plain(v[1]), Plain(v[2]), Plain(v[3])}).join(u' '),
                      QString::fromUtf8(c.values))
                << c.text;
        }
    }
}

TEST(StationNotation, RebuiltTextsKeepTheirPrefixes)
{
    // The second argument follows the results of ParseStationRange: 0 rebuilds a range, 1 a single
    // station. Offsets get two decimals, and an offset of 0 is left out.
    EXPECT_EQ(FormatStationRange(QStringLiteral("No.1+5.00～No.3"), 0, 2, 10, 7, 0),
              QStringLiteral("No.2+10.00～No.7"));
    // Each end keeps its own prefix, the plain tilde is written as the wide one, and 1.255 rounds
    // up to 1.26.
    EXPECT_EQ(FormatStationRange(QStringLiteral("No.1~測点3"), 0, 2, 0, 4, 1.255L),
              QStringLiteral("No.2～測点4+1.26"));
    // A negative offset brings its own minus sign, so no plus sign is put before it.
    EXPECT_EQ(FormatStationRange(QStringLiteral("No.1"), 1, 3, -2.5, 0, 0),
              QStringLiteral("No.3-2.50"));
    EXPECT_EQ(SimRangeText(Range(2, 10, 7, 0)), QStringLiteral("測点範囲   2 +10.00  ～  7"));
    EXPECT_EQ(SimRangeText(Range(2, 0, 7, -3)), QStringLiteral("測点範囲   2  ～  7 -3.00"));
}

TEST(StationClipping, StationsCompareAgainstBothEnds)
{
    // The result is 2 before the start, 1 on it, 0 between the ends, -1 on the end and -2 past it.
    const TSimRange r = Range(2, 10, 7, 0);
    EXPECT_EQ(CompareStation(r, 2, 5), 2);
    // The main number decides before the offset. By distance No.1+50 would lie at 70, past the
    // start at 50, but main 1 is below main 2, so it counts as before the start.
    EXPECT_EQ(CompareStation(r, 1, 50), 2);
    EXPECT_EQ(CompareStation(r, 2, 10), 1);
    EXPECT_EQ(CompareStation(r, 2, 11), 0);
    EXPECT_EQ(CompareStation(r, 7, 0), -1);
    EXPECT_EQ(CompareStation(r, 7, 0.5L), -2);
    // A range running backwards: everything lies outside.
    const TSimRange back = Range(7, 0, 2, 0);
    // No.5 is below the start No.7 and also above the end No.2; the result 2 shows that the start
    // is tested first.
    EXPECT_EQ(CompareStation(back, 5, 0), 2);
    EXPECT_EQ(CompareStation(back, 8, 0), -2);
}

// Start cut, traced: No.0 to No.2 is 40 long with values 10 to 30. The range begins at No.1,
// halfway along, so the length becomes 20 and the start value 20, while the end stays.
TEST(StationClipping, IntervalsAreCutWithTheirValuesInterpolated)
{
    // The kind changes the outcome for equal input: an interval starting exactly on the range
    // start gives code 0 for the average section kind and 20 for the general one, with the figures
    // unchanged in both.
    const int general = skGeneralCalc, avg = skAvgSectionVolume, quantity = skQuantityRecord;
    // Covering, traced: the range 50 to 140 lies inside an interval from 0 to 200. Length becomes
    // 90, the second length 20 * 90 / 200 = 9, and the values 0 to 100 become 25 and 70. Lists
    // scale the length they have stored, not the distance: No.1 to No.3 with length 30, cut in
    // half, gives 15. A stored length of 0 stays 0 and leaves the values alone.
    const struct
    {
        const char *name;
        TSimRange range;
        // Intervals may run backwards. No.3 to No.0 with values 30 to 0 is cut at its end: it
        // becomes No.3 to No.1, length 40, end value 10.
        TSimInterval in;
        Extended start, end;
        // The code tells callers which case applied, so each case pins it along with the figures.
        // An interval outside the range, or one that merely touches the end from outside, comes
        // back unchanged and is known by its code alone.
        int mode, kind, code;
        const char *out; // stations, length, second, start value, end value
    } cases[] = {
        {"start cut",
         Range(1, 0, 5, 0),
         {0, 0, 2, 0, 40, 0},
         10,
         30,
         0,
         general,
         20,
         "1 0 2 0 20 0 20 30"},
        {"on the start, average",
         Range(1, 0, 5, 0),
         {1, 0, 2, 0, 20, 0},
         1,
         2,
         0,
         avg,
         0,
         "1 0 2 0 20 0 1 2"},
        {"on the start, other",
         Range(1, 0, 5, 0),
         {1, 0, 2, 0, 20, 0},
         1,
         2,
         0,
         general,
         20,
         "1 0 2 0 20 0 1 2"},
        {"zero length at the end, average",
         Range(1, 0, 5, 0),
         {5, 0, 5, 0, 0, 0},
         1,
         1,
         0,
         avg,
         0,
         "5 0 5 0 0 0 1 1"},
        {"zero length at the end, strict list",
         Range(1, 0, 5, 0),
         {5, 0, 5, 0, 0, 0},
         1,
         1,
         2,
         quantity,
         999,
         "5 0 5 0 0 0 1 1"},
        {"stored length 0",
         Range(1, 0, 5, 0),
         {0, 0, 2, 0, 0, 0},
         10,
         30,
         1,
         general,
         20,
         "1 0 2 0 0 0 10 30"},
        {"descending over the start",
         Range(1, 0, 5, 0),
         {3, 0, 0, 0, 60, 0},
         30,
         0,
         0,
         general,
         21,
         "3 0 1 0 40 0 30 10"},
        {"covering",
         Range(2, 10, 7, 0),
         {0, 0, 10, 0, 200, 20},
         0,
         100,
         0,
         general,
         99,
         "2 10 7 0 90 9 25 70"},
        {"list scaled by its length",
         Range(2, 0, 6, 0),
         {1, 0, 3, 0, 30, 0},
         0,
         0,
         1,
         quantity,
         20,
         "2 0 3 0 15 0 0 0"},
        {"descending covering",
         Range(2, 0, 6, 0),
         {7, 0, 1, 0, 120, 0},
         70,
         10,
         0,
         general,
         100,
         "6 0 2 0 80 0 60 20"},
        {"descending from past the end",
         Range(2, 0, 6, 0),
         {7, 0, 4, 0, 60, 0},
         70,
         40,
         0,
         general,
         -21,
         "6 0 4 0 40 0 60 40"},
        {"outside",
         Range(2, 0, 6, 0),
         {7, 0, 8, 0, 20, 0},
         1,
         2,
         0,
         general,
         999,
         "7 0 8 0 20 0 1 2"},
        {"touching the end from outside",
         Range(2, 0, 6, 0),
         {6, 0, 8, 0, 40, 0},
         1,
         2,
         0,
         general,
         -31,
         "6 0 8 0 40 0 1 2"},
    };
    for (const auto &c : cases) {
        // ClipInterval changes the interval and both value lists in place, so each case works on
        // copies. The two lists run in parallel, with one value each here.
        TSimInterval iv = c.in;
        std::vector<Extended> sv{c.start}, ev{c.end};
        EXPECT_EQ(ClipInterval(c.range, iv, sv, ev, c.mode, c.kind), c.code) << c.name;
        const QString out = QStringList({Plain(iv.StartMain), Plain(iv.StartPlus),
                                         Plain(iv.EndMain), Plain(iv.EndPlus), Plain(iv.Length),
                                         Plain(iv.Second), Plain(sv[0]), Plain(ev[0])})
                                .join(u' ');
        EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.name;
    }
}

// A sheet of Kind with its rows: station text, "%blcalc" values and CALCLISTNUM1.
class StationRowsTest : public ::testing::Test
{
protected:
    // Key 7 has to agree in ls, in the sheet row and in the rows added by Row, since it ties them
    // together. rewrite sets the flag that lets the quantity and area kinds change their figures.
    void Sheet(int kind, bool rewrite = false)
    {
        ls.LsNo = 7;
        ls.LsTyp = kind;
        sheet.AddRow();
        sheet.SetInteger(slwSUMLISTNO, 7);
        sheet.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        sheet.SetString(slwFLAG, QString().leftJustified(32, u'0'));
        sheet.SetFlag(slfProportional, rewrite ? 1 : 0);
    }
    void Row(const QString &station, const QString &calc = QString(), Extended num1 = 0)
    {
        rows.AddRow();
        // Keys count up from 1 with the rows, so a key of 0 after a run can only belong to a row
        // the run added.
        rows.SetInteger(clwCALCLISTNO, rows.Count());
        rows.SetInteger(clwSUMLISTNO, 7);
        rows.SetString(clwCALCLISTSOKUTEN, station);
        rows.SetFloat(clwCALCLISTNUM1, num1);
        rows.SetString(clwFLAG, QString().leftJustified(32, u'0'));
        // The text goes through a document, so that the row holds the stored form which Rows reads
        // back with SetTagText.
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral("<ROOT><blcalc>%1</blcalc></ROOT>").arg(calc));
        rows.SetString(clwCALCLISTSANSIKI, doc.GetTagText());
    }
    // One main-station row per station from First to Last, "%dst" 20, "%sec" 10 per station.
    void Stations(int first, int last)
    {
        // A distance belongs to the interval that ends at its row, so the first row has 0.
        // Stations(2, 3) gives No.2 with 0 and 20, then No.3 with 20 and 30.
        for (int i = first; i <= last; ++i)
            Row(QStringLiteral("No.%1").arg(i),
                QStringLiteral("<dst>%1</dst><sec>%2</sec><avr>5</avr>")
                    .arg(i == first ? 0 : 20)
                    .arg(i * 10));
    }
    // Every row: station, "%dst", "%sec", deleted "x", marked "*".
    QStringList Rows(const QStringList &values = {QStringLiteral("%dst"), QStringLiteral("%sec")})
    {
        QStringList out;
        for (int j = 0; j < rows.Count(); ++j) {
            // Moves the current row of the shared buffer; a test that reads a field afterwards has
            // to call SetRow again.
            rows.SetRow(j);
            TXMLTag doc;
            doc.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
            QStringList parts{rows.GetString(clwCALCLISTSOKUTEN)};
            TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
            for (const QString &v : values)
                parts << doc.ReadString(calc, v);
            QString line = parts.join(u' ');
            if (rows.GetInteger(clwDELCOUNT) != 0)
                line += QStringLiteral(" x");
            if (rows.GetFlag(rfError) == 1)
                line += QStringLiteral(" *");
            out << line;
        }
        return out;
    }
    QStringList Messages()
    {
        QStringList out;
        for (const TSimMessage &m : s.Messages)
            out << m.Text;
        return out;
    }

    TSimRange range = Range(2, 10, 7, 0);
    TLsObj ls;
    TMemSLW sheet;
    TMemCLW rows;
    TMemTLW units;
    // Has to come after the members it is built from. It sees later changes of range, so tests
    // assign range after construction and still get the new stations.
    TSimSheet s{range, ls, sheet, nullptr, {}};
};

TEST_F(StationRowsTest, AverageSectionRowsAreCutToTheRangeWithANewBoundaryRow)
{
    Sheet(skAvgSectionVolume);
    Stations(0, 10);
    // The result counts the live rows: the new one at No.2+10 and No.3 to No.7.
    EXPECT_EQ(SimulateKindRows(s, rows, units), 6);
    // The start falls halfway between No.2 and No.3, so the new row gets 25 from 20 and 30, and
    // No.3 keeps just 10 of its distance. No.7 lies on the end of the range, so no row is added
    // there.
    EXPECT_EQ(Rows(),
              QStringList({"No.0 0 0 x", "No.1 RL 10 x", "No.2 RL 20 x", "No.2+10.00 0 25 *",
                           "No.3 10 30", "No.4 20 40", "No.5 20 50", "No.6 20 60", "No.7 20 70",
                           "No.8 RL 80 x", "No.9 RL 90 x", "No.10 RL 100 x"}));
    EXPECT_EQ(Messages(), QStringList({"{削除：No.0}", "{削除：No.1}", "{削除：No.2}",
                                       "{削除：No.8}", "{削除：No.9}", "{削除：No.10}"}));
    rows.SetRow(4);
    // Orders are given out again after the insertion: No.3 now stands at index 4 and has order 4.
    EXPECT_EQ(rows.GetInteger(clwCALCLISTORDER), 4);
    rows.SetRow(3);
    EXPECT_EQ(rows.GetInteger(clwCALCLISTNO), 0); // a new row, keyed when written
    EXPECT_EQ(rows.GetSmallint(clwSENTAKUSIGN), 1);
}

TEST_F(StationRowsTest, AverageSectionRangesOnExistingRowsOrInsideOneInterval)
{
    Sheet(skAvgSectionVolume);
    Stations(0, 10);
    range = Range(3, 0, 7, 0);
    EXPECT_EQ(SimulateKindRows(s, rows, units), 5);
    // Both ends fall on existing rows, so the buffer still holds 11 rows and nothing is
    // interpolated.
    EXPECT_EQ(rows.Count(), 11);
    EXPECT_EQ(Rows().filter(QStringLiteral(" x")).size(), 6);

    rows.Clear();
    // Messages pile up in s from run to run, so they are cleared together with the rows.
    s.Messages.clear();
    Stations(2, 3);
    range = Range(2, 5, 2, 15);
    EXPECT_EQ(SimulateKindRows(s, rows, units), 2);
    // Both ends lie between No.2 and No.3, so two rows are added and both old ones go. Values rise
    // by 10 over 20, which gives 22.5 at +5 and 27.5 at +15, with a distance of 10 between them.
    EXPECT_EQ(Rows(), QStringList({"No.2 0 20 x", "No.2+5.00 0 22.5 *", "No.2+15.00 10 27.5 *",
                                   "No.3 RL 30 x"}));
}

TEST_F(StationRowsTest, AverageSectionRangesAndBlanksAreReportedNotCut)
{
    Sheet(skAvgSectionVolume);
    Row(QStringLiteral("No.2"), QStringLiteral("<dst>0</dst><sec>10</sec>"));
    Row(QStringLiteral("No.3～No.5"), QStringLiteral("<dst>20</dst><sec>20</sec>"));
    Row(QStringLiteral("No.4"), QStringLiteral("<dst>20</dst><sec>40</sec>"));
    Row(QString(), QStringLiteral("<dst>0</dst><sec>50</sec>"));
    Row(QStringLiteral("No.5"), QStringLiteral("<dst>20</dst><sec>60</sec>"));
    Row(QStringLiteral("測点"), QStringLiteral("<dst>20</dst>"));
    range = Range(4, 10, 9, 0);
    // A range text and an unreadable station are marked and reported but keep their figures; the
    // blank row is left without mark or message.
    SimulateKindRows(s, rows, units);
    // No.4 to No.5 is cut at No.4+10, taking its start values from the blank row above it.
    EXPECT_EQ(Rows(), QStringList({"No.2 0 10 x", "No.3～No.5 20 20 *", "No.4 20 40 x", " 0 50",
                                   "No.4+10.00 0 55 *", "No.5 10 60", "測点 20  *"}));
    EXPECT_EQ(Messages(),
              QStringList({"{削除：No.2}", "{エラー：No.3～No.5 開始～終了測点は処理出来ません}",
                           "{削除：No.4}", "{エラー：測点 測点として認識出来ません}"}));
}

TEST_F(StationRowsTest, AverageDistanceRowsKeepTheirNearestNeighboursOutside)
{
    Sheet(skAvgDistanceVolume);
    for (const char *st : {"No.0～No.1", "No.1～No.1+10", "No.1+10～No.2", "No.2～No.6",
                           "No.6～No.7", "No.7～No.8", "No.8～No.9"})
        Row(QString::fromUtf8(st), QString(), 20);
    range = Range(2, 0, 6, 0);
    EXPECT_EQ(SimulateKindRows(s, rows, units), 5);
    // On each side two rows outside the range stay, marked: the one touching it and the next one
    // out. An empty value list makes Rows show stations and marks alone.
    EXPECT_EQ(Rows({}),
              QStringList({"No.0～No.1 x", "No.1～No.1+10 *", "No.1+10～No.2 *", "No.2～No.6",
                           "No.6～No.7 *", "No.7～No.8 *", "No.8～No.9 x"}));
    EXPECT_EQ(Messages(), QStringList({"{削除：No.0～No.1}", "{削除：No.8～No.9}"}));

    rows.Clear();
    s.Messages.clear();
    for (const char *st : {"No.0", "No.1", "No.3", "", "No.9"})
        Row(QString::fromUtf8(st), QString(), 20);
    // No.1 stays for No.3 after it; the nearest rows outside the kept ones come back.
    EXPECT_EQ(SimulateKindRows(s, rows, units), 5);
    EXPECT_EQ(Rows({}), QStringList({"No.0 *", "No.1 *", "No.3", "", "No.9 *"}));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
}

TEST_F(StationRowsTest, QuantityListsAreRewrittenOnlyWhenTheSheetSaysSo)
{
    for (const bool rewrite : {false, true}) {
        // Sheet adds a row on each call, so the buffer is emptied before the second pass.
        sheet.Clear();
        rows.Clear();
        s.Messages.clear();
        Sheet(skQuantityRecord, rewrite);
        Row(QStringLiteral("No.1～No.3"), QStringLiteral("<val>40</val>"), 40);
        Row(QStringLiteral("No.3～No.4"), QStringLiteral("<val>20</val>"), 20);
        Row(QStringLiteral("No.8"), QString(), 0);
        Row(QStringLiteral("No.6"), QString(), 0);
        range = Range(2, 0, 6, 0);
        // Three of the four rows stay live. The single station No.8 is past the end and goes,
        // while No.6 lies on the end and is kept with a mark.
        EXPECT_EQ(SimulateKindRows(s, rows, units), 3);
        // Read before Rows is called, which moves the current row.
        rows.SetRow(0);
        const Extended length = rows.GetFloat(clwCALCLISTNUM1);
        // With the flag, No.1 to No.3 is cut to half, so value and length drop from 40 to 20.
        // Without it the row keeps its text and figures and is only marked.
        EXPECT_EQ(Rows({QStringLiteral("%val")}),
                  rewrite
                      ? QStringList({"No.2～No.3 20 *", "No.3～No.4 20", "No.8  x", "No.6  *"})
                      : QStringList({"No.1～No.3 40 *", "No.3～No.4 20", "No.8  x", "No.6  *"}));
        EXPECT_EQ(Plain(length), rewrite ? QStringLiteral("20") : QStringLiteral("40"));
        EXPECT_EQ(Messages(), QStringList({"{削除：No.8}"}));
    }
}

TEST_F(StationRowsTest, AreaRowsCutTheirMeasuredLengthsWithTheInterval)
{
    Sheet(skTriangleArea, true);
    Row(QStringLiteral("No.1～No.3"), QStringLiteral("<val>40</val><a>10</a><b></b>"), 40);
    range = Range(2, 0, 6, 0);
    EXPECT_EQ(SimulateKindRows(s, rows, units), 1);
    // The measured length a shrinks in the same proportion as the interval, from 10 to 5; the
    // blank b stays blank instead of turning into 0.
    EXPECT_EQ(Rows({QStringLiteral("%val"), QStringLiteral("%a"), QStringLiteral("%b")}),
              QStringList({"No.2～No.3 20 5  *"}));
}

TEST_F(StationRowsTest, GeneralSheetsReportBlankStationsOnceInARow)
{
    Sheet(skGeneralCalc);
    for (const char *st : {"", "", "No.3", "No.1", ""})
        Row(QString::fromUtf8(st));
    range = Range(2, 0, 6, 0);
    EXPECT_EQ(SimulateKindRows(s, rows, units), 4);
    // The two leading blanks give one message. The last blank follows rows with stations and is
    // reported again. Blank rows stay live, so only No.1 is missing from the count of 4.
    EXPECT_EQ(Messages(), QStringList({"{エラー：測点の指定がありません}", "{削除：No.1}",
                                       "{エラー：測点の指定がありません}"}));
}

TEST_F(StationRowsTest, UnitRowsWithColumnLinksAreMarkedOnlyWithLevelSix)
{
    Sheet(skUnitQuantityCalc);
    // Two unit rows that differ in one point: the first line has a cln entry, the second has text
    // alone.
    for (const char *calc :
         {"<line><cln>1</cln><txt>a</txt></line>", "<line><txt>b</txt></line>"}) {
        units.AddRow();
        units.SetInteger(tlwDELCOUNT, 0);
        units.SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        TXMLTag doc;
        doc.LoadFromString(
            QStringLiteral("<ROOT><blcalc>%1</blcalc></ROOT>").arg(QString::fromUtf8(calc)));
        units.SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
    }
    EXPECT_FALSE(IsSimulatedKind(skUnitQuantityCalc, false));
    range.Level6 = true;
    // Both unit rows are counted, though just the one with the cln entry gets marked. The
    // calculation rows stay empty for this kind.
    EXPECT_EQ(SimulateKindRows(s, rows, units), 2);
    units.SetRow(0);
    EXPECT_EQ(units.GetFlag(rfError), 1);
    units.SetRow(1);
    EXPECT_EQ(units.GetFlag(rfError), 0);
}

} // namespace
