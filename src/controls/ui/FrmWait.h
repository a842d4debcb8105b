#pragma once
// The wait window of jobs that show no progress ("ログイン", "データベースを開いています。" by
// default): a message and an animation, shown without blocking.
#include "controls/ui/BusyForm.h"

namespace zq {

class TFrmWait : public TBusyForm
{
    Q_OBJECT
public:
    explicit TFrmWait(QWidget *owner = nullptr);

    QLabel *LabelPleaseWait() const { return CommentLabel(); }
    // Centred over Owner, or on the screen with none; shown without blocking.
    void ShowWait(QWidget *owner);
};

} // namespace zq
