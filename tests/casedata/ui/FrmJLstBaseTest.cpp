// The case registration window driven offscreen: the empty grids, departments typed, moved and
// saved, design files registered as jobs through 業務追加, the batch announcement and the
// question before modified cases are discarded.
#include "casedata/ui/FrmJLstBase.h"
#include "CaseFilesFixture.h"
#include "GuiWait.h"
#include "foundation/CommandGuard.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringDecoder>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Drives the registration window without a person: key events are sent to its grids, its button
// handlers are called, and hooks stand in for the file dialog, the log viewer and the Shift key.
// The message script answers questions and records what was shown. Changes stay in the window
// until the save command writes them to the tables, so tests read the grids for the current state
// and the tables or a newly opened window for the saved one.
void Type(QWidget *target, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

class FrmJLstBaseTest : public CaseFilesTest
{
protected:
    void SetUp() override
    {
        CaseFilesTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before a window is opened on the database.
        if (HasFatalFailure())
            return;
        Open();
    }
    void TearDown() override
    {
        // The window is missing if SetUp stopped early. Otherwise it is marked unmodified, so that
        // no question about unsaved cases comes up, and destroyed before the base class cleans up.
        if (form) {
            form->SetModified(false);
            form.reset();
        }
        CaseFilesTest::TearDown();
    }
    void Open()
    {
        form = std::make_unique<TFrmJLstBase>();
        // The hooks are in place before Setup and show. The chooser notes the dialog's title and
        // returns the files the test put in chosen.
        form->FileChooser = [this](QFileDialog &dialog) {
            title = dialog.windowTitle();
            return chosen;
        };
        // Fixed, so that a key held on the machine running the test has no influence.
        form->ShiftHeld = [] { return false; };
        form->LogShower = [this](const QString &file) { shownLogs << file; };
        form->Setup(db);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        CommandGuard().Clear();
    }
    // Row 0 is the first data row and -1 the heading above it. GotoCell takes the sheet's own row
    // numbers instead, where the first data row is 2.
    QString Text(TDesignGrid *grid, int col, int row)
    {
        TSheet &work = *grid->Sheet();
        return work.CellForWrite(col, work.FirstDataRow() + row)->Texts[0];
    }
    int DataRows(TDesignGrid *grid)
    {
        // Both ends count: a last row of 3 and a first data row of 2 give 2 rows. An empty list
        // still has its placeholder row and gives 1.
        return grid->Sheet()->GetRowCount() - grid->Sheet()->FirstDataRow() + 1;
    }
    // Types a department name into the cursor row as a person does, without Enter; the editor.
    QWidget *TypeUnentered(const QString &name)
    {
        TDesignGrid *grid = form->GridJBM();
        grid->setFocus();
        grid->GotoCell(1, grid->Row());
        // The first character goes to the grid, which opens its cell editor and passes the focus
        // to it. The rest must go to that editor.
        Type(grid, name.left(1));
        QWidget *editor = QApplication::focusWidget();
        // A function that returns a value cannot use ASSERT, so TypeName checks the editor once
        // more before it sends Enter.
        EXPECT_NE(editor, grid);
        Type(editor, name.mid(1));
        return editor;
    }
    // The same, ending with Enter.
    void TypeName(const QString &name)
    {
        QWidget *editor = TypeUnentered(name);
        ASSERT_NE(editor, form->GridJBM());
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Relies on the add command leaving the cursor on the new row, because the name is typed at
    // the grid's current row.
    void AddDepartment(const QString &name)
    {
        form->BtnRowAddClick();
        TypeName(name);
    }
    QStringList Departments()
    {
        QStringList names;
        for (int r = 0; r < DataRows(form->GridJBM()); ++r)
            names << Text(form->GridJBM(), 1, r);
        return names;
    }

    std::unique_ptr<TFrmJLstBase> form;
    QStringList chosen;
    QString title;
    QStringList shownLogs;
    MessageScript script;
};

TEST_P(FrmJLstBaseTest, EmptyCasesShowTheirPlaceholdersAndCannotBeSaved)
{
    EXPECT_EQ(Departments(), QStringList({U("≪部門が見つかりません≫")}));
    // The placeholder text is protected, so it cannot be overwritten as if it were a department.
    EXPECT_NE(form->GridJBM()->Sheet()->CellForWrite(1, 2)->Protect, 0);
    EXPECT_EQ(Text(form->GridJGM(), 1, 0), U("≪業務が見つかりません≫"));
    EXPECT_EQ(Text(form->GridJBM(), 1, -1), U("部門名"));
    EXPECT_EQ(Text(form->GridJGM(), 11, -1), U("変更回数"));
    EXPECT_FALSE(form->MIPut_JLST->isEnabled());
    EXPECT_EQ(form->windowTitle(), U("積算条件事例データ登録"));
    // Each grid's sheet has its own head record and the seven rounding items, the first value 1.
    TSheet &jbm = *form->GridJBM()->Sheet(), &jgm = *form->GridJGM()->Sheet();
    // Both records must exist before they are compared, since two null pointers would be equal for
    // another reason.
    ASSERT_TRUE(jbm.HeadRecord && jgm.HeadRecord);
    EXPECT_NE(jbm.HeadRecord, jgm.HeadRecord);
    for (TSheet *work : {&jbm, &jgm}) {
        ASSERT_EQ(work->GetMarumeList()->Count(), 7);
        for (int i = 0; i < 7; ++i) {
            const TMarumeObj &m = *work->GetMarumeList()->GetItem(i);
            EXPECT_EQ(std::tuple(m.Code, m.Kind, m.Digits), std::tuple(1, 1, 3)) << i;
        }
        EXPECT_TRUE(work->Options & tsColsSizing);
    }
}

TEST_P(FrmJLstBaseTest, DepartmentsAreTypedMovedAndSaved)
{
    AddDepartment(U("道路部"));
    AddDepartment(U("河川部"));
    // A new row goes in above the cursor row, so the department added last stands first.
    EXPECT_EQ(Departments(), QStringList({U("河川部"), U("道路部")}));
    EXPECT_TRUE(form->MIPut_JLST->isEnabled());

    // The first row does not move up; the last does not move down.
    form->GridJBM()->GotoCell(1, 2);
    form->BtnUpClick();
    EXPECT_EQ(Departments(), QStringList({U("河川部"), U("道路部")}));
    form->BtnDownClick();
    EXPECT_EQ(Departments(), QStringList({U("道路部"), U("河川部")}));
    // The cursor has moved along with 河川部, which is now last, so nothing happens. Had it stayed on
    // the first row, this click would swap the two back.
    form->BtnDownClick();
    EXPECT_EQ(Departments(), QStringList({U("道路部"), U("河川部")}));
    EXPECT_EQ(Text(form->GridJBM(), 2, 0), U("0件"));

    // One answer is enough: the first message is the question, the second only reports the result.
    script->answers = {MsgAnswer::Yes};
    form->MIPutClick();
    ASSERT_EQ(script->shown.size(), 2u) << Shown();
    EXPECT_EQ(script->shown[0].text,
              U("事例データの変更または登録結果を保存します。\r\nよろしいですか？"));
    EXPECT_EQ(script->shown[1].text, U("事例データを保存しました。"));
    EXPECT_FALSE(form->MIPut_JLST->isEnabled());
    EXPECT_EQ(TableRows(db, QStringLiteral("J_BUMON")).size(), 2);

    // A new window finds them in their order.
    form.reset();
    // Open is a helper with its own ASSERT, which would end only Open; this form ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Departments(), QStringList({U("道路部"), U("河川部")}));
}

TEST_P(FrmJLstBaseTest, RegisteredDesignFilesAreShownAsJobsOfTheDepartment)
{
    AddDepartment(U("道路部"));
    // The first file keeps the default work name 県道改良工事, the second is given its own.
    chosen = {DesignFile("県道.zqd"), DesignFile("市道.zqd", "市道舗装工事")};
    form->BtnJGMAddClick();
    EXPECT_EQ(title, U("事例データとして登録する設計書ファイルを選択してください。"));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, U("業務を追加しました。"));
    EXPECT_TRUE(shownLogs.isEmpty());
    ASSERT_EQ(DataRows(form->GridJGM()), 2);
    QStringList names = {Text(form->GridJGM(), 1, 0), Text(form->GridJGM(), 1, 1)};
    // Sorted, so the test does not depend on the order in which the jobs are listed.
    names.sort();
    EXPECT_EQ(names, QStringList({U("市道舗装工事"), U("県道改良工事")}));
    EXPECT_EQ(Text(form->GridJGM(), 9, 0), QStringLiteral("2024/04/01"));
    EXPECT_EQ(Text(form->GridJGM(), 11, 0), U("第0回"));
    EXPECT_EQ(Text(form->GridJBM(), 2, 0), U("2件"));

    // Deleting the cursor row's job leaves the other.
    form->GridJGM()->GotoCell(1, 2);
    form->BtnJGMDelClick();
    EXPECT_EQ(DataRows(form->GridJGM()), 1);
}

TEST_P(FrmJLstBaseTest, ElevenFilesRunAsABatchAndTheirProblemsGoToTheLog)
{
    // The log's name is made from the program path, so this places zqmain[処理結果].log in the
    // temporary folder.
    SetProgramFilePath(dir.filePath(QStringLiteral("zqmain")));
    // The path outlives the test, and the guard puts it back even when an ASSERT leaves early.
    const auto reset = qScopeGuard([] { SetProgramFilePath(QString()); });
    AddDepartment(U("道路部"));
    for (int i = 0; i < 11; ++i)
        chosen << TextFile(QStringLiteral("見積%1.csv").arg(i).toUtf8().constData(), kCaseCsv);
    form->BtnJGMAddClick();
    // The announcement is the only message: the problems of the eleven files go to the log and not
    // into message boxes.
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].text,
              U("ファイルの指定数が10以上指定されしまた。\r\n一括処理を行います。"));
    EXPECT_EQ(shownLogs, QStringList({dir.filePath(U("zqmain[処理結果].log"))}));
    QFile log(shownLogs.value(0));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is written in the Japanese Windows code page, so reading it as UTF-8 would not find
    // the text.
    const QString text = QStringDecoder("windows-31j").decode(log.readAll());
    // One entry for each of the eleven files.
    EXPECT_EQ(text.count(U("事例データに登録するには以下の項目の設定が必要です。")), 11);
}

TEST_P(FrmJLstBaseTest, AnUnwritableResultLogIsToldAndTheRegisteredJobStays)
{
    // The folder missing does not exist, so the log cannot be created there.
    SetProgramFilePath(dir.filePath(QStringLiteral("missing/zqmain")));
    const auto reset = qScopeGuard([] { SetProgramFilePath(QString()); });
    AddDepartment(U("道路部"));
    // Adding the department had already marked the cases as modified. Clearing that lets the check
    // at the end show that the registered job sets it again.
    form->SetModified(false);
    chosen = {DesignFile("県道.zqd"), TextFile("見積.csv", kCaseCsv)};
    form->BtnJGMAddClick();
    // The file with problems is reported first, then the job that was added, then the log that
    // could not be written.
    ASSERT_EQ(script->shown.size(), 3u) << Shown();
    EXPECT_EQ(script->shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(script->shown[1].text, U("業務を追加しました。"));
    EXPECT_EQ(script->shown[2].kind, MsgKind::Error);
    EXPECT_TRUE(script->shown[2].text.contains(U("[処理結果].log")));
    EXPECT_TRUE(shownLogs.isEmpty());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(Text(form->GridJGM(), 1, 0), U("県道改良工事"));
}

TEST_P(FrmJLstBaseTest, ClosingModifiedCasesAsksAndNoKeepsTheWindow)
{
    AddDepartment(U("道路部"));
    script->answers = {MsgAnswer::No};
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, U("警告"));
    // A new list of answers replaces the used one; this time the window may close.
    script->answers = {MsgAnswer::Yes};
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_P(FrmJLstBaseTest, ANameTypedAndNotEnteredIsAskedAboutOnCloseAndSaved)
{
    // A saved department renamed without Enter: closing asks, and No keeps the name typed.
    AddDepartment(U("道路部"));
    script->answers = {MsgAnswer::Yes};
    form->MIPutClick();
    // Nothing is unsaved at this point, so the question on closing can come only from the name
    // typed next.
    ASSERT_FALSE(form->Modified());
    script->shown.clear();
    TypeUnentered(U("河川部"));
    script->answers = {MsgAnswer::No};
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].caption, U("警告"));
    // The typed text has been taken over into the cell by the time the question is asked.
    EXPECT_EQ(Departments(), QStringList({U("河川部")}));

    // A new department named without Enter is saved by 事例データ登録 under that name.
    form->BtnRowAddClick();
    TypeUnentered(U("港湾部"));
    script->shown.clear();
    script->answers = {MsgAnswer::Yes};
    CommandGuard().Clear();
    // Goes through the menu action, as a person would, while the name is still in the editor.
    form->MIPut_JLST->trigger();
    ASSERT_EQ(script->shown.size(), 2u) << Shown();
    EXPECT_EQ(script->shown[1].text, U("事例データを保存しました。"));
    const auto rows = TableRows(db, QStringLiteral("J_BUMON"));
    ASSERT_EQ(rows.size(), 2);
    // Either row may hold the new name, because the order of the rows read from the table is not
    // relied on.
    EXPECT_TRUE(rows[0].contains(U("港湾部")) || rows[1].contains(U("港湾部")));
    EXPECT_FALSE(form->Modified());
}

TEST_P(FrmJLstBaseTest, ARowAddedAndDeletedAgainDoesNotStopTheSave)
{
    AddDepartment(U("道路部"));
    form->BtnRowAddClick();
    // The row is removed before it gets a name, and must leave nothing behind that the save would
    // object to.
    form->BtnRowDelClick();
    EXPECT_EQ(Departments(), QStringList({U("道路部")}));
    script->answers = {MsgAnswer::Yes};
    form->MIPutClick();
    ASSERT_EQ(script->shown.size(), 2u) << Shown();
    EXPECT_EQ(script->shown[1].text, U("事例データを保存しました。"));
    EXPECT_EQ(TableRows(db, QStringLiteral("J_BUMON")).size(), 1);
}

// Tests written with TEST_P run only when their suite is instantiated, which has to stay in step
// with the fixture's name.
ZQ_DB_TEST_SUITE(FrmJLstBaseTest);

} // namespace
