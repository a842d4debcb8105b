// The cost build-up sheet's commands that run a dialog or another editor first: adding and
// changing items through the main tree's dialogs, the material row editor, the 代価表 and the
// 一般計算書 through the editor factory, the rounding dialogs, the calculation conditions, the
// overhead settings and the batch update; the model reads the rows again after each.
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
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace zq::costsheet {

namespace {

// The sheet kind of the material editor's rows (代価表).
constexpr int kPriceSheetKind = 0x4A1000;

TInstallOptions ProgramOptions()
{
    const TZQResource *resource = ZQResource();
    return resource ? ReadInstallOptions(*resource) : TInstallOptions();
}

// The level rounding dialog of material rows, as the sheet's rounding command drives it.
class TMaterialRoundingDialog : public IMaterialRoundingDialog
{
public:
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

void TFrmSethubi::ConnectDialogCommands()
{
    SetHandler(sbTrMstRef, [this] { AddItems(false); });
    SetHandler(sbTrSpecial, [this] { AddItems(true); });
    SetHandler(sbZryIns, [this] { AddMaterial(false); });
    SetHandler(sbZrySucIns, [this] { AddMaterial(true); });
    SetHandler(sbTrEdit, [this] { EditItem(); });
    SetHandler(sbCPDEdit, [this] { OpenPriceSheet(); });
    SetHandler(sbMarume, [this] { EditRounding(); });
    SetHandler(sbSekPaJkn, [this] {
        TVstNode *node = Pane->FocusedNode();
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
        const bool materials = Model->MaterialsShown;
        Model->BatchUpdated();
        Model->MaterialsShown = materials;
        ShowCommandResult();
    });

    // 一般計算書を開く: a submenu of the 種別's general calculation sheets, filled as it opens.
    QAction *calcSheets = Command(sbCGGEdit);
    QAction *twin = PopupTwin(calcSheets);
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
                if (cell.X != 0 || DataRow(cell.Y) < 0)
                    return;
                // The clicked row becomes the sheet's selection.
                grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), cell.Y);
                SelectCurrentGridRow();
                SyncTreeFromGrid();
                SetMenus();
                if (Command(sbCPDEdit)->isVisible() && Command(sbCPDEdit)->isEnabled())
                    RunCommand(sbCPDEdit);
            });
}

void TFrmSethubi::MIMarumeClick()
{
    RunCommand(sbMarume);
}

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

// ---------------------------------------------------------------- items

bool TFrmSethubi::RunItemEditor(TVstNode *mainNode, int mode, int *addedLevel)
{
    const TInstallOptions options = ProgramOptions();
    TFrmTrEdit form(this);
    TTreeMasterDialogs dialogs(m_db, options, m_tree, this);
    form.MasterDialogs = &dialogs;
    form.Setup(*m_tree, ReadTrEditDesign(m_db, options.OptQZQMode), mainNode, mode, -1);
    if (form.ShowModal(this) != QDialog::Accepted)
        return false;
    if (addedLevel)
        *addedLevel = form.AddLevel();
    // A changed item may name the node its change must be recalculated from.
    if (TVstNode *recalc = form.RecalcNode(); recalc && mode == 3)
        m_tree->RecalcAfterEdit(recalc, 1, nullptr);
    return true;
}

void TFrmSethubi::AddItems(bool typed)
{
    TVstNode *node = Pane->FocusedNode();
    if (!node || !m_tree)
        return;
    const int count = Model->BeginItemEdit(node);
    TVstNode *mainNode = Model->MainNodeOf(node);
    if (count < 0 || !mainNode)
        return;
    const TInstallOptions options = ProgramOptions();
    int added = -1;
    if (typed) {
        if (!RunItemEditor(mainNode, 1, &added))
            return;
    } else {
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
    Model->ItemsAdded(node, added, count);
    ShowCommandResult();
}

bool TFrmSethubi::EditMaterial(calcsheets::TZryObj &material, int mode)
{
    TLsObj sheet;
    sheet.LsTyp = kPriceSheetKind;
    TLsCnvMarume cnv;
    ReadLsCnvMarume(cnv, QString());
    TMarume marume;
    InitMarume(kPriceSheetKind, marume);
    const TInstallOptions options = ProgramOptions();
    const unitprice::TZryEditResult result =
        unitprice::ExecZryEdit(m_db, m_tree ? &m_tree->Tree() : nullptr, nullptr, marume, cnv,
                               material, unitprice::TZryEditMode(mode), sheet, int(CostCalcMode()),
                               m_trackWork, options.OptWaterworks, this);
    return result.ModalResult == QDialog::Accepted;
}

void TFrmSethubi::AddMaterial(bool inherit)
{
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || (obj->TrLvl != 4 && obj->TrLvl != kMaterialLevel))
        return;
    Model->ResetZryObj();
    calcsheets::TZryObj &material = Model->LastZryObj;
    if (inherit) {
        const TTrObj *item = obj->TrLvl == 4 ? obj : GetTrObj(node->GetParent());
        if (item) {
            material.Name = item->TrNam;
            material.Kika = item->TrKika;
            material.Tani = item->TrTani;
        }
    }
    if (!EditMaterial(material, int(unitprice::TZryEditMode::AddSpecial)))
        return;
    Model->AddMaterialRow(node);
    Model->ClearClipboards();
    ShowCommandResult();
}

void TFrmSethubi::EditItem()
{
    TVstNode *node = Pane->FocusedNode();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl < 1 || obj->TrLvl > kMaterialLevel || !m_tree)
        return;
    Model->ClearClipboards();
    if (obj->TrLvl == kMaterialLevel) {
        if (!Model->ReadMaterialEdit(node) ||
            !EditMaterial(Model->LastZryObj, int(unitprice::TZryEditMode::Change)))
            return;
        Model->WriteMaterialEdit(node);
        ShowCommandResult();
        return;
    }
    if (Model->BeginItemEdit(node) < 0)
        return;
    if (!RunItemEditor(Model->MainNodeOf(node), 3, nullptr))
        return;
    Model->ItemChanged(node);
    ShowCommandResult();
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
    TVstNode *item = obj && obj->TrLvl == kMaterialLevel ? node->GetParent() : node;
    TVstNode *mainNode = Model->MainNodeOf(item);
    const std::optional<TEditorResult> result = OpenSheetEditor(mainNode, *sheet, start);
    if (!result)
        return;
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
    if (!obj || (obj->TrLvl != 3 && obj->TrLvl != 4))
        return;
    for (const TCalcSheetMenuItem &entry : Model->CalcSheetMenu(node)) {
        QAction *item = menu->addAction(entry.Caption);
        item->setEnabled(entry.Enabled);
        if (entry.Tag < 0)
            continue;
        // Image +2 marks a 細別 that has no quantity in the sheet yet.
        const TTrObj *group = obj->TrLvl == 3 ? obj : GetTrObj(node->GetParent());
        if (group && group->LsList && entry.Tag < group->LsList->Count()) {
            const int kind = group->LsList->GetItem(entry.Tag)->LsTyp;
            item->setIcon(ResImages(TResImageList::ImgLsvSmall)
                              .value(SheetKindImage(kind) + (entry.QuantityMissing ? 2 : 0)));
        }
        connect(item, &QAction::triggered, this, [this, tag = entry.Tag] {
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
    if (!mainGroup || !mainNode || !groupObj || !groupObj->LsList || tag < 0 ||
        tag >= groupObj->LsList->Count() || !m_tree)
        return;
    m_tree->Tree().SelectNodes({mainNode}, true, false);
    const std::optional<TEditorResult> result =
        OpenSheetEditor(mainGroup, *groupObj->LsList->GetItem(tag), -1);
    if (!result || !(result->Saved || result->RoundingSaved))
        return;
    Model->CalcSheetEdited(node);
    ShowCommandResult();
}

// ---------------------------------------------------------------- rounding

void TFrmSethubi::EditRounding()
{
    TVstView &view = Pane->View();
    const TTrObj *first = GetTrObj(view.GetFirstSelected());
    if (!first || !(view.hasFocus() || WorkGrid()->hasFocus()))
        return;
    bool done = false;
    if (first->TrLvl == 4) {
        done = Model->EditItemRounding(
            [this](const TLsObj &sheet, const std::vector<TMarumeTarget> &items) {
                return EditLevelRounding(this, m_db, ReadTrEditDesign(m_db, false), sheet, items,
                                         nullptr)
                    .has_value();
            });
    } else if (first->TrLvl == kMaterialLevel) {
        TMaterialRoundingDialog dialog(m_db,
                                       m_tree ? dynamic_cast<TVstView *>(&m_tree->Tree()) : nullptr,
                                       DesignBook->DesignMode(), this);
        done = Model->EditMaterialRounding(dialog);
    }
    if (done)
        ShowCommandResult();
}

} // namespace zq::costsheet
