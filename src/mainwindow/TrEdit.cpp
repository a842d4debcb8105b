/*
 * Holds the values and rules behind a form that adds an item to the tree or changes an existing
 * one. Setup comes first: it picks the node and mode, works out in m_panels which inputs apply,
 * and fills V from the stored row or with defaults. The change handlers then keep the fields of V
 * in agreement, and MasterReference can overwrite them from the master. Commit writes V back
 * inside a transaction, through AddItem in mode 1 and directly through StoreItem otherwise, and
 * restores the in-memory records when a step throws.
 */
#include "mainwindow/TrEdit.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/TreeEditState.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace zq {

namespace {

// Items created here at level 3 get this group, and TrEditPanels tests for it when choosing the
// inputs of the level 4 items beneath them.
constexpr int kGeneralGroup = 0x30000;
// Tag names inside the row's TREESANSIKI text. LoadItem reads the rates under the same names
// StoreItem writes, so renaming one loses the rates already stored.
const QString kCalc = QStringLiteral("%blcalc");
const QString kChangeRate = QStringLiteral("%changerate");
const QString kUseRate = QStringLiteral("%userate");
const QString kUseRateDefault = QStringLiteral("1.000");

bool CodeListed(TTrEditList list, int code)
{
    const auto &choices = TrEditChoices(list);
    return std::any_of(choices.begin(), choices.end(),
                       [code](const TTrEditChoice &c) { return c.Code == code; });
}

// The code of a stored digit when its list has it, else none (-1).
int ListedOrNone(TTrEditList list, int code)
{
    return CodeListed(list, code) ? code : -1;
}

// The listed work classes left over, 3, 4 and 6, are those for which States enables the
// procurement choice; a new class has to be placed in both spots.
bool ProcurementFixed(int workClass)
{
    return workClass == 0 || workClass == 1 || workClass == 2 || workClass == 5 || workClass == 9;
}

// Positions count from 0: in "3120" position 0 is the work class 3, position 1 the soil class 1,
// position 2 the procurement 2 and position 3 the volume flag 0.
int TotalFlagDigit(const QString &totalFlag, int position)
{
    return StrToIntSafe(totalFlag.mid(position, 1));
}

} // namespace

ETrEditNameMissing::ETrEditNameMissing()
    : EZQError(QStringLiteral("名称は必ず入力してください。"))
{
}

TTrEditDesign ReadTrEditDesign(TDbZQ &db, bool qzqMode)
{
    // ReadOpenWork can also throw an EZQError itself, so callers meet the same exception type for
    // a missing work and for an unreadable one.
    const std::optional<TWorkAttributes> work = ReadOpenWork(db);
    if (!work)
        throw EZQError(QStringLiteral("設計書が開かれていません。"));
    TTrEditDesign d;
    d.QZQMode = qzqMode;
    d.RevisionCount = work->RevisionCount;
    d.CostLinked = IsCostLinkedDesign(work->SystemKubn, work->JichitaiCode);
    // The Master part is the key for the later lookups in FindDesignMasterItem, so date, system
    // and municipality are fixed here once for the whole edit.
    d.Master.SystemKubn = qint16(work->SystemKubn);
    d.Master.JichitaiCode = work->JichitaiCode;
    d.Master.GyomuKubn = qint16(work->GyomuKubn);
    d.Master.TrackWorkMode = db.TrackWorkMode;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TTblATW *attributes = tool.GetWorkTable<TTblATW>(true);
    // Declared after `tool`, so it runs before `tool` is destroyed, and it also hands the table
    // back when a read below throws.
    const auto release = qScopeGuard([&] { tool.ReleaseTable(attributes); });
    attributes->SelectIndex(0);
    attributes->First();
    if (!attributes->Eof())
        attributes->ReadRecord();
    d.Master.Date = GetBugakYmd(tool, attributes).Ymd;
    return d;
}

// The lists are function statics, built on first use, so the returned reference stays valid for
// the rest of the run.
const std::vector<TTrEditChoice> &TrEditChoices(TTrEditList list)
{
    // The order is the display order and differs from the codes: code 6 stands before code 5. Map
    // a selection through Code, never through its index.
    static const std::vector<TTrEditChoice> sagyo = {
        {QStringLiteral("対象外"), 0},   {QStringLiteral("掘削"), 1},
        {QStringLiteral("床掘"), 2},     {QStringLiteral("路体盛土"), 3},
        {QStringLiteral("路床盛土"), 4}, {QStringLiteral("盛土"), 6},
        {QStringLiteral("埋戻し"), 5},   {QStringLiteral("残土処理"), 9}};
    static const std::vector<TTrEditChoice> doshitu = {
        {QStringLiteral("対象外"), 0},    {QStringLiteral("砂質土及び砂"), 1},
        {QStringLiteral("粘性土"), 2},    {QStringLiteral("レキ質土"), 3},
        {QStringLiteral("軟岩Ⅰ"), 4},     {QStringLiteral("軟岩Ⅱ"), 5},
        {QStringLiteral("中硬岩"), 6},    {QStringLiteral("硬岩Ⅰ"), 7},
        {QStringLiteral("岩魂・玉石"), 8}};
    static const std::vector<TTrEditChoice> cyotatu = {{QStringLiteral("対象外"), 0},
                                                       {QStringLiteral("流用土"), 1},
                                                       {QStringLiteral("発生土"), 2},
                                                       {QStringLiteral("採取土"), 3},
                                                       {QStringLiteral("購入土"), 4}};
    static const std::vector<TTrEditChoice> volFlag = {{QStringLiteral("数値で出力"), 0},
                                                       {QStringLiteral("有無で出力"), 1}};
    static const std::vector<TTrEditChoice> vol = {{QStringLiteral("有"), 1},
                                                   {QStringLiteral("無"), 0}};
    static const std::vector<TTrEditChoice> onOff = {{QStringLiteral("する"), 1},
                                                     {QStringLiteral("しない"), 0}};
    switch (list) {
    case TTrEditList::SagyoKbn:
        return sagyo;
    case TTrEditList::DoshituKbn:
        return doshitu;
    case TTrEditList::CyotatuKbn:
        return cyotatu;
    case TTrEditList::VolExistFlag:
        return volFlag;
    case TTrEditList::VolExist:
        return vol;
    case TTrEditList::OnOff:
        break;
    }
    return onOff;
}

// Decides whether a new item may go beside the anchor, below it, or both. With cost linking, level
// 1 offers only the child at level 2; level 3 with kind 1 offers both and starts on the sibling.
TTrAddLevels TrEditAddLevels(bool costLinked, int syukeiKind, int level)
{
    TTrAddLevels l;
    l.Same = level;
    // Keeps the child level within 1 to 4: level 0 gives 1, and level 4 gives 4 again, where the
    // child is not offered anyway.
    l.Child = std::clamp(level + 1, 1, 4);
    if (level <= 0) {
        l.SameOffered = false;
        l.ChildOffered = true;
    } else if (level >= 4) {
        l.SameOffered = true;
        l.ChildOffered = false;
    } else if (costLinked && (syukeiKind == 2 || level == 1)) {
        l.SameOffered = false;
        l.ChildOffered = true;
    } else {
        l.SameOffered = true;
        l.ChildOffered = true;
    }
    // The sibling is the first choice wherever it is offered.
    l.ChildChosen = !l.SameOffered;
    return l;
}

// Levels other than 4 keep the default panels. At level 4 the group of the sheet above decides,
// and a group that is neither 0 nor kGeneralGroup adds none of the class and rate inputs.
TTrEditPanels TrEditPanels(int level, int sheetGroup, bool unitLocked)
{
    TTrEditPanels p;
    if (level != 4)
        return p;
    p.UnitReadOnly = unitLocked;
    if (sheetGroup == 0) {
        p.SDelFlag = p.SagyoKbn = p.DoshituKbn = p.CyotatuKbn = true;
        p.DoryoHenkaRitu = p.SiyoRitu = p.VolExistFlag = p.VolExist = true;
    } else if (sheetGroup == kGeneralGroup) {
        p.SaibFlag = p.SDelFlag = p.SagyoKbn = p.DoshituKbn = p.CyotatuKbn = true;
        p.DoryoHenkaRitu = p.SiyoRitu = p.VolExistFlag = true;
    }
    return p;
}

// Loads the tree master of the design's date and system on each call, so it costs more than a
// plain lookup. `item` is written only when the result is true.
bool FindDesignMasterItem(TDbZQ &db, const TDesignMasterKey &design, const QString &code,
                          qint16 category, const TXMLTag *calcDoc, TMstItmTRM &item)
{
    if (code.isEmpty())
        return false;
    TMemNodeView nodes;
    TMstLstTRM list;
    LoadTreeMaster(db, nullptr, &nodes, &list, design.Date, design.JichitaiCode, design.SystemKubn,
                   category, false);
    list.Sort();
    TMasterNode *node = FindTreeMasterNode(nodes, list, code, category, calcDoc);
    const TMstItmTRM *found = node ? nodes.Item(node) : nullptr;
    if (!found)
        return false;
    // Copied out because the found item belongs to `nodes`, which is gone once this function
    // returns.
    item.CopyFrom(*found);
    return true;
}

// Returns false and leaves `out` alone when the text is not a number, so each caller decides
// between a default and an error.
bool FormatRate3(const QString &text, QString &out)
{
    Extended x = 0;
    if (!TryGroupedToFloat(text.trimmed(), x))
        return false;
    out = FormatRoundValue(1, 3, 0, x, QStringLiteral("#0"), 0);
    return true;
}

// ------------------------------------------------------------------ set-up

TTrEdit::TTrEdit(TVstDisp &view, const TTrEditDesign &design)
    : m_view(view)
    , m_design(design)
{
}

TDbZQ &TTrEdit::Db() const
{
    return m_view.Db();
}

// Looked up from the view on each call instead of being kept; the result can be null.
const TTrObj *TTrEdit::NodeRecord() const
{
    return m_view.Record(m_node);
}

// Mode 1 adds an item next to or below `node`; other modes edit `node` itself. A negative `level`
// means the anchor's own level and is only looked at when adding.
void TTrEdit::Setup(TVstNode *node, int mode, int level)
{
    m_node = node;
    m_mode = mode;
    // These belong to a single edit: a correction mode or a node to recalculate from an earlier
    // one must not reach the next Commit.
    m_locked = false;
    m_correction = false;
    m_recalcNode = nullptr;
    m_added = nullptr;
    const TTrObj *obj = NodeRecord();
    if (!obj)
        throw EZQError(QStringLiteral("体系が選択されていません。"));
    if (m_design.CostLinked)
        m_syukei = obj->TrSyukei;
    if (mode == 1) {
        const int l = level < 0 ? obj->TrLvl : level;
        m_levels = TrEditAddLevels(m_design.CostLinked, obj->TrSyukei.Kind, l);
        // A sibling shares the parent's cost classification, while a child keeps the anchor's, set
        // above. Without a parent record the anchor's stays.
        if (m_design.CostLinked && m_levels.SameOffered)
            if (const TTrObj *parent = m_view.Record(m_node->GetParent()))
                m_syukei = parent->TrSyukei;
        m_level = m_levels.ChildChosen ? m_levels.Child : m_levels.Same;
        m_panels = PanelsFor(m_level);
        InitNewItem(m_level);
    } else {
        m_levels = TTrAddLevels{obj->TrLvl, obj->TrLvl, true, false, false};
        m_level = obj->TrLvl;
        // Has to come before LoadItem, which reads the class, rate and flag fields only where
        // their panel is on.
        m_panels = PanelsFor(m_level);
        LoadItem();
    }
    FillTaniList(Db(), Db().MsyoTaniList, Units, m_design.Master.SystemKubn,
                 m_design.Master.JichitaiCode);
}

int TTrEdit::AddLevel() const
{
    return m_level;
}

bool TTrEdit::AddsBelow() const
{
    // A level fixed by the caller below the anchor's own puts the item under the anchor, never
    // beside a node of another level.
    const TTrObj *obj = NodeRecord();
    // Example: Setup with an anchor of level 2 and `level` 3 leaves ChildChosen false and m_level
    // 3; since 2 < 3, the item still goes under the anchor.
    return m_levels.ChildChosen || (obj && obj->TrLvl < m_level);
}

// Switches between sibling and child while adding; level, classification and panels all follow the
// choice. When editing, the level is fixed and the call does nothing.
void TTrEdit::ChooseLevel(bool child)
{
    if (m_mode != 1)
        return;
    m_levels.ChildChosen = child;
    m_level = child ? m_levels.Child : m_levels.Same;
    if (m_design.CostLinked) {
        // Same rule as in Setup: a child takes the anchor's classification and a sibling the
        // parent's. Without a record an empty one is used, so the previous choice's value cannot
        // linger.
        const TTrObj *source = child ? NodeRecord() : m_view.Record(m_node->GetParent());
        m_syukei = source ? source->TrSyukei : TFTrDruvoItem{};
    }
    m_panels = PanelsFor(m_level);
    // Puts the code, unit, rounding, classes and rates back to the defaults for the new level;
    // name, MsyoKika and Tekiyo are left as typed.
    InitNewItem(m_level);
}

// The captions match the insert modes in AddItem: 1 directly above and 2 directly below the
// anchor, 3 first and 4 last among its children.
QString TTrEdit::PositionCaption(bool second) const
{
    if (!AddsBelow())
        return second ? QStringLiteral("直ぐ下") : QStringLiteral("直ぐ上");
    return second ? QStringLiteral("末尾") : QStringLiteral("先頭");
}

int TTrEdit::SheetGroupAbove(int level) const
{
    const TTrObj *obj = NodeRecord();
    // A child added under a 種別 sits below the anchor; anything else below the anchor's parent.
    const bool below = m_mode == 1 && obj && obj->TrLvl < level;
    // Adding a level 4 item on a level 3 anchor gives the anchor's group; editing a level 4 item
    // gives its parent's. Without a record the result is 0, which TrEditPanels treats as a group
    // of its own with inputs.
    const TTrObj *above = below ? obj : m_view.Record(m_node ? m_node->GetParent() : nullptr);
    return above ? above->TrGrp : 0;
}

TTrEditPanels TTrEdit::PanelsFor(int level) const
{
    const TTrObj *obj = NodeRecord();
    // The unit is held only in a cost-linked design that has been revised and whose node record is
    // locked. EnterCorrectionMode lifts this again.
    const bool unitLocked = m_design.CostLinked && m_design.RevisionCount > 0 && obj && obj->TrLock;
    return TrEditPanels(level, level == 4 ? SheetGroupAbove(level) : 0, unitLocked);
}

QString TTrEdit::WindowCaption() const
{
    if (m_mode == 1)
        return QStringLiteral("体系の追加");
    QString caption = GetLevelName(m_level, 0) + QStringLiteral("の変更");
    if (m_locked)
        caption += QStringLiteral("(更新済み)");
    return caption;
}

QString TTrEdit::TabCaption() const
{
    return m_mode == 1 ? QStringLiteral("体系情報")
                       : GetLevelName(m_level, 0) + QStringLiteral("情報");
}

QString TTrEdit::OkCaption() const
{
    return ActionCaption(m_mode);
}

// Worked out anew from the current fields on each call, so a result fetched before a change
// handler, ChooseLevel or EnterCorrectionMode has run is out of date.
TTrEditStates TTrEdit::States() const
{
    TTrEditStates s;
    const int v = m_level;
    const bool standard = m_std == 1;
    const TTrObj *obj = NodeRecord();
    const QString nodeCode = obj ? obj->TrCode : QString();
    s.RefShown = !(v < 1 || (v == 1 && standard));
    if (m_design.CostLinked) {
        // In this mode such level 3 items offer no master reference; LoadItem skips the master
        // lookup for the same code prefix.
        if (m_design.QZQMode && v == 3 &&
            ((m_spc == 1 && !standard) || nodeCode.startsWith(QStringLiteral("10845"))))
            s.RefShown = false;
        if (m_design.RevisionCount > 0 && obj && obj->TrLock)
            s.RefShown = false;
    }
    // The same test picks the branch in MasterReference: special items quote from the master, the
    // others restore fields from their own master entry.
    s.RefCaption =
        m_spc == 1 && !standard ? QStringLiteral("マスタ参照") : QStringLiteral("初期値に戻す");
    s.NameReadOnly = v < 1 || (v == 1 && standard);
    s.TekiyoReadOnly = m_locked;
    s.FlagsReadOnly = m_locked;
    // Level 1 and above it have a fixed unit, unless correction mode is on.
    s.UnitEnabled = v > 1 || m_correction;
    s.DoshituEnabled = V.SagyoKbn != 0;
    // These are the listed classes ProcurementFixed leaves out; for the others the handlers set
    // the procurement to 0.
    s.CyotatuEnabled = V.SagyoKbn == 3 || V.SagyoKbn == 4 || V.SagyoKbn == 6;
    s.RatesEditable = WorkClassRated();
    return s;
}

QString TTrEdit::CodeView() const
{
    // The text grows from right to left: a standard item with kind 1 and item name X ends up as
    // "直接工事費 (X) 標準体系".
    QString text = m_std == 1   ? QStringLiteral("標準体系")
                   : m_spc == 1 ? QStringLiteral("スペシャル")
                                : QStringLiteral("追加体系");
    if (!m_design.CostLinked)
        return text;
    const QString item = GetKasetuItemName(m_syukei.Flag, m_design.Master);
    if (!item.isEmpty())
        text = QStringLiteral("(") + item + QStringLiteral(") ") + text;
    static const QString kinds[] = {QString(), QStringLiteral("直接工事費"),
                                    QStringLiteral("共通仮設費"), QStringLiteral("工場製作工")};
    // The range test also guards the array: a kind outside 1 to 3 adds no prefix.
    if (m_syukei.Kind >= 1 && m_syukei.Kind <= 3)
        text = kinds[m_syukei.Kind] + QLatin1Char(' ') + text;
    return text;
}

void TTrEdit::InitNewItem(int level)
{
    m_newItem = true;
    m_std = 0;
    // Not standard and special together send MasterReference down its quoting branch.
    m_spc = 1;
    m_msyoCodeSeq.clear();
    m_treeSansiki.clear();
    QString code;
    // This code is only for display. StoreItem asks for one again, with true as the last argument,
    // and stores that one.
    Db().NewMsyoCode(Db().WorkId(), code, level, false);
    V.MsyoCode = code;
    // Levels 1 to 3 start with the unit "式"; level 4 starts empty and needs a choice or a quoted
    // unit.
    V.MsyoTani = level >= 1 && level <= 3 ? QStringLiteral("式") : QString();
    ClearMarume(m_marume);
    m_convertTbl.clear();
    m_treeMarume.clear();
    m_quoted = false;
    V.SaibFlag = 1;
    V.SDelFlag = 0;
    V.SagyoKbn = V.DoshituKbn = V.CyotatuKbn = 0;
    V.VolExistFlag = 0;
    V.VolExist = 0;
    V.DoryoHenkaRitu.clear();
    V.SiyoRitu.clear();
    V.MasterName.clear();
    V.MasterTani.clear();
}

// ------------------------------------------------------------------ loading

void TTrEdit::LoadItem()
{
    TDbZQ &db = Db();
    const TTrObj *obj = NodeRecord();
    db.OpenWorkTables();
    // Closes the tables on each way out, including the early return when the row is not found.
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    TTblTRW &row = *db.TblTRW;
    row.SelectIndex(0);
    if (!row.FindKey({obj->TrNo}))
        return;
    row.ReadRecord();
    // From here on StoreItem keeps the code in V instead of drawing a new one.
    m_newItem = false;
    m_msyoCodeSeq = row.GetString(trwMSYOCODESEQ);
    m_std = qint16(row.GetFlag(trfStandard));
    m_spc = qint16(row.GetFlag(trfSpecial));
    m_treeSansiki = row.GetString(trwTREESANSIKI);
    V.MsyoCode = row.GetString(trwMSYOCODE);
    V.MsyoName = row.GetString(trwMSYONAME);
    V.MsyoKika = row.GetString(trwMSYOKIKA);
    V.MsyoTani = row.GetString(trwMSYOTANI);
    m_convertTbl = row.GetString(trwCONVERTTBL);
    m_treeMarume = row.GetString(trwTREEMARUME);
    ClearMarume(m_marume);
    ReadTrMarume(obj, m_marume, m_treeMarume);
    // The raw quantities are kept beside the displayed ones so that a change of unit or rounding
    // starts again from the full value and not from rounded text.
    m_konkRaw = FloatToPlainStr(row.GetFloat(trwKONKCALCNUM));
    m_zenkRaw = FloatToPlainStr(row.GetFloat(trwZENKCALCNUM));
    // Needs the unit, the rounding and both raw quantities, so it can only run after all of them
    // have been read.
    FormatQuantities();
    V.Tekiyo = row.GetString(trwTEKIYO);
    // Here -1 stands both for a hidden input and for a stored code its list does not have;
    // SettleLoadedClasses later replaces it for shown inputs.
    V.SaibFlag =
        m_panels.SaibFlag ? ListedOrNone(TTrEditList::OnOff, row.GetFlag(trfQuantityInput)) : -1;
    V.SDelFlag =
        m_panels.SDelFlag ? ListedOrNone(TTrEditList::OnOff, row.GetFlag(trfSimDelete)) : -1;
    // `i` is the offset from trfMaterialFlags: work class 0, soil 1, procurement 2, volume flag 3.
    // StoreItem writes them in the same order.
    const auto total = [&](bool shown, TTrEditList list, int i) {
        return shown ? ListedOrNone(list, row.GetFlag(trfMaterialFlags + i)) : -1;
    };
    V.SagyoKbn = total(m_panels.SagyoKbn, TTrEditList::SagyoKbn, 0);
    V.DoshituKbn = total(m_panels.DoshituKbn, TTrEditList::DoshituKbn, 1);
    V.CyotatuKbn = total(m_panels.CyotatuKbn, TTrEditList::CyotatuKbn, 2);
    V.VolExistFlag = total(m_panels.VolExistFlag, TTrEditList::VolExistFlag, 3);
    V.VolExist = m_panels.VolExist
                     ? ListedOrNone(TTrEditList::VolExist, row.GetSmallint(trwKONKVOLEXIST))
                     : -1;
    m_locked = row.GetFlag(trfLock) == 1;
    TXMLTag doc;
    doc.SetTagText(m_treeSansiki);
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kCalc});
    // The two rates have no columns of their own; they live as tags in the calculation text and
    // are empty when their panel is hidden.
    V.DoryoHenkaRitu =
        m_panels.DoryoHenkaRitu ? doc.ReadString(calc, kChangeRate).trimmed() : QString();
    V.SiyoRitu = m_panels.SiyoRitu ? doc.ReadString(calc, kUseRate).trimmed() : QString();

    V.MasterName.clear();
    V.MasterTani.clear();
    const bool hortena3 =
        m_design.QZQMode && m_level == 3 && V.MsyoCode.startsWith(QStringLiteral("10845"));
    // Items that are special and not standard skip the lookup, so their master name and unit stay
    // empty.
    if ((m_std == 1 || m_spc != 1) && !hortena3) {
        TXMLTag path;
        path.SetTagText(m_treeSansiki);
        TMstItmTRM master;
        if (FindDesignMasterItem(db, m_design.Master, V.MsyoCode, m_design.Master.GyomuKubn, &path,
                                 master)) {
            V.MasterName = master.Str(trmMSYONAME);
            V.MasterTani = master.Str(trmMSYOTANI);
        }
    }
    // Comes last because it compares the classes with each other and checks the rates against
    // them.
    SettleLoadedClasses();
}

void TTrEdit::SettleLoadedClasses()
{
    // A shown input without a usable code gets its default: a stored work class 7 is not in the
    // list, was loaded as -1 and becomes 0 here. Hidden inputs keep -1.
    const auto settle = [](bool shown, int &value, int fallback) {
        if (shown && value < 0)
            value = fallback;
    };
    settle(m_panels.SaibFlag, V.SaibFlag, 1);
    settle(m_panels.SDelFlag, V.SDelFlag, 0);
    settle(m_panels.SagyoKbn, V.SagyoKbn, 0);
    settle(m_panels.DoshituKbn, V.DoshituKbn, 0);
    settle(m_panels.CyotatuKbn, V.CyotatuKbn, 0);
    settle(m_panels.VolExistFlag, V.VolExistFlag, 0);
    settle(m_panels.VolExist, V.VolExist, 0);
    if (V.SagyoKbn <= 0 && m_panels.DoshituKbn)
        V.DoshituKbn = 0;
    // A hidden work class of -1 counts as 0, for which the procurement is fixed too.
    if (ProcurementFixed(std::max(V.SagyoKbn, 0)) && m_panels.CyotatuKbn)
        V.CyotatuKbn = 0;
    QString text;
    // Done after the classes are settled, since DefaultChangeRate looks the rate up by work and
    // soil class. A readable stored rate is kept in standard format; an empty or unreadable one
    // gives way to the default.
    if (m_panels.DoryoHenkaRitu) {
        if (!WorkClassRated())
            V.DoryoHenkaRitu.clear();
        else
            V.DoryoHenkaRitu = !V.DoryoHenkaRitu.isEmpty() && FormatRate3(V.DoryoHenkaRitu, text)
                                   ? text
                                   : DefaultChangeRate();
    }
    if (m_panels.SiyoRitu) {
        if (!WorkClassRated())
            V.SiyoRitu.clear();
        else
            V.SiyoRitu =
                !V.SiyoRitu.isEmpty() && FormatRate3(V.SiyoRitu, text) ? text : kUseRateDefault;
    }
}

// Rebuilds the displayed quantities from the raw values, the rounding in m_marume and the unit in
// V. Call it again whenever one of these changes.
void TTrEdit::FormatQuantities()
{
    const TMarumeItem &a = m_marume.A;
    FormatQuantityText(m_konkRaw, a.Kind, a.Digits, V.KonkNum, 1, V.MsyoTani);
    // Without a revision there is no previous quantity to compare with, so both dependent fields
    // are blank.
    if (m_design.RevisionCount <= 0) {
        V.ZenkNum.clear();
        V.ZougenNum.clear();
        return;
    }
    FormatQuantityText(m_zenkRaw, a.Kind, a.Digits, V.ZenkNum, 1, V.MsyoTani);
    QString konk, zenk;
    FormatQuantityText(m_konkRaw, a.Kind, a.Digits, konk, 0, V.MsyoTani);
    FormatQuantityText(m_zenkRaw, a.Kind, a.Digits, zenk, 0, V.MsyoTani);
    // Subtracts the rounded values, not the raw ones, so the difference agrees with the two
    // figures shown. Rounded to the nearest whole number, 10.4 and 9.6 give 10 - 10 = 0 and not
    // 0.8 rounded to 1.
    const Extended diff = NumberTextValue(konk) - NumberTextValue(zenk);
    FormatQuantityText(FloatToPlainStr(diff), a.Kind, a.Digits, V.ZougenNum, 0, V.MsyoTani);
}

// ------------------------------------------------------------------ change handlers

QString TTrEdit::DefaultChangeRate() const
{
    // A hidden soil class of -1 is looked up as 0.
    return GetDokoDoryoRate(V.SagyoKbn, std::max(V.DoshituKbn, 0));
}

// Call after V.SagyoKbn has changed: it clears the choices that no longer apply and then brings
// the rates in line.
void TTrEdit::WorkClassChanged()
{
    if (m_panels.SagyoKbn && m_panels.DoshituKbn && m_panels.CyotatuKbn) {
        if (V.SagyoKbn == 0)
            V.DoshituKbn = 0;
        if (ProcurementFixed(V.SagyoKbn))
            V.CyotatuKbn = 0;
    }
    QString text;
    // A readable rate survives the change of work class and is only reformatted; SoilClassChanged,
    // in contrast, replaces it.
    if (m_panels.DoryoHenkaRitu) {
        if (!WorkClassRated())
            V.DoryoHenkaRitu.clear();
        else if (V.DoryoHenkaRitu.trimmed().isEmpty() || !FormatRate3(V.DoryoHenkaRitu, text))
            V.DoryoHenkaRitu = DefaultChangeRate();
        else
            V.DoryoHenkaRitu = text;
    }
    if (m_panels.SiyoRitu) {
        if (!WorkClassRated())
            V.SiyoRitu.clear();
        else if (V.SiyoRitu.trimmed().isEmpty() || !FormatRate3(V.SiyoRitu, text))
            V.SiyoRitu = kUseRateDefault;
        else
            V.SiyoRitu = text;
    }
}

// Replaces the change rate with the default for the new soil class, even one typed by hand,
// because that default depends on the soil.
void TTrEdit::SoilClassChanged()
{
    if (!m_panels.DoryoHenkaRitu)
        return;
    V.DoryoHenkaRitu = WorkClassRated() ? DefaultChangeRate() : QString();
}

void TTrEdit::ChangeRateLeft()
{
    if (!m_panels.DoryoHenkaRitu || !WorkClassRated())
        return;
    if (V.DoryoHenkaRitu.trimmed().isEmpty()) {
        V.DoryoHenkaRitu = DefaultChangeRate();
        return;
    }
    QString text;
    if (!FormatRate3(V.DoryoHenkaRitu, text)) {
        // The default goes in before the throw, so the field already holds a usable rate when the
        // caller shows the message.
        V.DoryoHenkaRitu = DefaultChangeRate();
        throw ETrEditBadNumber(QStringLiteral("土量変化率は数値で入力してください。"));
    }
    V.DoryoHenkaRitu = text;
}

void TTrEdit::UseRateLeft()
{
    if (!m_panels.SiyoRitu || !WorkClassRated())
        return;
    if (V.SiyoRitu.trimmed().isEmpty()) {
        V.SiyoRitu = kUseRateDefault;
        return;
    }
    Extended x = 0;
    if (!TryGroupedToFloat(V.SiyoRitu.trimmed(), x)) {
        V.SiyoRitu = kUseRateDefault;
        throw ETrEditBadNumber(QStringLiteral("使用率は数値で入力してください。"));
    }
    // A number outside 0 to 1 is pulled to the nearer end without an error: 1.5 is taken as 1 and
    // -0.2 as 0.
    V.SiyoRitu = FormatRoundValue(1, 3, 0, std::clamp<Extended>(x, 0, 1), QStringLiteral("#0"), 0);
}

void TTrEdit::UnitChanged()
{
    // Starts from the raw values, so a previous quantity typed in correction mode survives only
    // once PrevQuantityLeft has taken it over.
    FormatQuantities();
}

// ------------------------------------------------------------------ correction mode

bool TTrEdit::CorrectionOffered() const
{
    // Only for changing a level 4 item in a revised design, and only once per edit: when the mode
    // is on, it stays on until the next Setup.
    return m_design.RevisionCount > 0 && m_mode == 3 && m_level == 4 && !m_correction;
}

bool TTrEdit::EnterCorrectionMode()
{
    if (!CorrectionOffered())
        return false;
    // No is the default button, so confirming without a choice leaves the quantity untouched.
    const MsgAnswer answer = Messages().Show(
        MsgKind::Warning, MsgCaption(MsgKind::Warning),
        QStringLiteral(
            "前回数量の訂正モードに切り替えます。\r\n計算書との整合性が保てなくなりますがよ"
            "ろしいですか？"),
        MsgButtons::YesNo, MsgAnswer::No);
    if (answer != MsgAnswer::Yes)
        return false;
    // This is also what makes StoreItem write the previous quantity; without it that column keeps
    // its value.
    m_correction = true;
    m_panels.UnitReadOnly = false;
    return true;
}

void TTrEdit::PrevQuantityLeft()
{
    // Without an edit the shown text is not read back: it is rounded, so a raw 12.345 shown as
    // 12.35 would lose its last digit just by leaving the field.
    if (!m_correction || !m_prevEdited)
        return;
    // Cleared before the checks, because a refused entry is replaced by the old value and must not
    // be checked a second time.
    m_prevEdited = false;
    Extended x = 0;
    if (!TryGroupedToFloat(V.ZenkNum.trimmed(), x)) {
        const TMarumeItem &a = m_marume.A;
        FormatQuantityText(m_zenkRaw, a.Kind, a.Digits, V.ZenkNum, 1, V.MsyoTani);
        throw ETrEditBadNumber(QStringLiteral("前回数量は数値で入力してください。"));
    }
    // The quantity is kept as a double: one past its range is refused, not stored as infinite.
    if (!std::isfinite(double(x))) {
        const TMarumeItem &a = m_marume.A;
        FormatQuantityText(m_zenkRaw, a.Kind, a.Digits, V.ZenkNum, 1, V.MsyoTani);
        throw ETrEditBadNumber(
            QStringLiteral("前回数量が大きすぎます。保存できる範囲の数値で入力してください。"));
    }
    // Reached only after both checks, so a refused entry leaves the raw value as it was.
    m_zenkRaw = FloatToPlainStr(x);
    const TMarumeItem &a = m_marume.A;
    FormatQuantityText(m_zenkRaw, a.Kind, a.Digits, V.ZenkNum, 1, V.MsyoTani);
}

// ------------------------------------------------------------------ master reference

bool TTrEdit::MasterReference(ITreeMasterDialogs &dialogs)
{
    const int level = AddLevel();
    // A scratch record that carries the code and calculation text between dialog, lookup and
    // rounding; it never enters the tree.
    std::unique_ptr<TTrObj> temp = NewTrObj(qint16(level));
    temp->TrGrp = level == 3 ? kGeneralGroup : 0;
    TQuoteChoices choices{};
    if (m_spc == 1 && m_std != 1) {
        if (m_design.CostLinked)
            temp->TrSyukei = m_syukei;
        if (!dialogs.QuoteFromMaster(*temp, &choices))
            return false;
    } else {
        // A standard or non-special item already has its master code, so the dialog only asks
        // which fields to restore.
        temp->TrCode = V.MsyoCode;
        temp->TrXml->SetTagText(m_treeSansiki);
        temp->TrGyomu = m_design.Master.GyomuKubn;
        if (!dialogs.ChooseRestoreFields(choices, level, m_node))
            return false;
    }
    if (temp->TrCode.isEmpty())
        return false;
    TMstItmTRM master;
    if (!FindDesignMasterItem(Db(), m_design.Master, temp->TrCode, temp->TrGyomu, temp->TrXml.get(),
                              master))
        return false;
    ApplyMasterFields(master, *temp, choices, level);
    return true;
}

void TTrEdit::ApplyMasterFields(const TMstItmTRM &master, const TTrObj &quoted,
                                const TQuoteChoices &choices, int level)
{
    if (choices[qfName])
        V.MsyoName = master.Str(trmMSYONAME);
    if (choices[qfKika])
        V.MsyoKika = master.Str(trmMSYOKIKA);
    // Up to level 3 only name and MsyoKika are taken, whatever else was chosen.
    if (level <= 3)
        return;
    if (choices[qfTani]) {
        V.MsyoTani = master.Str(trmMSYOTANI);
        // The unit takes part in formatting the quantities, so they have to be redone.
        FormatQuantities();
    }
    if (choices[qfSettei]) {
        const QString flags = master.Str(trmTOTALFLAG);
        if (m_panels.SaibFlag)
            V.SaibFlag = 1;
        if (m_panels.SDelFlag)
            V.SDelFlag = 0;
        if (m_panels.SagyoKbn) {
            // The order matters: the work class goes first because WorkClassChanged may reset soil
            // and procurement to 0, and the master's own digits are set after it. Flags "3120"
            // give work class 3, soil 1, procurement 2. Unlisted digits become 0.
            V.SagyoKbn = std::max(ListedOrNone(TTrEditList::SagyoKbn, TotalFlagDigit(flags, 0)), 0);
            WorkClassChanged();
        }
        if (m_panels.DoshituKbn) {
            V.DoshituKbn =
                std::max(ListedOrNone(TTrEditList::DoshituKbn, TotalFlagDigit(flags, 1)), 0);
            // Runs once both classes are in place, so the change rate becomes the default for the
            // new pair.
            SoilClassChanged();
        }
        if (m_panels.CyotatuKbn)
            V.CyotatuKbn =
                std::max(ListedOrNone(TTrEditList::CyotatuKbn, TotalFlagDigit(flags, 2)), 0);
        if (m_panels.VolExistFlag)
            V.VolExistFlag =
                std::max(ListedOrNone(TTrEditList::VolExistFlag, TotalFlagDigit(flags, 3)), 0);
        if (m_panels.VolExist)
            V.VolExist = 0;
    }
    if (choices[qfMarume]) {
        m_convertTbl = master.Str(trmCONVERTTBL);
        ClearMarume(m_marume);
        ReadTrMarume(&quoted, m_marume, master.Str(trmTREEMARUME));
        // Turns the rounding just read back into the text form StoreItem writes, so m_marume and
        // m_treeMarume describe the same rounding.
        WriteTrMarume(&quoted, m_marume, m_treeMarume);
        // Tells StoreItem to reset the rounding-changed flag, as the rounding now comes from the
        // master.
        m_quoted = true;
        FormatQuantities();
    }
}

// ------------------------------------------------------------------ storing

void TTrEdit::StoreItem(TVstNode *node)
{
    TDbZQ &db = Db();
    TTrObj *obj = m_view.Record(node);
    TTblTRW &row = *db.TblTRW;
    row.SelectIndex(0);
    if (!obj || !row.FindKey({obj->TrNo}))
        return;
    row.ReadRecord();
    row.Edit();
    row.SetString(trwMSYOCODESEQ, m_msyoCodeSeq);
    row.SetFlag(trfStandard, m_std);
    row.SetFlag(trfSpecial, m_spc);
    // The code is drawn at store time, and the flags set just above are overridden: a new item is
    // always stored as special and not standard.
    if (m_newItem) {
        QString code;
        db.NewMsyoCode(db.WorkId(), code, obj->TrLvl, true);
        row.SetString(trwMSYOCODE, code);
        row.SetFlag(trfStandard, 0);
        row.SetFlag(trfSpecial, 1);
    } else {
        row.SetString(trwMSYOCODE, V.MsyoCode);
    }
    row.SetString(trwMSYONAME, V.MsyoName);
    row.SetString(trwMSYOKIKA, V.MsyoKika);
    row.SetString(trwMSYOTANI, V.MsyoTani);
    row.SetString(trwTEKIYO, V.Tekiyo);
    if (m_correction)
        row.SetFloat(trwZENKCALCNUM, NumberTextValue(m_zenkRaw));
    if (m_panels.SaibFlag) {
        // Compared before the flag is overwritten; afterwards the change could not be seen. The
        // parent is marked because the switch affects the quantities summed there.
        if (row.GetFlag(trfQuantityInput) != V.SaibFlag)
            m_recalcNode = node->GetParent();
        row.SetFlag(trfQuantityInput, V.SaibFlag);
    }
    if (m_panels.SDelFlag)
        row.SetFlag(trfSimDelete, V.SDelFlag);
    // Both arrays follow the flag offsets 0 to 3 that LoadItem uses. A hidden input is skipped, so
    // its stored flag survives.
    const bool shown[] = {m_panels.SagyoKbn, m_panels.DoshituKbn, m_panels.CyotatuKbn,
                          m_panels.VolExistFlag};
    const int values[] = {V.SagyoKbn, V.DoshituKbn, V.CyotatuKbn, V.VolExistFlag};
    for (int i = 0; i < 4; ++i)
        if (shown[i])
            row.SetFlag(trfMaterialFlags + i, std::max(values[i], 0));
    if (m_panels.VolExist)
        row.SetSmallint(trwKONKVOLEXIST, qint16(std::max(V.VolExist, 0)));

    TXMLTag doc;
    // Starts from the text in the row and changes only the shown rates, which keeps its other
    // tags.
    doc.SetTagText(row.GetString(trwTREESANSIKI));
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
    if (m_panels.DoryoHenkaRitu)
        doc.WriteString(calc, V.DoryoHenkaRitu.trimmed(), kChangeRate);
    if (m_panels.SiyoRitu)
        doc.WriteString(calc, V.SiyoRitu.trimmed(), kUseRate);
    row.SetString(trwTREESANSIKI, doc.GetTagText());
    if (m_design.CostLinked && m_newItem) {
        // The record is set first because WriteTrSyukeiItem is given the record along with the
        // row.
        obj->TrSyukei = m_syukei;
        db.Formula().WriteTrSyukeiItem(row, *obj);
    }
    row.SetString(trwCONVERTTBL, m_convertTbl);
    row.SetString(trwTREEMARUME, m_treeMarume);
    if (m_quoted)
        row.SetFlag(trfRoundingChanged, 0);
    row.Post();

    // Read back from the row and not from V, so that the tree shows what was stored, including a
    // freshly drawn code. Commit saves these same fields beforehand.
    obj->TrCode = row.GetString(trwMSYOCODE);
    obj->TrKanri = row.GetString(trwKANRICODE);
    obj->TrNam = row.GetString(trwMSYONAME);
    obj->TrKika = row.GetString(trwMSYOKIKA);
    obj->TrTani = row.GetString(trwMSYOTANI);
    obj->TrSryInp = row.GetFlag(trfQuantityInput) == 1;
    obj->TrStd = qint16(row.GetFlag(trfStandard));
    obj->TrSpc = qint16(row.GetFlag(trfSpecial));
    db.Modified = true;
    m_view.RefreshNode(node);
}

void TTrEdit::AddItem()
{
    TDbZQ &db = Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    const int level = AddLevel();
    auto obj = NewTrObj(qint16(level));
    obj->TrGrp = level == 3 ? kGeneralGroup : 0;
    obj->TrNam = V.MsyoName;
    obj->TrSpc = 1;
    if (m_design.CostLinked)
        obj->TrSyukei = m_syukei;
    // Example: under the anchor with PositionSecond set gives 4, the last child; beside it without
    // PositionSecond gives 1, directly above.
    const int mode = AddsBelow() ? (PositionSecond ? 4 : 3) : (PositionSecond ? 2 : 1);

    // Lives outside the try block so that the handler can still use it to undo the tree change.
    TTreeEditState state(m_view);
    TVstNode *node = nullptr;
    try {
        db.OpenWorkTables();
        const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
        // Declared after the guard, so the transaction ends before the tables are closed, and both
        // are done before the handler runs.
        TMyTransaction tx(db);
        // The tree takes over the record here; `obj` is empty afterwards.
        node = m_view.InsertNode(m_node, mode, std::move(obj));
        // Registered right after the insert, so a failure in the steps below can take the node out
        // again.
        state.Added(node);
        // Has to come before StoreItem, which looks the row up by the record's number and writes
        // nothing without it.
        db.AddTreeNodeRecord(m_view, TVstDisp::HandleOf(node), V.MsyoName, &tool);
        m_view.UpdateParentFlagsWithTool(node, tool);
        // Inserting shifts the siblings behind the new node, so the positions of all the parent's
        // children are stored.
        m_view.StoreChildPositions(node->GetParent(), *db.TblTRW);
        StoreItem(node);
        // Repeated because StoreItem has since changed the flags in row and record.
        m_view.UpdateParentFlagsWithTool(node, tool);
        m_view.SetPickUp(node, 1, &tool);
        db.RefreshIncompleteMarks(m_view, TVstDisp::HandleOf(node), m_view.GetSyukeiLs(node),
                                  nullptr, false);
        // Still inside the transaction: when the callback throws, the new item is undone with
        // everything else.
        if (AfterStore)
            AfterStore();
        tx.Commit();
    } catch (...) {
        state.RollBack();
        // The store failed, so nothing is left to recalculate.
        m_recalcNode = nullptr;
        throw;
    }
    // Set only after the commit, so a caller never gets a node that was rolled back.
    m_added = node;
    db.Modified = true;
    m_view.SelectNode(node);
}

void TTrEdit::Commit()
{
    // Includes the full-width space, so a name made only of such blanks is refused like an empty
    // one.
    static const QString blanks = QStringLiteral(" \u3000\t\r\n");
    bool blank = true;
    for (const QChar c : V.MsyoName)
        blank = blank && blanks.contains(c);
    // Checked before a table is opened, so this error leaves nothing to undo.
    if (blank)
        throw ETrEditNameMissing();
    if (m_mode == 1) {
        AddItem();
        return;
    }
    TDbZQ &db = Db();
    TTrObj *obj = m_view.Record(m_node);
    // What the store below may change, to put back when it fails.
    TTrObj before;
    // The same eight fields StoreItem copies back from the row; a field added there has to be
    // saved here and restored below too.
    before.TrCode = obj->TrCode;
    before.TrKanri = obj->TrKanri;
    before.TrNam = obj->TrNam;
    before.TrKika = obj->TrKika;
    before.TrTani = obj->TrTani;
    before.TrSryInp = obj->TrSryInp;
    before.TrStd = obj->TrStd;
    before.TrSpc = obj->TrSpc;
    db.OpenWorkTables();
    // Sits outside the try block, so the tables stay open until the handler has restored the
    // record.
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    try {
        TMyTransaction tx(db);
        StoreItem(m_node);
        if (AfterStore)
            AfterStore();
        tx.Commit();
    } catch (...) {
        // The record goes back with the row.
        obj->TrCode = before.TrCode;
        obj->TrKanri = before.TrKanri;
        obj->TrNam = before.TrNam;
        obj->TrKika = before.TrKika;
        obj->TrTani = before.TrTani;
        obj->TrSryInp = before.TrSryInp;
        obj->TrStd = before.TrStd;
        obj->TrSpc = before.TrSpc;
        m_recalcNode = nullptr;
        // StoreItem may already have drawn the node with the new values, so it is drawn again with
        // the old ones.
        m_view.RefreshNode(m_node);
        throw;
    }
}

} // namespace zq
