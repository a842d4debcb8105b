// The cost build-up sheet's tree clipboard: items of its tree named by level and number, moved
// or copied through the main tree's editor channel (levels 1-4) or the material-row operations.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "mainwindow/VstDisp.h"

namespace zq::costsheet {

void TSethubiSheet::ClearClipboards()
{
    if (Disp) {
        Disp->ClearClipboard();
        Disp->ClearDeleteRecords();
    }
    for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext())
        n->SetGhosted(false);
    ClipList.clear();
    if (Disp)
        Disp->ClearMainClipboard(true);
}

} // namespace zq::costsheet
