// The formulas a standard table writes as values are entered, the sums of its subtotal rows,
// the unit-mass look-ups, the station-range length and the mass events.
#include "CalXTable.h"
#include "ZqTest.h"

#include "foundation/LibNumber.h"
#include "sheetgrid/Sheet.h"
#include "tablesheets/SteelMst.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::TTable;
using namespace Qt::StringLiterals;

namespace {

// The tests enter values into a standard table through a fixture and compare the formula text left
// in a cell (Entry) with the value it displays (Shown), which this helper turns into a number.
// Editing a cell makes the formulas object write or remove the formulas that depend on it, and
// RecalcAll then evaluates them. Subtotal rows are inserted among the data and sum the rows above
// them, or the rows that match their own cells. Unit-mass lists, roundings and user answers are
// handed to the formulas object as pointers and callbacks, so they must stay alive while it is
// used.
double Number(const QString &text)
{
    return double(StrToFloatSafe(text));
}

TEST(CalXFormulas, AverageSectionTableComputesAveragesVolumesSubtotalAndTotal)
{
    TTable t(0x441000);
    const QStringList stations{u"No.0"_s, u"No.1"_s, u"No.2"_s, u"No.3"_s, u"No.4"_s, u"No.5"_s};
    const QStringList sections{u"10.0"_s, u"12.5"_s, u"15.0"_s, u"9.6"_s, u"11.2"_s, u"8.4"_s};
    // The first station has no distance, so its volume must come out as 0.
    for (int i = 0; i < stations.size(); ++i)
        t.EditRow({stations[i], i == 0 ? QString() : u"20"_s, sections[i]});
    const int first = t.W().FirstDataRow();
    // Six data rows end at first + 5, so the subtotal lands right below them.
    t.InsertSubtotal(first + 6);
    t.W().RecalcAll();
    // Averages and volumes as computed by hand (Python's decimal gives the same).
    const double averages[] = {5, 11.25, 13.75, 12.3, 10.4, 9.8};
    const double volumes[] = {0, 225, 275, 246, 208, 196};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(Number(t.Shown(4, first + i)), averages[i]) << i;
        EXPECT_DOUBLE_EQ(Number(t.Shown(5, first + i)), volumes[i]) << i;
    }
    const int sub = first + 6;
    EXPECT_EQ(t.Shown(1, sub), u"小    計");
    EXPECT_EQ(t.Entry(5, sub), u"=E3+E4+E5+E6+E7+E8");
    EXPECT_DOUBLE_EQ(Number(t.Shown(5, sub)), 1150);
    // Distances are summed as well, 5 × 20 = 100, but averages are not, so their cell stays empty.
    EXPECT_DOUBLE_EQ(Number(t.Shown(2, sub)), 100);
    EXPECT_TRUE(t.Entry(4, sub).isEmpty());
    // The foot total leaves the subtotal row out.
    const TCalXRoles &roles = t.table.Roles;
    // Counting the subtotal too would give 2300 here.
    EXPECT_DOUBLE_EQ(Number(t.pair.Foot->GetCell(5, roles.RowTotCur, 2)->DisplayText(0)), 1150);
    EXPECT_DOUBLE_EQ(Number(t.pair.Foot->GetCell(2, roles.RowTotCur, 2)->DisplayText(0)), 100);
}

TEST(CalXFormulas, HeronAreaIsTheSquareRootOfTheHalfPerimeterProduct)
{
    // Areas from Python's decimal, as the sheet shows them at three decimals.
    const struct
    {
        // Three sides and the area. For 3, 4, 5 the half perimeter is 6, and 6 × 3 × 2 × 1 = 36
        // has the root 6.
        QString a, b, c, area;
    } cases[] = {
        {u"3"_s, u"4"_s, u"5"_s, u"6.000"_s},
        {u"5.2"_s, u"7.1"_s, u"9.3"_s, u"18.321"_s},
        {u"12.35"_s, u"8.4"_s, u"15.02"_s, u"51.866"_s},
    };
    TTable t(0x45B000);
    for (const auto &c : cases) {
        const int row = t.EditRow({u"図1"_s, c.a, c.b, c.c});
        t.W().RecalcAll();
        EXPECT_EQ(t.Shown(5, row), c.area) << c.a.toStdString();
    }
    // A side emptied again takes the area away.
    const int row = t.W().FirstDataRow();
    // The formula needs all three sides, so clearing one removes the formula itself and not just
    // its value.
    t.Edit(3, row, QString());
    EXPECT_TRUE(t.Entry(5, row).isEmpty());
}

TEST(CalXFormulas, EachFamilyWritesItsFormulaText)
{
    // A cell to type into. Its row counts from the first data row, while the expected formulas
    // name sheet rows, which start at 2 or 3 depending on the table.
    struct TTyped
    {
        int Col, Row;
        QString Text;
    };
    const struct
    {
        int Kind;
        std::vector<TTyped> Typed;
        int Col, Row;
        QString Formula;
    } cases[] = {
        // Average section: the first section halved, then the mean of two, times the distance.
        {0x441000, {{3, 0, u"10"_s}}, 4, 0, u"=(C3)/2"_s},
        {0x441000, {{3, 0, u"10"_s}}, 5, 0, u"=B3*D3"_s},
        {0x441000, {{3, 0, u"10"_s}, {3, 1, u"12"_s}}, 4, 1, u"=(C3+C4)/2"_s},
        {0x441500, {{6, 1, u"3"_s}}, 7, 1, u"=(F3+F4)/2"_s},
        {0x441500, {{6, 1, u"3"_s}}, 8, 1, u"=B4*G4"_s},
        {0x441300, {{4, 1, u"3"_s}}, 5, 1, u"=(D3+D4)/2"_s},
        {0x441300, {{4, 1, u"3"_s}}, 6, 1, u"=IF(ISBLANK(C4),B4*E4,C4*E4)"_s},
        // Average distance: the mean of the distances before and after the station.
        {0x442000, {{1, 0, u"No.0"_s}}, 3, 0, u"=(B3+B4)/2"_s},
        {0x442000, {{4, 0, u"8"_s}}, 5, 0, u"=C3*D3"_s},
        {0x442300,
         {{1, 0, u"No.0"_s}},
         4,
         0,
         u"=(IF(ISBLANK(C3),B3,C3)+IF(ISBLANK(C4),B4,C4))/2"_s},
        {0x442300, {{5, 0, u"8"_s}}, 6, 0, u"=D3*E3"_s},
        // Planimeter and Heron.
        {0x456000, {{2, 0, u"3"_s}}, 5, 0, u"=(B2+C2+D2)/COUNTA(B2,C2,D2)"_s},
        {0x45B000,
         {{2, 0, u"3"_s}, {3, 0, u"4"_s}, {4, 0, u"5"_s}},
         5,
         0,
         u"=SQRT(((B2+C2+D2)/2)*(((B2+C2+D2)/2)-B2)*(((B2+C2+D2)/2)-C2)*(((B2+C2+D2)/2)-D2))"_s},
        // Rebar and steel: length in mm times unit mass, times the count.
        {0x481000, {{5, 0, u"0.995"_s}}, 6, 0, u"=C2*E2/1000"_s},
        {0x481000, {{5, 0, u"0.995"_s}}, 7, 0, u"=D2*F2"_s},
        {0x471000, {{7, 0, u"17.2"_s}}, 8, 0, u"=E3*G3/1000"_s},
        {0x471000, {{7, 0, u"17.2"_s}}, 9, 0, u"=F3*H3"_s},
    };
    for (const auto &c : cases) {
        // Each case gets a table of its own, so no formula is left over from the case before.
        TTable t(c.Kind);
        const int first = t.W().FirstDataRow();
        // Both rows exist before anything is typed, because some formulas reach into the row
        // below, such as (B3+B4)/2 for the average distance.
        for (int i = 0; i < 2; ++i)
            t.NewRow();
        for (const TTyped &typed : c.Typed)
            t.Edit(typed.Col, first + typed.Row, typed.Text);
        // The kind is printed in hexadecimal, as the cases write it.
        EXPECT_EQ(t.Entry(c.Col, first + c.Row), c.Formula) << std::hex << c.Kind;
    }
}

TEST(CalXFormulas, SubtotalSumsTheRowsSinceThePreviousOne)
{
    TTable t(0x461000);
    for (const char16_t *value : {u"3", u"4", u"5"})
        t.EditRow({u"A"_s, QString::fromUtf16(value)});
    const int first = t.W().FirstDataRow();
    // Each insertion moves the rows below it, so the positions count the subtotals already there.
    // The one at the very top comes last and therefore does not shift the others.
    t.InsertSubtotal(first + 2);
    t.InsertSubtotal(first + 4);
    t.InsertSubtotal(first + 5);
    t.InsertSubtotal(first);
    // Rows now: subtotal, 3, 4, subtotal, 5, subtotal, subtotal.
    const QStringList expected{u"=0"_s, u"3"_s, u"4"_s, u"=B3+B4"_s, u"5"_s, u"=B6"_s, u"=0"_s};
    QStringList entries;
    for (int r = first; r < first + 7; ++r)
        entries << t.Entry(2, r);
    EXPECT_EQ(entries, expected);
    EXPECT_DOUBLE_EQ(Number(t.Shown(2, first + 3)), 7);
    // 3 + 4 + 5, without any subtotal.
    EXPECT_DOUBLE_EQ(Number(t.pair.Foot->GetCell(2, t.table.Roles.RowTotCur, 2)->DisplayText(0)),
                     12);

    // A deleted row leaves the sums, as the delete command rewrites them.
    t.formulas->ClearRowFormulas();
    t.W().DeleteRow(first + 1, true);
    t.formulas->UpdateChangedRows(false);
    t.W().RecalcAll();
    EXPECT_EQ(t.Entry(2, first + 2), u"=B3");
    EXPECT_DOUBLE_EQ(Number(t.Shown(2, first + 2)), 4);
    // A row inserted into a group is summed with it once something is typed.
    t.W().InsertRow(first + 2, false);
    t.formulas->UpdateChangedRows(false);
    t.Edit(2, first + 2, u"6"_s);
    t.W().RecalcAll();
    EXPECT_EQ(t.Entry(2, first + 3), u"=B3+B4");
    EXPECT_DOUBLE_EQ(Number(t.Shown(2, first + 3)), 10);
}

TEST(CalXFormulas, RebarSubtotalSumsTheRangeOfNames)
{
    const struct
    {
        QString Text;
        int Width;
        // The digits are filled with zeros to the width, and only the last ones are kept when
        // there are more, so D100 at width 2 becomes D00. Padded this way, D06 sorts before D10 as
        // text.
        QString Padded;
    } pads[] = {{u"D6"_s, 2, u"D06"_s},
                {u"D13"_s, 2, u"D13"_s},
                {u"D6"_s, 3, u"D006"_s},
                {u"D100"_s, 2, u"D00"_s},
                {u"9"_s, 2, u"09"_s}};
    for (const auto &p : pads)
        EXPECT_EQ(PadDigits(p.Text, p.Width), p.Padded) << p.Text.toStdString();

    TTable t(0x481000);
    TKKLst masters;
    // name + 1 skips the letter, so D10 also gets the number 10.
    for (const char16_t *name : {u"D10", u"D13", u"D16", u"D19", u"D6"})
        masters.Add(std::make_unique<TKKObj>(TKKObj{u"SE"_s, QString::fromUtf16(name), u"1.5"_s,
                                                    StrToFloatSafe(QString::fromUtf16(name + 1))}));
    masters.SortByKey();
    // Only the address is handed over, so the list has to live as long as rows are edited. It is
    // sorted by then.
    t.formulas->RebarMasters = &masters;
    // The unit mass is left out of the typed values, so it has to come from the list. D6 stands
    // last, outside the range summed below.
    for (const char16_t *name : {u"D10", u"D13", u"D16", u"D19", u"D6"})
        t.EditRow({u"F1"_s, QString::fromUtf16(name), u"1000"_s, u"2"_s});
    const int first = t.W().FirstDataRow();
    // The unit mass comes from the master and the masses follow.
    EXPECT_EQ(t.Entry(5, first), u"1.5");
    EXPECT_EQ(t.Entry(7, first), u"=D2*F2");
    t.InsertSubtotal(first + 5);
    // A range in the name cell picks the rows by name. Each of the three bars weighs 1000 × 1.5 /
    // 1000 × 2 = 3, together 9.
    t.Edit(2, first + 5, u"D10～D16"_s);
    EXPECT_EQ(t.Entry(7, first + 5), u"=G2+G3+G4");
    t.W().RecalcAll();
    EXPECT_DOUBLE_EQ(Number(t.Shown(7, first + 5)), 9);
    // One name sums its own rows only.
    t.Edit(2, first + 5, u"D6"_s);
    EXPECT_EQ(t.Entry(7, first + 5), u"=G6");
}

TEST(CalXFormulas, SteelSubtotalSumsRowsOfEqualSignMaterialAndSection)
{
    TTable t(0x471000);
    TZZLst masters;
    masters.Add(std::make_unique<TZZObj>(
        TZZObj{u"H"_s, u"100"_s, u"100"_s, u"6"_s, u"17.2"_s, 100, 100, 6}));
    masters.SortByKey();
    t.formulas->SteelMasters = &masters;
    // Rows 1 and 4 agree in sign, material and section text. Row 2 differs in material, and row 3
    // writes its section with another multiplication sign.
    const QStringList rows[] = {
        {u"桁"_s, u"H"_s, u"SS400"_s, u"100x100x6"_s, u"1000"_s, u"1"_s},
        {u"桁"_s, u"H"_s, u"SM490"_s, u"100x100x6"_s, u"1000"_s, u"1"_s},
        {u"桁"_s, u"H"_s, u"SS400"_s, u"100×100×6"_s, u"2000"_s, u"1"_s},
        {u"桁"_s, u"H"_s, u"SS400"_s, u"100x100x6"_s, u"500"_s, u"2"_s},
    };
    for (const QStringList &row : rows)
        t.EditRow(row);
    const int first = t.W().FirstDataRow();
    EXPECT_EQ(t.Entry(7, first), u"17.2");
    EXPECT_EQ(t.Entry(7, first + 2), u"17.2"); // "×" splits as "x" does
    t.InsertSubtotal(first + 4);
    // The subtotal row gets sign, material and section from the first row; these three cells
    // select what it sums.
    for (int c = 2; c <= 4; ++c)
        t.Edit(c, first + 4, rows[0][c - 1]);
    // The third row found its unit mass but is not summed, since its section text is not the same.
    // The other two give 17.2 + 17.2 = 34.4.
    EXPECT_EQ(t.Entry(9, first + 4), u"=I3+I6");
    t.W().RecalcAll();
    EXPECT_DOUBLE_EQ(Number(t.Shown(9, first + 4)), 34.4);
}

TEST(CalXFormulas, StationRangeGivesTheLengthOfAQuantityStatement)
{
    // With 20 between stations, No.1+5.0 lies at 25 and No.3+10.0 at 70, which makes 45. No value
    // is given for a range that runs backwards, for a single station or for two different symbols.
    const struct
    {
        QString Station;
        std::optional<QString> Length;
    } cases[] = {
        {u"No.1+5.0～No.3+10.0"_s, u"45"_s}, {u"No.1～No.3"_s, u"40"_s},
        {u"No.1+5.0～3+10.0"_s, u"45"_s}, // a bare to-part takes the from-part's symbol
        {u"No.1+5.0〜No.3+10.0"_s, u"45"_s}, {u"ＮＯ.２～ＮＯ.２+３.５"_s, u"3.5"_s},
        {u"No.1～K.3"_s, std::nullopt}, // parts of other symbols
        {u"No.3～No.1"_s, std::nullopt},     {u"No.3"_s, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StationRangeLength(c.Station, 20), c.Length) << c.Station.toStdString();

    TTable t(0x461000);
    QString unit = u"ｍ"_s;
    // The unit is captured by reference, so the change to m3 further down reaches the formulas
    // object. The full-width ｍ is taken as metres.
    t.formulas->Unit = [&] { return unit; };
    int asked = 0;
    bool answer = false;
    // Counts the question, then returns the answer currently set.
    t.formulas->AskReplaceLength = [&] { return ++asked, answer; };
    // The quantity is still empty here, so the length is filled in without asking; the count of 1
    // below depends on that.
    const int row = t.EditRow({u"No.1+5.0～No.3+10.0"_s});
    t.formulas->CurrentRow = [row] { return row; };
    EXPECT_EQ(t.Entry(2, row), u"45");
    // A quantity that differs is replaced only on yes.
    t.Edit(2, row, u"44"_s);
    // Typing the same range again starts the length check anew. 44 differs from 45, so the
    // question is asked, and the answer no keeps 44.
    t.Edit(1, row, u"No.1+5.0～No.3+10.0"_s);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.Entry(2, row), u"44");
    answer = true;
    t.Edit(1, row, u"No.1+5.0～No.3+10.0"_s);
    EXPECT_EQ(t.Entry(2, row), u"45");
    // Another unit leaves the quantity as entered.
    unit = u"m3"_s;
    // The range would give 40, but the unit is no longer a length.
    const int other = t.EditRow({u"No.1～No.3"_s});
    EXPECT_TRUE(t.Entry(2, other).isEmpty());
}

TEST(CalXFormulas, MemoInputWritesAndRemovesNoFormula)
{
    TTable t(0x441000);
    const int row = t.EditRow({u"No.0"_s, QString(), u"10"_s});
    const QString average = t.Entry(4, row);
    // Without a formula to begin with, the comparison at the end would prove nothing.
    ASSERT_FALSE(average.isEmpty());
    // In memo mode, clearing the row, reporting an edit and entering a new row must all leave the
    // formulas alone: the old average stays, and the new row gets none.
    t.W().MemoMode = 1;
    t.formulas->ClearEmptyRow(row, true);
    t.formulas->CellEdited(3, row);
    const int memoRow = t.EditRow({u"No.1"_s, u"20"_s, u"12"_s});
    t.W().MemoMode = 0;
    EXPECT_EQ(t.Entry(4, row), average);
    EXPECT_TRUE(t.Entry(4, memoRow).isEmpty());
    EXPECT_TRUE(t.Entry(5, memoRow).isEmpty());
}

TEST(CalXFormulas, MassEventsRoundTheProductOnScreenAndInBooks)
{
    // Shown values keep the decimal alignment of three places.
    TTable t(0x481000, 1);
    const int row = t.EditRow({u"F1"_s, u"D13"_s, u"1234"_s, u"3"_s, u"0.995"_s});
    t.W().RecalcAll();
    // 1234 × 0.995 / 1000 is about 1.228, times 3 about 3.68. Rounding down to one decimal gives
    // 3.6; rounding up in units of five gives 5. Kind 0 adds no rounding function to the book's
    // formula.
    const struct
    {
        uint8_t Kind;
        int32_t Digits;
        // The trailing blanks belong to the expected text: they fill the places of missing
        // decimals, and that of the point as well for a whole number.
        QString Shown, Formula;
    } cases[] = {
        {1, 2, u"3.68 "_s, u"ROUND(D4*F5,2)"_s},
        {2, 1, u"3.6  "_s, u"ROUNDDOWN(D4*F5,1)"_s},
        {6, 0, u"5    "_s, u"ROUNDUP((D4*F5)/5,0)*5"_s},
        {0, 2, u"3.68 "_s, u"D4*F5"_s},
    };
    for (const auto &c : cases) {
        const TMarumeItem rounding{1, QString(), c.Kind, c.Digits};
        t.formulas->MassMarume = &rounding;
        EXPECT_EQ(t.formulas->MassValue(7, row), c.Shown) << int(c.Kind);
        // The 5 is the output row. In this table the count is read from the line above it, D4, and
        // the mass from the row itself, F5.
        EXPECT_EQ(t.formulas->MassFormulaText(7, 5), c.Formula) << int(c.Kind);
    }
    EXPECT_EQ(t.W().GetColRecord(7, 0)->DefCell->MemoInput, CellCode::MiBelow);
    // Column 6 holds the mass of one piece, which gets no such formula.
    EXPECT_FALSE(t.formulas->MassFormulaText(6, 5));
    // With the values of this issue on the upper line both come from the output row.
    TTable upper(0x481000, 0);
    const TMarumeItem rounding{1, QString(), 1, 2};
    upper.formulas->MassMarume = &rounding;
    EXPECT_EQ(upper.formulas->MassFormulaText(7, 5), u"ROUND(D5*F5,2)");
    // A count shown with an exponent is the number it shows.
    const int large = t.EditRow({u"F2"_s, u"D13"_s, u"1000"_s, u"1e20"_s, u"2"_s});
    t.W().RecalcAll();
    const TMarumeItem whole{1, QString(), 1, 0};
    t.formulas->MassMarume = &whole;
    EXPECT_EQ(t.Shown(4, large).trimmed(), u"1E20"_s);
    EXPECT_EQ(t.formulas->MassValue(7, large)->trimmed(), u"2E20"_s);
}

} // namespace
