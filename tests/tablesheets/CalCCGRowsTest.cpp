// The general table's rows on a work sheet: computed columns written as cell formulas that the
// sheet evaluates, runs that start without a distance, subtotal rows summing their column since
// the previous one, and the subtotal-row test.
#include "tablesheets/CalCCGRows.h"
#include "ZqTest.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// 測点, 距離, 断面積 (averaged), 平均断面積 = c averaged, 体積 = b*d summed.
struct TTable
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    TColObjList columns;
    std::unique_ptr<TCalCCGRows> rows;

    TTable()
    {
        TXMLTag doc;
        TXMLNode *form = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%sheetform")});
        doc.WriteString(form, QStringLiteral(",,5,,,1,,1,,1,9,100,25"), QStringLiteral("%sheet"));
        const QStringList items = {
            QStringLiteral("測点,3,0,0,,0,,0"), QStringLiteral("距離,4,0,2,,0,,0"),
            QStringLiteral("断面積,2,0,2,,0,,1"), QStringLiteral("平均,2,0,3,c,0,,1"),
            QStringLiteral("体積,2,0,3,b*d,1,V,0")};
        for (int i = 0; i < items.size(); ++i)
            doc.WriteString(form, items.at(i), TXMLTag::MakeTagName(QStringLiteral("%cols"), i));
        columns.LoadColumnDefs(doc, ReadCalCCGLayout(doc), false, nullptr);
        TSheet &s = W();
        s.SetColCount(5);
        s.SetRowCount(9);
        s.SetFixedRows(1);
        // The cell types the table's columns get when it is built.
        const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtNumber,
                                 CellCode::DtNumber, CellCode::DtNumber};
        for (int c = 1; c <= 5; ++c)
            s.GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
        s.AutoCalc = 1;
        rows = std::make_unique<TCalCCGRows>(s, columns);
    }
    TSheet &W() { return *sheet; }
    void Type(int row, const QStringList &texts)
    {
        rows->SetupRow(row, false);
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts[c - 1].isEmpty())
                W().SetEntryText(c, row, texts[c - 1], false);
    }
    QString Entry(int col, int row)
    {
        QString text;
        W().GetEditText(col, row, text, false);
        return text;
    }
    double Shown(int col, int row)
    {
        return double(StrToFloatSafe(W().GetCell(col, row, 2)->DisplayText(0)));
    }
};

TEST(CalCCGRows, ComputedColumnsAndSubtotalsBecomeCellFormulas)
{
    TTable t;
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
        if (c.shown != 0)
            EXPECT_DOUBLE_EQ(t.Shown(c.col, c.row), c.shown) << c.col << "," << c.row;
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
    TTable t;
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
