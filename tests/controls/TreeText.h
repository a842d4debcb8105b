#pragma once
// Trees written as text for the tests: "A(A1,A2),B(B1)" builds and reads back top-level nodes A
// and B with their children, captions as written.
#include "controls/VstTree.h"

#include <QString>
#include <map>

namespace zqtest {

// Builds the nodes of Text under the tree's top level; returns the nodes by caption.
inline std::map<QString, zq::TVstNode *> BuildTree(zq::TVstTree &tree, const QString &text)
{
    std::map<QString, zq::TVstNode *> nodes;
    std::vector<zq::TVstNode *> parents{nullptr};
    QString name;
    auto flush = [&] {
        if (!name.isEmpty())
            nodes[name] = tree.AddChildText(parents.back(), name);
        name.clear();
    };
    for (QChar c : text) {
        if (c == u'(') {
            flush();
            // The node just added takes the children that follow.
            zq::TVstNode *last =
                parents.back() ? parents.back()->GetLastChild() : tree.TopNode(tree.TopCount() - 1);
            parents.push_back(last);
        } else if (c == u')') {
            flush();
            parents.pop_back();
        } else if (c == u',') {
            flush();
        } else {
            name += c;
        }
    }
    flush();
    return nodes;
}

inline QString SubtreeText(const zq::TVstNode *node)
{
    QString out = node->Text();
    if (node->ChildCount() > 0) {
        out += u'(';
        for (int i = 0; i < node->ChildCount(); ++i)
            out += (i ? QStringLiteral(",") : QString()) + SubtreeText(node->Child(i));
        out += u')';
    }
    return out;
}

// The tree as BuildTree reads it.
inline QString TreeText(const zq::TVstTree &tree)
{
    QString out;
    for (int i = 0; i < tree.TopCount(); ++i)
        out += (i ? QStringLiteral(",") : QString()) + SubtreeText(tree.TopNode(i));
    return out;
}

// Captions of a list of nodes joined by ",".
template <class List> QString Captions(const List &nodes)
{
    QStringList names;
    for (const zq::TVstNode *n : nodes)
        names << (n ? n->Text() : QStringLiteral("-"));
    return names.join(u',');
}

} // namespace zqtest
