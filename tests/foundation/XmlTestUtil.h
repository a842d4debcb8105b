#pragma once
// Helpers shared by the XML tests: a compact tree dump and random documents.
#include "foundation/XMLNode.h"

#include <QRandomGenerator>
#include <QString>

namespace xmltest {

// name[attr=value](children) with texts in quotes and comments as <!..>.
inline QString Dump(const zq::TXMLNode *n)
{
    if (!n)
        return QStringLiteral("null");
    switch (n->NodeType()) {
    case zq::TXMLNodeType::Text:
        return QLatin1Char('"') + n->Value() + QLatin1Char('"');
    case zq::TXMLNodeType::Comment:
        return QLatin1String("<!") + n->Value() + QLatin1Char('>');
    default:
        break;
    }
    QString s = n->NodeType() == zq::TXMLNodeType::Document ? QStringLiteral("#doc") : n->Name();
    for (const auto &a : n->Attributes())
        s += QLatin1Char('[') + a->Name() + QLatin1Char('=') + a->Value() + QLatin1Char(']');
    if (n->FirstChild()) {
        s += QLatin1Char('(');
        for (const zq::TXMLNode *c = n->FirstChild(); c; c = c->NextSibling()) {
            if (c != n->FirstChild())
                s += QLatin1Char(',');
            s += Dump(c);
        }
        s += QLatin1Char(')');
    }
    return s;
}

// Random text from a pool that mixes ASCII, markup characters, Japanese (including the
// characters whose Shift-JIS mapping differs between code pages), characters CP932 has no
// form for, and line breaks.
inline QString RandomText(QRandomGenerator &rng, int maxLen)
{
    static const QString pool = QString::fromUtf8(
        "abcXYZ019 <>&\"'=%/_-.,　あいう漢字掘削工～－∥￠￡￢①Ⅰ髙ｶﾞ\\¥‾😀𠮷é\t\n\r");
    const QList<uint> chars = pool.toUcs4();
    const int len = 1 + int(rng.bounded(maxLen));
    QList<uint> out;
    for (int i = 0; i < len; ++i)
        out << chars[int(rng.bounded(qsizetype(chars.size())))];
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(out.constData()), out.size());
}

inline QString RandomName(QRandomGenerator &rng)
{
    static const char *const names[] = {"a",  "item",     "blcalc", "列", "データ",
                                        "x1", "cell_3-5", "p:q",    "_u"};
    return QString::fromUtf8(names[rng.bounded(int(std::size(names)))]);
}

} // namespace xmltest
