/*
 * Appends and posts one row to a master table for tests, choosing the setter for each field by the
 * type its value holds.
 */
#pragma once
// A master row of system class 101 in municipality 27000 with the fields given by name.
#include "database/MyTbl.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace zqtest {

inline void PutMasterRow(zq::TMyTbl &t,
                         std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    t.Append();
    t.SetSmallint(t.IndexOfField(QStringLiteral("SYSTEMKUBN")), 101);
    t.SetString(t.IndexOfField(QStringLiteral("JICHITAICODE")), QStringLiteral("27000"));
    // Runs after the two fixed fields, so a pair naming one of them replaces it. Values other than
    // int and double are stored as text.
    for (const auto &[name, value] : fields) {
        const int i = t.IndexOfField(QString::fromLatin1(name));
        if (value.typeId() == QMetaType::Int)
            t.SetInteger(i, value.toInt());
        else if (value.typeId() == QMetaType::Double)
            t.SetFloat(i, value.toDouble());
        else
            t.SetString(i, value.toString());
    }
    t.Post();
}

} // namespace zqtest
