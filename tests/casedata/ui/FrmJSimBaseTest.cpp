// The judgement window on the sample design with the sample registered as cases: the boxes and
// head it opens with, the job grid (its sheet, keys and double-click marks), the prompt row, the
// extraction, the limits of the check-list command and the book it writes, and the period boxes.
#include "casedata/ui/FrmJSimBase.h"
#include "BookCells.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "casedata/CaseRegistry.h"
#include "casedata/ui/FrmJLstBase.h"
#include "foundation/CommandGuard.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace zq;
using namespace Qt::StringLiterals;
using zqtest::At;

namespace {

// Each test gets its own database, temporary folder and empty opened. SetUp registers the cases,
// Open connects a window to them and answers its export questions through callbacks, so a command
// runs to its end without a dialog. ShowAndExtract goes on to a visible window with both jobs
// listed, which the mouse and key tests need.
class FrmJSimBaseTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        // A fatal failure here or below ends the set-up, and the test body is then not run.
        ASSERT_TRUE(db.Login());
        // The sample as two registered jobs of 道路部, one of them in another prefecture.
        TJSimSession design(db);
        design.LoadDesign();
        // A reference into this session, so the edits below reach both registrations. Between the
        // two only the name, prefecture and district change; office, dates and period stay the
        // same. The window loads a design of its own, whose name the first job must still match.
        TJAT_WorkItem &work = design.Design();
        work.Prefecture = u"東京都"_s;
        work.District = u"八王子市"_s;
        work.Office = u"南多摩建設事務所"_s;
        work.ApplyDate = u"20240401"_s;
        work.PeriodFrom = u"20240401"_s;
        work.PeriodTo = u"20250331"_s;
        EnsureCaseTables(db);
        TCaseRegistry registry(db);
        registry.LoadCases();
        registry.AddDepartment(0);
        registry.RenameDepartment(0, u"道路部"_s);
        registry.AddDepartment(1);
        registry.RenameDepartment(1, u"河川部"_s);
        registry.Save();
        TJBMItem &roads = *registry.Displayed()[0];
        ASSERT_FALSE(registry.RegisterWorkAsJob(roads, work, u"a.zqd"_s));
        work.Name += u"(2)"_s;
        work.Prefecture = u"神奈川県"_s;
        work.District = u"横浜市"_s;
        ASSERT_FALSE(registry.RegisterWorkAsJob(roads, work, u"b.zqd"_s));
        registry.Save();
        CommandGuard().Clear();
    }
    void Open(TFrmJSimBase &form)
    {
        form.Setup(db);
        // An engaged optional is the answer of a person who confirms, so the export goes on. The
        // two callbacks after it capture the fixture, which outlives the windows because those are
        // locals of the test bodies.
        form.AskOutputItems = [](TFrmJSimSFlg &) {
            return std::optional<TCheckListChoices>(TCheckListChoices{true, true, true});
        };
        form.ChooseExportFile = [this](TXlsCtrlJob &, const QString &) {
            return std::optional<TExcelTarget>(TExcelTarget{dir.filePath(u"j.xlsx"_s), bbXlsx});
        };
        // Keeps the path instead of starting a viewer. An opened that is still empty therefore
        // means the command never came as far as opening a book.
        form.OpenWrittenBook = [this](const QString &file) { opened = file; };
    }
    // The grid's text in column Col of data row Row (0 the first).
    static QString Cell(TFrmJSimBase &form, int row, int col)
    {
        TSheet &work = *form.GridJGM()->Sheet();
        // The helper takes row before column, the sheet column before row. Data starts at sheet
        // row 2 under the headings, so Cell(form, 0, 7) reads column 7 of sheet row 2.
        return work.CellForWrite(col, work.FirstDataRow() + row)->Texts[0];
    }
    static int DataRows(TFrmJSimBase &form)
    {
        const TSheet &work = *form.GridJGM()->Sheet();
        // Both ends count: with two jobs the last sheet row is 3, and 3 - 2 + 1 = 2. The prompt
        // row counts as well, so a result of 1 may be one job or none; the tests read column 2 to
        // tell them apart.
        return work.GetRowCount() - work.FirstDataRow() + 1;
    }
    static bool Marked(TFrmJSimBase &form, int row)
    {
        const TJSim_JGMItem *judged = form.Jobs().Job(row);
        // A row with no job behind it reads as unmarked.
        return judged && judged->Selected;
    }
    static void DoubleClick(TFrmJSimBase &form, int col, int row)
    {
        TDesignGrid *grid = form.GridJGM();
        const QRect rect = grid->CellRect(col, grid->Sheet()->FirstDataRow() + row);
        // The event goes to the viewport, since the cell's rectangle is used in its coordinates.
        // Column comes before row here, unlike in Cell.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // An ASSERT in here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void ShowAndExtract(TFrmJSimBase &form)
    {
        Open(form);
        form.resize(1200, 640);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.CmbFBumon->setCurrentIndex(form.CmbFBumon->findText(u"道路部"_s));
        // No prefecture is chosen, so the jobs of both prefectures pass.
        form.BtnJLstFilterClick();
        ASSERT_EQ(DataRows(form), 2);
    }

    TDbZQ db;
    QTemporaryDir dir;
    QString opened;
};

} // namespace

TEST_P(FrmJSimBaseTest, OpensOnTheDesignWithThePromptRow)
{
    // Must be stored before Setup, which picks the department from it.
    SaveJSimSelection({u"河川部"_s});
    TFrmJSimBase form;
    Open(form);
    EXPECT_EQ(form.CmbFBumon->currentText(), u"河川部"_s);
    EXPECT_EQ(form.CmbFBumon->count(), 2);
    // The sample names no prefecture: nothing narrows until chosen.
    EXPECT_EQ(form.CmbFKen->itemText(0), u"(指定しない)"_s);
    // Index 0 is the entry for no choice and -1 means not found, so only a result above 0 shows
    // that the prefecture is listed.
    EXPECT_TRUE(form.CmbFKen->findText(u"神奈川県"_s) > 0);
    EXPECT_EQ(form.PnlSJigyoKubn->text(), form.Session().Design().Business);
    // Without this the comparison above would also pass with both texts empty.
    EXPECT_FALSE(form.PnlSJigyoKubn->text().isEmpty());
    EXPECT_EQ(DataRows(form), 1);
    EXPECT_EQ(Cell(form, 0, 2), u"≪条件を指定し抽出してください≫"_s);
    EXPECT_EQ(Cell(form, 0, 1), QString());
    // A remembered department that no longer exists: the first.
    SaveJSimSelection({u"港湾部"_s});
    TFrmJSimBase second;
    second.Setup(db);
    EXPECT_EQ(second.CmbFBumon->currentText(), u"道路部"_s);
}

TEST_P(FrmJSimBaseTest, ExtractsRatesAndWritesTheCheckListOfTheMarkedJobs)
{
    zqtest::MessageScript messages;
    TFrmJSimBase form;
    Open(form);
    form.CmbFBumon->setCurrentIndex(form.CmbFBumon->findText(u"道路部"_s));
    // Narrows the department's two jobs to the one in this prefecture.
    form.CmbFKen->setCurrentIndex(form.CmbFKen->findText(u"東京都"_s));
    form.BtnJLstFilterClick();
    ASSERT_EQ(DataRows(form), 1);
    EXPECT_EQ(Cell(form, 0, 2), form.Session().Design().Name);
    EXPECT_EQ(Cell(form, 0, 4), u"八王子市"_s);
    EXPECT_EQ(Cell(form, 0, 7), u"2024/04/01"_s);
    EXPECT_EQ(Cell(form, 0, 10), u"100.00%"_s);
    // Nothing has clicked the row: the extraction itself marked this job.
    EXPECT_TRUE(Marked(form, 0));
    form.MIPut_ExcelClick();
    ASSERT_EQ(opened, dir.filePath(u"j.xlsx"_s));
    const TBookCells cells = ReadBookSheetCells(opened, 0);
    EXPECT_EQ(At(cells, 1, 2), u"(参考業務)"_s);
    EXPECT_EQ(At(cells, 2, 3), u"①"_s + form.Session().Design().Name);
    // Other kinds of message may appear during the export; only errors fail.
    for (const auto &shown : messages->shown)
        EXPECT_NE(shown.kind, MsgKind::Error) << shown.text.toStdString();

    // Unmarked, the command asks for a choice first; a period after every job finds none.
    form.ToggleRow(0);
    EXPECT_FALSE(Marked(form, 0));
    CommandGuard().Clear();
    form.MIPut_ExcelClick();
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.back().text,
              u"事例データの抽出及び対象データの選択をしてください。"_s);
    // Both jobs run from 2024/04/01 to 2025/03/31, so a start in 2030 leaves none. setText does
    // not emit editingFinished, so the extraction has to cope with the date as typed, without
    // padding.
    form.EdtFKokiS->setText(u"2030/1/1"_s);
    form.BtnJLstFilterClick();
    EXPECT_EQ(DataRows(form), 1);
    EXPECT_EQ(Cell(form, 0, 2), u"≪条件を指定し抽出してください≫"_s);
}

TEST_P(FrmJSimBaseTest, TheJobGridIsAReadOnlySheetOfTheJudgedJobs)
{
    TFrmJSimBase form;
    ASSERT_NO_FATAL_FAILURE(ShowAndExtract(form));
    TSheet &work = *form.GridJGM()->Sheet();
    using namespace CellCode;
    // Expected heading, width and alignment, in sheet order. Sheet columns count from 1, hence
    // columns[c - 1] below.
    const struct
    {
        const char16_t *heading;
        int width;
        uint8_t align;
    } columns[] = {{u"選択", 4, HaCenter},      {u"業務名", 30, HaLeft},
                   {u"地先名", 24, HaLeft},     {u"地区名", 10, HaLeft},
                   {u"事務所名", 10, HaLeft},   {u"適用年月日", 10, HaCenter},
                   {u"工期(自)", 10, HaCenter}, {u"工期(至)", 10, HaCenter},
                   {u"変更回数", 8, HaCenter},  {u"類似率", 6, HaCenter}};
    // Fatal, so that the loop does not read cells and records of columns that are not there.
    ASSERT_EQ(work.GetColCount(), 10);
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(work.CellForWrite(c, 1)->Texts[0], QString::fromUtf16(columns[c - 1].heading));
        EXPECT_EQ(work.GetColRecord(c, 1)->Size, columns[c - 1].width);
        EXPECT_EQ(work.GetCell(c, 2, 2)->HAlign, columns[c - 1].align);
        EXPECT_EQ(work.GetCell(c, 3, 2)->Protect, PrAll);
    }
    EXPECT_EQ(work.GetRowRecord(1, 1)->Size, 18);
    EXPECT_EQ(work.GetRowRecord(3, 1)->Size, 24);
    // The head record shows nothing; the seven rounding items are there for the grid.
    ASSERT_NE(work.HeadRecord, nullptr);
    for (uint8_t item : work.HeadRecord->Items)
        EXPECT_EQ(item, 0);
    ASSERT_EQ(work.GetMarumeList()->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        const TMarumeObj &m = *work.GetMarumeList()->GetItem(i);
        EXPECT_EQ(std::tuple(m.Code, m.Kind, m.Digits), std::tuple(1, 1, 3)) << i;
    }
    EXPECT_EQ(form.GridJGM()->GetColorPalette()->GetColor(42), 0x0000FF);
    EXPECT_TRUE(work.Options & tsColsSizing);
    EXPECT_FALSE(work.Options & tsAutoRowsInsert);

    // The cursor starts on 業務名; the arrow keys move it, Enter moves right (never down),
    // typing changes nothing, and the down key stops at the last job.
    TDesignGrid *grid = form.GridJGM();
    EXPECT_EQ(std::pair(grid->Col(), grid->Row()), std::pair(2, 2));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(std::pair(grid->Col(), grid->Row()), std::pair(3, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_GT(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    grid->GotoCell(3, 2);
    const QString before = Cell(form, 0, 3);
    QTest::keyClicks(grid, u"x"_s);
    // Sent to whichever widget has the focus, so that if typing had opened an editor, Enter would
    // commit its text and the comparison below would notice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Cell(form, 0, 3), before);
    // From row 2 the first press reaches row 3, the last job; the other two must neither move the
    // cursor nor add a row.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(work.GetRowCount(), 3);
}

TEST_P(FrmJSimBaseTest, DoubleClickOnTheChoiceColumnMarksTheJob)
{
    TFrmJSimBase form;
    ASSERT_NO_FATAL_FAILURE(ShowAndExtract(form));
    const bool first = Marked(form, 0), second = Marked(form, 1);
    DoubleClick(form, 1, 1);
    // Comparing both marks as a pair also shows that the other job was left alone.
    EXPECT_EQ(std::pair(Marked(form, 0), Marked(form, 1)), std::pair(first, !second));
    // Elsewhere a double click marks nothing.
    DoubleClick(form, 2, 0);
    EXPECT_EQ(std::pair(Marked(form, 0), Marked(form, 1)), std::pair(first, !second));
    DoubleClick(form, 1, 1);
    EXPECT_EQ(Marked(form, 1), second);
    EXPECT_EQ(Cell(form, 1, 1), QString());
    // A new department clears the judged jobs back to the prompt row.
    form.CmbFBumon->setCurrentIndex(form.CmbFBumon->findText(u"河川部"_s));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to set off the window's reaction.
    Q_EMIT form.CmbFBumon->activated(form.CmbFBumon->currentIndex());
    EXPECT_EQ(DataRows(form), 1);
    EXPECT_EQ(Cell(form, 0, 2), u"≪条件を指定し抽出してください≫"_s);
    // The prompt row has no job, so even its choice column must mark nothing.
    DoubleClick(form, 1, 0);
    EXPECT_EQ(form.Session().SelectedCount(), 0);
}

TEST_P(FrmJSimBaseTest, NoPrefectureKeepsTheDistrictsOfThePrefectureBefore)
{
    TFrmJSimBase form;
    Open(form);
    const auto districts = [&] {
        QStringList names;
        for (int i = 0; i < form.CmbFChiku->count(); ++i)
            names << form.CmbFChiku->itemText(i);
        return names;
    };
    EXPECT_EQ(districts(), QStringList{u"(指定しない)"_s});
    // The order matters: the prefecture first fills the district list, then the entry for no
    // choice must leave that list as it is.
    for (const QString &ken : {u"神奈川県"_s, u"(指定しない)"_s}) {
        form.CmbFKen->setCurrentIndex(form.CmbFKen->findText(ken));
        Q_EMIT form.CmbFKen->activated(form.CmbFKen->currentIndex());
        EXPECT_EQ(districts(), (QStringList{u"(指定しない)"_s, u"横浜市"_s})) << ken.toStdString();
    }
}

TEST_P(FrmJSimBaseTest, MoreThanTwentyMarkedJobsAreRefused)
{
    zqtest::MessageScript messages;
    TFrmJSimBase form;
    Open(form);
    TJGMItem job;
    // 21 is the smallest number above the limit of 20.
    for (int i = 0; i < 21; ++i) {
        TJSim_JGMItem *judged = form.Session().Judgement().Jobs().AddNew();
        judged->Job = &job;
        judged->Selected = true;
    }
    form.MIPut_ExcelClick();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, u"選択可能な業務数は最大２０件までです。"_s);
    EXPECT_TRUE(opened.isEmpty());
    // The rows point to job, a local declared after form and so destroyed before it. Clearing them
    // here keeps the window from holding dangling pointers while it is torn down.
    form.Session().Judgement().Jobs().Clear();
}

TEST_P(FrmJSimBaseTest, PeriodBoxesShowDatesOrNothing)
{
    TFrmJSimBase form;
    Open(form);
    for (auto [typed, shown] :
         {std::pair{u"2024/4/1"_s, u"2024/04/01"_s}, std::pair{u"日付でない"_s, QString()},
          std::pair{u" "_s, QString()}}) {
        form.EdtFKokiE->setText(typed);
        Q_EMIT form.EdtFKokiE->editingFinished();
        EXPECT_EQ(form.EdtFKokiE->text(), shown) << typed.toStdString();
    }
}

TEST_P(FrmJSimBaseTest, EscapeAndTheCloseCommandKeepTheWindowsPlacement)
{
    // Within the offscreen screen's width, which a placement is fitted into.
    const QSize sizes[] = {{800, 650}, {800, 660}};
    for (int i = 0; i < 2; ++i) {
        TFrmJSimBase form;
        Open(form);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.resize(sizes[i]);
        if (i == 0) {
            form.EdtFKokiS->setFocus();
            QTest::keyClick(form.EdtFKokiS, Qt::Key_Escape);
        } else {
            form.findChild<QAction *>(u"MIClose"_s)->trigger();
        }
        EXPECT_FALSE(form.isVisible()) << i;
        // A fresh window, neither set up nor shown, so its size can only come from the stored
        // placement.
        TFrmJSimBase again;
        EXPECT_TRUE(again.LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true)) << i;
        EXPECT_EQ(again.NormalPlacement().size(), sizes[i]) << i;
    }
}

// Both case windows' tool bars open the manual through their button "ヘルプ".
TEST(CaseWindowsToolBar, TheHelpButtonOpensTheManual)
{
    TFrmJSimBase judgement;
    TFrmJLstBase registration;
    for (QWidget *form : std::initializer_list<QWidget *>{&judgement, &registration}) {
        SCOPED_TRACE(form->objectName().toStdString());
        QAction *button = nullptr;
        for (QToolBar *bar : form->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (a->objectName() == u"TBHelp"_s)
                    button = a;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), u"ヘルプ"_s);
        EXPECT_FALSE(button->icon().isNull());
        // A new script for each window, so the count of one covers this click alone.
        zqtest::MessageScript messages;
        CommandGuard().Clear();
        button->trigger();
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, u"マニュアルが見つかりません。"_s);
    }
}

// Every menu command of both case windows shows its icon.
TEST(CaseWindowsMenus, EveryCommandShowsItsIcon)
{
    TFrmJSimBase judgement;
    TFrmJLstBase registration;
    // Goes one level deep: an entry that opens a submenu is checked itself, but not the entries
    // inside it.
    for (QWidget *form : std::initializer_list<QWidget *>{&judgement, &registration})
        for (QMenuBar *bar : form->findChildren<QMenuBar *>())
            for (QAction *menu : bar->actions())
                for (QAction *a : menu->menu()->actions())
                    if (!a->isSeparator())
                        EXPECT_FALSE(a->icon().isNull())
                            << form->objectName().toStdString() << " " << a->text().toStdString();
}

// The sample design is registered for the embedded database only.
INSTANTIATE_TEST_SUITE_P(Db, FrmJSimBaseTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
