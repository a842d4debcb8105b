/*
 * Supplies the main menu, the pop-up menu and the tool bar as constant tables and finds menu rows
 * by name. Small helper functions build the rows by kind. Rows are tied together by name alone:
 * Parent names a menu row, a button's Item names a row of the main table, and a pop-up name leads
 * to its main twin through MainTwinOf. The compiler checks none of these links, so a renamed row
 * has to be renamed wherever it is referred to. The tables are static, so the spans and row
 * pointers handed out stay valid for the whole run.
 */
#include "mainwindow/MainMenus.h"

#include <array>

namespace zq {

namespace {

using K = TMenuItemKind;
// Builds a row for a command. The optional arguments are positional, in the order shortcut, icon,
// hidden: an item with an icon but no shortcut passes "" first, as MIKojiClose does, and a hidden
// one must fill both places before its true, as MISekSupJLst does.
constexpr TMenuItemDef I(const char *name, const char16_t *caption, const char *parent,
                         const char *shortcut = "", const char *icon = "", bool hidden = false)
{
    // The braces follow the field order of TMenuItemDef, where Hidden stands before Shortcut, so
    // the order differs from the parameters above. Shortcut and icon have the same type, and
    // swapping them would still compile.
    return {name, caption, parent, K::Item, hidden, shortcut, icon};
}
// The short form for a hidden command without shortcut or icon. The pop-up table uses it for
// PMTreeExpand, whose main twin is hidden as well.
constexpr TMenuItemDef H(const char *name, const char16_t *caption, const char *parent)
{
    return {name, caption, parent, K::Item, true, "", ""};
}
// A separator is a plain line: a caption would show as a label on it.
constexpr TMenuItemDef S(const char *name, const char *parent, bool hidden = false)
{
    // Separators carry names too, so FindMenuItem finds them like items and a single line can be
    // addressed when the items around it are hidden.
    return {name, u"", parent, K::Separator, hidden, "", ""};
}
// Here hidden comes before icon, the reverse of the helper for commands. A visible sub-menu with
// an icon therefore passes false first, as MIInsert does.
constexpr TMenuItemDef M(const char *name, const char16_t *caption, const char *parent,
                         bool hidden = false, const char *icon = "")
{
    return {name, caption, parent, K::SubMenu, hidden, "", icon};
}

// A parent's row stands before its children, so a builder can go through the table once. Children
// need not follow one another: after the rows of MIInsert the table returns to MIEdit with
// MIEdCalc. Hidden is set row by row and not inherited: MISchedule is unmarked under the hidden
// MIOption, while MIOptDruvo and its two items are all marked and each must be shown. Each
// shortcut occurs once; Qt treats a sequence shared by two enabled actions as ambiguous. The "$$"
// in captions is stored as it stands; CheckDataProduct passes text with that marker through
// ExpandDesignWord.
constexpr TMenuItemDef kMain[] = {
    M("MIFile", u"ファイル(&F)", ""),
    I("MIKojiNew", u"新規作成(&N)...", "MIFile", "Ctrl+N", "file-new"),
    I("MIKojiOpen", u"開く(&O)...", "MIFile", "Ctrl+O", "file-open"),
    S("N11", "MIFile"),
    I("MIKojiClose", u"閉じる(&C)", "MIFile", "", "file-close"),
    S("N1", "MIFile"),
    I("MIKojiSave", u"上書き保存(&S)", "MIFile", "Ctrl+S", "file-save"),
    I("MIKojiSaveAs", u"別$$として保存(&A)...", "MIFile", "", "file-save-as"),
    I("MIKojiDel", u"$$の抹消...", "MIFile", "", "delete"),
    I("MIExcel", u"Excel出力[リンク無し](&E)...", "MIFile", "", "excel"),
    I("MIPrint", u"印刷(&P)...", "MIFile", "", "print"),
    S("N9", "MIFile"),
    I("MIKojiProperty", u"$$条件...", "MIFile", "", "design-conditions"),
    S("MISepImpExp", "MIFile"),
    I("MIImport", u"インポート...", "MIFile", "", "import"),
    I("MIExport", u"エクスポート...", "MIFile", "", "export"),
    S("MISepKojiDB", "MIFile"),
    I("MIKojiDBSave", u"$$管理DB登録...", "MIFile", "", "database-save"),
    I("MIKojiDBOpen", u"$$管理DB検索...", "MIFile", "", "database-find"),
    I("MIKojiDBDel", u"$$管理DB抹消...", "MIFile", "", "database-delete"),
    S("SPDefImportMst", "MIFile"),
    I("MIImportMst", u"工種体系データインポート...", "MIFile", "", "import", true),
    I("MIImportZQD", u"$$データの取り込み", "MIFile", "", "import"),
    S("SPDefSekRen", "MIFile"),
    I("MIKPLNCSVImport", u"積算情報参考資料を開く...", "MIFile", "", "excel"),
    I("MISekRenImport", u"積算連携インポート...", "MIFile", "", "import"),
    I("MISekRenExport", u"積算連携エクスポート...", "MIFile", "", "export"),
    I("MISekRenSQLDB", u"積算連携...", "MIFile", "", "link"),
    S("SPDefTanImp", "MIFile"),
    I("MITanImp", u"単位数量マスタインポート", "MIFile", "", "import"),
    S("MISepRecentKoji", "MIFile"),
    I("MIRecentKoji", u"最近使用した$$...", "MIFile", "", "file-open"),
    S("MISepZQDProperty", "MIFile"),
    I("MIZQDProperty", u"プロパティ(&R)", "MIFile", "", "properties"),
    S("SPZQDProperty", "MIFile"),
    S("SPZQDRecent", "MIFile", true),
    I("MIEnd", u"終了(&X)", "MIFile", "", "exit"),

    M("MIEdit", u"編集(&E)", ""),
    I("MIUndo", u"元に戻す(&U)", "MIEdit", "", "undo"),
    S("MISepEdCalc", "MIEdit"),
    M("MIInsert", u"追加(&I)", "MIEdit", false, "insert"),
    I("MIMstRef", u"マスタ参照(&M)...", "MIInsert", "", "master-reference"),
    I("MISpecial", u"スペシャル(&S)...", "MIInsert", "", "special"),
    S("MISepKojiDBRef", "MIInsert"),
    I("MIKojRefIn", u"他$$の参照(&O)...", "MIInsert", "", "tree-design"),
    I("MIEdCalc", u"計算書の編集...", "MIEdit", "", "sheet-edit"),
    I("MIEditor", u"変更(&E)...", "MIEdit", "Ctrl+E", "edit"),
    S("MISepTreeSelect", "MIEdit"),
    I("MITreeSelect", u"体系の選択/非選択", "MIEdit", "Ctrl+Q", "mark-done"),
    S("MISepEdit", "MIEdit"),
    I("MICut", u"切り取り(&T)", "MIEdit", "Ctrl+X", "cut"),
    I("MICopy", u"コピー(&C)", "MIEdit", "Ctrl+C", "copy"),
    I("MIPaste", u"貼り付け(&P)", "MIEdit", "Ctrl+V", "paste"),
    I("MICopyUnder", u"直下に複写(&U)", "MIEdit", "Ctrl+U", "copy-under"),
    I("MIDelete", u"削除(&D)", "MIEdit", "Ctrl+Del", "delete"),
    S("MISepFind", "MIEdit"),
    I("MIFind", u"検索(&F)...", "MIEdit", "Ctrl+F", "find"),
    S("MISepReCalc", "MIEdit"),
    I("MIReCalc", u"再計算(&R)", "MIEdit", "", "recalculate"),
    I("MIMarumeUpd", u"丸め一括更新(&M)", "MIEdit", "", "rounding"),
    S("MISepL4MODULE", "MIEdit"),
    I("MISelL4MODULE", u"細別条件入力(&L)...", "MIEdit", "", "properties"),
    I("MISekPaJkn", u"計算条件の設定...", "MIEdit", "", "settings"),
    S("MISepMark", "MIEdit"),
    M("MIMark", u"付箋", "MIEdit", false, "tag"),
    I("MIMrkYaku", u"役所修正", "MIMark", "", "mark-office"),
    I("MIMrkGyos", u"業者修正", "MIMark", "", "mark-contractor"),
    S("N25", "MIMark"),
    I("MIEdtComment", u"コメント編集", "MIMark", "", "comment"),

    M("MIShow", u"表示(&V)", ""),
    I("MIToolBar", u"ツールバー(&T)", "MIShow", "", "toolbar"),
    I("MIStatusBar", u"ステータスバー(&S)", "MIShow", "", "statusbar"),
    S("MISepTreeDisp", "MIShow"),
    I("MIPickUpDispOff", u"体系全体を表示(&+)", "MIShow", "", "tree-show-all"),
    I("MIPickUpDispOn", u"体系の選択のみを表示", "MIShow", "", "tree-show-selected"),
    S("MISepTreeExpCol", "MIShow"),
    I("MITreeExpand", u"体系を開く(&+)", "MIShow", "", "tree-expand", true),
    I("MITreeCollapse", u"体系を閉じる(&-)", "MIShow", "", "tree-collapse"),
    S("MISepList", "MIShow"),
    M("MIIconType", u"表示形式", "MIShow", false, "view-details"),
    I("MILargeIcon", u"大きいアイコン(&G)", "MIIconType", "", "view-details", true),
    I("MISmallIcon", u"小さいアイコン(&M)", "MIIconType", "", "view-list", true),
    I("MIListIcon", u"一覧(&L)", "MIIconType", "", "view-list"),
    I("MIDetailIcon", u"詳細(&D)", "MIIconType", "", "view-details"),

    M("MITool", u"ツール(&T)", ""),
    I("MIMTSlct", u"目次表紙の更新...", "MITool", "", "contents"),
    S("SPDefMT", "MITool"),
    I("MIFreeForm", u"フリーフォームフォルダ(&F)...", "MITool", "", "tree-folder"),
    I("MIExcelFolder", u"Excelフォルダ(&E)...", "MITool", "", "excel"),
    S("SPDefEntry", "MITool"),
    I("MISimulation", u"シミュレーション(&S)...", "MITool", "", "simulation"),
    I("MIUpdate", u"更新(&U)...", "MITool", "", "update"),
    I("MIDiffList", u"更新差分の出力...", "MITool", "", "diff"),
    I("MIUpdInit", u"完成数量計算書作成...", "MITool", "", "completed"),
    S("SepDefSup", "MITool"),
    I("MIChkRD", u"連携データ検査...", "MITool", "", "check"),
    I("MIInpSupLst", u"入力支援リスト...", "MITool", "", "list"),
    I("MISekSupJLst", u"積算条件一覧表作成...", "MITool", "", "list", true),
    I("MISekSupJLstDPut", u"積算条件事例データ登録...", "MITool", "", "database-save", true),
    I("MISekSupJLstDSim", u"積算条件事例データ判定...", "MITool", "", "check", true),
    I("MIRENEdit", u"設計書番号メンテナンス...", "MITool", "", "numbering", true),
    I("MISryKbn", u"数量集計表作成(&S)...", "MITool", "", "summary"),
    I("MIDekidaka", u"出来高数量表...", "MITool", "", "progress"),
    I("MIKoukuKanri", u"工区管理総括表...", "MITool", "", "summary"),
    I("MIZQWLst", u"図面用語一覧表...", "MITool", "", "list"),
    S("SPDefGroup", "MITool"),
    I("MIDoko", u"残土集計表作成(&D)...", "MITool", "", "summary"),
    I("MIZairyo", u"材料集計表作成(&Z)...", "MITool", "", "summary"),
    S("SPDefEtc", "MITool"),
    I("MIConfig", u"環境設定(&O)...", "MITool", "", "settings"),

    M("MIOption", u"オプション(&O)", "", true),
    I("MISchedule", u"工程表作成(&K)...", "MIOption", "", "calendar"),
    M("MIOptDruvo", u"公共工事費算出", "MIOption", true, "summary"),
    I("MIOptDruvoSS", u"代価表積み上げ(&P)...", "MIOptDruvo", "", "summary", true),
    I("MIOptDruvoGS", u"概算工事費算出表(&G)...", "MIOptDruvo", "", "summary", true),
    I("MIOptDruvoQZ", u"ホルテナ(&J)...", "MIOption", "", "summary", true),
    I("MIExcelLink", u"Excel出力[リンク有り](&E)...", "MIOption", "", "excel"),
    M("MISetupUserMst", u"ユーザマスタ設定", "MIOption", false, "master-reference"),
    I("MISetupTnK", u"標準施工量設定(&H)...", "MISetupUserMst", "", "settings"),
    I("MISetupTnG", u"概算工事単価設定(&G)...", "MISetupUserMst", "", "settings", true),

    M("MIHelp", u"ヘルプ(&H)", ""),
    I("MITopic", u"トピックの検索(&H)", "MIHelp", "", "help"),
    I("MIMORLAWeb", u"MORLA-Web ページ(&W)", "MIHelp", "", "web"),
    I("MIDispNotify", u"お知らせ情報の確認(&I)", "MIHelp", "", "news"),
    S("N15", "MIHelp"),
    I("MIVersion", u"バージョン情報(&A)", "MIHelp", "", "about"),

    M("MIZQXXX", u"ヌクシア(&X)", "", true),
};

// An empty Parent here means the top level of the pop-up menu, not the menu bar. Each row named
// "PM..." has a row of the same ending in kMain; a new one needs that too, or MainTwinOf returns
// nothing for it. The match ignores position: PMPickUpDispOff is at the top level here, its twin
// under MIShow. Shortcuts and icons are given in kMain only. The separators named "N..." have no
// twin, and their numbers differ from those in kMain, so a search by name finds the right row.
constexpr TMenuItemDef kPopup[] = {
    I("PMUndo", u"元に戻す(&U)", ""),
    S("N13", ""),
    M("PMInsert", u"追加(&I)", ""),
    I("PMMstRef", u"マスタ参照(&M)...", "PMInsert"),
    I("PMSpecial", u"スペシャル(&S)...", "PMInsert"),
    S("PMSepKojiDBRef", "PMInsert"),
    I("PMKojRefIn", u"他$$の参照(&O)...", "PMInsert"),
    I("PMEdCalc", u"計算書の編集...", ""),
    I("PMEditor", u"変更(&E)...", ""),
    S("PMSepTreeSelect", ""),
    I("PMTreeSelect", u"体系の選択/非選択", ""),
    S("N17", ""),
    I("PMCut", u"切り取り(&T)", ""),
    I("PMCopy", u"コピー(&C)", ""),
    I("PMPaste", u"貼り付け(&P)", ""),
    I("PMCopyUnder", u"直下に複写(&U)", ""),
    I("PMDelete", u"削除(&D)", ""),
    S("N14", ""),
    I("PMFind", u"検索(&F)...", ""),
    S("N24", ""),
    I("PMReCalc", u"再計算(&R)", ""),
    I("PMMarumeUpd", u"丸め一括更新(&M)", ""),
    S("PMSepL4MODULE", ""),
    I("PMSelL4MODULE", u"細別条件入力(&L)...", ""),
    I("PMSekPaJkn", u"計算条件の設定...", ""),
    S("PMSepTreeDisp", ""),
    I("PMPickUpDispOff", u"体系全体を表示(&+)", ""),
    I("PMPickUpDispOn", u"体系の選択のみを表示", ""),
    S("PMSepTreeExpCol", ""),
    H("PMTreeExpand", u"体系を開く(&+)", ""),
    I("PMTreeCollapse", u"体系を閉じる(&-)", ""),
    S("N18", ""),
    M("PMMark", u"付箋", ""),
    I("PMMrkYaku", u"役所修正", "PMMark"),
    I("PMMrkGyos", u"業者修正", "PMMark"),
    S("N22", "PMMark"),
    I("PMEdtComment", u"コメント編集", "PMMark"),
};

// Each button names its command in the second field, and this must be a name from kMain. The
// command cannot be derived from the button's own name: TBHelp runs MITopic. Dividers leave item
// and caption empty but still have names of their own, TBSp1 to TBSp9. The captions carry no "&"
// marker and no trailing dots, unlike those of the menu rows. Button rows have no hidden flag:
// TBTreeExpand is listed plainly although kMain marks MITreeExpand as hidden.
constexpr TToolButtonDef kButtons[] = {
    {"TBKojiNew", "MIKojiNew", u"新規作成"},
    {"TBKojiOpen", "MIKojiOpen", u"開く"},
    {"TBKojiSave", "MIKojiSave", u"上書き保存"},
    {"TBSp1", "", u""},
    {"TBPrint", "MIPrint", u"印刷"},
    {"TBExcel", "MIExcel", u"Excel出力[リンク無し]"},
    {"TBSp2", "", u""},
    {"TBKojiProperty", "MIKojiProperty", u"$$条件"},
    {"TBSp3", "", u""},
    {"TBCut", "MICut", u"切り取り"},
    {"TBCopy", "MICopy", u"コピー"},
    {"TBPaste", "MIPaste", u"貼り付け"},
    {"TBSp4", "", u""},
    {"TBUndo", "MIUndo", u"元に戻す"},
    {"TBSp5", "", u""},
    {"TBMstRef", "MIMstRef", u"マスタ参照"},
    {"TBEditor", "MIEditor", u"変更"},
    {"TBDelete", "MIDelete", u"削除"},
    {"TBFind", "MIFind", u"検索"},
    {"TBSp6", "", u""},
    {"TBPickUpDispOff", "MIPickUpDispOff", u"体系全体を表示"},
    {"TBPickUpDispOn", "MIPickUpDispOn", u"体系の選択のみを表示"},
    {"TBSp7", "", u""},
    {"TBTreeExpand", "MITreeExpand", u"体系を開く"},
    {"TBTreeCollapse", "MITreeCollapse", u"体系を閉じる"},
    {"TBSp8", "", u""},
    {"TBSimulation", "MISimulation", u"シミュレーション"},
    {"TBUpdate", "MIUpdate", u"更新"},
    {"TBSp9", "", u""},
    {"TBHelp", "MITopic", u"ヘルプ"},
};

} // namespace

std::span<const TMenuItemDef> MainMenuItems()
{
    // The span takes its length from the array, so a row added to the table needs no count to be
    // changed here.
    return kMain;
}

std::span<const TMenuItemDef> PopupMenuItems()
{
    return kPopup;
}

std::span<const TToolButtonDef> ToolButtons()
{
    return kButtons;
}

// Swaps the prefix and then checks that the result exists. "PMUndo" gives "MIUndo"; "N13" and
// "MICut" give an empty string because they do not start with "PM".
QString MainTwinOf(const QString &popupName)
{
    if (!popupName.startsWith(QLatin1String("PM")))
        return {};
    const QString twin = QStringLiteral("MI") + popupName.mid(2);
    // Without this check a pop-up row lacking a main row would yield a name that leads nowhere.
    return FindMenuItem(twin) ? twin : QString();
}

// Compares the whole name, case included, and gives null for an unknown one, so callers have to
// test the result as MainTwinOf does.
const TMenuItemDef *FindMenuItem(const QString &name)
{
    // The main table is searched first and would win if a name stood in both. The row is taken by
    // reference, so the returned address lies in the static table and not in a copy that ends with
    // the loop.
    for (const std::span<const TMenuItemDef> list : {MainMenuItems(), PopupMenuItems()})
        for (const TMenuItemDef &d : list)
            if (name == QLatin1String(d.Name))
                return &d;
    return nullptr;
}

} // namespace zq
