// The standard table editor driven by keys: typed rows saved into the embedding item and shown
// again by a fresh editor, and the warning of a table that needs recalculation.
#include "GuiWait.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalX.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

void TypeIntoCell(TDesignGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->GotoCell(col, row);
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
}

// The rows in use as "value/memo" cells.
QStringList Dump(TFrmCalX &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    for (int r = work.GetFixedRows() + 1; r <= work.GetRowCount(); ++r) {
        if (!RowInUse(work, r))
            continue;
        QStringList cells;
        for (int c = 1; c <= work.GetColCount(); ++c)
            cells << work.GetCell(c, r, 2)->ValueText(0) + u'/' +
                         work.GetCell(c, r, 2)->ValueText(1);
        out << cells.join(u'|');
    }
    return out;
}

struct TEmbedded
{
    calcsheets::TCalcItem item;
    MessageScript messages;

    explicit TEmbedded(int kind)
    {
        item.Sheet.LsTyp = kind;
        item.Sheet.LsNo = 3;
        item.Sheet.LsNam = QStringLiteral("土工");
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 3);
    }
};

TEST(FrmCalX, TypedRowsAreStoredInTheItemAndComeBackInANewEditor)
{
    TEmbedded e(0x441000);
    QStringList typed;
    {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        EXPECT_EQ(form.windowTitle().left(9), QStringLiteral("平均断面体積計算表"));
        TDesignGrid *grid = form.WorkGrid();
        TypeIntoCell(grid, 1, 3, QStringLiteral("No.0"));
        TypeIntoCell(grid, 3, 3, QStringLiteral("10"));
        // Enter in the last column of the last row appends a row for entry.
        TypeIntoCell(grid, 6, 3, QStringLiteral("start"));
        ASSERT_TRUE(WaitUntil([&] { return grid->Sheet()->GetRowCount() == 4; }));
        TypeIntoCell(grid, 1, 4, QStringLiteral("No.1"));
        TypeIntoCell(grid, 2, 4, QStringLiteral("20"));
        TypeIntoCell(grid, 3, 4, QStringLiteral("12"));
        EXPECT_TRUE(form.IsModified());
        typed = Dump(form);
        ASSERT_EQ(typed.size(), 2) << typed.join(u'\n').toStdString();
        ASSERT_TRUE(form.SaveCommand());
        EXPECT_FALSE(form.IsModified());
    }
    EXPECT_EQ(e.item.CalcRows.Count(), 2);
    ASSERT_FALSE(e.item.Links.Count() == 0);
    EXPECT_EQ(e.item.Links[0]->Position, u"E-合計");

    TFrmCalX again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), typed);
    EXPECT_TRUE(e.messages->shown.empty());
}

TEST(FrmCalX, TableThatNeedsRecalculationWarnsAndIsModified)
{
    TEmbedded e(0x461000);
    e.item.CalcRows.AddRow();
    e.item.CalcRows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("A"));
    e.item.CalcRows.SetFloat(clwCALCLISTNUM1, 5);
    e.item.CalcRows.SetFlag(cxfNeedsRecalc, 1);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    EXPECT_TRUE(form.NeedsRecalc);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return !e.messages->shown.empty(); }));
    EXPECT_EQ(e.messages->shown[0].caption, u"警告");
    EXPECT_EQ(e.messages->shown[0].text, TFrmCalX::RecalcWarning());
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetCell(2, 2, 2)->ValueText(0), u"5");
}

} // namespace
