/*
 * Builds the schedule's XML document from the attribute record, the design tree with its task
 * rows, and the unit-price sheets, and writes the edited document back into the records. Loading
 * runs through header, usage entries, preparation chain, design items and clean-up chain, with
 * TBuild carrying the level list and the missing-end flag from step to step. ConvertTaskBlocks and
 * WriteTaskBlocks are the two directions between block tags and document elements and share the
 * item tables, so a new table entry is both loaded and stored. The blocks of the earlier plans are
 * read for comparison values but not written back.
 */
#include "schedule/model/ScheduleDocument.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/CoMainLib.h"
#include "schedule/model/TaskTree.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/WorkTree.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <vector>

namespace zq {

using namespace sched;

namespace {

const QString kBlSeko = QStringLiteral("%blseko");
const QString kBlSekoTosy = QStringLiteral("%blseko_tosy");
const QString kBlSekoZenk = QStringLiteral("%blseko_zenk");
const QString kBlSekoData = QStringLiteral("%blseko_data");
const QString kBlSekoUdn = QStringLiteral("%blseko_udn");
const QString kBlDays = QStringLiteral("%bldays");
const QString kRain = QStringLiteral("雨休");

// A block item copied as text into an element (or one of its attributes) and back.
struct TItemMap
{
    const char *item;
    const char16_t *element;
    const char16_t *attr; // nullptr: the element's text
};

// Four of these items share the one element 雨休: %uky is its text, while %ukr, %ugh and %ugk are
// attributes on it.
const TItemMap kTaskItems[] = {
    {"%uky", u"雨休", nullptr},   {"%ukr", u"雨休", u"雨休率"},     {"%ugh", u"雨休", u"閉所"},
    {"%ugk", u"雨休", u"気象"},   {"%zan", u"設定残日数", nullptr}, {"%udn1", u"供用1", nullptr},
    {"%udn2", u"供用2", nullptr}, {"%udn3", u"供用3", nullptr},     {"%bik", u"摘要", nullptr},
};

// Here %uky and %ukn share the element 雨休, the first as its text and the second as its attribute
// N.
const TItemMap kPeriodItems[] = {
    {"%sta", u"開始", nullptr},   {"%nis", u"日数", nullptr},   {"%add", u"加算", nullptr},
    {"%party", u"班数", nullptr}, {"%crit", u"クリ", nullptr},  {"%nho", u"日補", nullptr},
    {"%uky", u"雨休", nullptr},   {"%ukn", u"雨休", u"N"},      {"%etc", u"他", nullptr},
    {"%end", u"終了", nullptr},   {"%kbm", u"接続点", nullptr}, {"%day", u"接続日", nullptr},
};

// Repeated items: each block line becomes one element and back.
const TItemMap kPeriodLines[] = {
    {"%par", u"接続", nullptr},
    {"%lnk", u"接続子", nullptr},
    {"%hrest", u"制限制約", nullptr},
    {"%hholi", u"休日", nullptr},
};

QString Item(const char *name)
{
    return QString::fromLatin1(name);
}

QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The nodes are collected before the caller sees the first one, so a caller may delete them inside
// its loop, as WriteTaskBlocks does. A null node gives an empty list.
template <class Doc>
std::vector<TXMLNode *> Children(const Doc &doc, TXMLNode *node, const QString &name)
{
    std::vector<TXMLNode *> out;
    for (TXMLNode *e = node ? doc.GetNode(node, {name}) : nullptr; e; e = doc.NextNode(e))
        out.push_back(e);
    return out;
}

void CopyItemsIn(TXMLTag &doc, TXMLNode *target, const TXMLTag &blocks, TXMLNode *block,
                 std::span<const TItemMap> items)
{
    for (const TItemMap &m : items) {
        // An item that is absent from the block creates no element, so the document keeps the
        // difference between "not stored" and a stored value.
        const std::optional<QString> text = blocks.GetNodeText(block, Item(m.item));
        if (!text)
            continue;
        // ForceNode reuses the element if an earlier table entry has already made it, which is how
        // several items end up on one element.
        if (m.attr)
            doc.WriteAttrString(doc.ForceNode(target, {Text(m.element)}), *text, Text(m.attr));
        else
            doc.WriteString(target, *text, Text(m.element));
    }
}

void CopyItemsOut(TXMLTag &blocks, TXMLNode *block, TXMLTag &doc, TXMLNode *source,
                  std::span<const TItemMap> items)
{
    for (const TItemMap &m : items) {
        // The counterpart of CopyItemsIn: a missing element or attribute writes no item, so
        // nothing is invented on the way back.
        TXMLNode *e = doc.FindNode(source, {Text(m.element)});
        if (!e)
            continue;
        if (m.attr) {
            if (const std::optional<QString> v = doc.GetAttrText(e, Text(m.attr)))
                blocks.WriteString(block, *v, Item(m.item));
        } else {
            blocks.WriteString(block, doc.ReadString(e, QString()), Item(m.item));
        }
    }
}

// Each line is added as an element of its own, kind by kind in table order; within a kind the
// lines keep their order from the block.
void CopyLinesIn(TXMLTag &doc, TXMLNode *target, const TXMLTag &blocks, TXMLNode *block)
{
    for (const TItemMap &m : kPeriodLines)
        for (TXMLNode *line : Children(blocks, block, Item(m.item)))
            doc.AddString(target, blocks.ReadString(line, QString()), Text(m.element));
}

void CopyLinesOut(TXMLTag &blocks, TXMLNode *block, TXMLTag &doc, TXMLNode *source)
{
    for (const TItemMap &m : kPeriodLines)
        for (TXMLNode *line : Children(doc, source, Text(m.element)))
            blocks.AddString(block, doc.ReadString(line, QString()), Item(m.item));
}

// The text of the %bldays node itself is the period number. The two flags are written only where
// they differ from their defaults: 優先 when it is on, 全設定 when it is off. Whoever reads the
// document has to use the same defaults, as WritePeriodBlock does.
void ConvertPeriod(TXMLTag &doc, TXMLNode *period, const TXMLTag &blocks, TXMLNode *days)
{
    doc.WriteAttrString(period, blocks.ReadString(days, QString()), kNumber);
    if (blocks.ReadBool(days, QStringLiteral("%ptop"), false))
        doc.WriteAttrString(period, QStringLiteral("1"), QStringLiteral("優先"));
    CopyItemsIn(doc, period, blocks, days, kPeriodItems);
    CopyLinesIn(doc, period, blocks, days);
    if (!blocks.ReadBool(days, QStringLiteral("%hzflg"), true))
        doc.WriteString(period, QStringLiteral("0"), QStringLiteral("全設定"));
}

// The reverse of ConvertPeriod, with one difference: %ptop is written as on or off for every
// period, while %hzflg is again written only when the period does not use the schedule's settings.
void WritePeriodBlock(TXMLTag &blocks, TXMLNode *days, TXMLTag &doc, TXMLNode *period)
{
    blocks.WriteString(days, doc.ReadAttrString(period, kNumber), QString());
    CopyItemsOut(blocks, days, doc, period, kPeriodItems);
    blocks.WriteBool(days, doc.ReadAttrBool(period, QStringLiteral("優先"), false),
                     QStringLiteral("%ptop"));
    CopyLinesOut(blocks, days, doc, period);
    if (!doc.ReadBool(period, QStringLiteral("全設定"), true))
        blocks.WriteString(days, QStringLiteral("0"), QStringLiteral("%hzflg"));
}

} // namespace

// ---------------------------------------------------------------- task blocks

void ConvertTaskBlock(TXMLTag &Doc, TXMLNode *KindElement, const TXMLTag &Blocks, TXMLNode *Block,
                      bool ChainTask, const QString &Unit, bool *MissingEnd)
{
    TXMLNode *k = KindElement;
    if (Blocks.GetNodeText(Block, QStringLiteral("%tnk")))
        Doc.WriteString(k, FloatToPlainStr(Blocks.ReadFloat(Block, QStringLiteral("%tnk"))),
                        QStringLiteral("金額"));
    // Without a stored daily amount, a task measured in 日 gets 1, one unit a day; with other units
    // the element is left out. For a design task, Unit is the one after conversion, so the
    // converted unit decides.
    std::optional<QString> daily = Blocks.GetNodeText(Block, QStringLiteral("%sgy"));
    if (!daily && Unit == u"日")
        daily = QStringLiteral("1");
    if (daily)
        Doc.WriteString(k, *daily, kDailyAmount);
    const std::vector<TXMLNode *> days = Children(Blocks, Block, kBlDays);
    // Standard days with periods only count when a period after the first has its days set.
    bool laterDays = false;
    // The loop starts at the second period, so a task with a single period leaves laterDays false
    // whatever that period holds.
    for (size_t i = 1; i < days.size(); ++i)
        laterDays = laterDays || !Blocks.ReadString(days[i], QStringLiteral("%nis")).isEmpty();
    // For a design task whose periods have the days "10" and "", the stored standard days are
    // dropped; with "10" and "5" they are kept. A chain task, or a block without periods, keeps
    // them in either case.
    if (ChainTask || days.empty() || laterDays)
        if (const std::optional<QString> std = Blocks.GetNodeText(Block, QStringLiteral("%nis")))
            Doc.WriteString(k, *std, kStdDays);
    CopyItemsIn(Doc, k, Blocks, Block, kTaskItems);
    // Unlike the items above, the rate and the holiday flag are written even when the block lacks
    // them, as 0, so a converted plan has both elements.
    Doc.WriteString(k, FloatToPlainStr(Blocks.ReadFloat(Block, QStringLiteral("%kdr"), 0)),
                    QStringLiteral("雨休率"));
    Doc.WriteString(k,
                    Blocks.ReadBool(Block, QStringLiteral("%kdfhol"), false) ? QStringLiteral("1")
                                                                             : QStringLiteral("0"),
                    QStringLiteral("休日"));
    for (TXMLNode *d : days) {
        ConvertPeriod(Doc, Doc.AddNode(k, {kPeriod}), Blocks, d);
        // Only an absent %end raises the flag, and nothing here lowers it again, so one such
        // period marks the whole load.
        if (MissingEnd && !Blocks.GetNodeText(d, QStringLiteral("%end")))
            *MissingEnd = true;
    }
}

void ConvertTaskBlocks(const TXMLTag &Blocks, TXMLNode *Root, TXMLTag &Doc, bool ChainTask,
                       const QString &Unit, TXMLNode *TaskElement, bool *MissingEnd)
{
    // Each %blseko block becomes one history element, numbered by the block's own text. A null
    // Root gives no blocks and therefore no history.
    for (TXMLNode *block : Children(Blocks, Root, kBlSeko)) {
        TXMLNode *history = Doc.AddNode(TaskElement, {kHistory});
        Doc.WriteAttrString(history, Blocks.ReadString(block, QString()), kNumber);
        ConvertTaskBlock(Doc, history, Blocks, block, ChainTask, Unit, MissingEnd);
    }
    // The selector tells FindKindNode which earlier plan's element under the task receives the
    // block: 1 for %blseko_tosy, 2 for %blseko_zenk.
    const struct
    {
        const QString &block;
        int selector;
    } earlier[] = {{kBlSekoTosy, 1}, {kBlSekoZenk, 2}};
    // MissingEnd is not passed on here, so a period without an end day in an earlier plan does not
    // count as missing; only the current histories can set the flag.
    for (const auto &e : earlier)
        if (TXMLNode *block = Root ? Blocks.FindNode(Root, {e.block}) : nullptr)
            ConvertTaskBlock(Doc, FindKindNode(e.selector, Doc, TaskElement, 0, true), Blocks,
                             block, ChainTask, Unit);
}

void WriteTaskBlocks(TXMLTag &Blocks, TXMLNode *Target, TXMLTag &Doc, TXMLNode *TaskElement)
{
    // The old blocks go first because every history in the document is written out again below;
    // without this a second store would double them.
    for (TXMLNode *old : Children(Blocks, Target, kBlSeko))
        Blocks.DeleteNode(old);
    for (TXMLNode *history : Children(Doc, TaskElement, kHistory)) {
        TXMLNode *block = Blocks.AddNode(Target, {kBlSeko});
        Blocks.WriteString(block, Doc.ReadAttrString(history, kNumber), QString());
        // At this level %nis holds the task's standard days. The %nis inside a %bldays block holds
        // the days of that period, so the two must not be mixed up when the tables change.
        const struct
        {
            const char *item;
            const QString element;
        } texts[] = {{"%tnk", QStringLiteral("金額")},
                     {"%sgy", kDailyAmount},
                     {"%nis", kStdDays},
                     {"%kdr", QStringLiteral("雨休率")},
                     {"%kdfhol", QStringLiteral("休日")}};
        // The texts are copied as they stand in the document, without number conversion, and a
        // missing element leaves its item out.
        for (const auto &t : texts)
            if (const std::optional<QString> v = Doc.GetNodeText(history, t.element))
                Blocks.WriteString(block, *v, Item(t.item));
        CopyItemsOut(Blocks, block, Doc, history, kTaskItems);
        // The periods are appended in document order, each as a new %bldays under the history's
        // block.
        for (TXMLNode *period : Children(Doc, history, kPeriod))
            WritePeriodBlock(Blocks, Blocks.AddNode(block, {kBlDays}), Doc, period);
    }
}

// ---------------------------------------------------------------- the document

namespace {

const QString kAtrb = QStringLiteral("%blsekoatrb");
const QString kAtrbTosy = QStringLiteral("%blsekoatrb_tosy");
const QString kAtrbZenk = QStringLiteral("%blsekoatrb_zenk");
const QString kTosy = QStringLiteral("当初");
const QString kZenk = QStringLiteral("前回");
const QString kUdnData = QStringLiteral("%udndata");
const QString kUsage = QStringLiteral("供用");
const QString kWorkDays = QStringLiteral("施工日数");

QString FieldText(TMyTbl &t, const char *name)
{
    return TMyTbl::TextOf(t.GetVariant(t.IndexOfField(QString::fromLatin1(name))));
}

void SetField(TMyTbl &t, const char *name, const QVariant &value)
{
    t.SetVariant(t.IndexOfField(QString::fromLatin1(name)), value);
}

// Text of a header element with the values of the earlier plans in its attributes.
void HeaderValue(TXMLTag &doc, TXMLNode *mirror, const QString &name, const QString &value,
                 TXMLTag *blocks, TXMLNode *data, const char *item, int revision)
{
    TXMLNode *e = doc.AddString(mirror, value, name);
    const struct
    {
        const QString &block;
        const QString &attr;
        int fromRevision;
    } earlier[] = {{kAtrbTosy, kTosy, 1}, {kAtrbZenk, kZenk, 2}};
    // Revision 0 adds no attribute, revision 1 adds 当初, and revision 2 or higher adds both 当初 and
    // 前回. The values come from the blocks of the earlier plans under data, using the same item
    // name as the current value.
    for (const auto &x : earlier)
        if (revision >= x.fromRevision)
            doc.WriteAttrString(
                e, blocks->ReadString(blocks->FindNode(data, {x.block}), Item(item)), x.attr);
}

struct TKsLine
{
    const char *item;
    const char16_t *element;
};
// Each of these items is a CSV line of four fields: the rate, its calculated value, the days and
// their calculated value. ReadConditions and WriteConditions both rely on this order.
const TKsLine kKsRates[] = {{"%ksfdayholi", u"不能日数その他"},
                            {"%ksfdayprec", u"不能日数降雨"},
                            {"%ksfdaywbgt", u"不能日数WBGT"}};

void ReadConditions(TXMLTag &doc, TXMLNode *mirror, TXMLTag &blocks, TXMLNode *ks)
{
    TXMLNode *c = doc.AddNode(mirror, {QStringLiteral("工期設定条件")});
    const auto line = [&](const char *item) {
        TCSVList l;
        l.SetCSVText(blocks.ReadString(ks, Item(item)));
        return l;
    };
    // The line for the actual working days has the same column layout, but only column 2, the
    // days, is taken over.
    doc.WriteString(doc.ForceNode(c, {QStringLiteral("実工事日数")}),
                    line("%ksjday").ReadString(2, QString()), kDays);
    for (const TKsLine &k : kKsRates) {
        const TCSVList l = line(k.item);
        TXMLNode *e = doc.ForceNode(c, {Text(k.element)});
        // The pair gives the column of the value, and the column after it holds the calculated
        // one: the rate uses 0 and 1, the days use 2 and 3.
        for (const auto &[name, field] : {std::pair(QStringLiteral("率"), 0), std::pair(kDays, 2)})
            doc.WriteAttrString(doc.WriteString(e, l.ReadString(field, QString()), name),
                                l.ReadString(field + 1, QString()), QStringLiteral("計算値"));
    }
}

void WriteConditions(TXMLTag &blocks, TXMLNode *data, TXMLTag &doc, TXMLNode *c)
{
    TXMLNode *ks = blocks.ForceNode(data, {QStringLiteral("%blsekoks")});
    TCSVList day;
    day.WriteString(2, doc.ReadString(doc.FindNode(c, {QStringLiteral("実工事日数")}), kDays));
    // Writing the empty column 3 keeps this line at four columns like the rate lines.
    day.WriteString(3, QString());
    blocks.WriteString(ks, day.GetCSVText(), QStringLiteral("%ksjday"));
    for (const TKsLine &k : kKsRates) {
        TXMLNode *e = doc.FindNode(c, {Text(k.element)});
        TCSVList l;
        // The counter runs from 0 to 3 over the two names, value first and calculated value
        // second, which restores the column order that ReadConditions expects.
        int field = 0;
        for (const QString &name : {QStringLiteral("率"), kDays}) {
            TXMLNode *v = doc.FindNode(e, {name});
            l.WriteString(field++, doc.ReadString(v, QString()));
            l.WriteString(field++, doc.ReadAttrString(v, QStringLiteral("計算値")));
        }
        blocks.WriteString(ks, l.GetCSVText(), Item(k.item));
    }
}

// BuildHeader and StoreHeader both walk this table. The names %jbd and %atd also occur in the
// chain blocks, where they hold the working days of the preparation and clean-up tasks.
const struct
{
    const char *item;
    const char16_t *element;
} kWorkClass[] = {
    {"%tnm", u"名称"}, {"%k_a", u"A"}, {"%k_b", u"b"}, {"%jbd", u"準備"}, {"%atd", u"後片付"}};

void BuildHeader(TXMLTag &doc, TMyTbl &atw, TXMLTag &blocks, const TScheduleDefaults &defaults)
{
    TXMLNode *root = blocks.FindRoot();
    TXMLNode *data = root ? blocks.FindNode(root, {kBlSekoData}) : nullptr;
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    // The revision count decides which earlier-plan attributes HeaderValue adds and which end date
    // applies below.
    const int revision = StrToIntSafe(FieldText(atw, "KOJIUPCOUNT"));
    doc.AddString(mirror, FieldText(atw, "KOJINAME"), QStringLiteral("工事名"));
    doc.AddString(mirror, FieldText(atw, "KOJITISAKI"), QStringLiteral("工事地名"));
    doc.AddString(mirror, FieldText(atw, "KOJIJIGO"), QStringLiteral("事業区分"));
    doc.AddString(mirror, FieldText(atw, "KOJIKUBNNAME"), QStringLiteral("工事区分"));
    HeaderValue(doc, mirror, QStringLiteral("工期自"), FieldText(atw, "KOJIKOKIST"), &blocks, data,
                "%jsymd", revision);
    // The second end date counts only after a revision and only when it is filled. At revision 0,
    // or with an empty KOJIKOKIEND2, the end comes from KOJIKOKIEND1. StoreHeader selects the
    // field by the same rule, so the date returns to where it was read.
    const QString end2 = FieldText(atw, "KOJIKOKIEND2");
    HeaderValue(doc, mirror, QStringLiteral("工期至"),
                revision != 0 && !end2.isEmpty() ? end2 : FieldText(atw, "KOJIKOKIEND1"), &blocks,
                data, "%jeymd", revision);
    HeaderValue(doc, mirror, kDays, QString::number(StrToIntSafe(FieldText(atw, "KOJIKOKI"))),
                &blocks, data, "%jdays", revision);
    // These %blseko entries lie directly under the root of the attribute record. They share the
    // tag with the task blocks but hold the dates, remark and period count of each history; an
    // entry without a count is taken to have one period.
    for (TXMLNode *entry : Children(blocks, root, kBlSeko)) {
        TXMLNode *h = doc.AddNode(mirror, {kHistory});
        doc.WriteAttrString(h, blocks.ReadString(entry, QString()), kNumber);
        doc.WriteString(h, blocks.ReadString(entry, QStringLiteral("%sta")),
                        QStringLiteral("開始日"));
        doc.WriteString(h, blocks.ReadString(entry, QStringLiteral("%end")),
                        QStringLiteral("終了日"));
        doc.WriteString(h, blocks.ReadString(entry, QStringLiteral("%bik")),
                        QStringLiteral("備考"));
        doc.WriteInteger(h, blocks.ReadInteger(entry, QStringLiteral("%dmax"), 1),
                         QStringLiteral("期間数"));
    }
    doc.AddInteger(mirror, revision, QStringLiteral("変更回数"));
    HeaderValue(doc, mirror, QStringLiteral("直接工事費"),
                blocks.ReadString(blocks.FindNode(data, {kAtrb}), QStringLiteral("%kgk")), &blocks,
                data, "%kgk", revision);
    doc.AddString(mirror, blocks.ReadString(data, QStringLiteral("%sta")),
                  QStringLiteral("開始日"));
    // A stored rate is rewritten as plain number text; the default rate is used only when the item
    // does not exist.
    const std::optional<QString> rate = blocks.GetNodeText(data, QStringLiteral("%kdr"));
    doc.AddString(mirror, rate ? FloatToPlainStr(StrToFloatSafe(*rate)) : defaults.Rate,
                  QStringLiteral("雨休率"));
    // The element is created only when its block exists. StoreHeader deletes the block when the
    // element is missing, so presence survives a load and store.
    if (TXMLNode *kbn = blocks.FindNode(data, {QStringLiteral("%blsekotkbn")})) {
        TXMLNode *e = doc.AddNode(mirror, {QStringLiteral("対象工事区分")});
        for (const auto &w : kWorkClass)
            doc.WriteString(e, blocks.ReadString(kbn, Item(w.item)), Text(w.element));
    }
    if (TXMLNode *ks = blocks.FindNode(data, {QStringLiteral("%blsekoks")}))
        ReadConditions(doc, mirror, blocks, ks);
}

void BuildUsage(TXMLTag &doc, TXMLTag &blocks)
{
    TXMLNode *root = blocks.FindRoot();
    TXMLNode *udn = root ? blocks.FindNode(root, {kBlSekoUdn}) : nullptr;
    TXMLNode *usage = doc.FindNode(doc.FindRoot(), {kUsageBlock});
    // StoreHeader gives these nodes numbered names such as %udndata_0001, so the children are
    // walked one by one and matched with SameTagName instead of being fetched under a single name.
    for (TXMLNode *c = udn ? udn->FirstChild() : nullptr; c; c = c->NextSibling()) {
        if (!c->IsElement() || !TXMLTag::SameTagName(c->NodeName(), kUdnData))
            continue;
        TCSVList line;
        line.SetCSVText(blocks.ReadString(c, QString()));
        TXMLNode *e = doc.AddNode(usage, {kUsage});
        doc.WriteAttrInteger(e, line.ReadInteger(0, 0), kNumber);
        // Column 0 is the entry's number and columns 1 to 4 follow the order of the names below;
        // StoreHeader writes them in the same order.
        int field = 1;
        for (const char16_t *name : {u"項目", u"規格", u"賃料", u"備考"})
            doc.WriteString(e, line.ReadString(field++, QString()), Text(name));
    }
}

// What every step of building the document shares.
struct TBuild
{
    TBuild(TXMLTag &d, TXMLTag &bl, TDbTblTool &t)
        : doc(d)
        , blocks(bl)
        , tool(t)
    {
    }
    // The document, the blocks and the tool are held by reference and must outlive the build.
    TXMLTag &doc;
    TXMLTag &blocks; // the attribute record's KOJISANSIKI
    TDbTblTool &tool;
    int revision = 0;
    QString planYmd;
    // Both chains and all design items pass this same list to AddTreeNodeElement, so the order in
    // which the build steps run matters.
    TTrNodeList levels;
    bool missingEnd = false;
};

// The four levels of the preparation (or clean-up) task, numbered from FirstNumber down.
void BuildChain(TBuild &b, const QString &name, int firstNumber, const QString &blockName,
                const char *daysItem, const QString &defaultDays)
{
    TXMLTag &doc = b.doc;
    TXMLTag &blocks = b.blocks;
    const int revision = b.revision;
    TTrNodeList &levels = b.levels;
    TXMLNode *treeBlock = doc.FindNode(doc.FindRoot(), {kTreeBlock});
    TXMLNode *task = nullptr;
    // The numbers count down with the level: the preparation task started at -1 takes -1 to -4,
    // the clean-up task started at -5 takes -5 to -8. The two ranges do not overlap, and a changed
    // start value has to keep it that way.
    for (int level = 1; level <= 4; ++level) {
        TXMLNode *e = AddTreeNodeElement(levels, level, treeBlock, doc);
        doc.WriteString(e, name, kName);
        doc.WriteString(e, QStringLiteral("式"), kUnit);
        doc.WriteInteger(e, level, kLevel);
        doc.WriteInteger(e, 1, kQuantity);
        doc.WriteInteger(e, firstNumber - (level - 1), kNumber);
        // After the loop this is the level 4 element, the one that carries the days and histories
        // and that ChainTask looks up when storing.
        task = e;
    }
    TXMLNode *root = blocks.FindRoot();
    TXMLNode *chain =
        root ? blocks.FindNode(blocks.FindNode(root, {kBlSekoData}), {blockName}) : nullptr;
    // The default days apply only when the attribute record has no block for this chain; an
    // existing block wins even if its days item is empty.
    doc.WriteString(task, chain ? blocks.ReadString(chain, Item(daysItem)) : defaultDays,
                    kWorkDays);
    // A chain has the fixed quantity 1 式, so its quantity in the earlier plans is 1 as well and
    // needs no lookup in the blocks.
    if (revision >= 1) {
        doc.WriteAttrString(task, QStringLiteral("1"), QStringLiteral("変更フラグ"));
        TXMLNode *q = doc.FindNode(task, {kQuantity});
        doc.WriteAttrString(q, QStringLiteral("1"), kTosy);
        if (revision >= 2)
            doc.WriteAttrString(q, QStringLiteral("1"), kZenk);
    }
    // Passing true for ChainTask keeps the stored standard days whatever the periods hold.
    ConvertTaskBlocks(blocks, chain, doc, true, QStringLiteral("式"), task, &b.missingEnd);
}

// The quantity of a task row formatted as the row shows it; Unit may become the converted one.
QString TaskQuantity(TTblTRW &trw, TXMLTag &blocks, QString &unit, uint8_t &kind, int32_t &digits)
{
    TXMLNode *calc = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blcalc")});
    // The planned quantity is used as soon as either of the two items has text; otherwise the
    // calculated quantity of the row is taken.
    const bool planned = !blocks.ReadString(calc, QStringLiteral("%inp_plannum")).isEmpty() ||
                         !blocks.ReadString(calc, QStringLiteral("%ren_plannum")).isEmpty();
    const Extended value = trw.GetFloat(planned ? trwKONKPLANNUM : trwKONKCALCNUM);
    TMarume marume;
    ClearMarume(marume);
    ReadTrMarume(nullptr, marume, trw.GetString(trwTREEMARUME));
    TTrCnvMarume conversion;
    ReadTrCnvMarume(conversion, trw.GetString(trwCONVERTTBL));
    // Kind and digits go back to the caller, which stores them as attributes beside the formatted
    // quantity.
    kind = marume.A.Kind;
    digits = marume.A.Digits;
    QString text;
    // With an active conversion the formatter receives the unit, kind and digits along with the
    // value; otherwise the value is only rounded by the row's own setting and the unit stays as it
    // was.
    if (conversion.Active)
        FormatTrCnvValue(conversion, unit, kind, text, 1, digits, value);
    else
        text = FloatToPlainStr(RoundValue(kind, digits, value));
    return text;
}

// One construction row of a unit-price sheet as a level-6 sub-item of the task.
void AddSubItem(TXMLTag &doc, TXMLNode *task, TTblTLW &rows, const QString &planYmd)
{
    TXMLTag calc;
    calc.SetTagText(rows.GetString(tlwTANSLISTSANSIKI));
    TXMLNode *root = calc.FindRoot();
    TXMLNode *e = doc.AddNode(task, {kTreeNode});
    doc.WriteString(e, rows.GetString(tlwTANSLISTNAME), kName);
    doc.WriteString(
        e,
        calc.ReadString(calc.FindNode(root, {QStringLiteral("%blcalc")}), QStringLiteral("%unt")),
        kUnit);
    doc.WriteString(e, FloatToPlainStr(rows.GetFloat(tlwTANSLISTNUM1)), kQuantity);
    doc.WriteInteger(e, 6, kLevel);
    doc.WriteString(e, rows.GetString(tlwTANSLISTKIKA), QStringLiteral("施工条件"));
    doc.WriteString(e, rows.GetString(tlwZAIRCODE), QStringLiteral("コード"));
    doc.WriteString(e, GetCodeTail(5, rows.GetString(tlwTANICODE)), QStringLiteral("枝番"));
    // A row without an application date of its own takes the plan date from the attribute record.
    doc.WriteString(e,
                    calc.ReadString(calc.FindNode(root, {QStringLiteral("%blst_data")}),
                                    QStringLiteral("%st_symd"), planYmd),
                    QStringLiteral("歩掛適用年月"));
    for (TXMLNode *j : Children(calc, root, QStringLiteral("%blst_jyoken"))) {
        TXMLNode *c = doc.AddNode(e, {QStringLiteral("J条件")});
        // The question number is padded to two digits, so 3 becomes "J03" and 12 becomes "J12".
        doc.WriteString(c,
                        QString::asprintf("J%.2d", calc.ReadInteger(j, QStringLiteral("%st_j"), 0)),
                        QStringLiteral("設問"));
        doc.WriteString(c, calc.ReadString(j, QStringLiteral("%st_a")), QStringLiteral("回答"));
    }
}

// The construction rows of the task's unit-price sheets, and their quantity base.
void AddSubItems(TXMLTag &doc, TXMLNode *task, qint32 treeNo, TDbTblTool &tool,
                 const QString &planYmd)
{
    // The sheet numbers are gathered first in a scope of their own, so the work with the sheet
    // table is over before the row table is taken from the pool.
    std::vector<qint32> sheets;
    {
        TPooledTable<TTblSLW> slw(tool, std::nullopt, true);
        slw->SelectIndex(1);
        // Both ends of the range are equal, which limits the loop to the sheets filed under this
        // one task number.
        slw->SetRange({0, treeNo}, {0, treeNo});
        for (slw->First(); !slw->Eof(); slw->Next()) {
            slw->ReadRecord();
            // Deleted sheets and sheets of any kind but the price breakdown contribute nothing to
            // the task.
            if (slw->GetInteger(slwDELCOUNT) == 0 &&
                SheetKindBase(SheetKindFromCode(slw->GetString(slwSUMLISTKUBN))) ==
                    skPriceBreakdown)
                sheets.push_back(slw->GetInteger(slwSUMLISTNO));
        }
    }
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    for (qint32 sheet : sheets) {
        rows->SetRange({sheet}, {sheet});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(tlwDELCOUNT) != 0)
                continue;
            // The root row supplies the quantity base and is not itself a sub-item. Of the other
            // rows only those at level 6 with code kind 2 become sub-items.
            if (IsTLWRootRow(*rows)) {
                TXMLTag calc;
                calc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
                const QString per =
                    calc.ReadString(calc.FindNode(calc.FindRoot(), {QStringLiteral("%blcalc")}),
                                    QStringLiteral("%per"));
                // An empty base leaves the 1 that AddDesignItem has already written.
                if (!per.isEmpty())
                    doc.WriteString(task, per, QStringLiteral("単位数量"));
            } else if (rows->GetSmallint(tlwTANSLISTLEVEL) == 6 &&
                       GetCodeKind(rows->GetString(tlwZAIRCODE)) == 2) {
                AddSubItem(doc, task, *rows, planYmd);
            }
        }
        // The range is lifted before the next sheet sets its own.
        rows->CancelRange();
    }
}

// Expects trw to stand on the row of node, since all texts and quantities are read from the
// current record; BuildDesignItems positions it just before the call.
void AddDesignItem(TBuild &b, const TTrObj &node, TTblTRW &trw)
{
    TXMLTag &doc = b.doc;
    const int revision = b.revision;
    TXMLNode *treeBlock = doc.FindNode(doc.FindRoot(), {kTreeBlock});
    TXMLNode *e = AddTreeNodeElement(b.levels, node.TrLvl, treeBlock, doc);
    doc.WriteAttrBool(e, trw.GetFlag(rfRevised) != 0, QStringLiteral("変更フラグ"));
    doc.WriteString(e, trw.GetString(trwMSYOCODE), QStringLiteral("体系コード"));
    doc.WriteString(e, trw.GetString(trwMSYONAME), kName);
    doc.WriteString(e, trw.GetString(trwMSYOKIKA), QStringLiteral("規格"));
    QString unit = trw.GetString(trwMSYOTANI);
    doc.WriteString(e, unit, kUnit);
    // For levels above the task this planned quantity is final. For a level 4 task it is replaced
    // further down by the quantity as the row shows it.
    doc.WriteString(e, FloatToPlainStr(trw.GetFloat(trwKONKPLANNUM)), kQuantity);
    doc.WriteInteger(e, 1, QStringLiteral("単位数量"));
    doc.WriteInteger(e, node.TrLvl, kLevel);
    doc.WriteInteger(e, node.TrNo, kNumber);
    // Only level 4 elements are tasks with histories, earlier quantities and sub-items; the other
    // levels are finished here.
    if (node.TrLvl != 4)
        return;
    TXMLTag blocks;
    blocks.SetTagText(trw.GetString(trwTREESANSIKI));
    uint8_t kind = 1;
    int32_t digits = 3;
    // This has to run before ConvertTaskBlocks because it may change unit, and the unit decides
    // whether a missing daily amount becomes 1.
    const QString quantity = TaskQuantity(trw, blocks, unit, kind, digits);
    TXMLNode *root = blocks.FindRoot();
    TXMLNode *q = doc.FindNode(e, {kQuantity});
    // The quantity of the first plan is the %val of its own block in the task row and is attached
    // from revision 1 on; the previous plan's follows from revision 2.
    if (revision >= 1)
        doc.WriteAttrString(
            q, blocks.ReadString(blocks.FindNode(root, {kBlSekoTosy}), QStringLiteral("%val")),
            kTosy);
    if (revision >= 2)
        doc.WriteAttrString(
            q, blocks.ReadString(blocks.FindNode(root, {kBlSekoZenk}), QStringLiteral("%val")),
            kZenk);
    ConvertTaskBlocks(blocks, root, doc, false, unit, e, &b.missingEnd);
    AddSubItems(doc, e, node.TrNo, b.tool, b.planYmd);
    // The unit and quantity written at the start are replaced together, so a converted quantity
    // does not stand beside the unconverted unit.
    doc.WriteString(e, unit, kUnit);
    doc.WriteString(e, quantity, kQuantity);
    doc.WriteAttrInteger(q, RoundKindToIndex(kind), QStringLiteral("区"));
    doc.WriteAttrInteger(q, digits, QStringLiteral("桁"));
}

// The node after Node's subtree in display order.
TDesignNode *AfterSubtree(const IWorkTree &tree, TDesignNode *node)
{
    // Climbs from the node through its parents until one of them has a next sibling. Null means
    // that the subtree was the last one in the tree, which ends the caller's loop.
    for (; node; node = tree.GetParent(node))
        if (TDesignNode *next = tree.GetNextSibling(node))
            return next;
    return nullptr;
}

void BuildDesignItems(TBuild &b, IWorkTree &tree, TTblTRW &trw)
{
    // The loop has no step expression because the body chooses the next node: past the whole
    // subtree for an excluded branch, otherwise the next node in tree order.
    for (TDesignNode *n = tree.GetFirstChild(nullptr); n;) {
        const TTrObj *node = tree.GetTrObj(n);
        // A level 1 branch is left out with everything below it when it is named 共通仮設 or when its
        // row has the category "02". The name is tested first, so the row is looked up only if the
        // name does not settle it.
        if (node && node->TrLvl == 1 &&
            (node->TrNam == u"共通仮設" || (FindRowByKey(trw, node->TrNo) &&
                                            trw.GetString(trwSYUKEITAIKUBN).trimmed() == u"02"))) {
            n = AfterSubtree(tree, n);
            continue;
        }
        // The lookup also moves trw to the node's row, which AddDesignItem then reads, so it must
        // stay last in the condition and directly before the call. A node that fails the test is
        // passed over alone; its children are still visited.
        if (node && node->TrLvl > 0 && node->TrISlt == 1 && FindRowByKey(trw, node->TrNo))
            AddDesignItem(b, *node, trw);
        n = NextInTree(tree, n);
    }
}

TXMLNode *ChainTask(TXMLTag &doc, const QString &name)
{
    return FindTaskNodes(doc, name, 4, nullptr);
}

// Stores one chain task in its block under data. If the document no longer has the task, the block
// is deleted, and the next load builds the chain again with the default days and no histories.
void StoreChain(TXMLTag &blocks, TXMLNode *data, TXMLTag &doc, const QString &name,
                const QString &blockName, const char *daysItem)
{
    TXMLNode *task = ChainTask(doc, name);
    if (!task) {
        blocks.DeleteNode(data, {blockName});
        return;
    }
    TXMLNode *chain = blocks.ForceNode(data, {blockName});
    // The working days are stored as a whole number, unlike the histories below, whose texts are
    // copied unchanged.
    blocks.WriteInteger(chain, StrToIntSafe(doc.ReadString(task, kWorkDays)), Item(daysItem));
    WriteTaskBlocks(blocks, chain, doc, task);
}

void StoreHeader(TXMLTag &doc, TMyTbl &atw, TXMLTag &blocks)
{
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    const auto header = [&](const char16_t *name) { return doc.ReadString(mirror, Text(name)); };
    // The field that receives the end date is chosen as in BuildHeader: KOJIKOKIEND2 only when the
    // record is revised and that field already has a value. A revised record with an empty second
    // date keeps using KOJIKOKIEND1.
    const bool revised = StrToIntSafe(FieldText(atw, "KOJIUPCOUNT")) != 0;
    SetField(atw, "KOJINAME", header(u"工事名"));
    SetField(atw, "KOJITISAKI", header(u"工事地名"));
    SetField(atw, "KOJIKOKIST", header(u"工期自"));
    SetField(atw,
             revised && !FieldText(atw, "KOJIKOKIEND2").isEmpty() ? "KOJIKOKIEND2" : "KOJIKOKIEND1",
             header(u"工期至"));
    SetField(atw, "KOJIKOKI", StrToIntSafe(header(u"日数")));

    TXMLNode *root = blocks.ForceRoot();
    // History entries and usage entries are removed and written anew from the document, so entries
    // deleted there disappear from the record too.
    for (TXMLNode *old : Children(blocks, root, kBlSeko))
        blocks.DeleteNode(old);
    blocks.DeleteNode(root, {kBlSekoUdn});
    for (TXMLNode *h : Children(doc, mirror, kHistory)) {
        TXMLNode *entry = blocks.AddNode(root, {kBlSeko});
        blocks.WriteString(entry, doc.ReadAttrString(h, kNumber), QString());
        blocks.WriteString(entry, doc.ReadString(h, QStringLiteral("開始日")),
                           QStringLiteral("%sta"));
        blocks.WriteString(entry, doc.ReadString(h, QStringLiteral("終了日")),
                           QStringLiteral("%end"));
        blocks.WriteString(entry, doc.ReadString(h, QStringLiteral("備考")),
                           QStringLiteral("%bik"));
        blocks.WriteInteger(entry, doc.ReadInteger(h, QStringLiteral("期間数"), 1),
                            QStringLiteral("%dmax"));
    }
    // BuildScheduleDocument reports a schedule as existing when this node is present, so the first
    // store is what turns a new schedule into an existing one.
    TXMLNode *data = blocks.ForceNode(root, {kBlSekoData});
    StoreChain(blocks, data, doc, kPreparation, QStringLiteral("%bljunbi"), "%jbd");
    StoreChain(blocks, data, doc, kCleanup, QStringLiteral("%blatoka"), "%atd");
    // Only the block with the current values is updated. The corresponding blocks of the first and
    // previous plan, which HeaderValue reads, are left alone.
    TXMLNode *atrb = blocks.ForceNode(data, {kAtrb});
    blocks.WriteString(atrb, header(u"工期自"), QStringLiteral("%jsymd"));
    blocks.WriteString(atrb, header(u"工期至"), QStringLiteral("%jeymd"));
    blocks.WriteString(atrb, header(u"日数"), QStringLiteral("%jdays"));
    blocks.WriteString(atrb, header(u"直接工事費"), QStringLiteral("%kgk"));
    blocks.WriteString(data, header(u"開始日"), QStringLiteral("%sta"));
    blocks.WriteString(data, header(u"雨休率"), QStringLiteral("%kdr"));
    // Both optional parts, the work class here and the period conditions below, are deleted from
    // the record when the document lacks them; otherwise old values would come back at the next
    // load.
    if (TXMLNode *kbn = doc.FindNode(mirror, {QStringLiteral("対象工事区分")})) {
        TXMLNode *target = blocks.ForceNode(data, {QStringLiteral("%blsekotkbn")});
        for (const auto &w : kWorkClass)
            blocks.WriteString(target, doc.ReadString(kbn, Text(w.element)), Item(w.item));
    } else {
        blocks.DeleteNode(data, {QStringLiteral("%blsekotkbn")});
    }
    if (TXMLNode *c = doc.FindNode(mirror, {QStringLiteral("工期設定条件")}))
        WriteConditions(blocks, data, doc, c);
    else
        blocks.DeleteNode(data, {QStringLiteral("%blsekoks")});
    TXMLNode *udn = blocks.ForceNode(root, {kBlSekoUdn});
    int position = 0;
    for (TXMLNode *u : Children(doc, doc.FindNode(doc.FindRoot(), {kUsageBlock}), kUsage)) {
        TCSVList line;
        line.WriteInteger(0, doc.ReadAttrInteger(u, kNumber, 0));
        int field = 1;
        for (const char16_t *name : {u"項目", u"規格", u"賃料", u"備考"})
            line.WriteString(field++, doc.ReadString(u, Text(name)));
        // The name is numbered by position while column 0 keeps the entry's own number: an entry
        // numbered 7 in third place becomes %udndata_0003 with 7 in its first column.
        blocks.WriteString(udn, line.GetCSVText(), QString::asprintf("%%udndata_%.4d", ++position));
    }
}

} // namespace

TScheduleLoad BuildScheduleDocument(TXMLTag &Doc, TDbTblTool &Tool, IWorkTree &Tree,
                                    const TScheduleDefaults &Defaults)
{
    Doc.NewDocument();
    TXMLNode *root = Doc.ForceRoot();
    // The three blocks must exist before any build step runs, because the steps fetch them with
    // FindNode and do not create them.
    for (const QString &block : {kMirrorBlock, kTreeBlock, kUsageBlock})
        Doc.ForceNode(root, {block});
    TDBVerList version;
    FindExportVersion(version, true);
    TXMLNode *file = Doc.AddString(Doc.FindNode(root, {kMirrorBlock}), QStringLiteral("ZQDB"),
                                   QStringLiteral("ファイル名"));
    // The file element is stamped with the version that FindExportVersion has put into the record.
    Doc.WriteAttrString(file, version.Version, QStringLiteral("形式"));

    TPooledTable<TTblATW> atw(Tool, std::nullopt, true);
    TXMLTag empty;
    const bool hasRecord = ReadAttributeRecord(*atw);
    TXMLTag *blocksPtr = hasRecord ? atw->GetXML(atwKojiSansiki) : nullptr;
    // Without an attribute record, or without block text in it, the build works on an empty tag,
    // so the steps below need no separate case for a new database.
    TXMLTag &blocks = blocksPtr ? *blocksPtr : empty;
    TXMLNode *blocksRoot = blocks.FindRoot();
    TScheduleLoad result;
    // Judged by the stored schedule data alone; an attribute record without that node still counts
    // as a new schedule.
    result.Existing = blocksRoot && blocks.FindNode(blocksRoot, {kBlSekoData});
    TBuild b(Doc, blocks, Tool);
    b.revision = hasRecord ? StrToIntSafe(FieldText(*atw, "KOJIUPCOUNT")) : 0;
    b.planYmd = hasRecord ? FieldText(*atw, "KOJIPLANYMD") : QString();
    // Without a record the header gets only the file element, while the chains and design items
    // are still built.
    if (hasRecord)
        BuildHeader(Doc, *atw, blocks, Defaults);
    BuildUsage(Doc, blocks);

    // Preparation, design items and clean-up are added in this order, which is their order in the
    // tree block.
    BuildChain(b, kPreparation, -1, QStringLiteral("%bljunbi"), "%jbd", Defaults.PrepDays);
    TPooledTable<TTblTRW> trw(Tool, std::nullopt, true);
    BuildDesignItems(b, Tree, *trw);
    BuildChain(b, kCleanup, -5, QStringLiteral("%blatoka"), "%atd", Defaults.CleanupDays);
    // Taken over only after the last step, since either chain or any task may have raised the
    // flag.
    result.MissingEnd = b.missingEnd;
    return result;
}

void StoreScheduleDocument(TXMLTag &Doc, TDbTblTool &Tool)
{
    {
        TPooledTable<TTblATW> atw(Tool, std::nullopt, true);
        if (ReadAttributeRecord(*atw)) {
            TXMLTag *blocks = atw->GetXML(atwKojiSansiki);
            TXMLTag fresh;
            // A record that has no blocks yet gets a fresh tag, which SetXML then stores in the
            // same way as an edited one.
            TXMLTag &target = blocks ? *blocks : fresh;
            // Edit has to come before StoreHeader, which sets fields of the record directly; Post
            // follows once the blocks are set as well.
            atw->Edit();
            StoreHeader(Doc, *atw, target);
            atw->SetXML(atwKojiSansiki, &target);
            atw->Post();
        }
    }
    TPooledTable<TTblTRW> trw(Tool, std::nullopt, true);
    for (TXMLNode *task : TaskElements(Doc)) {
        // An element without a matching row is skipped. The level 4 elements of the chains carry
        // the numbers -4 and -8, and their histories have already gone into the attribute record
        // through StoreHeader.
        if (!FindRowByKey(*trw, Doc.ReadInteger(task, kNumber, 0)))
            continue;
        TXMLTag blocks;
        // The row's present text is parsed first and only its task blocks are replaced, so the
        // other data in it, such as the calculation block that TaskQuantity reads, is carried
        // over.
        blocks.SetTagText(trw->GetString(trwTREESANSIKI));
        WriteTaskBlocks(blocks, blocks.ForceRoot(), Doc, task);
        trw->Edit();
        trw->SetString(trwTREESANSIKI, blocks.GetTagText());
        trw->Post();
    }
}

bool FindExportVersion(TDBVerList &Record, bool Init)
{
    // With Init the caller's record is overwritten by the starting version and empty texts before
    // the search; without it the search begins from what the caller has filled in.
    if (Init)
        Record = {0x201901, QString(), QString(), QString()};
    return TDbZQ::FindDBVersion(Record);
}

} // namespace zq
