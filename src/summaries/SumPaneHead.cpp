/*
 * Resolves the 事業区分 and 工事区分 names for a tree node and prints the head block of a summary that has
 * a tree pane. PageHeadNode picks the node that stands for a page, PaneHeadNames turns a node into
 * names by walking up its ancestors, and WritePaneHead receives the names ready-made in its
 * TPaneHeadPrint.
 */
#include "summaries/SumPaneHead.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "output/PageHead.h"
#include "summaries/SumX.h"

namespace zq {

namespace {

constexpr double kTitleHeight = 18;
constexpr double kHeadLineHeight = 13.5;
// The design name's three lines; the class names stand beside the first two.
constexpr int kHeadBlockRows = 3;

QString ClassName(TVstNode *ancestor, const QString &designText, bool useTree)
{
    // The fallback asks whether a record exists, not whether its name is filled: an ancestor with
    // an empty TrNam yields an empty text.
    const TTrObj *record = ancestor ? GetTrObj(ancestor) : nullptr;
    return record && useTree ? record->TrNam : designText;
}

} // namespace

TVstNode *AncestorOfLevel(TVstNode *node, int level)
{
    for (TVstNode *n = node; n; n = n->GetParent())
        if (const TTrObj *record = GetTrObj(n); record && record->TrLvl == level)
            return n;
    return nullptr;
}

TPaneHeadNames PaneHeadNames(const TSumAHead &head, TVstNode *node, bool treeFirst,
                             bool defJigoKoji)
{
    const bool useTree = treeFirst || !defJigoKoji;
    return {ClassName(AncestorOfLevel(node, 0), head.Jigo, useTree),
            ClassName(AncestorOfLevel(node, 1), head.Kubn, useTree)};
}

QString WrapDesignName(const QString &name)
{
    return WrapKika(name);
}

QString RevisionTitlePrefix(int revision)
{
    return LCMapStr(QStringLiteral("第%1回").arg(revision), kMapFullWidth) + u' ';
}

TVstNode *PageHeadNode(const std::vector<TVstNode *> &nodes)
{
    TVstNode *best = nullptr;
    int bestLevel = 0;
    for (TVstNode *node : nodes) {
        const TTrObj *record = node ? GetTrObj(node) : nullptr;
        if (!record)
            continue;
        // The strict comparison keeps the earliest node among equals: levels 4, 3, 3 give the
        // second node.
        if (!best || record->TrLvl < bestLevel) {
            best = node;
            bestLevel = record->TrLvl;
        }
        if (bestLevel <= 2)
            break;
    }
    return best;
}

void WritePaneHead(TPageHead &page, const TPaneHeadPrint &head)
{
    // An empty design name still splits into one empty line, so its caption is printed; with Koji
    // off the list is empty and the block's rows stay blank.
    const QStringList lines =
        head.Koji ? WrapDesignName(head.KojiName).split(QStringLiteral("\r\n")) : QStringList();
    auto className = [&](const QString &caption, const QString &name) -> QString {
        const QString padded = name + QString(head.CutBytes, u' ');
        return caption + QStringLiteral("：") + LeftBytesMB(padded, head.CutBytes);
    };
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        page.Caption(head.Title, kTitleHeight);
        if (!head.Koji && !head.Jigo && !head.Kubn)
            continue;
        // Remembered before the lines are written, because the class names go back to this row and
        // the next one. All three rows are written even when blank, so both exist.
        const int first = page.Row();
        for (int i = 0; i < kHeadBlockRows; ++i) {
            QString text;
            if (i < lines.size())
                text = (i == 0 ? QString(head.KojiCaption + QStringLiteral("："))
                               : QStringLiteral("　　　　")) +
                       lines[i];
            page.Line(text, kHeadLineHeight);
        }
        if (head.Jigo)
            page.RightText(first, className(head.JigoCaption, head.Names.Jigo));
        if (head.Kubn)
            page.RightText(first + 1, className(head.KubnCaption, head.Names.Kubn));
    }
    page.Finish();
}

} // namespace zq
