#pragma once
// What the estimate readers' tests look at in an estimate document.
#include "foundation/XMLTag.h"

#include <QStringList>
#include <functional>

namespace zqtest {

// "名称/レベル" of every 体系 element, depth first, indented by one "." per depth.
inline QStringList EstimateItems(zq::TXMLTag &doc)
{
    using zq::TXMLNode;
    QStringList out;
    std::function<void(TXMLNode *, int)> walk = [&](TXMLNode *n, int depth) {
        for (TXMLNode *e = doc.GetNode(n, {QString::fromUtf8("体系")}); e; e = doc.NextNode(e)) {
            out << QString(depth, u'.') + doc.ReadString(e, QString::fromUtf8("名称")) + u'/' +
                       doc.ReadString(e, QString::fromUtf8("レベル"));
            walk(e, depth + 1);
        }
    };
    walk(doc.GetNode(doc.FindRoot(), {QString::fromUtf8("体系ブロック")}), 0);
    return out;
}

// A value of the 鏡ブロック.
inline QString EstimateHeader(zq::TXMLTag &doc, const char *name)
{
    return doc.ReadString(doc.GetNode(doc.FindRoot(), {QString::fromUtf8("鏡ブロック")}),
                          QString::fromUtf8(name));
}

} // namespace zqtest
