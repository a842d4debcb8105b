/*
 * Moves dates between line edits and their stored form, leaving all conversion to DateUtil.
 */
#include "controls/ui/DateEdit.h"

#include "foundation/DateUtil.h"

#include <QLineEdit>

namespace zq {

QString GetDateEdit(const QLineEdit &edit)
{
    return DateEditToYmd(edit.text());
}

void SetDateEdit(QLineEdit &edit, const QString &ymd)
{
    edit.setText(YmdToDateEdit(ymd));
}

} // namespace zq
