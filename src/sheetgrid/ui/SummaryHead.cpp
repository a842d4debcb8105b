/*
 * Puts a node's name, kika and unit into the head of a design form and composes its window caption
 * from the sheet kind. Labels and unit controls that are null are skipped.
 */
#include "sheetgrid/ui/SummaryHead.h"

#include "foundation/SheetKinds.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace zq {

void ShowSummaryHead(TFrmDesign &form, int nameItem, const QString &name, const QString &kika,
                     const QString &unit)
{
    form.setWindowTitle(SheetKindName(form.FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                        SheetCaption(form.FLsData.LsTyp, &form.FLsData));
    if (QLabel *label = form.HeadValues[size_t(nameItem)])
        label->setText(name);
    if (QLabel *label = form.HeadValues[hiKika])
        label->setText(kika);
    if (form.CmbTani) {
        // Keeps clearing and refilling the list from reaching connected slots as a change of unit.
        const QSignalBlocker quiet(form.CmbTani);
        form.CmbTani->clear();
        form.CmbTani->addItem(unit);
    }
    if (form.LblTani)
        form.LblTani->setText(unit);
}

} // namespace zq
