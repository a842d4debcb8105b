/*
 * Runs the choice of which drawing item goes into which sheet item, with two optional check boxes
 * above the grid. Setup builds the list, FillRows shows its rows and offers the boxes the list has
 * a use for, and BtnOKClick writes rows and flags into the caller's result, which must still exist
 * then.
 */
#include "FrmCopyWizU.h"

#include "controls/ui/ImageLists.h"
#include "foundation/TreeRecords.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zq {

TFrmCopyWizU::TFrmCopyWizU(QWidget *owner)
    : TFrmCopyWizBase(owner, QStringLiteral("FrmCopyWizU"), QStringLiteral("複写する項目の選択"),
                      QStringLiteral(" 標準図集部分複写"))
{
    PnlHead = new QWidget(this);
    auto *head = new QHBoxLayout(PnlHead);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);
    ChkPerQuantity = new QCheckBox(QStringLiteral("単位当り数量を複写"), PnlHead);
    ChkFigure = new QCheckBox(QStringLiteral("略図を複写"), PnlHead);
    head->addWidget(ChkPerQuantity);
    head->addWidget(ChkFigure);
    head->addStretch();
    GroupLayout()->insertWidget(0, PnlHead);
    PnlHead->hide();
}

TFrmCopyWizU::~TFrmCopyWizU() = default;

void TFrmCopyWizU::Setup(const TLsObj &sourceSheet, const std::vector<const TTrObj *> &sources,
                         const TLsObj &destinationSheet,
                         const std::vector<const TTrObj *> &destinations, TCopyWizUResult *result)
{
    if (TreeImages().size() > 49)
        setWindowIcon(TreeImages().at(49));
    m_result = result;
    m_list = std::make_unique<TCopyWizUList>(sources, destinations, sourceSheet.LsTyp,
                                             destinationSheet.LsTyp);
    PrepareBook(QStringLiteral("複写する材料の選択"),
                {QStringLiteral("複写元材料名[規格]"), QString(), m_list->TargetCaption()});
}

void TFrmCopyWizU::FillRows()
{
    // Both boxes are hidden and cleared first, so that a refill starts from the same state; a tick
    // the user removed comes back with it.
    PnlHead->hide();
    for (QCheckBox *box : {ChkFigure, ChkPerQuantity}) {
        box->setChecked(false);
        box->hide();
    }
    ShowRows(m_list->Entries(), m_list->BuildRows(SelectedOnly()));
    // The choices offered, checked.
    ChkPerQuantity->setVisible(m_list->OffersPerQuantity());
    ChkFigure->setVisible(m_list->OffersSketch());
    // isHidden reads the box's own state. isVisible would be false here for both, because PnlHead
    // is still hidden.
    for (QCheckBox *box : {ChkFigure, ChkPerQuantity})
        box->setChecked(!box->isHidden());
    PnlHead->setVisible(m_list->OffersSketch() || m_list->OffersPerQuantity());
}

void TFrmCopyWizU::BtnOKClick()
{
    DesignBook->WorkGrid()->CommitEdit();
    // A box that is not offered counts as unticked, whatever its check state.
    if (m_result)
        *m_result = m_list->Result(CurrentRows(), ChkFigure->isChecked() && !ChkFigure->isHidden(),
                                   ChkPerQuantity->isChecked() && !ChkPerQuantity->isHidden());
    accept();
}

} // namespace zq
