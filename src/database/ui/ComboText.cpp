/*
 * Selects by exact, case-sensitive text and adds no items; a null box is ignored.
 */
#include "database/ui/ComboText.h"

#include <QComboBox>

namespace zq {

void SetComboText(QWidget *box, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(box);
    if (!combo)
        return;
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable()) {
        // Deselecting comes first, because it would clear text set before it.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    } else
        combo->setCurrentIndex(-1);
}

} // namespace zq
