#pragma once
// The figure style dialog of a formula sheet's drawing: the figure and object style dialog with
// the drawing's kind (参照図, 詳細図 A4, 詳細図 A3) and, for the detail drawings, whether a frame
// and the heading are printed.
#include "sheetgrid/ui/OLEStyle.h"

class QCheckBox;
class QRadioButton;

namespace zq::calcsheets {

class TFigrStyle : public TOLEStyle
{
    Q_OBJECT
public:
    explicit TFigrStyle(QWidget *owner = nullptr);

    // 4 checks 詳細図 (Ａ３), 5 詳細図 (Ａ４), any other kind 参照図 (部分).
    void SetKind(int kind);
    // 4, 5 or 6.
    int GetKind() const;
    // The page of print options is there only for the detail drawings.
    void rdoSizeClick();

    QRadioButton *rdoPart = nullptr;
    QRadioButton *rdoA4 = nullptr;
    QRadioButton *rdoA3 = nullptr;
    QWidget *TabStyle = nullptr;
    QCheckBox *ChkFigFrame = nullptr;
    QCheckBox *ChkFigHead = nullptr;
};

} // namespace zq::calcsheets
