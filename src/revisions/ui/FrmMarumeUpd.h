#pragma once
// The window of the bulk rounding update: after the user agreed, it runs the update over the
// whole tree on its first activation, showing the node being treated, and closes itself.
#include "controls/ui/FrmRunOnShow.h"
#include "revisions/MarumeUpd.h"

#include <optional>

namespace zq {

class TVstDisp;

class TFrmMarumeUpd : public TFrmRunOnShow, private IMarumeUpdProgress
{
    Q_OBJECT
public:
    explicit TFrmMarumeUpd(QWidget *owner = nullptr);

    void Setup(TVstDisp &tree);
    // 1 when a master exists and the user agreed, else 2 (TMarumeUpd::Confirm).
    int Confirm();

protected:
    void Execute() override;

private:
    void Start(int maximum) override;
    void Step(const QString &caption) override;

    TMarumeUpd m_update;
};

// Set-up, confirmation and the window over Owner: nothing when the update did not run, else
// whether it ran without failure.
std::optional<bool> RunMarumeUpd(TVstDisp &tree, QWidget *owner);

} // namespace zq
