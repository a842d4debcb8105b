// The commands of the sheet editors' base form, run on a minimal editor over a small table:
// menu states, the command guard, import, modes, rounding and settings dialogs, the layout
// commands and print output through scripted services.
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/PropGrid.h"
#include "database/DbAlias.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/FrmWizInp.h"
#include "sheetgrid/ui/FrmWizOut.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

constexpr int kName = 1, kStation = 2, kDistance = 3, kAmount = 4;

// A table (report form 0) or a single form of four columns: name, station, distance and an
// amount with its memo below; one header row.
class TFrmCmdSheet : public TFrmDesign
{
public:
    // Gives a sheet with one header row and one data row, so the first data row is row 2
    // throughout these tests. The order matters: types and widths are set before the base layout
    // is stored, and the sheet's kind and name before the data is loaded.
    explicit TFrmCmdSheet(int reportForm = 0)
    {
        TFrmDesign::Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("数量計算書"), reportForm, 4, 10, 0, 1, 0, 0);
        // In column order: entry c - 1 belongs to column c, as columns count from 1.
        const uint8_t types[] = {CellCode::DtText, CellCode::DtStation, CellCode::DtDistance,
                                 CellCode::DtNumber};
        for (int c = 1; c <= 4; ++c)
            WorkGrid()->GetColMethod(c)->SetCellByte(2, types[c - 1]);
        // Byte 6 places the memo. Distance and amount both get one below the value, which the
        // two-line import layouts need for their second number.
        WorkGrid()->GetColMethod(kAmount)->SetCellByte(6, CellCode::MiBelow);
        WorkGrid()->GetColMethod(kDistance)->SetCellByte(6, CellCode::MiBelow);
        WorkGrid()->GetColMethod(kStation)->SetListSize(0, 12);
        // Taken after the width of 12 is set, so this is the width a reset returns to.
        StoreBaseLayout();
        DesignBook->UpdateGrids(7);
        FLsData.LsTyp = skAvgSectionVolume;
        // The slash and the colon are there for the output tests, which check how they are
        // replaced in book and sheet names.
        FLsData.LsNam = QStringLiteral("A/B:C");
        LoadData();
        ArrangeHead();
        // Leaves a new editor ready for its first command, even if an earlier test ended with the
        // guard set.
        CommandGuard().Clear();
    }
    // Called back by the import for rows it sets up. Records the sheet row of a subtotal and
    // whether the progress window was up; the base form's own handling is not run.
    void SetupRow(int row, bool subtotal) override
    {
        if (subtotal)
            SubtotalRows.push_back(row);
        // Overwritten at each call, so the value left is that of the last row set up.
        ProgressShownAtSetup = ProgressShown();
    }
    static bool ProgressShown()
    {
        // The progress window belongs to the import and is not handed out, so it is looked for
        // among the application's top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmProgress *>(w) && w->isVisible())
                return true;
        return false;
    }
    void SaveData() override
    {
        // Counted before the base form stores, so a save counts even if storing throws.
        ++Saves;
        TFrmDesign::SaveData();
    }
    // String 2 of a cell is its value and string 3 its memo.
    QString Value(int col, int row) { return WorkGrid()->GetCellMethod(col, row)->GetCellStr(2); }
    QString Memo(int col, int row) { return WorkGrid()->GetCellMethod(col, row)->GetCellStr(3); }
    TSheet *Work() { return WorkGrid()->Sheet(); }
    std::vector<int> SubtotalRows;
    bool ProgressShownAtSetup = false;
    int Saves = 0;
};

// Lets the event loop wait for events once, as the program does when it goes idle.
void IdleCycle()
{
    // exec() blocks while no event is pending, which is the moment the guard waits for; the timer
    // ends the loop after 20 ms.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Installs services for one test and takes them away again.
struct ServicesScope
{
    // Member initialisers run before the constructor body, so the copy is taken before the
    // services are emptied.
    TDesignCommandServices saved = DesignCommandServices();
    ServicesScope() { DesignCommandServices() = {}; }
    ~ServicesScope() { DesignCommandServices() = saved; }
};

// Plays the wizard without a window: Execute returns the set result at once, where 1 means OK, and
// the lines come from the test instead of a file.
struct ScriptedImport : IImportWizard
{
    QStringList lines;
    int layout = 0;
    int result = 1;
    TDesignGrid **target = nullptr; // where the grid it was set up with goes
    // Writes through target without a check, so a test must point it at a variable before the
    // command runs.
    void Setup(const TLsObj &, TDesignGrid *grid) override { *target = grid; }
    int Execute(QWidget *) override { return result; }
    QStringList GetImportLines() override { return lines; }
    int GetLayout() override { return layout; }
};

// Each case sets up one editor and compares the six edit items as a string of 1 and 0. Import
// follows the row selection alone, and the entry menu shows only for a table in run mode. Header
// input turns off select all and insert, and with rows selected as well the six are off together.
TEST(FrmDesignCommands, MenusFollowTheModeTheFormAndTheSelection)
{
    struct Case
    {
        bool design;
        int reportForm;
        bool rowsSelected, headerInput;
        // cut, copy, paste, select all, delete, insert
        const char *enabled;
        bool link, entry, import;
    };
    // Read the string by position: "111010" is cut, copy and paste on, select all off, delete on,
    // insert off.
    const Case cases[] = {
        {false, 0, false, false, "111111", true, true, false},
        {false, 0, true, false, "111111", true, true, true},
        {false, 0, false, true, "111010", true, true, false},
        {false, 0, true, true, "000000", true, true, true},
        {false, 1, false, false, "111111", true, false, false},
        // Design mode hides select all, which leaves it disabled.
        {true, 0, false, false, "111011", false, false, false},
        {true, 0, true, false, "000000", false, false, true},
        {true, 1, true, false, "111011", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.design << " form " << c.reportForm
                                        << " rows " << c.rowsSelected << " head " << c.headerInput);
        TFrmCmdSheet editor(c.reportForm);
        editor.FEmbedded = true;
        editor.SetDesignMode(c.design);
        if (c.headerInput)
            editor.SelectInputMode(editor.MIEditHead);
        // Row 2 is the first row below the header.
        if (c.rowsSelected)
            editor.WorkGrid()->GetSelectedRows()->Add(2);
        editor.SetMenus();
        // The order must match the positions in the enabled strings of the table.
        QAction *const six[] = {editor.MICut,       editor.MICopy,   editor.MIPaste,
                                editor.MISelectAll, editor.MIDelete, editor.MIInsert};
        QString enabled;
        for (QAction *item : six)
            enabled += item->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(enabled, QLatin1String(c.enabled));
        // A QAction keeps its visibility as a flag of its own, so it can be read although the
        // editor window is never shown.
        EXPECT_EQ(editor.MILnkCell->isVisible(), c.link);
        EXPECT_EQ(editor.MIEditEntry->menuAction()->isVisible(), c.entry);
        EXPECT_EQ(editor.MIImport->isEnabled(), c.import);
        // The pop-up copies every state of its menu item.
        EXPECT_EQ(editor.PMCut->isEnabled(), editor.MICut->isEnabled());
        EXPECT_EQ(editor.PMInsert->isEnabled(), editor.MIInsert->isEnabled());
        EXPECT_EQ(editor.PMLnkCell->isVisible(), editor.MILnkCell->isVisible());
        EXPECT_EQ(editor.PMEditEntry->menuAction()->isVisible(), c.entry);
    }
}

// Two editors are compared: one with a station and a distance column, and one whose columns are
// retyped so that neither is left.
TEST(FrmDesignCommands, StationItemsShowForTheSheetsColumnsInRunModeOnly)
{
    TFrmCmdSheet editor;
    editor.SetMenus();
    EXPECT_TRUE(editor.MISktnSaiban->isVisible());
    EXPECT_TRUE(editor.MIKyorReCalc->isVisible());
    EXPECT_FALSE(editor.MISktnCopy->isEnabled()); // no whole rows selected
    editor.WorkGrid()->GetSelectedRows()->Add(2);
    editor.SetMenus();
    EXPECT_TRUE(editor.PMSktnCopy->isEnabled());
    EXPECT_FALSE(editor.PMSktnPaste->isEnabled()); // nothing copied yet
    editor.SetDesignMode(true);
    EXPECT_FALSE(editor.MISktnCopy->isVisible());
    EXPECT_FALSE(editor.PMKyorReCalc->isVisible());

    TFrmCmdSheet plain;
    // Byte 2 holds the data type; text and number take the place of station and distance.
    plain.WorkGrid()->GetColMethod(kStation)->SetCellByte(2, CellCode::DtText);
    plain.WorkGrid()->GetColMethod(kDistance)->SetCellByte(2, CellCode::DtNumber);
    // The constructor arranged the head for the old types, so it is done again before the menus
    // are set.
    plain.ArrangeHead();
    plain.SetMenus();
    EXPECT_FALSE(plain.MISktnCopy->isVisible());
    EXPECT_FALSE(plain.MIKyorReCalc->isVisible());
}

TEST(FrmDesignCommands, RightClickOnTheBookPopsTheEditItemsExceptInLinkMode)
{
    TFrmCmdSheet editor;
    editor.show();
    ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
    QWidget *cells = editor.WorkGrid()->viewport();
    const QPoint at(cells->width() / 2, 20);
    // sendEvent() delivers the event to the viewport before it returns, and the menu does not
    // block, so its visibility can be checked straight after.
    const auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
        QApplication::sendEvent(cells, &event);
    };
    rightClick();
    EXPECT_TRUE(editor.PopupMenu->isVisible());
    EXPECT_TRUE(editor.PMCut->isVisible());
    // Closed here so that a menu left open from the first click cannot be taken for one opened in
    // link mode.
    editor.PopupMenu->hide();
    editor.DesignBook->SetLnksMode(true);
    rightClick();
    EXPECT_FALSE(editor.PopupMenu->isVisible());
    editor.DesignBook->SetLnksMode(false);
}

// A save sets the guard, and a second shortcut is dropped while it is set. The dropped one must
// leave the sheet marked as modified, so that the change can still be stored later.
TEST(FrmDesignCommands, CtrlSTwiceBeforeTheProgramIsIdleStoresOnce)
{
    TFrmCmdSheet editor;
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return editor.isActiveWindow(); }));
    QTest::qWait(20);
    editor.SetModified(true);
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor.Saves, 1);
    // Storing clears the modified state, and the save button goes off with it.
    EXPECT_FALSE(editor.TBSave->isEnabled());
    editor.SetModified(true);
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor.Saves, 1);
    EXPECT_TRUE(editor.IsModified());
    IdleCycle(); // the event loop waits for events: the guard clears
    EXPECT_FALSE(CommandGuard().IsSet());
    editor.activateWindow();
    QTest::qWait(20);
    // No new change is needed: the sheet is still modified from the shortcut that was dropped.
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editor.Saves, 2);
}

// Layout 0 makes one row of each line; layouts 1 and 2 make one row of two lines and join their
// names. In layout 1 the first line gives the distance memo and the amount value, the second the
// distance value and the amount memo. Layout 2 differs in the amount: its memo comes from the
// first line and its value from the second, so "甲,No.1,1,10" and "乙,,20,5" give the amount 5 with
// memo 10.
TEST(FrmDesignCommands, ImportWritesLinesIntoNewRowsByLayout)
{
    struct Case
    {
        int layout;
        QStringList lines;
        int rowsAdded;
        // name, station, distance value, distance memo, amount value, amount memo, by row
        std::vector<std::array<const char *, 6>> rows;
        std::vector<int> subtotals;
    };
    const Case cases[] = {
        {0,
         {"甲,No.1,,10", "乙,No.2,20,11", "小　計,,,21"},
         3,
         {{"甲", "No.1", "", "", "10", ""},
          {"乙", "No.2", "20", "", "11", ""},
          {"小　計", "", "", "", "21", ""}},
         {4}},
        {1,
         {"甲,No.1,1,10", "上,,20,5", "乙,No.2,2,30", "下,,40,6"},
         2,
         {{"甲上", "No.1", "20", "1", "10", "5"}, {"乙下", "No.2", "40", "2", "30", "6"}},
         {}},
        {2, {"甲,No.1,1,10", "乙,,20,5"}, 1, {{"甲乙", "No.1", "20", "1", "5", "10"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        TFrmCmdSheet editor;
        const int rowsBefore = editor.Work()->GetRowCount();
        // The lines go in at the current cell's row, so the first one lands in row 2.
        editor.WorkGrid()->GotoCell(1, 2);
        editor.ApplyImportLines(c.lines, c.layout);
        // Four lines in layout 1 add only two rows, which is why the number is given per case and
        // not taken from the lines.
        EXPECT_EQ(editor.Work()->GetRowCount(), rowsBefore + c.rowsAdded);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            const int row = int(r) + 2;
            const auto &want = c.rows[r];
            EXPECT_EQ(editor.Value(kName, row), QString::fromUtf8(want[0])) << row;
            EXPECT_EQ(editor.Value(kStation, row), QString::fromUtf8(want[1])) << row;
            EXPECT_EQ(editor.Value(kDistance, row), QString::fromUtf8(want[2])) << row;
            EXPECT_EQ(editor.Memo(kDistance, row), QString::fromUtf8(want[3])) << row;
            EXPECT_EQ(editor.Value(kAmount, row), QString::fromUtf8(want[4])) << row;
            EXPECT_EQ(editor.Memo(kAmount, row), QString::fromUtf8(want[5])) << row;
        }
        EXPECT_EQ(editor.SubtotalRows, c.subtotals);
        EXPECT_EQ(editor.Work()->AutoCalc, 1) << "automatic calculation is on again";
    }
}

TEST(FrmDesignCommands, ImportLeavesFormulasAndBlanksTheCentreLineOfTheFirstRow)
{
    TFrmCmdSheet editor;
    // The mark is set for the whole distance column, yet only row 2 loses its imported 5; row 3
    // keeps its 6.
    editor.WorkGrid()->GetColMethod(kDistance)->SetCellByte(7, CellCode::RhCenterLine);
    editor.WorkGrid()->GotoCell(1, 2);
    editor.ApplyImportLines({"甲,No.1,5,1", "乙,No.2,6,2"}, 0);
    EXPECT_EQ(editor.Value(kDistance, 2), QString()); // the first data row's centre line
    EXPECT_EQ(editor.Value(kDistance, 3), QStringLiteral("6"));
    EXPECT_EQ(editor.Value(kAmount, 2), QStringLiteral("1"));
}

// The three cases are a cancelled wizard, an OK without lines and an OK with one line. Only the
// last may touch the sheet, its modified state or the row selection.
TEST(FrmDesignCommands, ImportCommandRunsTheWizardAndMarksModifiedOnlyWhenApplied)
{
    ServicesScope services;
    MessageScript messages;
    struct Case
    {
        int result;
        QStringList lines;
        bool applied;
    };
    const Case cases[] = {{2, {"甲,No.1,,10"}, false}, {1, {}, false}, {1, {"甲,No.1,,10"}, true}};
    for (const Case &c : cases) {
        TDesignGrid *target = nullptr;
        // The factory holds references to the case and the target, which is fine because the
        // command calls it within the same turn of the loop.
        DesignCommandServices().ImportWizard = [&c, &target] {
            auto wizard = std::make_unique<ScriptedImport>();
            wizard->result = c.result;
            wizard->lines = c.lines;
            wizard->target = &target;
            return std::unique_ptr<IImportWizard>(std::move(wizard));
        };
        TFrmCmdSheet editor;
        // Import is offered for selected rows, and the selection also shows the outcome: it is
        // dropped when the lines go in and kept otherwise.
        editor.WorkGrid()->GetSelectedRows()->Add(2);
        editor.MIImportClick();
        // Holds for the cancelled case too, as the wizard is set up with the grid before it is
        // run.
        EXPECT_EQ(target, editor.WorkGrid());
        EXPECT_EQ(editor.IsModified(), c.applied);
        // Header and one data row make 2; the imported line makes 3.
        EXPECT_EQ(editor.Work()->GetRowCount(), c.applied ? 3 : 2);
        EXPECT_EQ(editor.WorkGrid()->HasSelectedRows(), !c.applied);
        if (c.applied) {
            EXPECT_EQ(editor.Value(kAmount, 2), QStringLiteral("10"));
        }
    }
    // Neither cancelling nor an empty list of lines is reported to the user.
    EXPECT_TRUE(messages->shown.empty());

    // Without a wizard the command says so and changes nothing.
    DesignCommandServices().ImportWizard = nullptr;
    TFrmCmdSheet bare;
    bare.MIImportClick();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("外部ファイルの取り込みは、まだ利用できません。"));
    EXPECT_FALSE(bare.IsModified());
}

// Runs the import with one line less than the limit and with exactly the limit, so a change from
// >= to > would show.
TEST(FrmDesignCommands, ALargeImportRunsUnderTheProgressWindow)
{
    ServicesScope services;
    MessageScript messages;
    for (const int count :
         {TFrmDesign::kImportProgressLines - 1, TFrmDesign::kImportProgressLines}) {
        SCOPED_TRACE(count);
        QStringList lines;
        // Makes count - 1 lines, and the subtotal below brings them to count. arg(i) fills both
        // places of %1, so line i has station No.i and amount i.
        for (int i = 1; i < count; ++i)
            lines << QStringLiteral("甲,No.%1,,%1").arg(i);
        lines << QStringLiteral("小計,,,1"); // its row set-up sees whether the window is up
        TDesignGrid *target = nullptr;
        DesignCommandServices().ImportWizard = [&lines, &target] {
            auto wizard = std::make_unique<ScriptedImport>();
            wizard->lines = lines;
            wizard->target = &target;
            return std::unique_ptr<IImportWizard>(std::move(wizard));
        };
        TFrmCmdSheet editor;
        editor.show();
        editor.WorkGrid()->GetSelectedRows()->Add(2);
        // The rows go in by one insertion: one at a time, a large file took minutes.
        struct : ISheetObserver
        {
            // One entry for each insertion, so a single entry equal to count proves that the rows
            // went in together.
            std::vector<int> counts;
            void SheetChanged(const TSheetChange &change) override
            {
                if (change.Kind == TSheetChangeKind::RowsInserted)
                    counts.push_back(change.Count);
            }
        } inserted;
        TBook *book = editor.WorkGrid()->Sheet()->Book();
        book->AddObserver(&inserted);
        editor.MIImportClick();
        // The observer is declared after the editor and is destroyed first, so the book must let
        // go of it before the loop body ends.
        book->RemoveObserver(&inserted);
        EXPECT_EQ(inserted.counts, std::vector<int>{count});
        // Recorded during the import, as the window is gone again once the command returns.
        EXPECT_EQ(editor.ProgressShownAtSetup, count >= TFrmDesign::kImportProgressLines);
        EXPECT_FALSE(TFrmCmdSheet::ProgressShown()) << "the window goes when the import ends";
        // The header, the imported rows and the data row that was there before.
        EXPECT_EQ(editor.Work()->GetRowCount(), count + 2);
        // Line i lands in row i + 1, so row count holds line count - 1, the last one before the
        // subtotal.
        EXPECT_EQ(editor.Value(kAmount, count), QString::number(count - 1));
    }
    EXPECT_TRUE(messages->shown.empty());
}

// Each case runs one command on an editor with 甲 in row 2 and 乙 in row 3, then compares the row
// count, the modified state, the name in row 2 and, where given, the clipboard.
TEST(FrmDesignCommands, ClipboardInsertAndDeleteActOnTheWorkGrid)
{
    struct Case
    {
        const char *name;
        std::function<void(TFrmCmdSheet &)> run;
        int rowDelta;
        bool modified;
        // An inserted row pushes 甲 down and leaves an empty name in row 2; deleting row 2 brings 乙
        // up.
        const char *cell; // the name cell of row 2 afterwards
        const char *clipboard;
    };
    const auto selectRow = [](TFrmCmdSheet &e) { e.WorkGrid()->GetSelectedRows()->Add(2); };
    const Case cases[] = {
        {"cut", [](TFrmCmdSheet &e) { e.MICutClick(); }, 0, true, "", "甲"},
        {"copy", [](TFrmCmdSheet &e) { e.MICopyClick(); }, 0, false, "甲", "甲"},
        {"paste",
         [](TFrmCmdSheet &e) {
             // Puts its own text on the clipboard, so the case does not depend on the copy case
             // having run before it.
             QGuiApplication::clipboard()->setText(QStringLiteral("丙"));
             e.MIPasteClick();
         },
         0, true, "丙", "丙"},
        {"insert",
         [&](TFrmCmdSheet &e) {
             selectRow(e);
             e.MIInsertClick(e.MIInsert);
         },
         1, true, "", nullptr},
        {"insert from a disabled button",
         [&](TFrmCmdSheet &e) {
             selectRow(e);
             // The command looks at the item it was called from: a disabled sender inserts
             // nothing, even with a row selected.
             e.TBInsert->setEnabled(false);
             e.MIInsertClick(e.TBInsert);
         },
         0, false, "甲", nullptr},
        {"delete, Yes",
         [&](TFrmCmdSheet &e) {
             selectRow(e);
             e.MIDeleteClick();
         },
         -1, true, "乙", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript messages;
        // Ready for the question the delete command asks.
        messages->answers = {MsgAnswer::Yes};
        TFrmCmdSheet editor;
        editor.WorkGrid()->GotoCell(1, 2);
        // Filling the sheet this way does not mark it as modified; the copy case, which expects an
        // unmodified sheet, relies on that.
        editor.ApplyImportLines({"甲,No.1,,10", "乙,No.2,,20"}, 0);
        editor.DesignBook->UpdateGrids(7);
        editor.show();
        editor.activateWindow();
        editor.WorkGrid()->setFocus();
        // The commands are run only once the cell grid really has the focus, which may arrive some
        // events after setFocus().
        ASSERT_TRUE(WaitUntil([&] { return editor.WorkGrid()->hasFocus(); }));
        editor.WorkGrid()->GotoCell(kName, 2);
        const int rows = editor.Work()->GetRowCount();
        c.run(editor);
        EXPECT_EQ(editor.Work()->GetRowCount(), rows + c.rowDelta);
        EXPECT_EQ(editor.IsModified(), c.modified);
        EXPECT_EQ(editor.Value(kName, 2), QString::fromUtf8(c.cell));
        // A null pointer means that the case says nothing about the clipboard; an empty string
        // would be compared.
        if (c.clipboard) {
            // trimmed() keeps white space around the copied text, such as a line end, out of the
            // comparison.
            EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(),
                      QString::fromUtf8(c.clipboard));
        }
        if (c.rowDelta < 0) {
            ASSERT_EQ(messages->shown.size(), 1u);
            EXPECT_EQ(messages->shown[0].text, QStringLiteral("行を削除してもよろしいですか？"));
        }
    }
}

TEST(FrmDesignCommands, TheWizardsAreTheSheetGridsOwnUnlessReplaced)
{
    // Read without a ServicesScope, since the defaults are what is tested; tests that replace a
    // service must therefore put it back.
    const auto &services = DesignCommandServices();
    ASSERT_TRUE(services.ImportWizard);
    ASSERT_TRUE(services.ExportWizard);
    EXPECT_NE(dynamic_cast<TFrmWizInp *>(services.ImportWizard().get()), nullptr);
    EXPECT_NE(dynamic_cast<TFrmWizOut *>(services.ExportWizard().get()), nullptr);
}

// Walks one editor from header input into design mode and back to run mode. Both changes of mode
// must return to data input, with the menu items, their pop-up copies and the sheet's own flags in
// step.
TEST(FrmDesignCommands, HeaderInputAndDesignModeSwitchBackToNormalInput)
{
    TFrmCmdSheet editor;
    // Called with the pop-up's item, yet the main menu's item must be checked as well.
    editor.MIEditDataClick(editor.PMEditHead);
    EXPECT_TRUE(editor.MIEditHead->isChecked());
    EXPECT_TRUE(editor.PMEditHead->isChecked());
    EXPECT_FALSE(editor.MIEditData->isChecked());
    EXPECT_EQ(editor.Work()->HeaderInput, 1);
    // Without this the next command would be dropped, as the one before has set the guard.
    CommandGuard().Clear();
    editor.MIDesignModeClick(editor.MIDesignMode);
    EXPECT_TRUE(editor.MIDesignMode->isChecked());
    EXPECT_FALSE(editor.MIRunMode->isChecked());
    EXPECT_TRUE(editor.DesignBook->DesignMode());
    // The cell grid shows the current cell without waiting for the selection to move.
    bool cellShown = false;
    // One property with a value is enough: an empty grid would mean that the current cell had not
    // been loaded.
    for (int i = 0; i < editor.CellProperty->Count(); ++i)
        cellShown |= !editor.CellProperty->GetValue(i).isEmpty();
    EXPECT_TRUE(cellShown);
    EXPECT_FALSE(editor.TBInsert->isEnabled());
    EXPECT_TRUE(editor.MIEditData->isChecked());
    CommandGuard().Clear();
    editor.MIDesignModeClick(editor.MIRunMode);
    EXPECT_FALSE(editor.DesignBook->DesignMode());
    EXPECT_TRUE(editor.MIRunMode->isChecked());
    EXPECT_TRUE(editor.TBInsert->isEnabled());
    EXPECT_TRUE(editor.MIEditData->isChecked());
    EXPECT_TRUE(editor.PMEditData->isChecked());
    EXPECT_FALSE(editor.MIEditHead->isChecked());
    EXPECT_EQ(editor.Work()->HeaderInput, 0);
    EXPECT_EQ(editor.Work()->MemoMode, 0);
    // A second command before the program was idle does nothing.
    editor.MIDesignModeClick(editor.MIDesignMode);
    EXPECT_FALSE(editor.DesignBook->DesignMode());
}

// Nine targets are numbered 0 to 8 by caption and by digits from 100 up, so each list item tells
// which target it came from. E[0] is number 5 and so shows up as 105, and C as 104.
TEST(FrmDesignCommands, RoundingTargetsGoToTheSheetsItemsInTheirOrder)
{
    TMarume marume;
    ClearMarume(marume);
    TMarumeItem *const targets[] = {&marume.A,    &marume.S,    &marume.U,
                                    &marume.G,    &marume.C,    &marume.E[0],
                                    &marume.E[1], &marume.E[2], &marume.E[3]};
    for (int i = 0; i < 9; ++i) {
        targets[i]->Used = 1;
        targets[i]->Caption = QString::number(i);
        targets[i]->Kind = uint8_t(1 + i % 6);
        targets[i]->Digits = 100 + i;
    }
    TFrmCmdSheet editor;
    TFrmDesign::ApplyMarume(editor.Work(), marume);
    // E1-E4, then C, S and A; U and G stay out.
    const int want[7] = {105, 106, 107, 108, 104, 101, 100};
    TMarumeList *list = editor.Work()->GetMarumeList();
    // The list may be longer than seven; only the first seven items are compared.
    ASSERT_GE(list->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list->GetItem(i)->Digits, want[i]) << i;
        // The caption is the target's number, so digits less 100 must give the item's name: 105
        // goes with "5".
        EXPECT_EQ(list->GetItem(i)->Name, QString::number(want[i] - 100)) << i;
        EXPECT_EQ(list->GetItem(i)->Code, 1) << i;
    }
}

// Changes the rounding in Setup, before the result is known. On Cancel the sheet must still be
// unchanged, so the command may not hand out the sheet's own settings.
struct ScriptedMarume : IMarumeDialog
{
    int result = 1;
    bool changed = false;
    void Setup(TVstView *, const TLsObj &, TMarume &marume, bool) override
    {
        marume.E[0].Digits = 2; // kept only on OK
    }
    int ShowModal(QWidget *) override { return result; }
    bool RuleChanged() const override { return changed; }
};

// Renames the sheet in Setup, whatever the result, so only the command itself can keep the name
// from reaching the editor on Cancel. It also checks what the command passes in.
struct ScriptedSettings : ISheetSettingsDialog
{
    int result = 1;
    void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *editorSheet, TLsObj &sheet,
               calcsheets::TCalcItem *calcRec, int mode) override
    {
        EXPECT_EQ(mode, 4);
        EXPECT_EQ(calcRec, nullptr) << "a sheet of the work tables";
        ASSERT_NE(editorSheet, nullptr);
        EXPECT_EQ(editorSheet->LsNo, sheet.LsNo) << "the editor's own sheet";
        sheet.LsNam = QStringLiteral("新しい名前");
    }
    int ShowModal(QWidget *) override { return result; }
    bool StandardDrawingChosen() const override { return false; }
};

// Runs both commands in one editor for OK with a changed rule, OK without one, and Cancel with
// one. The last shows that a changed rule counts for nothing without OK.
TEST(FrmDesignCommands, SettingsAndRoundingDialogsApplyOnlyOnOk)
{
    struct Case
    {
        int result;
        bool changed;
    };
    for (const Case &c : {Case{1, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " changed " << c.changed);
        ServicesScope services;
        DesignCommandServices().MarumeDialog = [c] {
            auto dialog = std::make_unique<ScriptedMarume>();
            dialog->result = c.result;
            dialog->changed = c.changed;
            return std::unique_ptr<IMarumeDialog>(std::move(dialog));
        };
        DesignCommandServices().SheetSettings = [c] {
            auto dialog = std::make_unique<ScriptedSettings>();
            dialog->result = c.result;
            return std::unique_ptr<ISheetSettingsDialog>(std::move(dialog));
        };
        TFrmCmdSheet editor;
        // Header input is switched on first so that the end of the test can tell whether the
        // settings command brings it back.
        editor.MIEditDataClick(editor.MIEditHead);
        CommandGuard().Clear();
        editor.MIMarumeClick();
        const bool ok = c.result == 1;
        EXPECT_EQ(editor.IsModified(), ok);
        // Needs both: an OK with the rule unchanged marks the sheet as modified but leaves this
        // flag off.
        EXPECT_EQ(editor.FMarumeChanged, ok && c.changed);
        // After Cancel the list may be empty, so the first item is fetched only if there is one;
        // null then counts as not applied.
        TMarumeObj *first = editor.Work()->GetMarumeList()->Count() > 0
                                ? editor.Work()->GetMarumeList()->GetItem(0)
                                : nullptr;
        EXPECT_EQ(first && first->Digits == 2, ok);
        // The rounding command may have marked the sheet, so the mark is taken off to see the
        // settings command's own effect.
        editor.SetModified(false);
        CommandGuard().Clear();
        editor.MILsEditClick();
        EXPECT_EQ(editor.IsModified(), ok);
        EXPECT_EQ(editor.FLsData.LsNam == QStringLiteral("新しい名前"), ok);
        EXPECT_EQ(editor.Work()->HeaderInput, 1) << "the input mode is back";
    }
}

TEST(FrmDesignCommands, ResetPutsTheBaseLayoutBack)
{
    TFrmCmdSheet editor;
    // Moves the station width from the stored 12 to 25; the reset must bring back 12 and still
    // count as a change to the sheet.
    editor.WorkGrid()->GetColMethod(kStation)->SetListSize(0, 25);
    editor.MIEditResetClick();
    // Compared with a tolerance, as the size need not come back as exactly 12.
    EXPECT_NEAR(double(editor.WorkGrid()->GetColMethod(kStation)->GetListSize(0)), 12, 0.01);
    EXPECT_TRUE(editor.IsModified());
    // Automatic calculation must be on again after the layout has been rebuilt.
    EXPECT_EQ(editor.Work()->AutoCalc, 1);
}

TEST(FrmDesignCommands, ViewTogglesShowAndHideTheBars)
{
    TFrmCmdSheet editor;
    editor.show();
    ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
    editor.MIToolBar->trigger();
    EXPECT_FALSE(editor.CoolBar->isVisible());
    editor.MIStatusBar->trigger(); // the same idle cycle: dropped, its check mark stays
    EXPECT_TRUE(editor.StatusBar->isVisible());
    EXPECT_TRUE(editor.MIStatusBar->isChecked());
    CommandGuard().Clear();
    editor.MIStatusBar->trigger();
    EXPECT_FALSE(editor.StatusBar->isVisible());
}

// ---- print, preview and Excel output

struct OutputLog
{
    // Filled by the print output and by the control it creates, so one list shows the order of
    // calls across both objects.
    QStringList calls;
};

// Logs the calls that matter for the order and does nothing for the others. The log is held by
// reference and written to even by the destructor, so it must outlive the control.
struct ScriptedXlsCtrl : IXlsCtrl
{
    OutputLog &log;
    QString valueCells;
    explicit ScriptedXlsCtrl(OutputLog &l)
        : log(l)
    {
    }
    // Puts the release of the control into the log, so a test can see that it happens, and that it
    // comes last.
    ~ScriptedXlsCtrl() override { log.calls << QStringLiteral("freed"); }
    TZQXlsCtrl *Ctrl() override { return nullptr; }
    void SetProgressSteps(int, int) override {}
    void ShowProgress(QWidget *) override { log.calls << QStringLiteral("progress"); }
    void CloseProgress() override {}
    int CreateBook(int backEnd, const QString &name) override
    {
        log.calls << QStringLiteral("create %1 %2").arg(backEnd).arg(name);
        return 0;
    }
    void CloseBook(int backEnd, const QString &name, bool save) override
    {
        log.calls << QStringLiteral("close %1 %2 %3").arg(backEnd).arg(name).arg(save);
    }
    void AddEntry(const TExportEntry &entry) override
    {
        log.calls << QStringLiteral("entry %1 %2").arg(entry.ExcelSheetName, entry.SheetName);
    }
    TAXType *FindEntry(int32_t, int32_t) override { return nullptr; }
    TXlsBook &OpenEntryBook(int, TAXType &) override { throw EZQError(QStringLiteral("no book")); }
    TPageCount PrintPageCount() override { return {}; }
    std::optional<TExcelTarget> ExecuteExportDialog(const QString &bookName) override
    {
        // Accepts the proposed name and adds the extension, which is why the Excel case creates
        // its book under a name ending in .xlsx.
        return TExcelTarget{bookName + QStringLiteral(".xlsx"), bbXlsx};
    }
    // Text given here is shown by the command as a message after the export; an empty string shows
    // none.
    QString ValueCellsMessage() const override { return valueCells; }
};

// Creates the scripted control and can fail at two points: before the control exists, or while the
// books are written.
struct ScriptedPrintOut : IPrintOut
{
    OutputLog &log;
    bool fail = false;
    bool printOk = true;
    bool noPrinter = false;
    QString valueCells;
    explicit ScriptedPrintOut(OutputLog &l)
        : log(l)
    {
    }
    std::unique_ptr<IXlsCtrl> CreateXlsCtrl(QWidget *) override
    {
        // Thrown before a control is made, so this case logs nothing, not even a release.
        if (noPrinter)
            throw EZQError(QStringLiteral("デフォルト プリンタが存在しません"));
        auto ctrl = std::make_unique<ScriptedXlsCtrl>(log);
        ctrl->valueCells = valueCells;
        return ctrl;
    }
    void Setup(const TLsObj &, TZQXlsCtrl *, TDesignGrid *, TDesignGrid *) override {}
    void OutputBook(TXlsBook &, TAXType &) override {}
    void WriteBooks(int flags) override
    {
        // Thrown ahead of the log line, so a failed run has no "write" entry.
        if (fail)
            throw EZQError(QStringLiteral("書き込めません。"));
        log.calls << QStringLiteral("write %1").arg(flags);
    }
    bool ExecutePrintDialog(int options, TPrnStartInfo &start) override
    {
        log.calls << QStringLiteral("dialog %1").arg(options);
        // A first page of 5 proves that the dialog's choice reaches ShowOutput: printing logs
        // "pages 1 5", while the preview, which has no dialog, logs "pages 3 1".
        start.FirstPage = 5;
        return printOk;
    }
    void ShowOutput(int kind, const TPrnStartInfo &start) override
    {
        log.calls << QStringLiteral("pages %1 %2").arg(kind).arg(start.FirstPage);
    }
};

// Compares the complete list of calls for each command, so an extra, lost or reordered call fails.
// However a command ends, the control must be gone, the editor enabled again and at most one
// message shown.
TEST(FrmDesignCommands, OutputCommandsReachTheirBackEndsAndAlwaysGiveTheEditorBack)
{
    struct Case
    {
        const char *name;
        // A pointer to member function lets one loop run the preview, print and export commands
        // alike.
        void (TFrmDesign::*command)();
        bool printOk, fail, noPrinter;
        QString valueCells;
        QStringList calls;
        QString message;
    };
    // The sheet is named A/B:C. The book name takes the wide forms of the slash and the colon,
    // while the entry's Excel sheet name has spaces in their place and keeps the original name
    // beside it.
    const QString book = QStringLiteral("A／B：C");
    const QString cells = QStringLiteral("値で出力しました。");
    // Preview and print use back end 8, Excel uses 2. The print dialog comes before the progress
    // window, so cancelling leaves only the dialog and the release. When writing fails, the book
    // is closed once more, this time with 0 for not saving, before the control is freed.
    const Case cases[] = {
        {"preview",
         &TFrmDesign::PreviewSheet,
         true,
         false,
         false,
         {},
         {"create 8 " + book, "close 8 " + book + " 1", "entry A B C A/B:C", "write 8", "pages 3 1",
          "freed"},
         {}},
        {"print",
         &TFrmDesign::PrintSheet,
         true,
         false,
         false,
         {},
         {"dialog 2", "progress", "create 8 " + book, "close 8 " + book + " 1", "entry A B C A/B:C",
          "write 8", "pages 1 5", "freed"},
         {}},
        {"print cancelled",
         &TFrmDesign::PrintSheet,
         false,
         false,
         false,
         {},
         {"dialog 2", "freed"},
         {}},
        {"excel with cells written as values",
         &TFrmDesign::ExportSheet,
         true,
         false,
         false,
         cells,
         {"progress", "create 2 " + book + ".xlsx", "entry A B C A/B:C", "write 2", "freed"},
         cells},
        {"preview failing",
         &TFrmDesign::PreviewSheet,
         true,
         true,
         false,
         {},
         {"create 8 " + book, "close 8 " + book + " 1", "entry A B C A/B:C",
          "close 8 " + book + " 0", "freed"},
         QStringLiteral("書き込めません。")},
        {"no printer",
         &TFrmDesign::PrintSheet,
         true,
         false,
         true,
         {},
         {},
         QStringLiteral("デフォルト プリンタが存在しません")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript messages;
        // Declared before the print output and the editor, so it is destroyed after them and can
        // still take their last entries.
        OutputLog log;
        ScriptedPrintOut printOut(log);
        printOut.fail = c.fail;
        printOut.printOk = c.printOk;
        printOut.noPrinter = c.noPrinter;
        printOut.valueCells = c.valueCells;
        TFrmCmdSheet editor;
        editor.FPrintOut = &printOut;
        CommandGuard().Clear();
        (editor.*c.command)();
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(editor.FXlsCtrl, nullptr);
        EXPECT_TRUE(editor.isEnabled());
        // One message where the case names a text and none otherwise, so a successful run must
        // stay silent.
        ASSERT_EQ(messages->shown.size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages->shown[0].text, c.message);
        }
    }
}

TEST(FrmDesignCommands, ApplyToTheSameFormAsksFirstAndNeedsTheDatabase)
{
    ServicesScope services;
    MessageScript messages;
    TFrmCmdSheet editor;
    // With no answer scripted, the question counts as answered No, and nothing but the question is
    // shown.
    editor.MIEditStyleClick(); // no answer: the default No
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text,
              QStringLiteral("同じ様式の全ての計算表にヘッダ設定を適用しますか？"));
    EXPECT_EQ(messages->shown[0].buttons, MsgButtons::YesNo);
    messages->answers = {MsgAnswer::Yes};
    editor.MIEditStyleClick();
    // One question from the first run, then the question again and the refusal from the second.
    ASSERT_EQ(messages->shown.size(), 3u);
    EXPECT_EQ(messages->shown[2].text, QStringLiteral("同じ様式への適用は、まだ利用できません。"));
    EXPECT_FALSE(editor.IsModified());
}

// ---- apply to the same form

class ApplyStyleTest : public testing::Test
{
protected:
    // The work number the tables are declared with; the tool in the test must be given the same
    // one to reach these rows.
    const QString kWork = QStringLiteral("W1");
    std::unique_ptr<TMyDb> db;

    void SetUp() override
    {
        const QString folder = QDir(TempRoot()).filePath(QStringLiteral("applystyle"));
        // Clears what an earlier run left, so the sheet numbers used here cannot meet old rows.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        TDbAlias alias;
        alias.Name = QStringLiteral("ZQTEST_APPLYSTYLE");
        alias.Type = kDriverSQLite;
        alias.Path = folder;
        alias.Database = QStringLiteral("test.db");
        // Connect finds the database by the alias name, so the alias has to be written first.
        WriteDbAlias(alias);
        db = std::make_unique<TMyDb>();
        ASSERT_TRUE(db->Connect(alias.Name, QString(), QString(), QString(), false));
        TTblSLW t(db.get());
        // The work has to be declared before its table can be created; later table objects declare
        // it again, as each starts without one.
        t.DeclareWork(kWork);
        t.CreateWork();
    }
    // With Old, the sheet's document holds an old column block and a block of its own.
    void AddSheet(qint32 no, int kind, bool old)
    {
        TTblSLW t(db.get());
        t.DeclareWork(kWork);
        t.Open();
        t.Append();
        t.SetInteger(slwSUMLISTNO, no);
        t.SetSmallint(slwCONNECTFLAG, 0);
        t.SetInteger(slwTREENO, 1);
        t.SetInteger(slwSUMLISTORDER, no);
        t.SetInteger(slwDELCOUNT, 0);
        t.SetInteger(slwRENKEICODE, 0);
        // The kind is stored as its code and not as the number, and it decides whether a sheet
        // counts as the same form.
        t.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        TXMLTag doc;
        TXMLNode *root = doc.ForceRoot();
        if (old) {
            // WriteString takes the text first and the tag name second: "keep" and "memo" below
            // give <memo>keep</memo>.
            doc.WriteString(doc.ForceNode(root, {QStringLiteral("colsattr")}),
                            QStringLiteral(",99"), QStringLiteral("list_2"));
            doc.WriteString(root, QStringLiteral("keep"), QStringLiteral("memo"));
        }
        // The document is stored for a sheet without old blocks too, holding then just its root.
        t.SetXML(slwSUMLISTSANSIKI, &doc);
        t.Post();
    }
    // The sheet's settings document as text.
    QString Settings(qint32 no)
    {
        TTblSLW t(db.get());
        t.DeclareWork(kWork);
        t.Open();
        // FindKey searches by the selected index, so the index is chosen before the sheet number
        // is looked up.
        t.SelectIndex(0);
        // Gives a text of its own for a row that is not there, so it cannot be mistaken for a
        // sheet with an empty document.
        if (!t.FindKey({no}))
            return QStringLiteral("<no row>");
        const TXMLTag *doc = t.GetXML(slwSUMLISTSANSIKI);
        return doc ? doc->SaveToString() : QString();
    }
};

// Sheets 1 and 3 have the editor's kind and sheet 2 another. Sheet 1 shows that an old column
// block is replaced, sheet 3 that one is added where none was, and sheet 2 that other kinds are
// left alone.
TEST_F(ApplyStyleTest, RewritesTheLayoutBlocksOfSheetsOfTheSameKindOnly)
{
    const int kind = skAvgSectionVolume, other = skAvgDistanceVolume;
    AddSheet(1, kind, true);
    AddSheet(2, other, true);
    AddSheet(3, kind, false);
    TFrmCmdSheet editor;
    editor.FLsData.LsTyp = kind;
    // Changes a width from the stored base layout, so the difference written out has something in
    // it.
    editor.WorkGrid()->GetColMethod(2)->SetListSize(0, 30);
    TDbTblTool tool(db.get());
    tool.SetWorkNo(kWork);
    // Returns the number of sheets rewritten: 1 and 3.
    EXPECT_EQ(editor.ApplyStyleToSameForm(tool), 2);
    EXPECT_FALSE(editor.IsModified());

    // The stored blocks are the editor's own; other blocks of a row stay.
    const auto block = [](TXMLTag &doc, const QString &xml) {
        // Copies only the column block into a fresh document and returns that as text, so two
        // sheets can be compared without their other blocks getting in the way.
        doc.LoadFromString(xml);
        TXMLTag one;
        TXMLNode *root = one.ForceRoot();
        if (const TXMLNode *cols = doc.FindNode(doc.FindRoot(), {QStringLiteral("%colsattr")}))
            one.CopyNode(root, cols);
        return one.SaveToString();
    };
    TXMLTag mine;
    mine.ForceRoot();
    editor.WriteLayoutDiff(mine);
    TXMLTag a, b, c;
    const QString own = block(a, mine.SaveToString());
    // Without this check the comparisons below would also pass if no column block had been written
    // anywhere, since the texts would then be equal.
    EXPECT_NE(own.indexOf(QStringLiteral("colsattr")), -1);
    EXPECT_EQ(block(b, Settings(1)), own);
    EXPECT_EQ(block(c, Settings(3)), own);
    // Sheet 1 must keep its own memo block while its old ",99" goes; sheet 2 still has its ",99".
    EXPECT_NE(Settings(1).indexOf(QStringLiteral("<memo>keep</memo>")), -1);
    EXPECT_EQ(Settings(1).indexOf(QStringLiteral(",99")), -1);
    EXPECT_NE(Settings(2).indexOf(QStringLiteral(",99")), -1);
}

} // namespace
