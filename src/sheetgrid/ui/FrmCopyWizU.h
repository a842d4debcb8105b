#pragma once
// The copy-item choice "複写する項目の選択": when part of a standard drawing is copied into a
// formula sheet, the user picks for each item of the sheet the drawing's item copied into it,
// and whether the drawing's sketch ("略図を複写") and its quantity per unit ("単位当り数量を複写")
// come along.
#include "sheetgrid/ui/FrmCopyWizBase.h"

#include <memory>

class QCheckBox;

namespace zq {

class TFrmCopyWizU : public TFrmCopyWizBase
{
    Q_OBJECT
public:
    explicit TFrmCopyWizU(QWidget *owner = nullptr);
    ~TFrmCopyWizU() override;

    // Result receives, after 実　行, the source item chosen per destination item (nil for
    // none) and the sketch flags.
    void Setup(const TLsObj &sourceSheet, const std::vector<const TTrObj *> &sources,
               const TLsObj &destinationSheet, const std::vector<const TTrObj *> &destinations,
               TCopyWizUResult *result);
    int ShowOver(QWidget *caller) { return Execute(caller); }

    QWidget *PnlHead = nullptr;
    QCheckBox *ChkFigure = nullptr;      // 略図を複写
    QCheckBox *ChkPerQuantity = nullptr; // 単位当り数量を複写

protected:
    void FillRows() override;
    void BtnOKClick() override;

private:
    std::unique_ptr<TCopyWizUList> m_list;
    TCopyWizUResult *m_result = nullptr;
};

} // namespace zq
