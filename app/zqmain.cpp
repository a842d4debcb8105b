// zqmain: the workstation. One instance per user; a second start brings the first window to the
// front and ends.
#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FrmCalG.h"
#include "calcsheets/ui/FrmHObj.h"
#include "calcsheets/ui/FrmLsEdit.h"
#include "calcsheets/ui/FrmLsEditCCG.h"
#include "calcsheets/ui/FrmMarumeLs.h"
#include "casedata/ui/EstimateOpen.h"
#include "casedata/ui/FrmJLstBase.h"
#include "casedata/ui/FrmJSimBase.h"
#include "casedata/ui/FrmSekSupChkLst.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "costcalc/ui/FrmSekPaJkn.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "costcalc/unitprice/ui/FrmSekPaIkkatsu.h"
#include "database/DbZQ.h"
#include "database/PgPassword.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/SystemServices.h"
#include "foundation/ui/MessageBoxService.h"
#include "foundation/ui/WindowUtil.h"
#include "handover/ui/FrmChkRD.h"
#include "handover/ui/FrmInpSupLst.h"
#include "handover/ui/FrmSekRenC18.h"
#include "handover/ui/FrmSekRenC33.h"
#include "handover/ui/FrmSekRenC34.h"
#include "handover/ui/FrmZOVKFList.h"
#include "handover/ui/WaterComposeRun.h"
#include "mainwindow/DesignFormEditor.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/SingleInstance.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmKOpen.h"
#include "mainwindow/ui/FrmKQuery.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "mainwindow/ui/FrmNews.h"
#include "mainwindow/ui/FrmTrEdit.h"
#include "mainwindow/ui/QtTexts.h"
#include "mainwindow/ui/TreeMasterDialogs.h"
#include "output/ExcelPresence.h"
#include "output/ui/FrmESlct.h"
#include "output/ui/FrmMTSlct.h"
#include "output/ui/FrmPSlct.h"
#include "output/ui/FrmXSlct.h"
#include "output/ui/FrmXlsFdr.h"
#include "progress/ui/FrmDekidaka.h"
#include "revisions/ui/FrmDiffLog.h"
#include "revisions/ui/FrmEdtComment.h"
#include "revisions/ui/FrmImportZQD.h"
#include "revisions/ui/FrmMarumeUpd.h"
#include "revisions/ui/FrmSimulation.h"
#include "revisions/ui/FrmTANIMP.h"
#include "revisions/ui/FrmUpdInit.h"
#include "revisions/ui/FrmUpdate.h"
#include "schedule/ui/FrmCoEditOPT.h"
#include "summaries/ReCalc.h"
#include "summaries/quantityclasses/ui/FrmSkEdit.h"
#include "summaries/ui/FrmDoko.h"
#include "summaries/ui/FrmHCvr.h"
#include "summaries/ui/FrmKBSel.h"
#include "summaries/ui/FrmReCalc.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmSumG.h"
#include "summaries/ui/FrmSumK.h"
#include "summaries/ui/FrmSumM.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/FrmTenki.h"
#include "summaries/ui/FrmTnkEdit.h"
#include "summaries/ui/FrmZair.h"
#include "tablesheets/FreeFolderStore.h"
#include "tablesheets/references/ui/FrmTanRef.h"
#include "tablesheets/ui/FrmCalCCG.h"
#include "tablesheets/ui/FrmCalE.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmCalX.h"
#include "tablesheets/ui/FrmFSlct.h"
#include "tablesheets/ui/FrmFree.h"
#include "tablesheets/ui/FrmFreeFdr.h"
#include "tablesheets/ui/FrmZryRefR.h"
#include "tablesheets/ui/TableEditors.h"
#include "tablesheets/ui/TableEmbedded.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

using namespace zq;

namespace {

// The server login's password, asked once per user: it is then kept in the user's own password
// file.
std::optional<QString> AskDatabasePassword(const QString &alias, const QString &user, bool again)
{
    // The text names both the alias and the user, so someone with several logins can tell which
    // password is wanted.
    QString text = QStringLiteral("データベース「%1」にユーザ「%2」でログインします。\n"
                                  "パスワードを入力してください。")
                       .arg(alias, user);
    // On a repeated question the notice of the wrong password is put in front, so the text then
    // has three lines instead of two.
    if (again)
        text.prepend(QStringLiteral("パスワードが違います。\n"));
    // The callback is handed no owner window, so the dialog is built without a parent.
    QInputDialog dialog;
    dialog.setWindowTitle(QStringLiteral("ログイン"));
    dialog.setLabelText(text);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    // A cancelled dialog gives no value at all, while OK on an empty field gives an empty string;
    // the caller can tell a refusal from an empty password.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// The sheets, forms and PDFs name the Windows Japanese fonts: the aliases beside the program
// map them to the IPA fonts. Set before the application reads its fonts; a font configuration
// the user chose stays.
void UseSheetFonts()
{
    // The test is for the variable being set, not for its content, so even an empty value keeps
    // this function from touching it.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    // The path comes from the kernel's link because Qt's applicationDirPath() needs an application
    // object, and none exists yet at this point. Resolving the link to its canonical target makes
    // a start through a symbolic link find the real folder: a program at /opt/zq/bin/zqmain looks
    // for /opt/zq/bin/fonts.conf.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString aliases =
        QFileInfo(program.canonicalFilePath()).absolutePath() + QStringLiteral("/fonts.conf");
    // Without the file the variable stays unset and fontconfig falls back to its usual
    // configuration; pointing it at a file that does not exist would lose that one too.
    if (QFileInfo::exists(aliases))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(aliases));
}

// The design tree the common calculation sheet gathers its node variables through; a base of
// its editor so that it is made before the form and outlives it.
struct THObjTree
{
    // Null when the editor was opened from a context without a tree.
    std::unique_ptr<TVstCalcTree> Tree;
};

// The common calculation sheet: it gathers the node variables through the design tree.
class THObjEditor : private THObjTree, public TDesignFormEditor<calcsheets::TFrmHObj>
{
public:
    // Bases are built in the order they are declared, so Tree is already filled when MakeForm
    // receives its pointer. Swapping the two bases would pass a pointer read from a member not yet
    // constructed, and would destroy the tree before the form that uses it.
    THObjEditor(TDbZQ &db, const TSheetEditorContext &context)
        : THObjTree{context.Tree ? std::make_unique<TVstCalcTree>(*context.Tree) : nullptr}
        , TDesignFormEditor(MakeForm(db, context, Tree.get()), context)
    {
    }

private:
    // Static because it runs while the editor base is still waiting for its form: nothing of the
    // object but the finished THObjTree base may be used, and that part comes in as an argument.
    static std::unique_ptr<calcsheets::TFrmHObj>
    MakeForm(TDbZQ &db, const TSheetEditorContext &context, TVstCalcTree *tree)
    {
        auto form = std::make_unique<calcsheets::TFrmHObj>(&db);
        form->Sheet.Answers = context.Data;
        // The form receives plain pointers: the design tree stays owned by THObjTree and the Excel
        // variables by the context's Vars. Either may be null, the first without a tree in the
        // context, the second without Vars.
        form->SetVariableSources(tree, context.TreeNode,
                                 context.Vars ? context.Vars->ExcelVars.get() : nullptr);
        return form;
    }
};

// What the formula sheets open of the editors above them: the standard tables, figure sheets and
// general tables embedded in them and the standard figure search. The other embedded kinds'
// editors are not in this program yet.
void RegisterCalcSheetServices(TDbZQ &db)
{
    // The services are reached through a global accessor and keep the callbacks set below after
    // this function returns. Those that capture db hold a reference, so the database object must
    // live as long as a sheet can call them.
    calcsheets::TCalcSheetServices &services = calcsheets::CalcSheetServices();
    // These kinds differ in number but share the one editor form TFrmCalX. The gaps in the series
    // matter: 0x443000 and 0x454000 are left out here because the next loop gives them TFrmCalF.
    for (const int kind : {0x441000, 0x442000, 0x444000, 0x451000, 0x452000, 0x453000, 0x455000,
                           0x456000, 0x45B000, 0x461000, 0x471000, 0x481000})
        services.EmbeddedEditors.Register(kind, [](const calcsheets::TEmbeddedSheetContext &c) {
            return std::unique_ptr<calcsheets::IEmbeddedSheetEditor>(
                std::make_unique<TTableEmbedded<TFrmCalX>>(c));
        });
    for (const int kind : {0x443000, 0x454000})
        services.EmbeddedEditors.Register(kind, [](const calcsheets::TEmbeddedSheetContext &c) {
            return std::unique_ptr<calcsheets::IEmbeddedSheetEditor>(
                std::make_unique<TTableEmbedded<TFrmCalF>>(c));
        });
    // The two registrations from here on each tie a single kind to a form of its own.
    services.EmbeddedEditors.Register(0x462000, [](const calcsheets::TEmbeddedSheetContext &c) {
        return std::unique_ptr<calcsheets::IEmbeddedSheetEditor>(
            std::make_unique<TTableEmbedded<TFrmCalCCG>>(c));
    });
    services.EmbeddedEditors.Register(0x432000, [](const calcsheets::TEmbeddedSheetContext &c) {
        return std::unique_ptr<calcsheets::IEmbeddedSheetEditor>(
            std::make_unique<TTableEmbedded<TFrmCalE>>(c));
    });
    services.StandardFigure = [&db](TVstNode *node, QWidget *owner, TObjectContainer &into) {
        return LoadStandardFigure(db, node, owner, into);
    };
    // Unlike the editors above, the free form also takes the database, hence the capture.
    services.EmbeddedEditors.Register(skFreeForm,
                                      [&db](const calcsheets::TEmbeddedSheetContext &c) {
                                          return std::unique_ptr<calcsheets::IEmbeddedSheetEditor>(
                                              std::make_unique<TTableEmbedded<TFrmFree>>(c, &db));
                                      });
    // The work number is asked from db at each call, not at registration, so the list and the text
    // belong to the work that is open when the user chooses.
    services.ChooseFreeForm = [&db](QWidget *owner) -> std::optional<calcsheets::TFreeFormChoice> {
        TFrmFSlct list(owner);
        list.Setup(FreeFormEntries(db, db.WorkId()));
        if (list.Execute(owner) != TFrmFSlct::mrChosen)
            return std::nullopt;
        // The form's text is read only now, for the one name chosen; the list itself was filled
        // from entries.
        return calcsheets::TFreeFormChoice{list.ChosenName(),
                                           ReadUserFormText(db, db.WorkId(), list.ChosenName())};
    };
}

// The tree dialogs that the general calculation sheet's item commands open.
void RegisterCalGTreeDialogs(TDbZQ &db, const TFrmMain &form)
{
    // The callbacks below ask form.Options() each time they run and hold only references, so both
    // db and the main form must outlive every sheet that can open these dialogs.
    calcsheets::TCalcSheetServices &services = calcsheets::CalcSheetServices();
    services.ExcelTextValues = form.Options().SEKATR;
    // The flag selects the source: stored estimates open TFrmASlct, anything else TFrmMSlct. Both
    // work on the same tree and node, and true is returned only when the dialog was accepted.
    services.MasterReference = [&db, &form](TVstDisp &tree, TVstNode *node, bool storedEstimates,
                                            QWidget *owner) {
        if (storedEstimates) {
            TFrmASlct dialog(db, owner);
            dialog.Setup(&tree, node, 4);
            return dialog.ShowModalOver(owner) == QDialog::Accepted;
        }
        TFrmMSlct dialog(db, form.Options(), owner);
        dialog.Setup(&tree, node, 4, nullptr, nullptr);
        return dialog.ShowModalOver(owner) == QDialog::Accepted;
    };
    // Opens the item editor on a node and reports whether it was accepted. The helper for the
    // master dialogs is a local handed over by pointer, so it has to stay in scope until ShowModal
    // returns.
    services.EditTreeItem = [&db, &form](TVstDisp &tree, TVstNode *node, int mode, QWidget *owner) {
        TFrmTrEdit dialog(owner);
        TTreeMasterDialogs dialogs(db, form.Options(), &tree, owner);
        dialog.MasterDialogs = &dialogs;
        // The last argument depends on the mode: mode 1 passes 4, every other mode passes -1. Mode
        // 3, for instance, passes -1 here and is the one that recalculates afterwards.
        dialog.Setup(tree, ReadTrEditDesign(db, form.Options().OptQZQMode), node, mode,
                     mode == 1 ? 4 : -1);
        if (dialog.ShowModal(owner) != QDialog::Accepted)
            return false;
        // Only an accepted edit in mode 3 recalculates, starting from the node the dialog names. A
        // null node means there is nothing to recalculate, and the edit still counts as accepted.
        if (mode == 3)
            if (TVstNode *recalc = dialog.RecalcNode())
                tree.RecalcAfterEdit(recalc, 1, nullptr);
        return true;
    };
    // This command works on a rounding model and is given no tree, so the master dialogs are built
    // with a null one.
    services.LevelRounding = [&db, &form](TMarumeMs &model, QWidget *owner) {
        TFrmMarumeMs dialog(model, owner);
        TTreeMasterDialogs dialogs(db, form.Options(), nullptr, owner);
        dialog.Setup({}, ReadTrEditDesign(db, form.Options().OptQZQMode), &db, &dialogs);
        return dialog.ShowModal(owner) == QDialog::Accepted;
    };
}

// マスタ参照 of the sheet settings: the standard drawing search.
calcsheets::TDrawingSearch DrawingSearch(TDbZQ &db)
{
    // The returned function keeps a reference to db, so it must not be used after the database
    // object is gone. The view argument is left unnamed because the search needs only the node and
    // the owner.
    return [&db](TVstView *, TVstNode *node,
                 QWidget *owner) -> std::optional<calcsheets::TTanRefChoice> {
        const std::optional<TTanRefObj> chosen = SearchStandardDrawing(db, node, 0, owner);
        if (!chosen)
            return std::nullopt;
        // The result is repacked into the calculation sheets' own type, which takes just these
        // three fields of the chosen drawing.
        return calcsheets::TTanRefChoice{chosen->SystemKubn, chosen->JichitaiCode,
                                         chosen->TaniCode};
    };
}

// The pattern choice of Type (1 print, 2 Excel output), then the sheet choice Dialog over the
// tree with the chosen pattern.
template <class TDialog>
void RunSheetChoice(TDbZQ &db, const TSheetEditorFactory &editors, int type, TVstDisp &tree,
                    QWidget *owner)
{
    // Any answer but 1 from the pattern dialog ends the command before the sheet dialog is even
    // built.
    TFrmSlctPPatt pattern(owner);
    pattern.Setup(type);
    if (pattern.ShowDialog(owner) != 1)
        return;
    // TDialog must offer a constructor from database, editors and owner, a Setup taking the tree
    // and the pattern, and ShowDialog. A dialog with another Setup, such as TFrmMTSlct, cannot go
    // through this template.
    TDialog dialog(db, editors, owner);
    dialog.Setup(&tree, pattern.Pattern());
    dialog.ShowDialog(owner);
}

} // namespace

// Sets up the process, then the services and editors, then the main form with its callbacks, and
// runs the event loop. The order of the locals carries the lifetimes: db and editors are declared
// before the form and so are destroyed after it, which the many lambdas holding references to them
// rely on.
int main(int argc, char **argv)
{
    UseSheetFonts();
    QApplication app(argc, argv);
    TSingleInstance instance(QStringLiteral("ZQ SYSTEM"));
    // The second start leaves with status 0, before any database object or window is made.
    if (instance.AnotherRuns())
        return 0;
    QApplication::setApplicationDisplayName(QStringLiteral("ミルダ"));
    QApplication::setApplicationVersion(QStringLiteral(ZQ_PROGRAM_VERSION));
    SetProgramVersionBlock(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("ミルダ"), QStringLiteral(ZQ_PROGRAM_VERSION),
                            QStringLiteral("zqmain"), QStringLiteral(ZQ_PROGRAM_VERSION)});
    // The translator is held in a local for the whole run: a QTranslator takes itself out of the
    // application when it is destroyed, so dropping the result would bring back the toolkit's
    // untranslated texts.
    const std::unique_ptr<QTranslator> toolkitTexts = InstallToolkitJapanese();
    InstallMessageBoxService();
    // Set before the database object exists, so that no login can come up without a prompt to ask
    // through.
    SetPasswordPrompt(AskDatabasePassword);

    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    TSheetEditorFactory editors;
    RegisterTableEditors(editors, db);
    RegisterCalcSheetServices(db);
    // The common calculation sheet is registered here rather than by a module's Register function,
    // because THObjEditor is local to this program.
    editors.Register(SheetKindEditor(skCommonCalc), [&db](const TSheetEditorContext &context) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<THObjEditor>(db, context));
    });
    calcsheets::RegisterCalGEditors(editors, db);
    unitprice::RegisterCalPEditors(editors, db);
    // This and the next two entries are factories: each call builds a new dialog and passes its
    // ownership to the caller.
    DesignCommandServices().SheetSettings = [&db] {
        return std::unique_ptr<ISheetSettingsDialog>(
            std::make_unique<calcsheets::TLsEditDialog>(db, DrawingSearch(db)));
    };
    DesignCommandServices().TableSettings = [&db] {
        return std::unique_ptr<ITableSettingsDialog>(
            std::make_unique<calcsheets::TLsEditCCGDialog>(db));
    };
    DesignCommandServices().MarumeDialog = [&db] {
        return std::unique_ptr<IMarumeDialog>(
            std::make_unique<calcsheets::TFrmMarumeLsDialog>(&db));
    };
    RegisterSumXEditors(editors, db);
    RegisterSumAEditors(editors, db);
    costsheet::RegisterSethubiEditors(editors, db);
    RegisterSumMEditors(editors, db);
    RegisterCoverEditors(editors, db);
    RegisterSumGEditors(editors, db);
    InstallZryRefR();
    TFrmMain form(db, editors);
    // Has to wait for the form, since its callbacks read the form's options, while
    // RegisterCalcSheetServices needed only the database.
    RegisterCalGTreeDialogs(db, form);
    // The first argument is the program's own name and is dropped. QApplication has already
    // removed the options it handles itself, such as -platform, so the form does not see them.
    form.CommandLine = QCoreApplication::arguments().mid(1);
    form.NewsNotice = [](QWidget *owner) { return std::make_unique<TFrmNOTIFY>(owner); };
    form.CommentDialog = [](TVstDisp &tree, TVstNode *node, QWidget *owner) {
        TFrmEdtComment dialog(owner);
        dialog.Setup(tree, node);
        dialog.Execute(owner);
    };
    // The two mode settings are read from the form at each opening and passed on as a pair; the
    // dialog gets no access to the options themselves.
    form.CalcConditionsDialog = [&form](TVstDisp &tree, TVstNode *node, QWidget *owner) {
        return ExecuteSekPaJkn({form.Options().SekSupMode, form.Options().OptQZQMode}, tree, node,
                               owner);
    };
    // The tree receives a plain pointer to the runner, so the runner is a local of main that stays
    // in place while the event loop runs.
    TReCalcRunner recalc(db, editors, form.Disp(), &form);
    form.Disp().SetRecalcRunner(&recalc);
    form.MarumeUpdate = RunMarumeUpd;
    form.SimulationDialog = [](TVstDisp &tree, QWidget *owner) {
        TFrmSimulation dialog(owner);
        dialog.Setup(tree);
        return dialog.Execute(owner);
    };
    form.TanMasterImport = [&db, &form](QWidget *owner) {
        TFrmTANIMP dialog(db, owner);
        dialog.SetMode(kTanImportCaption);
        // The file is chosen first; if that gives none, the import dialog is never shown.
        if (dialog.ChooseFile(form.FileChooser))
            dialog.ShowModal(owner);
    };
    form.UpdateDialog = TFrmRevisionRun::Execute<TFrmUpdate>;
    form.DiffLogDialog = [](TVstDisp &tree, TVstNode *node, QWidget *owner) {
        ShowDiffLog(tree, node, owner);
    };
    form.EstimateOpen = [&db, &form](QWidget *owner) {
        return OpenEstimateAsDesign(db, owner, form.FileChooser);
    };
    form.CaseRegistration = [&db](QWidget *owner) {
        TFrmJLstBase window(owner);
        window.Setup(db);
        window.ShowOver(owner);
    };
    // KEntryBatchUpdate is looked up through the form when the dialog opens, so it does not matter
    // that it is assigned further down. If it were empty, the dialog would get a null update. The
    // update object is owned here and lent by pointer, so it must last until ShowModalOver
    // returns.
    form.UpdInitDialog = [&form](TVstDisp &tree, QWidget *owner) {
        TFrmUpdInit dialog(owner);
        dialog.Setup(tree);
        const std::unique_ptr<IKEntryBatchUpdate> update =
            form.KEntryBatchUpdate ? form.KEntryBatchUpdate(tree, &dialog) : nullptr;
        dialog.SetBatchUpdate(update.get());
        return dialog.ShowModalOver(owner);
    };
    form.ImportDesignData = [&db, &form](TVstDisp &tree, QWidget *owner) {
        return RunImportZQD(db, tree, owner, form.FileChooser);
    };
    // This hook is not a member of the form but a slot returned by reference from a function.
    SectionImport() = RunSectionImport;
    form.QuantityTransfer = [&db](TVstDisp &tree, QWidget *owner) {
        RunQuantityTransfer(db, tree, owner);
    };
    form.InputSupportList = ShowInputSupportList;
    form.ConditionCheckList = RunConditionCheckList;
    costsheet::SethubiCaseCommands().CheckList = RunConditionCheckList;
    form.CaseJudgement = [](TVstDisp &tree, QWidget *owner) { RunCaseJudgement(tree.Db(), owner); };
    // The cost sheet's commands take over the callbacks already stored in the form. Both form
    // members must therefore be assigned before these lines, or the commands would receive empty
    // ones.
    costsheet::SethubiCaseCommands().Judgement = form.CaseJudgement;
    costsheet::SethubiCaseCommands().Registration = form.CaseRegistration;
    form.FreeFormFolder = [&db](QWidget *owner) {
        TFrmFreeFdr folder(db, owner);
        folder.Setup();
        folder.Execute(owner);
        // Reports whether a change was saved in the folder, read after Execute has returned.
        return folder.ChangeSaved();
    };
    form.HandoverExportC34 = [&db, &form](QWidget *owner) {
        RunSekRenC34Export(db, owner, form.FileChooser);
    };
    form.CostView = [&db, &editors](TVstDisp &tree, const QString &name, QWidget *owner) {
        return costsheet::ShowCostView(db, tree, name, owner, &editors);
    };
    form.CostDistrictUpdate = [&db](TVstDisp &tree, QWidget *owner) {
        return unitprice::RunCostDistrictUpdate(db, tree, owner);
    };
    form.KEntryBatchUpdate = [&db](TVstDisp &tree, QWidget *owner) {
        return std::unique_ptr<IKEntryBatchUpdate>(
            std::make_unique<unitprice::TKEntryBatchUpdate>(db, tree, owner));
    };
    form.Schedule = [&db](TVstDisp &tree, QWidget *owner) { return ShowSchedule(db, tree, owner); };
    form.ProgressTable = [&db](TVstDisp &tree, QWidget *owner) {
        return progress::ShowProgressTable(db, tree, owner);
    };
    form.SurplusSoil = [&db, &form](QWidget *owner) {
        ShowSurplusSoilSummary(db, form.Disp(), owner);
    };
    form.MaterialSummary = [&db, &form](QWidget *owner) {
        ShowMaterialSummary(db, form.Disp(), owner);
    };
    form.StandardVolumes = [&db](QWidget *owner) { ShowStandardVolumes(db, owner); };
    // Returns no value when the folder could not be opened at all, which differs from a result
    // with both flags false, where it was opened but needs no recalculation and saved nothing.
    form.ExcelFolder = [&db, &form](QWidget *owner) -> std::optional<TFrmMain::TFolderResult> {
        QString missing;
        // Only the answer 2 lets the command go on; with any other, the text CheckExcel left in
        // missing is appended to the error message.
        if (CheckExcel(&missing) != 2) {
            ShowError(QStringLiteral("Excelフォルダ機能を使用するには、表計算プログラムが必要です。"
                                     "\n") +
                      missing);
            return std::nullopt;
        }
        TFrmXlsFdr folder(owner);
        // An empty chooser is not copied over, so whatever the folder dialog was constructed with
        // stays in force.
        if (form.FileChooser)
            folder.FileChooser = form.FileChooser;
        folder.DesignModified = [&db] { db.Modified = true; };
        // Two nested choices: first a stored design entry, then a book within it. The inner
        // callback runs for the entry picked, and its dialog result is handed back to the entry
        // chooser.
        folder.StoredBookChooser =
            [&db, &form](QWidget *over) -> std::optional<TFrmXlsFdr::TStoredChoice> {
            std::optional<TFrmXlsFdr::TStoredChoice> choice;
            ChooseStoredDesignEntry(db, over, 13, &form.Disp(), [&](const QString &code) {
                TFrmXSlct books(over);
                books.Setup(ReadStoredBooks(db, code));
                const int chosen = books.Execute(over);
                // The choice is filled only when a book was really chosen, and it pairs the
                // entry's code with the book's key. Leaving the book list any other way keeps what
                // choice held before, which is empty at the start.
                if (chosen == TFrmXSlct::mrChosen)
                    choice = TFrmXlsFdr::TStoredChoice{code, books.ChosenKey()};
                return chosen;
            });
            return choice;
        };
        // Setup comes after the callbacks are in place, and takes the work that is open at this
        // moment.
        folder.Setup(db, db.WorkId(), form.Options().SEKATR);
        folder.Execute(owner);
        return TFrmMain::TFolderResult{folder.RecalcNeeded(), folder.Saved()};
    };
    form.ComposeWaterworks = [&db, &form](QWidget *owner) {
        return RunWaterComposition(db, form.Disp(), owner);
    };
    form.HandoverExportC18 = [&db, &form](QWidget *owner) {
        RunSekRenC18Export(db, owner, form.FileChooser);
    };
    form.HandoverExportC33 = [&db, &form](QWidget *owner) {
        // The options are fetched inside the callback, so each export uses the form's settings as
        // they are when the command runs.
        const TInstallOptions &o = form.Options();
        RunSekRenC33Export(db, {o.SekSupMode, o.OptQZQMode}, owner, form.FileChooser);
    };
    form.HandoverRegister = [&db, &form](QWidget *owner) {
        const TInstallOptions &o = form.Options();
        return RunZOVKFList(db, {o.SekSupMode, o.OptQZQMode}, owner);
    };
    form.HandoverImportC33 = [&db, &form](QWidget *owner) {
        const TInstallOptions &o = form.Options();
        return RunSekRenC33Import(db, {o.SekSupMode, o.OptQZQMode}, owner, form.FileChooser);
    };
    form.HandoverChecks = [&db](QWidget *owner) { return RunChkRD(db, owner); };
    form.QuantityClassTable = [&db](TVstDisp &tree, QWidget *owner) { RunSkEdit(db, tree, owner); };
    form.WorkSectionSummary = [&db](TVstDisp &tree, QWidget *owner) {
        OpenWorkSectionSummary(db, tree, owner);
    };
    form.HandoverImportC34 = [&db, &form](QWidget *owner) {
        return RunSekRenC34Import(db, owner, form.Options().OptWaterworks, form.FileChooser);
    };
    // Type 1 selects the print patterns; the Excel output below runs the same two steps with type
    // 2 and its own sheet dialog.
    form.BatchPrint = [&db, &editors](TVstDisp &tree, QWidget *owner) {
        RunSheetChoice<TFrmPSlct>(db, editors, 1, tree, owner);
    };
    form.ExcelOutput = [&db, &editors](TVstDisp &tree, QWidget *owner) {
        RunSheetChoice<TFrmESlct>(db, editors, 2, tree, owner);
    };
    // Starts with the same pattern choice as the batch print, type 1, but is written out because
    // TFrmMTSlct has a longer Setup and is shown with ShowModal.
    form.ContentsUpdate = [&db, &editors](TVstDisp &tree, QWidget *owner) {
        TFrmSlctPPatt pattern(owner);
        pattern.Setup(1);
        if (pattern.ShowDialog(owner) != 1)
            return;
        TFrmMTSlct dialog(db, editors, owner);
        dialog.Setup(&tree, 0, pattern.Pattern(), nullptr, 1);
        dialog.ShowModal(owner);
    };
    // The form is given as the context object, so Qt drops the connection when the form is
    // destroyed. That matters because instance was declared earlier and outlives the form.
    QObject::connect(&instance, &TSingleInstance::Raise, &form,
                     [&form] { ForceForegroundWindow(&form); });
    // Create runs only after all callbacks above are assigned, so anything it starts finds them in
    // place. If it fails, the program ends with status 1 without entering the event loop.
    if (!form.Create())
        return 1;
    // The main form is a dialog but is not run with exec() here; the application's own loop drives
    // it. Its finished signal therefore has to end that loop.
    QObject::connect(&form, &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
