#pragma once
// The dialog of the completed-quantity creation (完成数量計算書作成): the question, the run with
// its progress and the result.
#include "revisions/UpdInit.h"
#include "revisions/ui/FrmRevisionRun.h"

namespace zq {

class TVstDisp;

class TFrmUpdInit : public TFrmRevisionRun
{
    Q_OBJECT
public:
    explicit TFrmUpdInit(QWidget *owner = nullptr);

    void Setup(TVstDisp &tree);
    // The batch update of application date and construction district the run applies (not
    // owned; none: the run recalculates without it).
    void SetBatchUpdate(IKEntryBatchUpdate *update) { m_init.BatchUpdate = update; }

protected:
    TRevisionRun Run(::zq::IRevisionProgress *progress) override;

private:
    TUpdInit m_init;
};

} // namespace zq
