// The item commands of the unit-price sheet editor: adding items from the masters or as special
// items, changing an item, the selection toggle and the item switches, 標準図集参照, and cut,
// copy, paste, 直下に複写, delete and drag and drop in the 細別 tree.
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "controls/ui/VstView.h"
#include "costcalc/productivity/STModule.h"
#include "costcalc/unitprice/CalPServices.h"
#include "costcalc/unitprice/CalPWork.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "costcalc/unitprice/ui/FrmZryRefY.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/references/ui/FrmTanRef.h"
#include "tablesheets/references/ui/FrmZryRef.h"
#include "tablesheets/ui/FrmZryRefR.h"

#include <QApplication>
#include <QScopeGuard>

namespace zq::unitprice {

using namespace calcsheets;
using namespace Qt::StringLiterals;

namespace {

const QString kAddLevelQuestion = u"追加先の体系レベルを選択してください。"_s;

bool WaterworksVariant()
{
    const TZQResource *resource = ZQResource();
    return resource && ReadInstallOptions(*resource).OptWaterworks;
}

} // namespace

void TFrmCalP::SetupItemCommands()
{
    InitTankaSearch(TankaSearch);
    InitTankaSelect(TankaSelect);
    Commands.NodeChanged = [this](TVstNode *node, bool repaint) {
        if (TSbtItem *item = ItemOf(node)) {
            CalcNode(*item);
            if (repaint)
                UpdateNodeImage(node, true);
        }
    };
    Model.ItemRemoving = [this](TSbtItem &item) {
        if (m_quantityItem == &item)
            m_quantityItem = Model.Root;
        DetachEditor(&item);
    };
    auto newCode = [this] {
        QString code;
        if (m_db)
            m_db->NewZairCode(m_db->WorkId(), code, true);
        return code;
    };
    Clipboard.NewZairCode = newCode;
    Price.NewZairCode = newCode;
    Clipboard.CopyNames = GlobalSettings.BasicSysCopyName;
    Commands.LinkLv6Rounding = GlobalSettings.BasicMarumeLv6SaibLink;
    Commands.LinkLv6Mode = qint16(GlobalSettings.BasicMarumeLv6LinkMode);
    Commands.WaterworksVariant = WaterworksVariant();
    // A new 諸雑費 item gets the calculation classes of its breakdown.
    Commands.SetCalcClasses = [this](TVstNode *node) {
        StoreSekPaKbn(node ? node->GetParent() : nullptr);
    };

    connect(MIZryAddMst, &QAction::triggered, this, [this] { MIZryAddMstClick(); });
    connect(MIZryAddUsr, &QAction::triggered, this, [this] { MIZryAddUsrClick(); });
    connect(MIZryEdit, &QAction::triggered, this, [this] { MIZryEditClick(); });
    connect(MITreeSelect, &QAction::triggered, this, [this] { MITreeSelectClick(); });
    connect(MIVolExistOn, &QAction::triggered, this, [this] { MIVolExistClick(1); });
    connect(MIVolExistOff, &QAction::triggered, this, [this] { MIVolExistClick(0); });
    connect(MISansikiChkTrue, &QAction::triggered, this, [this] { MISansikiChkClick(1); });
    connect(MISansikiChkFalse, &QAction::triggered, this, [this] { MISansikiChkClick(0); });
    connect(MIRenFlagTrue, &QAction::triggered, this, [this] { MIRenFlagClick(1); });
    connect(MIRenFlagFalse, &QAction::triggered, this, [this] { MIRenFlagClick(0); });
    connect(MITSMRef, &QAction::triggered, this, [this] { MITSMRefClick(); });
    connect(MICopyUnder, &QAction::triggered, this, [this] { MICopyUnderClick(); });
    SetupItemDrag();
}

// ------------------------------------------------------------------ the dialogs

bool TFrmCalP::SearchMaterial(TVstNode *node, TZryObj &zry, QString &priceYmd)
{
    if (Dialogs.Search)
        return Dialogs.Search(node, zry, priceYmd);
    if (!m_db)
        return false;
    const int group = GyomuKbnClass(Model.Project.SystemKubn);
    if (IsPriceSheet() || (group == 101 && Commands.WaterworksVariant)) {
        TFrmZryRefR form(*m_db, m_db->WorkId(), this);
        if (IsPriceSheet())
            form.Setup(&zry, true, LvlItem, node, &TankaSearch);
        else
            form.Setup(&zry, false, nullptr, nullptr, nullptr);
        const bool chosen = form.ShowModalOver(this) == 1;
        priceYmd = form.PriceYmd();
        return chosen;
    }
    // The material searches start from the design's node.
    const TVstTree *design = TreeDisp ? &TreeDisp->Tree() : nullptr;
    if (group >= 201) {
        TFrmZryRefN form(*m_db, this);
        form.Setup(design, &zry);
        return form.ShowModalOver(this) == 1;
    }
    TFrmZryRef form(*m_db, this);
    form.Setup(design, &zry, &TankaSelect);
    return form.ShowModalOver(this) == 1;
}

int TFrmCalP::PickRegisteredPrice(TZryObj &zry, TFYTankaList &list, const QString &caption,
                                  const QString &date)
{
    if (Dialogs.PickRegistered)
        return Dialogs.PickRegistered(zry, list, caption, date);
    return m_db ? ExecZryRefY(*m_db, zry, list, caption, date, DruvoMode == 1, this) : 0;
}

TZryEditResult TFrmCalP::EditMaterialRow(TSbtItem &item, TZryEditMode mode)
{
    if (Dialogs.EditRow)
        return Dialogs.EditRow(item, mode);
    if (!m_db)
        return {};
    const TVstTree *design = TreeDisp ? &TreeDisp->Tree() : nullptr;
    return ExecZryEdit(*m_db, design, item.Node, item.Marume, item.LsCnvMarume, item.Sub, mode,
                       FLsData, DruvoMode, TrackWork, Commands.WaterworksVariant, this);
}

// ------------------------------------------------------------------ nodes

std::unique_ptr<TDbTblTool> TFrmCalP::WorkTool() const
{
    if (!m_db)
        return nullptr;
    auto tool = std::make_unique<TDbTblTool>(m_db);
    tool->SetWorkNo(m_db->WorkId());
    tool->Formula = m_db->FormulaServices.get();
    return tool;
}

TVstNode *TFrmCalP::InsertItem(TVstNode *node, bool asChild, bool after)
{
    TVstNode *added = Model.InsertItem(node, asChild, after);
    SyncItemEditors();
    if (TSbtItem *item = ItemOf(added))
        CalcNode(*item);
    return added;
}

void TFrmCalP::DeleteItemNode(TVstNode *node)
{
    Model.RemoveNode(node);
}

void TFrmCalP::SyncItemEditors()
{
    Cycle.TopItems.clear();
    for (TVstNode *node : Model.AllNodes()) {
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        const bool top = node->GetParent() == nullptr;
        if (!EditorOf(item)) {
            AttachEditor(item, false, top);
            FillItemEditor(*item, *EditorOf(item));
        } else if (top) {
            Cycle.TopItems.push_back(item);
        }
    }
}

void TFrmCalP::TakeEditorRows()
{
    TakePendingEdits();
    for (TVstNode *node : Model.AllNodes())
        if (TSbtItem *item = ItemOf(node); item && EditorOf(item))
            ReadItemEditor(*item, *EditorOf(item));
}

void TFrmCalP::ClearCutMarks()
{
    Clipboard.ClearCutMarks();
    SetClipboardData(std::make_unique<QMimeData>());
}

void TFrmCalP::FollowPriceTable()
{
    if (!IsPriceSheet())
        return;
    ShowPriceTable(true);
    FocusRowOfItem();
}

void TFrmCalP::FocusQuantityCell()
{
    if (CurrentPageType() != ptPriceTable) {
        LvlItem->setFocus();
        return;
    }
    TDesignGrid *grid = WorkGrid();
    if (grid && grid->Row() >= 0) {
        grid->SetCol(Columns.Sury);
        grid->setFocus();
    } else {
        LvlItem->setFocus();
    }
}

// ------------------------------------------------------------------ adding and changing

void TFrmCalP::MIZryAddMstClick()
{
    const bool price = IsPriceSheet();
    const QString masterDate = Model.Project.MasterYmd;
    QString date = masterDate;
    TFYTankaList list;
    if (price)
        FillPriceList(Model, list);
    TVstNode *node = InsertItemAtAskedPlace();
    if (!node)
        return;
    const auto clear = qScopeGuard([this] { ClearCutMarks(); });
    TSbtItem &item = *ItemOf(node);
    bool added = false;
    QString priceYmd;
    if (SearchMaterial(node, item.Sub, priceYmd)) {
        if (price) {
            if (Model.Project.Revised() && !priceYmd.isEmpty())
                date = item.Sub.mstymd = priceYmd;
            if (IsTorokuCode(item.Sub.Code))
                PickRegisteredPrice(item.Sub, list, QString(), date);
            node->SetText(TCalPSheet::Caption(item));
            Commands.TakeMaterialRounding(item);
            Commands.WriteMasterSettings(item);
            Commands.TakeParentSettings(item);
            added = true;
        } else if (EditMaterialRow(item, TZryEditMode::AddFromMaster).ModalResult == 1) {
            node->SetText(TCalPSheet::Caption(item));
            Commands.TakeMaterialRounding(item);
            added = true;
        }
    }
    if (!added) {
        DeleteItemNode(node);
        return;
    }
    MarkItemAdded(node);
    FinishAddedItem(node);
    if (!price)
        return;
    const bool moduleApplied = ApplyModule && ApplyModule(false);
    {
        TBusyCursor busy;
        const std::unique_ptr<TDbTblTool> tool = WorkTool();
        Commands.Tool = tool.get();
        const auto done = qScopeGuard([this] { Commands.Tool = nullptr; });
        Commands.PriceAddedItem(item, date, list, moduleApplied,
                                [this, &date](TSbtItem &picked, const QString &title) {
                                    TFYTankaList none;
                                    PickRegisteredPrice(picked.Sub, none, title, date);
                                });
    }
    FollowPriceTable();
    FocusQuantityCell();
}

TVstNode *TFrmCalP::InsertItemAtAskedPlace()
{
    const std::optional<TCalPAddPlace> place =
        Commands.AddPlace(LvlItem->GetFocused(), kAddLevelQuestion);
    return place ? InsertItem(place->Target, place->AsChild, false) : nullptr;
}

void TFrmCalP::MarkItemAdded(TVstNode *node)
{
    SetModified(true);
    if (Commands.WaterworksVariant)
        Price.InheritShiftKind(node);
}

void TFrmCalP::FinishAddedItem(TVstNode *node)
{
    LvlItem->MakeVisible(node);
    LvlItem->SelectNodes({node}, true, false);
    LvlItemChange(node);
}

void TFrmCalP::MIZryAddUsrClick()
{
    if (!TakeCommandGuard())
        return;
    const bool price = IsPriceSheet();
    TVstNode *node = InsertItemAtAskedPlace();
    if (!node)
        return;
    const auto clear = qScopeGuard([this] { ClearCutMarks(); });
    TSbtItem &item = *ItemOf(node);
    if (EditMaterialRow(item, TZryEditMode::AddSpecial).ModalResult != 1) {
        DeleteItemNode(node);
        return;
    }
    node->SetText(TCalPSheet::Caption(item));
    MarkItemAdded(node);
    if (price) {
        if (TrackWork && m_aggregationKind == 2) {
            item.Sub.kanrihikbn = u"9"_s;
            TXMLTag &doc = item.Body;
            doc.WriteString(doc.ForceNode(doc.ForceRoot(), {u"%blst_data"_s}), item.Sub.kanrihikbn,
                            u"%st_kanrihi"_s);
        }
        Commands.TakeParentSettings(item);
        Price.ResetAncestorPackages(item);
        Price.CalcTotalsUp(item); // the parents that now hold it
    }
    FinishAddedItem(node);
    FollowPriceTable();
    if (price)
        FocusQuantityCell();
}

void TFrmCalP::MIZryEditClick()
{
    if (!TakeCommandGuard())
        return;
    TVstNode *node = LvlItem->GetFocused();
    TSbtItem *item = ItemOf(node);
    if (!item)
        return;
    const bool price = IsPriceSheet();
    const bool wasPackage = price && TCalPSheet::IsPackageComposite(node);
    const TZryEditResult result = EditMaterialRow(*item, TZryEditMode::Change);
    if (result.ModalResult != 1)
        return;
    node->SetText(TCalPSheet::Caption(*item));
    SetModified(true);
    RecalcGuarded(false, true);
    ShowNodeRows(item);
    if (!price)
        return;
    Price.CalcItemAmount(*item);
    if (result.AutoSpecialCode) {
        Price.ClearMasterLink(*item, wasPackage);
        Price.ResetAncestorPackages(*item);
        Price.CalcSubtreeAndUp(*item);
        item->Err.FurtherCode = 0;
        TXMLTag &doc = item->Body;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {u"%blst_data"_s}), u"0"_s, u"%st_jsts"_s);
    } else if (result.PriceChanged) {
        Price.ApplyPriceToSameItems(*item);
    } else {
        Price.CalcSubtreeAndUp(*item);
    }
    CalcNode(*item);
    FollowPriceTable();
}

// ------------------------------------------------------------------ selection and switches

void TFrmCalP::RunOnTree(const std::function<void()> &job)
{
    LvlItem->BeginUpdate();
    const auto end = qScopeGuard([this] { LvlItem->EndUpdate(); });
    job();
}

void TFrmCalP::MITreeSelectClick()
{
    if (!CommandFacts().TreeSelectOn)
        return;
    const std::unique_ptr<TDbTblTool> tool = IsPriceSheet() ? WorkTool() : nullptr;
    Commands.Tool = tool.get();
    const auto done = qScopeGuard([this] { Commands.Tool = nullptr; });
    bool toggled = false;
    RunOnTree([&] { toggled = Commands.ToggleSelection(); });
    if (!toggled)
        return;
    SetModified(true);
    FTreeChanged = true;
    FollowPriceTable();
    UpdateStatus();
}

void TFrmCalP::CascadeSansikiChk(TVstNode *node, int value)
{
    Commands.CascadeSansikiChk(node, value);
}

void TFrmCalP::CascadeSekRenkei(TVstNode *node, int value)
{
    Commands.CascadeSekRenkei(node, value);
}

void TFrmCalP::MIVolExistClick(int value)
{
    Commands.SetVolExist(value);
    SetModified(true);
    RecalcGuarded(false, true);
    UpdateStatus();
}

void TFrmCalP::MISansikiChkClick(int value)
{
    Commands.TreeSelect = CommandFacts().TreeSelectOn;
    RunOnTree([&] { Commands.SetSansikiChk(value); });
    SetModified(true);
    RecalcGuarded(false, true);
    UpdateStatus();
}

void TFrmCalP::MIRenFlagClick(int value)
{
    RunOnTree([&] { Commands.SetSekRenkei(value); });
    SetModified(true);
}

// ------------------------------------------------------------------ 標準図集参照

void TFrmCalP::MITSMRefClick()
{
    if (!m_db || IsPriceSheet())
        return;
    std::optional<TTanRefChoice> drawing;
    if (Dialogs.StandardDrawing) {
        drawing = Dialogs.StandardDrawing();
    } else if (const std::optional<TTanRefObj> chosen =
                   SearchStandardDrawing(*m_db, m_treeNode, 1, this)) {
        drawing = TTanRefChoice{chosen->SystemKubn, chosen->JichitaiCode, chosen->TaniCode};
    }
    if (!drawing)
        return;
    if (!CopyStandardDrawing(*m_db, *drawing))
        return;
    SetModified(true);
    for (TVstNode *node : Model.AllNodes())
        if (TSbtItem *item = ItemOf(node))
            item->Err = TErrInfo{};
    RecalcGuarded(false, true);
    if (TSbtItem *item = CurrentItem())
        CalcNode(*item);
}

// ------------------------------------------------------------------ the clipboard

bool TFrmCalP::CopyItems(bool cut)
{
    TakeEditorRows();
    std::unique_ptr<QMimeData> data = Clipboard.CopySelectedItems(cut);
    if (!data)
        return false;
    SetClipboardData(std::move(data));
    LvlItem->viewport()->update();
    return true;
}

int TFrmCalP::PasteItems(bool under)
{
    TakeEditorRows();
    TVstNode *target = LvlItem->GetFocused();
    const std::unique_ptr<TDbTblTool> tool = IsPriceSheet() ? WorkTool() : nullptr;
    Clipboard.Tool = tool.get();
    const auto done = qScopeGuard([this] { Clipboard.Tool = nullptr; });
    // A composite whose standard changed with its date gets its rows from the standard again.
    Clipboard.RebuildRows = [this, &tool](TVstNode *node) {
        if (!m_db || !tool)
            return;
        TCalPProductivity module(*m_db);
        TCalPServices services(Model, Price, Clipboard);
        services.Productivity = &module;
        TDbTblTool *const before = Model.Tool;
        Model.Tool = tool.get();
        const auto back = qScopeGuard([this, before] { Model.Tool = before; });
        TForceModuleRebuild force;
        services.LoadNodeRows(node);
    };
    int count = 0;
    RunOnTree([&] { count = Clipboard.PasteItems(ClipboardData(), under); });
    Clipboard.RebuildRows = nullptr;
    SyncItemEditors();
    RecalcAllNodes(nullptr);
    if (count <= 0)
        return count;
    if (IsPriceSheet()) {
        // The moved or copied items take the calculation classes of where they now stand.
        TVstNode *focused = LvlItem->GetFocused();
        StoreSekPaKbn(focused ? focused->GetParent() : nullptr);
    }
    if (target && target->GetFirstChild() && !under)
        LvlItem->Expand(target, false);
    FollowPriceTable();
    LvlItemChange(LvlItem->GetFocused());
    return count;
}

void TFrmCalP::MICutClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MICutClick();
    TBusyCursor busy;
    CopyItems(true);
}

void TFrmCalP::MICopyClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MICopyClick();
    TBusyCursor busy;
    CopyItems(false);
}

void TFrmCalP::MIPasteClick()
{
    if (!ItemTreeFocused())
        return PasteIntoTable();
    TBusyCursor busy;
    if (PasteItems(false) > 0)
        SetModified(true);
}

void TFrmCalP::MICopyUnderClick()
{
    if (!ItemTreeFocused() || !LvlItem->GetFocused())
        return;
    TBusyCursor busy;
    if (CopyItems(false) && PasteItems(true) > 0)
        SetModified(true);
}

void TFrmCalP::MIDeleteClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MIDeleteClick();
    TakeEditorRows();
    int count = 0;
    RunOnTree([&] { count = Clipboard.DeleteSelectedItems(); });
    if (count <= 0)
        return;
    SyncItemEditors();
    SetModified(true);
    FollowPriceTable();
    LvlItemChange(LvlItem->GetFocused());
}

// ------------------------------------------------------------------ drag and drop

void TFrmCalP::SetupItemDrag()
{
    LvlItem->setDragEnabled(true);
    LvlItem->setAcceptDrops(true);
    LvlItem->viewport()->setAcceptDrops(true);
    LvlItem->setDropIndicatorShown(false);
    LvlItem->setAutoScroll(true); // the view scrolls near its edges while a drag passes
    LvlItem->DragAllowed = [this] { return LvlItem->GetSelectedCount() > 0; };
    LvlItem->DragOver = [this](TVstNode *target, TDropMode mode) {
        return CanDropItems(target, mode, QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    LvlItem->DragDrop = [this](TVstNode *target, TDropMode mode, bool copy) {
        DropItems(target, mode, copy);
    };
}

bool TFrmCalP::CanDropItems(TVstNode *target, TDropMode mode, bool copy)
{
    if (LvlItem->GetSelectedCount() == 0)
        return false;
    if (copy)
        return true;
    TVstNode *at = mode == dmBelow && target ? target->GetNext() : target;
    for (TVstNode *n = at; n; n = n->GetParent())
        if (LvlItem->IsSelected(n))
            return false;
    return true;
}

void TFrmCalP::DropItems(TVstNode *target, TDropMode mode, bool copy)
{
    if (!CommandGuard().Enter())
        return;
    const std::vector<TVstNode *> selected = LvlItem->GetSelectedItems();
    if (selected.empty() || !CanDropItems(target, mode, copy))
        return;
    if (IsPriceSheet()) {
        if (!copy && Model.Project.Revised())
            for (auto it = selected.rbegin(); it != selected.rend(); ++it)
                if (const TSbtItem *item = ItemOf(*it); item && item->ZryLock) {
                    ShowWarning(
                        u"\"%1\"は更新済みのため移動することは出来ません。"_s.arg(item->Sub.Name));
                    return;
                }
        const QString question = copy ? u"%1のコピーを行います。よろしいですか？"_s
                                      : u"%1の移動を行います。よろしいですか？"_s;
        if (AskYesNo(question.arg(u"単価"_s), MsgAnswer::No) != MsgAnswer::Yes)
            return;
    }
    if (!CopyItems(!copy))
        return;
    TVstNode *at = mode == dmBelow && target ? target->GetNext() : target;
    LvlItem->ClearSelected();
    if (at)
        LvlItem->SelectNodes({at}, true, false);
    if (PasteItems(false) > 0)
        SetModified(true);
}

// Text pasted onto the 単価表 page goes into its items as typed text does, cell by cell; the
// cells alone would show values that no item holds and no save keeps.
void TFrmCalP::PasteIntoTable()
{
    TSheet *sheet = PriceSheet();
    const bool table = sheet && WorkGrid()->Sheet() == sheet && !WorkGrid()->EditorMode();
    const int first = sheet ? sheet->FirstDataRow() : 0;
    const int rows = int(m_table.Rows.size());
    const int cols[] = {Columns.Sury, Columns.Tanka, Columns.Tekiyo};
    if (table)
        for (int row = first; row < first + rows; ++row)
            for (int col : cols)
                if (col > 0)
                    sheet->CellForWrite(col, row)->Modified = 0;
    TFrmCalN::MIPasteClick();
    if (!table || WorkGrid()->Sheet() != sheet || int(m_table.Rows.size()) != rows)
        return;
    struct TPasted
    {
        int Col, Row;
        QString Text;
    };
    std::vector<TPasted> pasted;
    for (int row = first; row < first + rows; ++row)
        for (int col : cols)
            if (col > 0)
                if (const TCellObj *cell = sheet->GetCell(col, row, 2); cell->Modified)
                    pasted.push_back({col, row, cell->Texts[0]});
    // Each write-back may rebuild the table from the items: every pasted text is taken first.
    for (const TPasted &p : pasted) {
        if (sheet->GetCell(p.Col, p.Row, 2)->Texts[0] != p.Text)
            sheet->SetCellValue(p.Col, p.Row, false, false, p.Text, 0);
        ApplyTableEdit(p.Col, p.Row);
    }
}

} // namespace zq::unitprice
