/*
 * Extends the lazily loaded master tree by one level of materials. NodeAdded marks a level 4 node
 * as expandable when its record's XML holds a unit code, and LoadChildren later uses that code to
 * read the material rows. Other levels are loaded by the base class.
 */
#include "mainwindow/TrvASlct.h"

#include "database/MaterialRows.h"
#include "foundation/Labels.h"

#include <algorithm>

namespace zq {

namespace {

constexpr int kMaterialImage = 49;

QString UnitCode(const TTrObj &record)
{
    if (!record.TrXml)
        return QString();
    const TXMLTag &doc = *record.TrXml;
    return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                          QStringLiteral("%utc"));
}

} // namespace

TAddKinds ASlctAddKinds(int level)
{
    TAddKinds k;
    k.SameLevel = level;
    // Level -1 or 0 gives child level 1, level 3 gives 4, and levels 4 and 5 both give 5.
    k.ChildLevel = std::min(level < 0 ? 1 : level + 1, 5);
    k.Same = level > 0;
    k.Child = true;
    return k;
}

void TTrvASlct::NodeAdded(TDesignNode *node)
{
    TTrv::NodeAdded(node);
    // A 細別 lists its materials through its unit-quantity code, whatever the master holds
    // below it.
    const TTrObj *record = GetTrObj(node);
    if (record && record->TrLvl == 4 && !UnitCode(*record).isEmpty())
        SetHasChildren(node, true);
}

int TTrvASlct::LoadChildren(TVstNode *node)
{
    const TTrObj *record = Record(node);
    // Levels 1 to 3 take their children from the master; nodes that are not pending also go to the
    // base, which returns 0 for them.
    if (!record || record->TrLvl + 1 < 5 || !ChildrenPending(node))
        return TTrvMstCheck::LoadChildren(node);
    int added = 0;
    if (m_tool) {
        for (auto &material : ReadUnitMaterials(*m_tool, Design().System, Design().City,
                                                UnitCode(*record), Design().Date)) {
            const QString caption = AppendParenNote(material->TrNam, material->TrKika);
            TVstNode *n = AddOwnedNode(node, caption, std::move(material));
            // AddOwnedNode does not call NodeAdded, so the images and the tick state are set here
            // by hand.
            n->SetImageIndex(kMaterialImage);
            n->SetSelectedIndex(kMaterialImage);
            UpdateStateImage(n);
            ++added;
        }
    }
    CountLoaded(added);
    if (added == 0)
        SetHasChildren(HandleOf(node), false);
    return added;
}

} // namespace zq
