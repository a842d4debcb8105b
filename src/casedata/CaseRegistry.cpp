/*
 * Holds the departments and their jobs in memory and merges them back into the case tables.
 * LoadCases fills the lists; the editing methods only change items, set their State and rebuild
 * two views without the deleted ones, m_displayed for the departments and JobIndex for the jobs of
 * each. Deleted items stay in the main lists until Save, which needs them to remove stored rows.
 * Save numbers new items, brings the tables in line with memory from departments down to breakdown
 * rows in one transaction, and then loads everything again.
 */
#include "casedata/CaseRegistry.h"

#include "database/DbTblTool.h"
#include "database/MyDb.h"

#include <array>
#include <functional>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString MissingItemsMessage()
{
    return U("事例データに登録するには以下の項目の設定が必要です。\r\n");
}

// Gives a table back on every path.
template <class T> class TCaseTable
{
public:
    explicit TCaseTable(TDbTblTool &tool)
        : m_tool(tool)
        , m_table(TakeCaseTable<T>(tool))
    {
        m_table->SelectIndex(0);
    }
    // Uses the tool, so the tool must be declared before this object and outlive it.
    ~TCaseTable() { m_tool.ReleaseTable(m_table); }
    T &operator*() { return *m_table; }
    T *operator->() { return m_table; }

private:
    TDbTblTool &m_tool;
    T *m_table;
};

// Rows of a key range: a stored row without a live item is deleted, one that differs from its
// item is rewritten; the items no row had are appended with the range's key values (and a
// number that Number gives them when they have none).
template <class Item, class List>
void MergeRange(TMyTbl &t, const QVariantList &range, const List &items,
                const std::function<Item *(TMyTbl &)> &findRow, void (*read)(TMyTbl &, Item &),
                void (*write)(TMyTbl &, const Item &, bool),
                const std::function<void(Item &)> &number = {})
{
    // Every item must come in with Done = 0. An empty range means the whole table, as for the
    // departments; otherwise all stored rows under the given leading key values are compared. With
    // stored rows 1, 2, 3 and items 1 (unchanged), 2 (deleted) and 4 (new), row 1 is left alone,
    // rows 2 and 3 are deleted and 4 is appended. So items must hold everything that belongs in
    // the range, not just the changes.
    t.SelectIndex(0);
    if (range.isEmpty())
        t.CancelRange();
    else
        t.SetRange(range, range);
    t.First();
    while (!t.Eof()) {
        Item *item = findRow(t);
        if (!item || item->State == jsDeleted) {
            // The loop counts on Delete leaving the cursor on the following row; a Next here would
            // skip one.
            t.Delete();
            continue;
        }
        item->Done = 1;
        Item stored;
        read(t, stored);
        // The columns themselves decide whether a row is rewritten. Of the states only jsDeleted
        // matters here, so a change made without setting jsChanged is still stored.
        if (!SameCaseColumns(stored, *item)) {
            t.Edit();
            write(t, *item, false);
            t.Post();
        }
        t.Next();
    }
    for (Item *item : items) {
        // Leaves out items that already met their row above, and those added and deleted again
        // before they were ever stored.
        if (item->Done || item->State == jsDeleted)
            continue;
        item->Done = 1;
        // The number is fetched before Append opens the new row, because for departments
        // NewIntegerKey works on this same table.
        if (number)
            number(*item);
        t.Append();
        write(t, *item, true);
        t.Post();
    }
}

// Path names and counters of levels 1 to 4.
struct TTrSeqNo
{
    std::array<QString, 4> Names;
    std::array<qint32, 4> Counts{};
    void Enter(int level, const QString &name)
    {
        // Level must be 1 to 4. A new name clears its own level and the ones below, then counts 1;
        // a repeated name counts on and keeps the counters below it. At level 2 the names B, B, C,
        // B give 1, 2, 1, 1.
        const size_t i = size_t(level - 1);
        if (Names[i] != name)
            for (size_t j = i; j < 4; ++j) {
                Names[j].clear();
                Counts[j] = 0;
            }
        Names[i] = name;
        ++Counts[i];
    }
};

} // namespace

TCaseRegistry::TCaseRegistry(TMyDb &db)
    : m_db(db)
{
}

void TCaseRegistry::LoadCases()
{
    TDbTblTool tool(&m_db);
    TCaseTable<TTblJBM> bm(tool);
    TCaseTable<TTblJGM> gm(tool);
    LoadJBMList(*bm, m_departments);
    RebuildDisplay();
    for (TJBMItem *d : m_departments) {
        LoadJGMList(*gm, d->Jobs, d->DBUMONNO);
        RebuildJobIndex(*d);
    }
    // Must come last, since RebuildDisplay above sets the flag.
    m_modified = false;
}

void TCaseRegistry::RebuildDisplay()
{
    // Picks the departments to show from the main list, so a deleted one disappears here while
    // Save can still find it.
    m_displayed.Clear();
    for (TJBMItem *d : m_departments)
        if (d->State != jsDeleted)
            m_displayed.Add(d);
    m_displayed.SortByDspNo();
    m_modified = true;
}

void TCaseRegistry::RebuildJobIndex(TJBMItem &department)
{
    // Deleted jobs are left out, so registering the same job again after a deletion makes a new
    // record and does not bring back the deleted one. Needed after any change to the jobs or their
    // identity columns.
    department.JobIndex.Clear();
    for (TJGMItem *j : department.Jobs)
        if (j->State != jsDeleted)
            department.JobIndex.Add(j);
    department.JobIndex.SortByIdentity();
}

void TCaseRegistry::Renumber()
{
    // Numbers follow the present positions, starting at 1. m_displayed must therefore already be
    // in the wanted order, for the old numbers are lost.
    for (int i = 0; i < m_displayed.Count(); ++i)
        m_displayed[i]->DDSPNO = i + 1;
    RebuildDisplay();
}

TJBMItem *TCaseRegistry::AddDepartment(int row)
{
    TJBMItem *d = m_departments.AddNew(true);
    d->State = jsAdded;
    std::vector<TJBMItem *> order(m_displayed.begin(), m_displayed.end());
    // A row outside the list is moved to its nearest end: with 3 departments shown, row 1 puts the
    // new one second and row 9 puts it last. Renumber then turns the positions into DDSPNO before
    // RebuildDisplay sorts by it, which keeps the new department in its place.
    order.insert(order.begin() + std::clamp(row, 0, int(order.size())), d);
    m_displayed.Clear();
    for (TJBMItem *x : order)
        m_displayed.Add(x);
    Renumber();
    return d;
}

void TCaseRegistry::DeleteDepartment(int row)
{
    if (row < 0 || row >= m_displayed.Count())
        return;
    m_displayed[row]->State = jsDeleted;
    // Takes the deleted department out of view first, so that Renumber closes the gap: of 1, 2, 3
    // without the second, the numbers become 1, 2.
    RebuildDisplay();
    Renumber();
}

void TCaseRegistry::RenameDepartment(int row, const QString &name)
{
    if (row < 0 || row >= m_displayed.Count())
        return;
    m_displayed[row]->VBUMONNAME = name;
    // A department not stored yet stays jsAdded. An empty name is accepted here and refused by
    // Save.
    m_displayed[row]->State = m_displayed[row]->State == jsAdded ? jsAdded : jsChanged;
    m_modified = true;
}

bool TCaseRegistry::MoveDepartment(int row, int delta)
{
    const int other = row + delta;
    if (row < 0 || row >= m_displayed.Count() || other < 0 || other >= m_displayed.Count())
        return false;
    // The swapped numbers take effect only through the sort in RebuildDisplay. Calling Renumber
    // first would number the old order again and undo the move.
    std::swap(m_displayed[row]->DDSPNO, m_displayed[other]->DDSPNO);
    RebuildDisplay();
    Renumber();
    return true;
}

// The jobs must belong to this department, since only its index is rebuilt. They are just marked;
// the stored rows go at the next Save.
void TCaseRegistry::DeleteJobs(TJBMItem &department, const std::vector<TJGMItem *> &jobs)
{
    for (TJGMItem *j : jobs)
        j->State = jsDeleted;
    RebuildJobIndex(department);
    m_modified = true;
}

std::optional<QString> TCaseRegistry::RegisterWorkAsJob(TJBMItem &department,
                                                        const TJAT_WorkItem &work,
                                                        const QString &fileName)
{
    // A scratch record that serves first as the search key for an existing job and then as the
    // source of the copy.
    TJGMItem job;
    job.DBUMONNO = department.DBUMONNO;
    job.VGYOUMUNAME = work.Name;
    job.VGYOUMUTISAKI = work.Site;
    job.VJIGYOKUBN = work.Business;
    job.VKOUJIKUBN = work.WorkClass;
    job.VKENNAME = work.Prefecture;
    job.VCHIKUNAME = work.District;
    job.VJIMUSYONAME = work.Office;
    job.CBUGAKYMD = work.ApplyDate;
    job.CKOKIS = work.PeriodFrom;
    job.CKOKIE = work.PeriodTo;
    job.DUPCOUNT = work.Revision;

    QString missing;
    const std::pair<const QString *, const char *> required[] = {
        {&job.VKENNAME, "都道府県名"},   {&job.VCHIKUNAME, "地区名"},
        {&job.VJIGYOKUBN, "事業区分名"}, {&job.VKOUJIKUBN, "工事区分名"},
        {&job.CBUGAKYMD, "適用年月日"},  {&job.CKOKIS, "工期(自)"},
        {&job.CKOKIE, "工期(至)"}};
    // All empty items are collected, so one message names them together, for example "地区名、工期(自)".
    // The return below comes before anything in the registry is touched.
    for (const auto &[value, label] : required)
        if (value->isEmpty())
            missing = JoinMissing(missing, U(label));
    if (!missing.isEmpty())
        return MissingItemsMessage() + QStringLiteral("[%1]\r\n").arg(fileName) + job.VGYOUMUNAME +
               QStringLiteral("\r\n[%1]").arg(missing);

    TJGMItem *target = department.JobIndex.FindByIdentity(job);
    if (target) {
        // The number, CNYMD and RefNo of the existing job are carried into the scratch record,
        // because CopyJobRecord would otherwise overwrite them with its blanks.
        job.DGYOUMUNO = target->DGYOUMUNO;
        job.CNYMD = target->CNYMD;
        job.RefNo = target->RefNo;
        CopyJobRecord(job, *target);
        if (target->State != jsAdded)
            target->State = jsChanged;
    } else {
        target = department.Jobs.AddNew(true);
        CopyJobRecord(job, *target);
        // Set after the copy, since CopyJobRecord brings the State of the source along.
        target->State = jsAdded;
    }
    target->Trees.Clear();

    TTrSeqNo path;
    for (const TJTR_WorkItem *e : work.Trees) {
        // Entries of levels 1 to 3 make no row of their own; they only set the names and counters
        // that the level 4 entries after them take over. work.Trees must therefore be in tree
        // order.
        if (e->Level >= 1 && e->Level <= 4)
            path.Enter(e->Level, e->Name);
        if (e->Level != 4)
            continue;
        TJTRItem *tree = target->Trees.AddNew(true);
        tree->State = jsAdded;
        // AddNew comes first, so the count is the item's own number, from 1. Sheets restart at 1
        // in each tree row and breakdown rows in each sheet: the second sheet of the third tree
        // row has DTREENO 3 and DSUMLISTNO 2. Being positions, the numbers come out the same when
        // an unchanged design is registered again, and its stored rows match.
        tree->DTREENO = target->Trees.Count();
        tree->CDSPNO = e->OrderKey;
        tree->VTRLV1NAME = path.Names[0];
        tree->DTRLV1SEQNO = path.Counts[0];
        tree->VTRLV2NAME = path.Names[1];
        tree->DTRLV2SEQNO = path.Counts[1];
        tree->VTRLV3NAME = path.Names[2];
        tree->DTRLV3SEQNO = path.Counts[2];
        tree->VTRLV4NAME = path.Names[3];
        tree->DTRLV4SEQNO = path.Counts[3];
        tree->VTRLV4KIKA = e->Spec;
        tree->VTRLV4TANI = e->Unit;
        tree->DZENKSURYO = e->PrevQty;
        tree->DKONKSURYO = e->Qty;
        tree->VSANSIKI = e->ConditionText;
        for (const TJSL_WorkItem *g : e->Sheets) {
            TJSLItem *sheet = tree->Sheets.AddNew(true);
            sheet->State = jsAdded;
            sheet->DSUMLISTNO = tree->Sheets.Count();
            sheet->DTANISURYO = g->UnitQty;
            // A fresh list per sheet, so that no parent is taken from the sheet before.
            TJTL_IdxList parents;
            for (const TJTL_WorkItem *r : g->Rows) {
                TJTLItem *row = sheet->Rows.AddNew(true);
                row->State = jsAdded;
                row->DTANSLISTNO = sheet->Rows.Count();
                row->DTREELEVEL = r->Level;
                row->DDSPNO = r->Order;
                row->DSEQNO = r->SeqNo;
                // Parents are worked out from the new row numbers and not copied from the work,
                // whose numbers differ. Rows 1, 2, 3 at levels 1, 2, 2 give rows 2 and 3 the
                // parent 1.
                row->DPARENTNO = parents.EnterRow(r->Level, row->DTANSLISTNO);
                row->DTANISURYO = r->UnitQty;
                row->CCODE = r->Code;
                row->VNAME = r->Name;
                row->VKIKA = r->Spec;
                row->VTANI = r->Unit;
                row->DZENKSURYO = r->PrevQty;
                row->DKONKSURYO = r->Qty;
                row->VSANSIKI = r->ConditionText;
            }
        }
    }
    RebuildJobIndex(department);
    m_modified = true;
    return std::nullopt;
}

void TCaseRegistry::Save()
{
    m_departments.Sort();
    // A deleted department is only taken out, so a row added and deleted again needs no name.
    for (TJBMItem *d : m_departments)
        if (d->State != jsDeleted && d->VBUMONNAME.isEmpty())
            throw EZQError(MissingItemsMessage() + QStringLiteral("[%1]").arg(U("部門名")));
    for (TJBMItem *d : m_departments) {
        // MergeRange appends every live item whose Done is still 0. The marks are cleared at all
        // levels because an earlier Save that ended in an exception may have left some set.
        d->Done = 0;
        d->Jobs.Sort();
        for (TJGMItem *j : d->Jobs) {
            j->Done = 0;
            j->Trees.Sort();
            for (TJTRItem *t : j->Trees) {
                t->Done = 0;
                for (TJSLItem *s : t->Sheets) {
                    s->Done = 0;
                    for (TJTLItem *r : s->Rows)
                        r->Done = 0;
                }
            }
        }
    }

    TDbTblTool tool(&m_db);
    TCaseTable<TTblJBM> bm(tool);
    TCaseTable<TTblJGM> gm(tool);
    TCaseTable<TTblJTR> tr(tool);
    TCaseTable<TTblJSL> sl(tool);
    TCaseTable<TTblJTL> tl(tool);
    // One transaction covers all five tables, so an exception at any level ends Save before
    // Commit. Declared after the tables, it is also finished before they are given back.
    TMyTransaction transaction(m_db);

    // Departments go first: a new one gets its number here, and its jobs take it over below.
    MergeRange<TJBMItem>(
        *bm, {}, m_departments, [&](TMyTbl &t) { return m_departments.Find(t.GetInteger(0)); },
        ReadJBMRecord, WriteJBMRecord,
        [&](TJBMItem &d) {
            if (d.DBUMONNO == 0)
                d.DBUMONNO = bm->NewIntegerKey(0);
        });

    for (TJBMItem *d : m_departments) {
        if (d->State == jsDeleted) {
            // Marking the jobs sends them through the deleting branch of the loop below, which
            // deals with the tables under the job table.
            for (TJGMItem *j : d->Jobs)
                j->State = jsDeleted;
            DeleteCaseRows(tool, *gm, d->DBUMONNO, 0);
        } else {
            MergeRange<TJGMItem>(
                *gm, {d->DBUMONNO}, d->Jobs,
                [&](TMyTbl &t) { return d->Jobs.Find(t.GetInteger(0), t.GetInteger(1)); },
                ReadJGMRecord, WriteJGMRecord,
                [&](TJGMItem &j) {
                    j.DBUMONNO = d->DBUMONNO;
                    // Jobs already numbered keep their number. MergeRange posts each new row
                    // before it numbers the next item, so NextJobNumber takes the previous one
                    // into account.
                    if (j.DGYOUMUNO == 0)
                        j.DGYOUMUNO = NextJobNumber(tool, d->DBUMONNO);
                });
        }
        for (TJGMItem *j : d->Jobs) {
            if (j->State == jsDeleted) {
                for (TMyTbl *t : std::initializer_list<TMyTbl *>{&*tr, &*sl, &*tl})
                    DeleteCaseRows(tool, *t, j->DBUMONNO, j->DGYOUMUNO);
                continue;
            }
            // With an empty list MergeRange would delete every stored row of the job, so a job
            // that holds no tree rows in memory is passed over and its stored ones stay.
            if (j->Trees.Count() == 0)
                continue;
            // Sheets and rows of all tree entries are gathered into two flat lists, because the
            // range below spans the whole job. Merging tree by tree would delete the rows of the
            // other trees.
            TJSLLink sheets;
            TJTLLink rows;
            for (TJTRItem *t : j->Trees) {
                // The keys are handed down only now, since a new job has had its number only since
                // the merge above.
                t->DBUMONNO = j->DBUMONNO;
                t->DGYOUMUNO = j->DGYOUMUNO;
                for (TJSLItem *s : t->Sheets) {
                    s->DBUMONNO = t->DBUMONNO;
                    s->DGYOUMUNO = t->DGYOUMUNO;
                    s->DTREENO = t->DTREENO;
                    sheets.Add(s);
                    for (TJTLItem *r : s->Rows) {
                        r->DBUMONNO = s->DBUMONNO;
                        r->DGYOUMUNO = s->DGYOUMUNO;
                        r->DTREENO = s->DTREENO;
                        r->DSUMLISTNO = s->DSUMLISTNO;
                        rows.Add(r);
                    }
                }
            }
            // Sorted after the key columns are filled in and before the merges look items up by
            // those keys.
            sheets.Sort();
            rows.Sort();
            const QVariantList range{j->DBUMONNO, j->DGYOUMUNO};
            MergeRange<TJTRItem>(
                *tr, range, j->Trees,
                [&](TMyTbl &t) {
                    return j->Trees.Find(t.GetInteger(0), t.GetInteger(1), t.GetInteger(2));
                },
                ReadJTRRecord, WriteJTRRecord);
            MergeRange<TJSLItem>(
                *sl, range, sheets,
                [&](TMyTbl &t) {
                    return sheets.Find(t.GetInteger(0), t.GetInteger(1), t.GetInteger(2),
                                       t.GetInteger(3));
                },
                ReadJSLRecord, WriteJSLRecord);
            MergeRange<TJTLItem>(
                *tl, range, rows,
                [&](TMyTbl &t) {
                    return rows.Find(t.GetInteger(0), t.GetInteger(1), t.GetInteger(2),
                                     t.GetInteger(3), t.GetInteger(4));
                },
                ReadJTLRecord, WriteJTLRecord);
        }
    }
    transaction.Commit();
    // Reading back gives the lists the state of the tables and clears the modified flag.
    LoadCases();
}

} // namespace zq
