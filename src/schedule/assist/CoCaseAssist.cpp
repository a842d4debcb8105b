/*
 * Proposes task links for a schedule by comparing it with past cases in a database. Load scores
 * the cases against the project and keeps the similar ones in Cases; Analyse then pairs their rows
 * with the schedule's tasks, collected in Entries. Apply replaces the schedule's links with those
 * of the best pairs, so Load has to run first. Matches hold plain pointers to cases, rows and
 * entries, and InUse points into Cases, so these lists must stay alive and unchanged between the
 * two calls.
 */
#include "schedule/assist/CoCaseAssist.h"

#include "schedule/assist/CoPlanAssist.h"
#include "schedule/db/LibMDB.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/model/TaskTree.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zq {

using namespace coedit;
using namespace sched;

// R is the reference and the distance d is weighed against R + d, so equal distances above and
// below score alike: R = 100 with V = 150 or V = 50 gives 1 - 50/150, or 66.7. A reference of 0
// scores 0, even against 0.
Extended SimilarityPercent(Extended R, Extended V)
{
    const Extended d = std::fabs(R - V);
    if (R + d == 0)
        return 0;
    return (1 - d / (R + d)) * 100;
}

// Adding 1 to both lets sequence numbers start at 0: 0 against 0 gives 100, and 0 against 1 gives
// 1 - 1/2, or 50.
Extended SimilarityPercentInt(qint32 A, qint32 B)
{
    return SimilarityPercent(Extended(A) + 1, Extended(B) + 1);
}

// A full score stands apart from every lower one: 100 against 99 gives 100, while 98 against 95
// gives 3.
Extended ScoreGap(Extended A, Extended B)
{
    const Extended d = std::fabs(A - B);
    return d > 0 && std::max(A, B) >= 100 ? 100 : d;
}

// Returns the first gap that is too wide, trying M, L, K, J and then the sequence, or 0 when all
// are close. Callers take 3 or less as equally good, so matches of different cases, at 100, are
// never grouped.
Extended CandidateGap(const TtRJItem &P, const TtRJItem &Q)
{
    if (P.Case != Q.Case)
        return 100;
    for (const auto score : {&TtRJItem::SimNameM, &TtRJItem::SimNameL, &TtRJItem::SimNameK,
                             &TtRJItem::SimNameJ, &TtRJItem::SimSeq})
        if (const Extended gap = ScoreGap(P.*score, Q.*score); gap > 3)
            return gap;
    if (P.Case && Q.Case)
        for (const auto score : {&TtCLItem::SimTisaki, &TtCLItem::SimMonth, &TtCLItem::SimAmount})
            if (const Extended gap = ScoreGap(P.Case->*score, Q.Case->*score); gap > 50)
                return gap;
    return 0;
}

int CaseLinkMatchCount(const TtCLItem &Case)
{
    return Case.LinkMatchCount;
}

// ---------------------------------------------------------------- count list

void TAstAIList::SetKeyItem(const QString &Key, QObject *Edit)
{
    // A key already listed has its Edit replaced, so setting it twice adds no second item.
    TAstAIItem *item = FindKey(Key);
    if (!item)
        item = AddItem(false);
    item->Key = Key;
    item->Edit = Edit;
}

void TAstAIList::SetBandItem(QObject *Edit, Extended Value)
{
    TAstAIItem *item = FindBy([&](const TAstAIItem &i) {
        return i.Value < Value ? -1 : i.Value > Value ? 1 : 0;
    });
    if (!item)
        item = AddItem(false);
    item->Value = Value;
    item->Edit = Edit;
}

TAstAIItem *TAstAIList::FindKey(const QString &Key)
{
    return FindBy([&](const TAstAIItem &i) {
        const int c = i.Key.compare(Key);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    });
}

// Without bands the value must be equal. With bands the amount is turned into units of 10000 and
// the last band not above it wins: 25,000,000 is 2500, which picks 2000 from 1000, 2000 and 3000.
// The items must ascend, as the loop stops at the first larger one. Null when the amount lies
// below the first band.
TAstAIItem *TAstAIList::FindValue(bool Banded, Extended Amount)
{
    if (!Banded)
        return FindBy([&](const TAstAIItem &i) {
            return i.Value < Amount ? -1 : i.Value > Amount ? 1 : 0;
        });
    const Extended units = RoundValue(kRoundHalfUp, 0, Amount / 10000);
    TAstAIItem *band = nullptr;
    for (int i = 0; i < Count() && GetItem(i)->Value <= units; ++i)
        band = GetItem(i);
    return band;
}

// ---------------------------------------------------------------- the case assist

namespace {

// Null when the task has no scheduled period in this mode; callers must test for it.
TDtObj *EarliestStart(const TCoScheduleMode &Mode, TSlObj &Task)
{
    TDtLinkList periods = ScheduledPeriods(Mode, Task);
    periods.SortByStart();
    return periods.Count() ? periods[0] : nullptr;
}

TDtObj *LatestEnd(const TCoScheduleMode &Mode, TSlObj &Task)
{
    TDtLinkList periods = ScheduledPeriods(Mode, Task);
    periods.SortByEndDesc();
    return periods.Count() ? periods[0] : nullptr;
}

int MonthOfYmd(const QString &ymd)
{
    return MonthOfDateText(FormatDateText(ymd, QStringLiteral("YYYY/MM/DD"), QString()));
}

// The names of the original columns where they are filled and differ.
void PreferOriginalNames(TtCDItem &r)
{
    // Swapping rather than copying keeps the replaced name in the original column, while Score
    // reads the plain columns only.
    const auto swap = [](QString &name, QString &original) {
        if (!original.trimmed().isEmpty() && original != name)
            std::swap(name, original);
    };
    swap(r.cMyNameJ, r.cMyOrgNameJ);
    swap(r.cMyNameK, r.cMyOrgNameK);
    swap(r.cMyNameL, r.cMyOrgNameL);
    swap(r.cMyNameM, r.cMyOrgNameM);
    swap(r.cLnkNameJ, r.cLnkOrgNameJ);
    swap(r.cLnkNameK, r.cLnkOrgNameK);
    swap(r.cLnkNameL, r.cLnkOrgNameL);
    swap(r.cLnkNameM, r.cLnkOrgNameM);
}

// A match of Entry with Row on its own names (or, with Link, its predecessor's); scored.
TtRJItem Score(TtCLItem &Case, TtCDItem &Row, TtTRItem &Entry, bool Link)
{
    TtRJItem m;
    m.Case = &Case;
    m.Row = &Row;
    m.Task = &Entry;
    m.SimNameJ = TextSimilarity(Entry.NameJ, Link ? Row.cLnkNameJ : Row.cMyNameJ);
    m.SimNameK = TextSimilarity(Entry.NameK, Link ? Row.cLnkNameK : Row.cMyNameK);
    m.SimNameL = TextSimilarity(Entry.NameL, Link ? Row.cLnkNameL : Row.cMyNameL);
    m.SimNameM = TextSimilarity(Entry.NameM, Link ? Row.cLnkNameM : Row.cMyNameM);
    m.SimSeq = SimilarityPercentInt(Entry.Seq, Link ? Row.dLnkSeq : Row.dMySeq);
    return m;
}

// J is not tested here and only counts later, in CandidateGap. The sequence limit lets a link at 0
// match 0 or 1 (50) but not 2 (33.3).
bool Matches(const TtRJItem &m)
{
    return m.SimNameK >= 80 && m.SimNameL >= 80 && m.SimNameM >= 80 && m.SimSeq >= 40;
}

// The pointers still belong to List, which must outlive the result.
std::vector<TtRJItem *> Sorted(TtRJList &List)
{
    std::vector<TtRJItem *> items;
    for (int i = 0; i < List.Count(); ++i)
        items.push_back(List[i]);
    SortMatches(items);
    return items;
}

bool Holds(const std::vector<TSlObj *> &list, const TSlObj *task)
{
    return std::find(list.begin(), list.end(), task) != list.end();
}

} // namespace

// Rebuilds InUse from the Eligible flags. Call it again after changing a flag, otherwise InUse
// still shows the earlier choice.
int TCoCaseAssist::FilterCases(bool Sort)
{
    if (Sort)
        Cases.SortBySimilarity();
    InUse.clear();
    for (int i = 0; i < Cases.Count(); ++i)
        if (Cases[i]->Eligible)
            InUse.push_back(Cases[i]);
    return int(InUse.size());
}

// Clears the earlier result, scores every case in the database and analyses those kept. The last
// FilterCases is needed because Analyse withdraws Eligible from weak cases without rebuilding
// InUse.
void TCoCaseAssist::Load(TCoEditCore &Core, const QString &File, const QString &Connect,
                         bool RestrictToBureau, const TProgress &Progress)
{
    TXMLTag &doc = Core.Doc;
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    const auto text = [&](TXMLNode *node, const QString &name) {
        return doc.ReadString(node, name).trimmed();
    };
    const QString jigo = text(mirror, QStringLiteral("事業区分"));
    const QString koji = text(mirror, QStringLiteral("工事区分"));
    const QString bureau =
        text(doc.FindNode(mirror, {QStringLiteral("整備局")}), QStringLiteral("コード"));
    const QString category =
        text(doc.FindNode(mirror, {QStringLiteral("対象工事区分")}), QStringLiteral("名称"));
    const QString place = text(mirror, QStringLiteral("工事地名"));
    const Extended cost = StrToFloatSafe(text(mirror, QStringLiteral("直接工事費")));
    const int month = MonthOfYmd(text(mirror, QStringLiteral("工期自")));

    Cases.Clear();
    InUse.clear();
    Entries.Clear();
    TDbMDB mdb;
    mdb.OpenEngine();
    TMdbDb db;
    mdb.OpenDatabase(File, Connect, db);
    {
        TMdbRs rs;
        mdb.OpenRecordset(*db,
                          QStringLiteral("select * from %1 order by cSYMD desc").arg(kTCaseList),
                          dbOpenSnapshot, rs);
        std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            auto item = std::make_unique<TtCLItem>();
            TtCLList::ReadRow(*fields, *item, false);
            item->SimJigo = TextSimilarity(jigo, item->cJigoKubn);
            item->SimKoji = TextSimilarity(koji, item->cKojiKubn);
            item->SimTAb = TextSimilarity(category, item->cTAbKubn);
            item->SimTisaki = TextSimilarity(place, item->cTisaki);
            item->SimAmount = SimilarityPercent(cost, item->dKojiKingaku);
            item->SimMonth = SimilarityPercent(month, MonthOfYmd(item->cSYMD));
            // Only these three scores and, on request, the bureau decide whether a case is kept.
            // Place, amount and month are scored but reject nothing.
            if ((item->cSbkCd == bureau || !RestrictToBureau) && item->SimJigo >= 90 &&
                item->SimKoji >= 80 && item->SimTAb >= 80)
                *Cases.AddNew(true) = std::move(*item);
        }
        mdb.CloseRecordset(rs, fields);
    }
    Analyse(Core, mdb, *db, Progress);
    db.reset();
    FilterCases(true);
}

// Reads the rows of the cases in use, lists the schedule's tasks as entries, then scores each
// entry against each row. It appends to Entries, so it relies on Load having emptied them.
void TCoCaseAssist::Analyse(TCoEditCore &Core, TDbMDB &Mdb, TMdbDatabase &Db,
                            const TProgress &Progress)
{
    const auto bar = [&](size_t at, size_t count) {
        if (Progress.Bar && count)
            Progress.Bar(int(at * 100 / count));
    };
    const auto step = [&] {
        if (Progress.Step)
            Progress.Step();
    };
    FilterCases(false);
    for (size_t c = 0; c < InUse.size(); ++c) {
        bar(c, InUse.size());
        TtCLItem &item = *InUse[c];
        item.Rows->Clear();
        TMdbRs rs;
        Mdb.OpenRecordset(Db,
                          QStringLiteral("select * from %1 where (dNo = ?) and (dMySeq = 0) "
                                         "order by dSeq")
                              .arg(kTCaseData),
                          dbOpenSnapshot, rs, {item.dNo});
        std::unique_ptr<TDbFld> fields = Mdb.GetFields(*rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            TtCDItem *row = item.Rows->AddNew(true);
            TtCDList::ReadRow(*fields, *row);
            PreferOriginalNames(*row);
        }
        Mdb.CloseRecordset(rs, fields);
    }
    step();

    std::vector<TXMLNode *> prep, cleanup;
    FindTaskNodes(Core.Doc, kPreparation, 4, &prep);
    FindTaskNodes(Core.Doc, kCleanup, 4, &cleanup);
    m_preparation.clear();
    m_cleanup.clear();
    // The search yields XML nodes, so the tasks are found again by comparing their Element
    // pointers.
    for (int i = 0; i < Core.Tasks.Count(); ++i) {
        TSlObj *task = Core.Tasks[i];
        if (std::find(prep.begin(), prep.end(), task->Element) != prep.end())
            m_preparation.push_back(task);
        if (std::find(cleanup.begin(), cleanup.end(), task->Element) != cleanup.end())
            m_cleanup.push_back(task);
    }
    std::map<std::array<QString, 4>, int> groups;
    const int rows = Core.ItemTree ? Core.ItemTree->GetRowCount() : 0;
    for (int row = kFirstBodyRow; row <= rows; ++row) {
        TSlObj *task = Core.TaskOfRow(row);
        // Cleanup tasks get no entry: Apply links them at the end to whatever has no successor.
        if (!TSlList::IsTask(task) || task->Node->TrLvl != 4 || Holds(m_cleanup, task))
            continue;
        const TtTRItem path = TaskPathOf(Core, *task);
        // Counts the tasks with the same four names, so three alike get Seq 0, 1 and 2 in row
        // order.
        int &seen = groups[{path.NameJ, path.NameK, path.NameL, path.NameM}];
        TtTRItem *entry = Entries.AddNew(true);
        entry->NameJ = path.NameJ;
        entry->NameK = path.NameK;
        entry->NameL = path.NameL;
        entry->NameM = path.NameM;
        entry->Seq = seen++;
        entry->Tasks = {task};
    }
    step();

    for (int e = 0; e < Entries.Count(); ++e) {
        bar(size_t(e), size_t(Entries.Count()));
        TtTRItem &entry = *Entries[e];
        for (TtCLItem *item : InUse)
            for (int r = 0; r < item->Rows->Count(); ++r) {
                TtCDItem &row = *(*item->Rows)[r];
                // An own match says that the entry is the row's task and is kept with the entry. A
                // link match says that it is the row's predecessor and is kept with the row. Apply
                // joins the two through the row.
                if (const TtRJItem own = Score(*item, row, entry, false); Matches(own)) {
                    entry.Matches->Add(std::make_unique<TtRJItem>(own));
                    // The flag counts a row once for its case, however many entries match it.
                    if (!row.MatchedOwn) {
                        row.MatchedOwn = true;
                        ++item->MatchCount;
                    }
                }
                if (const TtRJItem link = Score(*item, row, entry, true); Matches(link)) {
                    row.Matches->Add(std::make_unique<TtRJItem>(link));
                    if (!row.MatchedLink) {
                        row.MatchedLink = true;
                        ++item->LinkMatchCount;
                    }
                }
            }
    }
    step();
    Cases.SortBySimilarity();
    // The matches of a dropped case stay in the entries; Apply skips them by reading Eligible
    // again.
    for (TtCLItem *item : InUse)
        if (CaseMatchPercent(*item) < 50)
            item->Eligible = false;
}

// Makes each task of From follow each task of To. A dPKbm of 0 ties the link to the predecessor's
// earliest starting period, any other value to its latest ending one. Pairs where either side has
// no scheduled period are skipped.
void TCoCaseAssist::LinkTasks(TCoEditCore &Core, const TtTRItem &From, const TtTRItem &To,
                              const TtCDItem &Row)
{
    for (TSlObj *a : From.Tasks)
        for (TSlObj *b : To.Tasks) {
            if (a == b)
                continue;
            TDtObj *target =
                Row.dPKbm == 0 ? EarliestStart(Core.Mode, *b) : LatestEnd(Core.Mode, *b);
            TDtObj *linked = target ? EarliestStart(Core.Mode, *a) : nullptr;
            if (!linked)
                continue;
            const bool known = linked->Links.FindLink(b->TaskNo, target->Number);
            // A known link is only rewritten when the row asks for more: with equal points, 5 days
            // stay against a row's 3 but become 8 against 8.
            if (known && linked->LinkPoint >= Row.dPKbm && linked->LinkDay >= Row.dPDay)
                continue;
            if (!known)
                linked->Links.AddLink(b->TaskNo, target->Number);
            linked->Priority = Row.dPTop != 0 ? 1 : 0;
            linked->LinkPoint = Row.dPKbm;
            linked->LinkDay = Row.dPDay;
        }
}

// Rebuilds all links in three passes: periods within a task, links taken from the cases, then
// cleanup after the open ends. Existing links of the current kind of period are discarded first.
void TCoCaseAssist::Apply(TCoEditCore &Core, const TProgress &Progress)
{
    const auto step = [&] {
        if (Progress.Step)
            Progress.Step();
    };
    const TCoScheduleMode &mode = Core.Mode;
    for (int i = 0; i < Core.Tasks.Count(); ++i) {
        TTlObj &set = TaskKindData(mode, *Core.Tasks[i]);
        for (int k = 0; set.Periods && k < set.Periods->Count(); ++k) {
            set.Periods->GetItem(k)->Links.Clear();
            set.Periods->GetItem(k)->Successors.Clear();
        }
    }
    for (int i = 0; i < Core.Tasks.Count(); ++i) {
        TSlObj &task = *Core.Tasks[i];
        TDtLinkList active = ScheduledPeriods(mode, task);
        // Preparation tasks keep their start; the others go back to day 1 and are then placed by
        // their links.
        if (active.Count() && !Holds(m_preparation, &task)) {
            active[0]->Start = QStringLiteral("1");
            active[0]->LinkStart = 1;
        }
        if (active.Count() < 2)
            continue;
        active.SortByStart();
        for (int k = 1; k < active.Count(); ++k) {
            TDtObj &p = *active[k];
            const TDtObj &before = *active[k - 1];
            p.Links.AddLink(task.TaskNo, before.Number);
            p.Priority = 0;
            p.LinkPoint = 1;
            // Keeps the pause between two periods of a task: an end at 10 and a start at 14 give 4
            // days. Overlapping periods give the minimum of 1.
            p.LinkDay = p.End.trimmed().isEmpty()
                            ? 1
                            : std::max(1, StrToIntSafe(p.Start) - StrToIntSafe(before.End));
        }
    }
    step();

    for (int e = 0; e < Entries.Count(); ++e) {
        if (Progress.Bar)
            Progress.Bar(e * 100 / Entries.Count());
        TtTRItem &entry = *Entries[e];
        const TtRJItem *chosen = nullptr;
        std::vector<const TtRJItem *> accepted;
        for (const TtRJItem *m : Sorted(*entry.Matches)) {
            if (!m->Case->Eligible)
                continue;
            if (!chosen) {
                // A match whose row has no known predecessor in this schedule cannot yield a link,
                // so it may not become the chosen one. Later matches join only when they are close
                // to the chosen one, which also means from the same case.
                if (m->Row->Matches->Count() == 0)
                    continue;
                chosen = m;
                accepted.push_back(m);
            } else if (CandidateGap(*chosen, *m) <= 3) {
                accepted.push_back(m);
            }
        }
        for (const TtRJItem *own : accepted) {
            const std::vector<TtRJItem *> links = Sorted(*own->Row->Matches);
            // The best predecessor is linked together with those about as good. A row without any
            // skips the loop, so front is not called on an empty list.
            for (const TtRJItem *link : links)
                if (link == links.front() || CandidateGap(*links.front(), *link) <= 3)
                    LinkTasks(Core, entry, *link->Task, *own->Row);
        }
    }
    step();
    // LinkTasks writes only Links, and Successors were cleared above, so the search for open ends
    // below depends on this sync. The recalculation comes first too, because LatestEnd reads the
    // dates.
    SyncLinks(mode, Core.Tasks, nullptr);
    Core.RecalcSchedule(0);

    for (int e = 0; e < Entries.Count(); ++e)
        for (TSlObj *a : Entries[e]->Tasks) {
            if (Holds(m_cleanup, a))
                continue;
            TDtObj *last = LatestEnd(mode, *a);
            if (!last || last->Successors.Count() > 0)
                continue;
            // A task that nothing follows is put before every cleanup task, with the earliest
            // cleanup period linked to its last one.
            for (TSlObj *z : m_cleanup) {
                TDtObj *first = EarliestStart(mode, *z);
                if (!first || first->Links.FindLink(a->TaskNo, last->Number))
                    continue;
                first->Links.AddLink(a->TaskNo, last->Number);
                first->Priority = 0;
                first->LinkPoint = 1;
                first->LinkDay = 1;
            }
        }
    // The cleanup links were added after the first sync, so both steps are repeated.
    SyncLinks(mode, Core.Tasks, nullptr);
    Core.RecalcSchedule(0);
    step();
}

} // namespace zq
