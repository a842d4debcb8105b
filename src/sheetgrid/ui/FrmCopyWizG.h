#pragma once
// The sub-item copy dialog: when a general calculation sheet is pasted onto another node, the
// user picks for each item of the destination the copied item that supplies its data, and
// which copied items are added as new ones.
#include "sheetgrid/ui/FrmCopyWizBase.h"

#include <memory>

namespace zq {

class TFrmCopyWizG : public TFrmCopyWizBase
{
    Q_OBJECT
public:
    explicit TFrmCopyWizG(QWidget *owner = nullptr);
    ~TFrmCopyWizG() override;

    // Result receives, after OK, one entry per destination item and then one per copied item.
    void Setup(const TLsObj *sheet, const std::vector<const TTrObj *> &sources,
               std::vector<const TTrObj *> *result, const std::vector<const TTrObj *> &destinations,
               const TLsObj *destinationSheet);

protected:
    void FillRows() override;
    void BtnOKClick() override;

private:
    std::unique_ptr<TCopyWizList> m_list;
    std::vector<const TTrObj *> *m_result = nullptr;
    const TLsObj *m_sheet = nullptr;
    const TLsObj *m_destinationSheet = nullptr;
};

} // namespace zq
