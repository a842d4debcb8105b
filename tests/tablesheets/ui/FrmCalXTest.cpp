// The standard table editor driven by keys: typed rows saved into the embedding item and shown
// again by a fresh editor, and the warning of a table that needs recalculation.
#include "GuiWait.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalX.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// Typing starts a new entry, so the text a cell already held is replaced, and Enter commits it. In
// the last column of the last row that Enter also appends a row, which callers wait for before
// they type further down.
void TypeIntoCell(TDesignGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->GotoCell(col, row);
    QTest::keyClicks(grid, text);
    QTest::keyClick(grid, Qt::Key_Return);
}

// The rows in use as "entry/memo/shown" cells.
QStringList Dump(TFrmCalX &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    // Starts below the heading rows, whose number differs between the sheet kinds. Rows not in use
    // are left out, so the empty row kept for entry never appears in the result.
    for (int r = work.GetFixedRows() + 1; r <= work.GetRowCount(); ++r) {
        if (!RowInUse(work, r))
            continue;
        QStringList cells;
        for (int c = 1; c <= work.GetColCount(); ++c) {
            QString entry;
            work.GetEditText(c, r, entry, false);
            const TCellObj *cell = work.GetCell(c, r, 2);
            // A computed volume gives "=B4*D4//220.000": its formula, an empty memo and the shown
            // number. Comparing two dumps therefore checks the formulas as well as their results.
            cells << entry + u'/' + cell->ValueText(1) + u'/' + cell->DisplayText(0);
        }
        out << cells.join(u'|');
    }
    return out;
}

// An item as a calculation sheet would embed it, built without a database, with the script that
// answers and records the messages shown. It must outlive the forms set up on it, since their
// saves write into the item.
struct TEmbedded
{
    calcsheets::TCalcItem item;
    MessageScript messages;

    explicit TEmbedded(int kind)
    {
        item.Sheet.LsTyp = kind;
        item.Sheet.LsNo = 3;
        item.Sheet.LsNam = QStringLiteral("土工");
        // Bit 4 says that the sheet is blank; the first test expects a save with two stations to
        // clear it.
        item.Sheet.LsMrk = 4;
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 3);
    }
};

// Shows the quantity statement and types Rows rows of a station, a quantity 3, 4, ... and a
// remark, each appending the next row for entry.
bool TypeStatementRows(TFrmCalX &form, int rows)
{
    form.show();
    form.activateWindow();
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    // The statement has one heading row, so its data begin at row 2. Three rows get the quantities
    // 3, 4 and 5, which is where the total of 12 in the subtotal test comes from.
    for (int r = 2; r < 2 + rows; ++r) {
        TypeIntoCell(grid, 1, r, QStringLiteral("No.%1").arg(r));
        TypeIntoCell(grid, 2, r, QString::number(r + 1));
        TypeIntoCell(grid, 3, r, QStringLiteral("fill"));
        // The next pass types into the appended row, so it has to exist first. If it does not come
        // in time the result is false, and the callers stop there.
        if (!WaitUntil([&] { return work.GetRowCount() == r + 1; }))
            return false;
    }
    return true;
}

// Writes the editor's table into the print book as its preview does; gives the printed sheet.
TSheet *PrintSheet(TFrmCalX &form, TZQXlsCtrl &ctrl)
{
    form.FXlsCtrl = &ctrl;
    const QString name = form.FLsData.LsNam;
    TXlsPrnBook &book = ctrl.PrnBook();
    EXPECT_GE(book.CreateBook(name, 0, 0), 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    entry->Number = form.FLsData.LsNo;
    // The entry points at the form's own sheet data and keeps no copy, so it is good only as long
    // as the form.
    entry->Header = &form.FLsData;
    entry->BookName = name;
    entry->SheetName = MakeSheetName(form.FLsData.LsNam);
    book.OpenBook(name, name);
    book.SelectBook(name);
    form.OutputSheet(book, *entry);
    // The form holds the control only during the output, so it keeps no pointer to one that the
    // caller destroys first.
    form.FXlsCtrl = nullptr;
    // Index 0 is the book just written only because each caller passes a control that has printed
    // nothing yet.
    return book.BookAt(0)->GridBook->GetSheet(0);
}

// Output rows whose first column begins with Text.
int RowOf(TSheet &out, const QString &text)
{
    // Gives the first match from the top, or 0 when there is none, as rows count from 1.
    for (int r = 1; r <= out.GetRowCount(); ++r)
        if (out.GetCell(1, r, 2)->ValueText(0).startsWith(text))
            return r;
    return 0;
}

// Counts the cells with font colour 55, by which these tests recognise a cell hidden in print;
// each comparison adds 0 or 1.
int HiddenCells(TSheet &out)
{
    int count = 0;
    for (int r = 1; r <= out.GetRowCount(); ++r)
        for (int c = 1; c <= out.GetColCount(); ++c)
            count += out.GetCell(c, r, 2)->FontColor == 55;
    return count;
}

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
        // This table has two heading rows, so the first station goes into row 3.
        TypeIntoCell(grid, 1, 3, QStringLiteral("No.0"));
        TypeIntoCell(grid, 3, 3, QStringLiteral("10"));
        // Enter in the last column of the last row appends a row for entry.
        TypeIntoCell(grid, 6, 3, QStringLiteral("start"));
        // Row 4 must exist before the second station is typed into it.
        ASSERT_TRUE(WaitUntil([&] { return grid->Sheet()->GetRowCount() == 4; }));
        TypeIntoCell(grid, 1, 4, QStringLiteral("No.1"));
        TypeIntoCell(grid, 2, 4, QStringLiteral("20"));
        // With 10 above, the average is (10 + 12) / 2 = 11 and the volume 20 x 11 = 220, as the
        // dump of the second row must show. No remark follows, so no third row is appended.
        TypeIntoCell(grid, 3, 4, QStringLiteral("12"));
        EXPECT_TRUE(form.IsModified());
        typed = Dump(form);
        ASSERT_EQ(typed.size(), 2) << typed.join(u'\n').toStdString();
        // The average and the volume follow from the typed values.
        EXPECT_TRUE(typed[1].contains(QStringLiteral("=(C3+C4)/2//11.000|=B4*D4//220.000")))
            << typed[1].toStdString();
        ASSERT_TRUE(form.SaveCommand());
        EXPECT_FALSE(form.IsModified());
    }
    EXPECT_EQ(e.item.CalcRows.Count(), 2);
    // Two stations are all an average table needs: the sheet is not blank.
    EXPECT_EQ(e.item.Sheet.LsMrk & 4, 0);
    // The save also leaves a link on the foot's total of column E, the column that holds the
    // volume. The count is asserted first because the next line reads the first link.
    ASSERT_FALSE(e.item.Links.Count() == 0);
    EXPECT_EQ(e.item.Links[0]->Position, u"E-合計");

    // The first editor is gone by now, so everything shown here comes from the item alone.
    TFrmCalX again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), typed);
    EXPECT_TRUE(e.messages->shown.empty());
}

// A total of more than eighteen digits is shown with an exponent and stored as its number.
TEST(FrmCalX, ATotalPastEighteenDigitsIsStoredAsItsNumber)
{
    TEmbedded e(0x441000);
    {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        TDesignGrid *grid = form.WorkGrid();
        TypeIntoCell(grid, 1, 3, QStringLiteral("No.0"));
        TypeIntoCell(grid, 3, 3, QStringLiteral("20000000000"));
        TypeIntoCell(grid, 6, 3, QStringLiteral("start"));
        ASSERT_TRUE(WaitUntil([&] { return grid->Sheet()->GetRowCount() == 4; }));
        TypeIntoCell(grid, 1, 4, QStringLiteral("No.1"));
        TypeIntoCell(grid, 2, 4, QStringLiteral("100000000"));
        TypeIntoCell(grid, 3, 4, QStringLiteral("20000000000"));
        // The average of the two equal sections is 2E10, and 2E10 x 1E8 = 2E18, a number of
        // nineteen digits. It must show in exponent form here, or the checks after the save would
        // not test that form.
        ASSERT_TRUE(Dump(form)[1].contains(QStringLiteral("2E18"))) << Dump(form)[1].toStdString();
        ASSERT_TRUE(form.SaveCommand());
    }
    e.item.SheetRow.SetRow(0);
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), 2e18);
    // Row index 1 is the second station. The first has no volume, so this row's quantity and the
    // sheet's total are the same number.
    e.item.CalcRows.SetRow(1);
    EXPECT_EQ(double(e.item.CalcRows.GetFloat(clwCALCLISTNUM1)), 2e18);
}

// Opened for the variables of its formula sheet, the table starts with its cell links listed;
// opened to be edited, it does not.
TEST(FrmCalX, OpenedInLinkModeListsItsCellLinks)
{
    TEmbedded e(0x441000);
    // Both passes use the same item, which neither of them saves to, so only the mode differs
    // between them.
    for (const bool linkMode : {false, true}) {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item, linkMode);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        if (linkMode)
            EXPECT_TRUE(WaitUntil([&] { return form.LinkListInUse(); }));
        else
            EXPECT_FALSE(form.LinkListInUse());
    }
}

TEST(FrmCalX, InsertedSubtotalAndDeletedRowKeepTheSums)
{
    TEmbedded e(0x461000);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    ASSERT_TRUE(TypeStatementRows(form, 3));
    auto entries = [&] {
        QStringList out;
        // Stops before the last row, the empty one kept for entry.
        for (int r = 2; r < work.GetRowCount(); ++r) {
            QString text;
            work.GetEditText(2, r, text, false);
            out << text;
        }
        return out;
    };
    auto total = [&] {
        // The foot's total row is taken from the table's roles and not written as a fixed number.
        return form.FootGrid()->Sheet()->GetCell(2, form.Table.Roles.RowTotCur, 2)->DisplayText(0);
    };
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    work.GetSelectedRows()->Select(4, 0);
    // The menu's state depends on the selection, so it is refreshed after the row is selected; a
    // disabled action would ignore the trigger.
    form.SetMenus();
    ASSERT_TRUE(form.MIInsertSyokei->isEnabled());
    CommandGuard().Clear();
    form.MIInsertSyokei->trigger();
    // The subtotal goes in above the selected row 4 and adds the rows before it, 3 + 4 = 7, while
    // the quantity 5 moves down to row 5.
    EXPECT_EQ(entries(), QStringList({u"3"_s, u"4"_s, u"=B2+B3"_s, u"5"_s}));
    EXPECT_EQ(work.GetCell(1, 4, 2)->ValueText(0), u"小    計");
    // 3 + 4 + 5 = 12: the subtotal of 7 is not counted a second time, which would give 19.
    EXPECT_EQ(total().toDouble(), 12.0);

    work.GetSelectedRows()->Clear();
    work.GetSelectedRows()->Select(3, 0);
    CommandGuard().Clear();
    // Deleting asks first, so the answer has to be in the script before the command is triggered.
    e.messages->answers = {MsgAnswer::Yes};
    form.MIDelete->trigger();
    ASSERT_EQ(e.messages->shown.size(), 1u);
    // With the quantity 4 gone, the subtotal's formula shrinks from =B2+B3 to =B2 and the total
    // becomes 3 + 5 = 8.
    EXPECT_EQ(entries(), QStringList({u"3"_s, u"=B2"_s, u"5"_s}));
    EXPECT_EQ(work.GetCell(2, 3, 2)->DisplayText(0).toDouble(), 3.0);
    EXPECT_EQ(total().toDouble(), 8.0);
}

// Deleting every row, the empty one for entry too, leaves one row that takes entries again.
TEST(FrmCalX, DeletingEveryRowLeavesOneRowForEntry)
{
    TEmbedded e(0x461000);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    ASSERT_TRUE(TypeStatementRows(form, 2));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    work.GetSelectedRows()->Select(work.FirstDataRow(), 0);
    // The shifted selection extends from the first data row to the last one, so it takes in the
    // empty row for entry as well.
    work.GetSelectedRows()->Select(work.GetRowCount(), TGridSelection::ssShift);
    CommandGuard().Clear();
    e.messages->answers = {MsgAnswer::Yes};
    form.MIDelete->trigger();
    ASSERT_EQ(work.GetRowCount(), work.FirstDataRow());
    // A row without its record object could be seen but not used, so the record is checked before
    // anything is typed.
    EXPECT_NE(RowObject(work, work.FirstDataRow()), nullptr);
    work.GetSelectedRows()->Clear();
    TypeIntoCell(grid, 1, work.FirstDataRow(), u"No.9"_s);
    TypeIntoCell(grid, 2, work.FirstDataRow(), u"7"_s);
    TypeIntoCell(grid, 3, work.FirstDataRow(), u"fill"_s);
    // A further row appended by Enter shows that the remaining row behaves like any other entry
    // row.
    EXPECT_TRUE(WaitUntil([&] { return work.GetRowCount() == work.FirstDataRow() + 1; }));
    TSheet &foot = *form.FootGrid()->Sheet();
    EXPECT_EQ(foot.GetCell(2, form.Table.Roles.RowTotCur, 2)->DisplayText(0).toDouble(), 7.0);
}

TEST(FrmCalX, QuantityStatementKeepsItsUnitAndTakesTheLengthOfAStationRange)
{
    TEmbedded e(0x461000);
    e.item.Sheet.LsLCf = 1;
    TXMLTag stored;
    stored.WriteString(stored.ForceNode(stored.ForceRoot(), {u"%blcalc"_s}), u"m"_s, u"%unt"_s);
    e.item.SheetRow.SetXML(slwSUMLISTSANSIKI, &stored);
    // The settings are shared by the whole program. The old values are kept and put back by the
    // scope guard, even when an assertion leaves the test early.
    const bool automatic = std::exchange(GlobalSettings.BasicSktnAuto, true);
    const int interval = std::exchange(GlobalSettings.BasicSktnKyori, 20);
    const auto restore = qScopeGuard([&] {
        GlobalSettings.BasicSktnAuto = automatic;
        GlobalSettings.BasicSktnKyori = interval;
    });
    {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        EXPECT_EQ(form.CmbTani->currentText(), u"m");
        form.show();
        TDesignGrid *grid = form.WorkGrid();
        // The range mark brings the symbol of the first station with it.
        TypeIntoCell(grid, 1, 2, u"No.1+5.0^3+10.0"_s);
        QString quantity;
        grid->Sheet()->GetEditText(2, 2, quantity, false);
        QString station;
        grid->Sheet()->GetEditText(1, 2, station, false);
        // With stations 20 apart, No.1+5.0 lies at 25 and No.3+10.0 at 70, so the range is 45
        // long.
        EXPECT_EQ(quantity, u"45") << station.toStdString();
        // The unit is typed into the box, not chosen, and must replace the stored "m" when the
        // sheet is saved.
        form.CmbTani->setEditText(u"m2"_s);
        ASSERT_TRUE(form.SaveCommand());
    }
    e.item.SheetRow.SetRow(0);
    TXMLTag *xml = e.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->ReadText(xml->FindNode(xml->FindRoot(), {u"%blcalc"_s}), u"%unt"_s), u"m2");
}

TEST(FrmCalX, TableThatNeedsRecalculationWarnsAndIsModified)
{
    TEmbedded e(0x461000);
    e.item.CalcRows.AddRow();
    e.item.CalcRows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("A"));
    e.item.CalcRows.SetFloat(clwCALCLISTNUM1, 5);
    // One flagged row is enough: the whole table then counts as needing recalculation, already
    // after the setup and before it is shown.
    e.item.CalcRows.SetFlag(cxfNeedsRecalc, 1);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    EXPECT_TRUE(form.NeedsRecalc);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return !e.messages->shown.empty(); }));
    EXPECT_EQ(e.messages->shown[0].caption, u"警告");
    EXPECT_EQ(e.messages->shown[0].text, TFrmCalX::RecalcWarning());
    // Nothing was typed, yet the table counts as modified. The stored quantity 5 is still in its
    // cell.
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetCell(2, 2, 2)->ValueText(0), u"5");
}

// Each table prints its own block and division, whichever table was set up last.
TEST(FrmCalX, PrintedHeadShowsTheTablesOwnSheetRowAndClassLines)
{
    // Gives an item what the head lines are made from: the block's name, the division, the name
    // kind in the sheet row's XML and one level-4 node named 床掘り.
    auto classified = [](TEmbedded &e, const QString &block) {
        e.item.SheetRow.SetRow(0);
        e.item.SheetRow.SetString(slwLISTNAME, block);
        e.item.SheetRow.SetString(slwLISTSYBT, u"本体"_s);
        e.item.SheetRow.SetSmallint(slwCONNECTFLAG, 1);
        TXMLTag doc;
        doc.WriteInteger(doc.ForceNode(doc.ForceRoot(), {u"%bltpna"_s}), 1, u"%cdefna"_s);
        e.item.SheetRow.SetXML(slwSUMLISTSANSIKI, &doc);
        e.item.TreeRows.AddRow();
        e.item.TreeRows.SetSmallint(trwTREELEVEL, 4);
        e.item.TreeRows.SetString(trwMSYONAME, u"床掘り"_s);
    };
    TEmbedded first(0x441000), second(0x441000);
    classified(first, u"A工区"_s);
    classified(second, u"B工区"_s);
    TFrmCalX a(nullptr), b(nullptr);
    // Both tables are set up before the first one prints. Head lines kept in a place shared by the
    // forms would now be those of the second, and B工区 would appear in the print of the first.
    a.SetupEmbedded(first.item);
    b.SetupEmbedded(second.item);
    for (THeadItem item : {hiSyub, hiSaib})
        a.WorkGrid()->Sheet()->HeadRecord->Items[item] |= 2;
    TZQXlsCtrl ctrl(nullptr);
    TSheet &out = *PrintSheet(a, ctrl);
    EXPECT_EQ(out.GetCell(1, 1, 2)->ValueText(0), SheetCaption(a.FLsData.LsTyp, &a.FLsData));
    const int block = RowOf(out, u"ブロック："_s);
    // More than 1 covers two things: RowOf gives 0 when the line is missing, and the line above
    // this one is read below.
    ASSERT_GT(block, 1);
    EXPECT_EQ(out.GetCell(1, block, 2)->ValueText(0), u"ブロック：A工区");
    EXPECT_EQ(out.GetCell(1, block + 1, 2)->ValueText(0), u"区　　分：本体");
    // The four lines stand together in the order 種別, ブロック, 区分, 細別. The item has a single tree
    // node, so its name fills both the first and the last.
    EXPECT_EQ(out.GetCell(1, block - 1, 2)->ValueText(0), u"種　　別：床掘り");
    EXPECT_EQ(out.GetCell(1, block + 2, 2)->ValueText(0), u"細　　別：床掘り");
}

TEST(FrmCalX, FootSubtotalsAreHiddenInPrintOnlyBesideTheTablesOwnSubtotalRows)
{
    TEmbedded e(0x461000);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    ASSERT_TRUE(TypeStatementRows(form, 2));
    {
        // Each print gets its own control, so that the first book in it is the one just written.
        TZQXlsCtrl ctrl(nullptr);
        EXPECT_EQ(HiddenCells(*PrintSheet(form, ctrl)), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    // A subtotal above row 3 covers only the first quantity, which is enough for the table to have
    // a subtotal row of its own.
    work.GetSelectedRows()->Select(3, 0);
    form.SetMenus();
    CommandGuard().Clear();
    form.MIInsertSyokei->trigger();
    ASSERT_TRUE(HasSubtotalRows(work, form.Table.Roles));
    TZQXlsCtrl ctrl(nullptr);
    EXPECT_GT(HiddenCells(*PrintSheet(form, ctrl)), 0);
}

} // namespace

namespace {

// Every cell of the foot as it is shown.
QStringList FootDump(TFrmCalX &form)
{
    // The foot is reached through the work sheet and read as shown, row by row, so two dumps
    // compare cell by cell.
    TSheet &foot = *form.WorkGrid()->Sheet()->FootSheet();
    QStringList out;
    for (int r = 1; r <= foot.GetRowCount(); ++r)
        for (int c = 1; c <= foot.GetColCount(); ++c)
            out << foot.GetCell(c, r, 2)->DisplayText(0);
    return out;
}

// A reopened table is the one typed: its stored rows take the template's cells, so the volume of
// the first station after a gap still does not apply, a computed cell takes no typing, the remark
// keeps its length and a nonsense number is refused.
TEST(FrmCalX, AStoredTableComesBackAsTypedWithTheTemplatesCells)
{
    TEmbedded e(0x441000);
    QStringList typed, foot;
    {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        TDesignGrid *grid = form.WorkGrid();
        // Empty texts are not typed at all. The second station is left without a section, which
        // makes the gap that the third one follows.
        const struct
        {
            const char16_t *station, *distance, *section, *remark;
        } rows[] = {{u"No.0", u"", u"10", u"start"},
                    {u"No.1", u"20", u"", u"gap"},
                    {u"No.2", u"20", u"12", u"end"}};
        for (int i = 0; i < 3; ++i) {
            const int r = 3 + i;
            for (const auto &[col, text] : {std::pair{1, rows[i].station},
                                            {2, rows[i].distance},
                                            {3, rows[i].section},
                                            {6, rows[i].remark}})
                if (*text)
                    TypeIntoCell(grid, col, r, QString::fromUtf16(text));
            ASSERT_TRUE(WaitUntil([&] { return grid->Sheet()->GetRowCount() == r + 1; }));
        }
        typed = Dump(form);
        foot = FootDump(form);
        ASSERT_EQ(typed.size(), 3);
        // Distance 20 and section 12 are both given, yet the volume shows 0.000, because the
        // station above has no section to average with.
        ASSERT_TRUE(typed[2].contains(u"=B5*D5//0.000|"_s)) << typed[2].toStdString();
        ASSERT_TRUE(form.SaveCommand());
    }
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
    EXPECT_EQ(Dump(form), typed);
    EXPECT_EQ(FootDump(form), foot);

    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    // The limit is read from the last row, the empty one for entry, which has the template's
    // cells.
    const int limit = work.GetCell(6, work.GetRowCount(), 2)->InputLength;
    ASSERT_GT(limit, 0);
    const struct
    {
        // Each case names a cell, the keys typed into it and the entry expected afterwards. They
        // run in order on one table: the refused "abc" leaves the 12, and the long number then
        // replaces it.
        int col, row;
        QString text, entry;
    } typing[] = {
        {4, 5, u"999"_s, u"=(C4+C5)/2"_s},               // computed
        {5, 5, u"999"_s, u"=B5*D5"_s},                   // computed
        {6, 4, QString(60, u'x'), QString(limit, u'x')}, // the remark's length
        {3, 5, u"abc"_s, u"12"_s},                       // no number: refused and told
        {3, 5, u"999999999999999"_s, u"999999999999999"_s},
    };
    for (const auto &t : typing) {
        TypeIntoCell(grid, t.col, t.row, t.text);
        QString entry;
        work.GetEditText(t.col, t.row, entry, false);
        EXPECT_EQ(entry, t.entry) << t.col << "," << t.row;
    }
    // Only the text that is no number brings a message. Typing into a computed cell and a remark
    // that is too long are handled silently.
    ASSERT_EQ(e.messages->shown.size(), 1u);
    EXPECT_TRUE(e.messages->shown[0].text.contains(u"「abc」"_s));
    // The empty section above counts as 0, so the average is 999,999,999,999,999 / 2. Its half
    // must survive in the fifteen-digit number.
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetCell(4, 5, 2)->DisplayText(0).trimmed(),
              u"499,999,999,999,999.500"_s);
}

} // namespace

namespace {

// A typed row keeps the template's cells when Enter appends the next row: its remark keeps its
// length, its font and the first-row handling of its volume, as in the template.
TEST(FrmCalX, ATypedRowKeepsTheTemplatesCellsWhenTheNextIsAppended)
{
    for (int kind : {0x441000, 0x461000}) {
        TEmbedded e(kind);
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        TDesignGrid *grid = form.WorkGrid();
        TSheet &work = *grid->Sheet();
        // The two kinds have different numbers of heading rows and columns, so the first data row
        // and the remark's column are worked out from the sheet.
        const int row = work.GetFixedRows() + 1, last = work.GetColCount();
        TypeIntoCell(grid, 1, row, u"No.0"_s);
        TypeIntoCell(grid, last, row, u"x"_s);
        ASSERT_TRUE(WaitUntil([&] { return work.GetRowCount() == row + 1; }));
        for (int c = 1; c <= last; ++c) {
            // The row just appended is the model: the typed row must still match it cell by cell
            // in protection, length, font size and first-row handling.
            const TCellObj *typed = work.GetCell(c, row, 2), *model = work.GetCell(c, row + 1, 2);
            EXPECT_EQ(typed->Protect, model->Protect) << kind << " " << c;
            EXPECT_EQ(typed->InputLength, model->InputLength) << kind << " " << c;
            EXPECT_EQ(typed->FontSize, model->FontSize) << kind << " " << c;
            EXPECT_EQ(typed->FirstRowMode, model->FirstRowMode) << kind << " " << c;
        }
        const int limit = work.GetCell(last, row + 1, 2)->InputLength;
        ASSERT_GT(limit, 0);
        // Seventy characters have to be more than the limit, so that the entry is cut to exactly
        // that length.
        TypeIntoCell(grid, last, row, QString(70, u'x'));
        EXPECT_EQ(work.GetCell(last, row, 2)->ValueText(0), QString(limit, u'x')) << kind;
    }
}

} // namespace
namespace {

// Rows inserted among stored rows take the template's cells, a block pasted over stored rows
// leaves their computed cells alone, and what Ctrl+S stored comes back.
TEST(FrmCalX, RowsInsertedAndPastedAmongStoredRowsAreSavedByCtrlS)
{
    TEmbedded e(0x441000);
    {
        TFrmCalX form(nullptr);
        form.SetupEmbedded(e.item);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }));
        TDesignGrid *grid = form.WorkGrid();
        const QStringList rows[] = {{u"No.0"_s, QString(), u"10"_s},
                                    {u"No.1"_s, u"20"_s, u"12"_s},
                                    {u"No.2"_s, u"20"_s, u"14"_s}};
        for (int i = 0; i < 3; ++i) {
            for (int c = 1; c <= 3; ++c)
                if (!rows[i][c - 1].isEmpty())
                    TypeIntoCell(grid, c, 3 + i, rows[i][c - 1]);
            // The remark in the last column appends the row that the next pass types into.
            TypeIntoCell(grid, 6, 3 + i, u"r"_s);
        }
        ASSERT_TRUE(form.SaveCommand());
    }
    TFrmCalX form(nullptr);
    form.SetupEmbedded(e.item);
    form.show();
    form.activateWindow();
    // The shortcut pressed at the end reaches the form only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    work.GetSelectedRows()->Select(4, 0);
    CommandGuard().Clear();
    form.MIInsert->trigger();
    const int last = work.GetRowCount();
    // The inserted row 4 is compared with the last row, which still has the template's cells, so a
    // wrong protection or length shows up per column.
    for (int c = 1; c <= work.GetColCount(); ++c) {
        EXPECT_EQ(work.GetCell(c, 4, 2)->Protect, work.GetCell(c, last, 2)->Protect) << c;
        EXPECT_EQ(work.GetCell(c, 4, 2)->InputLength, work.GetCell(c, last, 2)->InputLength) << c;
    }
    work.GetSelectedRows()->Clear();
    // Tabs part the columns and line ends the rows. The 999s fall on the average and the volume,
    // which are computed and must not take them.
    QGuiApplication::clipboard()->setText(
        u"No.7\t20\t30\t999\t999\tp1\r\nNo.8\t20\t40\t999\t999\tp2\r\n"_s);
    grid->setFocus();
    // Pasting from row 4 covers the inserted empty row and the stored No.1 below it. The table
    // then holds No.0, No.7, No.8 and No.2, four rows in use.
    grid->GotoCell(1, 4);
    CommandGuard().Clear();
    form.MIPaste->trigger();
    const QStringList pasted = Dump(form), foot = FootDump(form);
    ASSERT_EQ(pasted.size(), 4);
    // Row 4 averages the 10 above it with the pasted 30, (10 + 30) / 2 = 20, and its volume is 20
    // x 20 = 400.
    EXPECT_EQ(pasted[1], u"No.7//No.7|20//20.000|30//30.000|=(C3+C4)/2//20.000|"
                         u"=B4*D4//400.000|p1//p1"_s);
    EXPECT_FALSE(pasted.join(u'|').contains(u"999"_s));
    CommandGuard().Clear();
    // The save goes through the key and not through SaveCommand, so the cleared modified state
    // shows that the shortcut reached the form.
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form.IsModified());

    TFrmCalX again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), pasted);
    // The foot is compared too, since its totals must follow from the pasted rows after reopening.
    EXPECT_EQ(FootDump(again), foot);
}

} // namespace
