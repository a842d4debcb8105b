/*
 * Works out which menu items, pop-up items and tool buttons are visible, enabled, ticked as
 * default or pressed, and what captions they carry. Both entry points build a new state from the
 * item tables and the installation options, so nothing is carried over from an earlier call.
 * ComputeMenuState then lets the hand-over, file, edit and tool steps overwrite that base from the
 * work, the focus and the selection. The steps share one TMenuState and later ones win, so their
 * order is part of the rules. Pop-up twins and tool buttons are copied from the main items near
 * the end, once those are settled.
 */
#include "mainwindow/MenuState.h"

#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/MainMenus.h"

#include <utility>

namespace zq {

namespace {

// Caption MIUpdate takes in HandoverItems while the work is CostLinked; the plain 更新 caption
// replaces it otherwise.
const QString kCostLinkedUpdate = QStringLiteral("設計書変更(&U)...");

// Sets visibility or the enabled state of several items at once.
struct TSetter
{
    // A reference: the helpers take TSetter by value, yet all copies write to the same state,
    // which must outlive them.
    TMenuState &s;
    // Item throws for a name that was never added, so a misspelt name ends the whole computation,
    // with the names before it in the list already changed.
    void Vis(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            s.Item(QString::fromLatin1(n)).Visible = on;
    }
    void En(std::initializer_list<const char *> names, bool on) const
    {
        for (const char *n : names)
            s.Item(QString::fromLatin1(n)).Enabled = on;
    }
    // "Option" in the set-up table: visible and enabled follow it.
    void Opt(std::initializer_list<const char *> names, bool on) const
    {
        Vis(names, on);
        En(names, on);
    }
};

// Registers one table of definitions. Only the visibility and caption come from the table; the
// other fields keep the defaults of TMenuItemState until a later step sets them.
void AddItems(TMenuState &state, std::span<const TMenuItemDef> items)
{
    for (const TMenuItemDef &d : items) {
        TMenuItemState item;
        item.Visible = !d.Hidden;
        item.Caption = ExpandDesignWord(QString::fromUtf16(d.Caption));
        state.Add(QString::fromLatin1(d.Name), item);
    }
}

// Applies the fixed start-up rules, before SetupMenus. MISekPaJkn shows for OptWaterworks outside
// OptQZQMode, and OptRenC33 shows it in either case.
void StartUpItems(TSetter set, const TInstallOptions &o)
{
    set.Vis({"MISekPaJkn"}, !o.OptQZQMode && o.OptWaterworks);
    if (o.OptRenC33)
        set.Vis({"MISekPaJkn"}, true);
    set.s.Item(QStringLiteral("MIKojiProperty")).Caption = QStringLiteral("検索条件(鏡)");
    set.Opt({"MIZQXXX"}, false);
    // Only ever switches the item off: with the option set, MIMORLAWeb keeps the state it got from
    // the table.
    if (!o.OptMorlaWeb)
        set.Opt({"MIMORLAWeb"}, false);
}

// The base set-up by installation option. ComputeMenuState overwrites part of it later, for
// example the visibility of MIMarumeUpd and of the hand-over items, so a value here is final only
// if no later step names the item.
void SetupMenus(TSetter set, const TInstallOptions &o)
{
    set.Opt({"MISimulation"}, o.OptSimulation);
    set.Opt({"MIUpdate"}, o.OptUpdate);
    set.Opt({"MIUpdInit"}, o.OptUpdInit);
    set.Opt({"MISryKbn"}, o.OptSryKbn);
    set.Opt({"MIKoukuKanri"}, o.OptKoukuKanri);
    set.Opt({"MIZQWLst"}, o.OptZQWLst);
    set.Opt({"MISchedule"}, o.OptSchedule);
    // The three MIOptDruvo items and MIOptDruvoQZ exclude each other through OptQZQMode; with that
    // mode off, the three also need OptDruvo.
    set.Opt({"MIOptDruvo", "MIOptDruvoSS", "MIOptDruvoGS"}, !o.OptQZQMode && o.OptDruvo);
    set.Opt({"MIOptDruvoQZ"}, o.OptQZQMode);
    set.Vis({"MISetupTnG"}, false);
    set.Vis({"MISetupTnK"}, o.OptSchedule);
    set.Vis({"MISetupUserMst"}, o.OptSchedule);
    set.Opt({"MIZairyo"}, o.OptZairyo);
    set.Opt({"MIDoko"}, o.OptDoko);
    set.Opt({"MIFreeForm", "MIExcelFolder"}, true);
    set.Opt({"MIExcelLink"}, o.OptExcelLink);
    set.Vis({"MIMarumeUpd"}, true);
    set.Vis({"MIKPLNCSVImport", "MISekRenImport", "MISekRenExport", "MISekRenSQLDB", "SPDefSekRen",
             "MITanImp", "SPDefTanImp"},
            false);
    set.Opt({"MIImportZQD"}, o.OptImportZQD);
    set.Vis({"SPDefImportMst"}, o.OptImportZQD);
    set.Vis({"MISepImpExp", "MIImport", "MIExport", "MIKojiDel"}, false);
    set.Vis({"MISepKojiDB"}, true);
    set.Vis({"MIKojiDBSave", "MIKojiDBOpen", "MIKojiDBDel"}, o.OptKojiDB);
    set.Vis({"MISepKojiDBRef"}, true);
    set.Vis({"MISepRecentKoji", "MIRecentKoji"}, false);
    set.Vis({"MIZQDProperty", "MISepZQDProperty"}, true);
    set.Vis({"MIKojRefIn"}, o.OptKojRefIn);
    set.Vis({"MIDispNotify"}, o.OptNotify);
    // The parent menu shows only if at least one direct child does. The count reads the current
    // state, so this line has to follow the lines that set the children.
    set.Vis({"MIOption"}, CountVisibleItems(set.s, QStringLiteral("MIOption")) > 0);
}

// The hand-over items by the installation's variant (rule H).
void HandoverRule(TSetter set, const TInstallOptions &o, bool useRegister)
{
    // Without OptRenMenus, or with neither OptRenC34 nor OptRenC33, all three items go. Otherwise
    // OptRenC18 leaves the export alone, whatever the register setting is, and only the remaining
    // variants let useRegister choose.
    if (!(o.OptRenC34 || o.OptRenC33) || !o.OptRenMenus) {
        set.Vis({"MISekRenImport", "MISekRenExport", "MISekRenSQLDB"}, false);
    } else if (o.OptRenC18) {
        set.Vis({"MISekRenImport", "MISekRenSQLDB"}, false);
        set.Vis({"MISekRenExport"}, true);
    } else {
        set.Vis({"MISekRenImport", "MISekRenExport"}, !useRegister);
        set.Vis({"MISekRenSQLDB"}, useRegister);
    }
}

// The choice by register alone, without asking the options: either the import and export pair
// shows or MISekRenSQLDB does, never both.
void HandoverByRegister(TSetter set, bool useRegister)
{
    set.Vis({"MISekRenImport", "MISekRenExport"}, !useRegister);
    set.Vis({"MISekRenSQLDB"}, useRegister);
}

// Decides visibility in two passes: first by group201, then by installation variant. Whether the
// items can be used is decided separately in FileItems.
void HandoverItems(TSetter set, const TMenuInputs &in, bool group201)
{
    const TInstallOptions &o = in.Options;
    const bool reg = in.Work.UseHandoverRegister;
    set.Vis({"MIKPLNCSVImport"}, o.OptKPLNRef);
    if (group201) {
        HandoverByRegister(set, reg);
        set.Vis({"SPDefSekRen", "MIChkRD"}, true);
    } else {
        HandoverRule(set, o, reg);
        set.Vis({"SPDefSekRen", "MIChkRD"}, false);
    }
    set.Vis({"MIRENEdit"}, false);

    // The first matching branch overrides the pass above. In this branch the earlier choice stays
    // unless the work is CostLinked. For example, group201 with none of the tested options shows a
    // hand-over item above, and the final else hides all three again.
    if (o.OptDesignChange || o.OptRenC33) {
        set.s.Item(QStringLiteral("MIUpdate")).Caption =
            in.Work.CostLinked ? kCostLinkedUpdate : QStringLiteral("更新(&U)...");
        if (in.Work.CostLinked)
            HandoverRule(set, o, reg);
    } else if (o.OptQZQMode) {
        set.s.Item(QStringLiteral("MIOptDruvo")).Caption = QStringLiteral("ホルテナ");
        set.Vis({"MIKPLNCSVImport"}, false);
        HandoverByRegister(set, reg);
    } else if (o.OptWaterworks) {
        set.Vis({"MIKPLNCSVImport"}, o.OptKPLNRef);
        HandoverByRegister(set, reg);
    } else if (o.OptRenC34 && o.OptRenMenus) {
        // This variant hides MIKPLNCSVImport even where OptKPLNRef made it visible at the start of
        // the method.
        set.Vis({"MIKPLNCSVImport"}, false);
        HandoverByRegister(set, reg);
    } else {
        set.Vis({"MISekRenImport", "MISekRenSQLDB", "MISekRenExport"}, false);
    }
}

// Sets enabled states only. Several items need more than an open work: a save needs Modified, the
// property and save-as items an open design, and printing an editable one.
void FileItems(TSetter set, const TMenuInputs &in)
{
    const TMenuWork &w = in.Work;
    const TInstallOptions &o = in.Options;
    const bool open = w.WorkOpen;
    const bool renVariant = o.OptWaterworks || o.OptRenC34 || o.OptRenC33;
    set.En({"MIKojiNew", "MIKojiOpen", "MIImport"}, true);
    // ToolItems runs later and sets MIChkRD again with the stricter condition that the design is
    // also editable; that value is the one that stands.
    set.En({"MIKojiClose", "MIChkRD"}, open);
    set.En({"MIKojiSave"}, open && w.Modified);
    set.En({"MIKojiSaveAs", "MIKojiProperty", "MIExport", "MIZQDProperty"}, open && w.DesignOpen);
    set.En({"MIPrint", "MIExcel", "MIImportZQD"}, open && w.DesignEditable);
    set.En({"MIKojiDBSave"}, open && w.DesignOpen && o.OptKojiDB);
    set.En({"MIKPLNCSVImport"}, o.OptKPLNRef);
    // Two separate rules: for the waterworks, C34 and C33 variants the second replaces the first
    // instead of adding to it. With OptRenC34 and no work open, import is enabled, while export
    // stays disabled because it needs an open work.
    bool import = open && w.RenkeiKubn == 1 && o.OptQZQMode;
    if (renVariant)
        import = !open || w.SekiKubn.isEmpty();
    set.En({"MISekRenImport"}, import);
    set.En({"MISekRenExport"}, open && (w.RenkeiKubn == 1 || renVariant));
    if (o.OptRenC34 || o.OptRenC33)
        set.En({"MISekRenSQLDB"}, true);
    set.En({"MIRENEdit"}, false);
    set.En({"MIRecentKoji"}, w.DesignOpen);
}

void SheetCaptions(TMenuState &s, const TMenuList &list)
{
    // Only a sheet of group 0x010000 other than skCommonCalc lends its own name to the captions;
    // any other sheet, or none, gives 計算書. HasSheet is tested first, so the kind counts only when
    // there is a sheet.
    const bool frontMatter = list.HasSheet && SheetKindGroup(list.SheetKind) == 0x010000 &&
                             SheetKindBase(list.SheetKind) != skCommonCalc;
    const QString what = frontMatter ? list.SheetName : QStringLiteral("計算書");
    TMenuItemState &edCalc = s.Item(QStringLiteral("MIEdCalc"));
    edCalc.Caption = QStringLiteral("%1の編集...").arg(what);
    edCalc.Hint = QStringLiteral("%1の編集").arg(what);
    TMenuItemState &editor = s.Item(QStringLiteral("MIEditor"));
    editor.Caption = QStringLiteral("%1の設定(&E)...").arg(what);
    editor.Hint = QStringLiteral("%1の設定").arg(what);
}

// Rule I: what may be added at the focused node.
void InsertRule(TSetter set, const TMenuInputs &in)
{
    const TMenuTree &t = in.Tree;
    // Adding needs exactly one selected node that has a record. With no node, several nodes or no
    // record, only MIKojRefIn remains.
    if (!(t.NodeExists && t.SelectedCount == 1 && t.HasRecord)) {
        set.En({"MIMstRef", "MISpecial", "MISekPaJkn"}, false);
        set.En({"MIKojRefIn"}, true);
        return;
    }
    if (t.Level < 0 && in.Work.RenkeiKubn == 1) {
        set.En({"MIMstRef", "MISpecial", "MISekPaJkn"}, false);
        set.En({"MIKojRefIn"}, true);
    } else {
        set.En({"MIMstRef", "MISpecial", "MIKojRefIn", "MISekPaJkn"}, true);
    }
    // From here on the rules only narrow what was enabled above, and only for CostLinked work.
    if (!in.Work.CostLinked)
        return;
    // With SyukeiKind 2, level 2 loses both MIMstRef and, below, MISpecial. At level 3 MISpecial
    // stays, and MIMstRef goes only in OptQZQMode.
    if (t.SyukeiKind == 2 && t.Level > 1 && (in.Options.OptQZQMode || t.Level == 2)) {
        set.En({"MIMstRef"}, false);
        set.En({"MIKojRefIn"}, true);
    }
    if (t.Level < 1 || (t.SyukeiKind == 2 && t.Level <= 2))
        set.En({"MISpecial"}, false);
}

void TreeEditItems(TSetter set, const TMenuInputs &in)
{
    const TMenuTree &t = in.Tree;
    // Has to come first, because the WaterSupply rule further down takes MIMstRef and MISpecial
    // away again.
    InsertRule(set, in);
    TMenuItemState &editor = set.s.Item(QStringLiteral("MIEditor"));
    editor.Enabled = t.CanEdit;
    editor.Caption = QStringLiteral("体系の変更(&E)...");
    editor.Hint = QStringLiteral("体系の変更");
    TMenuItemState &select = set.s.Item(QStringLiteral("MITreeSelect"));
    // The item is the default exactly when it is enabled, so a node that cannot be toggled has no
    // default action from it. ComputeMenuState also shows it only for RenkeiKubn 1.
    select.Enabled = select.Default = t.CanToggleSelect && in.Work.RenkeiKubn == 1;
    set.En({"MISelL4MODULE"}, t.HasRecord && t.Level == 4);
    set.En({"MICut"}, t.CanCut);
    set.En({"MICopy"}, t.CanCopy);
    set.En({"MIPaste"}, t.CanPasteHere);
    set.En({"MIDelete"}, t.CanDelete);
    set.En({"MICopyUnder"}, t.CanCopyUnder);
    // Overrides the Can... values set just above, so it must stay after them. Level <= 1 takes in
    // the negative levels too.
    if (t.HasRecord && t.Level <= 1 && in.Work.WaterSupply)
        set.En({"MICopy", "MIPaste", "MIDelete", "MICopyUnder", "MIMstRef", "MISpecial"}, false);
    set.En({"MIFind"}, t.NodeExists);
    set.En({"MIReCalc"}, t.NodeExists && t.SelectedCount == 1);
    set.En({"MIMarumeUpd"}, t.HasRecord && t.Level == -1);
    set.En({"MIPickUpDispOff", "MIPickUpDispOn", "MITreeCollapse"}, t.HasRecord && t.Level < 4);
    set.En({"MIMark"}, t.CanMark);
}

// The counterpart of TreeEditItems for the list: items that act on tree nodes are disabled, the
// clipboard items follow the list's own flags, and the default action is MIEdCalc instead of
// MITreeSelect.
void ListEditItems(TSetter set, const TMenuInputs &in)
{
    const TMenuList &l = in.List;
    set.En({"MIMstRef", "MISpecial", "MISekPaJkn", "MITreeSelect", "MIFind", "MIReCalc",
            "MIMarumeUpd", "MIPickUpDispOff", "MIPickUpDispOn", "MITreeCollapse"},
           false);
    set.En({"MIKojRefIn"}, true);
    set.s.Item(QStringLiteral("MIEdCalc")).Default = true;
    SheetCaptions(set.s, l);
    set.En({"MIEditor"}, l.CanEditSettings);
    // Only enables the item. Its visibility comes from ComputeMenuState, which looks at the level
    // of the tree node, not at the sheet.
    set.En({"MISelL4MODULE"}, l.HasSheet && SheetKindGroup(l.SheetKind) == 0x0A0000);
    set.En({"MICut"}, l.CanCut);
    set.En({"MICopy"}, l.CanCopy);
    set.En({"MIPaste"}, l.CanPasteHere);
    set.En({"MIDelete"}, l.CanDelete);
    set.En({"MICopyUnder"}, l.CanCopyUnder);
    set.En({"MIMark"}, l.CanMark);
}

// Picks the rules by focus. Focus counts only while the design is editable, so a focused tree in a
// design that is not editable ends in the same branch as no focus at all: everything disabled and
// a neutral caption for MIEditor.
void EditItems(TSetter set, const TMenuInputs &in)
{
    const bool editable = in.Work.DesignEditable;
    const bool tree = in.Focus == TMenuFocus::Tree && editable;
    const bool list = in.Focus == TMenuFocus::List && editable;
    if (tree || list) {
        // Undo is offered if either pane can undo, whichever of the two has the focus.
        set.En({"MIUndo"}, in.Tree.CanUndo || in.List.CanUndo);
        set.En({"MIInsert"}, in.Work.WorkOpen);
    }
    if (tree) {
        TreeEditItems(set, in);
        return;
    }
    if (list) {
        ListEditItems(set, in);
        return;
    }
    set.En({"MIUndo",     "MIInsert",    "MIMstRef",        "MISpecial",      "MIKojRefIn",
            "MISekPaJkn", "MIEditor",    "MITreeSelect",    "MISelL4MODULE",  "MICut",
            "MICopy",     "MIPaste",     "MIDelete",        "MICopyUnder",    "MIFind",
            "MIReCalc",   "MIMarumeUpd", "MIPickUpDispOff", "MIPickUpDispOn", "MITreeCollapse",
            "MIMark"},
           false);
    TMenuItemState &editor = set.s.Item(QStringLiteral("MIEditor"));
    editor.Caption = QStringLiteral("変更(&E)...");
    editor.Hint = QStringLiteral("変更");
}

// Final word on the tool items: an option alone is no longer enough, the work must be open and the
// design editable as well.
void ToolItems(TSetter set, const TMenuInputs &in)
{
    const TInstallOptions &o = in.Options;
    const bool ready = in.Work.WorkOpen && in.Work.DesignEditable;
    const bool revised = ready && in.Work.RevisionCount >= 1;
    set.Vis({"MIDiffList"}, revised);
    // Showing the item needs a revision, enabling it does not: with RevisionCount 0 and the option
    // set it is enabled but hidden.
    set.Vis({"MIUpdInit"}, revised && o.OptUpdInit);
    set.En({"MIUpdInit"}, ready && o.OptUpdInit);
    // Pairs each item with the option that permits it. Only the enabled state is changed, so when
    // the design is not editable these items turn grey and keep the visibility they had.
    const std::pair<const char *, bool> byOption[] = {
        {"MISimulation", o.OptSimulation},
        {"MIUpdate", o.OptUpdate},
        {"MISryKbn", o.OptSryKbn},
        {"MIInpSupLst", o.OptInpSupLst},
        {"MISchedule", o.OptSchedule},
        {"MIZairyo", o.OptZairyo},
        {"MIDoko", o.OptDoko},
        {"MIExcelLink", o.OptExcelLink},
        {"MIKoukuKanri", o.OptKoukuKanri},
        {"MIZQWLst", o.OptZQWLst},
        {"MIDekidaka", o.OptWaterworks},
        {"MIOptDruvoQZ", o.OptQZQMode},
        {"MISetupTnK", o.OptSchedule},
    };
    for (const auto &[name, option] : byOption)
        set.En({name}, ready && option);
    set.En({"MIOptDruvo", "MIOptDruvoSS", "MIOptDruvoGS"},
           ready && !o.OptQZQMode && o.OptDruvo && in.Work.CostLinked);
    set.En({"MISetupTnG", "MIRENEdit", "MISekSupJLst", "MISekSupJLstDPut", "MISekSupJLstDSim"},
           false);
    set.En({"MIFreeForm", "MIExcelFolder", "MIMTSlct", "MIChkRD"}, ready);
}

// Pop-up twins and tool buttons take the state of the items they run.
void FollowItems(TMenuState &s, bool pickUpActive)
{
    // Copies the twin's whole state, caption and default mark included. A main item changed after
    // this point would no longer match its twin; a pop-up item without a twin keeps its own state.
    for (const TMenuItemDef &d : PopupMenuItems()) {
        const QString name = QString::fromLatin1(d.Name);
        const QString twin = MainTwinOf(name);
        if (!twin.isEmpty())
            s.Item(name) = s.Item(twin);
    }
    for (const TToolButtonDef &b : ToolButtons()) {
        const QString name = QString::fromLatin1(b.Name);
        // A button tied to no item is left as it is; the lines after the loop deal with such
        // special cases by name.
        if (!*b.Item)
            continue;
        TMenuItemState &button = s.Item(name);
        const TMenuItemState &item = s.Item(QString::fromLatin1(b.Item));
        button.Enabled = item.Enabled;
        button.Visible = item.Visible;
        // Cuts the caption at the access key: 更新(&U)... becomes 更新. A caption without a key, such
        // as 計算書の編集..., passes whole and loses its dots on the next line.
        button.Caption = button.Hint = item.Caption.section(QStringLiteral("(&"), 0, 0);
        button.Caption.remove(QStringLiteral("..."));
        // The hint falls back to the shortened caption, which must therefore be finished first.
        button.Hint = item.Hint.isEmpty() ? button.Caption : item.Hint;
    }
    // The expand button stands while its item is hidden; it works where collapsing does.
    TMenuItemState &expand = s.Item(QStringLiteral("TBTreeExpand"));
    expand.Visible = true;
    // Read after the loop, when TBTreeCollapse has already taken over the state of its item.
    expand.Enabled = s.Item(QStringLiteral("TBTreeCollapse")).Enabled;
    TMenuItemState &help = s.Item(QStringLiteral("TBHelp"));
    help.Caption = help.Hint = QStringLiteral("ヘルプ");
    // The separator shows as long as one of these two buttons does.
    s.Item(QStringLiteral("TBSp9")).Visible =
        s.Visible(QStringLiteral("TBSimulation")) || s.Visible(QStringLiteral("TBUpdate"));
    TMenuItemState &off = s.Item(QStringLiteral("TBPickUpDispOff"));
    TMenuItemState &on = s.Item(QStringLiteral("TBPickUpDispOn"));
    off.Down = on.Down = false;
    // One of the pair is pressed only when both can be used; otherwise both stay up. With
    // pickUpActive false the off button is the pressed one.
    if (off.Enabled && on.Enabled)
        (pickUpActive ? on : off).Down = true;
}

// All items and buttons must be added before the two rule steps, since Item throws for an unknown
// name. Buttons get only a caption here; FollowItems gives those tied to an item their visible and
// enabled state.
TMenuState BuiltState(const TInstallOptions &options)
{
    TMenuState state;
    AddItems(state, MainMenuItems());
    AddItems(state, PopupMenuItems());
    for (const TToolButtonDef &b : ToolButtons()) {
        TMenuItemState button;
        button.Caption = button.Hint = ExpandDesignWord(QString::fromUtf16(b.Caption));
        state.Add(QString::fromLatin1(b.Name), button);
    }
    TSetter set{state};
    StartUpItems(set, options);
    SetupMenus(set, options);
    return state;
}

} // namespace

// Looks the name up and throws instead of adding an entry, so reading can never create an item.
const TMenuItemState &TMenuState::Item(const QString &name) const
{
    const auto it = m_items.find(name);
    if (it == m_items.end())
        throw EZQError(QStringLiteral("メニュー項目 %1 はありません。").arg(name));
    return it->second;
}

TMenuItemState &TMenuState::Item(const QString &name)
{
    // as_const selects the const overload; without it the method would call itself endlessly.
    // Casting the const away is allowed because this object is itself not const.
    return const_cast<TMenuItemState &>(std::as_const(*this).Item(name));
}

// Gives one line per name in the order asked for, such as: MIUndo visible disabled "caption". The
// words default and down appear only when set, and an unknown name throws.
QString TMenuState::Dump(const QStringList &names) const
{
    QStringList lines;
    for (const QString &name : names) {
        const TMenuItemState &i = Item(name);
        QString line = name + (i.Visible ? u" visible" : u" hidden") +
                       (i.Enabled ? u" enabled" : u" disabled");
        if (i.Default)
            line += QStringLiteral(" default");
        if (i.Down)
            line += QStringLiteral(" down");
        lines << line + QStringLiteral(" \"%1\"").arg(i.Caption);
    }
    return lines.join(QLatin1Char('\n'));
}

// Counts direct children only: a visible submenu counts as one, whatever it contains. A menu
// without children gives 0, and whether the menu itself is visible plays no part.
int CountVisibleItems(const TMenuState &state, const QString &menu)
{
    int count = 0;
    for (const TMenuItemDef &d : MainMenuItems())
        if (menu == QLatin1String(d.Parent) && state.Visible(QString::fromLatin1(d.Name)))
            ++count;
    return count;
}

// The state from the options alone, with no work, focus or selection taken into account.
TMenuState SetupMenuState(const TInstallOptions &options)
{
    TMenuState state = BuiltState(options);
    FollowItems(state, false);
    return state;
}

// The full state for the current situation. HandoverItems sets visibility and FileItems enabling
// for the same items, and ToolItems must follow FileItems because both set MIChkRD.
TMenuState ComputeMenuState(const TMenuInputs &in)
{
    TMenuState state = BuiltState(in.Options);
    TSetter set{state};
    const bool group201 = GyomuKbnClass(in.Work.SystemKubn) == 201;
    state.TreeToggleOnDblClick = in.Work.RenkeiKubn == 0;
    set.Vis({"MIMarumeUpd"}, group201);
    HandoverItems(set, in, group201);
    set.Opt({"MIDekidaka"}, in.Options.OptWaterworks);
    // Hidden first, so that the L4 pair appears only under the condition that follows: the option,
    // not group 201, and a tree record at level 4.
    set.Vis(
        {"MISekSupJLst", "MISekSupJLstDPut", "MISekSupJLstDSim", "MISepL4MODULE", "MISelL4MODULE"},
        false);
    if (in.Options.OptL4Module && !group201)
        set.Vis({"MISepL4MODULE", "MISelL4MODULE"}, in.Tree.HasRecord && in.Tree.Level == 4);
    set.Vis({"MISepTreeSelect", "MITreeSelect"}, in.Work.RenkeiKubn == 1);
    const bool editable = in.Work.DesignEditable;
    set.Vis({"MIEdCalc"}, in.Focus == TMenuFocus::List && editable && in.List.CanOpenSheet);
    FileItems(set, in);
    EditItems(set, in);
    ToolItems(set, in);
    // Must follow all steps that change main items, or the pop-ups and buttons would show outdated
    // states.
    FollowItems(state, in.Tree.PickUpActive);
    // The pop-up's own separators go with the items they stand before.
    state.Item(QStringLiteral("PMSepTreeSelect")).Visible =
        state.Visible(QStringLiteral("MISepTreeSelect"));
    state.Item(QStringLiteral("PMSepL4MODULE")).Visible =
        state.Visible(QStringLiteral("MISepL4MODULE"));
    return state;
}

} // namespace zq
