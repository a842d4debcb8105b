/*
 * Checks the rules between the work tree and its sheets: which kinds can be inserted at a level,
 * which node a sheet belongs to, which recalculation follows from an editor's result, and how
 * editors are registered and created. The insertion and recalculation tests run tables of inputs
 * and expected values through free functions; the factory test registers a fake editor and asks
 * for it by number. No database or window is needed, since the inputs are built in place.
 */
#include "mainwindow/SheetDispatch.h"
#include "ZqTest.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Renders a kind list as the first three letters of each code, in order, with "-" after a disabled
// kind. A disabled CPD followed by CUU gives "CPD- CUU", and an empty list gives an empty string,
// so order and enabled state are compared too.
QString Mnemonics(const std::vector<TInsertKind> &kinds)
{
    QStringList list;
    for (const TInsertKind &k : kinds)
        list << SheetKindCode(k.Kind).left(3) + (k.Enabled ? u"" : u"-");
    return list.join(u' ');
}

} // namespace

TEST(SheetDispatch, InsertKindsByLevelAndGroup)
{
    // The same group means different things at different levels: 0x30000 adds CGG at level 3 but
    // allows nothing at level 4, while 0x40000 does the reverse. A price already present disables
    // CPD and does not remove it.
    struct Row
    {
        int level;
        int group;
        bool hasPrice;
        const char *kinds;
    };
    const Row rows[] = {
        {-1, 0, false, "CUU"},
        {2, 0x40000, false, "CUU"},
        {3, 0x30000, false, "CUU CGG"},
        {3, 0x40000, false, ""},
        {4, 0, false, "CPD CUU CGG"},
        {4, 0, true, "CPD- CUU CGG"},
        {4, 0x40000, false, "CVS CVD CVF CVC"},
        {4, 0x50000, false, "CSS CSN CSD CSH CSF CSC CSP"},
        {4, 0x60000, false, "CCC"},
        {4, 0x70000, false, "CZZ"},
        {4, 0x80000, false, "CKK"},
        {4, 0x30000, false, ""},
    };
    // Level and group are printed in decimal on failure, so 0x40000 appears as 262144.
    for (const Row &r : rows)
        EXPECT_EQ(Mnemonics(InsertKinds(r.level, r.group, r.hasPrice)),
                  QString::fromLatin1(r.kinds))
            << r.level << " " << r.group;
}

TEST(SheetDispatch, GeneralSheetsOfItemsGoToTheParent)
{
    // The shift is relative to the item: -1 is its parent, 0 the item itself. It takes both the
    // general sheet and level 4 to move up.
    EXPECT_EQ(TargetNodeShift(skGeneralCalc, 4), -1);
    EXPECT_EQ(TargetNodeShift(skGeneralCalc, 3), 0);
    EXPECT_EQ(TargetNodeShift(skUnitQuantityCalc, 4), 0);
}

TEST(SheetDispatch, RecalculationFromTheEditorsFlags)
{
    struct Row
    {
        const char *name;
        int kind;
        TEditorResult result;
        bool costLinked;
        TRecalcPlan plan;
    };
    // Returns a fresh result with just Saved set; the variants below copy it and add flags.
    const auto saved = [] {
        TEditorResult r;
        r.Saved = true;
        return r;
    };
    TEditorResult rounding = saved();
    rounding.RoundingSaved = true;
    TEditorResult common = saved();
    common.CommonRecalc = true;
    // Copied from common, so both flags are set: the total has to win, giving 2 where common alone
    // gives 5.
    TEditorResult total = common;
    total.CommonTotal = true;
    TEditorResult material = saved();
    material.MaterialChanged = true;
    TEditorResult materialRecalc = material;
    materialRecalc.MaterialRecalc = true;
    materialRecalc.RootRecalc = true;
    TEditorResult unsavedMaterial;
    unsavedMaterial.MaterialChanged = true;
    TEditorResult tree = saved();
    tree.TreeChanged = true;
    TEditorResult treeRounding = rounding;
    treeRounding.TreeChanged = true;
    TEditorResult unsavedTree;
    unsavedTree.TreeChanged = true;
    // Rounding gives 1 and beats the tree's 6. Some changes count without Saved: material in the
    // tally and the tree in the general sheet, but not material in the price sheet. With linked
    // costs, a material change gives 6 only when its recalculation was asked for, else the plain
    // 10.
    const Row rows[] = {
        {"closed without saving", skAvgSectionVolume, {}, false, {}},
        {"saved", skAvgSectionVolume, saved(), false, {true, 10, 0, 0}},
        {"rounding changed", skAvgSectionVolume, rounding, false, {true, 1, 0, 0}},
        {"common sheet", skCommonCalc, common, false, {true, 10, 5, 0}},
        {"common total", skCommonCalc, total, false, {true, 10, 2, 0}},
        {"unit quantity", skUnitQuantityCalc, common, false, {true, 10, 5, 0}},
        {"common flags elsewhere", skGeneralCalc, total, false, {true, 10, 0, 0}},
        {"price material", skPriceBreakdown, material, false, {true, 6, 0, 0}},
        {"price material, linked, no recalc", skPriceBreakdown, material, true, {true, 10, 0, 0}},
        {"price linked", skPriceBreakdown, materialRecalc, true, {true, 6, 0, 9}},
        {"tally material unsaved", skQuantityTally, unsavedMaterial, false, {true, 6, 0, 0}},
        {"price material unsaved", skPriceBreakdown, unsavedMaterial, false, {}},
        {"general tree changed", skGeneralCalc, tree, false, {true, 6, 0, 0}},
        {"general tree and rounding", skGeneralCalc, treeRounding, false, {true, 1, 0, 0}},
        {"general tree unsaved", skGeneralCalc, unsavedTree, false, {true, 6, 0, 0}},
        {"tree flag elsewhere", skAvgSectionVolume, unsavedTree, false, {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(PlanRecalc(r.kind, r.result, r.costLinked), r.plan) << r.name;
    // A free-form sheet follows its own rule: a rounding change gives 10, not 1, and a plain save
    // gives the empty plan, not 10.
    EXPECT_EQ(PlanFreeFormRecalc(rounding), (TRecalcPlan{true, 10, 0, 0}));
    EXPECT_EQ(PlanFreeFormRecalc(saved()), TRecalcPlan{});
}

TEST(SheetDispatch, FactoryByEditorType)
{
    // The smallest complete editor; the factory test looks at whether one is made and never runs
    // it.
    struct FakeEditor : ISheetEditor
    {
        int ShowModal() override { return 1; }
        TEditorResult Result() const override { return {}; }
        void SaveData() override {}
    };
    TSheetEditorFactory factory;
    int made = 0;
    factory.Register(865, [&](const TSheetEditorContext &c) {
        // Records the type the creator received, which shows that Create hands its context on.
        made = c.EditorType;
        return std::make_unique<FakeEditor>();
    });
    EXPECT_TRUE(factory.Has(865));
    EXPECT_FALSE(factory.Has(881));
    EXPECT_NE(factory.Create({nullptr, nullptr, 865}), nullptr);
    EXPECT_EQ(made, 865);
    // A type without a creator yields null instead of an exception, so callers have to test the
    // result.
    EXPECT_EQ(factory.Create({nullptr, nullptr, 881}), nullptr);
    // An editor only hidden runs use: made, but the sheet list has no window for it.
    factory.RegisterHidden(
        258, [](const TSheetEditorContext &) { return std::make_unique<FakeEditor>(); });
    EXPECT_TRUE(factory.Has(258));
    EXPECT_NE(factory.Create({nullptr, nullptr, 258}), nullptr);
    EXPECT_FALSE(factory.HasWindow(258));
    EXPECT_TRUE(factory.HasWindow(865));
    // Registering the same type normally afterwards gives it a window, so the hidden state is not
    // permanent.
    factory.Register(258,
                     [](const TSheetEditorContext &) { return std::make_unique<FakeEditor>(); });
    EXPECT_TRUE(factory.HasWindow(258));
}

TEST(SheetDispatch, KindsWithoutEditorAndTheirMessage)
{
    EXPECT_TRUE(KindHasEditor(skGeneralCalc));
    EXPECT_TRUE(KindHasEditor(skContents));
    EXPECT_FALSE(KindHasEditor(skSubCoverPage)); // HNI: editor type 0
    EXPECT_FALSE(KindHasEditor(0));
    // The text is built around the kind's Japanese label, here 一般計算書.
    EXPECT_EQ(EditorMissingMessage(skGeneralCalc),
              QStringLiteral("この一般計算書の編集は、まだ用意されていません。"));
}
