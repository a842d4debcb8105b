#pragma once
// The small confirmation dialog of the estimating features: the schedule's dialog base under
// the estimating features' name.
#include "controls/ui/FrmCoBaseDlg.h"

namespace zq {

class TFrmSekBaseDlg : public TFrmCoBaseDlg
{
    Q_OBJECT
public:
    explicit TFrmSekBaseDlg(QWidget *owner = nullptr)
        : TFrmCoBaseDlg(owner)
    {
        setObjectName(QStringLiteral("FrmSekBaseDlg"));
    }
    // Centred over Owner, modal; the result (1 OK, 2 the other button).
    int ShowModalOver(QWidget *owner) { return Execute(owner); }
};

} // namespace zq
