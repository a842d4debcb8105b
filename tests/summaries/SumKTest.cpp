// The work-section management summary over a small work on both back ends: its rows (taken-up
// nodes of levels 1 to 4, untallied subtrees left out, a work type without items kept, an
// unpicked node's children visited), the sections in display order with their colours, and the
// totals and remainders as the sheet computes them.
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "sheetgrid/Book.h"
#include "summaries/SumK.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace zq::summaries;

// Runs TSumKModel over a small work and compares the sheet's cells with the expected texts. SetUp
// writes the tree and the design quantities. Sections() adds the stored sections and each item's
// shares, so a test that wants them calls it before Open(), which loads the tree and then takes
// the model through Load, Build and Fill. Data rows start after the fixed rows in the order of
// model.Rows, which puts 細別m3 fourth and 細別式 fifth.
class SumKTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TopRows();
        Row(work, 100, 4, 4, 0, "細別m3", 0, kTallied);
        Row(work, 101, 4, 4, 1, "細別式", 0, kTallied);
        Row(work, 5, 2, 2, 1, "工種項目なし", 0, kTallied);
        Row(work, 6, 2, 2, 2, "工種集計外", 0, kTallied);
        Row(work, 7, 3, 6, 0, "種別集計外", 0, kTallied);
        // Its flags keep this item out, and nodes 6 and 7 above it drop out too although they are
        // tallied themselves. Node 5, which has no children at all, keeps its row.
        Row(work, 102, 4, 7, 0, "細別集計外", 0, "000001100");
        Row(work, 8, 2, 2, 3, "工種拾わない", 0, kTallied);
        Set<TTblTRW>(8, {{trwSENTAKUSIGN, 0}});
        Row(work, 9, 3, 8, 0, "種別拾う", 0, kTallied);
        Set<TTblTRW>(
            100,
            {{trwMSYOTANI, U("m3")}, {trwTREEMARUME, RoundingText(1, 1)}, {trwKONKPLANNUM, 10.04}});
        Set<TTblTRW>(101, {{trwMSYOTANI, U("式")}, {trwKONKPLANNUM, 2.5}});
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
    }
    // Sections 0 to 2 stored, shown in the order 2, 0, 1; item 100 holds 1 of section 0 and
    // 2.25 (typed) of section 1, item 101 holds 3 of section 0 (from the estimate).
    void Sections()
    {
        TColObjList list;
        TKBSections sections(db, *tool);
        for (int i = 0; i < 3; ++i) {
            TColObjItem &s = list.AddSection(true);
            s.KojiName = QStringLiteral("工区%1").arg(i);
        }
        // The sections are moved before they are stored, so the display order 2, 0, 1 has to
        // survive the way through the database.
        list.Move(2, 0);
        for (const auto &s : list.Items)
            sections.StoreSection(*s);
        // Shares are filed under the tag name of the section number, not under its place in the
        // display, so moving a section leaves them attached. The first field of the text is the
        // quantity; the two that end in 1 and 2 are expected in colours 48 and 49 below.
        const auto quantities = [&](std::initializer_list<std::pair<int, const char *>> items) {
            TXMLTag doc;
            for (const auto &[n, q] : items)
                doc.WriteString(
                    doc.ForceNode(doc.ForceRoot(), {U("%blkbsum"), TColObjItem{n}.TagName()}), U(q),
                    U("%konkplannum"));
            return doc.GetTagText();
        };
        Set<TTblTRW>(100, {{trwTREESANSIKI, quantities({{0, "1,0,1,0"}, {1, "2.25,0,2,1"}})}});
        Set<TTblTRW>(101, {{trwTREESANSIKI, quantities({{0, "3,0,2,2"}})}});
    }
    TSheet *Open(TSumKModel &model)
    {
        // This helper returns a value, so the ASSERT form, which returns without one, could not be
        // used here.
        EXPECT_NO_FATAL_FAILURE(Load());
        model.Load(db, *tool, disp);
        TSheet *sheet = model.Build(workBook, footBook, U("工区管理総括表")).Work;
        model.Fill(*sheet);
        return sheet;
    }
    QString Cell(TSheet &sheet, int col, int row)
    {
        return sheet.GetCell(col, row, 2)->DisplayText(0).trimmed();
    }
    QStringList Names(const TSumKModel &model)
    {
        QStringList out;
        for (const TRowObjItem &r : model.Rows)
            out << r.Item.Name;
        return out;
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    TBook workBook, footBook;
};

TEST_P(SumKTest, WithoutSectionsThreeEmptyColumnsAndTheDesignQuantitiesRemain)
{
    TSumKModel model;
    TSheet *sheet = Open(model);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Names(model), QStringList({U("工事"), U("工種A"), U("種別A"), U("細別m3"),
                                         U("細別式"), U("工種項目なし"), U("種別拾う")}));
    EXPECT_EQ(sheet->GetColCount(), 10);
    const int first = sheet->GetFixedRows() + 1, m3 = first + 3, lump = first + 4;
    // The name is read with ValueText because Cell() trims its text, and the full-width spaces of
    // the indent count as whitespace.
    EXPECT_EQ(sheet->GetCell(TSumKModel::kNameCol, m3, 2)->ValueText(0), U("　　　細別m3"));
    EXPECT_EQ(Cell(*sheet, TSumKModel::kPlanCol, m3), U("10.0"));
    // With no sections the total stays empty instead of showing 0, while the remainder still shows
    // the whole design quantity.
    EXPECT_EQ(Cell(*sheet, model.TotalCol(), m3), QString());
    EXPECT_EQ(Cell(*sheet, model.RemainderCol(), m3), U("10.0"));
    EXPECT_EQ(Cell(*sheet, TSumKModel::kPlanCol, lump), U("1"));
    EXPECT_EQ(Cell(*sheet, model.RemainderCol(), lump), U("1"));
}

TEST_P(SumKTest, SectionsStandInTheirOrderWithTheirColoursTotalsAndRemainders)
{
    Sections();
    TSumKModel model;
    TSheet *sheet = Open(model);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(model.Sections.Count(), 3);
    EXPECT_EQ(model.Sections[0].KojiName, U("工区2"));
    const int first = sheet->GetFixedRows() + 1, m3 = first + 3, lump = first + 4;
    // The column names follow the section numbers, not their places: section 2 was moved to the
    // front, so sections 0 and 1 stand to its right.
    const int s2 = TSumKModel::kFirstSectionCol, s0 = s2 + 1, s1 = s2 + 2;
    EXPECT_EQ(Cell(*sheet, s2, 2), U("工区2"));
    EXPECT_EQ(Cell(*sheet, s0, m3), U("1.0"));
    EXPECT_EQ(Cell(*sheet, s1, m3), U("2.25"));
    EXPECT_EQ(sheet->GetCell(s1, m3, 2)->FontColor, 48) << "typed by hand";
    EXPECT_EQ(sheet->GetCell(s0, lump, 2)->FontColor, 49) << "from the estimate";
    EXPECT_EQ(sheet->GetCell(s0, m3, 2)->FontColor, -1);
    // The sum 1 + 2.25 = 3.25 shows as 3.3 by the item's half-up rounding at one decimal. The
    // remainder starts from the shown values, 10.0 - 3.3 = 6.7; the unrounded 10.04 - 3.25 = 6.79
    // would show as 6.8.
    EXPECT_EQ(Cell(*sheet, model.TotalCol(), m3), U("3.3"));
    EXPECT_EQ(Cell(*sheet, model.RemainderCol(), m3), U("6.7")) << "10.0 less the total as shown";
    // 式: a quantity stands as 1, and so does the total.
    EXPECT_EQ(Cell(*sheet, s0, lump), U("1"));
    EXPECT_EQ(Cell(*sheet, model.TotalCol(), lump), U("1"));
    EXPECT_EQ(Cell(*sheet, model.RemainderCol(), lump), U("0"));
}

ZQ_DB_TEST_SUITE(SumKTest);

} // namespace
