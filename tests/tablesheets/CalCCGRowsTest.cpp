// The general table's rows on a work sheet: computed columns written as cell formulas that the
// sheet evaluates, runs that start without a distance, subtotal rows summing their column since
// the previous one, and the subtotal-row test.
#include "CalCCGTable.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::TCCGTable;

namespace {

TEST(CalCCGRows, ComputedColumnsAndSubtotalsBecomeCellFormulas)
{
    TCCGTable t;
    t.Type(2, {QStringLiteral("No.0"), QString(), QStringLiteral("10")});
    t.Type(3, {QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("12")});
    t.Type(4, {QStringLiteral("No.2"), QStringLiteral("20"), QStringLiteral("14")});
    t.rows->SetupRow(5, true);
    t.Type(6, {QStringLiteral("No.3"), QString(), QStringLiteral("16")}); // a new run
    t.Type(7, {QStringLiteral("No.4"), QStringLiteral("20"), QStringLiteral("18")});
    t.Type(8, {QStringLiteral("No.5")});
    t.rows->SetupRow(9, true);
    t.rows->RecalcCells();
    t.W().RecalcAll();

    const struct
    {
        int col, row;
        const char16_t *entry;
        double shown;
    } cases[] = {
        {4, 2, u"", 0},
        {5, 2, u"", 0}, // the first row has nothing to average with
        {4, 3, u"=((C2+C3)/2)", 11},
        {5, 3, u"=B3*D3", 220},
        {4, 4, u"=((C3+C4)/2)", 13},
        {5, 4, u"=B4*D4", 260},
        {5, 5, u"=E2+E3+E4", 480},
        {4, 6, u"", 0},
        {5, 6, u"", 0}, // no distance: a run starts again
        {4, 7, u"=((C6+C7)/2)", 17},
        {5, 7, u"=B7*D7", 340},
        {5, 8, u"", 0}, // a row without values
        {5, 9, u"=E6+E7+E8", 340},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(t.Entry(c.col, c.row), QString::fromUtf16(c.entry)) << c.col << "," << c.row;
        if (c.shown != 0) {
            EXPECT_DOUBLE_EQ(t.Shown(c.col, c.row), c.shown) << c.col << "," << c.row;
        }
    }
    EXPECT_EQ(t.Entry(1, 5), QString::fromUtf16(CalCCGSubtotalCaption));
    EXPECT_FALSE(t.rows->HasValues(8));
    EXPECT_TRUE(t.rows->IsStartRow(6));
    EXPECT_FALSE(t.rows->IsStartRow(7));

    // A subtotal right below another sums nothing; clearing empties the sums.
    t.rows->SetupRow(6, true);
    EXPECT_EQ(t.rows->UpdateSubtotalRow(6, false), 5);
    EXPECT_EQ(t.Entry(5, 6), QStringLiteral("=0"));
    t.rows->UpdateSubtotalRow(9, true);
    EXPECT_EQ(t.Entry(5, 9), QString());
}

TEST(CalCCGRows, SubtotalRowIsKnownByItsSumsOrItsCaption)
{
    TCCGTable t;
    t.rows->SetupRow(3, true);
    EXPECT_TRUE(t.rows->IsSubtotalRow(3));
    EXPECT_TRUE(t.W().GetCell(5, 3, 2)->Protect != 0);
    t.rows->SetupRow(3, false);
    EXPECT_FALSE(t.rows->IsSubtotalRow(3));
    const struct
    {
        const char16_t *caption;
        uint8_t align;
        bool protect, subtotal;
    } cases[] = {
        {u"小　　計", CellCode::HaCenter, true, true}, {u"小 計", CellCode::HaCenter, true, true},
        {u"小計", CellCode::HaLeft, true, false},      {u"小計", CellCode::HaCenter, false, false},
        {u"合計", CellCode::HaCenter, true, false},
    };
    for (const auto &c : cases) {
        TCellObj *cell = t.W().CellForWrite(1, 4);
        t.W().SetEntryText(1, 4, QString::fromUtf16(c.caption), false);
        cell->HAlign = c.align;
        cell->Protect = c.protect ? CellCode::PrAll : 0;
        EXPECT_EQ(t.rows->IsSubtotalRow(4), c.subtotal)
            << QString::fromUtf16(c.caption).toStdString();
    }
}

} // namespace
