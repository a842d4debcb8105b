/*
 * Turns the open design and the registered jobs into comparable key texts and scores their
 * likeness in two stages that share one list of judged jobs. Extraction numbers the design rows,
 * rates each job that passes the filter by its whole tree, then sorts and preselects. Judgement
 * loads the sheets of the selected jobs and attaches candidates to the level-4 entries, keeping
 * those of the best base score. It uses the numbers and the job list that extraction left, so
 * extraction must run first. Candidates point into the job list and the job trees and are cleared
 * before either is rebuilt here.
 */
#include "casedata/CaseSimilarity.h"

#include "costcalc/productivity/WordSimilarity.h"
#include "database/DbTblTool.h"
#include "database/QueryRows.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <QRegularExpression>
#include <cmath>

namespace zq {

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

QString TrimBlanks(const QString &text)
{
    return TrimChars(text, kBlanks);
}

Extended Round2(Extended x)
{
    return RoundValue(1, 2, x);
}

bool Equal(Extended a, Extended b)
{
    return std::fabs(double(a - b)) <= 1e-10;
}

// Descending by the first unequal pair; 0 when every pair is equal.
int Descending(std::initializer_list<std::pair<Extended, Extended>> pairs)
{
    for (auto [a, b] : pairs)
        if (!Equal(a, b))
            return a > b ? -1 : 1;
    return 0;
}

QString Lines(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

// Each level adds its name and its number, padded with zeros to at least three digits: A, B, C, D
// with 1, 2, 1, 12 give A001B002C001D012. The long form appends spec and unit; both arrays need
// four elements.
QString LongOrShort(const QString *names, const qint32 *numbers, bool shortForm,
                    const QString &kikaku, const QString &unit)
{
    QString key;
    for (int i = 0; i < 4; ++i)
        key += names[i] + QString::asprintf("%.3d", int(numbers[i]));
    return shortForm ? key : key + kikaku + unit;
}

QString PriceLine(qint32 level, const QString &code, const QString &name, const QString &kikaku,
                  const TJknList *conditions)
{
    QString line = QStringLiteral("%1/%2/%3/%4").arg(level).arg(code, name, kikaku);
    QString text;
    if (ConditionsText(conditions, text))
        line += QStringLiteral("\r\n") + text.chopped(2);
    return line;
}

// The design's level-4 entries in tree order with their long keys; every entry's candidates
// cleared.
QString DesignKeyList(TJAT_WorkItem &design)
{
    // Clearing the candidates is a side effect both stages count on. The slots live for the whole
    // walk, since a level-4 key takes its upper levels from the entries passed before it.
    QStringList keys;
    TSimKeySlots slots;
    for (TJTR_WorkItem *e : design.Trees) {
        e->Candidates.Clear();
        if (const auto key = DesignEntryKey(*e, false, slots))
            keys << *key;
    }
    return Lines(keys);
}

} // namespace

Extended SimTextRate(const QString &a, const QString &b)
{
    // Outer blanks do not count for equality, and two blank texts rate 100. Unequal texts are
    // compared untrimmed, and the result is not rounded.
    if (TrimBlanks(a) == TrimBlanks(b))
        return 100;
    return WordTextSimilarity(kSimEditDistance, a, b);
}

Extended SimQuantityRate(Extended design, Extended caseQty)
{
    // The gap is added to the design quantity, so a case above or below by the same amount rates
    // alike: design 100 with case 120 or 80 gives 100 / 120, rounded to 83.33. A design quantity
    // of 0 rates 0 against any other quantity.
    const Extended d = design > caseQty ? design - caseQty : caseQty - design;
    if (d == 0)
        return 100;
    // The divisor reaches 0 only with a negative design quantity, such as -10 against 0, where the
    // gap is 10.
    const Extended divisor = design + d;
    if (divisor == 0)
        return 0;
    return Round2(design / divisor * 100);
}

QString SimCodeKey(const QString &code)
{
    QString key = code.left(3) == QLatin1String("WYB") ? QStringLiteral("WYB") : code;
    static const QRegularExpression numbered(QStringLiteral("^[A-Z]+[0-9]+\\-[0-9]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tail(QStringLiteral("\\-[0-9]+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Tested last, so it wins over the WYB prefix: WYB12-3 becomes WYB12, while WYB-X becomes WYB.
    // Only the last hyphen group is removed: ABC12-3-4 gives ABC12-3, and ABC12-3X stays whole.
    if (numbered.match(code).hasMatch())
        key = QString(code).remove(tail);
    return key;
}

Extended SimJobRate(const TJSim_JGMItem &job)
{
    return Round2(job.Rate);
}

Extended SimBaseScore(const TJSim_JTRItem &c)
{
    // A candidate without a judged job counts 0 for that part but is still divided by six. The
    // job's likeness enters twice, here and as JobRate: 60, 60, 90, 100, 100, 70 sum to 480 and
    // score 80.
    const Extended job = c.JudgedJob ? SimJobRate(*c.JudgedJob) : 0;
    return Round2((job + c.JobRate + c.PathRate + c.SpecRate + c.UnitRate + c.QuantityRate) / 6);
}

Extended SimFullScore(const TJSim_JTRItem &c)
{
    const Extended job = c.JudgedJob ? SimJobRate(*c.JudgedJob) : 0;
    return Round2(
        (job + c.JobRate + c.PathRate + c.SpecRate + c.UnitRate + c.QuantityRate + c.PriceRate) /
        7);
}

void TJSim_JGMList::Sort()
{
    TListObject<TJSim_JGMItem>::Sort([](TListObject<TJSim_JGMItem> &l, int i, int j) {
        const TJSim_JGMItem &a = *l[i];
        const TJSim_JGMItem &b = *l[j];
        int r = Descending({{SimJobRate(a), SimJobRate(b)}});
        // The negated comparison puts the greater text first, so among jobs of equal rate the
        // later CKOKIS leads, then the later CKOKIE.
        if (r == 0)
            r = -a.Job->CKOKIS.compare(b.Job->CKOKIS);
        if (r == 0)
            r = -a.Job->CKOKIE.compare(b.Job->CKOKIE);
        if (r <= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

void TJSim_JTRList::Sort()
{
    TListObject<TJSim_JTRItem>::Sort([](TListObject<TJSim_JTRItem> &l, int i, int j) {
        const TJSim_JTRItem &a = *l[i];
        const TJSim_JTRItem &b = *l[j];
        // The price rate is part of the full score only, so it decides just between candidates
        // whose base scores are equal. JudgeSelectedJobs relies on the best base score standing
        // first.
        if (Descending({{SimBaseScore(a), SimBaseScore(b)}, {SimFullScore(a), SimFullScore(b)}}) <=
            0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

// ------------------------------------------------------------------ sorted lookups

TL6RowItem *TL6RowList::Find(const QString &code, qint32 row)
{
    return FindBy([&](const TL6RowItem &i) {
        const int r = i.Code.compare(code);
        return r != 0 ? r : (i.Row < row ? -1 : i.Row > row ? 1 : 0);
    });
}

TL6RowItem *TL6RowList::Add(const QString &code, qint32 row)
{
    // The insert position comes from the last search, so a Find for the same code and row has to
    // fail directly before; otherwise the sorted order is lost.
    TL6RowItem *item = NewItem(false);
    item->Code = code;
    item->Row = row;
    return item;
}

TL6RowItem *TL6RowList::FindFirst(const QString &code)
{
    m_code = code;
    int i = IndexBy([&](const TL6RowItem &x) { return x.Code.compare(code); });
    if (i < 0) {
        m_cursor = Count();
        return nullptr;
    }
    // The search by code alone may land on any of its rows. With A, B, B, B and a hit at index 2
    // the loop steps back to index 1.
    while (i > 0 && GetItem(i - 1)->Code == code)
        --i;
    m_cursor = i;
    return GetItem(i);
}

TL6RowItem *TL6RowList::FindNext()
{
    // The cursor is an index, so adding or deleting items between FindFirst and FindNext would
    // shift it. After a miss it already stands at the end and this returns null.
    if (++m_cursor >= Count() || GetItem(m_cursor)->Code != m_code)
        return nullptr;
    return GetItem(m_cursor);
}

QString TMJIList::OfficeKey(const QString &name)
{
    QString key = LCMapStr(name, kMapHalfWidth);
    key.remove(u' ').remove(QChar(0x3000));
    return key;
}

TMJIItem *TMJIList::Find(const QString &key)
{
    return FindBy([&](const TMJIItem &i) { return i.Key.compare(key); });
}

TMJIItem *TMJIList::AddOffice(const QString &name)
{
    const QString key = OfficeKey(name);
    // A later spelling with the same key leaves the first name in place. When nothing is found,
    // this search has also set the position for NewItem.
    if (TMJIItem *known = Find(key))
        return known;
    TMJIItem *item = NewItem(false);
    item->Key = key;
    item->Name = name;
    return item;
}

// ------------------------------------------------------------------ extraction boxes

namespace {

QStringList DistinctJobTexts(TMyDb &db, const QString &column, const QString &where,
                             const std::map<QString, QVariant> &params)
{
    TDbTblTool tool(&db);
    TTblJGM *t = TakeCaseTable<TTblJGM>(tool);
    const QString table = CheckedTableName(t->TableName());
    tool.ReleaseTable(t);
    QStringList sql{QStringLiteral("Select Distinct %1 from %2").arg(column, table)};
    if (!where.isEmpty())
        sql << where;
    sql << QStringLiteral("Order By %1").arg(column);
    QStringList texts;
    ForEachRow(db, sql, params, [&](TMyQry &q) {
        const QString text = q.FieldByName(column).AsString();
        if (!text.isEmpty())
            texts << text;
    });
    return texts;
}

} // namespace

QStringList CasePrefectures(TMyDb &db)
{
    return DistinctJobTexts(db, QStringLiteral("vKenName"), QString(), {});
}

QStringList CaseDistricts(TMyDb &db, const QString &prefecture)
{
    return DistinctJobTexts(db, QStringLiteral("vChikuName"),
                            QStringLiteral("Where (vKenName = :AKenName)"),
                            {{QStringLiteral("AKenName"), prefecture}});
}

void LoadCaseOffices(TMyDb &db, TMJIList &offices)
{
    offices.Clear();
    for (const QString &name : DistinctJobTexts(db, QStringLiteral("vJimusyoName"), QString(), {}))
        offices.AddOffice(name);
}

// ------------------------------------------------------------------ keys and price texts

std::optional<QString> DesignEntryKey(const TJTR_WorkItem &entry, bool shortForm,
                                      TSimKeySlots &slots)
{
    // Entries must come in tree order with one slots object: levels 1 to 3 only leave their name
    // and number here for the level-4 entries after them.
    if (entry.Level >= 1 && entry.Level <= 4) {
        slots.Names[entry.Level - 1] = entry.Name;
        slots.Numbers[entry.Level - 1] = entry.SeqNo;
    }
    if (entry.Level != 4)
        return std::nullopt;
    return LongOrShort(slots.Names, slots.Numbers, shortForm, entry.Spec, entry.Unit);
}

QString CaseRowKey(const TJTRItem &row, bool shortForm)
{
    const QString names[4] = {row.VTRLV1NAME, row.VTRLV2NAME, row.VTRLV3NAME, row.VTRLV4NAME};
    const qint32 numbers[4] = {row.DTRLV1SEQNO, row.DTRLV2SEQNO, row.DTRLV3SEQNO, row.DTRLV4SEQNO};
    return LongOrShort(names, numbers, shortForm, row.VTRLV4KIKA, row.VTRLV4TANI);
}

QString DesignPriceLine(const TJTL_WorkItem &row)
{
    return PriceLine(row.Level, row.Code, row.Name, row.Spec, row.Conditions.get());
}

QString CasePriceLine(const TJTLItem &row)
{
    return PriceLine(row.DTREELEVEL, row.CCODE, row.VNAME, row.VKIKA, row.Conditions.get());
}

// ------------------------------------------------------------------ the two stages

TCaseJudgement::TCaseJudgement(TMyDb &db, TJAT_WorkItem &design)
    : m_db(db)
    , m_design(design)
{
}

QString TCaseJudgement::DesignKeys()
{
    return DesignKeyList(m_design);
}

void TCaseJudgement::LoadTrees(TJGMItem &job)
{
    TDbTblTool tool(&m_db);
    TTblJTR *t = TakeCaseTable<TTblJTR>(tool);
    struct Release
    {
        TDbTblTool &Tool;
        TMyTbl *Table;
        ~Release() { Tool.ReleaseTable(Table); }
    } release{tool, t};
    LoadJTRList(*t, job.Trees, job.DBUMONNO, job.DGYOUMUNO);
    // The loader leaves the rows in tree number order, but the tree is compared as one text, so
    // they need display order like the design's.
    job.Trees.SortByDspNo();
}

void TCaseJudgement::ExtractJobs(TJBMItem &department, const TJSimFilter &filter,
                                 const TJSimProgress &progress)
{
    // Sorting comes before numbering because the sequence numbers are handed out in walk order and
    // become part of every key.
    m_design.Trees.SortByDisplayOrder();
    TSeqNoList seq;
    for (TJTR_WorkItem *e : m_design.Trees) {
        e->SeqNo = seq.Next(e->Level, e->Name);
        for (TJSL_WorkItem *g : e->Sheets) {
            g->Rows.SortBySheetOrder();
            TSeqNoList rows;
            for (TJTL_WorkItem *r : g->Rows)
                r->SeqNo = rows.Next(r->Level, r->Name);
        }
    }
    // Has to precede clearing the job list, since it also drops the candidates that still point to
    // judged jobs.
    const QString designKeys = DesignKeys();
    m_jobs.Clear();
    const int n = department.Jobs.Count();
    const QString officeKey = TMJIList::OfficeKey(filter.Office);
    for (int i = 0; i < n; ++i) {
        TJGMItem &job = *department.Jobs[i];
        const int percent = int(Extended(i + 1) / n * 100);
        if (job.State == jsDeleted || job.VJIGYOKUBN != m_design.Business ||
            job.VKOUJIKUBN != m_design.WorkClass)
            continue;
        // The whole period of the job must lie within the limits: it may not begin before
        // PeriodFrom or end after PeriodTo. Comparing as text works because year, month and day
        // have fixed widths.
        if ((!filter.Prefecture.isEmpty() && job.VKENNAME != filter.Prefecture) ||
            (!filter.District.isEmpty() && job.VCHIKUNAME != filter.District) ||
            (!filter.Office.isEmpty() && TMJIList::OfficeKey(job.VJIMUSYONAME) != officeKey) ||
            (!filter.PeriodFrom.isEmpty() && filter.PeriodFrom > job.CKOKIS) ||
            (!filter.PeriodTo.isEmpty() && filter.PeriodTo < job.CKOKIE))
            continue;
        if (progress)
            progress(percent, job.VGYOUMUNAME);
        LoadTrees(job);
        QStringList keys;
        for (const TJTRItem *row : job.Trees)
            keys << CaseRowKey(*row, false);
        TJSim_JGMItem *judged = m_jobs.AddNew();
        judged->Job = &job;
        judged->Rate = SimTextRate(designKeys, Lines(keys));
    }
    m_jobs.Sort();
    PreselectJobs(m_jobs);
}

void PreselectJobs(TJSim_JGMList &jobs)
{
    if (jobs.Count() == 0)
        return;
    const Extended top = SimJobRate(*jobs[0]);
    int counter = 1;
    for (const auto &judged : jobs) {
        // Only jobs below the top rate raise the counter, and two of them fit. Rates 90, 90, 80,
        // 70, 60 select the first four; 90, 80, 80, 70 the first three, since equal lower rates
        // count one by one.
        if (!Equal(SimJobRate(*judged), top) && ++counter > 3)
            break;
        judged->Selected = true;
    }
}

void TCaseJudgement::JudgeSelectedJobs()
{
    TDbTblTool tool(&m_db);
    // Also clears the candidates of the last run, which point to tree rows that LoadTrees is about
    // to replace.
    const QString designKeys = DesignKeys();
    m_design.RefJobs.Clear();
    TXMLTag xml;
    for (const auto &judged : m_jobs) {
        if (!judged->Selected)
            continue;
        TJGMItem &job = *judged->Job;
        m_design.RefJobs.Add(&job);
        // Taken after the add, so the first selected job gets 1.
        job.RefNo = m_design.RefJobs.Count();
        LoadTrees(job);
        QStringList keys;
        {
            TTblJSL *sl = TakeCaseTable<TTblJSL>(tool);
            TTblJTL *tl = TakeCaseTable<TTblJTL>(tool);
            struct Release
            {
                TDbTblTool &Tool;
                TMyTbl *A, *B;
                ~Release()
                {
                    Tool.ReleaseTable(A);
                    Tool.ReleaseTable(B);
                }
            } release{tool, sl, tl};
            for (TJTRItem *row : job.Trees) {
                keys << CaseRowKey(*row, false);
                ParseElementConditions(xml, row->VSANSIKI, row->Conditions);
                LoadJSLList(*sl, row->Sheets, row->DBUMONNO, row->DGYOUMUNO, row->DTREENO);
                for (TJSLItem *s : row->Sheets) {
                    LoadJTLList(*tl, s->Rows, s->DBUMONNO, s->DGYOUMUNO, s->DTREENO, s->DSUMLISTNO);
                    for (TJTLItem *r : s->Rows)
                        ParseWorkConditions(xml, r->VSANSIKI, r->Conditions);
                }
            }
        }
        const Extended jobRate = SimTextRate(designKeys, Lines(keys));
        TSimKeySlots slots;
        for (TJTR_WorkItem *e : m_design.Trees) {
            const auto key = DesignEntryKey(*e, true, slots);
            if (!key)
                continue;
            QStringList price;
            for (const TJSL_WorkItem *g : e->Sheets)
                for (const TJTL_WorkItem *r : g->Rows)
                    price << DesignPriceLine(*r);
            const QString designPrice = Lines(price);
            for (TJTRItem *row : job.Trees) {
                // The unit is a gate: a row whose unit rates below 100 is dropped. The path then
                // needs 70 or more, compared unrounded.
                const Extended unitRate = SimTextRate(e->Unit, row->VTRLV4TANI);
                if (unitRate < 100)
                    continue;
                const Extended pathRate = SimTextRate(*key, CaseRowKey(*row, true));
                if (pathRate < 70)
                    continue;
                QStringList casePrice;
                for (const TJSLItem *s : row->Sheets)
                    for (const TJTLItem *r : s->Rows)
                        casePrice << CasePriceLine(*r);
                TJSim_JTRItem *c = e->Candidates.AddNew();
                c->JudgedJob = judged.get();
                c->JobTreeRow = row;
                c->JobRate = jobRate;
                c->PathRate = pathRate;
                c->SpecRate = SimTextRate(e->Spec, row->VTRLV4KIKA);
                c->UnitRate = unitRate;
                c->QuantityRate = SimQuantityRate(e->Qty, row->DKONKSURYO);
                c->PriceRate = SimTextRate(designPrice, Lines(casePrice));
            }
        }
    }
    for (TJTR_WorkItem *e : m_design.Trees) {
        if (e->Level != 4)
            continue;
        e->Candidates.Sort();
        Extended best = 0;
        // After the sort the first score is the best. With 82.5, 82.5 and 79 the first two stay
        // and the third is deleted; the index stands still after a deletion because the next
        // candidate moves into its place.
        for (int i = 0; i < e->Candidates.Count();) {
            const Extended score = SimBaseScore(*e->Candidates[i]);
            if (score < best && !Equal(score, best)) {
                e->Candidates.Delete(i);
                continue;
            }
            best = std::max(best, score);
            ++i;
        }
    }
}

} // namespace zq
