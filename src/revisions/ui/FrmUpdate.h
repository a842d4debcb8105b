#pragma once
// The dialog of the design change (設計書変更): the revision it will make, the question, the run
// with its progress and the result.
#include "revisions/Update.h"
#include "revisions/ui/FrmRevisionRun.h"

namespace zq {

class TVstDisp;

class TFrmUpdate : public TFrmRevisionRun
{
    Q_OBJECT
public:
    explicit TFrmUpdate(QWidget *owner = nullptr);

    void Setup(TVstDisp &tree);

protected:
    TRevisionRun Run(::zq::IRevisionProgress *progress) override;

private:
    TUpdate m_update;
};

} // namespace zq
