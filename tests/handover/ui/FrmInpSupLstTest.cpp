// The input-support list editor driven by keys and the mouse over a small design on both back
// ends: each layout opens with its headings readable, the transfer asks and shows what the save
// stores, a remark typed through the input method is saved, Enter stays put without editable
// remarks, and the business-support form takes estimating contents from its dialog.
#include "../../output/Openpyxl.h"
#include "../InpSupFixture.h"
#include "GuiWait.h"

#include "foundation/CommandGuard.h"
#include "handover/ui/FrmInpSeki.h"
#include "handover/ui/FrmInpSupLst.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Where keys go: the cell editor while it is open, else the grid.
QWidget *KeyTarget(TDesignGrid *grid)
{
    // An editor may exist while hidden, so both conditions are checked. Callers ask again before
    // each key, because text sent to the grid can open the editor in between.
    QWidget *editor = grid->InplaceEditor();
    return editor && editor->isVisible() ? editor : static_cast<QWidget *>(grid);
}

// Japanese text as an input method hands it over.
void Commit(QWidget *target, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
    // the stack and its effect can be checked on return.
    QApplication::sendEvent(target, &commit);
}

// Ctrl+S once the program is idle, as a user would press it.
void SaveByShortcut(QWidget *target)
{
    CommandGuard().Clear();
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
}

} // namespace

// GlobalSettings decides which layout a form gets, so a test sets it first and calls Open
// afterwards. The helpers then find rows by record name and columns by the layout's roles, because
// positions differ between layouts.
class FrmInpSupLstTest : public InpSupWorkTest
{
protected:
    void SetUp() override
    {
        InpSupWorkTest::SetUp();
        // The starting point of each test is the layout called a4-two in the first test: neither
        // special form, size 0 and style 1.
        GlobalSettings.UISLFormQOB = GlobalSettings.UISLFormGYO = false;
        GlobalSettings.UISLStyle = 1;
        GlobalSettings.UISLSize = 0;
        GlobalSettings.UISLCalcNum = true;
        GlobalSettings.UISLLvl6Name = QStringLiteral("単価項目");
    }
    void TearDown() override
    {
        // The settings outlive the test. Resetting the form flags here also works when a failed
        // ASSERT ended the test early, so the next fixture does not inherit a special form.
        GlobalSettings.UISLFormQOB = GlobalSettings.UISLFormGYO = false;
        InpSupWorkTest::TearDown();
    }
    std::unique_ptr<TFrmInpSupLst> Open()
    {
        auto form = std::make_unique<TFrmInpSupLst>(disp);
        form->SetupList();
        form->show();
        form->activateWindow();
        // Key presses and focus need an active window. The check is an EXPECT because a function
        // that returns a value cannot use ASSERT.
        EXPECT_TRUE(WaitUntil([&] { return form->isActiveWindow(); }));
        return form;
    }
    // The sheet row of the record named Name.
    static int RowOf(TFrmInpSupLst &form, const char *name)
    {
        // The records end at the first row for which RecordAt gives null. If several records share
        // a name, the topmost one is returned.
        for (int r = form.Layout().FirstDataRow(); form.RecordAt(r); ++r)
            if (form.RecordAt(r)->Name == QString::fromUtf8(name))
                return r;
        return -1;
    }
    // index picks one of the figures a cell can hold: 0 is the first, and 1 reaches the second one
    // that changed designs show.
    static QString Cell(TFrmInpSupLst &form, int col, int row, int index = 0)
    {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 0)->ValueText(index);
    }
    QString Remarks(qint32 no)
    {
        // Read from the work's table and not from the form, so a test sees what was really stored.
        auto t = WorkTable<TTblTLW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetString(tlwTANSLISTTEKIYO);
    }
};

TEST_P(FrmInpSupLstTest, EveryLayoutOpensWithReadableHeadings)
{
    // qob and gyo each choose a form of their own, with size and style left at 0. The other four
    // cases combine size (0 for a4, 1 for a3) with style (0 for one, 1 for two).
    struct Case
    {
        const char *name;
        bool qob, gyo;
        int size, style;
    };
    const Case cases[] = {{"qob", true, false, 0, 0},     {"gyo", false, true, 0, 0},
                          {"a4-two", false, false, 0, 1}, {"a4-one", false, false, 0, 0},
                          {"a3-two", false, false, 1, 1}, {"a3-one", false, false, 1, 0}};
    // ZQ_PICTURES names a folder for pictures of each layout, ZQ_PICTURE_FONT a point size.
    const QString pictures = qEnvironmentVariable("ZQ_PICTURES");
    // An unset or non-numeric variable gives 0 and leaves the font alone. Once set, the font stays
    // for the tests that follow in the same process.
    if (const int points = qEnvironmentVariableIntValue("ZQ_PICTURE_FONT"))
        QApplication::setFont(QFont(QApplication::font().family(), points));
    for (const Case &c : cases) {
        GlobalSettings.UISLFormQOB = c.qob;
        GlobalSettings.UISLFormGYO = c.gyo;
        GlobalSettings.UISLSize = c.size;
        GlobalSettings.UISLStyle = c.style;
        auto form = Open();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("入力支援リスト"));
        TDesignGrid *grid = form->WorkGrid();
        // 要素101 is an element of level 5. Finding it shows that the layout lists its records down
        // to the elements before the headings are measured.
        EXPECT_EQ(form->RecordAt(RowOf(*form, "要素101"))->Level, 5) << c.name;
        // Every line of a shown heading fits its column (or the span it heads).
        const QFontMetrics metrics(grid->font());
        const TUISLLayout &l = form->Layout();
        for (int col = 1; col <= kUISLCols; ++col) {
            if (!l.Cols[size_t(col)].Visible)
                continue;
            // Headings break at CR LF and each line is measured by itself. Blanks that merely pad
            // a line are trimmed, so they do not count towards its width.
            for (const QString &line : l.Cols[size_t(col)].Heading.split(QStringLiteral("\r\n")))
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), grid->ColWidths(col))
                    << c.name << " col " << col << " " << line.toStdString();
        }
        EXPECT_EQ(form->MIInpSeki->isVisible(), c.gyo) << c.name;
        EXPECT_EQ(form->MIPrint->isVisible(), !c.qob && !c.gyo) << c.name;
        if (!pictures.isEmpty()) {
            QDir().mkpath(pictures);
            // Gives the window time to lay itself out and paint before it is grabbed.
            RunEvents(200);
            form->grab().save(QDir(pictures).filePath(QString::fromLatin1(c.name) + u".png"));
        }
        form->close();
    }
}

TEST_P(FrmInpSupLstTest, ChangedDesignShowsBothFigures)
{
    // Must come before Open: it makes the design a changed one, whose quantity cells carry two
    // figures.
    Attributes(1, 0);
    for (const int position : {0, 1}) {
        GlobalSettings.BasicNumPosition = position;
        auto form = Open();
        const int plan = form->Layout().Roles.Plan[1];
        const int row = RowOf(*form, "基礎");
        const TCellObj *cell = form->WorkGrid()->Sheet()->GetCell(plan, row, 0);
        // The setting reaches the cell through MemoInput alone. The figures keep their indexes for
        // both positions: 0.000 stays at index 0 and 7.000 at index 1.
        EXPECT_EQ(cell->MemoInput, position);
        EXPECT_EQ(Cell(*form, plan, row, 0), QStringLiteral("0.000"));
        EXPECT_EQ(Cell(*form, plan, row, 1), QStringLiteral("7.000"));
        // The two figures of a cell stand on lines of their own, both inside the row.
        EXPECT_GE(form->WorkGrid()->RowHeights(row),
                  2 * QFontMetrics(form->WorkGrid()->font()).height());
        const QString pictures = qEnvironmentVariable("ZQ_PICTURES");
        if (!pictures.isEmpty()) {
            QDir().mkpath(pictures);
            RunEvents(200);
            form->grab().save(
                QDir(pictures).filePath(QStringLiteral("changed-%1.png").arg(position)));
        }
    }
    // TearDown does not reset this setting, so it is put back here for the tests that follow.
    GlobalSettings.BasicNumPosition = 0;
}

TEST_P(FrmInpSupLstTest, TransferAsksAndTheSaveStoresWhatIsShown)
{
    auto form = Open();
    const int plan = form->Layout().Roles.Plan[1];
    const int item = RowOf(*form, "基礎");
    const int element = RowOf(*form, "要素101");
    const QString before = Cell(*form, plan, item);
    // The question is answered from the script while the click is being handled, so the answer has
    // to be in place beforehand.
    script->answers = {MsgAnswer::No};
    form->MISuryCopyClick();
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("元計算数量を元設計数量に転記します。\r\nよろしいですか？"));
    EXPECT_EQ(Cell(*form, plan, item), before);
    // The form counts as modified even after the answer No, although the figure is unchanged.
    // IsModified therefore does not show that a transfer took place.
    EXPECT_TRUE(form->IsModified());
    script->answers = {MsgAnswer::Yes};
    form->MISuryCopyClick();
    EXPECT_EQ(Cell(*form, plan, item), QStringLiteral("8.250"));
    // Taken before the save, so that the stored value is compared with the text the user was
    // looking at.
    const QString shown = Cell(*form, plan, element);
    SaveByShortcut(form->WorkGrid());
    // The save need not be finished when the key press returns. The modified mark going out tells
    // that it is through, and reading the table earlier could find the old figure.
    ASSERT_TRUE(WaitUntil([&] { return !form->IsModified(); })) << Shown();
    auto t = WorkTable<TTblTLW>(work);
    ASSERT_TRUE(t->FindKey({101}));
    t->ReadRecord();
    const TSupObj &record = *form->RecordAt(element);
    // The table holds a plain number and the sheet a rounded text. The number is formatted with
    // the record's own method and digits, as a direct comparison would depend on the rounding.
    EXPECT_EQ(UISLFigure(t->GetFloat(tlwTANSPLANNUM), record.PlanMethod, record.PlanDigits), shown);
}

TEST_P(FrmInpSupLstTest, RemarkTypedThroughTheInputMethodIsSaved)
{
    auto form = Open();
    TDesignGrid *grid = form->WorkGrid();
    ASSERT_TRUE(form->EditableRemarks());
    const int remarks = form->Layout().Roles.Remarks;
    const int row = RowOf(*form, "要素101");
    grid->setFocus();
    grid->GotoCell(remarks, row);
    // Composition begins while no editor is open, so this goes to the grid and has to open the
    // editor. The committed text that follows replaces the reading てきよう; it is not added to it.
    QInputMethodEvent preedit(QStringLiteral("てきよう"), {});
    QApplication::sendEvent(grid, &preedit);
    ASSERT_TRUE(WaitUntil([&] { return grid->EditorMode(); }));
    Commit(KeyTarget(grid), QStringLiteral("摘要あり"));
    // Saved by the shortcut without leaving the cell first.
    SaveByShortcut(KeyTarget(grid));
    // Waits on the table itself, so the loop ends when the remark has been stored and not merely
    // when the editor has closed.
    ASSERT_TRUE(WaitUntil([&] { return Remarks(101) == QStringLiteral("摘要あり"); })) << Shown();
    EXPECT_FALSE(form->IsModified());
    // A protected item row keeps its text: the grid reads its protection from the column when
    // the row's remark cell holds nothing.
    EXPECT_EQ(grid->Sheet()->GetCell(remarks, RowOf(*form, "基礎"), 2)->Protect, CellCode::PrAll);
}

TEST_P(FrmInpSupLstTest, EnterStaysWithoutEditableRemarks)
{
    // With this form chosen the remarks are not editable, in contrast to the default layout used
    // by the input method test.
    GlobalSettings.UISLFormQOB = true;
    auto form = Open();
    EXPECT_FALSE(form->EditableRemarks());
    TDesignGrid *grid = form->WorkGrid();
    grid->setFocus();
    const int row = form->Layout().FirstDataRow();
    grid->GotoCell(10, row);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Row(), row);
    // The counter-check: Down does move the cursor, so Enter staying put is not just a grid that
    // receives no keys.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), row + 1);
}

TEST_P(FrmInpSupLstTest, BusinessSupportFormTakesContents)
{
    GlobalSettings.UISLFormGYO = true;
    auto form = Open();
    TDesignGrid *grid = form->WorkGrid();
    int dialogs = 0;
    // Stands in for running the dialog modally. It plays the user's part on the shown dialog and
    // hands back its result, which is how the form learns whether to take the contents over.
    form->RunContentsDialog = [&](TFrmInpSeki &dialog) {
        ++dialogs;
        dialog.show();
        TDesignGrid *g = dialog.Grid();
        EXPECT_TRUE(WaitUntil([&] { return g->isVisible(); }));
        g->setFocus();
        // Row 1 holds the headings, so row 2 is the first entry.
        g->GotoCell(1, 2);
        dialog.PopupMenuPopup();
        EXPECT_TRUE(dialog.PMJ01to20->menuAction()->isVisible());
        // The menu supplies the code and the committed text follows it in the same cell. Together
        // they give "J07 基礎工", which is checked later in the sheet and in the table.
        dialog.PMJ01Click(QStringLiteral("J07"));
        Commit(KeyTarget(g), QStringLiteral("基礎工"));
        // Return ends the editing of the first column before the cursor is moved on to the third.
        QTest::keyClick(KeyTarget(g), Qt::Key_Return);
        g->GotoCell(3, 2);
        // OK takes the text still being typed.
        Commit(g, QStringLiteral("土木工事標準積算基準書"));
        dialog.BtnOKClick();
        return dialog.result();
    };
    // A level-1 row opens nothing.
    const int top = RowOf(*form, "護岸工事");
    // The cell is made current before its rectangle is read, so a scroll caused by the move cannot
    // leave the click on an old position. The click goes to the viewport, whose coordinates
    // CellRect uses.
    const auto doubleClick = [&](int row) {
        grid->GotoCell(4, row);
        const QRect rect = grid->CellRect(4, row);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    };
    doubleClick(top);
    EXPECT_EQ(dialogs, 0);
    const int element = RowOf(*form, "要素101");
    doubleClick(element);
    ASSERT_EQ(dialogs, 1);
    const int select = form->Layout().Roles.Names[1];
    EXPECT_EQ(Cell(*form, select, element), QStringLiteral("J07 基礎工"));
    EXPECT_TRUE(form->IsModified());
    form->SaveCommand();
    auto t = WorkTable<TTblTLW>(work);
    ASSERT_TRUE(t->FindKey({101}));
    t->ReadRecord();
    // The field holds the contents in a tagged form, so they are read back with the program's own
    // class. One entry was made, hence a count of 1 with its selection and basis texts.
    TSekiTXMLTag stored;
    stored.LoadContents(t->GetString(tlwTANSSEKISANSIKI));
    EXPECT_EQ(stored.Count, 1);
    EXPECT_EQ(stored.SelectText, QStringLiteral("J07 基礎工"));
    EXPECT_EQ(stored.BasisText, QStringLiteral("土木工事標準積算基準書"));
}

TEST_P(FrmInpSupLstTest, ContentsAreEnteredForTheRowWhoseNameWasClicked)
{
    GlobalSettings.UISLFormGYO = true;
    auto form = Open();
    TDesignGrid *grid = form->WorkGrid();
    QStringList names;
    form->RunContentsDialog = [&](TFrmInpSeki &dialog) {
        names << dialog.MsyoLbl->text();
        // Rejected keeps the contents as they were, since this test is just about which row the
        // dialog is opened for.
        return int(QDialog::Rejected);
    };
    const int names1 = form->Layout().Roles.Names[0];
    // The test makes sense only while the names stand in a fixed column, where a press does not
    // move the cursor by itself.
    ASSERT_LE(names1, grid->GetFixedCols()) << "the names stand in a fixed column";
    const int block = RowOf(*form, "ブロック積");
    const int element = RowOf(*form, "要素101");
    grid->setFocus();
    // The cursor is put on ブロック積 on purpose. If the form went by the cursor and not by the click,
    // the dialog would name that row.
    grid->GotoCell(names1 + 1, block);
    // The name of another row double-clicked is the row meant, though the first press on a
    // fixed column leaves the cursor where it was.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->CellRect(names1, element).center());
    // Comparing the whole list also shows that one double-click opened the dialog exactly once.
    EXPECT_EQ(names, QStringList{QStringLiteral("要素101")});
    EXPECT_EQ(grid->Row(), element);
}

TEST_P(FrmInpSupLstTest, The06FormWritesItsQuantitySummaryAndOpensIt)
{
    // Changes the attribute row in the table, so it takes effect for a form opened afterwards. The
    // project name contains a slash, which a file name cannot hold.
    const auto setKen = [&](const char *ken) {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetString(t->IndexOfField(QStringLiteral("KENCODE")), QString::fromLatin1(ken));
        t->SetString(t->IndexOfField(QStringLiteral("KOJINAME")), QStringLiteral("堤防/改修工事"));
        t->Post();
    };
    // Only designs of prefecture 06 offer the book.
    setKen("07");
    {
        // The block ends this form's life before the design is switched to 06 and opened again.
        auto other = Open();
        other->SetMenus();
        EXPECT_FALSE(other->MIExcelForm->isVisible());
    }
    setKen("06");
    auto form = Open();
    form->SetMenus();
    ASSERT_TRUE(form->MIExcelForm->isVisible());
    const QString file = zqtest::TempRoot() + QStringLiteral("/堤防／改修工事.xlsx");
    // A book left by an earlier run must not pass for the one written now.
    QFile::remove(file);
    QString proposed;
    QStringList opened;
    form->ChooseExportFile = [&](TXlsCtrlJob &, const QString &proposal) {
        proposed = proposal;
        return std::optional<TExcelTarget>(TExcelTarget{file, bbXlsx});
    };
    form->OpenWrittenBook = [&](const QString &name) { opened << name; };
    // Hides the fixture's script of the same name. Its list starts empty, so the count of 1 below
    // covers just the messages of this export.
    MessageScript script;
    CommandGuard().Clear();
    form->MIExcelForm->trigger();
    // The slash of 堤防/改修工事 is replaced by its full-width form, giving 堤防／改修工事, and the message
    // checked next tells the user why.
    EXPECT_EQ(proposed, QStringLiteral("堤防／改修工事"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.startsWith(
        QStringLiteral("ファイル名に使用出来ない文字が含まれています。\r\n「\\/:.;*?\"<>|」")))
        << script->shown[0].text.toStdString();
    ASSERT_EQ(opened, QStringList{file});
    const QJsonObject got = zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['数量総括表']
cells = [ws.cell(r, c).value for r in range(7, ws.max_row + 1) for c in (1, 2, 3, 6)]
print(json.dumps({'names': [c for c in cells if c], 'name': ws['B4'].value}, ensure_ascii=False))
)"),
                                           file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // Only the file name was altered: inside the book, cell B4 keeps the project name with its
    // ordinary slash.
    EXPECT_EQ(got["name"].toString(), QStringLiteral("堤防/改修工事"));
    // The items of levels 1 to 4 that the list counts, without its elements.
    const QJsonArray names = got["names"].toArray();
    for (const char *name : {"護岸工事", "護岸工", "ブロック積", "基礎", "一式"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << zqtest::J(names);
    for (const char *name : {"天端", "要素101"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(name))) << name;

    // A cancelled dialog writes and opens nothing.
    form->ChooseExportFile = [](TXlsCtrlJob &, const QString &) {
        // An empty optional is how the file dialog reports that it was cancelled.
        return std::optional<TExcelTarget>();
    };
    CommandGuard().Clear();
    form->MIExcelForm->trigger();
    // The single entry is the one from the first export.
    EXPECT_EQ(opened.size(), 1);
}

ZQ_DB_TEST_SUITE(FrmInpSupLstTest);

// Goes through three ways out: OK without an edit, Cancel without an edit, and Cancel after an
// edit, which is first refused and then confirmed. Only the last may ask.
TEST(FrmInpSekiTest, AsksOnlyWhenAnEditWouldBeDropped)
{
    MessageScript script;
    TLstSekiJNo rows{{QStringLiteral("J01 標準"), QString(), QStringLiteral("基準"), 0}};
    {
        TFrmInpSeki dialog;
        dialog.Setup(5, false, SekiContentsXML(rows), QStringLiteral("要素"));
        dialog.show();
        dialog.PopupMenuPopup();
        EXPECT_FALSE(dialog.PMJ01to20->menuAction()->isVisible());
        dialog.BtnOKClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(script->shown.empty());
    TFrmInpSeki dialog;
    dialog.Setup(3, false, SekiContentsXML(rows), QStringLiteral("種別"));
    dialog.show();
    dialog.BtnCancel->click();
    EXPECT_TRUE(script->shown.empty());
    // The same dialog is shown again after the cancel closed it, now to be left with an edit
    // pending.
    dialog.show();
    TDesignGrid *g = dialog.Grid();
    g->setFocus();
    g->GotoCell(2, 2);
    QTest::keyClicks(g, QStringLiteral("x"));
    // Return puts the typed x into the cell, so Cancel meets a finished edit and not an open
    // editor.
    QTest::keyClick(KeyTarget(g), Qt::Key_Return);
    script->answers = {MsgAnswer::No};
    dialog.BtnCancel->click();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("データは更新されています。保存せずに終了してよろしいですか？"));
    EXPECT_TRUE(dialog.isVisible());
    // No kept the dialog open with its edit, so a second Cancel asks again and Yes lets it close.
    script->answers = {MsgAnswer::Yes};
    dialog.BtnCancel->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FrmInpSekiTest, OpensWithItsThreeColumnsWholeWhereTheScreenAllows)
{
    TFrmInpSeki dialog;
    dialog.Setup(5, true, QString(), QStringLiteral("要素"));
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); }));
    TDesignGrid *g = dialog.Grid();
    bool whole = true;
    for (int c = 1; c <= 3; ++c) {
        const QRect heading = g->CellRect(c, 1);
        // A column counts as whole when its heading has the full column width and ends inside the
        // viewport. One that is cut off or scrolled out fails one of the two conditions.
        whole =
            whole && heading.width() == g->ColWidths(c) && heading.right() < g->viewport()->width();
    }
    // A screen narrower than the columns: the dialog takes its whole width.
    EXPECT_TRUE(whole || dialog.width() >= dialog.screen()->availableGeometry().width())
        << dialog.width();
}
