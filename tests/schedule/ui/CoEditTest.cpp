// The construction schedule opened on a design as the main window opens it: the task rows
// shown, a value typed into the data sheet and left without Enter saved by the shortcut into
// the design's tables, and the window's refusals.
#include "../../mainwindow/TreeWorkFixture.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "../PlanTables.h"
#include "ActivateWindow.h"
#include "GridTestUtil.h"
#include "GuiWait.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/ui/FrmCoAtrb.h"
#include "schedule/ui/FrmCoEditOPT.h"
#include "schedule/ui/FrmCoHisXCO.h"
#include "schedule/ui/FrmCoLnkXCO.h"
#include "schedule/ui/FrmCoPlnAst.h"
#include "schedule/ui/FrmCoPlnAstAI.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"
#include "schedule/ui/FrmCoPlnDb.h"
#include "schedule/ui/FrmCoUDnEdit.h"
#include "schedule/ui/FrmHoseiSlctXCO.h"
#include "schedule/ui/FrmUkyWBGT.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace zqtest {

using namespace zq;
using namespace zq::coedit;

// Drives the real schedule window over a small design and checks the tasks, the document and the
// stored tables behind it. SetUp builds the design and points the program path into a temporary
// folder; a test then writes the work class files, opens the window and acts through commands,
// typed keys or committed cells. Messages go to the fixture's script, which records their texts
// and takes its replies from a queue, so replies are queued before the action that asks. Dialogs
// are caught by the form's RunListDialog hook, where a test inspects and fills the dialog and
// returns its result. Since a new schedule counts as modified, tests clear that mark or queue a
// reply before closing.
class CoEditTest : public TreeWorkTest
{
protected:
    // Hands the base fixture the same tree that Open later passes to SetupSchedule.
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        // A fatal failure in the base setup merely returns from that function, so it has to be
        // checked here before more is built on it.
        if (HasFatalFailure())
            return;
        // The path belongs to the whole process, so the earlier value is kept for TearDown to put
        // back.
        m_program = ProgramFilePath();
        // The path's folder is what counts: the ini file, the work classes and the plan databases
        // that the tests put there are the ones found beside the program.
        SetProgramFilePath(folder.filePath(QStringLiteral("ZQMAIN")));
        // One branch, each row below the one before. Row 5, 掘削, is the task the tests work on, and
        // row 3, 道路土工, is its work type.
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "道路改良");
        Row(work, 3, 2, 2, 0, "道路土工");
        Row(work, 4, 3, 3, 0, "掘削工");
        Row(work, 5, 4, 4, 0, "掘削");
        {
            auto trw = WorkTable<TTblTRW>(work);
            ASSERT_TRUE(FindRowByKey(*trw, 5));
            trw->Edit();
            trw->SetString(trwMSYOTANI, QStringLiteral("m3"));
            // The quantity the worked numbers of the tests rest on: 100 m3 at 25 a day are 4 days,
            // at 20 a day 5 days.
            trw->SetFloat(trwKONKCALCNUM, 100);
            trw->Post();
        }
        // The tree is loaded last, so it sees the unit and the quantity posted above.
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    void TearDown() override
    {
        SetProgramFilePath(m_program);
        TreeWorkTest::TearDown();
    }
    // The work classes beside the program, and the installation's initial chain days.
    void WorkClasses()
    {
        // These files have to be written before the schedule is set up. A new schedule takes 5
        // days for its preparation task and 3 for its clean-up task from the ini file.
        QFile ini(folder.filePath(QStringLiteral("ZQMAIN.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[初期値]\n準備工=5\n後片付け工=3\n").toUtf8());
        ini.close();
        QFile f(folder.filePath(QStringLiteral("工事区分Ab.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<工事区分Ab>"
                               "<工事区分 名称=\"道路改良\" A=\"1\" b=\"0\"/></工事区分Ab>")
                    .toUtf8());
    }
    // Opens the schedule of the design; a new one's attributes dialog is confirmed unchanged.
    bool Open(TFrmCoEditOPT &form)
    {
        // The dialog is accepted without being run, so its values stay as the window filled them.
        // The count tells a test whether the design was still without a schedule, since a stored
        // one opens without this question.
        form.RunListDialog = [this](QDialog &dialog) {
            ++attributesShown;
            EXPECT_NE(dynamic_cast<TFrmCoAtrb *>(&dialog), nullptr);
            return int(QDialog::Accepted);
        };
        const bool opened = form.SetupSchedule(disp);
        // The hook refers to this call's purpose alone; tests that expect a later dialog set their
        // own.
        form.RunListDialog = nullptr;
        return opened;
    }
    // Counts just the dialogs answered by Open, over all the forms a test opens; hooks that a test
    // sets itself do not add to it.
    int attributesShown = 0;
    // The attributes dialog filled with a name and April 2024 as the period, then OK.
    static int ConfirmAttributes(TFrmCoAtrb &a)
    {
        a.EdtKojiName->setText(QStringLiteral("市道改良工事"));
        // From the 1st to the 30th of April with both ends counted, the contract period is 30
        // days, the figure the tests check.
        a.EdtKokiDateStt->setText(QStringLiteral("2024/04/01"));
        a.EdtKokiDateEnd2->setText(QStringLiteral("2024/04/30"));
        a.EdtKoteiDateStt->setText(QStringLiteral("2024/04/01"));
        a.CmbKubnTAb->setCurrentIndex(0);
        // The handler is called directly and may refuse the input. The caller therefore gets the
        // dialog's own result and not a fixed Accepted.
        a.BtnOKClick();
        return a.result();
    }
    // The row of the task named Name in the item sheet.
    static int RowOf(TFrmCoEditOPT &form, const QString &name)
    {
        TCoEditCore &core = form.Core();
        // The first task with the name wins. A miss is recorded as a failure and gives -1, so the
        // test is marked failed even if it goes on with that row.
        for (int r = kFirstBodyRow; r <= core.ItemTree->GetRowCount(); ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->Node->TrNam == name)
                return r;
        ADD_FAILURE() << name.toStdString();
        return -1;
    }
    // The stored schedule blocks of tree row No.
    QString TaskBlocks(qint32 no)
    {
        // Reads through a table of its own and not through the window, so the text is what was
        // really stored.
        auto trw = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(FindRowByKey(*trw, no));
        return trw->GetString(trwTREESANSIKI);
    }
    QTemporaryDir folder;
    QString m_program;
    // Declared before the display, which is built on these nodes, and so destroyed after it.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

// Numbers typed into the data sheet with an exponent reach the task as the numbers they are;
// one too large for the digits of the stored text is held there.
TEST_P(CoEditTest, TypedExponentsReachTheTaskAsTheirNumbers)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    const int row = RowOf(form, QStringLiteral("掘削"));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    TDesignGrid *grid = form.DesignBook->WorkGrid();
    TSlObj *task = form.Core().TaskOfRow(row);
    // Looks the values up anew at each use, so a check reads the task as it stands after the
    // entry.
    const auto set = [&]() -> TTlObj & { return TaskKindData(form.Core().Mode, *task); };
    // One row per entry: the column, the keys typed, the field to look at and the text it must
    // hold. The entry 1e400 lies beyond the range of a double, which ends near 1.8e308, and must
    // come out as the largest text of nines and not as an infinity.
    const struct
    {
        int col;
        const char *typed;
        // A pointer to member lets the one loop check either field.
        QString TTlObj::*field;
        const char *stored;
    } cases[] = {
        {kColDaily, "1e2", &TTlObj::DailyAmount, "100"},
        {kColDaily, "2.5E1", &TTlObj::DailyAmount, "25"},
        {kColAmount, "1e400", &TTlObj::Amount, "999999999999999999"},
        {kColAmount, "1.5e6", &TTlObj::Amount, "1500000"},
    };
    for (const auto &c : cases) {
        // Names the typed text in a failure message, as the checks are the same for each case.
        SCOPED_TRACE(c.typed);
        // Focus and cell are set again for each case, because the keys go to the focused widget
        // and the cases use two columns.
        grid->setFocus();
        grid->GotoCell(c.col, row);
        // An entry can raise a question, such as whether period 1 takes the computed days; the
        // reply is queued anew for each case.
        script->answers = {MsgAnswer::No};
        ASSERT_NO_FATAL_FAILURE(Type(QString::fromLatin1(c.typed)));
        // Return ends the edit, and the value reaches the task with it.
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));
        EXPECT_EQ(set().*c.field, QString::fromLatin1(c.stored));
    }
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, WithoutWorkClassesTheScheduleDoesNotOpen)
{
    // The files are deliberately not written here, which makes the setup refuse.
    TFrmCoEditOPT form(db);
    EXPECT_FALSE(Open(form));
    // Has to be an assertion that stops the test, since the next lines index the first message.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral(
                  "工期判定用工事区分パラメータリスト(工事区分Ab.dat)ファイルが見つかりません。"));
}

TEST_P(CoEditTest, ATypedDailyAmountLeftWithoutEnterIsSavedByTheShortcut)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    // A new schedule opens modified, between its preparation and clean-up tasks.
    EXPECT_TRUE(form.IsModified());
    // Saving may have to open this table; the state is remembered to prove below that it is put
    // back.
    const bool attributesOpen = db.TblATW->Active();
    const int row = RowOf(form, QStringLiteral("掘削"));
    // The preparation task stands in the first body row, ahead of the design's own tasks.
    EXPECT_EQ(RowOf(form, QStringLiteral("準備工")), kFirstBodyRow);
    EXPECT_EQ(form.Core().ItemTree->GetCell(3, row, 0)->ValueText(0), QStringLiteral("掘削"));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    CommandGuard().Clear();
    TDesignGrid *grid = form.DesignBook->WorkGrid();
    grid->setFocus();
    grid->GotoCell(kColDaily, row);
    ASSERT_NO_FATAL_FAILURE(Type(QStringLiteral("25")));
    // Proves that the value is still in the cell editor and has not reached the task when the
    // shortcut comes.
    ASSERT_TRUE(grid->HasPendingEdit());
    // 100 m3 at 25 a day: period 1 takes the 4 days.
    script->answers = {MsgAnswer::Yes};
    // The shortcut has to end the pending edit before it saves. If it saved first, the window
    // would still be modified or the 25 would be missing from the task.
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_S, Qt::ControlModifier));
    EXPECT_FALSE(form.IsModified());
    TSlObj *task = form.Core().TaskOfRow(row);
    EXPECT_EQ(TaskKindData(form.Core().Mode, *task).DailyAmount, QStringLiteral("25"));
    // The task keeps the text as typed, while the cell shows it with three decimals.
    EXPECT_EQ(grid->Sheet()->GetCell(kColDaily, row, 0)->DisplayText(0), QStringLiteral("25.000"));
    // 100 / 25 = 4 days, shown with two decimals and a trailing blank.
    EXPECT_EQ(grid->Sheet()->GetCell(kColStdDays, row, 0)->DisplayText(0), QStringLiteral("4.00 "));
    // After the five days of the preparation work: 4 days and 3 of rain (0.7).
    EXPECT_EQ(TaskKindData(form.Core().Mode, *task).Periods->FindPeriod(1, false)->End,
              QStringLiteral("12"));
    // Stored in the task's tree row, and the schedule's blocks in the attribute record.
    EXPECT_TRUE(TaskBlocks(5).contains(QStringLiteral("25"))) << TaskBlocks(5).toStdString();
    // A second table on the same design, so the checks see the database and not the window's copy.
    auto atw = WorkTable<TTblATW>(work);
    // Places the table on the attribute record; the document read next belongs to that record.
    ASSERT_TRUE(ReadAttributeRecord(*atw));
    TXMLTag *blocks = atw->GetXML(atwKojiSansiki);
    ASSERT_NE(blocks, nullptr);
    EXPECT_NE(blocks->FindNode(blocks->FindRoot(), {QStringLiteral("%blseko_data")}), nullptr);
    EXPECT_NE(blocks->FindNode(blocks->FindRoot(), {QStringLiteral("%blenvcoedit")}), nullptr);
    // The controller's buffered attribute record holds them too, its table as it was.
    EXPECT_EQ(db.TblATW->Active(), attributesOpen);
    // The buffered copy is checked apart from the stored one, because other users of this table
    // would otherwise go on with a document that lacks the schedule.
    TXMLTag *buffered = db.TblATW->GetXML(atwKojiSansiki);
    ASSERT_NE(buffered, nullptr);
    EXPECT_NE(buffered->FindNode(buffered->FindRoot(), {QStringLiteral("%blseko_data")}), nullptr);
    form.close();

    // Opened again, the schedule exists: nothing is modified and the value is back.
    TFrmCoEditOPT again(db);
    ASSERT_TRUE(Open(again));
    EXPECT_FALSE(again.IsModified());
    // The new form has its own core and tasks, so the row and the task are looked up again and
    // nothing from the closed form is reused.
    TSlObj *reloaded = again.Core().TaskOfRow(RowOf(again, QStringLiteral("掘削")));
    EXPECT_EQ(TaskKindData(again.Core().Mode, *reloaded).DailyAmount, QStringLiteral("25"));
}

TEST_P(CoEditTest, EscapeLeavesTheTaskAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    const int row = RowOf(form, QStringLiteral("掘削"));
    TDesignGrid *grid = form.DesignBook->WorkGrid();
    grid->setFocus();
    grid->GotoCell(kColClosure, row);
    ASSERT_NO_FATAL_FAILURE(Type(QStringLiteral("7")));
    // Escape drops the editor's text, so the empty field of the new schedule has to stay empty.
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Escape));
    EXPECT_FALSE(grid->HasPendingEdit());
    EXPECT_TRUE(TaskKindData(form.Core().Mode, *form.Core().TaskOfRow(row)).SiteClosure.isEmpty());
    // A protected cell (the design's quantity) takes no typing.
    grid->GotoCell(kColQuantity, row);
    // The text is compared with itself before and after and not with a fixed number, so the check
    // does not depend on how the quantity is shown.
    const QString before = grid->Sheet()->GetCell(kColQuantity, row, 0)->ValueText(0);
    ASSERT_NO_FATAL_FAILURE(Type(QStringLiteral("9")));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Return));
    EXPECT_EQ(grid->Sheet()->GetCell(kColQuantity, row, 0)->ValueText(0), before);
    // The schedule is new and still modified, so closing it asks whether to save; No leaves the
    // design as it was.
    script->answers = {MsgAnswer::No};
    form.close();
}

TEST_P(CoEditTest, TextPastedFromASpreadsheetGoesIntoTheTask)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    CommandGuard().Clear();
    const int row = RowOf(form, QStringLiteral("掘削"));
    TDesignGrid *grid = form.DesignBook->WorkGrid();
    grid->setFocus();
    grid->GotoCell(kColClosure, row);
    // The form in which a spreadsheet copies two neighbouring cells: a tab between them and a line
    // end after the row. The line end must not count as a further row.
    QGuiApplication::clipboard()->setText(QStringLiteral("2\t3\r\n"));
    script->answers = {MsgAnswer::No};
    ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_V, Qt::ControlModifier));
    // A reference into the task, taken after the paste; the three checks below read the live
    // values.
    const TTlObj &set = TaskKindData(form.Core().Mode, *form.Core().TaskOfRow(row));
    EXPECT_EQ(set.SiteClosure, QStringLiteral("2"));
    // The second value lands in the column to the right of the starting cell.
    EXPECT_EQ(set.Weather, QStringLiteral("3"));
    // The total was not pasted: it is worked out from the two values, 2 + 3 = 5, so the paste also
    // has to recalculate.
    EXPECT_EQ(set.RainTotal, QStringLiteral("5"));
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, RegisteredRestrictionsReachThePeriodsWithSettingsOfTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    TDtObj *own = TaskKindData(core.Mode, *core.TaskOfRow(RowOf(form, QStringLiteral("掘削"))))
                      .Periods->FindPeriod(1, false);
    // Zero means that the period keeps settings of its own and does not follow the schedule's.
    // Such periods are the ones that have to be brought in line with a changed list.
    own->AllSettings = 0;
    // The rate differs from the 0.2 registered below under the same name, so the result shows
    // which of the two was kept.
    own->Restdays.AddItem(QStringLiteral("夜間"), QStringLiteral("0.5"), QString(), true);
    core.Restdays.Clear();
    core.Restdays.AddItem(QStringLiteral("夜間"), QStringLiteral("0.2"), QString(), true);
    core.Restdays.AddItem(QStringLiteral("交通規制"), QString(), QStringLiteral("3"), true);
    // Cleared so that the mark found later can come from the command alone.
    form.SetModified(false);
    int shown = 0;
    // First the dialog is cancelled: it must be shown once, and neither the period's list nor the
    // modified mark may change.
    form.RunListDialog = [&](QDialog &) {
        ++shown;
        return int(QDialog::Rejected);
    };
    form.MIWorkRestdayClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(own->Restdays.Count(), 1) << "cancel changes nothing";
    EXPECT_FALSE(form.IsModified());
    script->answers = {MsgAnswer::No};
    // Then it is accepted with the list as it stands.
    form.RunListDialog = [](QDialog &) { return int(QDialog::Accepted); };
    form.MIWorkRestdayClick();
    EXPECT_TRUE(form.IsModified());
    // The period gains the registered entry it lacked and keeps its own rate for the one it had:
    // 夜間 stays at 0.5 and does not become 0.2.
    ASSERT_EQ(own->Restdays.Count(), 2);
    QStringList entries;
    for (int i = 0; i < own->Restdays.Count(); ++i)
        entries << own->Restdays[i]->Name + u'=' + own->Restdays[i]->Rate + own->Restdays[i]->Days;
    // Sorted because the order of the entries is not part of the check.
    entries.sort();
    EXPECT_EQ(entries, QStringList({QStringLiteral("交通規制=3"), QStringLiteral("夜間=0.5")}));
    form.SetModified(false);
}

TEST_P(CoEditTest, RefusalsAndMissesAreSaid)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    // Drops what opening may have shown, so the counts below start at zero.
    script->shown.clear();
    // No period is marked in a freshly opened schedule, so the command has nothing to work on and
    // says so.
    form.MIHoseiSetClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("日数補正の設定を行う期間を選択してください。"));
    // Found: the row becomes current in both grids; not found: the message.
    form.FindDialogFind(QStringLiteral("掘"), true, false);
    EXPECT_EQ(form.DesignTreeLvM->WorkGrid()->Row(), RowOf(form, QStringLiteral("掘削")));
    EXPECT_EQ(form.DesignBook->WorkGrid()->Row(), RowOf(form, QStringLiteral("掘削")));
    form.FindDialogFind(QStringLiteral("舗装"), true, false);
    // The search that succeeded showed nothing, so the miss is the second message after the
    // warning.
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].caption, QStringLiteral("情報"));
    EXPECT_EQ(script->shown[1].text, QStringLiteral("\"舗装\" が見つかりません。"));
}

TEST_P(CoEditTest, ANewScheduleTakesTheStandardDailyQuantityOfTheUnitPriceMaster)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    // The three codes go to the work type, the row below it and the task. Together they form the
    // key under which the master record below is stored, so each of them is needed for the match.
    for (const auto &[no, code] : {std::pair{3, "K2"}, std::pair{4, "S3"}, std::pair{5, "C4"}}) {
        auto trw = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(FindRowByKey(*trw, no));
        trw->Edit();
        trw->SetString(trwMSYOCODE, QString::fromLatin1(code));
        trw->Post();
    }
    {
        TTblTNK table(&db);
        // The master table is created here before a record can be appended to it.
        table.CreateTable();
        TDbTblTool tool(&db);
        TPooledTable<TTblTNK> tnk(tool, std::nullopt, true);
        tnk->Append();
        // Sets a field by name, so the record does not depend on the order of the columns.
        const auto set = [&](const char *field, const QVariant &value) {
            tnk->SetVariant(tnk->IndexOfField(QString::fromLatin1(field)), value);
        };
        set("ENTRYKUBN", 0);
        set("SYSTEMKUBN", 0);
        set("TNKKOSY", QStringLiteral("K2"));
        set("TNKSYUB", QStringLiteral("S3"));
        set("TNKCODE", QStringLiteral("C4"));
        set("TNKRYOU", 20.0);
        // The record has to be stored before the schedule is opened, because the quantity is taken
        // over when a new schedule is built.
        tnk->Post();
    }
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TSlObj *task = form.Core().TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    const TTlObj &set = TaskKindData(form.Core().Mode, *task);
    // The 20 comes from the master's TNKRYOU, and the task's 100 m3 at 20 a day give the 5
    // standard days.
    EXPECT_EQ(set.DailyAmount, QStringLiteral("20"));
    EXPECT_EQ(set.StdDays, QStringLiteral("5"));
}

TEST_P(CoEditTest, TheTreeTabSwitchesToTheWorkTypesAndBack)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    EXPECT_EQ(form.ActiveTree(), form.DesignTreeLvM);
    // The tab change swaps the tree and the data grid together; a tree paired with the other grid
    // would show rows that do not belong side by side.
    form.DesignTreeTabChange();
    EXPECT_EQ(form.ActiveTree(), form.DesignTreeLvK);
    EXPECT_EQ(form.ActiveData(), form.DesignDataLvK);
    // One row per work type: the chains' and 道路土工.
    TSheet *kinds = form.Core().KindTree;
    QStringList names;
    // The names are gathered from the sheet and not looked up by task, since a row here stands for
    // a whole work type.
    for (int r = kFirstBodyRow; r <= kinds->GetRowCount(); ++r)
        names << kinds->GetCell(1, r, 0)->ValueText(0);
    EXPECT_TRUE(names.contains(QStringLiteral("道路土工"))) << names.join(u',').toStdString();
    // Both grids need the same number of rows, or the tree and its data would not line up.
    EXPECT_EQ(form.DesignDataLvK->WorkGrid()->GetRowCount(), kinds->GetRowCount());
    form.DesignTreeTabChange();
    EXPECT_EQ(form.ActiveTree(), form.DesignTreeLvM);
    EXPECT_EQ(form.ActiveData(), form.DesignBook);
    // Nothing was saved, so closing the new schedule asks, and No drops it.
    script->answers = {MsgAnswer::No};
    form.close();
}

TEST_P(CoEditTest, TheTreePanelKeepsItsWidthOfAtLeast320)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    {
        TFrmCoEditOPT form(db);
        // A stored width below the minimum, written before the schedule is set up and takes its
        // layout from it.
        form.WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), QStringLiteral("200"));
        ASSERT_TRUE(Open(form));
        form.resize(1200, 600);
        form.show();
        // The sizes mean nothing before the first layout, so the test waits until the panel has a
        // width.
        ASSERT_TRUE(WaitUntil([&] { return form.PnlTree->width() > 0; }));
        // The stored 200 is raised to the minimum of 320.
        EXPECT_EQ(form.SplitterTree->sizes().value(0), 320);
        // A width above the minimum, which has to be stored unchanged when the window goes away.
        form.SplitterTree->setSizes({400, 700});
        form.SetModified(false);
        form.close();
    }
    TFrmCoEditOPT again(db);
    // The second form is used just to read the stored value, so no schedule has to be opened for
    // it.
    EXPECT_EQ(again.ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()), QStringLiteral("400"));
}

TEST_P(CoEditTest, TheHeaderValuesFitInsideAWindowAsWideAsTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TXMLTag &doc = form.Core().Doc;
    // An amount of ten digits makes the value label as full as a large construction would, so a
    // label that is too narrow shows up.
    doc.WriteString(doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")}),
                    QStringLiteral("9876543210"), QStringLiteral("直接工事費"));
    // Fills the header from the document again; without it the labels would still hold the earlier
    // amount.
    form.SetTitle();
    form.resize(1366, 740);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.LblCoKojihi->width() > 0; }));
    for (QLabel *value :
         form.PnlInfo->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^Lbl")))) {
        // The name of the construction is left out, and a hidden label has no position worth
        // checking.
        if (value == form.LblCoKojiName || !value->isVisible())
            continue;
        // The label's place is turned into coordinates of the window, since it may sit several
        // containers deep.
        const QRect box(value->mapTo(&form, QPoint(0, 0)), value->size());
        // Clear of the edge, with room for the frame.
        EXPECT_LE(box.right(), form.width() - 6) << value->objectName().toStdString();
        // The drawn width of the text and its indent have to fit inside the label, otherwise the
        // end of the value would be cut off.
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()) + value->indent(),
                  value->contentsRect().width())
            << value->objectName().toStdString() << " " << value->text().toStdString();
    }
    // The label may go on after the amount, so just its beginning is compared; the digits have to
    // be grouped by thousands.
    EXPECT_TRUE(form.LblCoKojihi->text().startsWith(QStringLiteral("9,876,543,210 円")));
    // This window names the verdict 工期判定 and shows the period conditions in the colour of
    // display-only values.
    QStringList captions;
    for (QLabel *l : form.PnlInfo->findChildren<QLabel *>())
        captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("≪工期判定≫")));
    EXPECT_FALSE(captions.contains(QStringLiteral("判定 ≫≫≫≫≫")));
    for (QLabel *l : {form.LblKSJDay, form.LblKSFRateHoli, form.LblKSFDayWbgt}) {
        // The background colour of a label is painted only when it fills its background, so the
        // palette alone would not prove the look.
        EXPECT_TRUE(l->autoFillBackground()) << l->objectName().toStdString();
        EXPECT_EQ(l->palette().color(QPalette::Window),
                  PaletteColor(int32_t(GetColorBackOnlyDisplay(false))))
            << l->objectName().toStdString();
    }
    form.SetModified(false);
    form.close();
}

// With a larger font the toolkit scales every size, and the screen holds fewer of them than the
// window's usual minimum of 1080: the window then keeps to the screen, its values inside.
TEST_P(CoEditTest, OnAScreenNarrowerThanTheUsualMinimumTheHeaderValuesStayInside)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    const QRect area = form.screen()->availableGeometry();
    // Guards the condition the test lives on: on a screen of 1080 or more the usual minimum would
    // fit and the checks would prove nothing.
    ASSERT_LT(area.width(), 1080) << "the offscreen test screen";
    form.resize(area.size());
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.LblCoKojihi->width() > 0; }));
    // If the usual minimum were still in force, the window would have been widened beyond the
    // screen despite the size asked for.
    EXPECT_LE(form.width(), area.width());
    EXPECT_LE(form.height(), area.height());
    // These three values are checked against the right edge, with the same 6 pixels left for the
    // frame as on the wide window.
    for (QLabel *value : {form.LblCoKojihi, form.LblCoUkyuR, form.LblCoResult}) {
        const QRect box(value->mapTo(&form, QPoint(0, 0)), value->size());
        EXPECT_LE(box.right(), form.width() - 6) << value->objectName().toStdString();
    }
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, TheUsageSheetTakesTheItemTypedAndMarksTheScheduleOnSaving)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    bool opened = false;
    // Sets a flag that must stay false: without a usage number the command refuses before it
    // creates a dialog.
    form.RunListDialog = [&](QDialog &) {
        opened = true;
        return int(QDialog::Rejected);
    };
    script->shown.clear();
    form.MIUDnEditClick();
    EXPECT_FALSE(opened) << "no task names a usage number";
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("供用①～③を設定してください。"));

    const int row = RowOf(form, QStringLiteral("掘削"));
    // The values are committed as if typed: period 1 starts on day 3 and takes 4 days, and the
    // second usage column names number 2. The sheet needs such a task to have a row at all.
    form.CommitDataCell(PeriodCol(1, pcStart), row, QStringLiteral("3"));
    form.CommitDataCell(PeriodCol(1, pcDays), row, QStringLiteral("4"));
    form.CommitDataCell(kColUsage1 + 1, row, QStringLiteral("2"));
    // Cleared after the entries, so that the mark checked at the end comes from saving the usage
    // sheet.
    form.SetModified(false);
    form.RunListDialog = [&](QDialog &dialog) {
        auto &sheet = dynamic_cast<TFrmCoUDnEdit &>(dialog);
        opened = true;
        sheet.show();
        EXPECT_TRUE(ActivateWindow(sheet));
        TDesignGrid *grid = sheet.WorkGrid();
        // The last row is also the first body row, so the sheet has exactly one: one task names
        // one number.
        EXPECT_EQ(grid->Sheet()->GetRowCount(), coudn::kFirstRow);
        // The cell joins the name of the row above the task with the task's own name on two lines.
        EXPECT_EQ(grid->Sheet()->GetCell(coudn::kColFirst, coudn::kFirstRow, 0)->ValueText(0),
                  QStringLiteral("掘削工\r\n掘削"));
        grid->setFocus();
        grid->GotoCell(coudn::kColItem, coudn::kFirstRow);
        Type(QStringLiteral("鋼矢板"));
        Key(Qt::Key_Return);
        EXPECT_TRUE(sheet.IsModified());
        // Saved while the dialog is still open; the hook's Accepted comes afterwards, as it would
        // when a user saves and then leaves.
        EXPECT_TRUE(sheet.SaveCommand());
        return int(QDialog::Accepted);
    };
    script->shown.clear();
    form.MIUDnEditClick();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(script->shown.empty());
    EXPECT_TRUE(form.IsModified());
    TXMLTag &doc = form.Core().Doc;
    TXMLNode *entry =
        doc.FindNode(doc.FindRoot(), {QStringLiteral("供用ブロック"), QStringLiteral("供用")});
    // Stops the test when the entry is missing, because the reads below need the node.
    ASSERT_NE(entry, nullptr);
    // The entry carries the number the task named, 2, and the item typed in the sheet.
    EXPECT_EQ(doc.ReadAttrInteger(entry, QStringLiteral("番号"), 0), 2);
    EXPECT_EQ(doc.ReadString(entry, QStringLiteral("項目")), QStringLiteral("鋼矢板"));
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, TheRateFormMarksTheScheduleOnlyWhenItChangedThePeriodConditions)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.SetModified(false);
    // Two rounds on one schedule: first the form is opened and closed untouched, then a number is
    // typed. Just the second may mark the schedule.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        bool opened = false;
        form.RunListDialog = [&](QDialog &dialog) {
            auto &rates = dynamic_cast<TFrmUkyWBGT &>(dialog);
            opened = true;
            rates.show();
            EXPECT_TRUE(ActivateWindow(rates));
            EXPECT_TRUE(rates.GrpKSJkn->isEnabled()) << "the schedule can be edited";
            if (typed) {
                rates.EdtKSJDay->setFocus();
                Type(QStringLiteral("120"));
                // Leaving the field by Tab ends the entry before the form is closed.
                Key(Qt::Key_Tab);
            }
            rates.close();
            // The form is closed like a window, so its own result is what the schedule gets to
            // judge whether anything changed.
            return rates.Result();
        };
        CommandGuard().Clear();
        form.MIUkyWBGT->trigger();
        EXPECT_TRUE(opened);
        EXPECT_EQ(form.IsModified(), typed);
    }
    TXMLTag &doc = form.Core().Doc;
    // The number typed is stored in the header block, under the period conditions.
    TXMLNode *days =
        doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック"), QStringLiteral("工期設定条件"),
                                      QStringLiteral("実工事日数")});
    EXPECT_EQ(doc.ReadString(days, QStringLiteral("日数")), QStringLiteral("120"));
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, ABarClickedAndDraggedOnTheChartMovesItsPeriod)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    // The chart needs a date to begin with, and the design has none stored.
    core.Doc.WriteString(core.Doc.FindNode(core.Doc.FindRoot(), {QStringLiteral("鏡ブロック")}),
                         QStringLiteral("20250407"), QStringLiteral("工期自"));
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TDtObj *period = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
    // Six days from day 20 make a bar that is clear of the preparation at the start and wide
    // enough to be hit in its middle.
    period->Start = QStringLiteral("20");
    period->Days = QStringLiteral("6");
    period->Crews = QStringLiteral("1");
    form.RecalcSchedule(0);
    // The end worked out by the recalculation is kept as the measure for the drag below.
    const int end = StrToIntSafe(period->End);
    form.SetModified(false);
    form.resize(1200, 700);
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    form.ShowLevel(1, kTagChart);
    // The chart is painted over the grid, and the bars are where it painted them.
    ASSERT_TRUE(WaitUntil([&] { return form.Chart().Bars.FindBar(0, task->TaskNo, 1); }));
    const TDrawBarItem *bar = form.Chart().Bars.FindBar(0, task->TaskNo, 1);
    QWidget *viewport = form.DesignBook->WorkGrid()->viewport();
    // Aims at the middle of the painted bar, away from its edges.
    QPoint centre((bar->Left + bar->Right) / 2, (bar->Top + bar->Bottom) / 2);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
    EXPECT_EQ(period->Selection, 1);
    // Over a selected bar the hand: the bar moves (a move to the same point is no move).
    QTest::mouseMove(viewport, centre + QPoint(2, 1));
    // The point is shifted by one pixel so that the second move differs from the first and is not
    // taken for no movement.
    centre += QPoint(1, 1);
    QTest::mouseMove(viewport, centre);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
    // The press, the move and the release have to come in this order. A drag of 41 pixels comes to
    // ten days on this chart.
    QTest::mouseMove(viewport, centre + QPoint(41, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre + QPoint(41, 0));
    // Ten days later, and recalculated: the end follows the start.
    EXPECT_EQ(period->Start, QStringLiteral("30"));
    // The end is checked as a lower bound, since days without work on the way can push it further
    // than the ten days.
    EXPECT_GE(StrToIntSafe(period->End), end + 10);
    EXPECT_TRUE(form.IsModified());
    // A click on empty chart space clears the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      QPoint(viewport->width() - 5, viewport->height() - 5));
    EXPECT_EQ(period->Selection, 0);
    form.SetModified(false);
}

TEST_P(CoEditTest, TheCriticalPathCommandLinksThePeriodsByTheirNumbers)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    TSlObj *prep = core.TaskOfRow(RowOf(form, QStringLiteral("準備工")));
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TDtObj *first = TaskKindData(core.Mode, *prep).Periods->FindPeriod(1, true);
    TDtObj *second = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
    // The numbers give the order along the path: the task follows the preparation. The command
    // turns them into links.
    first->Critical = QStringLiteral("1");
    second->Critical = QStringLiteral("2");
    second->Days = QStringLiteral("4");
    form.SetModified(false);
    form.show();
    CommandGuard().Clear();
    // First the question is declined, and neither links nor the modified mark may change; then it
    // is accepted.
    script->answers = {MsgAnswer::No};
    form.MICriticalPass->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(
        script->shown[0].text,
        QStringLiteral("クリティカルパス計算を行いますか？\r\n(既存の工程設定は削除されます。)"));
    EXPECT_EQ(second->Links.Count(), 0);
    EXPECT_FALSE(form.IsModified());
    CommandGuard().Clear();
    script->answers = {MsgAnswer::Yes};
    form.MICriticalPass->trigger();
    // The link is held by the later period and names the earlier task and its period 1.
    ASSERT_NE(second->Links.FindLink(prep->TaskNo, 1), nullptr);
    // With no days between them, the task starts on the day after the preparation ends.
    EXPECT_EQ(StrToIntSafe(second->EffStart), StrToIntSafe(first->End) + 1);
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
}

TEST_P(CoEditTest, AHistorySavedIntoASlotIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    const int row = RowOf(form, QStringLiteral("掘削"));
    // Reads the amount from the live task each time, because opening a history replaces the
    // schedule's values.
    const auto daily = [&] {
        return TaskKindData(form.Core().Mode, *form.Core().TaskOfRow(row)).DailyAmount;
    };
    // The entry of a daily amount asks whether period 1 takes the computed days; Yes lets it
    // through.
    script->answers = {MsgAnswer::Yes};
    form.CommitDataCell(kColDaily, row, QStringLiteral("25"));
    ASSERT_EQ(daily(), QStringLiteral("25"));
    // Slot 1 (the first row), with its remark; the offer to save first is declined.
    form.RunListDialog = [](QDialog &dialog) {
        auto &history = dynamic_cast<TFrmCoHisXCO &>(dialog);
        history.LstHistory->topLevelItem(0)->setSelected(true);
        // Has to be arranged before OkButtonClick: that call opens the dialog for the remark and
        // does not return until it is closed.
        WhenModalShown<TFrmCoBiko>([](TFrmCoBiko &biko) {
            biko.InpBiko->setText(QStringLiteral("初回"));
            biko.BtnOK->click();
        });
        history.OkButtonClick();
        return history.result();
    };
    script->shown.clear();
    script->answers = {MsgAnswer::No};
    form.MIHistorySaveClick();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown[0].text, QStringLiteral("データは更新されています。保存しますか？"));
    // The slots are counted from 1, so the first row of the list is History[1].
    EXPECT_EQ(form.Core().History[1]->Present, 1);
    EXPECT_EQ(form.Core().History[1]->Remarks, QStringLiteral("初回"));

    script->answers = {MsgAnswer::Yes};
    // The schedule moves on to another amount, so that opening the slot has something to bring
    // back.
    form.CommitDataCell(kColDaily, row, QStringLiteral("50"));
    ASSERT_EQ(daily(), QStringLiteral("50"));
    form.RunListDialog = [](QDialog &dialog) {
        auto &history = dynamic_cast<TFrmCoHisXCO &>(dialog);
        history.LstHistory->topLevelItem(0)->setSelected(true);
        history.OkButtonClick();
        return history.result();
    };
    // The schedule is modified, so opening a slot first offers to save it; No goes on without
    // saving.
    script->answers = {MsgAnswer::No, MsgAnswer::No};
    form.MIHistoryOpenClick();
    EXPECT_EQ(daily(), QStringLiteral("25"));
    // The opened history differs from what is stored as the schedule, so it still has to be saved.
    EXPECT_TRUE(form.IsModified());
    // An empty slot opens nothing: the schedule being edited stays.
    form.CommitDataCell(kColDaily, row, QStringLiteral("40"));
    form.RunListDialog = [](QDialog &dialog) {
        auto &history = dynamic_cast<TFrmCoHisXCO &>(dialog);
        // The second slot was not written in this test, so it holds no data.
        history.LstHistory->topLevelItem(1)->setSelected(true);
        history.OkButtonClick();
        return history.result();
    };
    script->shown.clear();
    script->answers = {MsgAnswer::No};
    form.MIHistoryOpenClick();
    // The 40 is still there, which proves that the slot is checked before the schedule is
    // replaced.
    EXPECT_EQ(daily(), QStringLiteral("40"));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("選択された履歴にはデータがありません。"));
    // Cancel in the offer to save opens no dialog.
    int shown = 0;
    // Counts the dialogs; the comma lets the one expression count and return the rejection.
    form.RunListDialog = [&](QDialog &) { return ++shown, int(QDialog::Rejected); };
    script->answers = {MsgAnswer::Cancel};
    form.MIHistoryOpenClick();
    EXPECT_EQ(shown, 0);
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, PeriodsAreAddedToEveryTaskAndTheLastOneDeleted)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.SetModified(false);
    TCoEditCore &core = form.Core();
    // The count is not the form's own but one of the application, so the test compares with the
    // value it finds and does not assume one.
    const int periods = SchedulePeriodCount();
    const int columns = core.Data->GetColCount();
    form.MIDtAddClick();
    EXPECT_EQ(SchedulePeriodCount(), periods + 1);
    // One period takes nine columns in the data sheet.
    EXPECT_EQ(core.Data->GetColCount(), columns + 9);
    EXPECT_TRUE(form.IsModified());
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    // Looked up without asking for the period to be provided, so it has to have been added to the
    // task by the command.
    EXPECT_NE(TaskKindData(core.Mode, *task).Periods->FindPeriod(periods + 1, false), nullptr);
    form.MIDtDelClick();
    // Deleting takes the last period away again, and the columns go back to where they were.
    EXPECT_EQ(SchedulePeriodCount(), periods);
    EXPECT_EQ(core.Data->GetColCount(), columns);
    // The refusal can be tested just when one period is left, which depends on the count found at
    // the start.
    if (periods == 1) {
        script->shown.clear();
        form.MIDtDelClick();
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text, QStringLiteral("期間の削除はできません"));
    }
    form.SetModified(false);
}

TEST_P(CoEditTest, TheAttributesDialogRefusesAMissingDateAndStoresIntoTheSchedule)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.RunListDialog = [this](QDialog &dialog) {
        auto &a = dynamic_cast<TFrmCoAtrb &>(dialog);
        // The dialog is confirmed once with the start date empty. It has to stay unaccepted and
        // name the missing date before the same dialog is filled in and confirmed again.
        a.EdtKoteiDateStt->clear();
        a.BtnOKClick();
        EXPECT_NE(a.result(), QDialog::Accepted);
        EXPECT_EQ(script->shown.empty() ? QString() : script->shown.back().text,
                  QStringLiteral("工程表開始日を入力してください。"));
        return ConfirmAttributes(a);
    };
    script->shown.clear();
    // Replies for questions that can follow a valid confirmation, such as the one about the days
    // of period 1.
    script->answers = {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No};
    ASSERT_TRUE(form.EditAttributes(QString()));
    TCoEditCore &core = form.Core();
    TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {QStringLiteral("鏡ブロック")});
    // The date typed as 2024/04/30 is stored without its separators.
    EXPECT_EQ(core.Doc.ReadString(mirror, QStringLiteral("工期至")), QStringLiteral("20240430"));
    EXPECT_EQ(core.Info.ContractDays, 30);
    EXPECT_EQ(form.LblCoKojiName->text(), QStringLiteral("市道改良工事"));
    // The header is refreshed along with the document, and its label goes on after the number of
    // days.
    EXPECT_TRUE(form.LblCoKokiJDay->text().startsWith(QStringLiteral("30 日")));
    // The name also reaches the first node of the tree and not just the document.
    EXPECT_EQ(core.Nodes().front()->Rec->TrNam, QStringLiteral("市道改良工事"));
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
}

// The attributes dialog asks once whether period 1 takes new preparation or clean-up days, and
// not at all when their days stayed as they were.
TEST_P(CoEditTest, TheAttributesDialogAsksAboutPeriodDaysOnlyWhenTheChainDaysChanged)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    TSlObj *prep = core.TaskOfRow(RowOf(form, QStringLiteral("準備工")));
    TSlObj *cleanup = core.TaskOfRow(RowOf(form, QStringLiteral("後片付け工")));
    // Returns the text of period 1, the one the dialog's question is about.
    const auto firstDays = [&](TSlObj *task) {
        return TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true)->Days;
    };
    const QString ask = QStringLiteral("期間１の日数も変更しますか？");
    // The rounds build on each other. The schedule opens with 5 and 3 days; the first changes the
    // 5 to 12, the second repeats the values and must not ask, and the third changes the 3 to 7
    // and is asked about once.
    const struct
    {
        const char *junbi, *atoka;
        int asked;
        const char *prepDays, *cleanupDays;
    } cases[] = {
        {"12", "3", 1, "12", "3"},
        {"12", "3", 0, "12", "3"},
        {"12", "7", 1, "12", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.junbi) + "/" + c.atoka);
        form.RunListDialog = [&](QDialog &dialog) {
            auto &a = dynamic_cast<TFrmCoAtrb &>(dialog);
            a.EdtJunbi->setText(QString::fromLatin1(c.junbi));
            a.EdtAtoka->setText(QString::fromLatin1(c.atoka));
            return ConfirmAttributes(a);
        };
        script->shown.clear();
        // More replies than a round should need, so that a question asked too often is counted
        // below and does not run out of replies.
        script->answers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes};
        ASSERT_TRUE(form.EditAttributes(QString()));
        // Counts this one question by its text, so other messages of the dialog do not disturb the
        // result.
        const auto asked = std::count_if(script->shown.begin(), script->shown.end(),
                                         [&](const auto &m) { return m.text == ask; });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(firstDays(prep), QString::fromLatin1(c.prepDays));
        EXPECT_EQ(firstDays(cleanup), QString::fromLatin1(c.cleanupDays));
    }
    form.SetModified(false);
}

TEST_P(CoEditTest, TheLinkDialogOfAPeriodLinksTheBarsMarkedBefore)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TSlObj *prep = core.TaskOfRow(RowOf(form, QStringLiteral("準備工")));
    TDtObj *period = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
    TDtObj *marked = TaskKindData(core.Mode, *prep).Periods->FindPeriod(1, true);
    // Cleared so that the one entry expected in the dialog can come from the marked bar alone.
    period->Links.Clear();
    // A mark on another task's bar offers that bar as a predecessor of the edited period.
    marked->Selection = 1;
    int shown = 0;
    form.RunListDialog = [&](QDialog &dialog) {
        ++shown;
        auto &link = dynamic_cast<TFrmCoLnkXCO &>(dialog);
        EXPECT_EQ(link.ALstDisp->count(), 1) << "the marked bar is a predecessor";
        link.BtnOKClick();
        return link.result();
    };
    form.SetModified(false);
    script->answers = {MsgAnswer::Yes};
    form.EditPeriodLink(task, period);
    EXPECT_EQ(shown, 1);
    // The link is kept on both ends. If the successor side were missing, the two periods would
    // disagree about their order.
    EXPECT_NE(period->Links.FindLink(prep->TaskNo, 1), nullptr);
    EXPECT_NE(marked->Successors.FindLink(task->TaskNo, 1), nullptr) << "mirrored";
    EXPECT_TRUE(form.IsModified());
    // A refused or cancelled dialog clears the edited bar's mark.
    period->Selection = 2;
    form.RunListDialog = [](QDialog &) { return int(QDialog::Rejected); };
    form.EditPeriodLink(task, period);
    EXPECT_EQ(period->Selection, 0);
    form.SetModified(false);
}

TEST_P(CoEditTest, CorrectionDaysOfAMarkedPeriodBecomeItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    TCoEditCore &core = form.Core();
    core.Restdays.Clear();
    // The schedule's list is cut down to one entry, so a copy in the period can be recognised by
    // its count and its rate.
    core.Restdays.AddItem(QStringLiteral("夜間"), QStringLiteral("0.2"), QString(), true);
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TDtObj *period = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
    period->Days = QStringLiteral("4");
    // The command works on marked periods; without this mark it would show its warning and open
    // nothing.
    period->Selection = 1;
    // The starting point of the test: the period follows the schedule's settings and has none of
    // its own.
    ASSERT_EQ(period->AllSettings, 1);
    form.SetModified(false);
    form.RunListDialog = [](QDialog &dialog) {
        auto &h = dynamic_cast<TFrmHoseiSlctXCO &>(dialog);
        // While the period follows the schedule, its list is shown but cannot be changed.
        EXPECT_EQ(h.ChkDefZFlg->checkState(), Qt::Checked);
        EXPECT_FALSE(h.LV_Restday->isEnabled());
        // Clearing the box frees the list, which starts from the schedule's single entry.
        h.ChkDefZFlg->click();
        EXPECT_EQ(h.ChkDefZFlg->checkState(), Qt::Unchecked);
        EXPECT_TRUE(h.LV_Restday->isEnabled());
        EXPECT_EQ(h.LV_Restday->topLevelItemCount(), 1);
        h.BtnOKClick();
        return h.result();
    };
    form.MIHoseiSetClick();
    // The period now stands on its own, holding a copy of the entry with its rate of 0.2.
    EXPECT_EQ(period->AllSettings, 0);
    ASSERT_EQ(period->Restdays.Count(), 1);
    EXPECT_EQ(period->Restdays[0]->Rate, QStringLiteral("0.2"));
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
}

TEST_P(CoEditTest, TheCommandStatesFollowTheSheetTheMarksAndThePeriodCount)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    // The states below rest on there being one period, since the last one cannot be deleted.
    ASSERT_EQ(SchedulePeriodCount(), 1);
    TDesignGrid *grid = form.DesignBook->WorkGrid();
    grid->setFocus();
    // The command states look at the focused grid, so the focus has to have arrived before they
    // are worked out.
    ASSERT_TRUE(WaitUntil([&] { return grid->hasFocus(); }));
    form.SetMenus();
    EXPECT_TRUE(form.MIDtAdd->isEnabled());
    EXPECT_FALSE(form.MIDtDel->isEnabled()) << "the only period";
    EXPECT_FALSE(form.MIDtEdt->isEnabled()) << "the data sheet";
    // The tool bar button has to agree with its menu item.
    EXPECT_EQ(form.TBDtAdd->isEnabled(), form.MIDtAdd->isEnabled());
    EXPECT_EQ(form.MIClose->text(), QStringLiteral("閉じる(&C)"));
    EXPECT_TRUE(form.MICriticalPass->isEnabled());

    // On the chart: no adding or deleting; adjusting once one run of bars is marked.
    TCoEditCore &core = form.Core();
    form.DesignBook->SetSheetIndex(1);
    grid->setFocus();
    // The states are not followed by themselves here: after each change of sheet or marks they are
    // worked out again by this call.
    form.SetMenus();
    EXPECT_FALSE(form.MIDtAdd->isEnabled());
    EXPECT_FALSE(form.MIDtDel->isEnabled());
    EXPECT_FALSE(form.MIDtEdt->isEnabled());
    EXPECT_TRUE(form.MIHoseiSet->isEnabled()) << "the marked periods are chosen on the chart";
    EXPECT_FALSE(form.MICriticalPass->isEnabled());
    TDtObj *period = TaskKindData(core.Mode, *core.TaskOfRow(RowOf(form, QStringLiteral("掘削"))))
                         .Periods->FindPeriod(1, true);
    // Gives the period some days and marks it, which makes one run of marked bars to adjust.
    period->Days = QStringLiteral("4");
    period->Selection = 1;
    form.SetMenus();
    EXPECT_TRUE(form.MIDtEdt->isEnabled());
    EXPECT_TRUE(form.TBDtEdt->isEnabled());
    form.DesignBook->SetSheetIndex(0);

    // 工事詳細情報 hides the details under the name and brings them back.
    form.MIKojiInfo->trigger();
    EXPECT_FALSE(form.MIKojiInfo->isChecked());
    EXPECT_FALSE(form.LblCoJigo->isVisible());
    EXPECT_FALSE(form.LblCoResult->isVisible());
    EXPECT_TRUE(form.LblCoKojiName->isVisible());
    form.MIKojiInfo->trigger();
    EXPECT_TRUE(form.LblCoJigo->isVisible());
    form.SetModified(false);
}

TEST_P(CoEditTest, ExcelOutputWritesTheScheduleBookAndTheImportReadsItBack)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    // The installation offers the import.
    QFile ini(folder.filePath(QStringLiteral("ZQMAIN.ini")));
    // Appended, because the file already holds the days of the preparation and clean-up tasks. The
    // switch has to be there before the window is built.
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("[設定]\n工程表読込=1\n").toUtf8());
    ini.close();
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    const QString file = folder.filePath(QStringLiteral("工程表.xlsx"));
    QStringList titles;
    // Stands in for the file dialog: it notes the title and gives the same file for both outputs
    // and for the import.
    form.FileChooser = [&](QFileDialog &dialog) {
        titles << dialog.windowTitle();
        return file;
    };
    QString opened;
    // Keeps the finished book from being opened in another program and notes that it would have
    // been.
    form.OpenWrittenBook = [&](const QString &written) { opened = written; };
    TSlObj *task = form.Core().TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TDtObj *first = TaskKindData(form.Core().Mode, *task).Periods->FindPeriod(1, true);
    // Copied before the output, as these are the values the import has to bring back.
    const QString days = first->Days;
    const QString quantity = TaskKindData(form.Core().Mode, *task).Quantity;
    form.MIExcelSimple->trigger();
    EXPECT_EQ(opened, file);
    // Written second and over the simple version, so the import further down reads the full book.
    form.MIExcel->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(titles, QStringList({QStringLiteral("工程表(Excel出力) - (簡易版)"),
                                   QStringLiteral("工程表(Excel出力)")}));
    EXPECT_TRUE(script->shown.empty());

    // Spoils both values in the schedule; if the import did nothing, the comparison below would
    // fail.
    first->Days = QStringLiteral("99");
    TaskKindData(form.Core().Mode, *task).Quantity = QStringLiteral("1");
    form.SetModified(false);
    form.MIScheduleImport->trigger();
    // Compared as numbers, since a value can come back from the book written differently, such as
    // 4 and 4.00.
    EXPECT_EQ(StrToFloatSafe(first->Days), StrToFloatSafe(days));
    EXPECT_EQ(StrToFloatSafe(TaskKindData(form.Core().Mode, *task).Quantity),
              StrToFloatSafe(quantity));
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(titles.last(), QStringLiteral("工程表(Excel読み込み)"));

    // A file that is no workbook: the message, and the schedule still counts as changed.
    QFile junk(folder.filePath(QStringLiteral("junk.xlsx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no book");
    junk.close();
    // From here on the chooser gives the file that holds no workbook.
    form.FileChooser = [&](QFileDialog &) { return junk.fileName(); };
    form.SetModified(false);
    form.MIScheduleImport->trigger();
    // The outputs and the good import showed nothing, so the error is the first message.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("[%1] 読み込めません").arg(QDir::toNativeSeparators(junk.fileName())));
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
    form.close();
}

TEST_P(CoEditTest, WithoutPlanDatabasesThePlanCommandsSaySo)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.SetModified(false);
    EXPECT_FALSE(form.PlanRegistration) << "no standard database to make the own one from";
    EXPECT_FALSE(form.MIRegist->isVisible());
    // Both commands are called through pointers to members of the base class and have to refuse in
    // the same words.
    for (auto command : {&TFrmCoEditModl::MIPlanSaveClick, &TFrmCoEditModl::MIPlanAssistClick}) {
        script->shown.clear();
        (form.*command)();
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].caption, QStringLiteral("エラー"));
        EXPECT_EQ(script->shown[0].text,
                  QStringLiteral(
                      "工程表アシストデータベース(工程表アシスト.mdb)ファイルが見つかりません。"));
    }
    // The refusal must not leave an empty database behind, which a later call would take for a
    // real one.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("工程表アシスト.mdb"))));
    form.close();
}

TEST_P(CoEditTest, ARegisteredPlanIsLaidOverTheScheduleAgain)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    // The standard database has to be there before the window opens, as the own one is made from
    // it at that time.
    MakePlanDatabase(folder.filePath(QStringLiteral("工程表標準工事.mdb")));
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    const QString assist = folder.filePath(QStringLiteral("工程表アシスト.mdb"));
    ASSERT_TRUE(QFile::exists(assist)) << "made from the standard database";
    EXPECT_TRUE(form.MIRegist->isVisible());
    TCoEditCore &core = form.Core();
    TXMLNode *mirror = core.Doc.ForceNode(core.Doc.ForceRoot(), {QStringLiteral("鏡ブロック")});
    core.Doc.WriteString(mirror, QStringLiteral("20240401"), QStringLiteral("工期自"));
    // The registration dialog takes its dates and its work class from the header block, so they
    // are filled in first.
    core.Doc.WriteString(mirror, QStringLiteral("20240930"), QStringLiteral("工期至"));
    core.Doc.WriteString(core.Doc.ForceNode(mirror, {QStringLiteral("対象工事区分")}),
                         QStringLiteral("道路改良"), QStringLiteral("名称"));
    TSlObj *prep = core.TaskOfRow(RowOf(form, QStringLiteral("準備工")));
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TDtObj *first = TaskKindData(core.Mode, *prep).Periods->FindPeriod(1, true);
    TDtObj *second = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, true);
    first->Days = second->Days = QStringLiteral("4");
    // Just the later period's side of the link is written by hand; SyncLinks has to run before the
    // schedule is recalculated.
    second->Links.AddLink(prep->TaskNo, 1);
    second->LinkDay = 2;
    SyncLinks(core.Mode, core.Tasks, nullptr);
    form.RecalcSchedule(0);
    form.SetModified(false);

    // A date that is no date is refused before anything is stored.
    form.RunListDialog = [](QDialog &dialog) {
        auto &d = dynamic_cast<TFrmCoPlnDb &>(dialog);
        // The month 13 and the day 45 do not exist, so the end date is refused.
        d.EdtKokiDateEnd->setText(QStringLiteral("2024/13/45"));
        d.BtnOKClick();
        return d.result();
    };
    script->shown.clear();
    form.MIPlanSaveClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("工期(至)を正しく入力してください。"));
    // The list of files to compact is still empty, which shows that the refused registration wrote
    // nothing.
    EXPECT_EQ(form.CompactFiles.Count(), 0);
    // Registered twice: the second time over the first, after the question.
    form.RunListDialog = [](QDialog &dialog) {
        auto &d = dynamic_cast<TFrmCoPlnDb &>(dialog);
        // The dialog shows the stored 20240401 with separators.
        EXPECT_EQ(d.EdtKokiDateStt->text(), QStringLiteral("2024/04/01"));
        EXPECT_EQ(d.CmbKubnTAb->currentText(), QStringLiteral("道路改良"));
        d.BtnOKClick();
        return d.result();
    };
    form.MIPlanSaveClick();
    script->shown.clear();
    // The plan of the same construction is there already, so the second registration asks; Yes
    // replaces it.
    script->answers = {MsgAnswer::Yes};
    form.MIPlanSaveClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.startsWith(
        QStringLiteral("同じ工事情報の工程表データが既に登録されています")));
    // Registered twice, but the file is listed once.
    EXPECT_EQ(form.CompactFiles.Count(), 1);
    TtPDList rows;
    // Reads the rows of plan 1 straight from the file, without the window.
    ReadPlanRows(assist, 1, rows);
    const TtPDItem *linked = nullptr;
    for (int i = 0; i < rows.Count(); ++i)
        if (rows[i]->cMyNameM == u"掘削")
            linked = rows[i];
    ASSERT_NE(linked, nullptr);
    // The row keeps the predecessor by its name, its period 1 and the distance of 2 days, not by a
    // task number that holds for this schedule alone.
    EXPECT_EQ(std::tuple(linked->cLnkNameM, linked->dLnkDtNo, linked->dPDay),
              std::tuple(QStringLiteral("準備工"), 1, 2));
    EXPECT_FALSE(form.IsModified()) << "registering changes nothing in the schedule";

    // The links gone, the own plan puts them back.
    second->Links.Clear();
    SyncLinks(core.Mode, core.Tasks, nullptr);
    int dialogs = 0;
    form.RunListDialog = [&](QDialog &dialog) {
        // The command opens two dialogs in turn through the one hook. The cast gives null for the
        // second, which then goes on to the list of plans.
        if (auto *question = dynamic_cast<TFrmCoPlnAstDlg *>(&dialog)) {
            ++dialogs;
            question->rdoMDBDokuji->setChecked(true);
            return kModalYes;
        }
        auto &d = dynamic_cast<TFrmCoPlnAst &>(dialog);
        ++dialogs;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("工程表アシスト"));
        EXPECT_TRUE(d.BtnDel->isVisibleTo(&d));
        // Nothing is selected yet, so there is nothing to take over; selecting the plan enables
        // the button.
        EXPECT_FALSE(d.BtnOK->isEnabled());
        // One entry after two registrations, so the second replaced the first.
        EXPECT_EQ(d.LstPlanDb->topLevelItemCount(), 1);
        d.LstPlanDb->topLevelItem(0)->setSelected(true);
        EXPECT_TRUE(d.BtnOK->isEnabled());
        d.BtnOKClick();
        return d.result();
    };
    form.MIPlanAssistClick();
    EXPECT_EQ(dialogs, 2);
    EXPECT_NE(second->Links.FindLink(prep->TaskNo, 1), nullptr);
    EXPECT_EQ(second->LinkDay, 2);
    // The distance of 2 is added to the predecessor's end: if it ended on day 5, the task would
    // start on day 7.
    EXPECT_EQ(StrToIntSafe(second->Start), StrToIntSafe(first->End) + 2);
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
    form.close();
    // Closing works through the list of files to compact and leaves it empty.
    EXPECT_EQ(form.CompactFiles.Count(), 0);
}

TEST_P(CoEditTest, TheCaseAssistTakesTheLinksOfTheSimilarCases)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.SetModified(false);
    script->shown.clear();
    // The database of cases is not there yet, so the command refuses; the file is made further
    // down.
    form.MIPlanAssistAIClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral(
                  "工程表アシスト(AI)データベース(工程事例データ.mdb)ファイルが見つかりません。"));

    TCoEditCore &core = form.Core();
    TXMLNode *mirror = core.Doc.ForceNode(core.Doc.ForceRoot(), {QStringLiteral("鏡ブロック")});
    // The construction is described in the same terms as the case stored below, which makes the
    // case a similar one.
    core.Doc.WriteString(mirror, QStringLiteral("道路"), QStringLiteral("事業区分"));
    core.Doc.WriteString(mirror, QStringLiteral("改良"), QStringLiteral("工事区分"));
    core.Doc.WriteString(core.Doc.ForceNode(mirror, {QStringLiteral("対象工事区分")}),
                         QStringLiteral("道路改良"), QStringLiteral("名称"));
    TSlObj *prep = core.TaskOfRow(RowOf(form, QStringLiteral("準備工")));
    TSlObj *task = core.TaskOfRow(RowOf(form, QStringLiteral("掘削")));
    TSlObj *cleanup = core.TaskOfRow(RowOf(form, QStringLiteral("後片付け工")));
    // The names are taken from the schedule itself, so the case's rows match these tasks exactly.
    const TtTRItem own = TaskPathOf(core, *task), before = TaskPathOf(core, *prep);
    const QString file = folder.filePath(QStringLiteral("工程事例データ.mdb"));
    MakeCaseDatabase(file);
    {
        // The connection lives in this block alone and is closed before the command opens the same
        // file.
        TFileConnection fill(file, false);
        fill.Db().Run(QStringLiteral("INSERT INTO tCaseList (dNo, cSYMD, cSbkCd, cJigoKubn, "
                                     "cKojiKubn, cTAbKubn, dKojiKingaku) VALUES (1, '20230401', "
                                     "'83', '道路', '改良', '道路改良', 25000000)"));
        // One row of the case: this task follows the preparation, with a distance of 3 days. The
        // eight names are put in by a single arg call, so a percent sign in one name is not taken
        // for a place of the next.
        fill.Db().Run(QStringLiteral("INSERT INTO tCaseData (dNo, dSeq, dMySeq, cMyNameJ, "
                                     "cMyNameK, cMyNameL, cMyNameM, cLnkNameJ, cLnkNameK, "
                                     "cLnkNameL, cLnkNameM, dPTop, dPKbm, dPDay) VALUES (1, 1, 0, "
                                     "'%1', '%2', '%3', '%4', '%5', '%6', '%7', '%8', 0, 1, 3)")
                          .arg(own.NameJ, own.NameK, own.NameL, own.NameM, before.NameJ,
                               before.NameK, before.NameL, before.NameM));
    }
    int shown = 0;
    form.RunListDialog = [&](QDialog &dialog) {
        ++shown;
        return int(QDialog::Rejected);
    };
    // The question comes first: when it is declined, the dialog must not appear.
    script->answers = {MsgAnswer::No};
    form.MIPlanAssistAIClick();
    EXPECT_EQ(shown, 0) << "declined before the cases are read";
    form.RunListDialog = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TFrmCoPlnAstAITypB &>(dialog);
        ++shown;
        // One case in all; it is counted in one region and one class of cost, and a region without
        // cases stays blank instead of showing 0.
        EXPECT_EQ(d.EdtDataTotal->text(), QStringLiteral("1"));
        EXPECT_EQ(d.EdtTisei[2]->text(), QStringLiteral("1")) << "関東";
        EXPECT_EQ(d.EdtTisei[0]->text(), QString());
        // The case's cost of 25,000,000 yen lies above the class limit of 10,000,000.
        EXPECT_EQ(d.EdtKoji[1]->text(), QStringLiteral("1")) << "1,000 万円以上";
        EXPECT_TRUE(d.BtnOK->isEnabled());
        d.BtnOKClick();
        return d.result();
    };
    script->shown.clear();
    script->answers = {MsgAnswer::Yes};
    form.MIPlanAssistAIClick();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(
        script->shown[0].text,
        QStringLiteral("工程表アシスト(AI)を行いますか？\r\n(既存の工程設定は削除されます。)"));
    TDtObj *second = TaskKindData(core.Mode, *task).Periods->FindPeriod(1, false);
    TDtObj *last = TaskKindData(core.Mode, *cleanup).Periods->FindPeriod(1, false);
    ASSERT_NE(second->Links.FindLink(prep->TaskNo, 1), nullptr);
    // The 1 and the 3 match dPKbm and dPDay of the stored row.
    EXPECT_EQ(std::pair(second->LinkPoint, second->LinkDay), std::pair(1, 3));
    // The case says nothing about the clean-up, yet it is linked behind the task.
    EXPECT_NE(last->Links.FindLink(task->TaskNo, 1), nullptr) << "the clearing-up comes last";
    EXPECT_TRUE(form.IsModified());
    form.SetModified(false);
    form.close();
}

// The amount transfers are offered only while the focused data grid shows the data sheet beside
// the 細別毎 tree; the provisional import and the mail submission stay hidden whatever the
// installation switches say.
TEST_P(CoEditTest, TheTransferItemsFollowTheFocusedDataSheetAndTheActionlessItemsStayHidden)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    {
        QFile ini(folder.filePath(QStringLiteral("ZQMAIN.ini")));
        // Both switches are turned on in the ini file before the window is built, so that the
        // hidden items below are hidden in spite of them.
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[設定]\n暫定版読込=1\nメール提出機能=1\n").toUtf8());
    }
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form));
    form.show();
    ASSERT_TRUE(ActivateWindow(form));
    // Works out the states anew and tells whether the transfers can be used. The three items of
    // the menu and their three twins in the popup menu have to agree, so the count must be 0 or 6.
    const auto offered = [&] {
        form.SetMenus();
        const std::vector<QAction *> items = {form.MIOptDruvoTenki, form.MICPDTenki,
                                              form.MIGSTenki,       form.PMOptDruvoTenki,
                                              form.PMCPDTenki,      form.PMGSTenki};
        int shown = 0;
        for (QAction *a : items)
            shown += a->isVisible() && a->isEnabled() ? 1 : 0;
        EXPECT_TRUE(shown == 0 || shown == int(items.size())) << shown;
        return shown > 0;
    };
    TDesignGrid *data = form.DesignBook->WorkGrid();
    data->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return data->hasFocus(); }));
    EXPECT_TRUE(offered());
    form.SetModified(false); // a new schedule opens modified
    script->shown.clear();
    script->answers = {MsgAnswer::No};
    CommandGuard().Clear();
    // The popup's twin is triggered, which shows that it leads to the same question as the menu.
    form.PMGSTenki->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("概算工事費算出表の金額を転記します。\r\nよろしいですか？"));
    EXPECT_FALSE(form.IsModified()) << "No changes nothing";

    // The data sheet is still shown, so the focus alone makes the difference here.
    form.DesignTreeLvM->WorkGrid()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return form.DesignTreeLvM->WorkGrid()->hasFocus(); }));
    EXPECT_FALSE(offered()) << "the tree has the focus";
    // Now the focus is right and the sheet is wrong; both conditions have to hold.
    form.DesignBook->SetSheetIndex(1);
    data->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return data->hasFocus(); }));
    EXPECT_FALSE(offered()) << "the chart";
    // Back on the data sheet the transfers return, so the refusals above were no lasting state.
    form.DesignBook->SetSheetIndex(0);
    data->setFocus();
    EXPECT_TRUE(offered());

    for (QAction *a : {form.MIProvisional, form.MIMail}) {
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    // Even enabled they run nothing.
    script->shown.clear();
    for (QAction *a : {form.MIProvisional, form.MIMail}) {
        // A disabled action ignores trigger, so it is enabled first; otherwise the silence would
        // prove nothing about the command behind it.
        a->setEnabled(true);
        a->trigger();
    }
    EXPECT_TRUE(script->shown.empty());
    form.SetModified(false);
    form.close();
}

// A new schedule asks for its attributes before it opens: Cancel opens nothing, OK opens it
// with what was typed and modified. Once saved it opens without the question.
TEST_P(CoEditTest, ANewScheduleAsksForItsAttributesFirst)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    {
        TFrmCoEditOPT form(db);
        // The hook is set by the test and not by Open, so that Cancel can be given and
        // attributesShown stays at 0.
        form.RunListDialog = [](QDialog &dialog) {
            EXPECT_NE(dynamic_cast<TFrmCoAtrb *>(&dialog), nullptr);
            return int(QDialog::Rejected);
        };
        // A cancelled dialog makes the setup report failure, and nothing is stored: the next form
        // still gets the question.
        EXPECT_FALSE(form.SetupSchedule(disp));
    }
    TFrmCoEditOPT form(db);
    form.RunListDialog = [](QDialog &dialog) {
        return ConfirmAttributes(dynamic_cast<TFrmCoAtrb &>(dialog));
    };
    // On failure the last message shown is printed, which usually names the reason.
    ASSERT_TRUE(form.SetupSchedule(disp)) << LastShown().toStdString();
    EXPECT_EQ(form.LblCoKojiName->text(), QStringLiteral("市道改良工事"));
    // The dates typed in the dialog are already worked into the schedule when it opens.
    EXPECT_EQ(form.Core().Info.ContractDays, 30);
    EXPECT_TRUE(form.IsModified());
    // Saving has to be possible at once, since a new schedule is modified without any edit.
    EXPECT_TRUE(form.MISave->isEnabled());
    form.SaveSchedule();
    EXPECT_FALSE(form.IsModified());

    TFrmCoEditOPT again(db);
    EXPECT_TRUE(Open(again));
    // Open would have counted the dialog; 0 means that the saved schedule was found.
    EXPECT_EQ(attributesShown, 0);
    EXPECT_EQ(again.LblCoKojiName->text(), QStringLiteral("市道改良工事"));
}

// A new schedule is not stored until it is saved: it still shows as modified once its window
// is on screen, so closing it offers to save and No leaves the design without a schedule.
TEST_P(CoEditTest, ANewScheduleOnScreenOffersToSaveWhenClosed)
{
    ASSERT_NO_FATAL_FAILURE(WorkClasses());
    {
        TFrmCoEditOPT form(db);
        form.RunListDialog = [](QDialog &dialog) {
            return ConfirmAttributes(dynamic_cast<TFrmCoAtrb &>(dialog));
        };
        ASSERT_TRUE(form.SetupSchedule(disp)) << LastShown().toStdString();
        form.RunListDialog = nullptr;
        // The window is really shown here, because the point is that the modified mark survives
        // the first display and activation.
        form.show();
        ASSERT_TRUE(ActivateWindow(form));
        EXPECT_TRUE(form.IsModified());
        EXPECT_TRUE(form.MISave->isEnabled());
        // Drops earlier messages, so that the single one expected comes from closing.
        script->shown.clear();
        script->answers = {MsgAnswer::No};
        form.close();
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text,
                  QStringLiteral("データは更新されています。保存しますか？"));
    }
    TFrmCoEditOPT again(db);
    EXPECT_TRUE(Open(again));
    // The first form used a hook of its own, so this one count comes from Open and proves that the
    // question was asked again.
    EXPECT_EQ(attributesShown, 1) << "declined, so still a new schedule";
}

// Parameterised tests run only once their suite is instantiated, which this line does for the
// databases they are tested on.
ZQ_DB_TEST_SUITE(CoEditTest);

} // namespace zqtest
