#pragma once
// The sub-item copy dialog: when a general calculation sheet is pasted onto another node, the
// user picks for each item of the destination the copied item that supplies its data, and
// which copied items are added as new ones.
#include "controls/CopyWizItems.h"
#include "foundation/ui/FormEx.h"

#include <memory>

class QPushButton;
class QRadioButton;

namespace zq {

class TDesignSpred;

class TFrmCopyWizG : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCopyWizG(QWidget *owner = nullptr);
    ~TFrmCopyWizG() override;

    // Result receives, after OK, one entry per destination item and then one per copied item.
    void Setup(const TLsObj *sheet, const std::vector<const TTrObj *> &sources,
               std::vector<const TTrObj *> *result, const std::vector<const TTrObj *> &destinations,
               const TLsObj *destinationSheet);
    int Execute(QWidget *owner);
    // The rows as the sheet shows them now.
    std::vector<TCopyWizRow> CurrentRows() const;

    TDesignSpred *DesignBook = nullptr;
    QRadioButton *rdoSelectPart = nullptr;
    QRadioButton *rdoSelectAll = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildSheet();
    void FillRows();
    void BtnOKClick();

    std::unique_ptr<TCopyWizList> m_list;
    std::vector<TCopyWizRow> m_rows;
    std::vector<const TTrObj *> *m_result = nullptr;
    const TLsObj *m_sheet = nullptr;
    const TLsObj *m_destinationSheet = nullptr;
};

} // namespace zq
