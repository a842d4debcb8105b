// The cost build-up sheet's commands that run a dialog or another editor first: the 代価表 and
// the 一般計算書 through the editor factory, the calculation conditions, the overhead settings
// and the batch update; the model reads the rows again after each.
#include "calcsheets/ui/FrmMarumeLs.h"
#include "controls/TrNodeRules.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VstView.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "costcalc/ui/FrmSekPaJkn.h"
#include "costcalc/ui/FrmSekPaSkh.h"
#include "costcalc/ui/FrmSekPaSkhOpt.h"
#include "costcalc/unitprice/ui/FrmSekPaIkkatsu.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "database/DbZQ.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQResource.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "mainwindow/ui/FrmTrEdit.h"
#include "mainwindow/ui/TreeMasterDialogs.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmTenki.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace zq::costsheet {

// Wires the window's commands that first run a dialog, the quantity transfer or another sheet
// editor. For the dialogs and editors the path is the same: take the pane's focused node or the
// design tree, run the modal step, tell Model what changed, then let ShowCommandResult show it.
// Dialogs and editors work on nodes of the main tree, so pane nodes pass through Model->MainNodeOf
// first. The case-data functions sit in the one static object returned here by reference, and the
// handlers look at it when they run, so they can be installed after the window is wired.
TSethubiCaseCommands &SethubiCaseCommands()
{
    static TSethubiCaseCommands commands;
    return commands;
}

// The handlers read the focused node and m_tree when they run, so wiring needs no tree yet. The
// actions and DesignBook must exist already, because they are used here directly.
void TFrmSethubi::ConnectDialogCommands()
{
    SetHandler(sbCPDEdit, [this] { OpenPriceSheet(); });
    SetHandler(sbSekPaJkn, [this] {
        TVstNode *node = Pane->FocusedNode();
        // The dialog gets the main tree's node, while ConditionsChanged below gets the pane's own.
        TVstNode *mainNode = node ? Model->MainNodeOf(node) : nullptr;
        if (!mainNode || !m_tree)
            return;
        const TInstallOptions options = ProgramOptions();
        if (ExecuteSekPaJkn({options.SekSupMode, m_trackWork}, *m_tree, mainNode, this) !=
            QDialog::Accepted)
            return;
        Model->ConditionsChanged(node);
        ShowCommandResult();
    });
    SetHandler(sbSekPaSkh, [this] {
        int result = 0;
        // Track work has its own overhead dialog; every other cost mode takes the Opt one.
        if (CostMode == cmTrackWork) {
            TFrmSekPaSkh dialog(m_db, this);
            dialog.Setup();
            result = dialog.ShowModalOver(this);
        } else {
            TFrmSekPaSkhOpt dialog(m_db, this);
            dialog.Setup();
            result = dialog.ShowModalOver(this);
        }
        if (result != QDialog::Accepted)
            return;
        Model->OverheadSettingsChanged();
        ShowCommandResult();
    });
    SetHandler(sbSekPaIkkatsu, [this] {
        if (!m_tree)
            return;
        unitprice::TFrmSekPaIkkatsu dialog(m_db, this);
        dialog.Setup(m_tree, nullptr, 0);
        if (dialog.ShowModalOver(this) != QDialog::Accepted)
            return;
        // Kept across BatchUpdated and put back before the result is shown, so the batch update
        // cannot change whether the material rows are on.
        const bool materials = Model->MaterialsShown;
        Model->BatchUpdated();
        Model->MaterialsShown = materials;
        ShowCommandResult();
    });

    // The case-data commands run on the design as this window left it in the work tables, with
    // its quantities transferred first.
    SetHandler(sbSekSupJLst, [this] {
        if (!m_tree)
            return;
        // Tested before the transfer, so that a command with nothing installed only reports this
        // and transfers no quantities.
        if (!SethubiCaseCommands().CheckList) {
            NotReady(Command(sbSekSupJLst));
            return;
        }
        RunQuantityTransfer(m_db, *m_tree, this);
        SethubiCaseCommands().CheckList(*m_tree, this);
    });
    SetHandler(sbSekSupJLstDSim, [this] {
        if (!m_tree)
            return;
        if (!SethubiCaseCommands().Judgement) {
            NotReady(Command(sbSekSupJLstDSim));
            return;
        }
        RunQuantityTransfer(m_db, *m_tree, this);
        SethubiCaseCommands().Judgement(*m_tree, this);
    });
    SetHandler(sbSekSupJLstDPut, [this] {
        // Registration takes no tree; the transfer before it does.
        if (!m_tree)
            return;
        if (!SethubiCaseCommands().Registration) {
            NotReady(Command(sbSekSupJLstDPut));
            return;
        }
        RunQuantityTransfer(m_db, *m_tree, this);
        SethubiCaseCommands().Registration(this);
    });

    // 一般計算書を開く: a submenu of the 種別's general calculation sheets, filled as it opens.
    QAction *calcSheets = Command(sbCGGEdit);
    QAction *twin = PopupTwin(calcSheets);
    // The command and its popup twin each get a menu of their own, with the window as parent to
    // delete it. Filling on aboutToShow makes the entries follow the node focused at that moment.
    for (QAction *item : {calcSheets, twin}) {
        auto *menu = new QMenu(this);
        menu->setObjectName(u"MenuOf"_s + item->objectName());
        item->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillCalcSheetMenu(menu); });
    }
    // The item itself only opens its submenu.
    SetHandler(sbCGGEdit, [] {});

    // A double click on a data row's number opens its 代価表.
    connect(DesignBook, &TDesignSpred::OnMouseDown, this,
            [this](TDesignGrid *grid, Qt::MouseButton button, TShiftState shift, int x, int y) {
                if (button != Qt::LeftButton || !(shift & ssDouble))
                    return;
                const TGridCoord cell = grid->MouseCoord(x, y);
                // Column 0 holds the row numbers, and DataRow is negative for a grid row that
                // stands for no model row.
                if (cell.X != 0 || DataRow(cell.Y) < 0)
                    return;
                // The clicked row becomes the sheet's selection.
                grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), cell.Y);
                // The order matters: the grid's row is selected, the tree follows it, and SetMenus
                // then renews the command states. OpenPriceSheet works on the pane's focused node,
                // so without the sync it could open the sheet of the row focused before.
                SelectCurrentGridRow();
                SyncTreeFromGrid();
                SetMenus();
                // Where the command is hidden or disabled for this row, the double click just
                // selects it.
                if (Command(sbCPDEdit)->isVisible() && Command(sbCPDEdit)->isEnabled())
                    RunCommand(sbCPDEdit);
            });
}

// No value means that no editor ran: either the factory, its window or the tree is missing, which
// the user is told, or Create returned nothing, which passes silently. Once an editor was shown a
// result always comes back, even if nothing was saved, so callers still have to test its flags.
std::optional<TEditorResult> TFrmSethubi::OpenSheetEditor(TVstNode *mainNode, TLsObj &sheet,
                                                          qint32 startItem)
{
    const int type = SheetKindEditor(sheet.LsTyp);
    if (!Editors || !Editors->HasWindow(type) || !m_tree) {
        ShowInfo(EditorMissingMessage(sheet.LsTyp));
        return std::nullopt;
    }
    TSheetEditorContext context{m_tree->Record(mainNode), &sheet, type};
    context.Tree = m_tree;
    context.TreeNode = mainNode;
    context.StartItem = startItem;
    std::unique_ptr<ISheetEditor> editor = Editors->Create(context);
    if (!editor)
        return std::nullopt;
    Pane->View().viewport()->update();
    editor->ShowModal();
    return editor->Result();
}

// ---------------------------------------------------------------- sheets

void TFrmSethubi::OpenPriceSheet()
{
    TVstNode *node = Pane->FocusedNode();
    if (!node)
        return;
    qint32 start = -1;
    TLsObj *sheet = Model->PriceSheetToOpen(node, start);
    if (!sheet)
        return;
    const TTrObj *obj = GetTrObj(node);
    // A material row opens the sheet on its parent item, but the model is later told about the
    // focused material row itself.
    TVstNode *item = obj && obj->TrLvl == kMaterialLevel ? node->GetParent() : node;
    TVstNode *mainNode = Model->MainNodeOf(item);
    const std::optional<TEditorResult> result = OpenSheetEditor(mainNode, *sheet, start);
    if (!result)
        return;
    // Passed on even when Saved is false, since the other three flags are reported separately; the
    // rows are shown again only after a save.
    Model->PriceSheetEdited(
        node, *sheet,
        {result->Saved, result->MaterialRecalc, result->MaterialChanged, result->RootRecalc});
    if (result->Saved)
        ShowCommandResult();
}

void TFrmSethubi::FillCalcSheetMenu(QMenu *menu)
{
    menu->clear();
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    // Only levels 3 and 4 have entries; on any other node the menu stays empty.
    if (!obj || (obj->TrLvl != 3 && obj->TrLvl != 4))
        return;
    for (const TCalcSheetMenuItem &entry : Model->CalcSheetMenu(node)) {
        QAction *item = menu->addAction(entry.Caption);
        item->setEnabled(entry.Enabled);
        // A negative tag names no sheet, so its entry stays a caption without icon or action.
        if (entry.Tag < 0)
            continue;
        // Image +2 marks a 細別 that has no quantity in the sheet yet.
        const TTrObj *group = obj->TrLvl == 3 ? obj : GetTrObj(node->GetParent());
        // Tags index the sheet list of the level 3 node, so a level 4 node looks in its parent's
        // list. Tag 2 needs a list of at least 3 sheets.
        if (group && group->LsList && entry.Tag < group->LsList->Count()) {
            const int kind = group->LsList->GetItem(entry.Tag)->LsTyp;
            item->setIcon(ResImages(TResImageList::ImgLsvSmall)
                              .value(SheetKindImage(kind) + (entry.QuantityMissing ? 2 : 0)));
        }
        // The tag is captured by value because entry is gone when the item is clicked.
        connect(item, &QAction::triggered, this, [this, tag = entry.Tag] {
            // An exception must not leave a slot into Qt's event loop, so the error is shown here
            // and SetMenus still runs.
            try {
                OpenCalcSheet(tag);
            } catch (const EZQError &e) {
                ShowError(e.Message());
            }
            SetMenus();
        });
    }
}

void TFrmSethubi::OpenCalcSheet(int tag)
{
    // The editor is modal but events go on running, so a second call could arrive while one is
    // open; it is dropped. The scope guard clears the flag on every way out, exceptions included.
    if (m_openingCalcSheet)
        return;
    m_openingCalcSheet = true;
    const auto done = qScopeGuard([this] { m_openingCalcSheet = false; });
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || (obj->TrLvl != 3 && obj->TrLvl != 4))
        return;
    TVstNode *group = obj->TrLvl == 3 ? node : node->GetParent();
    TVstNode *mainGroup = Model->MainNodeOf(group);
    TVstNode *mainNode = Model->MainNodeOf(node);
    TTrObj *groupObj = GetTrObj(group);
    // The tag dates from when the menu was filled, so it is checked against the list as it stands
    // now.
    if (!mainGroup || !mainNode || !groupObj || !groupObj->LsList || tag < 0 ||
        tag >= groupObj->LsList->Count() || !m_tree)
        return;
    // The main tree selects the focused node itself, even at level 4, although the editor opens on
    // its level 3 group.
    m_tree->Tree().SelectNodes({mainNode}, true, false);
    const std::optional<TEditorResult> result =
        OpenSheetEditor(mainGroup, *groupObj->LsList->GetItem(tag), -1);
    // A change to the rounding alone also counts here; without either flag the model is not told.
    if (!result || !(result->Saved || result->RoundingSaved))
        return;
    Model->CalcSheetEdited(node);
    ShowCommandResult();
}

} // namespace zq::costsheet
