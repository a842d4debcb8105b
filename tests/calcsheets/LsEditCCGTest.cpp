// The general calculation table's settings: defaults, ranges, the column-formula check, merged
// header labels and what OK writes into the settings document.
#include "ZqTest.h"

#include "calcsheets/LsEditCCG.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/LnkCellList.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

QStringList Csv(const QString &text)
{
    TCSVList csv;
    csv.SetCSVText(text);
    return csv;
}

// Reads one entry of the sheet form node; an entry that was not stored comes back empty, which the
// tests use to prove its absence.
QString FormText(const TXMLTag &doc, const QString &name)
{
    return doc.ReadString(doc.FindNode(doc.FindRoot(), {u"%sheetform"_s}), name);
}

TEST(LsEditCCG, TableWithoutItemsShowsTheDefaults)
{
    TXMLTag doc;
    // Load gets a document with a root and nothing else, so every value checked below is a
    // default.
    doc.ForceRoot();
    TLsEditCCG s;
    s.Load(doc, true);
    EXPECT_EQ(s.Items[0].Name, u"ａ");
    EXPECT_EQ(s.Items[0].Type, ktText);
    EXPECT_EQ(s.Items[23].Name, u"ｘ");
    // Starts at 1 because the first column is the text column and differs in its type.
    for (int n = 1; n < KomkMax; ++n) {
        EXPECT_EQ(s.Items[size_t(n)].Type, ktValue);
        EXPECT_EQ(s.Items[size_t(n)].RoundKind, 1); // 四捨五入
        EXPECT_EQ(s.Items[size_t(n)].Digits, 3);    // 小数以下３桁
        EXPECT_EQ(s.Labels[size_t(n)][0], s.Items[size_t(n)].Name);
    }
    EXPECT_EQ(s.Count, 3);
    EXPECT_EQ(s.RowsPerPage, 25);
    EXPECT_EQ(s.PrnGuide, -1);
    EXPECT_TRUE(s.PrintTotals);
}

TEST(LsEditCCG, CountsRowsAndZoomStayInTheirRanges)
{
    const struct
    {
        // A count is kept from 3 to 24, the upper limit matching the last default name ｘ at index
        // 23.
        int In, Out;
    } counts[] = {{2, 3}, {30, 24}, {10, 10}};
    for (const auto &c : counts)
        EXPECT_EQ(TLsEditCCG::ClampCount(c.In), c.Out);
    const struct
    {
        int Rows;
        bool A3, Portrait;
        // Zero rows means not set and takes the default for the paper: 40 or 25 on A3, 25 or 15 on
        // A4, portrait first. Other values are limited, here 5 up to 15 and 200 down to 90.
        int Out;
    } rows[] = {{0, true, true, 40},   {0, true, false, 25}, {0, false, true, 25},
                {0, false, false, 15}, {5, false, true, 15}, {200, true, true, 90}};
    for (const auto &r : rows)
        EXPECT_EQ(TLsEditCCG::ClampRows(r.Rows, r.A3, r.Portrait), r.Out) << r.Rows;
    EXPECT_EQ(TLsEditCCG::ClampZoom(20), 50);
    // Zero is not raised to the lower limit of 50 like 20 is, but stands for the full 100.
    EXPECT_EQ(TLsEditCCG::ClampZoom(0), 100);
    EXPECT_EQ(TLsEditCCG::ClampZoom(150), 100);

    // A stored count out of range loads within it; OK writes only the visible items.
    TXMLTag doc;
    // Field 2 is the count, 30, which loads as 24, and the 8 in field 10 is the paper size A3. The
    // row count is left empty, so A3 landscape gives its default of 25.
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {u"%sheetform"_s}), u",,30,,,,,,,0,8,0,0"_s,
                    u"%sheet"_s);
    TLsEditCCG s;
    s.Load(doc, true);
    EXPECT_EQ(s.Count, 24);
    EXPECT_TRUE(s.A3);
    EXPECT_FALSE(s.Portrait);
    EXPECT_EQ(s.RowsPerPage, 25);
    // Items 0 to 3 remain visible, so cols_3 is the last entry written.
    s.Count = 4;
    s.Store(doc, nullptr);
    EXPECT_FALSE(FormText(doc, u"cols_3"_s).isEmpty());
    EXPECT_TRUE(FormText(doc, u"cols_4"_s).isEmpty());
}

TEST(LsEditCCG, ItemsRoundTripWithNoRoundingAndNoDigits)
{
    TXMLTag doc;
    doc.ForceRoot();
    TLsEditCCG s;
    s.Load(doc, true);
    s.Count = 4;
    s.Items[1] = {u"幅"_s, ktDistance, 0, KomkNoDigits, QString(), false, QString(), false};
    // The formula and the text after it carry full-width and ordinary blanks at their ends; both
    // are stored trimmed, as b*c and A1.
    s.Items[3] = {u"面積"_s, ktValue, 2, 1, u"　b*c "_s, true, u" A1　"_s, true};
    s.Store(doc, nullptr);
    // The fields follow the order of the item's members. No rounding is stored as -1 and no digits
    // as -900, and both must load back as 0 and KomkNoDigits.
    EXPECT_EQ(Csv(FormText(doc, u"cols_1"_s)), (QStringList{u"幅"_s, u"4"_s, u"-1"_s, u"-900"_s,
                                                            QString(), u"0"_s, QString(), u"0"_s}));
    EXPECT_EQ(FormText(doc, u"cols_3"_s), u"面積,2,1,1,b*c,1,A1,1");
    TLsEditCCG again;
    again.Load(doc, true);
    EXPECT_EQ(again.Items[1].RoundKind, 0);
    EXPECT_EQ(again.Items[1].Digits, KomkNoDigits);
    EXPECT_EQ(again.Items[3].Formula, u"b*c");
    EXPECT_TRUE(again.Items[3].Average);
}

TEST(LsEditCCG, ColumnFormulaChecksWithTheTestValues)
{
    // Only the form of the expression counts: b/(c-c) divides by zero with any values and still
    // passes, while a missing operand or bracket fails. An empty or blank formula is valid as
    // well.
    const struct
    {
        QString Formula;
        bool Valid;
    } cases[] = {{u"b*c"_s, true}, {u"b*"_s, false},   {u"b/(c-c)"_s, true}, {QString(), true},
                 {u"　"_s, true},  {u"(b+c"_s, false}, {u"b+c*2"_s, true}};
    for (const auto &c : cases)
        EXPECT_EQ(TLsEditCCG::FormulaValid(3, c.Formula), c.Valid) << c.Formula.toStdString();
}

TEST(LsEditCCG, MergedLabelsAreStoredByTheirTopLeftCell)
{
    TXMLTag doc;
    doc.ForceRoot();
    TLsEditCCG s;
    s.Load(doc, true);
    // The second line must exist before an area reaching down to label row 1 can be merged.
    s.SetHeadLines(2);
    s.Labels[1][0] = u"寸法"_s;
    s.Merge({1, 0, 2, 1});
    EXPECT_EQ(s.AreaOf(2, 1), (TGridRect{1, 0, 2, 1}));
    s.Store(doc, nullptr);
    // The key counts column and line from one, so cell 1, 0 is cell_2-1. After the text come the
    // additional columns and lines covered, here one each; the covered cells have no entry of
    // their own.
    EXPECT_EQ(FormText(doc, u"cell_2-1"_s), u"寸法,1,1");
    EXPECT_TRUE(FormText(doc, u"cell_3-1"_s).isEmpty());
    EXPECT_TRUE(FormText(doc, u"cell_2-2"_s).isEmpty());
    TLsEditCCG again;
    again.Load(doc, true);
    EXPECT_EQ(again.AreaOf(2, 1), (TGridRect{1, 0, 2, 1}));
    // Dissolving gives the single cells back.
    again.Dissolve({2, 1, 2, 1});
    EXPECT_EQ(again.AreaOf(2, 1), (TGridRect{2, 1, 2, 1}));
}

TEST(LsEditCCG, MoreHeaderLinesMoveTheStoredLinkRowsExceptTotals)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *links = doc.ForceNode(root, {u"%blcln"_s});
    doc.WriteString(links, u"A,5,C-4"_s, u"%clval_0"_s);
    doc.WriteString(links, u"B,5,D-合計"_s, u"%clval_1"_s);
    TXMLNode *layout = doc.ForceNode(root, {u"%colsattr"_s});
    doc.WriteString(layout, u"1,12.5"_s, u"list_0"_s);
    // Links can stand both in the document and in this separate list, and Store has to move both
    // by the same amount.
    TLnkCellList list;
    list.AddLink(5, u"面積"_s, nullptr, QString(), QString(), u"E-6"_s);
    TLsEditCCG s;
    s.Load(doc, true);
    s.SetHeadLines(3);
    s.Store(doc, &list);
    // Two more header lines turn C-4 into C-6 and, in the list, E-6 into E-8. A moved entry is
    // written back with its fields in quotes, so the text differs from the unquoted original in
    // more than the row.
    EXPECT_EQ(doc.ReadString(links, u"%clval_0"_s), u"\"A\",\"5\",\"C-6\"");
    EXPECT_EQ(Csv(doc.ReadString(links, u"%clval_1"_s)).value(2), u"D-合計");
    EXPECT_EQ(list[0]->Position, u"E-8");
    // Only paper, orientation, item count or totals empty the column layout.
    EXPECT_EQ(doc.ReadString(layout, u"list_0"_s), u"1,12.5");
    TLsEditCCG paper;
    paper.Load(doc, true);
    paper.A3 = true;
    paper.Store(doc, nullptr);
    // Changing the paper empties the field that held 12.5, which the added header lines had left
    // alone.
    EXPECT_EQ(Csv(doc.ReadString(layout, u"list_0"_s)).value(1), QString());
}

} // namespace
