// The main window's revision commands: シミュレーション, 更新 (設計書変更 in a cost-linked
// design) and 完成数量計算書作成. Each asks to save a modified design first, runs its dialog
// and, after a successful run, reloads the tree and offers to save the result as another design.
#include "database/DesignClass.h"
#include "formula/CalcOrder.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SharedTexts.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/ui/FrmMain.h"

#include <QAction>
#include <QCoreApplication>

namespace zq {

namespace {

// The attribute record has to be read before HasSekoChiku can look at it, and the && stops there
// when the read fails, so a work without a readable record counts as having no 施工地区. The answer is
// kept in a local so that the table can be closed before returning.
bool WorkHasSekoChiku(TDbZQ &db)
{
    TTblATW atw(&db);
    atw.DeclareWork(db.WorkId());
    atw.Open();
    const bool has = ReadAttributeRecord(atw) && HasSekoChiku(&atw);
    atw.Close();
    return has;
}

} // namespace

void TFrmMain::ConnectRevisionCommands(QStringList &own)
{
    // own is captured by reference but used only while this method runs; the inner slots copy this
    // and the handler, so they stay valid for later clicks. The name must be a key of m_actions,
    // since it is what finds the action to connect.
    const auto on = [this, &own](const char *name, void (TFrmMain::*handler)()) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
        own << QString::fromLatin1(name);
    };
    on("MISimulation", &TFrmMain::MISimulationClick);
    on("MIUpdate", &TFrmMain::MIUpdateClick);
    on("MIUpdInit", &TFrmMain::MIUpdInitClick);
    on("MITanImp", &TFrmMain::MITanImpClick);
    on("MISekSupJLstDPut", &TFrmMain::MISekSupJLstDPutClick);
}

void TFrmMain::MIDiffListClick()
{
    TVstNode *node = m_tree->GetFirstSelected();
    if (!node)
        return;
    if (!DiffLogDialog) {
        NotReady(QStringLiteral("MIDiffList"));
        return;
    }
    const TTrObj *record = Disp().Record(node);
    // Level -1 is the design itself and is passed on as nullptr, for the whole tree. A node of
    // level 2, say, is passed as it is and named in the question by its text.
    const bool whole = record && record->TrLvl == -1;
    const QString question =
        whole ? ExpandDesignWord(
                    QStringLiteral("$$データの更新差分リストを作成します。\r\nよろしいですか？"))
              : QStringLiteral("%1以下のツリーの更新差分リストを作成します。\r\nよろしいですか？")
                    .arg(node->Text());
    if (AskYesNo(question, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    DiffLogDialog(Disp(), whole ? nullptr : node, this);
}

void TFrmMain::MISekSupJLstDPutClick()
{
    // Tested first, so that a command that cannot run neither resets the edit state nor transfers
    // quantities.
    if (!CaseRegistration) {
        NotReady(QStringLiteral("MISekSupJLstDPut"));
        return;
    }
    // The open design's quantities are transferred first, as its other case commands do.
    if (IsWorkOpen(m_db)) {
        Disp().ResetEditState(true);
        List().ResetEditState(true);
        if (QuantityTransfer)
            QuantityTransfer(Disp(), this);
    }
    CaseRegistration(this);
}

void TFrmMain::MITanImpClick()
{
    if (!TanMasterImport) {
        NotReady(QStringLiteral("MITanImp"));
        return;
    }
    TanMasterImport(this);
    m_tree->viewport()->update();
}

void TFrmMain::MISimulationClick()
{
    // With no open work this check is skipped. A RevisionCount of 0 goes on to the dialog; 1 or
    // more is refused.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        work && work->RevisionCount >= 1) {
        ShowWarning(ExpandDesignWord(UpdateMessage(TUpdateMsg::NoSimulation)));
        return;
    }
    // The re-run sheets are recalculated before the design is offered for saving.
    RunRevisionCommand(QStringLiteral("シミュレーション"), SimulationDialog, "MISimulation",
                       [this] {
                           // The tree has just been reloaded here, so waiting events such as
                           // repaints are handled before the recalculation starts.
                           QCoreApplication::processEvents();
                           TSimlAnsList answers;
                           const bool recalculated = Disp().RunSimulationRecalc(answers);
                           ShowNodeSheets(m_shown);
                           m_db.Modified = true;
                           if (recalculated)
                               ShowDone(QStringLiteral("完了しました。"));
                       });
}

void TFrmMain::MIUpdateClick()
{
    QString word = QStringLiteral("更新");
    if (IsCostLinkedDesign(CurSystemKubn, CurJichitaiCode)) {
        word = QStringLiteral("設計書変更");
        if (!WorkHasSekoChiku(m_db)) {
            ShowWarning(
                QStringLiteral("施工地区が設定されていない為、設計書変更を行うことが出来ません。"
                               "\r\n検索条件(鏡)にて施工地区を設定してください。"));
            return;
        }
        // The transfer comes before RunRevisionCommand, so a save made at its prompt takes place
        // after the quantities were moved.
        if (QuantityTransfer)
            QuantityTransfer(Disp(), this);
        RefreshMenuState(m_db.Modified);
    }
    RunRevisionCommand(word, UpdateDialog, "MIUpdate");
}

void TFrmMain::MIUpdInitClick()
{
    RunRevisionCommand(QStringLiteral("完成数量計算書作成"), UpdInitDialog, "MIUpdInit");
}

// The word names the command in the prompts, item is used only when the dialog is not set, and
// afterReload, which may be empty, runs between the reload and the offer to save.
void TFrmMain::RunRevisionCommand(const QString &word, const TRevisionDialog &dialog,
                                  const char *item, const std::function<void()> &afterReload)
{
    if (!dialog) {
        NotReady(QString::fromLatin1(item));
        return;
    }
    if (IsDesignModified()) {
        // Cancel ends the command, No goes on without saving, and Yes goes on only when the save
        // succeeds. The $$ is expanded before %s is replaced, so the command's word is inserted as
        // it stands.
        const MsgAnswer answer = Messages().Show(
            MsgKind::Warning, MsgCaption(MsgKind::Warning),
            ExpandDesignWord(QStringLiteral("現在作業中の$$データは変更されています。\r\n%s"
                                            "を実行する前に上書き保存しますか？"))
                .replace(QStringLiteral("%s"), word),
            MsgButtons::YesNoCancel, MsgAnswer::Cancel);
        if (answer == MsgAnswer::Cancel || (answer == MsgAnswer::Yes && !SaveCurrentDesign()))
            return;
    }
    // Only 1 counts as a finished run; after another result the tree is not reloaded and Modified
    // is not set here.
    if (dialog(Disp(), this) != 1)
        return;
    if (m_db.OpenDesignTree(Disp(), false))
        SelectFirstNode();
    // Set after the reload, so that whatever the reload does to the flag, the result counts as
    // unsaved when it is offered for saving.
    m_db.Modified = true;
    if (afterReload)
        afterReload();
    RefreshMenuState(true);

    // The changed design is a design of its own: it is offered for saving under another name.
    if (SaveAsAnotherDesign())
        RefreshMenuState(false);
    else
        ShowWarning(
            QStringLiteral("%1を行ったデータを上書き保存すると元のデータを失います。").arg(word));
}

} // namespace zq
