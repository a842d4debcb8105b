// The schedule window's assist commands: 工程表登録 into the user's plan database, 工程表アシスト
// from the standard or the own plans, 工程表アシスト(AI) from the case database, the assist
// database made at start and the databases written while the window was open compacted when it
// closes.
#include "schedule/ui/FrmCoEditModl.h"

#include "controls/ui/FrmWait.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/db/LibMDB.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/ui/FrmCoPlnAst.h"
#include "schedule/ui/FrmCoPlnAstAI.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"
#include "schedule/ui/FrmCoPlnDb.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>

namespace zq {

namespace {

// Names only the file, without its folder, in the message.
void ShowMissing(const QString &what, const QString &file)
{
    Messages().Show(
        MsgKind::Error, MsgCaption(MsgKind::Error),
        QStringLiteral("%1(%2)ファイルが見つかりません。").arg(what, QFileInfo(file).fileName()),
        MsgButtons::Ok, MsgAnswer::Ok);
}

const QString kAssistName = QStringLiteral("工程表アシストデータベース");

} // namespace

// Actions are inserted before the critical-path entry one after another, so the edit menu ends up
// with a separator, the plan assist, the AI assist and then the critical path.
void TFrmCoEditModl::CreateAssistCommands()
{
    // Drops the handlers already connected to this window, so that one click does not run two
    // actions.
    disconnect(MIRegist, &QAction::triggered, this, nullptr);
    BindCommand({MIRegist}, [this] { MIPlanSaveClick(); });
    MIPlanAssist = NewAction("MIPlanAssist", QStringLiteral("工程表アシスト"), "database-find");
    PMPlanAssist = NewAction("PMPlanAssist", QStringLiteral("工程表アシスト"), "database-find");
    MIEdit->insertAction(MICriticalPass, MIPlanAssist);
    MIEdit->insertSeparator(MIPlanAssist);
    PopupMenu->insertAction(PMCriticalPass, PMPlanAssist);
    BindCommand({MIPlanAssist, PMPlanAssist}, [this] { MIPlanAssistClick(); });
    MIPlanAssistAI =
        NewAction("MIPlanAssistAI", QStringLiteral("工程表アシスト(AI)"), "simulation");
    PMPlanAssistAI =
        NewAction("PMPlanAssistAI", QStringLiteral("工程表アシスト(AI)"), "simulation");
    MIEdit->insertAction(MICriticalPass, MIPlanAssistAI);
    PopupMenu->insertAction(PMCriticalPass, PMPlanAssistAI);
    BindCommand({MIPlanAssistAI, PMPlanAssistAI}, [this] { MIPlanAssistAIClick(); });
}

// Sets the paths that the click handlers below test and open, so it has to run before them. The
// databases are looked for beside the program file.
void TFrmCoEditModl::PrepareAssistPaths()
{
    const QDir folder = QFileInfo(ProgramFilePath()).absoluteDir();
    PlanStandardPath = folder.filePath(QStringLiteral("工程表標準工事.mdb"));
    PlanAssistPath = folder.filePath(QStringLiteral("工程表アシスト.mdb"));
    try {
        // Both a false result and an error switch registration off, which hides the menu entry
        // below. Nothing here switches it on, so the flag keeps an earlier false.
        if (!PrepareAssistDatabase(PlanStandardPath, PlanAssistPath))
            PlanRegistration = false;
    } catch (const EZQError &e) {
        PlanRegistration = false;
        ShowError(e.Message());
    }
    MIRegist->setVisible(PlanRegistration);
    CaseDataPath = folder.filePath(QStringLiteral("工程事例データ.mdb"));
    // The installation may give the case database's password; the SQLite file needs none.
    QString password = QStringLiteral("Xorbent5317");
    if (const QString ini = GetIniFileName(GetSystemID()); QFileInfo::exists(ini))
        password = TIniFile(ini).ReadString(QStringLiteral("設定"),
                                            QStringLiteral("工程事例パスワード"), password);
    CaseDataConnect = QStringLiteral(";pwd=") + password;
}

// Opens the registration dialog on the user's plan database, after checking that the file is
// there.
void TFrmCoEditModl::MIPlanSaveClick()
{
    if (!QFileInfo::exists(PlanAssistPath)) {
        ShowMissing(kAssistName, PlanAssistPath);
        return;
    }
    TFrmCoPlnDb dialog(this);
    dialog.Setup(Core().Mode, Core(), PlanAssistPath, WorkClasses);
    if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted)
        return;
    // Only an accepted dialog puts the database on the list that CompactAssistDatabases works
    // through at closing.
    CompactFiles.Remember(PlanAssistPath, QString());
}

// Asks first which plans to use, then lets the user choose one, and repairs and recalculates the
// schedule only after acceptance. Cancelling either dialog returns before any of the update steps
// here.
void TFrmCoEditModl::MIPlanAssistClick()
{
    if (!QFileInfo::exists(PlanAssistPath)) {
        ShowMissing(kAssistName, PlanAssistPath);
        return;
    }
    // The standard plans are optional: their absence is passed to the question dialog instead of
    // ending the command.
    const bool standardExists = QFileInfo::exists(PlanStandardPath);
    bool standard = false;
    {
        // The inner block destroys the question dialog before the plan dialog is built, so its
        // choice is copied out into standard.
        TFrmCoPlnAstDlg question(this);
        question.Setup(
            standardExists,
            QStringLiteral("工程表アシストを行いますか？\r\n(既存の工程設定は削除されます。)"), 33);
        if (RunModal(question, [&] { return question.Execute(this); }) != kModalYes)
            return;
        // Checks the file as well as the button, so a checked button cannot select a database that
        // was not found.
        standard = standardExists && question.rdoMDBHyojun->isChecked();
    }
    TCoEditCore &core = Core();
    TFrmCoPlnAst dialog(this);
    if (standard)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral("(標準工事)"));
    // The second argument is true only for the user's own plans, and then only while registration
    // is available.
    dialog.Setup(core, !standard && PlanRegistration, standard ? PlanStandardPath : PlanAssistPath);
    if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted)
        return;
    BeginUpdate(false);
    // Balances BeginUpdate on every way out of the function, including an exception from the steps
    // below.
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    // Cycles are removed before the links are synchronised and the dates recalculated, so both
    // later steps work on links without loops.
    RemoveLinkCycles(core.Mode, core.Tasks);
    SyncLinks(core.Mode, core.Tasks, nullptr);
    RecalcSchedule(0);
    SetModified(true);
}

// Follows the same course as MIPlanAssistClick with the case database, but goes straight to the
// recalculation without the two link steps.
void TFrmCoEditModl::MIPlanAssistAIClick()
{
    if (!QFileInfo::exists(CaseDataPath)) {
        ShowMissing(QStringLiteral("工程表アシスト(AI)データベース"), CaseDataPath);
        return;
    }
    if (Messages().Show(
            MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
            QStringLiteral("工程表アシスト(AI)を行いますか？\r\n(既存の工程設定は削除されます。)"),
            MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    TCoEditCore &core = Core();
    TFrmCoPlnAstAITypB dialog(this);
    dialog.Setup(core, false, CaseDataPath, CaseDataConnect);
    if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted)
        return;
    BeginUpdate(false);
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    RecalcSchedule(0);
    SetModified(true);
}

// Returns before any window appears when no database was remembered. Otherwise the busy state and
// the wait window last until the function ends, as both are local objects.
void TFrmCoEditModl::CompactAssistDatabases()
{
    if (CompactFiles.Count() == 0)
        return;
    TBusyScope busy(this);
    TFrmWait wait(this);
    wait.setWindowTitle(QStringLiteral("工程表アシストデータの最適化"));
    wait.LabelPleaseWait()->setText(
        QStringLiteral("データベースを最適化しています。\r\nしばらくお待ちください。"));
    wait.ShowWait(this);
    // Opening the engine lies inside the try as well, so a failure there is reported in the same
    // way as one during compaction.
    try {
        TDbMDB mdb;
        mdb.OpenEngine();
        CompactFiles.CompactAll(mdb);
    } catch (const EZQError &e) {
        // The window closes all the same.
        ShowError(e.Message());
    }
    // The list is emptied after a failure too, so a second call does not try the same files again.
    CompactFiles.Clear();
}

} // namespace zq
