#pragma once
// Typing into a number field of the cost dialogs as a user does.
#include "controls/ui/EditUpDown.h"

#include <QTest>

namespace zqtest {

// Types Text into a number or time field and leaves it with Tab.
inline void Type(zq::TEditUpDown *field, const QString &text)
{
    QTest::mouseClick(field->Edit(), Qt::LeftButton);
    field->Edit()->selectAll();
    QTest::keyClick(field->Edit(), Qt::Key_Delete);
    QTest::keyClicks(field->Edit(), text);
    QTest::keyClick(field->Edit(), Qt::Key_Tab);
}

} // namespace zqtest
