#pragma once
// The main window: the work-breakdown tree and the sheet list of the open work, the menus, the
// pop-up menu and the tool bar, the start-up and database steps, the command guard, the
// housekeeping timers and the order in which the program closes.
#include "database/DbZQ.h"
#include "foundation/ui/FormEx.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/MainFormRules.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/MenuState.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

namespace zq {
class IKEntryBatchUpdate;
class TFrmKEntry;

class TZQCompanionExeCall;
class TVstNode;

// The news check of the start (the news window): none installed, no check is made.
class INewsNotice
{
public:
    virtual ~INewsNotice() = default;
    // Starts the check (Force: whatever the daily rule says) and returns at once; Finished runs
    // when it has ended, with true when something was listed.
    virtual void Start(bool force, std::function<void(bool listed)> finished) = 0;
    // Shows the window modally over Owner and returns at once.
    virtual void ShowModalOver(QWidget *owner) = 0;
};

class TFrmMain : public TFormEx
{
    Q_OBJECT
public:
    TFrmMain(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Start-up, database and menus in that order; false when the program must end (the window
    // was shown when start-up itself succeeded).
    bool Create();
    bool StartUp();
    bool OpenDatabase();
    void CloseDatabase();
    bool SetupMenus();
    // Stores Modified as the design's modified flag and refreshes menus, buttons and status bar.
    void RefreshMenuState(bool modified);
    TMenuInputs MenuInputs();
    const TMenuState &MenuState() const { return m_menuState; }
    const TInstallOptions &Options() const { return m_options; }
    // Replaces the options read at start-up (another edition's set, as tests run it).
    void SetOptions(const TInstallOptions &options) { m_options = options; }

    // ---- the window's parts
    QAction *Action(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    QMenu *PopupMenu() const { return m_popup; }
    QToolBar *ToolBar() const { return m_toolBar; }
    TVstDispView *Tree() const { return m_tree; }
    TLsvDispView *SheetList() const { return m_list; }
    TVstDisp &Disp() const;
    TLsvDisp &List() const;
    // The node whose sheets the list shows.
    TVstNode *ShownNode() const { return m_shown; }
    QLabel *TreeLabel() const { return m_lblTree; }
    QString StatusText() const;
    QString TreeHintText() const { return m_treeHintText; }

    // ---- commands
    // Runs Command under the command guard (dropped while another command holds it) and
    // refreshes the menus after it.
    void RunCommand(const std::function<void()> &command);
    // Rebuilds the Insert sub-menus for the focused node.
    void MIEditClick();
    // Opens the editor of the list's row (the current row for -1).
    void OpenSheetEditor(int row = -1);
    // Edit > 再計算: the selected node's subtree, or the whole design from its top node.
    void MIReCalcClick();
    void SetCurrentFileName(bool clear);
    void FitListColumns();

    // Makes the news window of the start-up check (nothing: no check).
    std::function<std::unique_ptr<INewsNotice>(QWidget *owner)> NewsNotice;
    // Shows the comment dialog of a node, which stores the comment itself (nothing installed:
    // the command says it is not available).
    std::function<void(TVstDisp &tree, TVstNode *node, QWidget *owner)> CommentDialog;
    // Shows the calculation-condition dialog of the branch of Node and returns its result
    // (nothing installed: the command says it is not available).
    std::function<int(TVstDisp &tree, TVstNode *node, QWidget *owner)> CalcConditionsDialog;
    // Confirms and runs the bulk rounding update over the tree: nothing when it did not run,
    // else whether it ran without failure (nothing installed: the command says it is not
    // available).
    std::function<std::optional<bool>(TVstDisp &tree, QWidget *owner)> MarumeUpdate;
    // 設計書データの取り込み: another design file read and imported into the open design; true when
    // something was imported (nothing installed: the command says it is not available).
    std::function<bool(TVstDisp &tree, QWidget *owner)> ImportDesignData;
    // Sets the design quantities of the tree from the calculated ones before the summaries that
    // show them open (nothing installed: they open on the quantities as they stand).
    std::function<void(TVstDisp &tree, QWidget *owner)> QuantityTransfer;
    // Shows the input-support list of the open design; true when it stored something (nothing
    // installed: the command says it is not available).
    std::function<bool(TVstDisp &tree, QWidget *owner)> InputSupportList;
    // ツール > 積算条件一覧表作成 and 積算条件事例データ判定 (nothing installed: the commands say
    // they are not available); the judgement runs after the quantity transfer.
    std::function<void(TVstDisp &tree, QWidget *owner)> ConditionCheckList;
    std::function<void(TVstDisp &tree, QWidget *owner)> CaseJudgement;
    // ツール > フリーフォームフォルダ: the design's free-form folder; true when a save changed it
    // (nothing installed: the command says it is not available).
    std::function<bool(QWidget *owner)> FreeFormFolder;
    // File > 積算連携エクスポート of the C34 variant: the save dialog and the hand-over window
    // (nothing installed: the command says it is not available).
    std::function<void(QWidget *owner)> HandoverExportC34;
    // Tool > Excelフォルダ: the folder window of the open design; what it answers after closing
    // (nothing when it did not open).
    struct TFolderResult
    {
        bool RecalcNeeded = false;
        bool Saved = false;
    };
    std::function<std::optional<TFolderResult>(QWidget *owner)> ExcelFolder;
    // After a changed Excel folder of a water-supply design with the composition option: the
    // folder's water-supply workbooks merged into the tree and its sheets; true when they were
    // (a failure has been shown and left the work as it was).
    std::function<bool(QWidget *owner)> ComposeWaterworks;
    // Tool > 残土集計表作成: the surplus-soil summary of the open design, shown modally.
    std::function<void(QWidget *owner)> SurplusSoil;
    // 公共工事費算出 (代価表積み上げ, 概算工事費算出表) and ホルテナ: the cost build-up sheet of
    // the design named Name, opened in the cost mode the command set; true when it changed the
    // design (nothing installed: the command says it is not available).
    std::function<bool(TVstDisp &tree, const QString &name, QWidget *owner)> CostView;
    // Tool > 工程表作成: the construction schedule of the open design, shown modally; true when
    // it stored the schedule (nothing installed: the command says it is not available).
    std::function<bool(TVstDisp &tree, QWidget *owner)> Schedule;
    // Before 代価表積み上げ: the batch update of the 代価表 priced for another date or district
    // than the design's, with the recalculation after it; true when it ran.
    std::function<bool(TVstDisp &tree, QWidget *owner)> CostDistrictUpdate;
    // The batch update the design conditions run after their date or district changed (none
    // installed: they run none).
    std::function<std::unique_ptr<IKEntryBatchUpdate>(TVstDisp &tree, QWidget *owner)>
        KEntryBatchUpdate;
    // The progress-quantity table (出来高数量表) over the design's tree; true when it stored a
    // change.
    std::function<bool(TVstDisp &tree, QWidget *owner)> ProgressTable;
    // Tool > 材料集計表作成: the material summary of the open design, shown modally.
    std::function<void(QWidget *owner)> MaterialSummary;
    // ユーザーマスタ > 標準施工量設定: the standard construction volumes, shown modally.
    std::function<void(QWidget *owner)> StandardVolumes;
    // File > 積算連携インポート of the C34 variant: the open dialog and the hand-over window;
    // the window's result (nothing installed: the command says it is not available).
    std::function<int(QWidget *owner)> HandoverImportC34;
    // File > 積算連携インポート of the C33 variant (and of the CSV one, which has no import of
    // its own): the open dialog and the hand-over window; the window's result.
    std::function<int(QWidget *owner)> HandoverImportC33;
    // File > 積算連携エクスポート of the CSV variant: the hand-over window with its numbers
    // (nothing installed: the command says it is not available).
    std::function<void(QWidget *owner)> HandoverExportC18;
    // File > 積算連携エクスポート of the C33 variant: the save dialog and the hand-over window
    // (nothing installed: the command says it is not available).
    std::function<void(QWidget *owner)> HandoverExportC33;
    // File > 積算連携...: the hand-over register's list of link files; true when a link file was
    // imported from it (nothing installed: the command says it is not available).
    std::function<bool(QWidget *owner)> HandoverRegister;
    // Tools > 数量集計表作成: the quantity summary table of the design shown in Tree (nothing
    // installed: the command says it is not available).
    std::function<void(TVstDisp &tree, QWidget *owner)> QuantityClassTable;
    // Tools > 工区管理総括表: the work-section management summary of the design shown in Tree
    // (nothing installed: the command says it is not available).
    std::function<void(TVstDisp &tree, QWidget *owner)> WorkSectionSummary;
    // Tools > 連携データ検査; true when the checks ran through (nothing installed: the command
    // says it is not available).
    std::function<bool(QWidget *owner)> HandoverChecks;
    // File > 印刷: the print pattern, then the batch print dialog over the tree (nothing
    // installed: the command says it is not available).
    std::function<void(TVstDisp &tree, QWidget *owner)> BatchPrint;
    // File > Excel出力[リンク無し]: the Excel output pattern, then the Excel output dialog over
    // the tree (nothing installed: the command says it is not available).
    std::function<void(TVstDisp &tree, QWidget *owner)> ExcelOutput;
    // Tool > 目次表紙の更新 and a 目次 opened from the sheet list: the print pattern, then the
    // contents dialog over the tree (nothing installed: the command says it is not available).
    std::function<void(TVstDisp &tree, QWidget *owner)> ContentsUpdate;
    // Runs a file dialog and returns the chosen file (empty when cancelled); tests script it.
    std::function<QString(QFileDialog &dialog)> FileChooser;
    // Asks for another alias when the registered database cannot be reached at start-up; empty
    // ends the program. Without one, the alias choice window asks.
    std::function<QString(const QStringList &aliases, const QString &failed)> AliasChooser;
    // The program's arguments: a design file among them is opened at start.
    QStringList CommandLine;

    // Tool > 更新 (設計書変更) and 完成数量計算書作成: the dialog over the tree; 1 when it changed
    // the design (nothing installed: the command says it is not available).
    using TRevisionDialog = std::function<int(TVstDisp &tree, QWidget *owner)>;
    TRevisionDialog SimulationDialog;
    // 単位数量マスタインポート: the file dialog, then the transfer's window.
    std::function<void(QWidget *owner)> TanMasterImport;
    TRevisionDialog UpdateDialog;
    TRevisionDialog UpdInitDialog;
    // 更新差分の出力: the difference list below Node (nullptr: the whole design), shown in its
    // window (nothing installed: the command says it is not available).
    std::function<void(TVstDisp &tree, TVstNode *node, QWidget *owner)> DiffLogDialog;
    // 積算情報参考資料を開く: the file choice and its conversion into the user's new work; true
    // when a work was made.
    std::function<bool(QWidget *owner)> EstimateOpen;
    // 積算条件事例データ登録: the case registration window.
    std::function<void(QWidget *owner)> CaseRegistration;

    // ---- file commands
    bool IsDesignModified();
    // The save question when the design is modified: false when the command must end (cancelled,
    // or the wanted save did not happen).
    bool AskSaveChanges();
    bool SaveCurrentDesign();
    // Writes the design file: Overwrite the current one (asking first), else the one chosen in
    // the save dialog; true when it was written.
    bool SaveDesign(bool overwrite);
    // Reads a design file (the open dialog when the name is empty or the file is gone).
    void OpenDesign(const QString &fileName);
    bool OpenCommandLineDesign();
    void MIFileClick();
    void MIKojiNewClick();
    void MIKojiOpenClick();
    void MIKojiCloseClick();
    void MIKojiSaveClick();
    void MIKojiSaveAsClick();
    void MIKojiPropertyClick();
    void MIKojiDBSaveClick();
    void MIKojiDBOpenClick();
    void MIKojiDBDelClick();
    // The quantity transfer, then the hand-over export of the installation's variant.
    void MISekRenExportClick();
    void MIExcelFolderClick();
    void MIDokoClick();
    void MIOptDruvoSSClick();
    void MIOptDruvoGSClick();
    void MIOptDruvoQZClick();
    void MIDekidakaClick();
    void MIZairyoClick();
    void MISetupTnKClick();
    void MISekRenImportClick();
    void MISekRenSQLDBClick();
    void MIPrintClick();
    void MIExcelClick();
    void MIMTSlctClick();
    void MIImportZQDClick();
    void MIKPLNCSVImportClick();
    void MISekSupJLstDPutClick();
    void RecentZQDOpen(const QString &path);
    void MIZQDPropertyClick();

    // ---- work state
    bool DesignOpen = true;
    bool DesignEditable = true;
    int CurGyomuKubn = 0;
    int CurSystemKubn = -1;
    QString CurJichitaiCode = QStringLiteral("99999");
    int CurRenkeiKubn = 0;
    QString CurSekiKubn;
    bool UseHandoverRegister = false;
    QString CurFileName;
    QString ShownFileName;
    bool DiskCheckArmed() const { return m_diskChkTimer.isActive(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildActions();
    QMenu *BuildMenu(std::span<const TMenuItemDef> items, const QString &top, QMenu *into);
    void BuildToolBar();
    void BuildLayout();
    void ConnectCommands();
    // The Edit commands (FrmMainEdit.cpp); adds the items it connected to Own.
    void ConnectEditCommands(QStringList &own);
    // The revision commands (FrmMainRevision.cpp); adds the items it connected to Own.
    void ConnectRevisionCommands(QStringList &own);
    void MIUpdateClick();
    void MIUpdInitClick();
    void MIDiffListClick();
    void MISimulationClick();
    void MITanImpClick();
    // Word names the command in the save question and the warning after it.
    void RunRevisionCommand(const QString &word, const TRevisionDialog &dialog, const char *item,
                            const std::function<void()> &afterReload = {});
    // The conditions of another design (作業中の設計書を別名で保存) and its file; true when the
    // file was written.
    bool SaveAsAnotherDesign();
    // Edit > 追加 > マスタ参照 and what follows an addition (FrmMainAdd.cpp).
    void MIMstRefClick();
    void AfterAddition();
    // The tree item editor on Node (mode 1 add, 3 change); true when it stored the item.
    bool EditTreeItem(TVstNode *node, int mode);
    void EditNodeComment(TVstNode *node);
    void MISekPaJknClick();
    // The full recalculation (mode 1, automatic selection) from Start (nullptr: the whole tree)
    // with the key flags taken from the keyboard; the design is then modified. False when no
    // run is installed (the user was told) or the run failed.
    // With Handover the run is the one after a C33 hand-over import.
    bool RunFullRecalc(TVstNode *start, bool handover = false);
    // The tree as a hand-over import left it, recalculated whole, and "完了しました。".
    void ReloadAfterHandoverImport(bool c33);
    // "完了しました。" and its kin: caption "確認", information icon.
    static void ShowDone(const QString &text);
    void ApplyMenuState(const TMenuState &state);
    void ReadWorkState();
    void SetRenkeiKubn(int renkeiKubn);
    void NotReady(const QString &name);
    // A whole-design summary of Command shown modally, then the menus by the design's state.
    void RunSummary(const std::function<void(QWidget *owner)> &summary, const QString &command);
    // The batch print or the Excel output over the tree, after the quantity transfer.
    void RunSheetOutput(const std::function<void(TVstDisp &tree, QWidget *owner)> &output,
                        const QString &command);
    // The cost view Name of a cost-linked design with the cost calculation mode Mode set while
    // it is open.
    void OpenCostView(int mode, const QString &name, const char *command);
    // 代価表積み上げ's district steps: the 代価表 brought to the design's district, or the
    // district asked for in the design's conditions; false when the user cancelled.
    bool PrepareCostDistrict();
    // The batch update of the design conditions form, kept while the form lives.
    std::unique_ptr<IKEntryBatchUpdate> AttachBatchUpdate(TFrmKEntry &form);
    void SelectFirstNode();
    void TreeChanged(TVstNode *node);
    int CurrentListRow() const;
    void ShowNodeSheets(TVstNode *node);
    void ShowPopup(QWidget *view, const QPoint &pos);
    void AddInsertItems(QMenu *menu, const QString &after, bool separator,
                        const std::vector<TInsertKind> &kinds);
    void CalcAdd(int kind);
    // "変更" on the sheet list: the selected sheet's settings.
    void EditSheetSettings();
    void EditLevel4Conditions();
    void SetListStyle(int style);
    int ListStyle() const;
    QString ListLayoutValueName() const;
    void LoadListLayout();
    void SaveListLayout();
    bool FormCloseQuery();
    void FormClose();
    void DiskChkTimerTimer();
    void ZQDChkTimerTimer();
    void ConfigClick();
    QString ChooseFile(QFileDialog &dialog);
    // True (the user told) while a companion program runs.
    bool CompanionRunning();
    void LoadOpenedTree(bool modified);
    // The work a command has just built, loaded, shown from its first node and recalculated.
    void OpenBuiltWork(bool handover);
    // The design node shows the work's name and revision count as the conditions now hold them.
    void ShowDesignNameOnRoot();
    // Logs in, offering the other aliases while the chosen database cannot be reached.
    bool LoginChoosingAlias();
    void TakeWorkBusiness();
    void RunDesignSearch(int action);
    void RunNewsCheck();
    // Starts a check with a news window of its own, which the window keeps; the start-up check
    // shows it only when something was found, a forced one at once.
    void StartNewsCheck(bool force);
    // The comment hint of marked nodes under the mouse.
    void TreeHintMove(const QPoint &pos);
    void HideTreeHint();
    void HelpCommand(const char *name);
    // False (and the command says it is not available) when the companion is not installed.
    bool CompanionInstalled(const TZQCompanionExeCall &launcher, const char *item);
    void MIKojRefInClick();
    void MIZQWLstClick();

    TDbZQ &m_db;
    const TSheetEditorFactory &m_editors;
    TInstallOptions m_options;
    TMenuState m_menuState;
    TMenuFocus m_focus = TMenuFocus::Other;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QMenuBar *m_menuBar;
    QMenu *m_popup;
    QToolBar *m_toolBar;
    TTreeSheetPane *m_splitter;
    QWidget *m_lsvPanel;
    QLabel *m_lblTree;
    QLabel *m_lblList;
    TVstDispView *m_tree;
    TLsvDispView *m_list;
    TVstNode *m_shown = nullptr;
    QString m_treeHintText; // the comment hint shown, empty for none
    QStatusBar *m_statusBar;
    QLabel *m_statusText;
    TColumnFitter m_fitter;
    std::unique_ptr<TZQCompanionExeCall> m_rzqdLauncher;
    std::unique_ptr<TZQCompanionExeCall> m_wlstLauncher;
    std::unique_ptr<INewsNotice> m_news;
    QTimer m_diskChkTimer;
    QTimer m_zqdChkTimer;
    QString m_systemName;
    bool m_closeQuery = false;
    bool m_closing = false;
    bool m_placed = false;
    bool m_addGuard = false;
    bool m_dispatchGuard = false;
};

} // namespace zq
