#pragma once
// Interim Base64 conversions of the XML layer, private to it; replaced by the shared
// routines once they are in the tree.
#include <QByteArray>
#include <QString>

namespace zq::xmlconv {
inline QString EncodeBase64(const QByteArray &b) { return QString::fromLatin1(b.toBase64()); }
inline QByteArray DecodeBase64(const QString &t) { return QByteArray::fromBase64(t.toLatin1()); }
} // namespace zq::xmlconv
