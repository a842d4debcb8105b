#pragma once
// Choosing a combo box's entry by its text, as the master look-up dialogs do.
#include <QString>

class QWidget;

namespace zq {

// When Box is a combo box: selects the item equal to Text, or, when none is, shows Text in an
// editable box (a box that cannot be edited selects nothing). Other widgets are left alone.
void SetComboText(QWidget *box, const QString &text);

} // namespace zq
