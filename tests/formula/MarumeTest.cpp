// Rounding-rule records in their blocks, and quantities converted and formatted under them.
#include "ZqTest.h"

#include "formula/Marume.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Checks rounding rules from storage to formatted text. Rule records are written into tag text,
// read back into cleared or new records and compared by their kind and digits. The conversion
// tests follow a quantity through a rule: it is divided by the factor, rounded, matched against
// the case rows and formatted. Later tests merge tree and sheet rules, choose between two values,
// and edit several records at once. The choice depends on GlobalSettings, which the whole process
// shares, so the test that changes it has to put it back.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TMarume Sample()
{
    TMarume m;
    ClearMarume(m);
    // The pairs are not all different: A and E2 both hold 2/1. Carried therefore compares target
    // by target and does not search for a pair.
    m.A = {0, {}, 2, 1};
    m.S = {0, {}, 3, -1};
    m.U = {0, {}, 4, 2};
    m.G = {0, {}, 5, -902};
    m.C = {0, {}, 6, 0};
    for (int i = 0; i < 4; ++i)
        m.E[size_t(i)] = {0, {}, uint8_t(1 + i), i};
    return m;
}

bool SameRules(const TMarumeItem &a, const TMarumeItem &b)
{
    return a.Kind == b.Kind && a.Digits == b.Digits;
}

// Which targets a writer stored and a reader took back: A S U G C E1..E4.
QString Carried(const TMarume &read)
{
    const TMarume s = Sample();
    QString out;
    // The three arrays run in parallel, so a new target must take the same position in each, and
    // the loop bound of 9 must grow with them.
    const TMarumeItem *r[] = {&read.A,    &read.S,    &read.U,    &read.G,   &read.C,
                              &read.E[0], &read.E[1], &read.E[2], &read.E[3]};
    const TMarumeItem *w[] = {&s.A, &s.S, &s.U, &s.G, &s.C, &s.E[0], &s.E[1], &s.E[2], &s.E[3]};
    const char *names[] = {"A", "S", "U", "G", "C", "E1", "E2", "E3", "E4"};
    for (int i = 0; i < 9; ++i)
        if (SameRules(*r[i], *w[i]))
            out += QString::fromLatin1(names[i]);
    return out;
}

} // namespace

TEST(Marume, InitTakesCaptionsFromTheSheetKind)
{
    TMarume m;
    InitMarume(0x441000, m); // 平均断面体積計算表
    EXPECT_EQ(m.E[0].Caption, U("距離"));
    EXPECT_EQ(m.E[1].Caption, U("断面積"));
    EXPECT_EQ(m.C.Caption, U("平均断面積"));
    EXPECT_EQ(m.S.Caption, U("体積"));
    EXPECT_EQ((std::array{m.E[0].Used, m.E[1].Used, m.E[2].Used, m.E[3].Used, m.C.Used, m.S.Used}),
              (std::array<uint8_t, 6>{1, 1, 0, 0, 1, 1}));
    EXPECT_EQ((std::array{m.A.Used, m.U.Used, m.G.Used}), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(m.S.Kind, 1);
    EXPECT_EQ(m.S.Digits, 3);
    EXPECT_EQ(m.U.Digits, 0);

    // The same record is initialised again on purpose: A was unused for the previous sheet kind,
    // so its flag has to be set afresh.
    InitMarume(0x211000, m); // a summary sheet
    EXPECT_EQ(m.A.Used, 1);
    EXPECT_EQ(m.A.Caption, U("数量"));
}

TEST(Marume, BlocksRoundTripTheTargetsOfEachRecordKind)
{
    TTrObj level3;
    level3.TrLvl = 3;
    TTrObj level4;
    level4.TrLvl = 4;
    // Only the type code and LsLCf are set. With type 0x431000, LsLCf 1 makes the CE pair carry S,
    // C and E1 to E4, while 0 carries nothing.
    auto sheet = [](int kind, qint16 lcf) {
        TLsObj ls;
        ls.LsTyp = kind;
        ls.LsLCf = lcf;
        return ls;
    };
    struct C
    {
        const char *what;
        std::function<void(const TMarume &, QString &)> write;
        std::function<void(TMarume &, const QString &)> read;
        const char *carried;
    };
    // Each row joins a writer with its reader, and the last field lists the targets that survive
    // both. A target missing there may have been dropped by either side, as U is between
    // WriteTrMarumeSC and ReadTrMarume.
    const C cases[] = {
        {"tree node", [&](const TMarume &m, QString &t) { WriteTrMarume(&level3, m, t); },
         [&](TMarume &m, const QString &t) { ReadTrMarume(&level3, m, t); }, "A"},
        {"tree node of level 4",
         [&](const TMarume &m, QString &t) { WriteTrMarume(&level4, m, t); },
         [&](TMarume &m, const QString &t) { ReadTrMarume(&level4, m, t); }, "ASU"},
        {"level 4 with C", [&](const TMarume &m, QString &t) { WriteTrMarumeSC(&level4, m, t); },
         [&](TMarume &m, const QString &t) { ReadTrMarume(&level4, m, t); }, "AS"},
        {"S of a general sheet",
         [&](const TMarume &m, QString &t) { WriteLsMarumeS(sheet(0x431000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeS(sheet(0x431000, 0), m, t); }, "S"},
        {"no S on price sheets",
         [&](const TMarume &m, QString &t) { WriteLsMarumeS(sheet(0x4A1000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeS(sheet(0x4A1000, 0), m, t); }, ""},
        {"CE of unit sheets",
         [&](const TMarume &m, QString &t) { WriteLsMarumeCE(sheet(0x491000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeCE(sheet(0x491000, 0), m, t); }, "E1"},
        {"CE of group 3 in column mode",
         [&](const TMarume &m, QString &t) { WriteLsMarumeCE(sheet(0x431000, 1), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeCE(sheet(0x431000, 1), m, t); },
         "SCE1E2E3E4"},
        {"CE of group 3 otherwise",
         [&](const TMarume &m, QString &t) { WriteLsMarumeCE(sheet(0x431000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeCE(sheet(0x431000, 0), m, t); }, ""},
        {"CE of other sheets",
         [&](const TMarume &m, QString &t) { WriteLsMarumeCE(sheet(0x441000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeCE(sheet(0x441000, 0), m, t); },
         "CE1E2E3E4"},
        {"GZ of group 3",
         [&](const TMarume &m, QString &t) { WriteLsMarumeGZ(sheet(0x431000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeGZ(sheet(0x431000, 0), m, t); }, "GC"},
        {"GZ of price sheets",
         [&](const TMarume &m, QString &t) { WriteLsMarumeGZ(sheet(0x4A1000, 0), m, t); },
         [&](TMarume &m, const QString &t) { ReadLsMarumeGZ(sheet(0x4A1000, 0), m, t); }, "GC"},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.what);
        // The block starts with an unrelated tag, which the writer has to leave in place while it
        // adds its own.
        QString text = U("%other=keep\r\n");
        c.write(Sample(), text);
        TXMLTag check;
        check.SetTagText(text);
        EXPECT_EQ(check.ReadString(check.FindRoot(), QStringLiteral("%other")),
                  QStringLiteral("keep"));
        TMarume back;
        // Cleared first, so a pair that matches Sample must have come out of the text.
        ClearMarume(back);
        c.read(back, text);
        EXPECT_EQ(Carried(back), QString::fromLatin1(c.carried));
    }

    // Group 3 keeps G under "%gmcal", groups 9 and 10 under "%zmcal"; a variant 0x100 unit
    // sheet also reads E1 there.
    QString text;
    // Kinds are stored one lower than they are held: G has kind 5 in Sample and appears as
    // "%zmcal=4". Digits are stored as they are, so -902 comes back unchanged below.
    WriteLsMarumeGZ(sheet(0x491000, 0), Sample(), text);
    EXPECT_TRUE(text.contains(QStringLiteral("%zmcal=4")));
    EXPECT_FALSE(text.contains(QStringLiteral("%gmcal")));
    text += QStringLiteral("%emcal1=2\r\n%eketa1=3\r\n");
    TMarume back;
    ClearMarume(back);
    // The text was written for type 0x491000 and is read as 0x491100. The appended index 2 becomes
    // kind 3 in E1.
    ReadLsMarumeGZ(sheet(0x491100, 0), back, text);
    EXPECT_EQ(back.E[0].Kind, 3);
    EXPECT_EQ(back.E[0].Digits, 3);
    EXPECT_EQ(back.G.Digits, -902);
}

TEST(Marume, StoredKindIndexesAndMalformedTags)
{
    TMarume m;
    ClearMarume(m);
    // The reader accepts a null node. Stored index 5 gives kind 6, one higher.
    ReadTrMarume(nullptr, m, QStringLiteral("%amcal=5\r\n%aketa=-2\r\n"));
    EXPECT_EQ(m.A.Kind, 6);
    EXPECT_EQ(m.A.Digits, -2);
    // The record is deliberately not cleared in between: the -2 expected below is left from the
    // first read. Index 9 is out of range and resets the kind, whereas malformed digits keep the
    // old value.
    ReadTrMarume(nullptr, m, QStringLiteral("%amcal=9\r\n%aketa=x\r\n"));
    EXPECT_EQ(m.A.Kind, 0);    // no rounding
    EXPECT_EQ(m.A.Digits, -2); // malformed: unchanged
}

TEST(CnvMarume, RecordsRoundTripAndBlankRowsStillWriteFourCases)
{
    TLsCnvMarume r;
    r.FollowTree = 1;
    r.DigitShift = -2;
    r.Active = 1;
    r.Unit = U("ｔ");
    r.Factor = 1000;
    r.ConvKind = 2;
    r.ConvDigits = 1;
    // The three rows cover both bounds set, only the upper bound set, and neither set, so empty
    // bounds have to survive storage in their own positions.
    r.Lower = {U("10"), U(""), U("")};
    r.Upper = {U("100"), U("5"), U("")};
    r.CaseKind = {2, 3, 1};
    r.CaseDigits = {2, 0, 3};
    r.HasAll = 1;
    r.AllKind = 4;
    r.AllDigits = -1;
    QString text;
    WriteLsCnvMarume(r, text);
    TLsCnvMarume back;
    ReadLsCnvMarume(back, text);
    EXPECT_EQ(back.FollowTree, 1);
    EXPECT_EQ(back.DigitShift, -2);
    EXPECT_EQ(back.Unit, U("ｔ"));
    EXPECT_EQ(back.Active, 1);
    EXPECT_EQ(back.Factor, 1000);
    EXPECT_EQ(back.ConvKind, 2);
    EXPECT_EQ(back.ConvDigits, 1);
    EXPECT_EQ(back.Lower, r.Lower);
    EXPECT_EQ(back.Upper, r.Upper);
    EXPECT_EQ(back.CaseKind, r.CaseKind);
    EXPECT_EQ(back.CaseDigits, r.CaseDigits);
    EXPECT_EQ(back.AllKind, 4);
    EXPECT_EQ(back.AllDigits, -1);

    TTrCnvMarume blank;
    text.clear();
    WriteTrCnvMarume(blank, text);
    TXMLTag doc;
    doc.SetTagText(text);
    // Three case rows plus the AL row are written even when no bounds are set.
    EXPECT_EQ(doc.CountNodes(doc.FindRoot(), QStringLiteral("%case")), 4);
    TTrCnvMarume again;
    ReadTrCnvMarume(again, text);
    EXPECT_EQ(again.HasAll, 1);
    EXPECT_EQ(again.Lower, blank.Lower);
    EXPECT_EQ(again.CaseDigits, blank.CaseDigits);

    // Writing again replaces the rows; a block without "%sbln" gives the defaults.
    WriteTrCnvMarume(blank, text);
    doc.SetTagText(text);
    // Still 4: had the second write appended its rows, there would be 8.
    EXPECT_EQ(doc.CountNodes(doc.FindRoot(), QStringLiteral("%case")), 4);
    TLsCnvMarume plain;
    ReadLsCnvMarume(plain, text);
    EXPECT_EQ(plain.FollowTree, 0);
    EXPECT_EQ(plain.DigitShift, 1);
}

TEST(CnvMarume, CaseRowsChooseTheRoundingByValue)
{
    TTrCnvMarume r;
    // Row 1 covers 10 up to but not including 100, and row 2 covers 100 and above. Row 3 has no
    // bounds and matches nothing, so 9.99 takes the AL rule with 3 digits, not row 3 with 1. The
    // stored kind indexes 1, 2, 0, 0 are read as 2, 3, 1, 1.
    ReadTrCnvMarume(r, QStringLiteral("%case=10,100\r\n%amcal=1\r\n%aketa=2\r\n/%case\r\n"
                                      "%case=100\r\n%amcal=2\r\n%aketa=0\r\n/%case\r\n"
                                      "%case=\r\n%amcal=0\r\n%aketa=1\r\n/%case\r\n"
                                      "%case=AL\r\n%amcal=0\r\n%aketa=3\r\n/%case\r\n"));
    struct C
    {
        Extended value;
        uint8_t kind;
        int32_t digits;
        int absRow;
    } cases[] = {
        {10, 2, 2, 1},   {99.9L, 2, 2, 1},  {100, 3, 0, 2},
        {1e6L, 3, 0, 2}, {9.99L, 1, 3, -1}, {-50, 1, 3, 1},
    };
    for (const C &c : cases) {
        uint8_t kind = 0;
        int32_t digits = 0;
        // The two lookups treat the sign differently. For -50 GetTrCnvRule finds no row and gives
        // the AL rule, while FindCnvCase goes by the absolute value 50 and returns row 1. Rows
        // count from 1, and -1 means none matched.
        GetTrCnvRule(r, c.value, kind, digits);
        EXPECT_EQ(kind, c.kind) << double(c.value);
        EXPECT_EQ(digits, c.digits) << double(c.value);
        EXPECT_EQ(FindCnvCase(r, c.value), c.absRow) << double(c.value);
    }
}

TEST(CnvMarume, ConversionIntoTheRuleUnit)
{
    TTrCnvMarume r;
    r.Active = 1;
    r.Unit = U("t");
    r.Factor = 1000;
    r.ConvKind = 1;
    r.ConvDigits = 1;
    struct C
    {
        const char *what;
        const char *unit;
        uint8_t convert;
        Extended value;
        const char *unitAfter;
        const char *text;
    } cases[] = {
        {"m3 converted to t, then the AL rounding", "m3", 1, 12345, "t", "12.300"},
        {"already in t", "t", 1, 12345, "t", "12345.000"},
        {"full-width unit folded", "ｔ", 1, 12345, "ｔ", "12345.000"},
        {"conversion not asked", "m3", 0, 12345, "m3", "12345.000"},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.what);
        // The unit is passed in and changed by the call, so each case needs its own copy. It
        // becomes the rule's unit only when a conversion takes place; a full-width spelling that
        // already matches is kept as written.
        QString unit = U(c.unit);
        uint8_t kind = 0;
        int32_t digits = 0;
        QString text;
        // For the first case 12345 / 1000 = 12.345, which the conversion rounding cuts to one
        // decimal, 12.3. The default AL rule then formats it with three decimals, "12.300". The
        // other cases skip the division and get the AL rule alone.
        FormatTrCnvValue(r, unit, kind, text, c.convert, digits, c.value);
        EXPECT_EQ(unit, U(c.unitAfter));
        EXPECT_EQ(text, U(c.text));
    }
    // With 0 as third argument the value goes into the rule unit and is rounded, 12345 to 12.3;
    // with 1 it goes back, 1.5 to 1500. The rounding is not undone on the way back: 12.3 reverts
    // to 12300, not 12345.
    EXPECT_EQ(ConvertTrCnvValue(r, U("m3"), 0, 0, 12345), 12.3L);
    EXPECT_EQ(ConvertTrCnvValue(r, U("m3"), 1, 0, 1.5L), 1500);
    EXPECT_EQ(ConvertTrCnvValue(r, U("t"), 0, 0, 12345), 12345);
    EXPECT_EQ(RevertTrCnvValue(r, U("m3"), 1, 0, 12.3L), 12300);

    // A case row applies to the converted value.
    r.Lower[0] = U("10");
    r.Upper[0] = U("100");
    r.CaseKind[0] = 2;
    r.CaseDigits[0] = 2;
    QString unit = U("m3");
    uint8_t kind = 0;
    int32_t digits = 0;
    QString text;
    // The row from 10 to 100 is tested against 12.3, not 12345, which would have fallen through to
    // the AL rule and shown three decimals. The chosen row's kind is handed back as well.
    FormatTrCnvValue(r, unit, kind, text, 1, digits, 12345);
    EXPECT_EQ(text, U("12.30"));
    EXPECT_EQ(kind, 2);

    // A lump-sum rule: 1 when there is a quantity.
    TTrCnvMarume lump;
    lump.Active = 1;
    lump.Unit = U("式");
    lump.Factor = 1;
    unit = U("m");
    // A quantity of 37 m becomes a lump of 1, shown without decimals although the default AL rule
    // has three digits.
    FormatTrCnvValue(lump, unit, kind, text, 1, digits, 37);
    EXPECT_EQ(text, U("1"));
    EXPECT_EQ(ConvertTrCnvValue(lump, U("m"), 0, 0, 37), 1);
    // Going back from a lump, the fourth argument supplies the quantity that the 1 stands for: 5
    // gives 5. If it is 0 the lump value itself is returned, and a lump value of 0 stays 0.
    EXPECT_EQ(ConvertTrCnvValue(lump, U("m"), 1, 5, 1), 5);
    EXPECT_EQ(ConvertTrCnvValue(lump, U("m"), 1, 0, 1), 1);
    EXPECT_EQ(ConvertTrCnvValue(lump, U("m"), 1, 5, 0), 0);
}

TEST(CnvMarume, FactorZeroConvertsNothing)
{
    TTrCnvMarume r;
    ReadTrCnvMarume(r, QStringLiteral("%unt=t,1\r\n%base=0\r\n"));
    // Stops here if the reader replaced the zero, since the checks below would then run an
    // ordinary conversion.
    ASSERT_EQ(r.Factor, 0);
    QString unit = U("m3");
    uint8_t kind = 0;
    int32_t digits = 0;
    QString text;
    // A zero factor switches conversion off instead of dividing: unit and value stay as they are,
    // and only the AL rounding shapes the text.
    FormatTrCnvValue(r, unit, kind, text, 1, digits, 12.5L);
    EXPECT_EQ(unit, U("m3"));
    EXPECT_EQ(text, U("12.500"));
    EXPECT_EQ(ConvertTrCnvValue(r, U("m3"), 0, 0, 12.5L), 12.5L);
    EXPECT_EQ(ConvertTrCnvValue(r, U("m3"), 1, 0, 12.5L), 12.5L);
    EXPECT_EQ(RevertTrCnvValue(r, U("m3"), 1, 0, 12.5L), 12.5L);
}

TEST(CnvMarume, QuantityTexts)
{
    struct C
    {
        const char *text;
        int32_t digits;
        uint8_t lump;
        const char *unit;
        const char *out;
    } cases[] = {
        {"2.5", 2, 1, "式", "1    "},     {"2.5", 2, 0, "式", ""}, {"0", 2, 1, "一式", "0    "},
        {"12.345", 2, 0, "m3", "12.35 "}, {"", 2, 1, "m3", ""},    {"abc", 1, 0, "m", "0.0  "},
    };
    for (const C &c : cases) {
        // Filled beforehand so that the cases expecting an empty text prove the output is cleared
        // and not just left alone.
        QString out = QStringLiteral("stale");
        // The part after the integer digits is padded to four characters, point included: "12.35 "
        // has one blank, "0.0  " two and "1    " four. A lump unit gives 1 for a non-zero quantity
        // if the lump flag is set, and an empty text if it is not. Text that is no number counts
        // as 0, but an empty text stays empty.
        FormatQuantityText(U(c.text), 1, c.digits, out, c.lump, U(c.unit));
        EXPECT_EQ(out, U(c.out)) << c.text << " " << c.unit;
    }
    QString out;
    // An answer that is not a number passes through untouched, without rounding or padding.
    FormatAnswerText(QStringLiteral("RL"), 1, 2, out);
    EXPECT_EQ(out, QStringLiteral("RL"));
    FormatAnswerText(QStringLiteral("3.14159"), 2, 2, out);
    EXPECT_EQ(out, QStringLiteral("3.14 "));
    // Decimals are cut after the fourth, not rounded, which would give .5679. A negative value
    // that is cut to nothing loses its sign too.
    FormatGroupedValue(QStringLiteral("1234.56789"), out);
    EXPECT_EQ(out, QStringLiteral("1,234.5678"));
    FormatGroupedValue(QStringLiteral("1234"), out);
    EXPECT_EQ(out, QStringLiteral("1,234"));
    FormatGroupedValue(QStringLiteral("-0.00001"), out);
    EXPECT_EQ(out, QStringLiteral("0"));
}

TEST(CnvMarume, DigitShiftAndMerging)
{
    // Columns are digits, shift and result. Sums are held between -3 and 3, so 3 + 1 stays 3,
    // while the special value -900 ignores the shift.
    const int32_t cases[][3] = {{2, 1, 3}, {3, 1, 3}, {-3, -1, -3}, {-900, 1, -900}, {0, -2, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(AdaptDigits(c[0], c[1]), c[2]) << c[0] << "+" << c[1];

    TTrCnvMarume tree;
    tree.Active = 1;
    tree.Unit = U("t");
    tree.ConvDigits = 2;
    tree.CaseDigits = {1, 2, 3};
    tree.AllDigits = 0;
    TLsCnvMarume sheet;
    sheet.DigitShift = 1;
    TLsCnvMarume merged;
    MergeLsCnvMarume(sheet, tree, 0, merged);
    EXPECT_EQ(merged.Active, 0); // the sheet does not follow the tree
    sheet.FollowTree = 1;
    MergeLsCnvMarume(sheet, tree, 0, merged);
    EXPECT_EQ(merged.Unit, U("t"));
    EXPECT_EQ(merged.ConvDigits, 2);
    // The sheet's shift of 1 is added to the case digits {1, 2, 3} and the last is capped at 3. AL
    // goes from 0 to 1, but the conversion digits stay at the tree's 2.
    EXPECT_EQ(merged.CaseDigits, (std::array<int32_t, 3>{2, 3, 3}));
    EXPECT_EQ(merged.AllDigits, 1);
    EXPECT_EQ(merged.FollowTree, 1);

    TMarume trM, shM, out;
    ClearMarume(trM);
    ClearMarume(shM);
    trM.S = {0, {}, 3, 2};
    shM.G = {0, {}, 1, 0};
    // When the sheet follows the tree, G is taken from the tree's S, with the shift applied to its
    // digits: 2 + 1 = 3. Otherwise the sheet's own G is used, unless the last argument is 1, which
    // picks the tree regardless.
    MergeMarumeS(sheet, trM, shM, out, 0);
    EXPECT_EQ(out.G.Kind, 3);
    EXPECT_EQ(out.G.Digits, 3);
    sheet.FollowTree = 0;
    MergeMarumeS(sheet, trM, shM, out, 0);
    EXPECT_EQ(out.G.Kind, 1);
    MergeMarumeS(sheet, trM, shM, out, 1);
    EXPECT_EQ(out.G.Kind, 3);
}

TEST(CnvMarume, ToleranceChoosesBetweenTwoValues)
{
    // The settings are global and restored on the last line. The checks in between are EXPECT,
    // because a failing ASSERT would return early and leave the changed settings to later tests.
    const TZQRegistry saved = GlobalSettings;
    TTrCnvMarume r;
    r.AllKind = 1;
    r.AllDigits = 1;
    TMarume m;
    ClearMarume(m);
    struct C
    {
        int style;
        bool on;
        Extended a, b, c;
        Extended chosen;
    } cases[] = {
        {0, true, 10.04L, 10.0L, 0, 10.04L},     {0, true, 10.04L, 10.2L, 0, 10.2L},
        {0, false, 10.04L, 10.0L, 0, 10.0L},     {0, true, 10.04L, 10.14L, 0, 10.14L},
        {0, true, 10.04L, 10.09L, 0, 10.09L},    {0, true, 10.04L, 10.049L, 0, 10.04L},
        {1, true, 10.04L, 10.0L, 10.0L, 10.04L}, {1, true, 10.04L, 10.0L, 11.0L, 10.0L},
        {2, true, 10.04L, 10.0L, 0, 10.04L},
    };
    for (const C &c : cases) {
        GlobalSettings.BasicSumStyle_08000 = c.style;
        GlobalSettings.BasicSumMPlanNumCal = c.on;
        // In style 0 with the switch on, the first value is kept when the second is close: against
        // 10.04, both 10.0 and 10.049 keep it, while 10.09 is already too far and wins. With the
        // switch off the second value wins. In style 1 the third value decides: 10.0 keeps the
        // first, 11.0 gives the second.
        EXPECT_EQ(ChooseTrCnvValue(r, m, U("m3"), c.a, c.b, c.c), c.chosen)
            << c.style << " " << double(c.a) << " " << double(c.b);
    }
    // The sheet's variant takes the roles the other way round.
    GlobalSettings.BasicSumStyle_08000 = 0;
    GlobalSettings.BasicSumMPlanNumCal = true;
    TLsCnvMarume ls;
    ls.AllKind = 1;
    ls.AllDigits = 1;
    // Here closeness selects the second value, 10.0, and a larger gap selects the first, 10.2.
    EXPECT_EQ(ChooseLsCnvValue(ls, m, U("m3"), 10.04L, 10.0L), 10.0L);
    EXPECT_EQ(ChooseLsCnvValue(ls, m, U("m3"), 10.2L, 10.0L), 10.2L);
    GlobalSettings = saved;
}

namespace {

// Every kind/digits pair of a rule and its conversion: Conv Case1-3 All, then A S U G C E1-E4.
QStringList Pairs(const TMarume &m, const TCnvMarume &c)
{
    QStringList out;
    const auto add = [&](int kind, int32_t digits) {
        out << QStringLiteral("%1/%2").arg(kind).arg(digits);
    };
    add(c.ConvKind, c.ConvDigits);
    for (size_t i = 0; i < 3; ++i)
        add(c.CaseKind[i], c.CaseDigits[i]);
    add(c.AllKind, c.AllDigits);
    for (const TMarumeItem *t : {&m.A, &m.S, &m.U, &m.G, &m.C, &m.E[0], &m.E[1], &m.E[2], &m.E[3]})
        add(t->Kind, t->Digits);
    return out;
}

} // namespace

// Editing several records at once: what they share is kept and the rest shows as unchanged;
// what the editor then sets goes into each record, the unchanged parts leave it as it was. The
// second rounding U is no part of either.
TEST(Marume, SeveralRecordsShareTheirCommonPairsAndTakeOnlyWhatIsSet)
{
    const TMarume first = Sample();
    TCnvMarume firstCnv;
    TMarume second = first;
    TCnvMarume secondCnv = firstCnv;
    // The second record differs from the first in one half of a pair at a time, kind or digits, so
    // that the halves are seen to be handled separately. U differs in both.
    second.S.Kind = 2;
    second.U = {0, {}, 1, 0};
    second.E[2].Digits = 5;
    secondCnv.CaseKind[1] = 3;
    secondCnv.AllDigits = -1;

    TMarume shared = first;
    TCnvMarume sharedCnv = firstCnv;
    // The first record's copy is narrowed in place. Where kinds differ the kind becomes 0, and
    // where digits differ they become -900, each without touching the other half: S turns from
    // 3/-1 into 0/-1. U keeps the first record's 4/2.
    KeepCommonRounding(shared, sharedCnv, second, secondCnv);
    EXPECT_EQ(Pairs(shared, sharedCnv),
              (QStringList{"1/3", "1/3", "0/3", "1/3", "1/-900", "2/1", "0/-1", "4/2", "5/-902",
                           "6/0", "1/0", "2/1", "3/-900", "4/3"}));

    // The editor sets the S kind and the E3 digits; everything else stays unchanged.
    TMarume set;
    TCnvMarume setCnv;
    // Kind 0 and kDigitsUnchanged mark a half as not set. Each target has to be filled with them,
    // because any other value left in the record would be taken as an edit.
    for (TMarumeItem *t :
         {&set.A, &set.S, &set.U, &set.G, &set.C, &set.E[0], &set.E[1], &set.E[2], &set.E[3]})
        *t = {0, {}, 0, kDigitsUnchanged};
    setCnv.ConvKind = setCnv.AllKind = 0;
    setCnv.ConvDigits = setCnv.AllDigits = kDigitsUnchanged;
    setCnv.CaseKind.fill(0);
    setCnv.CaseDigits.fill(kDigitsUnchanged);
    set.S.Kind = 5;
    set.E[2].Digits = -2;
    // Set to a real pair to show that U is skipped: the second record still has 1/0 afterwards.
    set.U = {0, {}, 6, 6};
    // Only the halves that were set go in: S changes from 2/-1 to 5/-1 and E3 from 3/5 to 3/-2.
    // The second record's own conversion values, 3/3 for case 2 and 1/-1 for AL, are left alone.
    TakeSetRounding(second, secondCnv, set, setCnv);
    EXPECT_EQ(Pairs(second, secondCnv),
              (QStringList{"1/3", "1/3", "3/3", "1/3", "1/-1", "2/1", "5/-1", "1/0", "5/-902",
                           "6/0", "1/0", "2/1", "3/-2", "4/3"}));
}
