// The figure sheet editor driven by mouse and keys: a click on the 算式 cell opens the figure
// dialog, its 変　更 writes the row and the foot total, the rows are stored in the embedding
// item and come back in a fresh editor; paste into an open cell editor, links on the foot.
#include "../../controls/ui/GridTestUtil.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "SheetBookOutput.h"
#include "ZqTest.h"

#include "Openpyxl.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmFigr.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// The sheet fonts reach fontconfig through the aliases the program ships; set before the
// application reads its fonts.
const bool kFontAliases = [] {
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    return true;
}();

struct TEmbedded
{
    calcsheets::TCalcItem item;
    MessageScript messages;

    explicit TEmbedded(int kind)
    {
        item.Sheet.LsTyp = kind;
        item.Sheet.LsNo = 5;
        item.Sheet.LsNam = QStringLiteral("路体盛土");
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 5);
        item.SheetRow.SetString(slwLISTNAME, QStringLiteral("盛土図形"));
    }
};

QString Entry(TFrmCalF &form, int col, int row)
{
    QString text;
    form.WorkGrid()->Sheet()->GetEditText(col, row, text, false);
    return text;
}

QString FootTotal(TFrmCalF &form)
{
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    return link && link->Cell ? link->Cell->DisplayText(0).trimmed() : QString();
}

// Rows in use as "算式|quantity|remarks".
QStringList Dump(TFrmCalF &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (RowInUse(work, r))
            out << Entry(form, 3, r) + u'|' + work.GetCell(4, r, 2)->DisplayText(0).trimmed() +
                       u'|' + Entry(form, 5, r);
    return out;
}

// Keys go to the dialog once it is the active window.
void ActivateDialog(TFrmFigr &dialog)
{
    EXPECT_TRUE(WaitUntil([&] {
        dialog.activateWindow();
        return dialog.isActiveWindow();
    }));
}

// Chooses the trapezoid in the open dialog and types A, B, C, 延長 and ヶ所数.
void TypeTrapezoid(TFrmFigr &dialog, const QStringList &dims)
{
    ActivateDialog(dialog);
    dialog.CmbFig->setCurrentIndex(fkTrapezoid);
    dialog.DesignGrid->setFocus();
    dialog.DesignGrid->GotoCell(2, 2);
    for (const QString &dim : dims) {
        Type(dim);
        Key(Qt::Key_Return);
    }
}

class FrmCalFTest : public ::testing::Test
{
protected:
    void SetUp() override { CommandGuard().Clear(); }
    void TearDown() override { CommandGuard().Clear(); }
};

} // namespace

TEST_F(FrmCalFTest, ClickOnTheFormulaCellOpensTheDialogAndItsOKWritesTheRow)
{
    TEmbedded e(0x443000);
    QStringList typed;
    {
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        ShowActive(form, {1100, 640});
        QString shownQuantity;
        WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
            EXPECT_EQ(dialog.LblSury->text(), u"体  積(m3)");
            TypeTrapezoid(dialog, {u"1.5"_s, u"2.5"_s, u"0.8"_s, u"10"_s, u"2"_s});
            shownQuantity = dialog.EdtSury->text().trimmed();
            QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        });
        ClickCell(*form.WorkGrid(), 3, 2);
        ASSERT_TRUE(WaitUntil([&] { return !Entry(form, 4, 2).isEmpty(); }));
        EXPECT_FALSE(shownQuantity.isEmpty());
        // (1.5 + 2.5) x 0.8 / 2 = 1.6 a metre, x 10 x 2.
        EXPECT_EQ(Entry(form, 4, 2), u"32");
        const QString text = Entry(form, 3, 2);
        EXPECT_TRUE(text.contains(u"1.6"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"32"_s)) << text.toStdString();
        const QString rowShown = form.WorkGrid()->Sheet()->GetCell(4, 2, 2)->DisplayText(0);
        EXPECT_EQ(FootTotal(form), rowShown.trimmed());
        EXPECT_TRUE(form.IsModified());
        typed = Dump(form);
        ASSERT_EQ(typed.size(), 1);
        form.SaveData();
    }
    ASSERT_EQ(e.item.CalcRows.Count(), 1);
    e.item.CalcRows.SetRow(0);
    EXPECT_TRUE(e.item.CalcRows.GetString(clwCALCLISTSANSIKI).contains(u"台　形"_s));
    EXPECT_EQ(double(e.item.CalcRows.GetFloat(clwCALCLISTNUM1)), 32.0);
    e.item.SheetRow.SetRow(0);
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), 32.0);

    TFrmCalF again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), typed);
}

TEST_F(FrmCalFTest, CancelLeavesTheRowEmptyAndSpaceOpensTheDialogAgain)
{
    TEmbedded e(0x454000);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    int opened = 0;
    WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
        ++opened;
        EXPECT_EQ(dialog.CmbFig->count(), 5); // no obelisk on an area sheet
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    ClickCell(*form.WorkGrid(), 3, 2);
    ASSERT_TRUE(WaitUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(Dump(form).isEmpty());
    WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
        ++opened;
        ActivateDialog(dialog);
        dialog.CmbFig->setCurrentIndex(fkRectangle);
        dialog.DesignGrid->setFocus();
        dialog.DesignGrid->GotoCell(2, 2);
        for (const char *dim : {"2", "3.5", "1"}) {
            Type(QString::fromUtf8(dim));
            Key(Qt::Key_Return);
        }
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    });
    // The cursor stayed on the cell: Space asks only once the editor left that column.
    form.WorkGrid()->GotoCell(2, 2);
    form.WorkGrid()->GotoCell(3, 2);
    ASSERT_TRUE(WaitUntil([&] { return opened == 2 && !Entry(form, 4, 2).isEmpty(); }));
    EXPECT_EQ(Entry(form, 4, 2), u"7");
}

// Paste while a cell is being edited goes into the cell editor only: nothing is deleted from
// what was typed and no row changes.
TEST_F(FrmCalFTest, PasteIntoAnOpenCellEditorOnlyInsertsTheText)
{
    TEmbedded e(0x443000);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(5, 2);
    Type(u"abc"_s);
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Home);
    QApplication::clipboard()->setText(u"XY"_s);
    form.MIPaste->trigger();
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 5, 2), u"XYabc");
}

// A stored link on the foot ("<column>-合計") comes back on the foot's total value row, where
// the sheet's own total link is, whichever row the option puts it on.
TEST_F(FrmCalFTest, FootLinksComeBackOnTheTotalValueRow)
{
    for (const int numPosition : {0, 1}) {
        SCOPED_TRACE(numPosition);
        const int saved = GlobalSettings.BasicNumPosition;
        GlobalSettings.BasicNumPosition = numPosition;
        const auto restore = qScopeGuard([saved] { GlobalSettings.BasicNumPosition = saved; });
        TEmbedded e(0x443000);
        e.item.Links.AddLink(1, u"総量"_s, nullptr, QString(), QString(), u"D-合計"_s);
        e.item.Links.AddLink(5, u"外部"_s, nullptr, QString(), u"Sheet1"_s, u"D-合計"_s);
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        TLnkCellList &links = *form.WorkGrid()->Sheet()->GetLnkCellList();
        const TLnkCellObj *own = links.FindLink(1, QString());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Name, u"総量");
        const TLnkCellObj *outer = links.FindLink(5, u"外部"_s);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->Cell, own->Cell);
        EXPECT_EQ(form.Table.Roles.RowTotCur, numPosition == 0 ? 4 : 3);
    }
}

namespace {

// Stored rows of rectangles 1 x N on the item: N = 1, 2, ...
void AddRectangles(calcsheets::TCalcItem &item, int count)
{
    for (int n = 1; n <= count; ++n) {
        item.CalcRows.AddRow();
        item.CalcRows.SetRow(item.CalcRows.Count() - 1);
        item.CalcRows.SetInteger(clwCALCLISTNO, n);
        item.CalcRows.SetInteger(clwCALCLISTORDER, n - 1);
        item.CalcRows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("No.%1").arg(n));
        item.CalcRows.SetString(clwCALCLISTICHI, QStringLiteral("左%1").arg(n));
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
        xml.WriteString(block, u"矩　形"_s, u"%typ"_s);
        xml.WriteString(block, u"1"_s, u"%a"_s);
        xml.WriteString(block, QString::number(n), u"%b"_s);
        xml.WriteString(block, u"1"_s, u"%d"_s);
        xml.WriteString(block, u"1"_s, u"%num"_s);
        item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
    }
}

// A node of level 4 and the sheet's name kind ("%cdefna").
void SetNameKind(calcsheets::TCalcItem &item, int nameKind)
{
    item.TreeRows.AddRow();
    item.TreeRows.SetRow(0);
    item.TreeRows.SetSmallint(trwTREELEVEL, 4);
    item.TreeRows.SetString(trwMSYONAME, u"路体盛土"_s);
    item.SheetRow.SetRow(0);
    TXMLTag xml;
    xml.WriteString(xml.ForceNode(xml.ForceRoot(), {u"%bltpna"_s}), QString::number(nameKind),
                    u"%cdefna"_s);
    item.SheetRow.SetXML(slwSUMLISTSANSIKI, &xml);
}

} // namespace

// The preview's pages as the PDF printer draws them: ten entries a page (nine under a level-4
// head with the item's names), a subtotal on every page and the total on the last only.
TEST_F(FrmCalFTest, PrintedPagesHoldTheirEntriesWithSubtotalsAndTheTotalOnTheLast)
{
    struct Case
    {
        int rows;
        int nameKind;
        int pages;
        int lastOnLastPage; // the last row's station on the last page
    };
    const Case cases[] = {{3, 0, 1, 3}, {21, 0, 3, 21}, {10, 1, 2, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        TEmbedded e(0x443100); // 横様式: the station column prints
        SetNameKind(e.item, c.nameKind);
        AddRectangles(e.item, c.rows);
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        TZQXlsCtrl ctrl(nullptr);
        const QStringList pages = PrintedPdfPages(WriteSheetBook(form, ctrl, xbPrint, u"図形"_s));
        ASSERT_EQ(pages.size(), c.pages);
        static const QRegularExpression subtotal(u"小[\\s\u3000]*計"_s);
        static const QRegularExpression total(u"合[\\s\u3000]*計"_s);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].contains(subtotal)) << p;
            EXPECT_EQ(pages[p].contains(total), p + 1 == pages.size()) << p;
            EXPECT_TRUE(pages[p].contains(u"図形体積計算書"_s)) << p;
        }
        EXPECT_TRUE(pages.back().contains(QStringLiteral("No.%1").arg(c.lastOnLastPage)));
        // The head: the sheet's name, or the item's 種別 and 細別 lines.
        EXPECT_TRUE(pages.front().contains(c.nameKind == 1 ? u"別：路体盛土"_s : u"称：盛土図形"_s))
            << pages.front().left(300).toStdString();
    }
}

// The Excel book's subtotals add the page's quantity cells and the total adds the subtotals;
// a spreadsheet program computes them to the sheet's total.
TEST_F(FrmCalFTest, ExcelBookSubtotalFormulasComputeToTheSheetsTotal)
{
    TEmbedded e(0x443000); // 縦様式: the quantity is column C
    AddRectangles(e.item, 12);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    const QString total = FootTotal(form);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"図形.xlsx"_s);
    TZQXlsCtrl ctrl(nullptr);
    WriteSheetBook(form, ctrl, xbXlsx, file);
    const QJsonObject read = zqtest::Python(QString::fromUtf8(zqtest::kOfficeRows) + uR"(
import json, sys, openpyxl
path = sys.argv[1]
ws = openpyxl.load_workbook(path).worksheets[0]
formulas = [(c.coordinate, c.value) for row in ws.iter_rows() for c in row
            if isinstance(c.value, str) and c.value.startswith('=')]
out = {"formulas": formulas, "print_area": str(ws.print_area)}
rows = office_rows(path)
if rows is not None:
    out["office"] = {c: rows[int(c[1:]) - 1][2] for c, _ in formulas}
print(json.dumps(out, ensure_ascii=False))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    const QJsonArray formulas = read[u"formulas"_s].toArray();
    // Two page subtotals and the total of the second page.
    ASSERT_EQ(formulas.size(), 3) << zqtest::J(read[u"formulas"_s]);
    const QString first = formulas[0].toArray()[1].toString();
    EXPECT_EQ(first.count(u'+'), 9) << first.toStdString();
    EXPECT_TRUE(first.startsWith(u"=C"_s)) << first.toStdString();
    const QString last = formulas[2].toArray()[1].toString();
    EXPECT_EQ(last, u"="_s + formulas[0].toArray()[0].toString() + u'+' +
                        formulas[1].toArray()[0].toString());
    EXPECT_TRUE(read[u"print_area"_s].toString().contains(u"$A:$D"_s))
        << read[u"print_area"_s].toString().toStdString();
    if (read.contains(u"office"_s)) {
        const QJsonObject office = read[u"office"_s].toObject();
        const QString cell = formulas[2].toArray()[0].toString();
        EXPECT_EQ(office[cell].toString().remove(u','), QString(total).remove(u','));
    } else {
        EXPECT_TRUE(QStandardPaths::findExecutable(u"soffice"_s).isEmpty());
    }
}

// A quantity of more than eighteen digits, shown with an exponent, reaches the book and the sheet
// total as its number.
TEST_F(FrmCalFTest, AQuantityPastEighteenDigitsIsWrittenAndStoredAsItsNumber)
{
    TEmbedded e(0x443000);
    AddRectangles(e.item, 1);
    e.item.CalcRows.SetRow(0);
    TXMLTag xml;
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
    for (const auto &[tag, value] : {std::pair{u"%typ"_s, u"矩　形"_s},
                                     {u"%a"_s, u"1000000000"_s},
                                     {u"%b"_s, u"2000000000"_s},
                                     {u"%d"_s, u"1"_s},
                                     {u"%num"_s, u"1"_s}})
        xml.WriteString(block, value, tag);
    e.item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ASSERT_EQ(FootTotal(form).trimmed(), u"2E18"_s);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"図形.xlsx"_s);
    TZQXlsCtrl ctrl(nullptr);
    WriteSheetBook(form, ctrl, xbXlsx, file);
    const QJsonObject read = zqtest::Python(uR"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({"numbers": [c.value for row in ws.iter_rows() for c in row
                              if isinstance(c.value, (int, float)) and c.column == 3]}))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_TRUE(read[u"numbers"_s].toArray().contains(2e18)) << zqtest::J(read[u"numbers"_s]);
    form.SaveData();
    e.item.SheetRow.SetRow(0);
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), 2e18);
}

namespace {

// A rounding dialog that sets the quantity's and the unit quantity's digits.
struct TRoundingAnswer : IMarumeDialog
{
    int digits = 1;
    void Setup(TVstView *, const TLsObj &, TMarume &marume, bool) override
    {
        marume.S.Digits = marume.C.Digits = digits;
    }
    int ShowModal(QWidget *) override { return 1; }
    bool RuleChanged() const override { return true; }
};

} // namespace

// After 丸め設定 every row's formula is built again: its digits and its quantity follow.
TEST_F(FrmCalFTest, RoundingChangeRebuildsEveryRowsCalculation)
{
    TEmbedded e(0x443000);
    AddRectangles(e.item, 1);
    e.item.CalcRows.SetRow(0);
    TXMLTag xml;
    xml.SetTagText(e.item.CalcRows.GetString(clwCALCLISTSANSIKI));
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {u"%blcalc"_s});
    xml.WriteString(block, u"1.25"_s, u"%a"_s);
    xml.WriteString(block, u"1.25"_s, u"%b"_s); // 1.5625 a metre
    e.item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
    auto &service = DesignCommandServices().MarumeDialog;
    const auto saved = service;
    const auto restore = qScopeGuard([&] { service = saved; });
    service = [] { return std::unique_ptr<IMarumeDialog>(std::make_unique<TRoundingAnswer>()); };

    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    EXPECT_TRUE(Entry(form, 3, 2).contains(u"1.563"_s)) << Entry(form, 3, 2).toStdString();
    EXPECT_EQ(FootTotal(form), u"1.563");
    form.MIMarumeClick();
    EXPECT_TRUE(Entry(form, 3, 2).contains(u"1.6"_s)) << Entry(form, 3, 2).toStdString();
    EXPECT_FALSE(Entry(form, 3, 2).contains(u"1.563"_s));
    EXPECT_EQ(FootTotal(form), u"1.6");
    EXPECT_TRUE(form.IsModified());
}

// Deleting every row leaves one empty row with its record, and the stored rows go.
TEST_F(FrmCalFTest, DeletingEveryRowLeavesOneEmptyRowForEntry)
{
    TEmbedded e(0x443000);
    AddRectangles(e.item, 3);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    grid->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    work.GetSelectedRows()->Select(2, 0);
    work.GetSelectedRows()->Select(work.GetRowCount(), TGridSelection::ssShift);
    e.messages->answers = {MsgAnswer::Yes};
    form.MIDelete->trigger();
    ASSERT_EQ(e.messages->shown.size(), 1u);
    ASSERT_EQ(work.GetRowCount(), work.FirstDataRow());
    EXPECT_NE(FigureRowObject(work, 2), nullptr);
    EXPECT_FALSE(RowInUse(work, 2));
    EXPECT_EQ(FootTotal(form).toDouble(), 0.0);
    form.SaveData();
    int live = 0;
    for (int i = 0; i < e.item.CalcRows.Count(); ++i) {
        e.item.CalcRows.SetRow(i);
        live += e.item.CalcRows.GetInteger(clwDELCOUNT) == 0;
    }
    EXPECT_EQ(live, 0);
}
TEST_F(FrmCalFTest, AStoredRowKeepsItsQuantityAndShowsEveryFormulaLine)
{
    TEmbedded e(0x443000);
    {
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        ShowActive(form, {1100, 640});
        WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
            TypeTrapezoid(dialog, {u"1.5"_s, u"2.5"_s, u"0.8"_s, u"10"_s, u"2"_s});
            QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        });
        ClickCell(*form.WorkGrid(), 3, 2);
        ASSERT_TRUE(WaitUntil([&] { return !Entry(form, 4, 2).isEmpty(); }));
        form.SaveData();
    }
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    // The quantity is the figure's: typing into it is refused as on a new row.
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(4, 2);
    QTest::keyClicks(grid, u"999"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(Entry(form, 4, 2), u"32");
    // The dialog of the stored row has room for every line its 算式 cell holds.
    int lines = 0;
    WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
        lines = dialog.FormulaGrid->Sheet()->GetRowCount() - 1;
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    ClickCell(*grid, 3, 2);
    ASSERT_TRUE(WaitUntil([&] { return lines > 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(lines, 5);
}
