// The steps of the unit-price sheet's load and store that belong to its window: the layout kept
// with the sheet, the sheet's roundings, the pick-up display, the page count of a batch Excel
// run and the pick-up mark of the node in the design's tree.
#include "costcalc/unitprice/ui/FrmCalP.h"

#include "database/DbZQ.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"

namespace zq::unitprice {

using namespace calcsheets;

void TFrmCalP::ReadStoredLayout()
{
    FMarume = Model.SheetMarume;
    OnFormulaPage([this] {
        TFrmDesign::ReadLayout(Model.SheetDoc);
        // The quantity heading stays centred across the quantity and unit columns.
        for (int col : {4, 5})
            WorkGrid()->Sheet()->CellForWrite(col, 1)->HAlign = CellCode::HaCenterAcross;
    });
    // A sheet stored with only its selected items in view opens so.
    if (Model.PickUpShown) {
        const bool modified = IsModified();
        MIPickUpDispOnClick();
        if (IsPriceSheet())
            MITreeCollapseClick();
        SetModified(modified);
    }
}

void TFrmCalP::PrepareStore()
{
    const int runKind = m_db ? m_db->ReCalcMode : 0;
    OutputBatchExcel(BatchRun(), runKind);
    Model.SheetMarume = FMarume;
    if (!BatchRun())
        OnFormulaPage([this] { WriteLayoutDiff(Model.SheetDoc); });
    UpdatePrintPages(BatchRun(), runKind, Model.SheetDoc);
}

void TFrmCalP::OnFormulaPage(const std::function<void()> &job)
{
    const int shown = CurrentPageType();
    if (shown != ptUnitQuantity && !SelectPageOfType(ptUnitQuantity))
        return;
    job();
    if (shown != ptUnitQuantity && shown != 0)
        SelectPageOfType(shown);
}

void TFrmCalP::MarkPickUp()
{
    if (Model.SelectionChanged)
        FTreeChanged = true;
    if (Model.Reselected)
        MarkNodePickedUp(TreeDisp, m_treeNode);
}

void MarkNodePickedUp(TVstDisp *tree, TVstNode *node)
{
    if (!tree || !node || tree->IsCut(node))
        return;
    tree->SetPickUp(node, 1);
    tree->ExpandToNode(node);
}
} // namespace zq::unitprice
