// Material rows added to a 細別's 代価表 or copied from one 細別 to another through the unit-price
// sheet opened without a window; the sheet's tree and rows then follow the 代価表.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbZQ.h"
#include "foundation/ZQResource.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/VstCalcTree.h"
#include "mainwindow/VstDisp.h"

#include <optional>

namespace zq::costsheet {

namespace {

// The 代価表 of a main-tree node opened as the hidden editor opens it, with the variables the
// tree gives it.
class TPriceWork
{
public:
    // Options must stay declared before Work: members are built in declaration order, and Work's
    // constructor reads OptQZQMode. Without a resource object, default options are used. Callers
    // have to test Opened before using Work.Services.
    TPriceWork(TDbZQ &db, const TLsObj &sheet, TVstDisp *disp, TVstNode *mainNode)
        : Options(ZQResource() ? ReadInstallOptions(*ZQResource()) : TInstallOptions())
        , Work(db, sheet, Options.OptQZQMode)
    {
        Work.Services.WaterworksVariant = Options.OptWaterworks;
        // The calculation tree exists only inside this constructor. Without a display, Open
        // receives a null tree instead.
        std::optional<TVstCalcTree> tree;
        if (disp)
            tree.emplace(*disp);
        Opened = Work.Open(tree ? &*tree : nullptr, mainNode);
    }
    const TInstallOptions Options;
    unitprice::TCalPWork Work;
    bool Opened = false;
};

} // namespace

// Returns the sheet only when the item has exactly one 代価表. None, or two or more, gives null, so
// callers never pick one arbitrarily.
TLsObj *TTreeRowSheet::OnlyPriceSheet(TVstNode *item) const
{
    TLsObj *sheet = nullptr;
    return CountSheetsOfType(item, kPriceSheetType, &sheet) == 1 ? sheet : nullptr;
}

// The database is marked as modified even when there is no display to run the recalculation.
void TTreeRowSheet::RunRecalc(TVstNode *mainNode, int mode)
{
    if (Disp)
        Disp->RunRecalc(mainNode, mode, true);
    Db.Modified = true;
}

void TTreeRowSheet::RefreshRowOpen(TVstNode *node)
{
    const TOpenTables tables = OpenTables();
    RefreshRow(node);
}

// Adds the material held in LastZryObj, so that record must be filled beforehand. The node may be
// a 細別 or one of its materials.
void TTreeRowSheet::AddMaterialRow(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || (obj->TrLvl != 4 && obj->TrLvl != kMaterialLevel))
        return;
    const bool afterMaterial = obj->TrLvl == kMaterialLevel;
    TVstNode *item = afterMaterial ? node->GetParent() : node;
    TVstNode *mainNode = MainNodeOf(item);
    if (!mainNode)
        return;
    TLsObj *sheet = EnsureCostSheet(item);
    if (!sheet)
        return;
    {
        // The block closes the hidden sheet before MaterialRowsAdded reads the 代価表 again. A failed
        // open or add returns early and leaves the tree and Modified as they were.
        TPriceWork price(Db, *sheet, Disp, mainNode);
        if (!price.Opened ||
            !price.Work.Services.AddMaterialItem(afterMaterial ? obj->TrNo : -1, LastZryObj))
            return;
    }
    MaterialRowsAdded(item);
}

// Copies one material into the same 細別 or another. The target is a 細別 or a material in it; any
// other level is ignored.
void TTreeRowSheet::CopyMaterialRow(TVstNode *source, TVstNode *target, bool direct)
{
    const TTrObj *sourceObj = GetTrObj(source);
    const TTrObj *targetObj = GetTrObj(target);
    if (!sourceObj || sourceObj->TrLvl != kMaterialLevel || !targetObj ||
        (targetObj->TrLvl != 4 && targetObj->TrLvl != kMaterialLevel))
        return;
    TVstNode *sourceItem = source->GetParent();
    TVstNode *sourceMain = MainNodeOf(sourceItem);
    // The source must already have its single 代価表, while the target's is obtained through
    // EnsureCostSheet. The source is checked first, so a copy that cannot start does not touch the
    // target.
    TLsObj *sourceSheet = OnlyPriceSheet(sourceItem);
    TVstNode *targetItem = targetObj->TrLvl == 4 ? target : target->GetParent();
    TVstNode *targetMain = MainNodeOf(targetItem);
    if (!sourceMain || !sourceSheet || !targetMain)
        return;
    TLsObj *targetSheet = EnsureCostSheet(targetItem);
    if (!targetSheet)
        return;
    // The paste position is the target material's number, or -1 when the drop was on the 細別
    // itself. Dropping on material number 57 passes 57.
    const qint32 at = targetObj->TrLvl == kMaterialLevel ? targetObj->TrNo : -1;
    // Within one 細別, copy and paste share one opened sheet, so the same 代価表 is not open twice.
    // Between two, the source sheet is closed before the target sheet opens, and the copied item
    // is carried across by the services.
    if (sourceItem == targetItem) {
        TPriceWork price(Db, *targetSheet, Disp, targetMain);
        if (!price.Opened)
            return;
        price.Work.Services.CopyItemByNo(sourceObj->TrNo);
        price.Work.Services.PasteItemsAt(at, direct);
    } else {
        {
            TPriceWork from(Db, *sourceSheet, Disp, sourceMain);
            if (!from.Opened)
                return;
            from.Work.Services.CopyItemByNo(sourceObj->TrNo);
        }
        TPriceWork to(Db, *targetSheet, Disp, targetMain);
        if (!to.Opened)
            return;
        to.Work.Services.PasteItemsAt(at, direct);
    }
    MaterialRowsAdded(targetItem);
}

// Final step for both adding and copying: the tree takes in the new materials, the 細別 and its
// child rows are refreshed, and the first new node is selected. If no new node comes back, the
// selection stays, but the rows are still refreshed and the sheet marked modified.
void TTreeRowSheet::MaterialRowsAdded(TVstNode *item)
{
    TVstNode *first = SyncMaterialNodes(item);
    if (first)
        SetNodePickUp(first, GetTrObj(first)->TrISlt == 1, true, 1);
    {
        const TOpenTables tables = OpenTables();
        RefreshRow(item);
        for (TVstNode *child = item->GetFirstChild(); child; child = child->GetNextSibling())
            RefreshRow(child);
    }
    if (first)
        Tree.SelectNodes({first}, true, false);
    Modified = true;
}

} // namespace zq::costsheet
