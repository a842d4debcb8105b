// The unit-quantity table editor over a fixture host: quantities from the survey head against
// Python's decimal rounding, subtotal rows by the command, deleting every row, an empty appended
// row, rows and head stored in the item and read again, paste into an open cell editor, the
// Excel book's quantity formulas recomputed by a spreadsheet program and the survey quantity in
// the printed page head.
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include "Openpyxl.h"
#include "SheetBookOutput.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalE.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// Runs during static initialization, so the variable is already in the environment when the first
// font is looked up. Fontconfig reads its configuration once, so setting it inside a test body
// would come after the fonts are loaded.
const bool kFontAliases = [] {
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    return true;
}();

// A table row of a formula sheet: survey quantity, basis and unit in the sheet row, and stored
// lines of "name|unit|unit quantity" (a name "小計" makes a subtotal line).
struct TEmbedded
{
    // The form reads this item in SetupEmbedded and writes it back in SaveData, and the tests
    // inspect it afterwards. Each test declares the fixture before its form, so the item outlives
    // every form opened on it.
    calcsheets::TCalcItem item;
    // Answers are queued here before a command that asks a question, and the texts of the raised
    // messages collect in shown for comparison.
    MessageScript messages;

    // Without lines the item has no calculation rows at all. nameKind selects which name line the
    // page head carries: the printed head test finds the sheet name with 0 and the text 土砂 with 1.
    TEmbedded(const QString &survey, const QString &basis, const QStringList &lines = {},
              int nameKind = 0)
    {
        item.Sheet.LsTyp = 0x432000;
        item.Sheet.LsNo = 7;
        item.Sheet.LsNam = u"床掘り単位数量"_s;
        item.SheetRow.AddRow();
        item.SheetRow.SetRow(0);
        // The number 7 ties the sheet, this row and the clwSUMLISTNO of each line in AddLine
        // together, so change them as one.
        item.SheetRow.SetInteger(slwSUMLISTNO, 7);
        item.SheetRow.SetString(slwLISTNAME, u"床掘り単位数量"_s);
        // The survey quantity is stored as a number, so "1E20" is accepted and text that is no
        // number would become 0. The basis below is stored as the given text, which lets a test
        // hand in "1,000.000" with its separator.
        item.SheetRow.SetFloat(slwSUMLISTNUM2, survey.toDouble());
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
        xml.WriteString(block, basis, u"%per"_s);
        xml.WriteString(block, u"m"_s, u"%unt"_s);
        xml.WriteString(xml.ForceNode(xml.ForceRoot(), {u"%bltpna"_s}), QString::number(nameKind),
                        u"%cdefna"_s);
        item.SheetRow.SetXML(slwSUMLISTSANSIKI, &xml);
        item.TreeRows.AddRow();
        item.TreeRows.SetRow(0);
        item.TreeRows.SetSmallint(trwTREELEVEL, 4);
        // These two texts belong to the tree row, not to the sheet. The head with nameKind 1
        // prints the second one, and the printed head test looks for it.
        item.TreeRows.SetString(trwMSYONAME, u"床掘り"_s);
        item.TreeRows.SetString(trwMSYOKIKA, u"土砂"_s);
        for (const QString &line : lines)
            AddLine(line);
    }
    // Fields are taken by position, and a missing one reads as empty text. "運搬|m3|" therefore
    // makes a line with a unit but no unit quantity, which differs from a quantity of 0.
    void AddLine(const QString &line)
    {
        const QStringList f = line.split(u'|');
        calcsheets::TCalcItem &i = item;
        i.CalcRows.AddRow();
        // The count is taken after AddRow, so n is the one-based list number while the row index
        // and the order are n - 1: the first line gets number 1 and order 0.
        const int n = i.CalcRows.Count();
        i.CalcRows.SetRow(n - 1);
        i.CalcRows.SetInteger(clwCALCLISTNO, n);
        i.CalcRows.SetInteger(clwSUMLISTNO, 7);
        i.CalcRows.SetInteger(clwCALCLISTORDER, n - 1);
        i.CalcRows.SetString(clwCALCLISTSOKUTEN, f.value(0));
        // Every flag from 0 to 15 gets a definite value before flag 15 may be raised, since that
        // one alone marks the line as a subtotal.
        for (int flag = 0; flag <= 15; ++flag)
            i.CalcRows.SetFlag(flag, 0);
        if (f.value(0) == u"小計")
            i.CalcRows.SetFlag(15, 1);
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
        xml.WriteString(block, f.value(1), u"%unt"_s);
        xml.WriteString(block, f.value(2), u"%tni"_s);
        i.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
    }
};

// Gives the text the cell would offer for editing, so a subtotal cell answers with its formula,
// such as "=D3+D4+D5", where Shown answers "6.000".
QString Entry(TFrmCalE &form, int col, int row)
{
    QString text;
    form.WorkGrid()->Sheet()->GetEditText(col, row, text, false);
    return text;
}

// Gives the displayed result without blanks at its ends. Large values keep their thousands
// separators, so a caller that compares numbers has to remove the commas first.
QString Shown(TFrmCalE &form, int col, int row)
{
    return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->DisplayText(0).trimmed();
}

// The foot cell is found through its link and not by a row number, so the lookup holds however
// many rows were inserted or deleted. A missing link or cell yields empty text, which fails the
// comparison instead of crashing the test.
QString FootTotal(TFrmCalE &form)
{
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    return link && link->Cell ? link->Cell->DisplayText(0).trimmed() : QString();
}

// Rows in use as "name|unit|unit quantity|quantity".
QStringList Dump(TFrmCalE &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    // Rows count from one, so the last row is included. A row holding only a remark is in use as
    // well and appears as "|||". Column 4 gives the shown value, so a changed subtotal formula
    // with an equal result does not show up in a dump.
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (RowInUse(work, r))
            out << Entry(form, 1, r) + u'|' + Entry(form, 2, r) + u'|' + Entry(form, 3, r) + u'|' +
                       Shown(form, 4, r);
    return out;
}

// A deleted line can remain in CalcRows with a nonzero clwDELCOUNT, so Count alone would be too
// high. The loop moves the current row of the table, so a caller must use SetRow again before
// reading a field.
int LiveLines(calcsheets::TCalcItem &item)
{
    int live = 0;
    for (int i = 0; i < item.CalcRows.Count(); ++i) {
        item.CalcRows.SetRow(i);
        live += item.CalcRows.GetInteger(clwDELCOUNT) == 0;
    }
    return live;
}

void SelectRows(TSheet &work, int first, int last)
{
    // The first call sets the anchor and the second extends the selection to last, like a click
    // followed by a shift-click. For a single row the extension is left out.
    work.GetSelectedRows()->Select(first, 0);
    if (last != first)
        work.GetSelectedRows()->Select(last, TGridSelection::ssShift);
}

// The survey rounding of the form set to Kind at Digits, as the rounding dialog would.
void SetSurveyRounding(TFrmCalE &form, uint8_t kind, int digits)
{
    // The settings must be in FMarume before ApplyMarume puts them on the sheet, and MarumeApplied
    // comes last so that the form follows them. Kinds 1, 2 and 3 match half up, down and up in the
    // Python script of the rounding test.
    form.FMarume.C.Kind = kind;
    form.FMarume.C.Digits = digits;
    TFrmDesign::ApplyMarume(form.WorkGrid()->Sheet(), form.FMarume);
    form.MarumeApplied();
}

// The flag decides what name means: with xbXlsx it is the path of the file to write, with xbPrint
// the name of the book. Callers use the returned book only while ctrl is still alive.
TXlsBook &WriteBook(TFrmCalE &form, TZQXlsCtrl &ctrl, int flag, const QString &name)
{
    return WriteSheetBook(form, ctrl, flag, name);
}

// The command guard is shared by the whole process. Clearing it before and after each test keeps
// the state left by one test's commands from affecting the next one.
class FrmCalETest : public ::testing::Test
{
protected:
    void SetUp() override { CommandGuard().Clear(); }
    void TearDown() override { CommandGuard().Clear(); }
};

} // namespace

TEST_F(FrmCalETest, SurveyQuantityBasisAndUnitQuantityGiveTheQuantity)
{
    TEmbedded e(u"0"_s, u"0"_s);
    TFrmCalE form(nullptr);
    form.SetupEmbedded(e.item);
    // Typing goes to the widget with the focus, so the form has to be shown and active before the
    // first key is sent.
    ShowActive(form, {1000, 640});
    ASSERT_TRUE(form.PnlHeadCyos->isVisible());
    EXPECT_EQ(form.EdtCyosSury->font().family(), u"ＭＳ ゴシック");
    form.EdtCyosSury->setFocus();
    form.EdtCyosSury->selectAll();
    Type(u"２５０"_s); // full-width digits are read as numbers
    // Moving the focus away is what takes over the typed text: the full-width digits become 250
    // and are written back with three decimals.
    form.EdtCyosTaniSury->setFocus();
    EXPECT_EQ(form.EdtCyosSury->text(), u"250.000");
    form.EdtCyosTaniSury->selectAll();
    Type(u"100"_s);
    TDesignGrid *grid = form.WorkGrid();
    // Focusing the grid leaves the basis box in the same way, so the basis is 100 before any
    // quantity is computed.
    grid->setFocus();
    EXPECT_EQ(form.EdtCyosTaniSury->text(), u"100.000");
    // Column 3 holds the unit quantity and row 3 is the first data row. Typing opens the cell
    // editor and Return takes the entry over.
    grid->GotoCell(3, 3);
    Type(u"3.5"_s);
    Key(Qt::Key_Return);
    // The quantity is the unit quantity times the survey quantity divided by the basis: 3.5 × 250
    // / 100 = 8.75. With a single row the foot shows the same value.
    EXPECT_EQ(Shown(form, 4, 3), u"8.750");
    EXPECT_EQ(FootTotal(form), u"8.750");
    EXPECT_EQ(Shown(form, 3, 1), u"単位数量(m)");
    EXPECT_TRUE(form.IsModified());
    form.SaveData();
    e.item.SheetRow.SetRow(0);
    // SaveData puts the foot total into slwSUMLISTNUM1 and the survey quantity into
    // slwSUMLISTNUM2. Both values are exact in binary, so comparing doubles with equality is sound
    // here.
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), 8.75);
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM2)), 250.0);
}

// Quantities of every survey rounding against Python's decimal arithmetic.
TEST_F(FrmCalETest, QuantitiesAgreeWithDecimalRounding)
{
    // Several of these give a tie that binary fractions cannot hold exactly. With 250 and 100,
    // 0.333 becomes 0.8325, which must round half up to 0.833 at three digits.
    const QStringList units = {u"3.5"_s,   u"1.25"_s,  u"0.333"_s,  u"12.345"_s, u"7"_s,
                               u"0.015"_s, u"2.675"_s, u"1000.5"_s, u"0.1"_s,    u"4.444"_s};
    QStringList lines;
    for (const QString &u : units)
        lines << u"項目|m3|"_s + u;
    struct Case
    {
        const char *survey, *basis;
        uint8_t kind;
        int digits;
    };
    // The last case shows why the head values are rounded first: 48.35 becomes 48.4 and 100.25
    // becomes 100.3, so 1000.5 gives 482.8, whereas the unrounded head would give 482.5.
    const Case cases[] = {{"250", "100", 1, 3},
                          {"37.5", "10", 2, 2},
                          {"123.456", "7", 3, 1},
                          {"1", "3", 1, 0},
                          {"48.35", "100.25", 1, 1}};
    QJsonArray expected;
    QTemporaryDir dir;
    QJsonArray input;
    // The cases run outside and the units inside, and the comparison below consumes the answers in
    // exactly this order, so both loops must be changed together.
    for (const Case &c : cases)
        for (const QString &u : units)
            input.append(QJsonArray{u, QString::fromLatin1(c.survey), QString::fromLatin1(c.basis),
                                    c.kind, c.digits});
    QFile file(QDir(dir.path()).filePath(u"cases.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(input).toJson());
    file.close();
    // Quantities travel as strings, so Decimal receives the digits as written and not a binary
    // approximation. The step is ten to the power of minus digits, such as 0.001 for 3.
    const QJsonObject out = Python(uR"(
import json, sys
from decimal import Decimal, ROUND_HALF_UP, ROUND_DOWN, ROUND_UP
modes = {1: ROUND_HALF_UP, 2: ROUND_DOWN, 3: ROUND_UP}
res = []
for u, q, b, kind, digits in json.load(open(sys.argv[1])):
    step = Decimal(1).scaleb(-digits)
    # The head's boxes show the survey quantity and basis in the survey rounding.
    q = Decimal(q).quantize(step, rounding=modes[kind])
    b = Decimal(b).quantize(step, rounding=modes[kind])
    x = Decimal(u) * q / b
    res.append(str(x.quantize(step, rounding=modes[kind])))
print(json.dumps({"values": res}))
)"_s,
                                   file.fileName());
    ASSERT_FALSE(out.contains(u"error"_s)) << out[u"error"_s].toString().toStdString();
    const QJsonArray values = out[u"values"_s].toArray();
    // Runs on through all cases, since Python returns one flat list of 50 values, ten for each
    // case.
    int at = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.survey);
        TEmbedded e(QString::fromLatin1(c.survey), QString::fromLatin1(c.basis), lines);
        TFrmCalE form(nullptr);
        form.SetupEmbedded(e.item);
        // The item does not carry this rounding, so it has to be set after SetupEmbedded and
        // before any quantity is read.
        SetSurveyRounding(form, c.kind, c.digits);
        for (int r = 0; r < int(units.size()); ++r)
            EXPECT_EQ(Shown(form, 4, 3 + r).remove(u',').toDouble(),
                      values[at++].toString().toDouble())
                << r;
    }
}

// Rows 3-5, a subtotal, rows 7-8 and a subtotal by 小計の挿入; stored and read again.
TEST_F(FrmCalETest, SubtotalRowsInsertedByTheCommandSumTheirGroups)
{
    // Survey quantity and basis are equal, so each quantity equals its unit quantity and the sums
    // can be checked by eye.
    TEmbedded e(u"100"_s, u"100"_s, {u"a|m|1"_s, u"b|m|2"_s, u"c|m|3"_s, u"d|m|4"_s, u"e|m|5"_s});
    QStringList rows;
    {
        TFrmCalE form(nullptr);
        form.SetupEmbedded(e.item);
        ShowActive(form, {1000, 640});
        TSheet &work = *form.WorkGrid()->Sheet();
        form.WorkGrid()->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == form.WorkGrid(); }));
        // Clears the earlier selection first, so that only the given row counts. SetMenus
        // refreshes the enabled state for the new selection, and the guard is cleared so that the
        // previous trigger has no effect on this one.
        auto insertSubtotalAt = [&](int row) {
            work.GetSelectedRows()->Clear();
            SelectRows(work, row, row);
            form.SetMenus();
            ASSERT_TRUE(form.MIInsertSyokei->isEnabled());
            CommandGuard().Clear();
            form.MIInsertSyokei->trigger();
        };
        // The first subtotal takes row 6 and pushes d and e down to rows 7 and 8, which is why the
        // second one goes to row 9.
        insertSubtotalAt(6);
        insertSubtotalAt(9);
        EXPECT_EQ(Entry(form, 4, 6), u"=D3+D4+D5");
        EXPECT_EQ(Entry(form, 4, 9), u"=D7+D8");
        EXPECT_EQ(Entry(form, 1, 6), u"小    計");
        EXPECT_EQ(Shown(form, 4, 6), u"6.000");
        // Only the rows since the previous subtotal count: 4 + 5 = 9, not the 15 of all five rows.
        EXPECT_EQ(Shown(form, 4, 9), u"9.000");
        // The foot adds the data rows only.
        EXPECT_EQ(FootTotal(form), u"15.000");
        // A subtotal right below the heading sums nothing.
        insertSubtotalAt(3);
        EXPECT_EQ(Entry(form, 4, 3), u"=0");
        // Taken after the third insertion, which moved everything down by one: the groups are now
        // rows 4 to 6 and rows 8 to 9, with their subtotals in rows 7 and 10.
        rows = Dump(form);
        form.SaveData();
    }
    // The first form is destroyed by now, so whatever this one shows can only come from the item.
    TFrmCalE again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), rows);
    // The dump compares shown values only, so the restored formula is checked separately. It has
    // to follow the rows to their new places, from D7+D8 to D8+D9.
    EXPECT_EQ(Entry(again, 4, 10), u"=D8+D9");
}

TEST_F(FrmCalETest, DeletingEveryRowLeavesOneEmptyRow)
{
    TEmbedded e(u"100"_s, u"100"_s, {u"a|m|1"_s, u"小計||"_s, u"b|m|2"_s});
    TFrmCalE form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1000, 640});
    TSheet &work = *form.WorkGrid()->Sheet();
    form.WorkGrid()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == form.WorkGrid(); }));
    // The selection covers a subtotal row as well as ordinary rows, so both kinds are deleted in
    // one command.
    SelectRows(work, 3, work.GetRowCount());
    // The command asks for confirmation, so the answer has to be queued before it is triggered.
    e.messages->answers = {MsgAnswer::Yes};
    form.MIDelete->trigger();
    ASSERT_EQ(work.GetRowCount(), work.FirstDataRow());
    // The remaining row must be a proper row with its row object, yet empty and without the
    // subtotal mark of a row that was deleted.
    EXPECT_NE(RowObject(work, 3), nullptr);
    EXPECT_FALSE(RowInUse(work, 3));
    EXPECT_FALSE(TCalERows::IsSubtotalRow(work, 3));
    EXPECT_TRUE(Entry(form, 1, 3).isEmpty());
    // The row takes entries again.
    form.WorkGrid()->GotoCell(3, 3);
    Type(u"2"_s);
    Key(Qt::Key_Return);
    EXPECT_EQ(Shown(form, 4, 3), u"2.000");
    form.SaveData();
    // Only the newly typed row counts. The three lines stored at the start are either gone or
    // marked as deleted, and LiveLines skips the marked ones.
    EXPECT_EQ(LiveLines(e.item), 1);
}

// Enter on the last row appends a row; left empty, it is neither stored nor printed.
TEST_F(FrmCalETest, AnEmptyAppendedRowIsNotStored)
{
    TEmbedded e(u"100"_s, u"100"_s, {u"a|m|1"_s});
    TFrmCalE form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1000, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    grid->setFocus();
    const int before = work.GetRowCount();
    // The last row lies below the one of "a", and column 5 is its remark. A remark alone is enough
    // to make the row count as in use, so it will be stored.
    grid->GotoCell(5, before);
    Type(u"x"_s);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_GT(work.GetRowCount(), before);
    EXPECT_FALSE(RowInUse(work, work.GetRowCount()));
    form.SaveData();
    // Two lines are stored, "a" and the row with the remark. The appended row, which is not in
    // use, adds none.
    EXPECT_EQ(LiveLines(e.item), 2);
    e.item.CalcRows.SetRow(1);
    EXPECT_EQ(e.item.CalcRows.GetString(clwCALCLISTTEKIYO), u"x");
}

TEST_F(FrmCalETest, StoredRowsHeadAndUnitComeBack)
{
    TEmbedded e(u"12.5"_s, u"10"_s, {u"掘削|m3|0.8"_s, u"運搬|m3|"_s});
    QStringList rows;
    {
        TFrmCalE form(nullptr);
        form.SetupEmbedded(e.item);
        EXPECT_EQ(form.EdtCyosSury->text(), u"12.500");
        EXPECT_EQ(form.EdtCyosTaniSury->text(), u"10.000");
        EXPECT_EQ(form.CmbCyosTani->currentText(), u"m");
        // 0.8 × 12.5 / 10 = 1.000. The second line has no unit quantity, so its quantity stays
        // blank and does not show as zero.
        EXPECT_EQ(Shown(form, 4, 3), u"1.000");
        EXPECT_TRUE(Shown(form, 4, 4).isEmpty());
        form.CmbCyosTani->setEditText(u"m2"_s);
        form.EdtCyosTaniSury->setText(u"20"_s);
        // setText does not move the focus, so the handler for leaving the box is called directly
        // to take the new basis over. The quantity then halves: 0.8 × 12.5 / 20 = 0.500.
        form.EdtCyosTaniSuryExit();
        EXPECT_EQ(Shown(form, 4, 3), u"0.500");
        rows = Dump(form);
        form.SaveData();
    }
    e.item.SheetRow.SetRow(0);
    const TXMLTag *xml = e.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_NE(xml, nullptr);
    TXMLNode *block = xml->FindNode(xml->FindRoot(), {u"%blcalc"_s});
    // The basis is stored as the text of its box, decimals included, whereas the survey quantity
    // is stored as a number.
    EXPECT_EQ(xml->ReadText(block, u"%per"_s), u"20.000");
    EXPECT_EQ(xml->ReadText(block, u"%unt"_s), u"m2");
    e.item.CalcRows.SetRow(1);
    // The database field holds 0 for the blank quantity, yet the dump of the reopened form must
    // show it blank again.
    EXPECT_EQ(double(e.item.CalcRows.GetFloat(clwCALCLISTNUM1)), 0.0);
    TFrmCalE again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), rows);
    EXPECT_EQ(again.CmbCyosTani->currentText(), u"m2");
    EXPECT_EQ(again.EdtCyosTaniSury->text(), u"20.000");
    // Loading fills the boxes and the grid, and none of that may count as a change by the user.
    EXPECT_FALSE(again.IsModified());
}

// A survey box's number typed with an exponent is written out in digits; one too large to be
// written so is refused with a warning and the box keeps its number: whether the box is left by
// Tab or the table is saved by Ctrl+S with the text still in the box.
TEST_F(FrmCalETest, SurveyBoxesWriteOutExponentsAndRefuseNumbersTooLarge)
{
    // Basis chooses the box that is typed into, and SaveInBox leaves the text in the box until
    // Ctrl+S. Shown is the box text afterwards, Warning the start of the expected message or empty
    // for none, and Quantity the result for the unit quantity 3.5.
    struct TCase
    {
        bool Basis;
        QString Typed;
        bool SaveInBox;
        QString Shown, Warning, Quantity;
    };
    // Written with 24 plain digits, so a number is refused for its size and not for having an
    // exponent.
    const QString large = u"123456789012345678901234"_s;
    // Accepted numbers change the quantity: 3.5 × 10 / 100 = 0.350, and with a basis of 50, 3.5 ×
    // 250 / 50 = 17.500. Refused ones leave 250 and 100 in force, which gives 8.750 each time.
    // 1E400 lies beyond the range of a double altogether.
    const TCase cases[] = {
        {false, u"1e1"_s, false, u"10.000"_s, {}, u"0.350"_s},
        {false, u"１Ｅ２"_s, true, u"100.000"_s, {}, u"3.500"_s},
        {false, u"1E20"_s, false, u"250.000"_s, u"調書数量「1E20」"_s, u"8.750"_s},
        {false, large, true, u"250.000"_s, u"調書数量「"_s + large + u"」"_s, u"8.750"_s},
        {true, u"5E1"_s, true, u"50.000"_s, {}, u"17.500"_s},
        {true, u"1E400"_s, false, u"100.000"_s, u"当り数量「1E400」"_s, u"8.750"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TEmbedded e(u"250"_s, u"100"_s, {u"掘削|m3|3.5"_s});
        TFrmCalE form(nullptr);
        form.SetupEmbedded(e.item);
        ShowActive(form, {1000, 640});
        QLineEdit *box = c.Basis ? form.EdtCyosTaniSury : form.EdtCyosSury;
        box->setFocus();
        box->selectAll();
        Type(c.Typed);
        // With Tab the box has already settled its text before the save. Without it, the save
        // itself has to take over or refuse what is still in the box.
        if (!c.SaveInBox) {
            Key(Qt::Key_Tab);
            EXPECT_EQ(box->text(), c.Shown);
        }
        CommandGuard().Clear();
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(box->text(), c.Shown);
        // A refused number does not stop the save: the table is stored with the number the box had
        // before.
        EXPECT_FALSE(form.IsModified());
        // One warning at most: where Tab has already brought it up, the save that follows must not
        // repeat it.
        ASSERT_EQ(e.messages->shown.size(), c.Warning.isEmpty() ? 0u : 1u);
        if (!c.Warning.isEmpty()) {
            EXPECT_EQ(e.messages->shown[0].text,
                      c.Warning + u"は大きすぎるため、入力前の値に戻しました。"_s);
        }
        EXPECT_EQ(Shown(form, 4, 3), c.Quantity);
        e.item.SheetRow.SetRow(0);
        // Both sides pass through the same conversion to plain text, so the comparison does not
        // depend on how either number is represented.
        EXPECT_EQ(FloatToPlainStr(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)),
                  FloatToPlainStr(StrToFloatSafe(c.Quantity)));
        const TXMLTag *xml = e.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
        ASSERT_NE(xml, nullptr);
        // The basis is stored as text and can be compared directly. The survey quantity is stored
        // as a number and is first formatted with three decimals, like its box.
        const QString stored =
            c.Basis ? xml->ReadText(xml->FindNode(xml->FindRoot(), {u"%blcalc"_s}), u"%per"_s)
                    : FormatRoundValue(1, 3, kFmtAlign, e.item.SheetRow.GetFloat(slwSUMLISTNUM2),
                                       u"#,##0"_s, 3)
                          .trimmed();
        EXPECT_EQ(stored, c.Shown);
    }
}

// A survey quantity stored at 10^18 or more opens and is saved again as that number (it was read
// by its digits, 1E20 as 120), and passing through its box asks nothing; the basis is stored
// with thousands separators.
TEST_F(FrmCalETest, AStoredSurveyQuantityWithAnExponentKeepsItsNumber)
{
    TEmbedded e(u"1E20"_s, u"1,000.000"_s, {u"掘削|m3|35"_s});
    TFrmCalE form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1000, 640});
    EXPECT_EQ(form.EdtCyosSury->text(), u"1E20");
    EXPECT_EQ(form.EdtCyosTaniSury->text(), u"1,000.000");
    // 35 × 1E20 / 1000 = 3.5E18, which also shows that the separator in the stored basis is read
    // as such and not as the end of the number.
    EXPECT_EQ(Shown(form, 4, 3), u"3.5E18");
    // The box is entered and left unchanged. The same 1E20 is refused when typed, so the warning
    // must depend on an edit and not on the size alone.
    form.EdtCyosSury->setFocus();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(e.messages->shown.empty());
    form.SaveData();
    e.item.SheetRow.SetRow(0);
    EXPECT_EQ(FloatToPlainStr(e.item.SheetRow.GetFloat(slwSUMLISTNUM2)), u"1E20");
    EXPECT_EQ(FloatToPlainStr(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), u"3.5E18");
    const TXMLTag *xml = e.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->ReadText(xml->FindNode(xml->FindRoot(), {u"%blcalc"_s}), u"%per"_s),
              u"1,000.000");
}

// Paste while a cell is being edited goes into the cell editor only.
TEST_F(FrmCalETest, PasteIntoAnOpenCellEditorOnlyInsertsTheText)
{
    TEmbedded e(u"100"_s, u"100"_s);
    TFrmCalE form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1000, 640});
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(5, 3);
    Type(u"abc"_s);
    ASSERT_TRUE(grid->EditorMode());
    // Home moves the caret in front of the text, so the result XYabc proves an insertion at the
    // caret. Replacing the cell would leave XY, and appending would give abcXY.
    Key(Qt::Key_Home);
    QApplication::clipboard()->setText(u"XY"_s);
    form.MIPaste->trigger();
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 5, 3), u"XYabc");
    // Columns 1 to 4 stay empty, so nothing was pasted into the grid itself. The row is listed
    // only because its remark makes it count as in use.
    EXPECT_EQ(Dump(form), QStringList{u"|||"_s});
}

// The Excel book's quantity cells are formulas over the unit quantity, the survey quantity of
// the page head and the basis of the heading; a spreadsheet program computes them to the values
// the table shows, for both header variants, both number positions and every survey rounding.
TEST_F(FrmCalETest, ExcelQuantityFormulasComputeToTheShownQuantities)
{
    QTemporaryDir dir;
    struct Book
    {
        QString file;
        QStringList shown;
        int variant;
    };
    std::vector<Book> books;
    QStringList lines;
    // Unit quantities run from 0.381 to 11.111 with three decimals, so the products with 137.5 /
    // 100 need rounding at the digits chosen below.
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("項目%1|m3|%2").arg(i).arg(0.37 * i + 0.011, 0, 'f', 3);
    for (int variant : {0, 1})
        for (int numPosition : {0, 1})
            for (uint8_t kind = 1; kind <= 6; ++kind) {
                // The number position is a process-wide setting. The guard puts it back at the end
                // of each pass, also when the pass is left early, so later tests see the old
                // value.
                const int saved = GlobalSettings.BasicNumPosition;
                GlobalSettings.BasicNumPosition = numPosition;
                const auto restore =
                    qScopeGuard([saved] { GlobalSettings.BasicNumPosition = saved; });
                TEmbedded e(u"137.5"_s, u"100"_s, lines, variant);
                TFrmCalE form(nullptr);
                form.SetupEmbedded(e.item);
                // Kinds 1 to 3 round to two decimals, kinds 4 to 6 to whole numbers.
                SetSurveyRounding(form, kind, kind >= 4 ? 0 : 2);
                Book b;
                b.variant = variant;
                b.file = QDir(dir.path())
                             .filePath(QStringLiteral("v%1n%2k%3.xlsx")
                                           .arg(variant)
                                           .arg(numPosition)
                                           .arg(kind));
                // The expected texts are taken while the form exists, since it is gone at the end
                // of the pass and the books are compared only after the loops.
                for (int r = 3; r < 3 + int(lines.size()); ++r)
                    b.shown << Shown(form, 4, r).remove(u',');
                TZQXlsCtrl ctrl(nullptr);
                WriteBook(form, ctrl, xbXlsx, b.file);
                books.push_back(b);
            }
    // One run of the spreadsheet program converts every book.
    const QJsonObject read = Python(uR"(
import csv, json, sys, glob, os, re, shutil, subprocess, tempfile, openpyxl
paths = sorted(glob.glob(os.path.join(sys.argv[1], '*.xlsx')))
csvs = {}
if shutil.which('soffice'):
    work = tempfile.mkdtemp(prefix='zq-csv-')
    subprocess.run(['soffice', '--headless', '--norestore',
                    '-env:UserInstallation=file://' + os.path.join(work, 'profile'),
                    '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76',
                    '--outdir', work] + paths,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0] + '.csv'
        with open(os.path.join(work, name), encoding='utf-8', newline='') as f:
            csvs[path] = list(csv.reader(f))
    shutil.rmtree(work, ignore_errors=True)
out = {}
for path in paths:
    ws = openpyxl.load_workbook(path).worksheets[0]
    cells = [(c.coordinate, c.value) for row in ws.iter_rows() for c in row
             if c.column == 4 and isinstance(c.value, str) and c.value.startswith('=')
             and not re.match(r'^=D\d', c.value) and '+' not in c.value and 'SUM' not in c.value]
    entry = {"formulas": [v for _, v in cells]}
    if path in csvs:
        entry["office"] = [csvs[path][int(re.sub('[A-Z]', '', c)) - 1][3] for c, _ in cells]
    out[os.path.basename(path)] = entry
print(json.dumps(out, ensure_ascii=False))
)"_s,
                                    dir.path());
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    // Without the spreadsheet program the formulas are still counted and inspected, and only the
    // comparison of computed values is left out.
    const bool office = !QStandardPaths::findExecutable(u"soffice"_s).isEmpty();
    for (const Book &b : books) {
        const QString name = QFileInfo(b.file).fileName();
        SCOPED_TRACE(name.toStdString());
        const QJsonObject entry = read[name].toObject();
        const QJsonArray formulas = entry[u"formulas"_s].toArray();
        // There must be exactly one formula per table row, in row order. The later index accesses
        // rely on this equality, so it has to stop the test when it fails.
        ASSERT_EQ(formulas.size(), b.shown.size()) << J(entry[u"formulas"_s]);
        // The formula has to divide by a cell of column C, so a basis written into it as a fixed
        // number would be noticed.
        EXPECT_TRUE(formulas[0].toString().contains(u"/C"_s))
            << formulas[0].toString().toStdString();
        if (!office)
            continue;
        const QJsonArray values = entry[u"office"_s].toArray();
        // The values are compared as text, so the number of decimals has to agree as well: 0.5
        // does not pass for 0.50.
        for (qsizetype i = 0; i < b.shown.size(); ++i)
            EXPECT_EQ(values[i].toString().remove(u',').trimmed(), b.shown[i])
                << i << " " << formulas[i].toString().toStdString();
    }
}

// The preview's page head shows the survey quantity with its unit on the 名称 line.
TEST_F(FrmCalETest, PrintedPageHeadShowsTheSurveyQuantityWithItsUnit)
{
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        TEmbedded e(u"250"_s, u"100"_s, {u"掘削|m3|3.5"_s}, variant);
        TFrmCalE form(nullptr);
        form.SetupEmbedded(e.item);
        TZQXlsCtrl ctrl(nullptr);
        // Only the print flag yields a book that the cast below accepts; for another kind the
        // reference cast would throw.
        TXlsBook &book = WriteBook(form, ctrl, xbPrint, u"単位数量"_s);
        QTemporaryDir dir;
        TPdfBookJob job;
        job.FileName = QDir(dir.path()).filePath(u"単位数量.pdf"_s);
        job.Title = u"単位数量"_s;
        job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
        job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
        ASSERT_EQ(WritePdfBook(dynamic_cast<TXlsPrnBook &>(book), job), 0);
        QProcess tool;
        // The layout option keeps texts that stand side by side in print on one line of the
        // output, which the search for a common line depends on. The dash sends the text to
        // standard output.
        tool.start(u"pdftotext"_s, {u"-layout"_s, job.FileName, u"-"_s});
        // Also false when the program could not be started, so a machine without it fails here and
        // not with a misleading search result.
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput());
        const QStringList pageLines = text.split(u'\n');
        // A string list search with a regular expression has to match the whole entry, hence the
        // wildcards at both ends.
        const qsizetype at =
            pageLines.indexOf(QRegularExpression(u".*調書数量:\\s*250\\.000m.*"_s));
        ASSERT_GE(at, 0) << text.left(800).toStdString();
        // Name and survey quantity have to stand on the same printed line, so the check uses the
        // line just found and not the whole text.
        EXPECT_TRUE(pageLines[at].contains(variant == 0 ? u"称：床掘り単位数量"_s : u"格：土砂"_s))
            << pageLines[at].toStdString();
        // 3.5 × 250 / 100 = 8.750 in the table, and the basis stands in brackets in the heading.
        // Blanks inside the brackets are allowed for, since they depend on the layout.
        EXPECT_TRUE(text.contains(u"8.750"_s)) << text.left(1200).toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(u"\\[\\s*100\\.000\\]"_s)))
            << text.left(1200).toStdString();
    }
}
