/*
 * Collects the difference lines below a node behind a progress window and then hands them to the
 * window that lists them.
 */
#include "revisions/ui/FrmDiffLog.h"

#include "calcsheets/ui/FrmDiff.h"
#include "controls/ui/FrmProgress.h"
#include "foundation/ui/WindowUtil.h"
#include "revisions/DiffLog.h"

namespace zq {

int ShowDiffLog(TVstDisp &tree, TVstNode *node, QWidget *owner)
{
    calcsheets::TFrmDiff window(owner);
    QStringList lines;
    {
        // The inner block takes the progress window and busy state away before the list opens.
        TBusyScope busy(owner);
        TFrmProgress progress(owner);
        progress.ShowProgress(owner);
        TDiffLog log(tree);
        log.ProgressStart = [&](int maximum) { progress.SetMax(maximum); };
        log.ProgressMove = [&](int position) { progress.SetPosition(position); };
        log.Run(node);
        lines = log.Lines;
    }
    window.Setup(lines);
    return window.Execute(owner);
}

} // namespace zq
