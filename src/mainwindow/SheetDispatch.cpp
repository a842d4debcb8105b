/*
 * Decides by fixed tables and flag tests which sheet kinds a node may be given, which node a sheet
 * goes to and what is recalculated after its editor closes. The editor type from SheetKindEditor
 * links a sheet kind to an editor, and TSheetEditorFactory keeps a maker for each registered type
 * and builds the editor from the context. The flags in TEditorResult then go through PlanRecalc or
 * PlanFreeFormRecalc, which describe the run but do not start it.
 */
#include "mainwindow/SheetDispatch.h"

#include "foundation/SheetKinds.h"

#include <algorithm>

namespace zq {

namespace {

constexpr int kGeneralCalcEditor = 865;
constexpr int kContentsEditor = 4;

// Editor types that open a window (or, for the contents page, a choice).
constexpr int kEditorTypes[] = {1,   2,   3,   4,   257, 258, 259, 513, 514, 515, 517, 769, 770,
                                771, 785, 803, 833, 849, 801, 802, 865, 866, 881, 897, 1009};

std::vector<TInsertKind> Enabled(std::initializer_list<int> kinds)
{
    std::vector<TInsertKind> list;
    for (int kind : kinds)
        list.push_back({kind, true});
    return list;
}

} // namespace

// The group matters at levels 3 and 4 only. A node that has a price sheet still gets that entry,
// but disabled, so the menu keeps its shape.
std::vector<TInsertKind> InsertKinds(int level, int group, bool hasPriceSheet)
{
    if (level < 3)
        return Enabled({skUnitQuantityCalc});
    if (level == 3)
        return group == 0x30000 ? Enabled({skUnitQuantityCalc, skGeneralCalc})
                                : std::vector<TInsertKind>{};
    if (level != 4)
        return {};
    switch (group) {
    case 0:
        return {
            {skPriceBreakdown, !hasPriceSheet}, {skUnitQuantityCalc, true}, {skGeneralCalc, true}};
    case 0x40000:
        return Enabled({skAvgSectionVolume, skAvgDistanceVolume, skFigureVolume, skVolumeRecord});
    case 0x50000:
        return Enabled({skAvgWidthArea, skAvgSlopeArea, skAvgDistanceArea, skHeronArea,
                        skFigureArea, skAreaRecord, skPlanimeterArea});
    case 0x60000:
        return Enabled({skQuantityRecord});
    case 0x70000:
        return Enabled({skSteelCalc});
    case 0x80000:
        return Enabled({skRebarCalc});
    default:
        return {};
    }
}

int TargetNodeShift(int kind, int level)
{
    return SheetKindEditor(kind) == kGeneralCalcEditor && level == 4 ? -1 : 0;
}

// Later rules overwrite earlier ones. In group 0x0A0000 without cost link, Saved, MaterialChanged
// and RoundingSaved together take Mode from 10 to 6 and end at 1.
TRecalcPlan PlanRecalc(int kind, const TEditorResult &r, bool costLinked)
{
    TRecalcPlan plan;
    if (r.Saved) {
        plan.Recalc = true;
        plan.Mode = 10;
    }
    const int group = SheetKindGroup(kind);
    if (group == 0x0A0000) {
        // With cost link a changed material also needs MaterialRecalc to give mode 6; without it
        // the change is enough.
        if (costLinked && plan.Recalc) {
            if (r.RootRecalc)
                plan.RootMode = 9;
            if (r.MaterialChanged && r.MaterialRecalc)
                plan.Mode = 6;
        } else if (!costLinked && r.MaterialChanged && plan.Recalc) {
            plan.Mode = 6;
        }
    }
    // This group is recalculated even when the editor did not save.
    if (group == 0x030000 && (r.MaterialChanged || r.TreeChanged)) {
        plan.Recalc = true;
        plan.Mode = 6;
    }
    if (r.RoundingSaved) {
        plan.Recalc = true;
        plan.Mode = 1;
    }
    const int base = SheetKindBase(kind);
    const bool common = base == skCommonCalc || base == skUnitQuantityCalc;
    if (common && plan.Recalc && r.CommonRecalc)
        plan.ExtraMode = 5;
    // Tested after CommonRecalc, so 2 replaces 5 when both flags are set.
    if (common && plan.Recalc && r.CommonTotal)
        plan.ExtraMode = 2;
    return plan;
}

TRecalcPlan PlanFreeFormRecalc(const TEditorResult &result)
{
    TRecalcPlan plan;
    if (result.RoundingSaved) {
        plan.Recalc = true;
        plan.Mode = 10;
    }
    return plan;
}

// A second registration replaces the maker, and it makes a type visible that was hidden before.
void TSheetEditorFactory::Register(int editorType, TSheetEditorMaker maker)
{
    m_makers[editorType] = std::move(maker);
    m_hidden.erase(editorType);
}

void TSheetEditorFactory::RegisterHidden(int editorType, TSheetEditorMaker maker)
{
    m_makers[editorType] = std::move(maker);
    m_hidden.insert(editorType);
}

bool TSheetEditorFactory::HasWindow(int editorType) const
{
    return Has(editorType) && !m_hidden.contains(editorType);
}

bool TSheetEditorFactory::Has(int editorType) const
{
    return m_makers.contains(editorType);
}

// Hidden types are created as well; m_hidden matters to HasWindow alone.
std::unique_ptr<ISheetEditor> TSheetEditorFactory::Create(const TSheetEditorContext &context) const
{
    const auto it = m_makers.find(context.EditorType);
    return it == m_makers.end() ? nullptr : it->second(context);
}

// Asks the fixed list, not a factory, so true does not mean that Create has a maker for the type.
bool KindHasEditor(int kind)
{
    const int type = SheetKindEditor(kind);
    return std::ranges::find(kEditorTypes, type) != std::end(kEditorTypes);
}

QString EditorMissingMessage(int kind)
{
    if (SheetKindEditor(kind) == kContentsEditor)
        return QStringLiteral("目次の更新は、まだ用意されていません。");
    return QStringLiteral("この%1の編集は、まだ用意されていません。")
        .arg(SheetKindName(kind, 0xFFF000));
}

} // namespace zq
