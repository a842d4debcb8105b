/*
 * Carries a schedule's dependency network to and from a plan database. Saving runs BuildPlanRows,
 * which turns the scheduled periods of the level-4 tasks into rows that name tasks by path instead
 * of number, then RegisterPlan, which gives these rows their plan number and sequence. Loading
 * runs ReadPlanList to choose a plan, ReadPlanRows to fetch its rows and ApplyPlan to replace the
 * schedule's links. The path names are what ties a stored plan to another schedule, so saving and
 * applying must build them alike through TaskPathOf. TOpenDb keeps a database open just for the
 * length of one call.
 */
#include "schedule/assist/CoPlanAssist.h"

#include "schedule/db/LibMDB.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/CoLibData.h"

#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <map>
#include <unordered_map>

namespace zq {

using namespace coedit;
using namespace sched;

namespace {

using TPath = std::array<QString, 4>;

// Index 0 to 3 holds levels 1 to 4. As an array of texts the path can be a map key; two tasks
// share a key only when all four texts are equal, case and spaces included.
TPath PathNames(const TtTRItem &p)
{
    return {p.NameJ, p.NameK, p.NameL, p.NameM};
}

// The level-4 task rows of the item tree in row order.
std::vector<TSlObj *> LevelFourRows(const TCoEditCore &Core)
{
    std::vector<TSlObj *> rows;
    const int count = Core.ItemTree ? Core.ItemTree->GetRowCount() : 0;
    for (int row = kFirstBodyRow; row <= count; ++row)
        if (TSlObj *task = Core.TaskOfRow(row); TSlList::IsTask(task) && task->Node->TrLvl == 4)
            rows.push_back(task);
    return rows;
}

// Empty texts are stored as no value: a blank category still finds its plan.
const QString kPlanKindFilter =
    QStringLiteral("(coalesce(cJigoKubn, '') = ?) and (coalesce(cKojiKubn, '') = ?) and "
                   "(coalesce(cTAbKubn, '') = ?)");

// Declare it before the recordsets and field objects of its database: locals are destroyed in
// reverse order, so those go while the database is still open.
struct TOpenDb
{
    explicit TOpenDb(const QString &file)
    {
        mdb.OpenEngine();
        mdb.OpenDatabase(file, QString(), db);
    }
    ~TOpenDb()
    {
        // Releases the database while its engine still runs; left to the member's own destructor,
        // it would go only after CloseEngine.
        db.reset();
        mdb.CloseEngine();
    }
    TDbMDB mdb;
    TMdbDb db;
};

} // namespace

TDtLinkList ScheduledPeriods(const TCoScheduleMode &Mode, TSlObj &Task)
{
    TDtLinkList periods;
    TTlObj &set = TaskKindData(Mode, Task);
    // A start of spaces alone counts as unscheduled. The end is not looked at here, whereas
    // BuildPlanRows asks for both. The list holds pointers to the task's own periods, so changes
    // made through it change the schedule.
    for (int i = 0; set.Periods && i < set.Periods->ItemCount(); ++i)
        if (TDtObj *p = set.Periods->GetItem(i); !p->Start.trimmed().isEmpty())
            periods.Add(p);
    return periods;
}

TtTRItem TaskPathOf(const TCoEditCore &Core, const TSlObj &Task)
{
    TtTRItem path;
    QString *names[4] = {&path.NameJ, &path.NameK, &path.NameL, &path.NameM};
    const TCoNode *node = Core.NodeOf(Task);
    int level = node && node->Rec ? node->Rec->TrLvl : 0;
    // Climbs from the task to level 1, counting down one level per parent instead of reading each
    // ancestor's level. A level-3 task fills NameL, NameK and NameJ and leaves NameM empty; for a
    // level-5 task its own name is passed over and its parent's goes to NameM.
    for (; node && node->Rec && level >= 1; node = node->Parent, --level)
        if (level <= 4)
            *names[level - 1] = node->Rec->TrNam;
    return path;
}

void BuildPlanRows(TCoEditCore &Core, TtPDList &Rows)
{
    // Pass 1: the ordinal of every task row among the rows of the same path.
    std::map<TPath, int> seen;
    std::unordered_map<const TSlObj *, int> ordinal;
    const int count = Core.ItemTree ? Core.ItemTree->GetRowCount() : 0;
    std::vector<TSlObj *> fourth;
    for (int row = kFirstBodyRow; row <= count; ++row) {
        TSlObj *task = Core.TaskOfRow(row);
        if (!TSlList::IsTask(task))
            continue;
        // Ordinals count from 0: three rows with the same path get 0, 1 and 2. Tasks of every
        // level take part, as a link may point at a task that is not on level 4. Pass 2 needs the
        // complete table, because a predecessor can stand below its successor.
        const auto [it, added] = seen.try_emplace(PathNames(TaskPathOf(Core, *task)), 0);
        if (!added)
            ++it->second;
        ordinal[task] = it->second;
        if (task->Node->TrLvl == 4)
            fourth.push_back(task);
    }
    const auto ordinalOf = [&](const TSlObj *t) {
        const auto it = ordinal.find(t);
        return it == ordinal.end() ? 0 : it->second;
    };

    // Pass 2: the rows.
    const int periods = std::max(1, SchedulePeriodCount());
    for (TSlObj *task : fourth) {
        const TtTRItem own = TaskPathOf(Core, *task);
        TTlObj &set = TaskKindData(Core.Mode, *task);
        for (int n = 1; n <= periods && set.Periods; ++n) {
            TDtObj *period = set.Periods->FindPeriod(n, false);
            if (!period || period->Start.trimmed().isEmpty() || period->End.trimmed().isEmpty())
                continue;
            // Each row starts with the path and ordinal of the task itself; the link fields keep
            // their defaults unless the loop below fills them.
            const auto newRow = [&] {
                TtPDItem *r = Rows.AddNew(true);
                r->cMyNameJ = own.NameJ;
                r->cMyNameK = own.NameK;
                r->cMyNameL = own.NameL;
                r->cMyNameM = own.NameM;
                r->dMySeq = ordinalOf(task);
                return r;
            };
            // Without predecessors dPDay holds the start itself, cut to a whole number (12.5
            // becomes 12), while in link rows it holds the link's day value. The predecessor names
            // stay empty, by which ApplyPlan recognises and skips such a row.
            if (period->Links.Count() == 0) {
                newRow()->dPDay = int(StrToFloatSafe(period->Start));
                continue;
            }
            for (int i = 0; i < period->Links.Count(); ++i) {
                const TPaItem &link = *period->Links[i];
                TSlObj *target = nullptr;
                TDtObj *targetPeriod = nullptr;
                // A link whose target no longer exists leaves no row. A period with only such
                // links is therefore missing from the plan altogether; it does not fall back to
                // the start-day row above.
                if (!Core.Tasks.FindPeriod(Core.Mode, link.TaskNo, link.PeriodNo, target,
                                           targetPeriod))
                    continue;
                const TtTRItem other = TaskPathOf(Core, *target);
                TtPDItem *r = newRow();
                r->dMyDtNo = period->Number;
                r->cLnkNameJ = other.NameJ;
                r->cLnkNameK = other.NameK;
                r->cLnkNameL = other.NameL;
                r->cLnkNameM = other.NameM;
                r->dLnkSeq = ordinalOf(target);
                r->dLnkDtNo = link.PeriodNo;
                r->dPTop = period->Priority ? 1 : 0;
                r->dPKbm = period->LinkPoint;
                r->dPDay = period->LinkDay;
            }
        }
    }
}

bool RegisterPlan(const QString &File, TtPLItem &Header, TtPDList &Rows,
                  const std::function<bool(const QString &name)> &ConfirmOverwrite)
{
    TOpenDb open(File);
    TDbMDB &mdb = open.mdb;
    TMdbDatabase &db = *open.db;
    {
        TMdbRs rs;
        // The values are bound by position, so their order must follow the question marks: start,
        // end, the three categories of kPlanKindFilter, name. A plan that differs in one of the
        // six is another plan.
        mdb.OpenRecordset(db,
                          QStringLiteral("select * from %1 where (coalesce(cSYMD, '') = ?) and "
                                         "(coalesce(cEYMD, '') = ?) and %2 and "
                                         "(coalesce(cName, '') = ?) order by cSYMD desc")
                              .arg(kTPlanList, kPlanKindFilter),
                          dbOpenDynaset, rs,
                          {Header.cSYMD, Header.cEYMD, Header.cJigoKubn, Header.cKojiKubn,
                           Header.cTAbKubn, Header.cName});
        std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
        const bool exists = !rs->Eof();
        if (exists) {
            // Without a callback an existing plan is left alone, just as if the user had declined.
            // This has to come before Edit and before the rows are deleted, so that a refusal
            // leaves the database unchanged.
            if (!ConfirmOverwrite ||
                !ConfirmOverwrite(fields->GetString(QStringLiteral("cName"), QString())))
                return false;
            // The caller's Header takes over the number of the stored plan, which ties the new
            // rows to the header being replaced.
            Header.dNo = fields->GetInteger(QStringLiteral("dNo"), 0);
            rs->Edit();
        } else {
            Header.dNo = mdb.NewSeqNo(db, kTPlanList, QStringLiteral("dNo"));
            rs->AddNew();
        }
        TtPLList::WriteRow(*fields, Header, !exists);
        rs->Update();
        mdb.CloseRecordset(rs, fields);
    }
    // The old rows go as a whole, since the new network may have fewer of them. Under a new number
    // this also removes rows left behind without a header.
    db.Execute(QStringLiteral("delete from %1 where dNo = ?").arg(kTPlanData), {Header.dNo});
    TMdbRs rs;
    mdb.OpenRecordset(db, QStringLiteral("select * from %1 where (dNo = ?)").arg(kTPlanData),
                      dbOpenDynaset, rs, {Header.dNo});
    std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
    for (int i = 0; i < Rows.Count(); ++i) {
        TtPDItem &row = *Rows[i];
        row.dNo = Header.dNo;
        row.dSeq = i + 1;
        rs->AddNew();
        TtPDList::WriteRow(*fields, row, true);
        rs->Update();
    }
    mdb.CloseRecordset(rs, fields);
    return true;
}

void ReadPlanList(const QString &File, TXMLTag &Doc, TtPLList &Plans)
{
    TXMLNode *mirror = Doc.FindNode(Doc.FindRoot(), {kMirrorBlock});
    const QString jigo = Doc.ReadString(mirror, QStringLiteral("事業区分")).trimmed();
    const QString koji = Doc.ReadString(mirror, QStringLiteral("工事区分")).trimmed();
    const QString category = Doc.ReadString(Doc.FindNode(mirror, {QStringLiteral("対象工事区分")}),
                                            QStringLiteral("名称"))
                                 .trimmed();
    TOpenDb open(File);
    TMdbRs rs;
    open.mdb.OpenRecordset(*open.db,
                           QStringLiteral("select * from %1 where %2 order by cSYMD desc")
                               .arg(kTPlanList, kPlanKindFilter),
                           dbOpenSnapshot, rs, {jigo, koji, category});
    std::unique_ptr<TDbFld> fields = open.mdb.GetFields(*rs);
    // Emptied only once the query has succeeded, so the caller keeps its old list if opening the
    // database throws.
    Plans.Clear();
    for (; !rs->Eof(); rs->MoveNext()) {
        TtPLItem *plan = Plans.AddNew(true);
        TtPLList::ReadRow(*fields, *plan, false);
        plan->Live = true;
    }
    open.mdb.CloseRecordset(rs, fields);
}

void DeletePlans(const QString &File, const std::vector<TtPLItem *> &Plans)
{
    TOpenDb open(File);
    for (auto it = Plans.rbegin(); it != Plans.rend(); ++it) {
        // Rows before header: if the second delete fails, the plan is still listed and can be
        // deleted again. Live is cleared only after both have run.
        for (const QString &table : {kTPlanData, kTPlanList})
            open.db->Execute(QStringLiteral("delete from %1 where (dNo = ?)").arg(table),
                             {(*it)->dNo});
        (*it)->Live = false;
    }
}

void ReadPlanRows(const QString &File, qint32 PlanNo, TtPDList &Rows)
{
    TOpenDb open(File);
    TMdbRs rs;
    open.mdb.OpenRecordset(*open.db,
                           QStringLiteral("select * from %1 where (dNo = ?)").arg(kTPlanData),
                           dbOpenSnapshot, rs, {PlanNo});
    std::unique_ptr<TDbFld> fields = open.mdb.GetFields(*rs);
    Rows.Clear();
    for (; !rs->Eof(); rs->MoveNext())
        TtPDList::ReadRow(*fields, *Rows.AddNew(true));
    open.mdb.CloseRecordset(rs, fields);
}

void ApplyPlan(TCoEditCore &Core, const TtPDList &Rows, const std::function<void()> &Step)
{
    // Calling an empty std::function throws, so an omitted callback is filtered out here. A
    // complete run reports three steps.
    const auto step = [&] {
        if (Step)
            Step();
    };
    // Rows are indexed twice: p1 by the full path, p2 with level 1 blanked, for schedules whose
    // top-level name differs from the plan's. The maps point into Rows, which must stay unchanged
    // meanwhile.
    std::map<TPath, std::vector<const TtPDItem *>> p1, p2;
    for (int i = 0; i < Rows.Count(); ++i) {
        const TtPDItem &r = *Rows[i];
        p1[{r.cMyNameJ, r.cMyNameK, r.cMyNameL, r.cMyNameM}].push_back(&r);
        p2[{QString(), r.cMyNameK, r.cMyNameL, r.cMyNameM}].push_back(&r);
    }
    step();

    // All periods are cleared, unscheduled ones included, and in both directions, so that no
    // successor entry outlives its link.
    for (int i = 0; i < Core.Tasks.Count(); ++i) {
        TTlObj &set = TaskKindData(Core.Mode, *Core.Tasks[i]);
        for (int k = 0; set.Periods && k < set.Periods->Count(); ++k) {
            TDtObj &p = *set.Periods->GetItem(k);
            p.Links.Clear();
            p.Successors.Clear();
        }
    }
    for (int i = 0; i < Core.Tasks.Count(); ++i) {
        TSlObj &task = *Core.Tasks[i];
        const TDtLinkList active = ScheduledPeriods(Core.Mode, task);
        for (int k = 0; k < active.Count(); ++k) {
            TDtObj &p = *active[k];
            // Each scheduled period follows the scheduled one before it. With periods 1, 2 and 4
            // scheduled, 2 links to 1 and 4 links to 2; the first gets no link here and is the one
            // the plan's links are attached to below.
            if (k > 0)
                p.Links.AddLink(task.TaskNo, active[k - 1]->Number);
            p.Priority = 0;
            p.LinkPoint = 1;
            p.LinkDay = 1;
        }
    }

    std::map<TPath, std::vector<TSlObj *>> c1, c3;
    for (TSlObj *task : LevelFourRows(Core)) {
        const TPath path = PathNames(TaskPathOf(Core, *task));
        c1[path].push_back(task);
        c3[{QString(), path[1], path[2], path[3]}].push_back(task);
    }
    step();

    for (const auto &[key, own] : c1) {
        auto plan = p1.find(key);
        if (plan == p1.end())
            plan = p2.find({QString(), key[1], key[2], key[3]});
        if (plan == p2.end())
            continue;
        for (const TtPDItem *r : plan->second) {
            auto target = c1.find({r->cLnkNameJ, r->cLnkNameK, r->cLnkNameL, r->cLnkNameM});
            if (target == c1.end())
                target = c3.find({QString(), r->cLnkNameK, r->cLnkNameL, r->cLnkNameM});
            if (target == c3.end() || (r->cLnkNameK.isEmpty() && r->cLnkNameL.isEmpty() &&
                                       r->cLnkNameM.isEmpty() && r->cLnkNameJ.isEmpty()))
                continue;
            // The stored ordinals and period numbers play no part: each task of the path is paired
            // with each task of the predecessor path. Two tasks and three predecessors can give
            // six links.
            for (TSlObj *a : own)
                for (TSlObj *b : target->second) {
                    // Equal paths, or paths equal in levels 2 to 4, can lead back to the task
                    // itself, which must not become its own predecessor.
                    if (a == b)
                        continue;
                    const TDtLinkList before = ScheduledPeriods(Core.Mode, *b);
                    const TDtLinkList after = ScheduledPeriods(Core.Mode, *a);
                    if (before.Count() == 0 || after.Count() == 0)
                        continue;
                    // A nonzero dPKbm picks the predecessor's last scheduled period, 0 its first:
                    // with periods 1, 2 and 4 that is 4 or 1.
                    TDtObj &targetPeriod = *before[r->dPKbm != 0 ? before.Count() - 1 : 0];
                    TDtObj &linked = *after[0];
                    const bool known = linked.Links.FindLink(b->TaskNo, targetPeriod.Number);
                    // LinkPoint and LinkDay belong to the period, not to the single link. For a
                    // link already made, a row counts only if it raises one of them: with point 1
                    // and day 3 set, a row with 1 and 2 is skipped, one with 1 and 5 replaces
                    // them.
                    if (known && linked.LinkPoint >= r->dPKbm && linked.LinkDay >= r->dPDay)
                        continue;
                    if (!known)
                        linked.Links.AddLink(b->TaskNo, targetPeriod.Number);
                    linked.Priority = r->dPTop != 0 ? 1 : 0;
                    linked.LinkPoint = r->dPKbm;
                    linked.LinkDay = r->dPDay;
                }
        }
    }
    step();
}

bool PrepareAssistDatabase(const QString &Template, const QString &Assist)
{
    // An existing assist database is returned untouched, whether or not the template is there,
    // because it holds the registered plans.
    if (QFileInfo::exists(Assist))
        return true;
    if (!QFileInfo::exists(Template))
        return false;
    if (!QFile::copy(Template, Assist))
        throw EZQError(QStringLiteral("工程表アシストデータベース(%1)を作成できません。")
                           .arg(QFileInfo(Assist).fileName()));
    TDbMDB mdb;
    mdb.OpenEngine();
    {
        TMdbDb db;
        mdb.OpenDatabase(Assist, QString(), db);
        for (const QString &table : {kTPlanList, kTPlanData})
            db->Execute(QStringLiteral("delete from %1").arg(table));
    }
    // The inner block has released the database by now, so the compaction does not meet a handle
    // of this function. Compacting follows the deletes to give back the space of the template's
    // plans.
    mdb.Compact(Assist, QString());
    mdb.CloseEngine();
    return true;
}

} // namespace zq
