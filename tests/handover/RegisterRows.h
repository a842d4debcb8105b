#pragma once
// Register rows for the register tests: a row of data type 1 filed under its link file name.
#include "handover/register/SCIRegister.h"

namespace registertest {

inline zq::TSCIItem Row(const QString &sekNo, const QString &user, const QString &stamp,
                        const QString &saveName)
{
    zq::TSCIItem item{QStringLiteral("1"), sekNo, user, {}, stamp, QStringLiteral("3"), {}, {}};
    item.FileName = zq::MakeLinkFileName(item, saveName);
    return item;
}

} // namespace registertest
