#pragma once
// How a changed rain-and-holiday rate (雨休率) is passed on to the tasks: to every task, or only
// to those that still have the old rate.
#include "controls/ui/FrmCoBaseDlg.h"

class QRadioButton;

namespace zq {

class TFrmCoAtrbDlg1 : public TFrmCoBaseDlg
{
    Q_OBJECT
public:
    explicit TFrmCoAtrbDlg1(QWidget *owner = nullptr);

    QRadioButton *rdoAll = nullptr;  // 一括変更を行う (the start)
    QRadioButton *rdoPart = nullptr; // 部分変更を行う
    QLabel *LblAll = nullptr;
    QLabel *LblPart = nullptr;
};

} // namespace zq
