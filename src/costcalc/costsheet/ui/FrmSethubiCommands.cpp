// The cost build-up sheet's tree commands that its model carries out: the tree clipboard and
// deletion, picking up, the material rows' switches, the recalculation and the rough-cost
// view's unit-price transcription; the grid's rows and cursor follow each.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QGuiApplication>

namespace zq::costsheet {

void TFrmSethubi::ConnectModelCommands()
{
    const auto model = [this](TSBCommand command, void (TSethubiSheet::*run)()) {
        SetHandler(command, [this, run] {
            (Model.get()->*run)();
            ShowCommandResult();
        });
    };
    model(sbTrCopy, &TSethubiSheet::TreeCopy);
    model(sbTrCut, &TSethubiSheet::TreeCut);
    model(sbTrPaste, &TSethubiSheet::TreePaste);
    model(sbTrCopyUnder, &TSethubiSheet::TreeCopyUnder);
    model(sbTrDel, &TSethubiSheet::DeleteItems);
    NodePickUp = [this](TVstNode *node, bool on, bool single, int mode) {
        Model->SetNodePickUp(node, on, single, mode);
    };
    // The two switches of a material row.
    const auto toggle = [this](QAction *item, void (TSethubiSheet::*run)(TVstNode *, bool),
                               bool value) {
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, run, value] {
            if (TVstNode *node = Pane->FocusedNode()) {
                (Model.get()->*run)(node, value);
                ShowCommandResult();
            }
            SetMenus();
        });
    };
    toggle(MISansikiChkTrue, &TSethubiSheet::SetQuantityInput, true);
    toggle(MISansikiChkFalse, &TSethubiSheet::SetQuantityInput, false);
    toggle(MIRenFlagTrue, &TSethubiSheet::SetEstimatingLink, true);
    toggle(MIRenFlagFalse, &TSethubiSheet::SetEstimatingLink, false);
    SetHandler(sbReCalc, [this] {
        TVstNode *node = Pane->FocusedNode();
        if (!node)
            return;
        // Shift rebuilds the productivity modules, Shift with Ctrl refreshes the names too.
        const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
        if (Model->RecalcFrom(node, true, GetTrObj(node), keys & Qt::ShiftModifier,
                              keys & Qt::ControlModifier))
            ShowCommandResult();
    });
    SetHandler(sbCPDTenkiOne, [this] {
        if (Model->TranscribePrice(Pane->FocusedNode()))
            ShowCommandResult();
    });
    SetHandler(sbCPDTenkiKai, [this] {
        if (Model->TranscribePrices(Pane->FocusedNode()) > 0)
            ShowCommandResult();
    });
    SetHandler(sbCPDTenkiAll, [this] {
        if (Model->TranscribePrices(nullptr) > 0)
            ShowCommandResult();
    });
}

void TFrmSethubi::ShowCommandResult()
{
    ShowRows();
    TDesignGrid *grid = WorkGrid();
    if (TVstNode *node = Pane->View().GetFirstSelected())
        if (const int row = RowOfNode(node); row > 0) {
            grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), row);
            SelectCurrentGridRow();
        }
    SetTitle();
}

} // namespace zq::costsheet
