// The calculation-table summaries' model over a small work on both back ends: which sheets are
// listed, the layouts by kind, the signed total and what a save stores back.
#include "../mainwindow/TreeWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "sheetgrid/Book.h"
#include "summaries/SumX.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

QStringList Tags(TSheet &work)
{
    QStringList tags;
    for (int c = 1; c <= work.GetColCount(); ++c)
        tags << work.GetColRecord(c, 0)->Text2;
    return tags;
}

// The node's sheets: listed or not, with quantity and deduction.
const struct
{
    qint32 no;
    int kind;
    const char *name;
    double quantity;
    int deducted;
    int del;
    bool listed;
} kSheets[] = {
    {301, skVolumeRecord, "体積調書", 12.5, 0, 0, true},
    {302, skAvgSectionVolume, "平均断面", 30.25, 1, 0, true},
    {303, skAreaRecord, "面積調書", 4.125, 0, 0, true},
    {304, skSteelCalc, "鋼材", 2, 0, 0, true}, // another calculation group is listed too
    {305, skPriceBreakdown, "代価", 99, 0, 0, false},
    {306, skVolumeRecord, "削除済", 99, 0, 5, false},
    {307, skRecordTally, "集計", 99, 0, 0, false},
};

class SumXTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        BuildWork(work);
        Sheet(work, 300, 7, skVolumeTally, "体積数量集計表", 0);
        for (const auto &s : kSheets) {
            Sheet(work, s.no, 7, s.kind, s.name, s.no);
            ASSERT_NO_FATAL_FAILURE(SheetQuantity(work, s.no, s.quantity, s.deducted, s.del));
        }
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
    }
    TLsObj Summary(int kind, qint32 no = 300)
    {
        TLsObj ls;
        ls.LsNo = no;
        ls.LsTyp = kind;
        ls.LsNam = U("集計表");
        return ls;
    }
    Extended StoredTotal(qint32 no = 300)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetFloat(slwSUMLISTNUM1);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    TBook workBook, footBook;
    TSumXSheet sheet;
};

TEST_P(SumXTest, ListsTheNodesLiveCalculationSheetsAndStoresTheirSignedTotal)
{
    TSumXData data;
    data.Load(*tool, 300, skVolumeTally);
    ASSERT_TRUE(data.Found);
    EXPECT_EQ(data.NodeName, U("盛土"));
    QStringList names;
    for (const TSumXRow &r : data.Rows)
        names << r.Name;
    QStringList listed;
    Extended expected = 0;
    for (const auto &s : kSheets)
        if (s.listed) {
            listed << U(s.name);
            expected += s.deducted ? -s.quantity : s.quantity;
        }
    EXPECT_EQ(names, listed);
    StoreSumXHidden(db, Summary(skVolumeTally), 1);
    EXPECT_DOUBLE_EQ(double(StoredTotal()), double(expected));
    EXPECT_TRUE(db.Modified);
}

TEST_P(SumXTest, EachKindHasItsLayoutAndOtherKindsNone)
{
    const struct
    {
        int kind;
        const char *tags;
    } cases[] = {
        {skVolumeTally, "%msy,%val,%kjo,%anb,%bik"},
        {skAreaTally, "%msy,%val,%kjo,%anb,%bik"},
        {skRecordTally, "%msy,%val,%anb,%bik"},
        {skSteelTally, "%msy,%val,%bik"},
        {skRebarTally, "%msy,%val,%bik"},
        {skQuantityTally, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        TBook work, foot;
        TSumXSheet built;
        const TSheetPair pair = built.Build(work, foot, Summary(c.kind));
        EXPECT_EQ(pair.Work ? Tags(*pair.Work).join(u',') : QString(), U(c.tags));
        if (!pair.Work)
            continue;
        // The ticks are never printed or exported.
        for (int col = 1; col <= pair.Work->GetColCount(); ++col)
            EXPECT_EQ(pair.Work->GetColRecord(col, 0)->Output,
                      Tags(*pair.Work)[col - 1] == u"%kjo" || Tags(*pair.Work)[col - 1] == u"%anb"
                          ? 0
                          : 1);
    }
}

TEST_P(SumXTest, ATickedDeductionCountsNegativelyAndOnlyRecordsMayBeApportioned)
{
    TSumXData data;
    data.Load(*tool, 300, skVolumeTally);
    const TSheetPair pair = sheet.Build(workBook, footBook, Summary(skVolumeTally));
    ApplySumXMarume(*pair.Work, *pair.Foot, data.Marume);
    sheet.Fill(*pair.Work, data.Rows);
    TSheet &w = *pair.Work;
    const Extended before = sheet.GrandTotal(w);
    const int first = w.GetFixedRows() + 1;
    ASSERT_EQ(w.GetRowCount() - w.GetFixedRows(), int(data.Rows.size()));
    w.SetEntryText(3, first, QStringLiteral("1"), true); // 体積調書 deducted
    w.UpdateFootTotals();
    EXPECT_DOUBLE_EQ(double(sheet.GrandTotal(w)), double(before - 2 * data.Rows[0].Quantity));
    for (int i = 0; i < int(data.Rows.size()); ++i)
        EXPECT_EQ(w.GetCell(4, first + i, 2)->Protect == 0,
                  SumXCanApportion(data.Rows[size_t(i)].Kind))
            << data.Rows[size_t(i)].Name.toStdString();
}

TEST_P(SumXTest, ASaveStoresTheTicksAndRemarksOfChangedRowsAndTheTotal)
{
    TSumXData data;
    data.Load(*tool, 300, skVolumeTally);
    const TSheetPair pair = sheet.Build(workBook, footBook, Summary(skVolumeTally));
    sheet.Fill(*pair.Work, data.Rows);
    TSheet &w = *pair.Work;
    const int first = w.GetFixedRows() + 1;
    w.SetEntryText(4, first, QStringLiteral("1"), true);
    w.SetEntryText(5, first, U("盛土部"), true);
    w.SetEntryText(3, first + 1, QString(), true); // 平均断面 no longer deducted
    w.UpdateFootTotals();
    const std::vector<int> changed = sheet.ReadBack(w, data.Rows);
    EXPECT_EQ(changed, (std::vector<int>{0, 1}));
    data.Store(*tool, changed, sheet.GrandTotal(w), [](TXMLTag &) {});
    TSumXData again;
    again.Load(*tool, 300, skVolumeTally);
    EXPECT_TRUE(again.Rows[0].Apportioned);
    EXPECT_EQ(again.Rows[0].Remark, U("盛土部"));
    EXPECT_FALSE(again.Rows[1].Deducted);
    Extended all = 0;
    for (const TSumXRow &r : again.Rows)
        all += r.Quantity;
    EXPECT_DOUBLE_EQ(double(StoredTotal()), double(all));
}

TEST_P(SumXTest, ANodeWithoutCalculationSheetsStoresZero)
{
    Sheet(work, 400, 13, skSteelTally, "鋼材数量集計表", 5);
    auto t = WorkTable<TTblSLW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({130}));
    t->ReadRecord();
    t->Edit();
    t->SetInteger(slwDELCOUNT, 2);
    t->Post();
    {
        auto s = WorkTable<TTblSLW>(work);
        s->SelectIndex(0);
        ASSERT_TRUE(s->FindKey({400}));
        s->ReadRecord();
        s->Edit();
        s->SetFloat(slwSUMLISTNUM1, 8);
        s->Post();
    }
    StoreSumXHidden(db, Summary(skSteelTally, 400), 1);
    EXPECT_EQ(StoredTotal(400), 0);
}

ZQ_DB_TEST_SUITE(SumXTest);

} // namespace
