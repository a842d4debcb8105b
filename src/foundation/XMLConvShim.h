#pragma once
// Interim number and Base64 conversions of the XML layer, private to it; replaced by the
// shared conversion routines once they are in the tree.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace zq::xmlconv {
inline int StrToIntSafe(const QString &t) { return int(t.trimmed().toDouble()); }
inline Extended StrToFloatSafe(const QString &t) { return t.trimmed().toDouble(); }
inline QString IntToPlainStr(qint64 v) { return QString::number(v); }
inline QString FloatToPlainStr(Extended v)
{
    QString s = QString::number(double(v), 'f', 8);
    s.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}
inline QString EncodeBase64(const QByteArray &b) { return QString::fromLatin1(b.toBase64()); }
inline QByteArray DecodeBase64(const QString &t) { return QByteArray::fromBase64(t.toLatin1()); }
} // namespace zq::xmlconv
