// The standard tables as built: every kind and variant against its published layout.
#include "ZqTest.h"

#include "foundation/TreeRecords.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"
#include "tablesheets/CalXSheet.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// One built table with both its books, so the sheets that pair points to can be read for the whole
// test. The string helpers flatten one property of all columns into a single line, which lets an
// expected layout be written as one literal and a mismatch show the whole row at once.
struct TBuilt
{
    TBook work;
    TBook foot;
    TCalXSheet table;
    TSheetPair pair;

    // The defaults are the settings kLayouts is written for: number position 1, previous issue
    // shown, no average in the foot. Changing one changes what the tests that pass only a kind
    // expect.
    TBuilt(int kind, int numPosition = 1, bool kosn = true, int lcf = 0, bool avrVal = false)
    {
        TLsObj ls;
        ls.LsTyp = kind;
        ls.LsNam = QStringLiteral("表");
        ls.LsKosn = kosn;
        ls.LsLCf = qint16(lcf);
        // Options must be filled before BuildSheet, because the row order of the foot and the
        // average shown there are decided while the sheets are built.
        table.Options = {numPosition, avrVal};
        pair = table.BuildSheet(work, foot, ls);
    }
    // Dereferences pair.Work without a check. A kind that has no layout leaves it null, so a test
    // on such a kind must look at pair itself and not call W() or a helper built on it.
    TSheet &W() { return *pair.Work; }
    TSheet &F() { return *pair.Foot; }

    // One text per column of the work sheet, joined by "|".
    template <typename Fn> QString Cols(Fn fn)
    {
        // Columns count from 1, and an empty text still adds its separator. Six columns without a
        // group number give "|||||", so comparing the string also checks the number of columns.
        QStringList parts;
        for (int c = 1; c <= W().GetColCount(); ++c)
            parts << fn(c);
        return parts.join(u'|');
    }
    QString Headings()
    {
        // Reads the last fixed row. In a table with two heading rows the group captions of row 1
        // are therefore not in this string and need their own check.
        return Cols([&](int c) { return W().GetCell(c, W().GetFixedRows(), 2)->ValueText(0); });
    }
    QString Names()
    {
        return Cols([&](int c) { return W().GetColRecord(c, 0)->Name; });
    }
    QString Tags()
    {
        return Cols([&](int c) { return W().GetColRecord(c, 0)->Text2; });
    }
    QString Groups()
    {
        return Cols([&](int c) { return W().GetColRecord(c, 0)->Text3; });
    }
    QString Widths()
    {
        // QString::number keeps six significant digits and drops trailing zeros, so a width of 14
        // reads "14" and one of 14.25 reads "14.25", and a tiny rounding error from the conversion
        // to double does not show.
        return Cols([&](int c) { return QString::number(double(W().GetColRecord(c, 0)->Size)); });
    }
    QString Types()
    {
        return Cols(
            [&](int c) { return QString::number(W().GetColRecord(c, 0)->DefCell->DataType); });
    }
    QString Marume()
    {
        // Read from the column's default cell. In kLayouts the value is -1 exactly where the data
        // type is 1 or 2, and 0 where it is 3 or 4; the other numbers occur only in columns of
        // type 0.
        return Cols(
            [&](int c) { return QString::number(W().GetColRecord(c, 0)->DefCell->MarumeDef); });
    }
    QString HeadBytes()
    {
        // Takes only items 7 to 13, the part that depends on the kind. The items below 7 are
        // checked separately to be zero.
        QStringList parts;
        for (int i = 7; i <= 13; ++i)
            parts << QString::number(W().HeadRecord->Items[i]);
        return parts.join(u' ');
    }
    // The column of each value link A-D (0 for none).
    QString Links()
    {
        QStringList parts;
        for (uint8_t kind = 1; kind <= 4; ++kind) {
            const TLnkCellObj *link = W().GetLnkCellList()->FindLink(kind, QString());
            // Stays 0 when the link is missing or has no cell, so a table with a single total
            // gives "5 0 0 0" and the string always has four numbers.
            int col = 0, row = 0;
            if (link && link->Cell) {
                // The row comes back in the joint numbering of both sheets. Kind 441000 has two
                // heading rows and one template row, so its current total in foot row 3 is
                // expected as row 6, and 6 - 3 gives the role's row again.
                link->Cell->GetColRow(col, row);
                EXPECT_EQ(link->Cell->Sheet, &F());
                // Foot rows are numbered on from the work sheet's rows.
                EXPECT_EQ(row - W().GetRowCount(), table.Roles.RowTotCur);
            }
            parts << QString::number(col);
        }
        return parts.join(u' ');
    }
    // The merged areas of a row as "first-last" pairs.
    QString Merges(TSheet &sheet, int row)
    {
        // An area is listed only at its left column, so it appears once however wide it is, and a
        // cell that spans one column is left out. Only the horizontal extent is reported; an area
        // that also runs over several rows looks the same here.
        QStringList parts;
        for (int c = 1; c <= sheet.GetColCount(); ++c) {
            TGridRect r;
            sheet.GetMergeRect(c, row, r);
            if (r.Left == c && r.Right > c)
                parts << QStringLiteral("%1-%2").arg(r.Left).arg(r.Right);
        }
        return parts.join(u' ');
    }
};

// What one kind must look like. The text fields use the exact format of the TBuilt helpers: "|"
// between columns, spaces between links and merges. They are char16_t literals and so pass through
// QString::fromUtf16 before the comparison.
struct TLayoutCase
{
    int kind;
    int fixedRows;
    int rowsPerPage;
    // True stands for PaperOrient 2, false for 0. In the expected tables the 25-row pages are the
    // portrait ones and the 15-row pages the others.
    bool portrait;
    const char16_t *headings;
    const char16_t *names;
    const char16_t *tags;
    const char16_t *groups;
    const char16_t *widths;
    const char16_t *types;
    const char16_t *marume;
    const char16_t *links;
    const char16_t *headMerges; // row 1
};

// A tag repeats in tables with several value groups, and the group string tells the copies apart:
// the first group has an empty text, later ones "2", "3" and "4". In 441A00 the %val tag stands in
// columns 5, 8, 11 and 14, which are also its four links. When a column is inserted, all
// per-column strings, the links and the merges have to move together.
const TLayoutCase kLayouts[] = {
    {0x441000, 2, 25, true, u"測　点|距 離(m)|断面積(m2)|平均断面積(m2)|体 積(m3)|摘　要",
     u"測点|距離|断面積|平均断面積|体積|摘要", u"%skn|%dst|%sec|%avr|%val|%bik", u"|||||",
     u"20|11|14|14|14|14.25", u"2|3|0|0|0|1", u"-1|0|1|4|5|-1", u"5 0 0 0", u"3-5"},
    {0x441400, 2, 15, false,
     u"測　点|距 離(m)|修正距離(m)|断面積(m2)|平均断面積(m2)|体 積(m3)|摘　要",
     u"測点|距離|修正距離|断面積|平均断面積|体積|摘要", u"%skn|%dst|%dstver|%sec|%avr|%val|%bik",
     u"||||||", u"30|14|14|14|14|16|31", u"2|3|4|0|0|0|1", u"-1|0|0|1|4|5|-1", u"6 0 0 0", u"4-6"},
    {0x441A00, 2, 15, false,
     u"測　点|距 離(m)|断面積(m2)|平均断面積(m2)|体 積(m3)|断面積(m2)|平均断面積(m2)|体 積(m3)|"
     u"断面積(m2)|平均断面積(m2)|体 積(m3)|断面積(m2)|平均断面積(m2)|体 積(m3)|摘　要",
     u"測点|距離|断面積1|平均断面積1|体積1|断面積2|平均断面積2|体積2|断面積3|平均断面積3|体積3|"
     u"断面積4|平均断面積4|体積4|摘要",
     u"%skn|%dst|%sec|%avr|%val|%sec|%avr|%val|%sec|%avr|%val|%sec|%avr|%val|%bik",
     u"|||||2|2|2|3|3|3|4|4|4|",
     u"14|7.75|7.75|8.25|8.25|7.75|8.25|8.25|7.75|8.25|8.25|7.75|8.25|8.25|9.25",
     u"2|3|0|0|0|0|0|0|0|0|0|0|0|0|1", u"-1|0|1|4|5|1|4|5|1|4|5|1|4|5|-1", u"5 8 11 14",
     u"3-5 6-8 9-11 12-14"},
    {0x451700, 2, 15, false,
     u"測　点|距 離(m)|幅(m)|平均幅(m)|面 積(m2)|幅(m)|平均幅(m)|面 積(m2)|幅(m)|平均幅(m)|"
     u"面 積(m2)|摘　要",
     u"測点|距離|幅1|平均幅1|面積1|幅2|平均幅2|面積2|幅3|平均幅3|面積3|摘要",
     u"%skn|%dst|%wid|%avr|%val|%wid|%avr|%val|%wid|%avr|%val|%bik", u"|||||2|2|2|3|3|3|",
     u"18|9.75|9.75|9.75|10|9.75|9.75|10|9.75|9.75|10|13.75", u"2|3|0|0|0|0|0|0|0|0|0|1",
     u"-1|0|1|4|5|1|4|5|1|4|5|-1", u"5 8 11 0", u"3-5 6-8 9-11"},
    {0x452900, 2, 25, true,
     u"測　点|距 離(m)|法 長(m)|平均法長(m)|面 積(m2)|法 長(m)|平均法長(m)|面 積(m2)|摘　要",
     u"測点|距離|法長1|平均法長1|面積1|法長2|平均法長2|面積2|摘要",
     u"%skn|%dst|%wid|%avr|%val|%wid|%avr|%val|%bik", u"|||||2|2|2|",
     u"14|7.25|8.25|8.25|9.25|8.25|8.25|9.25|12.63", u"2|3|0|0|0|0|0|0|1", u"-1|0|1|4|5|1|4|5|-1",
     u"5 8 0 0", u"3-5 6-8"},
    {0x442000, 2, 25, true, u"測　点|距 離(m)|平均距離(m)|断面積(m2)|体 積(m3)|摘　要",
     u"測点|距離|平均距離|断面積|体積|摘要", u"%skn|%dst|%avr|%sec|%val|%bik", u"|||||",
     u"20|11|14|14|14|14.25", u"2|3|0|0|0|1", u"-1|0|4|1|5|-1", u"5 0 0 0", u"4-5"},
    {0x442400, 2, 15, false, u"測　点|距 離(m)|修正距離(m)|平均距離(m)|断面積(m2)|体 積(m3)|摘　要",
     u"測点|距離|修正距離|平均距離|断面積|体積|摘要", u"%skn|%dst|%dstver|%avr|%sec|%val|%bik",
     u"||||||", u"30|14|14|14|14|16|31", u"2|3|4|0|0|0|1", u"-1|0|0|4|1|5|-1", u"6 0 0 0", u"5-6"},
    {0x453500, 2, 15, false,
     u"測　点|距 離(m)|平均距離(m)|幅 員(m)|面 積(m2)|幅 員(m)|面 積(m2)|摘　要",
     u"測点|距離|平均距離|幅員|面積|幅員2|面積2|摘要", u"%skn|%dst|%avr|%wid|%val|%wid|%val|%bik",
     u"|||||2|2|", u"20|15|15|16|16|16|16|18.5", u"2|3|0|0|0|0|0|1", u"-1|0|4|1|5|1|5|-1",
     u"5 7 0 0", u"4-5 6-7"},
    {0x453700, 2, 15, false,
     u"測　点|距 離(m)|平均距離(m)|幅 員(m)|面 積(m2)|幅 員(m)|面 積(m2)|幅 員(m)|面 積(m2)|摘　要",
     u"測点|距離|平均距離|幅員1|面積1|幅員2|面積2|幅員3|面積3|摘要",
     u"%skn|%dst|%avr|%wid|%val|%wid|%val|%wid|%val|%bik", u"|||||2|2|3|3|",
     u"18|11|11|12|13|12|13|12|13|16.25", u"2|3|0|0|0|0|0|0|0|1", u"-1|0|4|1|5|1|5|1|5|-1",
     u"5 7 9 0", u"4-5 6-7 8-9"},
    {0x453A00, 2, 15, false,
     u"測　点|距 離(m)|平均距離(m)|幅 員(m)|面 積(m2)|幅 員(m)|面 積(m2)|幅 員(m)|面 積(m2)|"
     u"幅 員(m)|面 積(m2)|摘　要",
     u"測点|距離|平均距離|幅員1|面積1|幅員2|面積2|幅員3|面積3|幅員4|面積4|摘要",
     u"%skn|%dst|%avr|%wid|%val|%wid|%val|%wid|%val|%wid|%val|%bik", u"|||||2|2|3|3|4|4|",
     u"16|10|10|10|10.25|10|10.25|10|10.25|10|10.25|13", u"2|3|0|0|0|0|0|0|0|0|0|1",
     u"-1|0|4|1|5|1|5|1|5|1|5|-1", u"5 7 9 11", u"4-5 6-7 8-9 10-11"},
    {0x45B000, 1, 25, true, u"図形番号|ａ辺の長さ(m)|ｂ辺の長さ(m)|ｃ辺の長さ(m)|面積(m2)|摘　　要",
     u"図形番号|ａ辺の長さ|ｂ辺の長さ|ｃ辺の長さ|面積|摘要", u"%skn|%a|%b|%c|%val|%bik", u"|||||",
     u"20|13|13|13|14|14.25", u"1|0|0|0|0|1", u"-1|0|0|0|5|-1", u"5 0 0 0", u""},
    {0x456000, 1, 25, true, u"測　点・位　置|１回目|２回目|３回目|平　　均|摘　　要",
     u"測点・位置|１回目|２回目|３回目|平均|摘要", u"%skn|%a|%b|%c|%val|%bik", u"|||||",
     u"20|13|13|13|14|14.25", u"2|0|0|0|0|1", u"-1|0|0|0|4|-1", u"5 0 0 0", u""},
    {0x444000, 1, 25, true, u"測　　点|体 積(m3)|摘　　要", u"測点|体積|摘要", u"%skn|%val|%bik",
     u"||", u"40|17|32.13", u"2|0|1", u"-1|5|-1", u"2 0 0 0", u""},
    {0x455000, 1, 25, true, u"測　　点|面 積(m2)|摘　　要", u"測点|面積|摘要", u"%skn|%val|%bik",
     u"||", u"40|17|32.13", u"2|0|1", u"-1|5|-1", u"2 0 0 0", u""},
    {0x461000, 1, 25, true, u"測　　点|数 量|摘　　要", u"測点|数量|摘要", u"%skn|%val|%bik", u"||",
     u"40|17|32.13", u"2|0|1", u"-1|5|-1", u"2 0 0 0", u""},
    {0x481000, 1, 25, true,
     u"記号|径・呼び名|長さ(mm)|本 数|単位質量(kg/m)|１本当りの質量(kg)|質量(kg)",
     u"記号|径・呼び名|長さ|本数|単位質量|１本当りの質量|質量",
     u"%kig|%kei|%dst|%wid|%tjy|%hjy|%val", u"||||||", u"10.5|10.5|13|13|13|14|14",
     u"1|1|0|0|0|0|0", u"-1|-1|0|1|2|4|5", u"7 0 0 0", u""},
    {0x471000, 2, 25, true, u"使用箇所|記号|材質|断 面|長さ|数量|単質(kg/m)|1個質(kg)|計(kg)",
     u"使用箇所|記号|材質|断 面|長さ|数量|単質(kg/m)|1個質(kg)|計(kg)",
     u"%syo|%kig|%zis|%sec|%dst|%wid|%tjy|%hjy|%val", u"||||||||", u"8|4|7.5|18|10|9.75|9|9|12",
     u"1|1|1|1|0|0|0|0|0", u"-1|-1|-1|-1|0|1|2|4|5", u"9 0 0 0", u"4-5 7-9"},
};

TEST(CalXLayout, EveryKindBuildsItsPublishedColumns)
{
    for (const TLayoutCase &c : kLayouts) {
        // Names the kind in hexadecimal in each failure message, including those raised by the
        // expectations inside Links().
        SCOPED_TRACE(QString::number(c.kind, 16).toStdString());
        TBuilt b(c.kind);
        EXPECT_EQ(b.W().GetFixedRows(), c.fixedRows);
        EXPECT_EQ(b.W().GetFixedCols(), 0);
        EXPECT_EQ(b.W().RowsPerPage, c.rowsPerPage);
        EXPECT_EQ(b.W().PaperOrient, c.portrait ? 2 : 0);
        EXPECT_EQ(b.Headings(), QString::fromUtf16(c.headings));
        EXPECT_EQ(b.Names(), QString::fromUtf16(c.names));
        EXPECT_EQ(b.Tags(), QString::fromUtf16(c.tags));
        EXPECT_EQ(b.Groups(), QString::fromUtf16(c.groups));
        EXPECT_EQ(b.Widths(), QString::fromUtf16(c.widths));
        EXPECT_EQ(b.Types(), QString::fromUtf16(c.types));
        EXPECT_EQ(b.Marume(), QString::fromUtf16(c.marume));
        EXPECT_EQ(b.Links(), QString::fromUtf16(c.links));
        EXPECT_EQ(b.Merges(b.W(), 1), QString::fromUtf16(c.headMerges));
        // Work and foot sheet share their column numbers, which is why the links, whose cells lie
        // in the foot, can be compared with column positions of the work sheet.
        EXPECT_EQ(b.F().GetColCount(), b.W().GetColCount());
        // Subtotal and total, each with one row for this issue and one for the previous issue.
        EXPECT_EQ(b.F().GetRowCount(), 4);
        // A new sheet holds just the headings and one template row below them, so 441000 has three
        // rows and 461000 has two.
        EXPECT_EQ(b.W().GetRowCount(), c.fixedRows + 1);
        EXPECT_EQ(b.W().GetMarumeList()->Count(), CalXMarumeItems);
    }
}

TEST(CalXLayout, VariantsOfTheAverageTablesGiveTheirCountsPagesAndGroups)
{
    struct
    {
        int variant, sectionCols, distanceCols, rowsPerPage;
        bool portrait;
        int groups;
        bool corrected;
    } const cases[] = {
        {0, 6, 6, 25, true, 1, false},     {1, 6, 6, 25, true, 1, false},
        {2, 6, 6, 25, true, 1, false},     {3, 7, 7, 15, false, 1, true},
        {4, 7, 7, 15, false, 1, true},     {5, 9, 8, 15, false, 2, false},
        {6, 9, 8, 15, false, 2, false},    {7, 12, 10, 15, false, 3, false},
        {8, 12, 10, 15, false, 3, false},  {9, 9, 8, 25, true, 2, false},
        {10, 15, 12, 15, false, 4, false},
    };
    for (const auto &c : cases)
        for (const int base : {0x441000, 0x451000, 0x452000, 0x442000, 0x453000}) {
            // The variant goes into the third hexadecimal digit from the right: 0x441000 with
            // variant 10 becomes 0x441A00. With five bases and eleven variants, 55 tables are
            // built.
            const int kind = base | (c.variant << 8);
            SCOPED_TRACE(QString::number(kind, 16).toStdString());
            TBuilt b(kind);
            // A section table repeats section, average and value for each group, giving 3 + 3 *
            // groups columns, so four groups make 15. A distance table has one average distance
            // for all groups and repeats only two columns, giving 4 + 2 * groups, so four groups
            // make 12. The corrected length adds one column to either.
            const bool section = base != 0x442000 && base != 0x453000;
            EXPECT_EQ(b.W().GetColCount(), section ? c.sectionCols : c.distanceCols);
            EXPECT_EQ(b.W().RowsPerPage, c.rowsPerPage);
            EXPECT_EQ(b.W().PaperOrient, c.portrait ? 2 : 0);
            const TCalXRoles &r = b.table.Roles;
            // Without a corrected length the role falls back to the plain distance column, so code
            // can read ColKyorVer without asking for the variant first.
            EXPECT_EQ(r.ColKyorVer, c.corrected ? 3 : r.ColKyor);
            // Groups a variant lacks repeat the last real one; the remarks close the row.
            for (int k = c.groups + 1; k <= 4; ++k) {
                // With two groups, Sec(3) and Sec(4) both give the column of Sec(2). A loop over
                // all four groups thus stays on real columns but visits the last one repeatedly,
                // which matters when it adds up values.
                EXPECT_EQ(r.Sec(k), r.Sec(c.groups));
                EXPECT_EQ(r.Val(k), r.Val(c.groups));
                EXPECT_EQ(r.Avr(k), r.Avr(c.groups));
            }
            // Works for each variant because Val(4) is the last real value column: 5 with one
            // group, so the remarks are column 6 of 441000.
            EXPECT_EQ(b.W().GetColRecord(r.Val(4) + 1, 0)->Text2, u"%bik");
            EXPECT_EQ(b.W().GetColRecord(r.Val(c.groups), 0)->Text3,
                      c.groups > 1 ? QString::number(c.groups) : QString());
        }
}

// Only the last two bytes differ between these cases. Item 12 is 3 for 456000 and 461000 and 0 for
// the others; item 13 becomes 5 for 461000 when LsLCf is 1, while 444000 with the same flag keeps
// 0.
TEST(CalXLayout, HeadRecordShowsAndPrintsItsItemsByKind)
{
    struct
    {
        int kind, lcf;
        const char *bytes;
    } const cases[] = {
        {0x441000, 0, "0 2 2 2 3 0 0"}, {0x45B000, 0, "0 2 2 2 3 0 0"},
        {0x481000, 0, "0 2 2 2 3 0 0"}, {0x456000, 0, "0 2 2 2 3 3 0"},
        {0x461000, 0, "0 2 2 2 3 3 0"}, {0x461000, 1, "0 2 2 2 3 3 5"},
        {0x444000, 1, "0 2 2 2 3 0 0"},
    };
    for (const auto &c : cases) {
        TBuilt b(c.kind, 1, true, c.lcf);
        EXPECT_EQ(b.HeadBytes(), QString::fromLatin1(c.bytes)) << std::hex << c.kind;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(b.W().HeadRecord->Items[i], 0);
        EXPECT_EQ(b.table.SheetHeads.size(), 1u);
        // The sheet has only a plain pointer to the record that the table's SheetHeads holds, so
        // the table must live as long as the sheet's head is read.
        EXPECT_EQ(b.table.SheetHeads.front().get(), b.W().HeadRecord);
    }
}

// Position 0 puts the previous issue above this one (rows 1 and 3), position 1 puts it below (rows
// 2 and 4). LsKosn never moves a row; switched off, it only takes the value out of the previous
// rows.
TEST(CalXLayout, FootRowsFollowTheNumberPositionAndThePreviousIssue)
{
    struct
    {
        int numPosition;
        bool kosn;
        int subCur, subPrv, totCur, totPrv;
    } const cases[] = {
        {0, true, 2, 1, 4, 3},
        {1, true, 1, 2, 3, 4},
        {1, false, 1, 2, 3, 4},
        {0, false, 2, 1, 4, 3},
    };
    for (const auto &c : cases)
        for (const int kind : {0x441000, 0x442A00, 0x461000, 0x481000}) {
            SCOPED_TRACE(testing::Message() << std::hex << kind << " " << c.numPosition << c.kosn);
            TBuilt b(kind, c.numPosition, c.kosn);
            const TCalXRoles &r = b.table.Roles;
            EXPECT_EQ(std::tie(r.RowSubCur, r.RowSubPrv, r.RowTotCur, r.RowTotPrv),
                      std::tie(c.subCur, c.subPrv, c.totCur, c.totPrv));
            // ColAns is 0 when the kind has no such column; the first value column is checked in
            // its place.
            const int ans = r.ColAns ? r.ColAns : r.ColVal1;
            for (int row = 1; row <= 4; ++row) {
                const bool current = row == c.subCur || row == c.totCur;
                const TCellObj *cell = b.F().GetCell(ans, row, 2);
                // The condition reads as (current or kosn) ? 0 : 255. This issue's rows keep their
                // value in any case, and 255 is expected only in a previous row with LsKosn off.
                // The colour below does not depend on LsKosn.
                EXPECT_EQ(cell->ValueKind, current || c.kosn ? 0 : 255) << row;
                EXPECT_EQ(cell->FontColor, current ? CalXCurColor : CalXPrvColor) << row;
                EXPECT_EQ(cell->Protect, CellCode::PrAll);
                EXPECT_EQ(cell->Borders[bsBottom].Style, 0);
            }
            // The captions stay in rows 2 and 4, the lower row of each pair, whichever issue is
            // written there.
            EXPECT_EQ(b.F().GetCell(1, 2, 2)->ValueText(0), u"小　　計");
            EXPECT_EQ(b.F().GetCell(1, 4, 2)->ValueText(0), u"合　　計");
            EXPECT_TRUE(b.F().GetCell(1, 1, 2)->ValueText(0).isEmpty());
            // Memo input draws this issue's value on the lower line when "前回を下段" is off.
            EXPECT_EQ(b.W().GetColRecord(ans, 0)->DefCell->MemoInput, c.numPosition ? 1 : 0);
        }
}

TEST(CalXLayout, AverageDistanceFootShowsItsAverageOnlyWhenAsked)
{
    for (const bool avrVal : {false, true}) {
        TBuilt b(0x442000, 1, true, 0, avrVal);
        const int col = b.table.Roles.ColAvrKyor;
        // Value and rounding are switched together: unasked, the cell has kind 255 and the column
        // -1; asked, the column gets 4, the same number as the average distance column of the work
        // sheet.
        EXPECT_EQ(b.F().GetCell(col, b.table.Roles.RowTotCur, 2)->ValueKind, avrVal ? 0 : 255);
        EXPECT_EQ(b.F().GetColRecord(col, 0)->DefCell->MarumeDef, avrVal ? 4 : -1);
        // The distance always totals, in the distance type of the foot.
        EXPECT_EQ(b.F().GetCell(2, b.table.Roles.RowSubCur, 2)->ValueKind, 0);
        EXPECT_EQ(b.F().GetColRecord(2, 0)->DefCell->DataType, CellCode::DtDistance);
    }
}

TEST(CalXLayout, TemplateRowCarriesProtectionRowHandlingAndInput)
{
    using namespace CellCode;
    // Column, first-row handling, last-row handling, protected.
    struct TCell
    {
        // The handling fields are compared with FirstRowMode and LastRowMode. In 441000 only the
        // section column has 1 for the first row and the last row is 255 throughout. In 442400 the
        // distances carry a mode for both ends and the section one for the last row only. Kinds
        // 45B000, 461000 and 481000 have 255 in both.
        int col;
        uint8_t first, last;
        bool prot;
    };
    struct
    {
        int kind;
        std::vector<TCell> cells;
    } const cases[] = {
        {0x441000, {{2, 0, 255, false}, {3, 1, 255, false}, {4, 0, 255, true}, {5, 0, 255, true}}},
        {0x441400, {{3, 0, 255, false}, {5, 0, 255, true}, {6, 0, 255, true}}},
        {0x442400,
         {{2, 0, 1, false},
          {3, 0, 1, false},
          {4, 255, 255, true},
          {5, 255, 0, false},
          {6, 255, 255, true}}},
        {0x45B000, {{2, 255, 255, false}, {5, 255, 255, true}}},
        {0x461000, {{2, 255, 255, false}}},
        {0x481000, {{6, 255, 255, true}, {7, 255, 255, true}, {4, 255, 255, false}}},
    };
    for (const auto &c : cases) {
        TBuilt b(c.kind);
        // The template row follows directly on the headings: row 3 with two heading rows, row 2
        // with one.
        const int t = b.W().GetFixedRows() + 1;
        for (const TCell &e : c.cells) {
            SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " col " << e.col);
            const TCellObj *cell = b.W().GetCell(e.col, t, 2);
            EXPECT_EQ(cell->FirstRowMode, e.first);
            EXPECT_EQ(cell->LastRowMode, e.last);
            // Computed columns are locked completely and input columns are left open, so a user
            // cannot overwrite a calculated average or volume.
            EXPECT_EQ(cell->Protect, e.prot ? PrAll : 0);
        }
    }
    // The corrected-length variant computes its average and volume from the template row.
    TBuilt corrected(0x441400);
    // The average joins the section areas of two neighbouring rows, and the volume takes the
    // corrected length in C if it is filled, otherwise the distance in B. Areas 10 and 14 give 12;
    // with a distance of 20 and C blank the volume is 240, with 18 in C it is 216.
    EXPECT_EQ(corrected.W().FormulaText(corrected.W().GetCell(5, 3, 2), 0), u"(D1+D2)/2");
    EXPECT_EQ(corrected.W().FormulaText(corrected.W().GetCell(6, 3, 2), 0),
              u"IF(ISBLANK(C2),B2*E2,C2*E2)");
    // The mass comes from the editor's calc event.
    TBuilt steel(0x471000);
    EXPECT_EQ(steel.W().GetCell(9, 3, 2)->ValueKind, VkCalcEvent);
    // Input lengths from the characters that fit the column at the template row's font.
    const int n = CharsInColWidth(9, 20), m = CharsInColWidth(9, 14.25L);
    TBuilt avr(0x441000);
    // The station text may fill two lines of the column, up to 40 characters: 15 fitting
    // characters allow 30, while 25 allow 40 and not 50. The wrap width remains a single line. The
    // remarks follow the same rule with a limit of 60.
    EXPECT_EQ(avr.W().GetCell(1, 3, 2)->InputLength, std::min(40, 2 * n));
    EXPECT_EQ(avr.W().GetCell(1, 3, 2)->WrapWidth, n);
    EXPECT_EQ(avr.W().GetCell(6, 3, 2)->InputLength, std::min(60, 2 * m));
    const int q = CharsInColWidth(10, 40);
    TBuilt record(0x444000);
    // At width 40 the record table allows one line only, so the fitting count is not doubled here.
    EXPECT_EQ(record.W().GetCell(1, 2, 2)->InputLength, std::min(40, q));
    // The narrow material column accepts one character more than fits its width.
    EXPECT_EQ(steel.W().GetCell(3, 3, 2)->InputLength, CharsInColWidth(10, 7.5L) + 1);
}

TEST(CalXLayout, MassTablesMergeTheirFootAndGroupHeadings)
{
    TBuilt rebar(0x481000), steel(0x471000);
    for (int row = 1; row <= 4; ++row) {
        // The text columns in front of the numbers form one caption cell in each foot row: two
        // columns for 481000, three for 471000.
        EXPECT_EQ(rebar.Merges(rebar.F(), row), u"1-2");
        EXPECT_EQ(steel.Merges(steel.F(), row), u"1-3");
    }
    EXPECT_EQ(steel.W().GetCell(4, 1, 2)->ValueText(0), u"寸　　　法(mm)");
    EXPECT_EQ(steel.W().GetCell(7, 1, 2)->ValueText(0), u"質　　　量");
    // The single-row headings read as one two-row cell.
    for (int col : {1, 2, 3, 6})
        EXPECT_EQ(steel.W().GetCell(col, 2, 2)->Borders[bsTop].Style, 0) << col;
    // Column 4 lies under a group heading, so it must not get the 0 that joins the single headings
    // to the row above.
    EXPECT_EQ(steel.W().GetCell(4, 2, 2)->Borders[bsTop].Style, -1);
    // The mass tables' first foot column is no station column.
    EXPECT_NE(rebar.F().GetColRecord(1, 0)->DefCell->DataType, CellCode::DtStation);
    TBuilt heron(0x45B000);
    EXPECT_EQ(heron.F().GetColRecord(1, 0)->DefCell->DataType, CellCode::DtStation);
}

// An unknown kind must pass through BuildSheet without adding a sheet to the book. The foot rows
// are still assigned, since they depend on the number position and not on the columns: position 0
// gives row 2 for the current subtotal.
TEST(CalXLayout, OtherKindsBuildNothingButTheFootRoles)
{
    TBuilt b(0x431000, 0);
    EXPECT_EQ(b.pair.Work, nullptr);
    EXPECT_EQ(b.work.SheetCount(), 0);
    EXPECT_EQ(b.table.Roles.RowSubCur, 2);
    EXPECT_EQ(b.table.Roles.ColAns, 0);
}

TEST(CalXLayout, FootPreparedForPrintHidesSubtotalsAndShowsThemAgain)
{
    for (const int kind : {0x441500, 0x461000}) {
        TBuilt b(kind, 0);
        // A copy, not a reference, because the table's roles are cleared next. The call has to
        // work them out again from the kind and the options, so it does not rely on BuildSheet
        // having run on the same table.
        const TCalXRoles built = b.table.Roles;
        b.table.Roles = {};
        b.table.PrepareFootForPrint(b.F(), kind, true);
        EXPECT_EQ(b.table.Roles, built);
        const int ans = built.ColAns ? built.ColAns : built.ColVal1;
        // Both subtotal rows are hidden, this issue's and the previous one's, and the caption in
        // column 1 with them. Hiding works through the font colour alone in what is checked here,
        // and the total in row 4 keeps its colour.
        for (int row : {1, 2}) {
            EXPECT_EQ(b.F().GetCell(1, row, 2)->FontColor, CalXHiddenColor);
            EXPECT_EQ(b.F().GetCell(ans, row, 2)->FontColor, CalXHiddenColor);
        }
        EXPECT_EQ(b.F().GetCell(ans, 4, 2)->FontColor, CalXCurColor);
        b.table.PrepareFootForPrint(b.F(), kind, false);
        for (int c = 1; c <= b.F().GetColCount(); ++c)
            for (int row = 1; row <= 4; ++row)
                EXPECT_NE(b.F().GetCell(c, row, 2)->FontColor, CalXHiddenColor) << c << row;
        // Showing the rows again must give each its own colour back. With position 0 that is the
        // current colour in row 2 and the previous colour in row 1, so one common colour for both
        // would fail.
        EXPECT_EQ(b.F().GetCell(ans, built.RowSubCur, 2)->FontColor, CalXCurColor);
        EXPECT_EQ(b.F().GetCell(ans, built.RowSubPrv, 2)->FontColor, CalXPrvColor);
    }
}

} // namespace
