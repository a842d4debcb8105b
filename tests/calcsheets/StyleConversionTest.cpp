// Style changes of a sheet on its buffers: table layouts remapped to the new columns, the root
// figure of a unit-quantity sheet moved into its first material, and the sheet heading's label.
#include "calcsheets/StyleConversion.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "formula/HeadTags.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/LnkCellList.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// "block/name=text" of every element under the layout and link blocks, sorted.
QStringList Dump(TXMLTag &doc)
{
    // Sorting makes the comparison independent of where a conversion re-adds an element, so
    // expected lists must be written in sorted order too. An element without text prints as
    // "block/name=" with nothing after the sign.
    QStringList out;
    for (TXMLNode *block = doc.FindRoot()->FirstChild(); block; block = block->NextSibling())
        for (TXMLNode *e = block->FirstChild(); e; e = e->NextSibling())
            if (e->IsElement())
                out << block->Name() + u'/' + e->Name() + u'=' +
                           doc.GetNodeText(e).value_or(QString());
    out.sort();
    return out;
}

// The buffers a conversion works on, with one row each for the sheet and its calculation. The unit
// rows start empty, and the tests of unit-quantity sheets add their own.
struct Sheet
{
    TMemSLW sheet;
    TMemCLW calc;
    TMemTLW units;
    TXMLTag doc;
    TLnkCellList links;

    explicit Sheet(const QString &tagText)
    {
        doc.SetTagText(tagText);
        sheet.AddRow();
        calc.AddRow();
        calc.SetInteger(clwDELCOUNT, 0);
    }
    // Changes the kind from Old to New.
    void Convert(int oldKind, int newKind)
    {
        // The sheet row must hold the new kind before the call. The old kind is then no longer in
        // the buffers, so it is passed as an argument.
        sheet.SetRow(0);
        sheet.SetString(slwSUMLISTKUBN, SheetKindCode(newKind));
        ConvertTableLayout({sheet, calc, units, doc, &links}, oldKind);
    }
};

const int kSix = skAvgSectionVolume;                              // six columns
const int kNine = SetSheetKindVariant(skAvgSectionVolume, 0x500); // nine columns

} // namespace

TEST(StyleConversion, ColumnCountsFollowTheLayouts)
{
    const struct
    {
        // The variant bits alone don't give the count, which also depends on the base kind: 0x500
        // makes nine columns for skAvgSectionVolume but eight for skAvgDistanceVolume. A count of
        // -1 marks a kind without fixed table columns, and such a kind may still have two heading
        // rows, as skGeneralCalc does.
        int kind, columns, heads;
    } cases[] = {{kSix, 6, 2},
                 {SetSheetKindVariant(skAvgSectionVolume, 0x300), 7, 2},
                 {kNine, 9, 2},
                 {SetSheetKindVariant(skAvgSectionVolume, 0x800), 12, 2},
                 {SetSheetKindVariant(skAvgSectionVolume, 0xA00), 15, 2},
                 {SetSheetKindVariant(skAvgDistanceVolume, 0x500), 8, 2},
                 {SetSheetKindVariant(skAvgDistanceArea, 0xA00), 12, 2},
                 {SetSheetKindVariant(skAvgSectionVolume, 0xB00), -1, 1},
                 {skGeneralCalc, -1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::number(c.kind, 16).toStdString());
        EXPECT_EQ(TableColumnCount(c.kind), c.columns);
        EXPECT_EQ(TableHeadRowCount(c.kind), c.heads);
    }
}

TEST(StyleConversion, TableLayoutFollowsTheNewColumnsAndBack)
{
    // The third value of sheet_0 is the column count, and cell names read column-row, so cell_6-3
    // is row 3 of the total column. The first "=" ends the name, which makes the value of cell_2-3
    // the formula "=A1".
    Sheet s(QStringLiteral("%sheetattr\n%sheet_0=名,A4,6,1\n/%sheetattr\n"
                           "%colsattr\n%list_1=a\n%list_6=total\n/%colsattr\n"
                           "%cellattr\n%cols_6=w\n%cell_6-3=x\n%cell_2-3==A1\n%cellfoot_6-1=f\n"
                           "/%cellattr\n"
                           "%celldata\n%cell_3-1=幅\n%cell_6-1=計\n%cell_5-3==SUM(A1)\n/%celldata\n"
                           "%blcln\n%claval=a\n%clbval=b\n%clcval=c\n%cldval=d\n"
                           "%clval=v1,1.5,F-3\n%clval=v2,2,F-合計\n/%blcln\n"));
    // Link positions name the column by letter: F-3 is row 3 of the sixth column. Widening leaves
    // it at F although the total column moves from 6 to 9.
    s.links.AddLink(5, QStringLiteral("x"), nullptr, QStringLiteral("7"), QString(),
                    QStringLiteral("F-3"));
    s.Convert(kSix, kNine);
    // The total column moves to 9, formulas go, two value slots stay, positions keep 合計.
    EXPECT_EQ(Dump(s.doc),
              (QStringList{
                  u"blcln/claval=a"_s, u"blcln/clbval=b"_s, u"blcln/clval=\"v1\",\"1.5\",\"F-3\""_s,
                  u"blcln/clval=\"v2\",\"2\",\"F-合計\""_s, u"cellattr/cell_9-3=x"_s,
                  u"cellattr/cellfoot_6-1=f"_s, u"cellattr/cols_9=w"_s, u"celldata/cell_3-1=幅"_s,
                  u"celldata/cell_9-1=計"_s, u"colsattr/list_1=a"_s, u"colsattr/list_9=total"_s,
                  u"sheetattr/sheet_0=名,A4,9,1"_s}));
    s.calc.SetRow(0);
    // Convert writes the new kind to the sheet row alone, so the code found in the calculation row
    // comes from ConvertTableLayout.
    EXPECT_EQ(s.calc.GetString(clwCALCLISTKUBN), SheetKindCode(kNine));

    // Back to six: the cells of column 6 with a row part go, 9 becomes 6, nothing beyond stays.
    TXMLNode *data = s.doc.GetNode(s.doc.FindRoot(), {QStringLiteral("%celldata")});
    // With nine columns, column 6 is an ordinary one. Its cell has to go on the way back, or it
    // would mix with the cells of the total column that returns from 9 to 6. Column 7 has no place
    // in the narrower table.
    s.doc.WriteString(data, QStringLiteral("old"), QStringLiteral("%cell_6-4"));
    s.doc.WriteString(data, QStringLiteral("gone"), QStringLiteral("%cell_7-2"));
    TXMLNode *links = s.doc.GetNode(s.doc.FindRoot(), {QStringLiteral("%blcln")});
    // AddString appends a further clval beside v1 and v2. Its position H-3 is in the eighth
    // column, outside a table of six.
    s.doc.AddString(links, QStringLiteral("v3,3,H-3"), QStringLiteral("%clval"));
    s.links.AddLink(5, QStringLiteral("y"), nullptr, QStringLiteral("8"), QString(),
                    QStringLiteral("H-3"));
    s.Convert(kNine, kSix);
    // The six-column kind keeps one value slot, so clbval goes as well. For v3 the name stays
    // while value and position are emptied, because H is beyond F; v1 at F-3 is just inside and
    // keeps both. The footer cell cellfoot_6-1 is not remapped in either direction.
    EXPECT_EQ(
        Dump(s.doc),
        (QStringList{u"blcln/claval=a"_s, u"blcln/clval=\"v1\",\"1.5\",\"F-3\""_s,
                     u"blcln/clval=\"v2\",\"2\",\"F-合計\""_s, u"blcln/clval=\"v3\",\"\",\"\""_s,
                     u"cellattr/cell_6-3=x"_s, u"cellattr/cellfoot_6-1=f"_s, u"cellattr/cols_6=w"_s,
                     u"celldata/cell_3-1=幅"_s, u"celldata/cell_6-1=計"_s, u"colsattr/list_1=a"_s,
                     u"colsattr/list_6=total"_s, u"sheetattr/sheet_0=名,A4,6,1"_s}));
    // The link list follows the same rule as the clval entries: F-3 survives, and the link at H-3
    // stays in the list with its position and value cleared.
    EXPECT_EQ(s.links.GetItem(0)->Position, QStringLiteral("F-3"));
    EXPECT_EQ(s.links.GetItem(1)->Position, QString());
    EXPECT_EQ(s.links.GetItem(1)->Value, QString());
}

namespace {

// A unit-quantity row: root when Order is 0; Calc is the body of its "%blcalc".
void AddUnitRow(TMemTLW &units, qint32 order, const QString &calc, qint32 delCount = 0)
{
    units.AddRow();
    units.SetInteger(tlwTANSLISTLEVEL, order == 0 ? 0 : 1);
    units.SetInteger(tlwPARENTNO, 0);
    units.SetInteger(tlwTANSLISTORDER, order);
    units.SetInteger(tlwDELCOUNT, delCount);
    units.SetString(tlwTANSLISTSANSIKI,
                    QStringLiteral("%blcalc\n") + calc + QStringLiteral("\n/%blcalc"));
}

// Gives the calculation block of one row as text, in document order because the order of the lines
// is part of what a conversion must get right. A "line" element prints as line:type:figure:text,
// other elements as name=text, and a row without the block as an empty string. The call leaves the
// buffer on the given row.
QString Calc(TMemTLW &units, int row)
{
    units.SetRow(row);
    TXMLTag doc;
    doc.SetTagText(units.GetString(tlwTANSLISTSANSIKI));
    QStringList out;
    TXMLNode *calc = doc.GetNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
    for (TXMLNode *e = calc ? calc->FirstChild() : nullptr; e; e = e->NextSibling()) {
        if (!e->IsElement())
            continue;
        if (e->Name() != QLatin1String("line")) {
            out << e->Name() + u'=' + doc.GetNodeText(e).value_or(QString());
            continue;
        }
        out << u"line:"_s + doc.ReadString(e, QStringLiteral("%typ")) + u':' +
                   doc.ReadString(e, QStringLiteral("%fig")) + u':' +
                   doc.ReadString(e, QStringLiteral("%txt")).trimmed();
    }
    return out.join(u' ');
}

} // namespace

// The check fails when a live root holds a figure and no live material can take it. A non-zero
// delete count takes a row out of account on both sides: a material with 9 cannot receive the
// figure, and a root with 9 has none to move.
TEST(StyleConversion, AFigureNeedsALiveMaterial)
{
    const QString figure = QStringLiteral("%fig=3");
    const struct
    {
        const char *what;
        std::vector<std::pair<qint32, qint32>> rows; // order, deleted
        bool withFigure, ok;
    } cases[] = {{"figure and material", {{0, 0}, {1, 0}}, true, true},
                 {"figure, material deleted", {{0, 0}, {1, 9}}, true, false},
                 {"figure alone", {{0, 0}}, true, false},
                 {"no figure", {{0, 0}}, false, true},
                 {"root deleted", {{0, 9}}, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TMemTLW units;
        for (const auto &[order, deleted] : c.rows)
            AddUnitRow(units, order, order == 0 && c.withFigure ? figure : QString(), deleted);
        EXPECT_EQ(HasMaterialForFigure(units), c.ok);
    }
}

TEST(StyleConversion, TheRootFigureMovesIntoTheFirstLiveMaterial)
{
    Sheet s(QStringLiteral("%sheetattr\n%sheet_0=x\n/%sheetattr\n%bltpna\n%tpna=a\n/%bltpna\n"));
    // The sheet row already carries the new kind, which the conversion is expected to copy to the
    // unit rows. AddUnitRow leaves their kind unset.
    s.sheet.SetString(slwSUMLISTKUBN,
                      SheetKindCode(SetSheetKindVariant(skUnitQuantityCalc, 0x100)));
    AddUnitRow(s.units, 0,
               QStringLiteral("%ans=1\n%per=2\n%unt=m\n%fig=7\n%line\n%txt=a=1\n/%line"));
    // The delete count 5 makes this row dead, so the first live material is the one with order 2.
    AddUnitRow(s.units, 1, QStringLiteral("%line\n%txt=gone\n/%line"), 5);
    AddUnitRow(s.units, 2, QStringLiteral("%alt=砂\n%line\n%txt=b=2\n/%line"));
    AddUnitRow(s.units, 3, QStringLiteral("%line\n%txt=c=3\n/%line"));
    ConvertUnitPriceFigure({s.sheet, s.calc, s.units, s.doc, nullptr});
    // The figure and the formula line leave the root, while its answer, per-quantity and unit
    // elements stay.
    EXPECT_EQ(Calc(s.units, 0), QStringLiteral("ans=1 per=2 unt=m"));
    EXPECT_EQ(Calc(s.units, 1), QStringLiteral("line:::gone")) << "a deleted row stays";
    // The figure number 7 becomes a line of type 詳細図, followed by the root's own line a=1 and then
    // the material's b=2. Elements that are not lines, such as alt, stay in front.
    EXPECT_EQ(Calc(s.units, 2), QStringLiteral("alt=砂 line:詳細図:7: line:::a=1 line:::b=2"));
    EXPECT_EQ(Calc(s.units, 3), QStringLiteral("line:::c=3")) << "only the first gets it";
    EXPECT_EQ(Dump(s.doc), QStringList{u"bltpna/tpna=a"_s}) << "the layout blocks go";
    // The live rows take the sheet's new kind code, including material 3, whose content did not
    // change. The deleted row 1 is left out of this check.
    for (int row : {0, 2, 3}) {
        s.units.SetRow(row);
        EXPECT_EQ(s.units.GetString(tlwTANSLISTKUBN),
                  SheetKindCode(SetSheetKindVariant(skUnitQuantityCalc, 0x100)));
    }
}

// The label and its flag are stored together in one tag value, so a comma inside the label must
// not be read as the separator before the flag, and quotation marks in it must come back
// unchanged. The plain label covers the case without special characters.
TEST(StyleConversion, AHeadingLabelWithACommaKeepsItsFlag)
{
    for (const QString &label :
         {QStringLiteral("土工,その１"), QStringLiteral("\"引用\""), QStringLiteral("普通")}) {
        TXMLTag doc;
        WriteTpna(TTpna{label, 1}, doc);
        TTpna back;
        ReadTpna(back, doc);
        EXPECT_EQ(back.Text, label);
        EXPECT_EQ(back.Flag, 1);
    }
}
