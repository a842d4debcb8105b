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

} // namespace zq::costsheet
