/*
 * Checks which menu items, popup entries and tool buttons are enabled, visible, pressed or renamed
 * for a given situation. Tests describe the situation in a TMenuInputs, often starting from
 * OpenWork and changing a few fields, and pass it to ComputeMenuState; SetupMenuState needs the
 * install options alone. The resulting TMenuState is then asked by item name. Names and EnabledOf
 * reduce many items to one ordered list, so a failure shows which items differ. Enabled and
 * visible are separate answers, and an item can be hidden and still enabled.
 */
#include "mainwindow/MenuState.h"
#include "ZqTest.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/MainMenus.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// An open, editable work of the nationwide masters with the tree focused on a level-Level node.
TMenuInputs OpenWork(int level = 2)
{
    // Fields not set here keep their defaults. A test that needs Modified or one of the Can flags
    // of the tree has to switch it on itself.
    TMenuInputs in;
    in.Work.WorkOpen = true;
    in.Work.GyomuKubn = 1;
    in.Work.SystemKubn = 1;
    in.Focus = TMenuFocus::Tree;
    in.Tree.NodeExists = in.Tree.HasRecord = true;
    in.Tree.Level = level;
    in.Tree.SelectedCount = 1;
    return in;
}

// The order given is kept, and the comparisons below depend on it.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QString::fromLatin1(n);
    return list;
}

// Returns the enabled items in the order of the names passed in, not in menu order. An expected
// list must therefore follow the order of the list being asked about, or the comparison fails
// although the same items are on.
QStringList EnabledOf(const TMenuState &s, const QStringList &names)
{
    QStringList on;
    for (const QString &n : names)
        if (s.Enabled(n))
            on << n;
    return on;
}

} // namespace

TEST(MenuState, WithoutWorkOnlyTheFileEntriesStayEnabled)
{
    TMenuInputs in;
    in.Work.RevisionCount = 3; // read from no work: must not matter
    const TMenuState s = ComputeMenuState(in);
    // Of these sixteen entries five must stay on without a work: creating, opening, the recent
    // list and two imports.
    const QStringList file =
        Names({"MIKojiNew", "MIKojiOpen", "MIKojiClose", "MIKojiSave", "MIKojiSaveAs", "MIPrint",
               "MIExcel", "MIKojiProperty", "MIImport", "MIExport", "MIKojiDBSave", "MIImportZQD",
               "MIZQDProperty", "MIChkRD", "MIRecentKoji", "MIKPLNCSVImport"});
    EXPECT_EQ(EnabledOf(s, file),
              Names({"MIKojiNew", "MIKojiOpen", "MIImport", "MIRecentKoji", "MIKPLNCSVImport"}));
    const QStringList tool =
        Names({"MIMTSlct", "MIFreeForm", "MIExcelFolder", "MISimulation", "MIUpdate", "MIUpdInit",
               "MIChkRD", "MIInpSupLst", "MISryKbn", "MIDekidaka", "MIKoukuKanri", "MIZQWLst",
               "MIDoko", "MIZairyo", "MISchedule", "MIExcelLink", "MISetupTnK"});
    // On failure the text lists the items that were wrongly left enabled.
    EXPECT_TRUE(EnabledOf(s, tool).isEmpty()) << EnabledOf(s, tool).join(u' ').toStdString();
    // With a work open, a single revision is enough to show both items. Here the count is 3 and
    // they still have to be hidden, so the open work is tested before the count.
    EXPECT_FALSE(s.Visible(QStringLiteral("MIDiffList")));
    EXPECT_FALSE(s.Visible(QStringLiteral("MIUpdInit")));
    // Buttons run their items and follow them.
    EXPECT_FALSE(s.Enabled(QStringLiteral("TBKojiSave")));
    EXPECT_TRUE(s.Enabled(QStringLiteral("TBKojiOpen")));
    EXPECT_FALSE(s.Enabled(QStringLiteral("TBSimulation")));
}

TEST(MenuState, SaveFollowsTheModifiedFlag)
{
    // The menu item and its button are both checked, since they must not drift apart.
    for (const bool modified : {false, true}) {
        TMenuInputs in = OpenWork();
        in.Work.Modified = modified;
        const TMenuState s = ComputeMenuState(in);
        EXPECT_EQ(s.Enabled(QStringLiteral("MIKojiSave")), modified);
        EXPECT_EQ(s.Enabled(QStringLiteral("TBKojiSave")), modified);
    }
}

TEST(MenuState, RefusedProductKeepsTheDesignClosedToEdits)
{
    TMenuInputs in = OpenWork();
    // The work itself stays open while its design is refused, so closing it must remain possible.
    // Even the recent list, which is enabled with no work at all, is off in this state.
    in.Work.DesignOpen = in.Work.DesignEditable = false;
    const TMenuState s = ComputeMenuState(in);
    EXPECT_EQ(EnabledOf(s, Names({"MIKojiClose", "MIKojiSaveAs", "MIPrint", "MIKojiProperty",
                                  "MIRecentKoji", "MISimulation", "MICut", "MIFind"})),
              Names({"MIKojiClose"}));
}

// Each row: installation, system class, register in use -> the hand-over items shown.
TEST(MenuState, HandoverItemsByClassAndVariant)
{
    struct Row
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing and
        // change only the options they are given.
        void (*setup)(TInstallOptions &);
        int systemKubn;
        bool useRegister;
        const char *visible; // the items of the list shown, in order
    };
    // Names in the visible column must follow this order, because the shown items are joined in it
    // and compared as one text. MIRENEdit is expected in none of the rows.
    const QStringList items =
        Names({"MIMarumeUpd", "MIKPLNCSVImport", "MISekRenImport", "MISekRenExport",
               "MISekRenSQLDB", "SPDefSekRen", "MIChkRD", "MIRENEdit"});
    // The rows are best read in pairs. With the register in use, MISekRenImport and MISekRenExport
    // give way to MISekRenSQLDB. System class 201 adds MIMarumeUpd, SPDefSekRen and MIChkRD. The
    // C34 rows lose MIKPLNCSVImport, while waterworks keeps it. OptRenC33 without OptRenMenus
    // looks just like the plain installation, but OptQZQMode needs no second option.
    const Row rows[] = {
        {"plain", [](TInstallOptions &) {}, 1, false, "MIKPLNCSVImport"},
        {"group 201 plain", [](TInstallOptions &) {}, 201, false,
         "MIMarumeUpd MIKPLNCSVImport SPDefSekRen MIChkRD"},
        {"C34 menus",
         [](TInstallOptions &o) {
             o.OptRenC34 = true;
             o.OptRenMenus = true;
         },
         1, false, "MISekRenImport MISekRenExport"},
        {"C34 menus, register",
         [](TInstallOptions &o) {
             o.OptRenC34 = true;
             o.OptRenMenus = true;
         },
         201, true, "MIMarumeUpd MISekRenSQLDB SPDefSekRen MIChkRD"},
        {"waterworks", [](TInstallOptions &o) { o.OptWaterworks = true; }, 1, false,
         "MIKPLNCSVImport MISekRenImport MISekRenExport"},
        {"waterworks, register", [](TInstallOptions &o) { o.OptWaterworks = true; }, 1, true,
         "MIKPLNCSVImport MISekRenSQLDB"},
        {"track work", [](TInstallOptions &o) { o.OptQZQMode = true; }, 1, false,
         "MISekRenImport MISekRenExport"},
        {"C33 without menus", [](TInstallOptions &o) { o.OptRenC33 = true; }, 1, false,
         "MIKPLNCSVImport"},
    };
    for (const Row &r : rows) {
        // Each row starts from fresh inputs, so options set by one row's function cannot leak into
        // the next.
        TMenuInputs in = OpenWork();
        r.setup(in.Options);
        in.Work.SystemKubn = r.systemKubn;
        in.Work.UseHandoverRegister = r.useRegister;
        const TMenuState s = ComputeMenuState(in);
        QStringList shown;
        for (const QString &n : items)
            if (s.Visible(n))
                shown << n;
        EXPECT_EQ(shown.join(u' '), QString::fromLatin1(r.visible)) << r.name;
    }
}

TEST(MenuState, CostLinkedUpdateCaptionWithDesignChange)
{
    for (const bool linked : {false, true}) {
        TMenuInputs in = OpenWork();
        // Set for both passes, so the caption changes with CostLinked alone: the linked work reads
        // as a design change, the other as an update.
        in.Options.OptDesignChange = true;
        in.Work.CostLinked = linked;
        const TMenuState s = ComputeMenuState(in);
        EXPECT_EQ(s.Item(QStringLiteral("MIUpdate")).Caption,
                  linked ? QStringLiteral("設計書変更(&U)...") : QStringLiteral("更新(&U)..."));
        EXPECT_EQ(s.Enabled(QStringLiteral("MIOptDruvo")), linked);
    }
}

TEST(MenuState, RevisionsShowTheDifferenceItems)
{
    // Zero and one are the two sides of the limit: the first revision already brings the items up.
    for (const int revisions : {0, 1}) {
        TMenuInputs in = OpenWork();
        in.Work.RevisionCount = revisions;
        const TMenuState s = ComputeMenuState(in);
        EXPECT_EQ(s.Visible(QStringLiteral("MIDiffList")), revisions > 0);
        EXPECT_EQ(s.Visible(QStringLiteral("MIUpdInit")), revisions > 0);
    }
}

TEST(MenuState, OptionMenuHiddenWhenEmpty)
{
    TInstallOptions o;
    EXPECT_TRUE(SetupMenuState(o).Visible(QStringLiteral("MIOption")));
    // With these three off nothing is left under the option menu, so the menu itself has to
    // disappear instead of opening empty.
    o.OptSchedule = o.OptDruvo = o.OptExcelLink = false;
    const TMenuState s = SetupMenuState(o);
    // The count is checked as well as the menu, to show that it is hidden because it is empty.
    EXPECT_EQ(CountVisibleItems(s, QStringLiteral("MIOption")), 0);
    EXPECT_FALSE(s.Visible(QStringLiteral("MIOption")));
    o.OptQZQMode = true; // the track-work item alone keeps the menu
    EXPECT_TRUE(SetupMenuState(o).Visible(QStringLiteral("MIOption")));
}

TEST(MenuState, ToolBarDividerGoesWithItsButtons)
{
    TInstallOptions o;
    // TBSp9 separates the buttons that depend on these two options. It stays as long as one of
    // them is on and goes when both are off.
    o.OptSimulation = false;
    EXPECT_TRUE(SetupMenuState(o).Visible(QStringLiteral("TBSp9")));
    o.OptUpdate = false;
    const TMenuState s = SetupMenuState(o);
    EXPECT_FALSE(s.Visible(QStringLiteral("TBSimulation")));
    EXPECT_FALSE(s.Visible(QStringLiteral("TBSp9")));
}

TEST(MenuState, EditorCaptionsFollowTheFocusedView)
{
    struct Row
    {
        TMenuFocus focus;
        int kind;
        const char16_t *name;
        const char16_t *edCalc;
        const char16_t *editor;
        bool edCalcVisible;
    };
    // For the cover and the contents the caption is built from the sheet name, as in 表紙 giving
    // 表紙の編集. Calculation sheets ignore their names 共通 and 一般 and say 計算書 instead. Outside the list
    // MIEdCalc is hidden but still carries the calculation caption.
    const Row rows[] = {
        {TMenuFocus::Tree, 0, u"", u"計算書の編集...", u"体系の変更(&E)...", false},
        {TMenuFocus::List, skCover, u"表紙", u"表紙の編集...", u"表紙の設定(&E)...", true},
        {TMenuFocus::List, skContents, u"目次", u"目次の編集...", u"目次の設定(&E)...", true},
        {TMenuFocus::List, skCommonCalc, u"共通", u"計算書の編集...", u"計算書の設定(&E)...", true},
        {TMenuFocus::List, skGeneralCalc, u"一般", u"計算書の編集...", u"計算書の設定(&E)...",
         true},
        {TMenuFocus::Other, 0, u"", u"計算書の編集...", u"変更(&E)...", false},
    };
    for (const Row &r : rows) {
        TMenuInputs in = OpenWork();
        in.Focus = r.focus;
        // Kind 0 in a row means that no sheet is selected, so the flag is derived from it.
        in.List.HasSheet = r.kind != 0;
        in.List.SheetKind = r.kind;
        in.List.SheetName = QString::fromUtf16(r.name);
        in.List.CanOpenSheet = in.List.HasSheet;
        const TMenuState s = ComputeMenuState(in);
        EXPECT_EQ(s.Item(QStringLiteral("MIEdCalc")).Caption, QString::fromUtf16(r.edCalc));
        EXPECT_EQ(s.Item(QStringLiteral("MIEditor")).Caption, QString::fromUtf16(r.editor));
        EXPECT_EQ(s.Visible(QStringLiteral("MIEdCalc")), r.edCalcVisible);
        // The popup entry must carry the same caption as the main menu item.
        EXPECT_EQ(s.Item(QStringLiteral("PMEditor")).Caption, QString::fromUtf16(r.editor));
    }
}

// Each row: the focused record's level -> the tree items that are enabled.
TEST(MenuState, TreeItemsByLevel)
{
    const QStringList items = Names({"MIMstRef", "MISpecial", "MIKojRefIn", "MIFind", "MIReCalc",
                                     "MIMarumeUpd", "MITreeCollapse", "MISelL4MODULE"});
    struct Row
    {
        int level;
        int selected;
        const char *enabled;
    };
    // Level -1 alone enables MIMarumeUpd, and level 4 trades MITreeCollapse for MISelL4MODULE. The
    // last row repeats level 2 with two nodes selected, which turns off MIMstRef, MISpecial and
    // MIReCalc.
    const Row rows[] = {
        {-1, 1, "MIMstRef MISpecial MIKojRefIn MIFind MIReCalc MIMarumeUpd MITreeCollapse"},
        {2, 1, "MIMstRef MISpecial MIKojRefIn MIFind MIReCalc MITreeCollapse"},
        {4, 1, "MIMstRef MISpecial MIKojRefIn MIFind MIReCalc MISelL4MODULE"},
        {2, 2, "MIKojRefIn MIFind MITreeCollapse"},
    };
    for (const Row &r : rows) {
        TMenuInputs in = OpenWork(r.level);
        in.Tree.SelectedCount = r.selected;
        const TMenuState s = ComputeMenuState(in);
        EXPECT_EQ(EnabledOf(s, items).join(u' '), QString::fromLatin1(r.enabled)) << r.level;
        EXPECT_EQ(s.Visible(QStringLiteral("MISelL4MODULE")), r.level == 4);
    }
}

TEST(MenuState, WaterSupplyKeepsTheTopLevelsFixed)
{
    TMenuInputs in = OpenWork(1);
    // Every permission the tree can give for these items is on, so an item missing at level 1 is
    // held back by WaterSupply and not by the tree.
    in.Tree.CanCopy = in.Tree.CanPasteHere = in.Tree.CanDelete = in.Tree.CanCopyUnder = true;
    in.Tree.CanCut = true;
    in.Work.WaterSupply = true;
    const QStringList items =
        Names({"MICut", "MICopy", "MIPaste", "MIDelete", "MICopyUnder", "MIMstRef", "MISpecial"});
    EXPECT_EQ(EnabledOf(ComputeMenuState(in), items), Names({"MICut"}));
    // Only the level changes between the two checks; one level further down all seven items are
    // available again.
    in.Tree.Level = 2;
    EXPECT_EQ(EnabledOf(ComputeMenuState(in), items), items);
}

TEST(MenuState, PickUpButtonsShowTheDisplayMode)
{
    for (const bool active : {false, true}) {
        TMenuInputs in = OpenWork(2);
        in.Tree.PickUpActive = active;
        const TMenuState s = ComputeMenuState(in);
        // The two buttons act as a pair: while the tree has the focus exactly one is down.
        EXPECT_EQ(s.Item(QStringLiteral("TBPickUpDispOn")).Down, active);
        EXPECT_EQ(s.Item(QStringLiteral("TBPickUpDispOff")).Down, !active);
    }
    TMenuInputs list = OpenWork(2);
    // With the focus in the list there is no display mode to show, so neither button is down,
    // although the tree inputs are the same as before.
    list.Focus = TMenuFocus::List;
    const TMenuState s = ComputeMenuState(list);
    EXPECT_FALSE(s.Item(QStringLiteral("TBPickUpDispOn")).Down);
    EXPECT_FALSE(s.Item(QStringLiteral("TBPickUpDispOff")).Down);
}

TEST(MenuState, StartUpCaptionsAndHiddenItems)
{
    const TMenuState s = SetupMenuState({});
    // Dump writes one line per name in the order asked, with visibility, enabled state and
    // caption. The PM entry and the TB button repeat the caption of their menu item.
    EXPECT_EQ(s.Dump(Names({"MIKojiSaveAs", "MIKojRefIn", "PMKojRefIn", "MIKojiProperty",
                            "TBKojiProperty", "MIZQXXX", "MIKojiDel", "MIImportMst"})),
              QStringLiteral("MIKojiSaveAs visible enabled \"別設計書として保存(&A)...\"\n"
                             "MIKojRefIn visible enabled \"他設計書の参照(&O)...\"\n"
                             "PMKojRefIn visible enabled \"他設計書の参照(&O)...\"\n"
                             "MIKojiProperty visible enabled \"検索条件(鏡)\"\n"
                             "TBKojiProperty visible enabled \"検索条件(鏡)\"\n"
                             "MIZQXXX hidden disabled \"ヌクシア(&X)\"\n"
                             "MIKojiDel hidden enabled \"設計書の抹消...\"\n"
                             "MIImportMst hidden enabled \"工種体系データインポート...\""));
    // An unknown name throws instead of yielding an empty state, so a misspelt one cannot pass
    // unnoticed here.
    EXPECT_THROW(s.Item(QStringLiteral("MINoSuchItem")), EZQError);
}

TEST(MenuState, EveryPopupTwinAndButtonNamesAnItem)
{
    for (const TMenuItemDef &d : PopupMenuItems()) {
        const QString name = QString::fromLatin1(d.Name);
        // Entries of other kinds run no command and so need no counterpart in the main menu.
        if (d.Kind == TMenuItemKind::Item) {
            EXPECT_FALSE(MainTwinOf(name).isEmpty()) << d.Name;
        }
    }
    // A button with an empty item name is skipped; any other name must be found among the menu
    // items, since the button takes its command and state from there.
    for (const TToolButtonDef &b : ToolButtons())
        if (*b.Item) {
            EXPECT_NE(FindMenuItem(QString::fromLatin1(b.Item)), nullptr) << b.Name;
        }
}
