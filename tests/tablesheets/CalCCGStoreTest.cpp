// The general table's rows stored and loaded again: one record per row in use in grid order,
// cells under their column keys with line breaks as "[$D$A]", the row's station, quantity and
// remarks, the subtotal flag, and deleted records left out.
#include "tablesheets/CalCCGStore.h"
#include "CalCCGTable.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::TCCGTable;

namespace {

TEST(CalCCGStore, RowsComeBackAsTheyWereStored)
{
    TCCGTable t;
    const QString remark = QStringLiteral("盛土\r\n区間");
    t.Type(2, {QStringLiteral("No.0"), QString(), QStringLiteral("10")});
    t.Type(3, {QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("12"), QString(),
               QString(), remark});
    t.Type(4, {QStringLiteral("No.2"), QStringLiteral("20"), QStringLiteral("14")});
    t.rows->SetupRow(5, true);
    SetRowInUse(t.W(), 5, true);
    t.W().GetRowRecord(5, 1)->Object = std::make_unique<TCalXRowObj>();
    // Row 6 is set up but never typed into: it is not stored.
    t.W().GetRowRecord(6, 1)->Object = std::make_unique<TCalXRowObj>();
    t.rows->SetupRow(6, false);
    t.rows->RecalcCells();
    t.W().RecalcAll();

    TMemCLW records;
    TCalCCGStore store(t.W(), t.columns, *t.rows);
    store.SheetNo = 12;
    store.KindCode = QStringLiteral("CCG00");
    store.Save(records);
    ASSERT_EQ(records.Count(), 4);
    const struct
    {
        int order;
        double quantity;
        bool subtotal;
    } expected[] = {{0, 0, false}, {1, 220, false}, {2, 260, false}, {3, 480, true}};
    const QString stations[] = {QStringLiteral("No.0"), QStringLiteral("No.1"),
                                QStringLiteral("No.2"), QString::fromUtf16(CalCCGSubtotalCaption)};
    for (int i = 0; i < 4; ++i) {
        records.SetRow(i);
        EXPECT_EQ(records.GetInteger(clwCALCLISTORDER), expected[i].order) << i;
        EXPECT_EQ(records.GetInteger(clwSUMLISTNO), 12) << i;
        EXPECT_EQ(records.GetString(clwCALCLISTKUBN), QStringLiteral("CCG00")) << i;
        EXPECT_EQ(records.GetString(clwCALCLISTSOKUTEN), stations[i]) << i;
        EXPECT_DOUBLE_EQ(double(records.GetFloat(clwCALCLISTNUM1)), expected[i].quantity) << i;
        EXPECT_EQ(records.GetFlag(cxfSubtotal) == 1, expected[i].subtotal) << i;
        EXPECT_EQ(records.GetFlag(4), 0) << i;
    }
    records.SetRow(1);
    EXPECT_EQ(records.GetString(clwCALCLISTTEKIYO), remark);
    const QString block = records.GetString(clwCALCLISTSANSIKI);
    EXPECT_TRUE(block.contains(QStringLiteral("盛土[$D$A]区間"))) << block.toStdString();
    EXPECT_FALSE(block.contains(remark));

    // A deleted record stays out; the others come back in their order.
    records.AddRow();
    records.SetRow(4);
    records.SetInteger(clwDELCOUNT, 1);
    records.SetString(clwCALCLISTSANSIKI, block);
    TCCGTable again;
    TCalCCGStore loaded(again.W(), again.columns, *again.rows);
    again.W().SetRowCount(2); // the header and one empty row
    loaded.Load(records);
    ASSERT_EQ(again.W().GetRowCount(), 6);
    again.rows->RecalcCells();
    again.W().RecalcAll();
    for (int row = 2; row <= 5; ++row)
        for (int col = 1; col <= 6; ++col)
            EXPECT_EQ(again.Entry(col, row), t.Entry(col, row)) << col << "," << row;
    EXPECT_TRUE(again.rows->IsSubtotalRow(5));
    EXPECT_DOUBLE_EQ(again.Shown(5, 5), 480);
    QString text;
    again.W().GetEditText(6, 3, text, false);
    EXPECT_EQ(text, remark);
}

} // namespace
