// The tree commands that run a dialog first, shared by the windows whose rows follow their own
// copy of the design's tree: adding and changing items through the main tree's dialogs, the
// material row editor and the rounding dialogs; the model reads the rows again after each.
#include "calcsheets/ui/FrmMarumeLs.h"
#include "controls/TrNodeRules.h"
#include "controls/ui/VstView.h"
#include "costcalc/costsheet/ui/FrmTreeRowSheet.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "database/DbZQ.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "mainwindow/ui/FrmTrEdit.h"
#include "mainwindow/ui/TreeMasterDialogs.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/TreePane.h"

using namespace Qt::StringLiterals;

namespace zq::costsheet {

namespace {

// The sheet kind of the material editor's rows (代価表).

// The level rounding dialog of material rows, as the sheet's rounding command drives it.
class TMaterialRoundingDialog : public IMaterialRoundingDialog
{
public:
    // The tree and the owner are borrowed pointers. EditRounding may pass a null tree, which is
    // handed on to the form in Setup as it is.
    TMaterialRoundingDialog(TDbZQ &db, TVstView *tree, bool designMode, QWidget *owner)
        : m_form(&db, owner)
        , m_tree(tree)
        , m_designMode(designMode)
        , m_owner(owner)
    {
    }
    void SetAllCommon() override { m_form.SetAllCommon(); }
    void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                  const TMarume &rowMarume) override
    {
        m_form.MergeRow(cnv, rowCnv, marume, rowMarume);
    }
    void SetRefCommonFlags(const std::array<bool, 12> &marks) override
    {
        m_form.SetRefCommonFlags(marks);
    }
    // The caller knows only the row's data; the tree and the design mode kept since construction
    // are added here, so the row model can drive the dialog without holding either.
    void Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet, const calcsheets::TZryObj *material,
               TLsCnvMarume *cnv, TMarume &marume, bool several) override
    {
        m_form.Setup(m_tree, treeRecord, sheet, material, cnv, marume, several, m_designMode);
    }
    bool ShowModal() override { return m_form.ShowModal(m_owner) == QDialog::Accepted; }
    bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                    TMarume &rowMarume) const override
    {
        return m_form.ApplyToRow(cnv, rowCnv, marume, rowMarume);
    }

private:
    calcsheets::TFrmMarumeLs m_form;
    TVstView *m_tree;
    bool m_designMode;
    QWidget *m_owner;
};

} // namespace

// Reads the options again on every call instead of caching them. With no global resource the
// result is a default-constructed set, so callers need no check of their own.
TInstallOptions TFrmTreeRowSheet::ProgramOptions()
{
    const TZQResource *resource = ZQResource();
    return resource ? ReadInstallOptions(*resource) : TInstallOptions();
}

// Binds each command to its handler. The flag tells the variants apart: AddItems(true) opens the
// item editor while AddItems(false) opens a selection dialog, and AddMaterial(true) presets the
// new material from the item it belongs to.
void TFrmTreeRowSheet::ConnectDialogItems()
{
    SetHandler(sbTrMstRef, [this] { AddItems(false); });
    SetHandler(sbTrSpecial, [this] { AddItems(true); });
    SetHandler(sbZryIns, [this] { AddMaterial(false); });
    SetHandler(sbZrySucIns, [this] { AddMaterial(true); });
    SetHandler(sbTrEdit, [this] { EditItem(); });
    SetHandler(sbMarume, [this] { EditRounding(); });
}

// Goes through the sbMarume command instead of calling EditRounding directly, so the menu entry
// and the command share one handler.
void TFrmTreeRowSheet::MIMarumeClick()
{
    RunCommand(sbMarume);
}

// ---------------------------------------------------------------- items

bool TFrmTreeRowSheet::RunItemEditor(TVstNode *mainNode, int mode, int *addedLevel)
{
    // AddItems passes mode 1 and EditItem mode 3. m_tree is dereferenced below without a check, so
    // a caller has to rule out null first, as both do.
    const TInstallOptions options = ProgramOptions();
    TFrmTrEdit form(this);
    TTreeMasterDialogs dialogs(m_db, options, m_tree, this);
    // The form only borrows this local object, which therefore has to stay alive until ShowModal
    // has returned.
    form.MasterDialogs = &dialogs;
    form.Setup(*m_tree, ReadTrEditDesign(m_db, options.OptQZQMode), mainNode, mode, -1);
    if (form.ShowModal(this) != QDialog::Accepted)
        return false;
    // Written only after the dialog was accepted; on cancel the caller's variable keeps its
    // starting value. EditItem passes null because a change adds no level.
    if (addedLevel)
        *addedLevel = form.AddLevel();
    // A changed item may name the node its change must be recalculated from.
    if (TVstNode *recalc = form.RecalcNode(); recalc && mode == 3)
        m_tree->RecalcAfterEdit(recalc, 1, nullptr);
    return true;
}

// Adds items to the main tree at the node that matches the focused row, then has the row model
// take them over. The rows are a copy, so the dialogs must be given the main tree's node and the
// row model the row's own node.
void TFrmTreeRowSheet::AddItems(bool typed)
{
    TVstNode *node = Pane->FocusedNode();
    if (!node || !m_tree)
        return;
    // A negative count means the edit can't start. Otherwise the count is kept until the dialog
    // closes and goes back to ItemsAdded, so it has to be taken before anything is added.
    const int count = RowSheet()->BeginItemEdit(node);
    TVstNode *mainNode = RowSheet()->MainNodeOf(node);
    if (count < 0 || !mainNode)
        return;
    const TInstallOptions options = ProgramOptions();
    int added = -1;
    if (typed) {
        if (!RunItemEditor(mainNode, 1, &added))
            return;
    } else {
        // When no work attributes can be read, the optional is empty and the general selection
        // dialog below is used. Both conditions must hold for the first dialog: class 201 and a
        // RenkeiKubn of 0.
        const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
        // Designs of the estimate-linked classes take their items with the materials.
        if (work && GyomuKbnClass(work->SystemKubn) == 201 && work->RenkeiKubn == 0) {
            TFrmASlct dialog(m_db, this);
            dialog.Setup(m_tree, mainNode, -1);
            if (dialog.ShowModalOver(this) != QDialog::Accepted)
                return;
            added = dialog.AddedLevel();
        } else {
            TFrmMSlct dialog(m_db, options, this);
            dialog.Setup(m_tree, mainNode, -1, nullptr, nullptr);
            if (dialog.ShowModalOver(this) != QDialog::Accepted)
                return;
            added = dialog.AddLevel();
        }
    }
    // Reached only after an accepted dialog, since each cancel has already returned. The level is
    // the one the dialog reported for what it added.
    RowSheet()->ItemsAdded(node, added, count);
    ShowCommandResult();
}

// Runs the material editor and tells whether it was accepted. Callers pass the row model's
// LastZryObj; AddMaterialRow and WriteMaterialEdit later receive only the node, so that object is
// what carries the edited material between the steps.
bool TFrmTreeRowSheet::EditMaterial(calcsheets::TZryObj &material, int mode,
                                    const unitprice::TZryEditPreset &preset)
{
    // The editor's interface asks for a sheet and rounding settings as well. These are locals set
    // up for the price breakdown kind and dropped on return, so only the material and the modal
    // result matter to the caller.
    TLsObj sheet;
    sheet.LsTyp = skPriceBreakdown;
    TLsCnvMarume cnv;
    ReadLsCnvMarume(cnv, QString());
    TMarume marume;
    InitMarume(skPriceBreakdown, marume);
    const TInstallOptions options = ProgramOptions();
    const unitprice::TZryEditResult result =
        unitprice::ExecZryEdit(m_db, m_tree ? &m_tree->Tree() : nullptr, nullptr, marume, cnv,
                               material, unitprice::TZryEditMode(mode), sheet, int(CostCalcMode()),
                               m_trackWork, options.OptWaterworks, this, preset);
    return result.ModalResult == QDialog::Accepted;
}

// Works from an item (level 4) or from a material row; on other levels, or with no focused object,
// nothing happens.
void TFrmTreeRowSheet::AddMaterial(bool inherit)
{
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || (obj->TrLvl != 4 && obj->TrLvl != kMaterialLevel))
        return;
    // Has to come before the dialog, because LastZryObj is the object the editor is about to work
    // on.
    RowSheet()->ResetZryObj();
    // The dialog numbers a new material itself, unless codes are typed by hand: then the code
    // starts as "W". What it presets replaces the fields the new row starts with.
    unitprice::TZryEditPreset preset;
    if (GlobalSettings.RenkeiSP != 1)
        preset.Code = u"W"_s;
    if (inherit) {
        // On an item row the item itself supplies name, Kika and unit; on a material row its
        // parent does. If the parent has no object, those three presets stay unset and the dialog
        // still opens.
        if (const TTrObj *item = obj->TrLvl == 4 ? obj : GetTrObj(node->GetParent())) {
            preset.Name = item->TrNam;
            preset.Kika = item->TrKika;
            preset.Tani = item->TrTani;
        }
    }
    if (!EditMaterial(RowSheet()->LastZryObj, int(unitprice::TZryEditMode::AddSpecial), preset))
        return;
    RowSheet()->AddMaterialRow(node);
    RowSheet()->ClearClipboards();
    ShowCommandResult();
}

// Material rows are edited in place through LastZryObj, while higher levels are edited in the main
// tree and then taken over by ItemChanged. Levels outside 1 to kMaterialLevel are ignored.
void TFrmTreeRowSheet::EditItem()
{
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl < 1 || obj->TrLvl > kMaterialLevel || !m_tree)
        return;
    // Done before any dialog opens, so the clipboards are emptied even when the user then cancels.
    // AddMaterial clears them only after acceptance.
    RowSheet()->ClearClipboards();
    if (obj->TrLvl == kMaterialLevel) {
        // The order of the two conditions matters: the editor opens only once the row has been
        // read into LastZryObj, and a cancel returns before WriteMaterialEdit could store
        // anything.
        if (!RowSheet()->ReadMaterialEdit(node) ||
            !EditMaterial(RowSheet()->LastZryObj, int(unitprice::TZryEditMode::Change), {}))
            return;
        RowSheet()->WriteMaterialEdit(node);
        ShowCommandResult();
        return;
    }
    if (RowSheet()->BeginItemEdit(node) < 0)
        return;
    if (!RunItemEditor(RowSheet()->MainNodeOf(node), 3, nullptr))
        return;
    RowSheet()->ItemChanged(node);
    ShowCommandResult();
}

// ---------------------------------------------------------------- rounding

void TFrmTreeRowSheet::EditRounding()
{
    TVstView &view = Pane->View();
    // The first selected row alone decides which dialog opens. Keyboard focus must be in the tree
    // or the work grid, otherwise the command does nothing.
    const TTrObj *first = GetTrObj(view.GetFirstSelected());
    if (!first || !(view.hasFocus() || WorkGrid()->hasFocus()))
        return;
    bool done = false;
    if (first->TrLvl == 4) {
        // The row model gathers the targets and calls back with them, which keeps the dialog out
        // of the model. An empty optional from the dialog means no result, so it becomes false
        // here.
        done = RowSheet()->EditItemRounding(
            [this](const TLsObj &sheet, const std::vector<TMarumeTarget> &items) {
                return EditLevelRounding(this, m_db, ReadTrEditDesign(m_db, false), sheet, items,
                                         nullptr)
                    .has_value();
            });
    } else if (first->TrLvl == kMaterialLevel) {
        // The cast yields null when the main tree is not a TVstView, and a missing m_tree gives
        // null too. The dialog object is local, so EditMaterialRounding may use it only during the
        // call.
        TMaterialRoundingDialog dialog(m_db,
                                       m_tree ? dynamic_cast<TVstView *>(&m_tree->Tree()) : nullptr,
                                       DesignBook->DesignMode(), this);
        done = RowSheet()->EditMaterialRounding(dialog);
    }
    if (done)
        ShowCommandResult();
}

} // namespace zq::costsheet
