// Edit > 追加 > マスタ参照 of the main window: the master dialog adds items to the design tree,
// then the tree is recalculated where the new items need it and both views drop their undo
// lists and clipboards.
#include "foundation/Labels.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/TreeSheetViews.h"

namespace zq {

void TFrmMain::MIMstRefClick()
{
    TVstNode *selected = m_tree->GetFirstSelected();
    // Designs whose rows carry estimate-link data take the materials along.
    if (GyomuKbnClass(CurSystemKubn) == 201 && CurRenkeiKubn == 0) {
        TFrmASlct dialog(m_db, this);
        dialog.Setup(&Disp(), selected, -1);
        if (dialog.ShowModalOver(this) == QDialog::Accepted)
            AfterAddition();
        return;
    }
    TFrmMSlct dialog(m_db, m_options, this);
    dialog.Setup(&Disp(), selected, -1, nullptr, nullptr);
    if (dialog.ShowModalOver(this) == QDialog::Accepted)
        AfterAddition();
}

void TFrmMain::AfterAddition()
{
    TVstNode *n = m_tree->GetFirstSelected();
    const TTrObj *record = Disp().Record(n);
    TVstNode *p = record && record->TrLvl >= 4 ? n->GetParent() : n;
    if (n && Disp().NeedsParentRecalc(n))
        Disp().RecalcAfterEdit(p, 1, nullptr);
    if (n)
        m_db.RefreshIncompleteMarks(Disp(), TVstDisp::HandleOf(n), Disp().GetSyukeiLs(p), nullptr,
                                    false);
    Disp().ResetEditState(true);
    List().ResetEditState(true);
    ShowNodeSheets(m_tree->GetFirstSelected());
}

} // namespace zq
