/*
 * Turns a schedule mode into the value set to edit and the one to compare with, and moves those
 * sets and the history list between the schedule document and memory. Reading starts with
 * LoadPeriodCount, because the program-wide period count it sets limits which periods
 * ReadTaskValueSets accepts. For each kind, the matching element is located first and then read
 * into the task's set of that kind. Storing goes the other way for the 今回 set and finishes by
 * rewriting the history list, so the period count saved there matches the periods written.
 */
#include "schedule/model/CoLibData.h"

#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

namespace zq {

using namespace sched;

namespace {

// Attribute names: V carries the standard value beside an entered one, X set to "1" marks a start
// that is linked, and N holds the period's RainSet text.
const QString kV = QStringLiteral("V");
const QString kX = QStringLiteral("X");
const QString kN = QStringLiteral("N");
const QString kRain = QStringLiteral("雨休");
const QString kHoliday = QStringLiteral("休日");
const QString kRestriction = QStringLiteral("制限制約");
const QString kLink = QStringLiteral("接続");
const QString kSuccessor = QStringLiteral("接続子");
const QString kAllSettings = QStringLiteral("全設定");
const QString kSubItemDays = QStringLiteral("施工日数");

// The kind elements of selectors 1-4 and the quantity attributes of kinds 1-4.
const QString kKindElement[] = {QString(), QStringLiteral("工程当初"), QStringLiteral("工程前回"),
                                QStringLiteral("工程実施"), QStringLiteral("工程実績")};
// Indexed by TValueKind. Entry 0 is blank because the 今回 quantity is the element's own text, not
// an attribute.
const QString kKindAttr[] = {QString(), QStringLiteral("当初"), QStringLiteral("前回"),
                             QStringLiteral("実施"), QStringLiteral("実績")};

// A number text in plain form; an empty text stays empty.
QString PlainNumber(const QString &text)
{
    return text.isEmpty() ? text : FloatToPlainStr(StrToFloatSafe(text));
}

// The unit of the attached tree node wins over the document's, so the element is consulted just
// for tasks without a node.
QString TaskUnit(TXMLTag &doc, TXMLNode *taskElement, const TSlObj &task)
{
    return task.Node ? task.Node->TrTani : doc.ReadString(taskElement, kUnit);
}

int TaskLevel(TXMLTag &doc, TXMLNode *taskElement, const TSlObj &task)
{
    return task.Node ? task.Node->TrLvl : doc.ReadInteger(taskElement, kLevel, 0);
}

// The next sibling is looked up from e after f has run, so f must not delete the element it is
// given. A null node simply gives no calls.
template <class F> void ForEachChild(TXMLTag &doc, TXMLNode *node, const QString &name, F &&f)
{
    for (TXMLNode *e = node ? doc.GetNode(node, {name}) : nullptr; e; e = doc.NextNode(e))
        f(e);
}

// The sub-items decide the standard days only when each has the task's unit and a daily quantity.
quint8 SubItemFlag(TXMLTag &doc, TXMLNode *taskElement, const QString &unit)
{
    // Without sub-items the result is 1, the same as for a mismatch; 0 needs at least one sub-item
    // and all of them matching.
    bool any = false;
    bool mismatch = false;
    ForEachChild(doc, taskElement, kTreeNode, [&](TXMLNode *sub) {
        any = true;
        if (!SameUnit(doc.ReadString(sub, kUnit), unit) ||
            doc.ReadString(sub, QStringLiteral("日当り施工量")).isEmpty())
            mismatch = true;
    });
    return !any || mismatch ? 1 : 0;
}

// Sums 施工日数 over the direct sub-items and rounds once at the end, so rounding differences do not
// build up from item to item.
QString SubItemDays(TXMLTag &doc, TXMLNode *taskElement)
{
    Extended sum = 0;
    ForEachChild(doc, taskElement, kTreeNode,
                 [&](TXMLNode *sub) { sum += StrToFloatSafe(doc.ReadString(sub, kSubItemDays)); });
    return FloatToPlainStr(RoundValue(1, 2, sum));
}

// Each link is an element whose text is "task,period": "12,2" becomes a link to period 2 of task
// 12. WriteLinks produces the same form.
void ReadLinks(TXMLTag &doc, TXMLNode *periodElement, const QString &name, TPaList &links)
{
    ForEachChild(doc, periodElement, name, [&](TXMLNode *e) {
        TCSVList line;
        line.SetCSVText(doc.ReadString(e, QString()));
        links.AddLink(line.ReadInteger(0, 0), line.ReadInteger(1, 0));
    });
}

template <class List>
void ReadEntries(TXMLTag &doc, TXMLNode *periodElement, const QString &name, List &list)
{
    ForEachChild(doc, periodElement, name, [&](TXMLNode *e) {
        TCSVList line;
        line.SetCSVText(doc.ReadString(e, QString()));
        list.AddRecord(line);
    });
}

void ReadPeriod(TXMLTag &doc, TXMLNode *e, int kind, TDtObj &p, bool preparation)
{
    const bool actual = kind == vkJissi || kind == vkJisseki;
    TXMLNode *start = doc.FindNode(e, {kStart});
    p.Start = doc.ReadString(e, kStart);
    // The effective start begins as the entered one. WritePeriod does not save it, so it has to be
    // derived again after each load.
    p.EffStart = p.Start;
    p.StdStart = doc.ReadAttrString(start, kV);
    p.Days = doc.ReadString(e, kDays);
    p.StdDays = doc.ReadAttrString(doc.FindNode(e, {kDays}), kV);
    p.Added = doc.ReadString(e, QStringLiteral("加算"));
    p.Crews = doc.ReadString(e, kCrews);
    p.StdCrews = doc.ReadAttrString(doc.FindNode(e, {kCrews}), kV);
    p.Critical = doc.ReadString(e, QStringLiteral("クリ"));
    p.DayCorrection = doc.ReadString(e, QStringLiteral("日補"));
    // The actual kinds, 実施 and 実績, carry no rain days per period, so Rain and RainSet keep what p
    // already held.
    if (!actual) {
        p.Rain = doc.ReadString(e, kRain);
        p.RainSet = doc.ReadAttrString(doc.FindNode(e, {kRain}), kN);
    }
    p.Other = doc.ReadString(e, QStringLiteral("他"));
    p.End = doc.ReadString(e, QStringLiteral("終了"));
    p.Priority = doc.ReadAttrBool(e, QStringLiteral("優先"), false) ? 1 : 0;
    p.LinkPoint = doc.ReadInteger(e, QStringLiteral("接続点"), 1);
    p.LinkDay = doc.ReadInteger(e, QStringLiteral("接続日"), 1);
    ReadLinks(doc, e, kLink, p.Links);
    ReadLinks(doc, e, kSuccessor, p.Successors);
    // A missing element means the period follows the schedule. WritePeriod relies on this default
    // and writes 全設定 just for periods with their own entries.
    p.AllSettings = doc.ReadBool(e, kAllSettings, true) ? 1 : 0;
    if (!p.AllSettings) {
        ReadEntries(doc, e, kRestriction, p.Restdays);
        ReadEntries(doc, e, kHoliday, p.Holidays);
    }
    // For a linked start, "*" replaces the standard start read from V above, so this has to come
    // after that read. The preparation work is exempt.
    if (!preparation && doc.ReadAttrString(start, kX) == u"1") {
        p.LinkStart = 1;
        p.StdStart = QStringLiteral("*");
    }
}

TXMLNode *WriteWithV(TXMLTag &doc, TXMLNode *e, const QString &name, const QString &text,
                     const QString &v)
{
    TXMLNode *child = doc.WriteString(e, text, name);
    doc.WriteAttrStringOrDelete(child, v, kV);
    return child;
}

void WriteLinks(TXMLTag &doc, TXMLNode *e, const QString &name, const TPaList &links)
{
    for (int i = 0; i < links.Count(); ++i)
        doc.AddString(e, QStringLiteral("%1,%2").arg(links[i]->TaskNo).arg(links[i]->PeriodNo),
                      name);
}

// Expects a newly added, empty element: links and entries are added one element at a time, and
// nothing old is removed here.
void WritePeriod(TXMLTag &doc, TXMLNode *e, const TDtObj &p)
{
    doc.WriteAttrInteger(e, p.Number, kNumber);
    if (p.Priority)
        doc.WriteAttrString(e, QStringLiteral("1"), QStringLiteral("優先"));
    TXMLNode *start = WriteWithV(doc, e, kStart, p.Start, p.StdStart);
    doc.WriteAttrStringOrDelete(start, p.LinkStart ? QStringLiteral("1") : QString(), kX);
    WriteWithV(doc, e, kDays, p.Days, p.StdDays);
    doc.WriteStringOrDelete(e, p.Added, QStringLiteral("加算"));
    WriteWithV(doc, e, kCrews, p.Crews, p.StdCrews);
    doc.WriteStringOrDelete(e, p.Critical, QStringLiteral("クリ"));
    doc.WriteString(e, p.DayCorrection, QStringLiteral("日補"));
    doc.WriteAttrString(doc.WriteString(e, p.Rain, kRain), p.RainSet, kN);
    doc.WriteStringOrDelete(e, p.Other, QStringLiteral("他"));
    doc.WriteStringOrDelete(e, p.End, QStringLiteral("終了"));
    doc.WriteInteger(e, p.LinkPoint, QStringLiteral("接続点"));
    doc.WriteInteger(e, p.LinkDay, QStringLiteral("接続日"));
    WriteLinks(doc, e, kLink, p.Links);
    WriteLinks(doc, e, kSuccessor, p.Successors);
    // The early return leaves out 全設定 and the entries, which ReadPeriod takes as following the
    // schedule.
    if (p.AllSettings)
        return;
    doc.WriteString(e, QStringLiteral("0"), kAllSettings);
    for (int i = 0; i < p.Restdays.Count(); ++i)
        doc.AddString(e, p.Restdays[i]->TextRecord(), kRestriction);
    for (int i = 0; i < p.Holidays.Count(); ++i)
        doc.AddString(e, p.Holidays[i]->TextRecord(), kHoliday);
}

// Target and source must be different lists, since the loop runs up to source.Count() and each
// pass lengthens the target.
template <class List> void AppendEntries(List &target, const List &source)
{
    for (int i = 0; i < source.Count(); ++i) {
        auto *entry = target.AddNew(true);
        // The assignment below overwrites the whole entry, so the Id that AddNew gave it is kept
        // aside and put back. Otherwise the copy would carry the source entry's Id.
        const int id = entry->Id;
        *entry = *source[i];
        entry->Id = id;
    }
}

// Links are rebuilt from their task and period numbers, and entries go through AppendEntries so
// that they keep Ids of the target's own list.
void CopyPeriod(TDtObj &t, const TDtObj &s)
{
    CopyPeriodValues(t, s);
    for (int i = 0; i < s.Links.Count(); ++i)
        t.Links.AddLink(s.Links[i]->TaskNo, s.Links[i]->PeriodNo);
    for (int i = 0; i < s.Successors.Count(); ++i)
        t.Successors.AddLink(s.Successors[i]->TaskNo, s.Successors[i]->PeriodNo);
    AppendEntries(t.Restdays, s.Restdays);
    AppendEntries(t.Holidays, s.Holidays);
}

} // namespace

// ---------------------------------------------------------------- modes and kinds

bool SameUnit(const QString &A, const QString &B)
{
    // Folding both sides makes full-width "ＫＧ" equal to "kg".
    const auto fold = [](const QString &t) { return LCMapStr(t, kMapHalfWidth | kMapLowerCase); };
    return fold(A) == fold(B);
}

// The mode is narrowed to eight bits. A value of 7 or more fits none of the three mode tests and
// is edited as 今回.
TCoScheduleMode MakeScheduleMode(int Revision, int Mode)
{
    return {Revision, quint8(Mode)};
}

bool IsPlanMode(const TCoScheduleMode &Mode)
{
    return Mode.Mode <= 2;
}

bool IsImplementationMode(const TCoScheduleMode &Mode)
{
    return Mode.Mode == 3;
}

bool IsActualMode(const TCoScheduleMode &Mode)
{
    return Mode.Mode >= 4 && Mode.Mode <= 6;
}

QString ValueKindCaption(int Kind)
{
    static const char16_t *const captions[] = {u"今回", u"当初", u"前回", u"実施", u"実績"};
    // The mask also makes the number non-negative, so checking the upper bound is enough: 0x81
    // gives 1, 当初, and -1 gives 127, an empty caption.
    const int k = Kind & 0x7F;
    return k <= 4 ? QString::fromUtf16(captions[k]) : QString();
}

// Modes 0, 2, 3 and 5 depend on the revision: from revision 1 on they compare with 当初, before that
// with 今回. ReadCompareValue makes the same choice for attributes, so the two must be changed
// together.
int CompareKindOf(const TCoScheduleMode &Mode)
{
    switch (Mode.Mode) {
    case 1:
        return vkZenkai;
    case 4:
        return vkKonkai;
    case 6:
        return vkJissi;
    default:
        return Mode.Revision >= 1 ? vkTousho : vkKonkai;
    }
}

QString CompareCaption(const TCoScheduleMode &Mode)
{
    // Mode 4 compares with 今回 without saying so; 今回 against itself says nothing either.
    if (Mode.Mode == 4 || CompareKindOf(Mode) == vkKonkai)
        return QString();
    return ValueKindCaption(CompareKindOf(Mode));
}

// Independent of the revision, unlike the compared kind: mode 5 at revision 2 edits 実績 and
// compares with 当初.
int EditKindOf(const TCoScheduleMode &Mode)
{
    if (IsImplementationMode(Mode))
        return vkJissi;
    return IsActualMode(Mode) ? vkJisseki : vkKonkai;
}

// Sets is indexed by the vs constants, not by kind numbers, so a kind has to be translated here.
// The reference points into Task, and changes made through it change the task.
TTlObj &ValueSetOfKind(int Kind, TSlObj &Task)
{
    switch (Kind) {
    case vkTousho:
        return Task.Sets[vsTousho];
    case vkZenkai:
        return Task.Sets[vsZenkai];
    case vkJissi:
        return Task.Sets[vsJissi];
    case vkJisseki:
        return Task.Sets[vsJisseki];
    default:
        return Task.Sets[vsKonkai];
    }
}

TTlObj &CompareKindData(const TCoScheduleMode &Mode, TSlObj &Task)
{
    return ValueSetOfKind(CompareKindOf(Mode), Task);
}

TTlObj &TaskKindData(const TCoScheduleMode &Mode, TSlObj &Task)
{
    return ValueSetOfKind(EditKindOf(Mode), Task);
}

int ClosureWeatherDays(TTlObj &Set, bool ClearZero)
{
    if (ClearZero) {
        for (QString *text : {&Set.SiteClosure, &Set.Weather})
            if (FloatIsZero(StrToFloatSafe(*text)))
                text->clear();
    }
    // The two values are added before the fraction is cut: 1.5 and 1.5 give 3, not 2.
    return int(StrToFloatSafe(Set.SiteClosure) + StrToFloatSafe(Set.Weather));
}

QString PeriodRainDays(const TTlObj &Set, const TDtObj &Period)
{
    return StrToIntSafe(Set.SiteClosure) + StrToIntSafe(Set.Weather) > 0 ? Period.RainSet
                                                                         : Period.Rain;
}

QString CompareDisplayText(const TCoScheduleMode &Mode, bool NodeChanged, const QString &Compared,
                           const QString &Current)
{
    // The texts are compared as they stand, so "1.0" and "1" count as different. An empty compared
    // text against "5" shows "-".
    if ((IsPlanMode(Mode) && !NodeChanged) || Compared == Current)
        return QString();
    return Compared.isEmpty() ? QStringLiteral("-") : Compared;
}

// A null task gives null even with Create, and Create changes the document, so pure reading passes
// false.
TXMLNode *FindKindNode(int Selector, TXMLTag &Doc, TXMLNode *Task, int History, bool Create)
{
    if (!Task)
        return nullptr;
    if (Selector >= 1 && Selector <= 4) {
        const QStringList path{kKindElement[Selector]};
        TXMLNode *e = Doc.FindNode(Task, path);
        return e || !Create ? e : Doc.AddNode(Task, path);
    }
    TXMLNode *found = nullptr;
    ForEachChild(Doc, Task, kHistory, [&](TXMLNode *e) {
        // The first element with the number wins. One without 番号 reads as 0 and therefore matches
        // history 0.
        if (!found && Doc.ReadAttrInteger(e, kNumber, 0) == History)
            found = e;
    });
    if (found || !Create)
        return found;
    found = Doc.AddNode(Task, {kHistory});
    // The number has to be stored at once, or a later search for this history would miss the
    // element and add another.
    Doc.WriteAttrInteger(found, History, kNumber);
    return found;
}

TXMLNode *FindEditKindNode(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Task, int History,
                           bool Create)
{
    // Uses the same split as EditKindOf. History matters just for selector 0, as 工程実施 and 工程実績 are
    // not numbered.
    const int selector = IsImplementationMode(Mode) ? 3 : IsActualMode(Mode) ? 4 : 0;
    return FindKindNode(selector, Doc, Task, History, Create);
}

Extended ReadCompareValue(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Element)
{
    if (Mode.Mode == 1)
        return Doc.ReadAttrFloat(Element, kKindAttr[vkZenkai], 0);
    // The element's own text is the 今回 value. Mode 6 is excluded from the revision test because it
    // compares with 実施 at any revision: mode 2 reads the text at revision 0 and the 当初 attribute
    // at revision 1.
    if (Mode.Mode == 4 || (Mode.Mode != 6 && Mode.Revision <= 0))
        return Doc.ReadFloat(Element, QString(), 0);
    if (Mode.Mode == 6)
        return Doc.ReadAttrFloat(Element, kKindAttr[vkJissi], 0);
    return Doc.ReadAttrFloat(Element, kKindAttr[vkTousho], 0);
}

// Mode 3 reads the 実績 attribute here too, although the kind it edits is 実施.
Extended ReadActualValue(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Element)
{
    if (Mode.Mode >= 3 && Mode.Mode <= 6)
        return Doc.ReadAttrFloat(Element, kKindAttr[vkJisseki], 0);
    return Doc.ReadFloat(Element, QString(), 0);
}

void CopyValueSet(TTlObj &Target, const TTlObj &Source, TSlObj *Owner)
{
    // The target's list is set aside and put back below, so the list object itself survives the
    // copy. Periods whose numbers do not occur in Source stay in it.
    std::unique_ptr<TDspDtList> periods = std::move(Target.Periods);
    Target.Amount = Source.Amount;
    Target.Quantity = Source.Quantity;
    Target.DailyAmount = Source.DailyAmount;
    Target.StdDailyAmount = Source.StdDailyAmount;
    Target.SubItemFlag = Source.SubItemFlag;
    Target.StdDays = Source.StdDays;
    Target.SubItemDays = Source.SubItemDays;
    Target.RainTotal = Source.RainTotal;
    Target.RainByRate = Source.RainByRate;
    Target.SiteClosure = Source.SiteClosure;
    Target.Weather = Source.Weather;
    Target.DaysLeft = Source.DaysLeft;
    Target.RainRate = Source.RainRate;
    Target.Holiday = Source.Holiday;
    Target.Usage = Source.Usage;
    Target.Remarks = Source.Remarks;
    // Done before the test of Source.Periods, so the target has a list afterwards even when the
    // source has none.
    Target.Periods = periods ? std::move(periods) : std::make_unique<TDspDtList>(Owner);
    if (!Source.Periods)
        return;
    for (int i = 0; i < Source.Periods->ItemCount(); ++i) {
        const TDtObj &s = *Source.Periods->GetItem(i);
        CopyPeriod(*Target.Periods->FindPeriod(s.Number, true), s);
    }
}

// ---------------------------------------------------------------- history list

void ReadHistoryList(TXMLTag &Doc, TCoHisLst &List)
{
    List.Clear();
    // All six slots are made before any element is read, so the index equals the slot number and
    // List[n] below is valid for 0 to 5.
    for (int i = 0; i < 6; ++i)
        List[List.AddNew() - 1]->Number = i;
    TXMLNode *root = Doc.FindRoot();
    TXMLNode *mirror = root ? Doc.FindNode(root, {kMirrorBlock}) : nullptr;
    ForEachChild(Doc, mirror, kHistory, [&](TXMLNode *e) {
        // An element without a number reads as -1 and is skipped. If a number occurs twice, the
        // later element overwrites the earlier one.
        const int n = Doc.ReadAttrInteger(e, kNumber, -1);
        if (n < 0 || n > 5)
            return;
        TCoHisFld &h = *List[n];
        h.Present = 1;
        h.StartDate = Doc.ReadString(e, QStringLiteral("開始日"));
        h.EndDate = Doc.ReadString(e, QStringLiteral("終了日"));
        h.Remarks = Doc.ReadString(e, QStringLiteral("備考"));
        h.PeriodCount = Doc.ReadInteger(e, QStringLiteral("期間数"), 0);
    });
}

void WriteHistoryList(TXMLTag &Doc, const TCoHisLst &List)
{
    TXMLNode *mirror = Doc.ForceNode(Doc.ForceRoot(), {kMirrorBlock});
    // Old elements go first, since the loop deletes until none is left and would take new ones
    // too. Slots that are not present vanish from the document, so List must hold everything worth
    // keeping.
    while (TXMLNode *old = Doc.FindNode(mirror, {kHistory}))
        Doc.DeleteNode(old);
    for (int i = 0; i < List.Count(); ++i) {
        const TCoHisFld &h = *List[i];
        if (!h.Present)
            continue;
        TXMLNode *e = Doc.AddNode(mirror, {kHistory});
        Doc.WriteAttrInteger(e, h.Number, kNumber);
        Doc.WriteString(e, h.StartDate, QStringLiteral("開始日"));
        Doc.WriteString(e, h.EndDate, QStringLiteral("終了日"));
        Doc.WriteString(e, h.Remarks, QStringLiteral("備考"));
        Doc.WriteInteger(e, h.PeriodCount, QStringLiteral("期間数"));
    }
}

// ---------------------------------------------------------------- value sets

void ReadValueSet(TXMLTag &Doc, TXMLNode *TaskElement, TXMLNode *KindElement, int Kind, TTlObj &Set,
                  TSlObj &Task, bool Preparation)
{
    const QString unit = TaskUnit(Doc, TaskElement, Task);
    TXMLNode *quantity = Doc.FindNode(TaskElement, {kQuantity});
    QString q = Kind >= 1 && Kind <= 4 ? Doc.ReadAttrString(quantity, kKindAttr[Kind])
                                       : Doc.ReadString(quantity, QString());
    // For the unit 式 any quantity other than zero counts as one whole: "0.35" becomes "1", while
    // "0" and an empty text pass unchanged.
    if (unit == u"式" && !FloatIsZero(StrToFloatSafe(q)))
        q = QStringLiteral("1");
    Set.Quantity = PlainNumber(q);

    TXMLNode *k = KindElement;
    Set.Amount = Doc.ReadString(k, QStringLiteral("金額"));
    Set.DailyAmount = Doc.ReadString(k, kDailyAmount);
    Set.StdDailyAmount = Doc.ReadAttrString(Doc.FindNode(k, {kDailyAmount}), kV);
    // Tasks that are not normal get 0, the same value as sub-items that do decide the standard
    // days.
    Set.SubItemFlag = Task.NormalTask ? SubItemFlag(Doc, TaskElement, unit) : 0;
    Set.StdDays = Doc.ReadString(k, kStdDays);
    Set.SubItemDays = SubItemDays(Doc, TaskElement);

    const bool actual = Kind == vkJissi || Kind == vkJisseki;
    TXMLNode *rain = Doc.FindNode(k, {kRain});
    Set.RainTotal = Doc.ReadString(k, kRain);
    Set.RainByRate = Doc.ReadAttrString(rain, QStringLiteral("雨休率"));
    Set.SiteClosure = Doc.ReadAttrString(rain, QStringLiteral("閉所"));
    Set.Weather = Doc.ReadAttrString(rain, QStringLiteral("気象"));
    Set.DaysLeft = Doc.ReadString(k, QStringLiteral("設定残日数"));
    Set.RainRate =
        actual ? QString() : Doc.ReadString(k, QStringLiteral("雨休率"), QStringLiteral("0"));
    Set.Holiday = Doc.ReadString(k, kHoliday, QStringLiteral("1"));
    for (int i = 0; i < 3; ++i)
        Set.Usage[size_t(i)] = Doc.ReadString(k, QStringLiteral("供用%1").arg(i + 1));

    // An existing list is kept, and the periods in it are found by number and filled again.
    if (!Set.Periods)
        Set.Periods = std::make_unique<TDspDtList>(&Task);
    ForEachChild(Doc, k, kPeriod, [&](TXMLNode *e) {
        // A missing number reads as 0 and is dropped by the range test, as are numbers above the
        // period count. That count must therefore be set beforehand.
        const int n = Doc.ReadAttrInteger(e, kNumber, 0);
        if (n >= 1 && n <= SchedulePeriodCount())
            ReadPeriod(Doc, e, Kind, *Set.Periods->FindPeriod(n, true), Preparation);
    });
    Set.Remarks = LfToCrLf(Doc.ReadString(k, QStringLiteral("摘要")));
}

void WriteValueSet(TXMLTag &Doc, TXMLNode *TaskElement, TXMLNode *KindElement, const TTlObj &Set,
                   const TSlObj &Task)
{
    // The quantity is written as the element's text, where ReadValueSet looks for 今回. The
    // attributes of the other kinds are not touched, so this suits the 今回 set.
    Doc.WriteString(TaskElement, PlainNumber(Set.Quantity), kQuantity);
    // Level 4 is 細別. Tasks of other levels get nothing beyond the quantity above.
    if (TaskLevel(Doc, TaskElement, Task) != 4 || !KindElement)
        return;
    TXMLNode *k = KindElement;
    Doc.WriteString(k, PlainNumber(Set.Amount), QStringLiteral("金額"));
    Doc.WriteString(k, Set.DailyAmount, kDailyAmount);
    Doc.WriteString(k, PlainNumber(Set.StdDays), kStdDays);
    TXMLNode *rain = Doc.WriteString(k, Set.RainTotal, kRain);
    Doc.WriteAttrString(rain, Set.RainByRate, QStringLiteral("雨休率"));
    Doc.WriteAttrString(rain, Set.SiteClosure, QStringLiteral("閉所"));
    Doc.WriteAttrString(rain, Set.Weather, QStringLiteral("気象"));
    Doc.WriteString(k, PlainNumber(Set.DaysLeft), QStringLiteral("設定残日数"));
    Doc.WriteString(k, PlainNumber(Set.RainRate), QStringLiteral("雨休率"));
    Doc.WriteString(k, Set.Holiday, kHoliday);
    for (int i = 0; i < 3; ++i)
        Doc.WriteString(k, Set.Usage[size_t(i)], QStringLiteral("供用%1").arg(i + 1));
    Doc.WriteString(k, Set.Remarks, QStringLiteral("摘要"));

    // Removing all periods first gives WritePeriod empty elements and drops those beyond the
    // current count.
    while (TXMLNode *old = Doc.FindNode(k, {kPeriod}))
        Doc.DeleteNode(old);
    for (int n = 1; n <= SchedulePeriodCount(); ++n) {
        // A number without a period still gets an element, but no 番号. With a count of 3 and no
        // period 2, the second element stays empty and ReadValueSet skips it.
        TXMLNode *e = Doc.AddNode(k, {kPeriod});
        if (const TDtObj *p = Set.Periods ? Set.Periods->FindPeriod(n, false) : nullptr)
            WritePeriod(Doc, e, *p);
    }
}

// ---------------------------------------------------------------- tasks of the document

int LoadPeriodCount(TXMLTag &Doc, TCoHisLst &List, int History)
{
    ReadHistoryList(Doc, List);
    // A slot without data has a count of 0 and is raised to 1, so the schedule has at least one
    // period.
    const int count = History >= 0 && History <= 5 ? std::max(1, List[History]->PeriodCount) : 1;
    SetSchedulePeriodCount(count);
    return count;
}

void ReadTaskValueSets(TXMLTag &Doc, TSlObj &Task, int History, bool Preparation)
{
    TXMLNode *e = Task.Element;
    // The kind doubles as the selector of FindKindNode: 1 to 4 name the kind elements, and 0 falls
    // through to the numbered history. The enum values and kKindElement must stay in step.
    for (int kind : {vkKonkai, vkTousho, vkZenkai, vkJisseki, vkJissi})
        ReadValueSet(Doc, e, FindKindNode(kind, Doc, e, History, false), kind,
                     ValueSetOfKind(kind, Task), Task, Preparation);
}

void StoreTaskValueSets(TXMLTag &Doc, TSlList &Tasks, TCoHisLst &List, int History,
                        bool StoreCurrent, const QString &StartYmd, const QString &EndYmd)
{
    if (StoreCurrent) {
        for (int i = 0; i < Tasks.Count(); ++i) {
            TSlObj &task = *Tasks[i];
            if (!TSlList::IsTask(&task) || !task.Element)
                continue;
            WriteValueSet(Doc, task.Element, FindKindNode(0, Doc, task.Element, History, true),
                          task.Sets[vsKonkai], task);
        }
    }
    while (List.Count() < 6)
        List[List.AddNew() - 1]->Number = List.Count() - 1;
    TCoHisFld &current = *List[0];
    // WriteHistoryList skips slots that are not present, so entry 0 is marked for the duration of
    // the write and unmarked afterwards.
    current.Present = 1;
    current.StartDate = StartYmd;
    current.EndDate = EndYmd;
    current.Remarks.clear();
    current.PeriodCount = SchedulePeriodCount();
    // LoadPeriodCount takes the count from this entry on the next load, so it has to match the
    // number of periods just written.
    if (History >= 0 && History <= 5)
        List[History]->PeriodCount = SchedulePeriodCount();
    WriteHistoryList(Doc, List);
    current.Present = 0;
}

} // namespace zq
