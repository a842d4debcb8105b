#pragma once
// Dates in edit boxes: shown "YYYY/MM/DD", stored "YYYYMMDD".
#include <QString>

class QLineEdit;

namespace zq {

// The box's date as "YYYYMMDD"; empty for an empty box or a text that is not a date.
QString GetDateEdit(const QLineEdit &edit);
// Shows a "YYYYMMDD" date as "YYYY/MM/DD"; an empty date empties the box.
void SetDateEdit(QLineEdit &edit, const QString &ymd);

} // namespace zq
