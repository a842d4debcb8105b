#pragma once
// Unit-price items of a breakdown on a tree, each with keys stored in its "%blst_data" block,
// and those keys read back.
#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "foundation/XMLTag.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace zqtest {

struct BreakdownItems
{
    // A new item Code ("品" + Code its name) under Under, or at the top level.
    zq::TVstNode *Add(zq::TVstTree &view, zq::TVstNode *under, const QString &code,
                      std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        items.push_back(std::make_unique<zq::calcsheets::TSbtItem>());
        zq::calcsheets::TSbtItem &item = *items.back();
        item.Sub.Code = code;
        item.Sub.Name = QStringLiteral("品") + code;
        zq::TXMLNode *block =
            item.Body.ForceNode(item.Body.ForceRoot(), {QStringLiteral("%blst_data")});
        for (const auto &[key, value] : keys)
            item.Body.WriteString(block, QString::fromUtf8(value), QString::fromLatin1(key));
        zq::TVstNode *node = view.AddChild(under, code, zq::TVstData(&item));
        item.Node = node;
        return node;
    }
    // The key of the block of the Index-th item added; "<none>" when absent.
    QString Key(int index, const char *key) const
    {
        const zq::TXMLTag &doc = items[size_t(index)]->Body;
        zq::TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
        zq::TXMLNode *n = block ? doc.FindNode(block, {QString::fromLatin1(key)}) : nullptr;
        return n ? doc.ReadString(block, QString::fromLatin1(key)) : QStringLiteral("<none>");
    }
    std::vector<std::unique_ptr<zq::calcsheets::TSbtItem>> items;
};

} // namespace zqtest
