// The main window's File menu: new, open, close, save, save as, the design-management database,
// the design's conditions, the recent design files and the file properties.
#include "mainwindow/ui/FrmMain.h"

#include "foundation/ExeCall.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/RecentFiles.h"
#include "foundation/SharedTexts.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/ui/FrmFileProperties.h"
#include "mainwindow/ui/FrmIO.h"
#include "mainwindow/ui/FrmKEntry.h"
#include "mainwindow/ui/FrmKOpen.h"
#include "mainwindow/ui/FrmKQuery.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

namespace {

std::vector<TKEntrySystemClass> EntrySystemClasses(const TDbZQ &db)
{
    std::vector<TKEntrySystemClass> classes;
    for (const TSearchSystemClass &c : SearchSystemClasses(db, false))
        classes.push_back({c.Name, c.SystemKubn, c.CityCode});
    return classes;
}

// Qt keeps override cursors on a stack, so nested objects are harmless as long as each one pops
// what it pushed. The destructor does this on early returns and exceptions too.
class TBusy
{
public:
    TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QApplication::restoreOverrideCursor(); }
};

// Marks the actions that MIFileClick inserted, so that its next run can tell them from the fixed
// menu items and remove them.
const char *const kRecentProperty = "recentFile";

} // namespace

// An empty result means that no file was chosen. FileChooser, when set, replaces the modal dialog,
// and the callers handle both results alike.
QString TFrmMain::ChooseFile(QFileDialog &dialog)
{
    if (FileChooser)
        return FileChooser(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// The Modified flag counts only while a work is open; without one there is nothing to save and no
// question to ask.
bool TFrmMain::IsDesignModified()
{
    return IsWorkOpen(m_db) && m_db.Modified;
}

bool TFrmMain::CompanionRunning()
{
    return m_rzqdLauncher->IsRunning() || m_wlstLauncher->IsRunning();
}

// True means the caller may go on to replace or close the design. No gives true without saving,
// Cancel gives false, and Yes gives the result of the save, so refusing the overwrite question or
// a failed write also stops the caller.
bool TFrmMain::AskSaveChanges()
{
    if (!IsDesignModified())
        return true;
    const MsgAnswer answer = AskYesNoCancel(
        ExpandDesignWord(QStringLiteral("現在作業中の$$データは変更されています、保存しますか？")),
        MsgAnswer::Cancel);
    if (answer == MsgAnswer::Cancel)
        return false;
    return answer != MsgAnswer::Yes || SaveCurrentDesign();
}

bool TFrmMain::SaveCurrentDesign()
{
    return SaveDesign(true);
}

// Returns true only when the file was written. A refused overwrite question returns at once; a
// cancelled file dialog leaves the name empty, skips the write and still refreshes the menus.
bool TFrmMain::SaveDesign(bool overwrite)
{
    TFrmIO io(m_db, this);
    io.Setup(&Disp(), TFrmIOMode::Write, true, QStringLiteral("$$を登録"));
    QString file;
    if (overwrite) {
        file = CurrentDesignFileName(m_db, true);
        // A design without a current file name cannot be overwritten, so saving turns into
        // choosing a name in the dialog.
        overwrite = !file.isEmpty();
    }
    if (overwrite) {
        if (AskYesNo(ExpandDesignWord(
                         QStringLiteral("現在作業中の$$データを上書き保存してもよろしいですか？")),
                     MsgAnswer::No) != MsgAnswer::Yes)
            return false;
    } else {
        file = ChooseFile(io.SaveDialog());
    }
    bool written = false;
    if (!file.isEmpty() && io.Execute(file) == 1) {
        written = true;
        // The flag is cleared only after Execute returned 1; after any other result the design
        // still counts as changed and the save question comes up again.
        m_db.Modified = false;
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        AddRecentFile(work ? work->KojiName : QFileInfo(file).completeBaseName(), file);
    }
    RefreshMenuState(m_db.Modified);
    return written;
}

// Shared by the database search and by OpenBuiltWork. The caller decides through the parameter
// whether the loaded design counts as changed, and the flag is set after the tree is loaded and
// the first node selected.
void TFrmMain::LoadOpenedTree(bool modified)
{
    if (m_db.OpenDesignTree(Disp(), false))
        SelectFirstNode();
    m_db.Modified = modified;
    DesignOpen = DesignEditable = true;
    TakeWorkBusiness();
}

// Brings the database object's business category in line with that of the open work. With no
// readable work the category stays as it is.
void TFrmMain::TakeWorkBusiness()
{
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    if (work && work->GyomuKubn != m_db.GyomuKubn)
        m_db.GyomuKubn = qint16(work->GyomuKubn);
}

// Reads the file into the work database first and then builds the tree from there. It asks nothing
// about the current design, so callers that may have one open must go through CompanionRunning and
// AskSaveChanges before.
void TFrmMain::OpenDesign(const QString &fileName)
{
    TFrmIO io(m_db, this);
    io.Setup(&Disp(), TFrmIOMode::Read, true, QStringLiteral("$$を開く"));
    // The menus are refreshed on each way out, including a cancelled dialog and a failed read.
    const auto refresh = qScopeGuard([this] { RefreshMenuState(m_db.Modified); });
    QString file = fileName;
    // A path that no longer leads to a file, such as an old recent entry, is not an error: the
    // dialog opens with that name preselected.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        if (!file.isEmpty())
            io.OpenDialog().selectFile(file);
        file = ChooseFile(io.OpenDialog());
        if (file.isEmpty())
            return;
    }
    TKEntryImportRegistrar registrar(m_db, Disp(), m_options.OptGyomuAtStart);
    if (io.Execute(file, &registrar) != 1)
        return;
    DesignOpen = DesignEditable = true;
    {
        TBusy busy;
        if (!m_db.OpenDesignTree(Disp(), false) || !Disp().FirstNode())
            return;
        SelectFirstNode();
        // Lets pending events such as repaints run, but holds back mouse and keyboard input so
        // that no command can start in the middle of opening.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        AddRecentFile(work ? work->KojiName : QFileInfo(file).completeBaseName(), file);
        m_db.Modified = false;
    }
    const TTrObj *root = Disp().Record(Disp().FirstNode());
    // Bit 4 of the root's marks asks for a recalculation: a TrMrk of 5 (4 + 1) brings the
    // question, a TrMrk of 3 (2 + 1) does not. The block above has ended by now, so the busy
    // cursor is gone before the question appears.
    if (root && (root->TrMrk & 4) &&
        AskYesNo(ExpandDesignWord(QStringLiteral("$$データを再計算します。\r\nよろしいですか？")),
                 MsgAnswer::Yes) == MsgAnswer::Yes) {
        if (RunFullRecalc(nullptr))
            ShowDone(QStringLiteral("完了しました。"));
        // The file's own design worked out anew: nothing the user changed.
        m_db.Modified = false;
    }
    TakeWorkBusiness();
}

// Returns true once OpenDesign was called, even if the user cancelled inside it. A warning is
// shown whether or not there is also a file to open.
bool TFrmMain::OpenCommandLineDesign()
{
    const TCommandLineDesign choice = ChooseCommandLineDesign(m_db, CommandLine);
    if (!choice.Warning.isEmpty())
        ShowWarning(choice.Warning);
    if (choice.File.isEmpty())
        return false;
    OpenDesign(choice.File);
    return true;
}

// ------------------------------------------------------------------ handlers

void TFrmMain::MIFileClick()
{
    // The recent entries are rebuilt each time this runs: the old ones go first, then the stored
    // list is inserted afresh. The loop walks the list returned by actions(), a copy, so removing
    // actions from the menu does not disturb it.
    QMenu *menu = m_menus.value(QStringLiteral("MIFile"));
    for (QAction *a : menu->actions())
        if (a->property(kRecentProperty).isValid()) {
            menu->removeAction(a);
            // Deletion waits for the event loop, so an action whose signal is still being handled
            // is not destroyed under it.
            a->deleteLater();
        }
    QStringList entries;
    LoadRecentFiles(entries);
    QAction *end = m_actions.value(QStringLiteral("SPZQDRecent"));
    // This action closes the recent block and is also the point before which the entries are
    // inserted; with no entries it is hidden.
    end->setVisible(!entries.isEmpty());
    // Names are collected in a pass of their own because the first of two equal names must already
    // know about the second. Each entry is CSV text with the name in field 0 and the path in field
    // 1.
    QStringList names;
    for (const QString &entry : entries) {
        TCSVList csv;
        csv.SetCSVText(entry);
        names << csv.ReadString(0, QString());
    }
    for (const QString &entry : entries) {
        TCSVList csv;
        csv.SetCSVText(entry);
        const QString path = csv.ReadString(1, QString());
        QString caption = csv.ReadString(0, QString());
        // Designs of one name are told apart by their folders.
        if (names.count(caption) > 1)
            caption += QStringLiteral("　［%1］").arg(QFileInfo(path).absolutePath());
        auto *item = new QAction(caption, menu);
        item->setProperty(kRecentProperty, path);
        item->setToolTip(path);
        item->setStatusTip(path);
        // Inserting each item before the same fixed action keeps the order of the stored list.
        menu->insertAction(end, item);
        connect(item, &QAction::triggered, this,
                [this, path] { RunCommand([this, path] { RecentZQDOpen(path); }); });
    }
}

// CompanionRunning comes first, so no save question appears while a companion program runs. The
// entry form then creates the design, and when it gives no result the flags and the selection are
// left alone.
void TFrmMain::MIKojiNewClick()
{
    if (CompanionRunning() || !AskSaveChanges())
        return;
    if (!m_options.OptGyomuAtStart && !m_db.ChangeBusinessCategory())
        return;
    TFrmKEntry form(m_db, this);
    form.SetInstallOptions(m_options);
    form.Setup(Disp(), TKEntryAction::New, false, false, EntrySystemClasses(m_db));
    form.exec();
    if (form.Result()) {
        m_db.Modified = true;
        DesignOpen = DesignEditable = true;
        SelectFirstNode();
    }
    m_tree->setFocus();
}

void TFrmMain::MIKojiOpenClick()
{
    if (!CompanionRunning() && AskSaveChanges())
        OpenDesign(QString());
}

// The guard greys the view and clears m_shown even if CloseDesign throws, so that no later
// ShowNodeSheets(m_shown) gets a node of the closed design.
void TFrmMain::MIKojiCloseClick()
{
    if (CompanionRunning() || !AskSaveChanges())
        return;
    TBusy busy;
    const auto grey = qScopeGuard([this] {
        Disp().SetDesignLook(false);
        m_shown = nullptr;
    });
    m_db.CloseDesign(Disp());
    m_db.Modified = false;
}

void TFrmMain::MIKojiSaveClick()
{
    SaveCurrentDesign();
}

void TFrmMain::MIKojiSaveAsClick()
{
    SaveAsAnotherDesign();
}

// Two steps: the form first gives the open work its new conditions, then SaveDesign(false) asks
// for a file name without offering to overwrite the current file. Cancelling the second step
// returns false but does not undo the first.
bool TFrmMain::SaveAsAnotherDesign()
{
    TFrmKEntry form(m_db, this);
    form.SetInstallOptions(m_options);
    const std::unique_ptr<IKEntryBatchUpdate> update = AttachBatchUpdate(form);
    form.Setup(Disp(), TKEntryAction::SaveAs, false, false, EntrySystemClasses(m_db));
    form.exec();
    if (!form.Result())
        return false;
    // The conditions are the new design's already, whether or not its file is written.
    ShowDesignNameOnRoot();
    return SaveDesign(false);
}

void TFrmMain::MIKojiDBSaveClick()
{
    // The work itself is stored in the design database under its code; no design file is written.
    TFrmKEntry form(m_db, this);
    form.SetInstallOptions(m_options);
    const std::unique_ptr<IKEntryBatchUpdate> update = AttachBatchUpdate(form);
    form.Setup(Disp(), TKEntryAction::SaveAs, true, false, EntrySystemClasses(m_db));
    form.exec();
    if (form.Result())
        ShowDesignNameOnRoot();
}

void TFrmMain::MIKojiPropertyClick()
{
    TFrmKEntry form(m_db, this);
    form.SetInstallOptions(m_options);
    const std::unique_ptr<IKEntryBatchUpdate> update = AttachBatchUpdate(form);
    form.Setup(Disp(), TKEntryAction::Properties, false, false, EntrySystemClasses(m_db));
    form.exec();
    if (!form.Result())
        return;
    ShowDesignNameOnRoot();
    ShowNodeSheets(m_shown);
    m_db.Modified = true;
}

// The form receives only a plain pointer, so the caller owns the returned object and must keep it
// alive until exec() has returned. Without a factory the pointer is null and the form runs with no
// batch update.
std::unique_ptr<IKEntryBatchUpdate> TFrmMain::AttachBatchUpdate(TFrmKEntry &form)
{
    std::unique_ptr<IKEntryBatchUpdate> update =
        KEntryBatchUpdate ? KEntryBatchUpdate(Disp(), this) : nullptr;
    form.SetBatchUpdate(update.get());
    return update;
}

// Tells OpenCostView whether the cost sheet may open. It returns false when no work can be read or
// when the user leaves the conditions form without a result.
bool TFrmMain::PrepareCostDistrict()
{
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    if (!work)
        return false;
    const TFSekoChikuItem &district = work->SekoChiku;
    // One missing code out of the three is enough to send the user to the conditions form.
    const bool needDistrict = district.KenCode.isEmpty() || district.ChikuKenCode.isEmpty() ||
                              district.ChikuCode.isEmpty();
    if (!needDistrict) {
        // With a complete district the optional update runs, but its result only decides whether
        // the design counts as changed; the cost sheet opens either way.
        if (CostDistrictUpdate && CostDistrictUpdate(Disp(), this))
            m_db.Modified = true;
        return true;
    }
    ShowInfo(QStringLiteral("公共工事費算出を開く前に、検索条件(鏡)を開きます。\r\n"
                            "施工地区を設定してください。"));
    TFrmKEntry form(m_db, this);
    form.SetInstallOptions(m_options);
    const std::unique_ptr<IKEntryBatchUpdate> update = AttachBatchUpdate(form);
    form.Setup(Disp(), TKEntryAction::Properties, false, true, EntrySystemClasses(m_db));
    form.exec();
    if (!form.Result())
        return false;
    ShowDesignNameOnRoot();
    ShowNodeSheets(m_shown);
    m_db.Modified = true;
    return true;
}

// Copies the work's name and revision into the root record, so it must run after the form has
// stored them. With RevisionCount 2 the text (第2回) is turned into full-width characters and
// appended to the name.
void TFrmMain::ShowDesignNameOnRoot()
{
    TVstNode *first = Disp().FirstNode();
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    if (TTrObj *root = Disp().Record(first); root && work) {
        root->TrNam = work->KojiName +
                      LCMapStr(QStringLiteral("(第%1回)").arg(work->RevisionCount), kMapFullWidth);
        root->TrKika.clear();
        Disp().RefreshNode(first);
    }
}

// The action selects what the list window does: MIKojiDBOpenClick passes 7 and MIKojiDBDelClick
// passes 8. Only action 7 with result 1 loads a tree here.
void TFrmMain::RunDesignSearch(int action)
{
    // One search window for the whole command: 戻る comes back to the conditions typed.
    TFrmKQuery query(m_db, this);
    query.Setup(action, false);
    for (;;) {
        if (query.Execute() != 1)
            return;
        TFrmKOpen list(m_db, this);
        list.Setup(&Disp(), action, query.Conditions(), m_options.OptGyomuAtStart);
        const int result = list.Execute();
        if (result == 1 && action == 7) {
            TBusy busy;
            // Leaves the design marked as changed even when loading the tree throws.
            const auto modified = qScopeGuard([this] { m_db.Modified = true; });
            LoadOpenedTree(true);
        }
        // Only kBack goes round again; every other result, a completed action included, ends the
        // command.
        if (result != TFrmKOpen::kBack)
            return;
    }
}

void TFrmMain::MIKojiDBOpenClick()
{
    if (!CompanionRunning() && AskSaveChanges())
        RunDesignSearch(7);
}

void TFrmMain::MIKojiDBDelClick()
{
    RunDesignSearch(8);
}

// Quantities are transferred before the export so that it works on current values. The undo lists
// and clipboards are dropped before the variant is chosen, hence also when the command turns out
// not to be ready. A variant whose handler is unset falls through to the last branch.
void TFrmMain::MISekRenExportClick()
{
    if (QuantityTransfer)
        QuantityTransfer(Disp(), this);
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    const THandoverVariant variant = HandoverVariant(m_options);
    if (variant == THandoverVariant::C34 && HandoverExportC34)
        HandoverExportC34(this);
    else if (variant == THandoverVariant::C18 && HandoverExportC18)
        HandoverExportC18(this);
    else if (variant == THandoverVariant::C33 && HandoverExportC33)
        HandoverExportC33(this);
    else
        NotReady(QStringLiteral("MISekRenExport"));
    m_tree->setFocus();
    // The export stores its numbers and quantities in the design.
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::RunSummary(const std::function<void(QWidget *owner)> &summary,
                          const QString &command)
{
    // Calling an empty std::function would throw, so an unset handler is reported under the
    // command's name instead.
    if (!summary) {
        NotReady(command);
        return;
    }
    summary(this);
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::MIDokoClick()
{
    RunSummary(SurplusSoil, QStringLiteral("MIDoko"));
}

void TFrmMain::MIZairyoClick()
{
    RunSummary(MaterialSummary, QStringLiteral("MIZairyo"));
}

void TFrmMain::MISetupTnKClick()
{
    RunSummary(StandardVolumes, QStringLiteral("MISetupTnK"));
}

void TFrmMain::RunSheetOutput(const std::function<void(TVstDisp &, QWidget *)> &output,
                              const QString &command)
{
    if (!output) {
        NotReady(command);
        return;
    }
    // The summaries' quantities are brought up to date before their sheets are written.
    if (QuantityTransfer)
        QuantityTransfer(Disp(), this);
    // Handles the events that piled up during the transfer, such as repaints, before the output
    // starts.
    QApplication::processEvents();
    output(Disp(), this);
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::MIPrintClick()
{
    RunSheetOutput(BatchPrint, QStringLiteral("MIPrint"));
}

void TFrmMain::MIExcelClick()
{
    RunSheetOutput(ExcelOutput, QStringLiteral("MIExcel"));
}

void TFrmMain::MIMTSlctClick()
{
    if (!ContentsUpdate) {
        NotReady(QStringLiteral("MIMTSlct"));
        return;
    }
    ContentsUpdate(Disp(), this);
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::MIImportZQDClick()
{
    if (!ImportDesignData) {
        NotReady(QStringLiteral("MIImportZQD"));
        return;
    }
    // Covers the cancelled import as well, which returns before anything is recalculated or marked
    // as changed.
    const auto refresh = qScopeGuard([this] { RefreshMenuState(m_db.Modified); });
    if (!ImportDesignData(Disp(), this))
        return;
    // The null start node stands for the whole tree. The recalculation comes before ShowNodeSheets
    // so that the list shows the new results.
    Disp().RunRecalc(nullptr, 5, false);
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    ShowNodeSheets(m_tree->GetFocused());
    m_db.Modified = true;
}

void TFrmMain::MIKPLNCSVImportClick()
{
    if (!EstimateOpen) {
        NotReady(QStringLiteral("MIKPLNCSVImport"));
        return;
    }
    if (CompanionRunning() || !AskSaveChanges())
        return;
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    const auto refresh = qScopeGuard([this] {
        m_tree->setFocus();
        RefreshMenuState(m_db.Modified);
    });
    // The current work is closed before EstimateOpen runs, so cancelling there leaves the window
    // without a design. AskSaveChanges above was the last chance to keep the changes.
    if (m_db.Connected() && IsWorkOpen(m_db)) {
        TBusy busy;
        m_db.CloseDesign(Disp());
        Disp().SetDesignLook(false);
        m_shown = nullptr;
        m_db.Modified = false;
        // The menus must already match the closed state while EstimateOpen is running; the guard
        // refreshes them only at the end.
        RefreshMenuState(false);
    }
    if (!EstimateOpen(this))
        return;
    TBusy busy;
    OpenBuiltWork(false);
}

void TFrmMain::OpenBuiltWork(bool handover)
{
    // The design as it was built: the tree again, opened on its first node with only the
    // picked-up items shown, then recalculated whole.
    LoadOpenedTree(true);
    if (TVstNode *first = Disp().FirstNode()) {
        // The expanding, filtering and selecting are bracketed as one update, so the tree is not
        // redrawn after each step.
        m_tree->BeginUpdate();
        Disp().ExpandNode(first, false);
        Disp().PickUpDisp(1, first);
        m_tree->SelectNodes({first}, true, false);
        m_tree->EndUpdate();
    }
    // With handover set, TRecalcKeys raises the two hand-over flags for this run; otherwise it
    // reads Shift and Ctrl from the keyboard.
    RunFullRecalc(nullptr, handover);
    ShowNodeSheets(m_tree->GetFocused());
    m_db.Modified = true;
}

void TFrmMain::MIExcelFolderClick()
{
    if (!ExcelFolder) {
        NotReady(QStringLiteral("MIExcelFolder"));
        return;
    }
    const std::optional<TFolderResult> result = ExcelFolder(this);
    // All three conditions must hold; an installation with the water option still takes the
    // question branch below for designs of other systems or categories.
    const bool water = m_options.OptWaterComposition && CurSystemKubn == 101 && CurGyomuKubn == 9;
    if (water) {
        // The water-supply sheets are recomposed from the folder, so nothing is left to ask.
        if (result && result->Saved && ComposeWaterworks && ComposeWaterworks(this)) {
            Disp().RecalcAfterEdit(Disp().FirstNode(), 1, nullptr);
            ShowNodeSheets(m_tree->GetFocused());
        }
    } else if (result && result->RecalcNeeded) {
        const MsgAnswer answer =
            Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                            QStringLiteral("Excelフォルダの設定を変更した場合には再計算が必要"
                                           "となります。\n今すぐ再計算を行いますか？"),
                            MsgButtons::YesNo, MsgAnswer::No);
        if (answer == MsgAnswer::Yes) {
            // Mode 2 recalculates at once, while mode 4 in the other branch only marks the sheets
            // that need it. Both start at the first node and so reach the whole design.
            Disp().RecalcAfterEdit(Disp().FirstNode(), 2, nullptr);
            Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                            QStringLiteral("再計算が完了しました。"), MsgButtons::Ok,
                            MsgAnswer::Ok);
        } else {
            Disp().RecalcAfterEdit(Disp().FirstNode(), 4, nullptr);
        }
        ShowNodeSheets(m_tree->GetFocused());
    }
    m_tree->setFocus();
    RefreshMenuState(m_db.Modified);
}

void TFrmMain::MISekRenImportClick()
{
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    const auto refresh = qScopeGuard([this] {
        m_tree->setFocus();
        RefreshMenuState(m_db.Modified);
    });
    const THandoverVariant variant = HandoverVariant(m_options);
    // The CSV variant has no import of its own: its files come back as C33 files.
    const bool c33 = variant == THandoverVariant::C33 || variant == THandoverVariant::C18;
    // C33 and C18 both pick HandoverImportC33. Other variants bind to HandoverImportC34 here, but
    // the next check lets only C34 itself through. The reference avoids copying the function
    // object.
    const auto &import = c33 ? HandoverImportC33 : HandoverImportC34;
    if ((!c33 && variant != THandoverVariant::C34) || !import) {
        NotReady(QStringLiteral("MISekRenImport"));
        return;
    }
    // Only a result of 1 rebuilds the tree; otherwise the guard just restores the focus and the
    // menus.
    if (import(this) == 1)
        ReloadAfterHandoverImport(c33);
}

// The override cursor calls must stay balanced: one is set here, taken off for the message so that
// the normal pointer shows, and set again because the guard removes one at the end. If
// OpenBuiltWork throws, the guard removes the first one.
void TFrmMain::ReloadAfterHandoverImport(bool c33)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = qScopeGuard([this] {
        DesignOpen = DesignEditable = true;
        QApplication::restoreOverrideCursor();
    });
    OpenBuiltWork(c33);
    QApplication::restoreOverrideCursor();
    Messages().Show(MsgKind::Information, QStringLiteral("確認"), QStringLiteral("完了しました。"),
                    MsgButtons::Ok, MsgAnswer::Ok);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TFrmMain::MISekRenSQLDBClick()
{
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    const auto refresh = qScopeGuard([this] {
        m_tree->setFocus();
        // An export from the list stores its numbers and quantities in the design.
        RefreshMenuState(m_db.Modified);
    });
    if (!HandoverRegister) {
        NotReady(QStringLiteral("MISekRenSQLDB"));
        return;
    }
    if (HandoverRegister(this)) {
        // HandoverRegister has run since the first reset, so both views drop their editing state
        // once more before the tree they refer to is rebuilt.
        Disp().ResetEditState(true);
        List().ResetEditState(true);
        ReloadAfterHandoverImport(true);
    }
}

// A recent file that has since been moved or deleted leads to the open dialog, through the
// fallback in OpenDesign.
void TFrmMain::RecentZQDOpen(const QString &path)
{
    // The current work goes only after the question was answered and a wanted save succeeded.
    if (!CompanionRunning() && AskSaveChanges())
        OpenDesign(path);
}

void TFrmMain::MIZQDPropertyClick()
{
    TFrmFileProperties form(this);
    form.Setup(CurrentDesignFileName(m_db, true));
    form.ShowModalOver(this);
}

} // namespace zq
