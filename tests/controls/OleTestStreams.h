#pragma once
// Streams of embedded objects for the tests: the class stream that names an object's class.
#include "foundation/Cp932.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

// The "\x01CompObj" stream of a compound file: the class's name for people and its programmatic
// identifier.
inline QByteArray CompObjStream(const QString &userType, const QString &progId)
{
    QByteArray b(28, '\0');
    const auto text = [&](const QString &s) {
        const QByteArray t = zq::Cp932Encode(s);
        char raw[4];
        qToLittleEndian(quint32(t.size() + 1), raw);
        b.append(raw, 4).append(t).append('\0');
    };
    text(userType);
    b.append(QByteArray(4, '\0'));
    text(progId);
    return b;
}
