/*
 * Applies the rules for price corrections and overhead costs, and supplies the choices, names and
 * codes that go with them. Sheet settings travel between a TFKomkItem and the %blst_data block of
 * an XML document: reading starts from defaults, while writing corrections first asks the item
 * code which groups it may carry and leaves the other groups as stored. Tree tally values are read
 * and written through columns found by name, and a separate check decides whether a node's tally
 * fits under its parent's. The keyed lists must be in sorted order before they are searched.
 */
#include "formula/rules/CorrectionRules.h"

#include "database/DbTypes.h"
#include "database/MyTbl.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq {

namespace {

// Both the sorting and the searching by Code use this order, so a change here affects both alike.
// It is case-sensitive: "P" and "p" are different codes.
int CompareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

// Compares rather than subtracts, because the difference of two distant int32 values can overflow
// and turn the sign round.
int CompareInt(int32_t a, int32_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// The group is the major key and the row only breaks ties: group 1, row 9 comes before group 2,
// row 1. The search by group alone in TRShift_DList::Find relies on this.
int CompareGroupRow(int32_t group, int32_t row, int32_t keyGroup, int32_t keyRow)
{
    const int r = CompareInt(group, keyGroup);
    return r != 0 ? r : CompareInt(row, keyRow);
}

const QString kBlock = QStringLiteral("%blst_data");
const QString kSchedule = QStringLiteral("%st_roumusch");

// The doubled percent sign is the printf escape for one, so 3 gives "%st_zs3".
QString ZsName(int i)
{
    return QString::asprintf("%%st_zs%d", i);
}

} // namespace

// ---------------------------------------------------------------- dialog lists

TRRule_Item *TRRule_List::Find(const QString &code)
{
    return FindBy([&](const TRRule_Item &item) { return CompareText(item.Code, code); });
}

void TRRule_List::Sort()
{
    SortBy([](const TRRule_Item &a, const TRRule_Item &b) { return CompareText(a.Code, b.Code); });
}

TRRule_Item *TRRule_List::AddRule(const QString &code, const QString &name, bool schedule,
                                  bool bulk, bool bulk2)
{
    // The result is ignored on purpose: the search runs for the insertion position it leaves
    // behind, which NewItem(false) then uses. The list must therefore already be sorted by Code,
    // and nothing may search it between these two calls. A code that is already present is not
    // looked at or reused.
    Find(code);
    TRRule_Item *item = NewItem(false);
    *item = {code, name, schedule, bulk, bulk2};
    return item;
}

void AddLabourRules(TRRule_List &list)
{
    struct Row
    {
        const char16_t *code;
        const char16_t *name;
        bool schedule, bulk, bulk2;
    };
    static const Row rows[] = {
        {u"01", u"01:施工時間の条件による労務費割増", true, false, false},
        {u"02", u"02:基準日額一括割増(一括割増値入力)", false, true, true},
        {u"03", u"03:基準日額一括割増(一括割増値入力)、但し機械運転労務の割増なし。", false, true,
         true},
        {u"04",
         u"04:基準日額一括割増(一括割増値入力)、但し鏡画面(その１)の補正２の割増を無視する。",
         false, true, false},
        {u"05", u"05:規制３かつ規制４による割増(一括割増値入力)", false, true, false},
        {u"06",
         u"06:基準日額一括割増(一括割増値入力)、但し労務費調整係数、超過時間の割増を無視する。",
         false, true, true},
        {u"10", u"10:休日手当による補正", false, false, false},
        {u"11", u"11:道路除雪の補正(所定労務時間外の超過時間の割増)", false, false, false},
        {u"12", u"12:道路除雪の補正(超過時間＋深夜の割増)", false, false, false},
        {u"14", u"14:休日手当による補正(休日手当＋深夜割増)", false, false, false},
    };
    for (const Row &r : rows)
        list.AddRule(QString::fromUtf16(r.code), QString::fromUtf16(r.name), r.schedule, r.bulk,
                     r.bulk2);
}

TRParam_Item *TRParam_List::Find(const QString &code)
{
    return FindBy([&](const TRParam_Item &item) { return CompareText(item.Code, code); });
}

void TRParam_List::Sort()
{
    SortBy(
        [](const TRParam_Item &a, const TRParam_Item &b) { return CompareText(a.Code, b.Code); });
}

TRParam_Item *TRParam_List::AddParam(const QString &code, const QString &name)
{
    // Sets the insertion position for NewItem(false), under the same conditions as in
    // TRRule_List::AddRule.
    Find(code);
    TRParam_Item *item = NewItem(false);
    *item = {code, name};
    return item;
}

namespace {
void AddParams(TRParam_List &list,
               std::initializer_list<std::pair<const char16_t *, const char16_t *>> rows)
{
    for (const auto &[code, name] : rows)
        list.AddParam(QString::fromUtf16(code), QString::fromUtf16(name));
}
} // namespace

void AddShiftSystems(TRParam_List &list)
{
    AddParams(list, {{u"1", u"交替制なし"}, {u"2", u"２交替"}, {u"3", u"３交替"}});
}

void AddWorkTimeConditions(TRParam_List &list)
{
    // The empty code gives a blank choice and sorts ahead of "0", so it stays at the top of the
    // list.
    AddParams(list, {{u"", u""},
                     {u"0", u"所定労働時間＋１Ｈ"},
                     {u"1", u"所定労働時間＋０．５Ｈ"},
                     {u"2", u"所定労働時間"},
                     {u"3", u"時間外＋１Ｈ"},
                     {u"4", u"時間外＋０．５Ｈ"},
                     {u"5", u"時間外"}});
}

void AddNightPremiums(TRParam_List &list)
{
    AddParams(list, {{u"", u""},
                     {u"0", u"適用しない"},
                     {u"1", u"夜間割増（交替制時適用）"},
                     {u"2", u"深夜割増"}});
}

TRShift_FItem *TRShift_FList::Find(int32_t group, int32_t row)
{
    return FindBy([&](const TRShift_FItem &item) {
        return CompareGroupRow(item.Group, item.Row, group, row);
    });
}

void TRShift_FList::Sort()
{
    SortBy([](const TRShift_FItem &a, const TRShift_FItem &b) {
        return CompareGroupRow(a.Group, a.Row, b.Group, b.Row);
    });
}

QStringList ShiftControlNames(int group, int row)
{
    // The names must match the dialog's controls exactly. Group 1, row 2 gives "CmbRJkn1_2",
    // "CmbRExt1_2" and so on, with the two combo boxes first and then the four edit fields.
    QStringList names;
    for (const char *base : {"CmbRJkn", "CmbRExt", "EdtRSth", "EdtRStm", "EdtREth", "EdtREtm"})
        names << QStringLiteral("%1%2_%3").arg(QLatin1String(base)).arg(group).arg(row);
    return names;
}

TRShift_DItem *TRShift_DList::NewItem()
{
    // Appends at the end, before the caller has filled in any key. Once Group and Row are set,
    // Sort must run before Find can be relied on. The list takes over the new object; the returned
    // pointer is only borrowed.
    Add(std::make_unique<TRShift_DItem>());
    return GetItem(Count() - 1);
}

TRShift_DItem *TRShift_DList::Find(int32_t group, int32_t row) const
{
    // Row 0 stands for any row: only the group is compared, so a record of the group matches
    // whatever its own row is. This agrees with the sort order because the rows of one group lie
    // next to each other. With another row number both keys must match.
    const int at = BinarySearch(group, [&](const auto &list, int i, int32_t) {
        const TRShift_DItem &item = *list[i];
        return row == 0 ? CompareInt(item.Group, group)
                        : CompareGroupRow(item.Group, item.Row, group, row);
    });
    return at < 0 ? nullptr : GetItem(at);
}

void TRShift_DList::Sort()
{
    // The callback both compares and swaps: it exchanges the two positions only when the later
    // record belongs first, and reports whether it did. Records with equal keys are not exchanged.
    TListObject::Sort([](TListObject<TRShift_DItem> &list, int i, int j) {
        const TRShift_DItem &a = *list[i];
        const TRShift_DItem &b = *list[j];
        if (CompareGroupRow(b.Group, b.Row, a.Group, a.Row) >= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

// ---------------------------------------------------------------- which correction applies

bool FlagCharIs1(const QString &flags, int position)
{
    // Positions count from 1, and one outside the string is simply not set. In "0110" positions 2
    // and 3 are set, while 1, 4 and 5 are not.
    return position >= 1 && position <= flags.size() && flags.at(position - 1) == u'1';
}

// The digit order is the one ProductivityCorrectionApplies reads: 1 labour, 2 material, 3 machine,
// 4 market. Labour and machine alone give "1010". Each argument must stay within 0 to 9, since a
// second digit or a minus sign would shift all the positions after it.
QString FormatCorrectionFlags(int labour, int material, int machine, int market)
{
    return QString::asprintf("%.1d%.1d%.1d%.1d", labour, material, machine, market);
}

// An empty code passes this test and the two below, so settings that belong to no particular item
// can carry all the corrections.
bool LabourCorrectionApplies(const QString &code)
{
    return code.isEmpty() || IsSekoCode(code) || IsRoumuCode(code);
}

bool MaterialCorrectionApplies(const QString &code)
{
    return code.isEmpty() || IsSekoCode(code) || IsZLYVCode(code) || IsSijoCode(code);
}

bool ProductivityCorrectionApplies(const QString &code, const QString &flags)
{
    // These codes take the correction whatever the flags say; the remaining kinds each need their
    // own digit. With "0100" only codes accepted by IsZLYVCode pass below, and with an empty flag
    // string none do.
    if (code.isEmpty() || IsSekoCode(code))
        return true;
    return (IsRoumuCode(code) && FlagCharIs1(flags, 1)) ||
           (IsZLYVCode(code) && FlagCharIs1(flags, 2)) ||
           (IsKikaiCode(code) && FlagCharIs1(flags, 3)) ||
           (IsSijoCode(code) && FlagCharIs1(flags, 4));
}

// Converts between a percentage surcharge and a multiplier, and the two directions undo each
// other: 15 becomes 1.15 and 1.15 becomes 15. No surcharge is 0 as a percentage but 1 as a factor,
// so a factor of 0 would come out as -100.
Extended CorrectionFactor(bool toFactor, Extended x)
{
    return toFactor ? x / 100 + 1 : (x - 1) * 100;
}

// ---------------------------------------------------------------- sheet price settings

void InitKomkItem(TFKomkItem &item)
{
    item = TFKomkItem();
}

void ReadKomkItem(const TXMLTag &doc, TXMLNode *node, TFKomkItem &item)
{
    // Resetting first means that a document without the block yields plain defaults, not leftovers
    // from an earlier read into the same item.
    InitKomkItem(item);
    // Only looks for the block and does not create it, so reading leaves the document unchanged. A
    // null node means the document's root.
    TXMLNode *block = doc.FindNode(node ? node : doc.FindRoot(), {kBlock});
    if (!block)
        return;
    item.ZsFlg = doc.ReadString(block, QStringLiteral("%st_zsflg"));
    for (int i = 1; i <= 5; ++i) {
        // The stored value, not the number in the element's name, selects the flag: a 3 inside
        // "%st_zs1" sets Zs[2]. A missing element reads as 0, which falls outside 1 to 5 and is
        // ignored. WriteKomkItem stores each number under its own name.
        const int value = doc.ReadInteger(block, ZsName(i), 0);
        if (value >= 1 && value <= 5)
            item.Zs[size_t(value - 1)] = true;
    }
    item.SFlg = doc.ReadBool(block, QStringLiteral("%st_sflg"));
    item.Kanrihi = doc.ReadString(block, QStringLiteral("%st_kanrihi"));
    // The kind is derived from the code and is not stored in the document. An empty code matches
    // the table's first row and gives kind 9; a code missing from the table leaves the default
    // kind, without the fallback that FindKanrihi has.
    for (const TFKanrihiItem &k : KanrihiTable())
        if (k.Code == item.Kanrihi)
            item.KanrihiKind = k.Kind;
    item.RoumuHoseiKbn = doc.ReadString(block, QStringLiteral("%st_roumuhoseikbn"));
    // The schedule is a run of repeated elements, one line of text in each. Empty ones are
    // dropped, so an index in RoumuSch need not equal the element's position in the document.
    for (TXMLNode *n = doc.GetNode(block, {kSchedule}); n; n = doc.NextNode(n)) {
        const QString line = doc.ReadString(n, QString());
        if (!line.isEmpty())
            item.RoumuSch << line;
    }
    item.RoumuHoseiRtu = doc.ReadFloat(block, QStringLiteral("%st_roumuhoseirtu"));
    item.ZairyoHoseiKeisu = doc.ReadFloat(block, QStringLiteral("%st_zairyohoseikeisu"));
    item.BugakariHoseiKbn = doc.ReadString(block, QStringLiteral("%st_bugakarihoseikbn"));
    item.BugakariHoseiRtu = doc.ReadFloat(block, QStringLiteral("%st_bugakarihoseirtu"));
    item.TankaHoseiKeisu = doc.ReadString(block, QStringLiteral("%st_tankahoseikeisu"));
    item.TankaMarume = doc.ReadString(block, QStringLiteral("%st_tankamarume"));
    item.Siki8Code = doc.ReadString(block, QStringLiteral("%st_siki8code"));
}

namespace {

// The groups of correction settings that are copied and written as a unit; a group that is false
// is left alone, not cleared.
struct TCorrectionParts
{
    bool Labour = false;
    bool Material = false;
    bool Productivity = false;
};

TCorrectionParts PartsFor(const QString &code, const QString &flags)
{
    return {LabourCorrectionApplies(code), MaterialCorrectionApplies(code),
            ProductivityCorrectionApplies(code, flags)};
}

// Touches only the chosen groups. The elements of a group that is not chosen stay in the block
// with their old values, so callers must not expect them to be deleted.
void WriteCorrections(TXMLTag &doc, TXMLNode *block, const TFKomkItem &item, TCorrectionParts parts)
{
    if (parts.Labour) {
        doc.WriteString(block, item.RoumuHoseiKbn, QStringLiteral("%st_roumuhoseikbn"));
        doc.WriteFloat(block, item.RoumuHoseiRtu, QStringLiteral("%st_roumuhoseirtu"));
        // Existing schedule elements take the lines in order; the rest are added or removed.
        TXMLNode *n = doc.GetNode(block, {kSchedule});
        for (const QString &line : item.RoumuSch) {
            if (n) {
                doc.WriteString(n, line, QString());
                n = doc.NextNode(n);
            } else {
                doc.AddString(block, line, kSchedule);
            }
        }
        while (n) {
            // The successor has to be fetched before the deletion, because the node can't be asked
            // for it afterwards. With one line left for three elements, the first is overwritten
            // and this loop removes the other two.
            TXMLNode *next = doc.NextNode(n);
            doc.DeleteNode(n);
            n = next;
        }
    }
    if (parts.Material)
        doc.WriteFloat(block, item.ZairyoHoseiKeisu, QStringLiteral("%st_zairyohoseikeisu"));
    if (parts.Productivity) {
        doc.WriteString(block, item.BugakariHoseiKbn, QStringLiteral("%st_bugakarihoseikbn"));
        doc.WriteFloat(block, item.BugakariHoseiRtu, QStringLiteral("%st_bugakarihoseirtu"));
    }
}

// Creates the root and the block where they are missing, so the writers also work on an empty
// document, where ReadKomkItem would give up.
TXMLNode *ForceBlock(TXMLTag &doc, TXMLNode *node)
{
    return doc.ForceNode(node ? node : doc.ForceRoot(), {kBlock});
}

} // namespace

// Options that are off are deleted rather than written as 0, which keeps the block short and reads
// back the same, as missing elements count as unset. The corrections are different: the code
// decides which groups are written, and the others keep what the block already holds.
void WriteKomkItem(TXMLTag &doc, TXMLNode *node, const TFKomkItem &item, const QString &code)
{
    TXMLNode *block = ForceBlock(doc, node);
    doc.WriteStringOrDelete(block, item.ZsFlg, QStringLiteral("%st_zsflg"));
    for (int i = 1; i <= 5; ++i) {
        if (item.Zs[size_t(i - 1)])
            doc.WriteInteger(block, i, ZsName(i));
        else
            doc.DeleteNode(block, {ZsName(i)});
    }
    if (item.SFlg)
        doc.WriteString(block, QStringLiteral("1"), QStringLiteral("%st_sflg"));
    else
        doc.DeleteNode(block, {QStringLiteral("%st_sflg")});
    doc.WriteStringOrDelete(block, item.Kanrihi, QStringLiteral("%st_kanrihi"));
    // The item's own BugakariHoseiKbn serves as the flag string, so the productivity group is
    // tested against the same digits that are about to be written.
    WriteCorrections(doc, block, item, PartsFor(code, item.BugakariHoseiKbn));
    doc.WriteString(block, item.TankaHoseiKeisu, QStringLiteral("%st_tankahoseikeisu"));
    doc.WriteString(block, item.TankaMarume, QStringLiteral("%st_tankamarume"));
    doc.WriteStringOrDelete(block, item.Siki8Code, QStringLiteral("%st_siki8code"));
}

void WriteKomkCorrections(TXMLTag &doc, TXMLNode *node, const TFKomkItem &item, const QString &code,
                          bool labour, bool material, bool productivity)
{
    // The caller's switches can only narrow what the code permits: asking for the material group
    // on a code that does not take it writes nothing for that group.
    TCorrectionParts parts = PartsFor(code, item.BugakariHoseiKbn);
    parts.Labour = parts.Labour && labour;
    parts.Material = parts.Material && material;
    parts.Productivity = parts.Productivity && productivity;
    WriteCorrections(doc, ForceBlock(doc, node), item, parts);
}

void ApplyKomkItem(const TFKomkItem &source, TFKomkItem &destination, TXMLTag &doc,
                   const QString &code)
{
    // The source's flags decide here, not the destination's. The flag string is itself part of the
    // productivity group, so it is copied only if it already lets this code through.
    const TCorrectionParts parts = PartsFor(code, source.BugakariHoseiKbn);
    if (parts.Labour) {
        destination.RoumuHoseiKbn = source.RoumuHoseiKbn;
        destination.RoumuSch = source.RoumuSch;
        destination.RoumuHoseiRtu = source.RoumuHoseiRtu;
    }
    if (parts.Material)
        destination.ZairyoHoseiKeisu = source.ZairyoHoseiKeisu;
    if (parts.Productivity) {
        destination.BugakariHoseiKbn = source.BugakariHoseiKbn;
        destination.BugakariHoseiRtu = source.BugakariHoseiRtu;
    }
    // Writes the destination after the copy, to the block under the document's root, so the item
    // in memory and the document agree on every group that was taken over.
    WriteCorrections(doc, ForceBlock(doc, nullptr), destination, parts);
}

// ---------------------------------------------------------------- management-cost kinds

const std::vector<TFKanrihiItem> &KanrihiTable()
{
    // Built on the first call and then shared, so references to its rows stay valid for the rest
    // of the run. The row with the empty code must stay first, because FindKanrihi falls back on
    // the front of the table.
    static const std::vector<TFKanrihiItem> table = [] {
        struct Row
        {
            const char *code;
            int32_t kind;
            const char *flags;
        };
        static const Row rows[] = {
            {"", 9, "0000100001111000"},   {"0", 10, "0000100001111000"},
            {"1", 11, "1001100001110000"}, {"2", 12, "1101100001001000"},
            {"5", 15, "1101110001111000"}, {"7", 17, "1101000001001000"},
            {"9", 19, "1111110001111000"}, {"P", 24, "1001100001110000"},
            {"T", 26, "1111100001110000"},
        };
        std::vector<TFKanrihiItem> list;
        for (const Row &r : rows) {
            // Each flag string needs at least 16 characters of 0 or 1, since the loop reads that
            // many without looking for the end. A digit becomes its number by subtracting '0'.
            TFKanrihiItem item{QString::fromLatin1(r.code), r.kind, {}};
            for (size_t i = 0; i < 16; ++i)
                item.Flags[i] = uint8_t(r.flags[i] - '0');
            list.push_back(item);
        }
        return list;
    }();
    return table;
}

const TFKanrihiItem &FindKanrihi(const QString &code)
{
    // "*" is looked up as the empty code and so gives the first row, kind 9. An unknown code such
    // as "8" ends at the same row, which means callers get a valid reference for any input.
    const QString key = code == u"*" ? QString() : code;
    for (const TFKanrihiItem &item : KanrihiTable())
        if (item.Code == key)
            return item;
    return KanrihiTable().front();
}

// ---------------------------------------------------------------- aggregation of tree nodes

const QStringList SyukeiClassNames = {QString(), QStringLiteral("直接工事費"),
                                      QStringLiteral("共通仮設費"), QStringLiteral("工場製作工")};
// The position is the meaning here: the empty text at index 2 keeps the names after it at 3 to 10,
// so entries must not be removed or closed up.
const QStringList KasetuItemNames = {QString(),
                                     QStringLiteral("架設等"),
                                     QString(),
                                     QStringLiteral("運搬費"),
                                     QStringLiteral("準備費"),
                                     QStringLiteral("事業損失防止施設費"),
                                     QStringLiteral("安全費"),
                                     QStringLiteral("役務費"),
                                     QStringLiteral("技術管理費"),
                                     QStringLiteral("営繕費"),
                                     QStringLiteral("イメージアップ経費")};
// Differs from the list above only in its last name. It is copied from that list during static
// initialisation, which runs in order of definition within a source file, so it has to stay below
// it.
const QStringList KasetuItemNames2 = [] {
    QStringList names = KasetuItemNames;
    names.last() = QStringLiteral("現場環境改善費");
    return names;
}();

void InitTrSyukeiItem(TFTrDruvoItem &item)
{
    item = TFTrDruvoItem();
}

void DecodeTrSyukei(const QString &syukeiTaiKubn, const QString &kasetuKouFlag,
                    const QString &syukousyuCode, TFTrDruvoItem &item)
{
    ParseTallyClasses(syukeiTaiKubn, kasetuKouFlag, syukousyuCode, item);
}

namespace {
// Turns a missing column into an error that names it, so the readers and writers below can use the
// index without testing for -1.
int TreeField(TMyFieldAccess &row, const char *name)
{
    const int index = row.IndexOfField(QString::fromLatin1(name));
    if (index < 0)
        throw EZQError(QStringLiteral("集計区分の項目 %1 がありません。").arg(QLatin1String(name)));
    return index;
}
} // namespace

void ReadTrSyukeiItem(TMyFieldAccess &row, TFTrDruvoItem &item)
{
    DecodeTrSyukei(row.GetString(TreeField(row, "SYUKEITAIKUBN")),
                   row.GetString(TreeField(row, "KASETUKOUFLAG")),
                   row.GetString(TreeField(row, "SYUKOUSYUCODE")), item);
}

void WriteTrSyukeiItem(TMyFieldAccess &row, const TFTrDruvoItem &item)
{
    // An index outside the code list is written as the first code, which reads back as 0.
    const auto code = [](const QStringList &codes, quint8 index) {
        return codes.value(index, codes.first());
    };
    row.SetString(TreeField(row, "SYUKEITAIKUBN"), code(TallyClassCodes(), item.Kind));
    row.SetString(TreeField(row, "KASETUKOUFLAG"), code(TemporaryWorksCodes(), item.Flag));
    row.SetString(TreeField(row, "SYUKOUSYUCODE"), item.Code);
}

void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node)
{
    WriteTrSyukeiItem(static_cast<TMyFieldAccess &>(treeTable), node.TrSyukei);
}

void CopyTrSyukeiItem(const TFTrDruvoItem &source, TFTrDruvoItem &destination)
{
    destination = source;
}

bool SameTrSyukei(const TFTrDruvoItem &a, const TFTrDruvoItem &b)
{
    return a == b;
}

// The parent's kind selects the rule, and kind 2 is accepted only beneath kind 2. There the node
// must be at level 4 and repeat both kind and flag. Beneath kind 1 or 3, levels up to 2 may hold
// anything but kind 2, while deeper levels must be 0 or repeat the parent: with parent kind 1, a
// node of kind 3 passes at level 2 and fails at level 3.
bool IsSyukeiAllowed(int level, const TFTrDruvoItem &node, const TFTrDruvoItem &parent)
{
    switch (parent.Kind) {
    case 2:
        return level == 4 && node.Kind == parent.Kind && node.Flag == parent.Flag;
    case 1:
    case 3:
        if (level <= 2)
            return node.Kind != 2;
        return node.Kind == 0 || node.Kind == parent.Kind;
    default:
        return node.Kind != 2;
    }
}

// ---------------------------------------------------------------- cost build-up constants

const QStringList SyokeihiItemNames = {QStringLiteral("共通仮設費"),
                                       QStringLiteral("現場管理費"),
                                       QStringLiteral("一般管理費等"),
                                       QStringLiteral("イメージアップ経費"),
                                       QStringLiteral("間接労務費"),
                                       QStringLiteral("工場管理費"),
                                       QStringLiteral("中止期間中の現場維持費"),
                                       QStringLiteral("工事価格"),
                                       QStringLiteral("請負工事費")};
// The same nine names with only index 3 replaced, so one index serves both lists. Like
// KasetuItemNames2, it must be defined after the list it copies.
const QStringList SyokeihiItemNames2 = [] {
    QStringList names = SyokeihiItemNames;
    names[3] = QStringLiteral("現場環境改善費");
    return names;
}();
// Runs parallel to SyokeihiItemNames, one code for each of the nine names; reordering one list
// means reordering the other.
const QStringList SyokeihiItemCodes = {
    QStringLiteral("C0702015"), QStringLiteral("C0702001"), QStringLiteral("C0702005"),
    QStringLiteral("C0702004"), QStringLiteral("C0702007"), QStringLiteral("C0702012"),
    QStringLiteral("C0702025"), QStringLiteral("C0702009"), QStringLiteral("C0702051")};
const QStringList SyokeihiShortNames = {QStringLiteral("共通仮設費"), QStringLiteral("現場管理費"),
                                        QStringLiteral("一般管理費等")};
const QStringList SyokeihiShortNames2 = {QStringLiteral("一般共通費"), QStringLiteral("現場経費"),
                                         QStringLiteral("一般管理費等")};
const QStringList CostTotalNames = {QStringLiteral("工場製作費"),   QStringLiteral("工場純工事費"),
                                    QStringLiteral("工場製作原価"), QStringLiteral("直接工事費"),
                                    QStringLiteral("共通仮設費"),   QStringLiteral("純工事費"),
                                    QStringLiteral("現場原価"),     QStringLiteral("工事原価"),
                                    QStringLiteral("消費税相当額"), QStringLiteral("工事費計")};
// Parallel to the ten CostTotalNames by index. The codes are not in ascending order, so they can't
// be searched by bisection.
const QStringList CostTotalCodes = {QStringLiteral("H0103010"), QStringLiteral("H0103020"),
                                    QStringLiteral("H0103030"), QStringLiteral("H0101010"),
                                    QStringLiteral("H0101020"), QStringLiteral("H0101030"),
                                    QStringLiteral("H0101040"), QStringLiteral("H0100010"),
                                    QStringLiteral("H0100020"), QStringLiteral("H0100030")};
const QStringList SyokeihiCaptions = {QStringLiteral("(積上分)"), QStringLiteral("(率計上)"),
                                      QStringLiteral("積上げ分")};

// ---------------------------------------------------------------- overhead work records

void ClearSyokeihiBlockValues(TFSyokeihiBlock &block)
{
    for (std::vector<Extended> &group : block.Values)
        std::fill(group.begin(), group.end(), Extended(0));
}

void ClearSyokeihiBlockTotals(TFSyokeihiBlock &block)
{
    for (TFSyokeihiTotal &total : block.Totals)
        total = TFSyokeihiTotal();
}

void ClearSyokeihiBlock(TFSyokeihiBlock &block)
{
    ClearSyokeihiBlockValues(block);
    ClearSyokeihiBlockTotals(block);
}

void ClearSyokeihiBlocks(TFSyokeihiWork &work)
{
    for (TFSyokeihiBlock &block : work.Blocks)
        ClearSyokeihiBlock(block);
}

void InitSyokeihiResult(TFSyokeihiResult &result)
{
    // The first text must exist before it can be assigned, as first() on an empty list is not
    // allowed. Only that text is set back to "0.0"; further texts keep their content, whereas all
    // the values become 0 and their number stays the same.
    if (result.Texts.isEmpty())
        result.Texts << QString();
    result.Texts.first() = QStringLiteral("0.0");
    std::fill(result.Values.begin(), result.Values.end(), Extended(0));
}

} // namespace zq
