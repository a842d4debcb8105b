/*
 * Reads the class entries of two master tables and turns them into a grid listing, first-entry
 * lookups and the contents of a class object. One record reader, given the field positions of the
 * table at hand, fills the same entry structure for both masters, so everything after it is
 * independent of the table. The listing and the "first" lookups walk the entries in the order they
 * are given, so headings, blanked repeats and results depend on index order.
 */
#include "summaries/quantityclasses/SkMaster.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/QueryRows.h"

namespace zq {

namespace {

// SURKBNMST fields.
enum {
    skmKOJI,
    skmKOSY,
    skmSYUB,
    skmCODE,
    skmORDER,
    skmEDAB,
    skmSTART,
    skmQUIT,
    skmABSO,
    skmTANI,
    skmKUBN,
    skmCOND1
};
// UTIKBNMST fields.
enum { ukmCODE, ukmORDER, ukmEDAB, ukmSTART, ukmQUIT, ukmABSO, ukmTANI, ukmKUBN, ukmCOND1 };

// The last day of validity is taken from the field after the first day, and the five texts from
// consecutive fields. A table read through here has to keep both runs adjacent, as the two enums
// do.
TClassEntry ReadEntry(TMyTbl &t, int keyCount, int branch, int start, int unit, int pattern,
                      int firstText)
{
    t.ReadRecord();
    TClassEntry e;
    for (int i = 0; i < keyCount; ++i)
        e.KeyFields << t.GetString(i);
    e.Branch = t.GetInteger(branch);
    e.StartYmd = t.GetString(start);
    e.QuitYmd = t.GetString(start + 1);
    e.Unit = t.GetString(unit);
    e.Pattern = t.GetSmallint(pattern);
    for (int i = 0; i < 5; ++i)
        e.Texts[size_t(i)] = t.GetString(firstText + i);
    return e;
}

TClassEntry ReadSummary(TMyTbl &t)
{
    // The key count of 5 covers skmKOJI to skmORDER, positions 0 to 4, and stops just before the
    // branch number.
    return ReadEntry(t, 5, skmEDAB, skmSTART, skmTANI, skmKUBN, skmCOND1);
}

TClassEntry ReadBreakdown(TMyTbl &t)
{
    return ReadEntry(t, 2, ukmEDAB, ukmSTART, ukmTANI, ukmKUBN, ukmCOND1);
}

std::vector<TClassEntry> ReadRange(TMyTbl &t, TClassEntry (*read)(TMyTbl &))
{
    std::vector<TClassEntry> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(read(t));
    return out;
}

// Builds the search key for index 0 as FindIn uses it: the key fields, the branch as a number,
// then the first day of validity. The order of the values must match the columns of that index.
QVariantList KeyOf(const TClassEntry &e)
{
    QVariantList key;
    for (const QString &f : e.KeyFields)
        key << f;
    key << e.Branch << e.StartYmd;
    return key;
}

// The entry of exactly Entry's key and first day of validity.
template <class T>
std::optional<TClassEntry> FindIn(TDbTblTool &tool, const TClassEntry &entry,
                                  TClassEntry (*read)(TMyTbl &))
{
    TPooledTable<T> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    if (!t->FindKey(KeyOf(entry)))
        return std::nullopt;
    return read(*t);
}

} // namespace

QString TClassEntry::Key() const
{
    // Fields "A" and "B" with branch 3 give "A,B,3". The validity dates are left out, so
    // successive versions of an entry share one key.
    return (KeyFields + QStringList{QString::number(Branch)}).join(u',');
}

bool TClassEntry::IsHeading() const
{
    // The emptiness test has to come first, because last() needs a non-empty list.
    return !KeyFields.isEmpty() && KeyFields.last().endsWith(QStringLiteral("000000"));
}

bool TClassEntry::InForce(const QString &date) const
{
    // Comparing texts gives date order only while the dates share one fixed-width, year-first
    // form. Both end days count as in force.
    return !QuitYmd.isEmpty() && StartYmd <= date && date <= QuitYmd;
}

bool TClassEntry::CarriesText() const
{
    QString all;
    for (const QString &t : Texts)
        all += t;
    return !all.trimmed().isEmpty();
}

TSummaryClassMaster::TSummaryClassMaster(TDbTblTool &tool, const std::array<QString, 4> &codes)
    : m_tool(tool)
    , m_codes(codes)
{
}

std::vector<TClassEntry> TSummaryClassMaster::Entries()
{
    TPooledTable<TTblSKM> t(m_tool, std::nullopt, true);
    t->SetRangeFor(m_codes[0], m_codes[1], m_codes[2], m_codes[3]);
    return ReadRange(*t, ReadSummary);
}

std::optional<TClassEntry> TSummaryClassMaster::FindVersion(const TClassEntry &entry)
{
    return FindIn<TTblSKM>(m_tool, entry, ReadSummary);
}

TBreakdownClassMaster::TBreakdownClassMaster(TDbTblTool &tool, const QString &code)
    : m_tool(tool)
    , m_code(code)
{
}

std::vector<TClassEntry> TBreakdownClassMaster::Entries()
{
    TPooledTable<TTblUKM> t(m_tool, std::nullopt, true);
    t->SelectIndex(0);
    t->SetRange({m_code}, {m_code});
    return ReadRange(*t, ReadBreakdown);
}

std::optional<TClassEntry> TBreakdownClassMaster::FindVersion(const TClassEntry &entry)
{
    return FindIn<TTblUKM>(m_tool, entry, ReadBreakdown);
}

TClassListing ListClassEntries(const std::vector<TClassEntry> &entries, const QString &date,
                               bool headings, const QString &classKey)
{
    TClassListing out;
    QString heading;
    std::array<QString, 5> previous;
    for (const TClassEntry &e : entries) {
        if (!e.InForce(date))
            continue;
        if (headings && e.IsHeading()) {
            // A heading applies to the rows after it until the next heading in force, and gets no
            // row itself.
            heading = e.Texts[0];
            continue;
        }
        if (!e.CarriesText())
            continue;
        TListedClass row{e, heading, e.Texts};
        // The second text is blanked only below an equal first text. Rows A/x, A/x, A/y show A/x,
        // then two blanks, then blank/y. The third text is always shown.
        if (e.Texts[0] == previous[0]) {
            row.Shown[0].clear();
            if (e.Texts[1] == previous[1])
                row.Shown[1].clear();
        }
        for (size_t i : {3u, 4u})
            if (e.Texts[i] == previous[i])
                row.Shown[i].clear();
        // The full texts are remembered, not the blanked ones; otherwise the third of three equal
        // rows would show its text again.
        previous = e.Texts;
        // The master marks a line break in a class text with "^C".
        for (size_t i : {0u, 1u, 2u})
            row.Shown[i] = DecodeCaretBreaks(row.Shown[i]);
        // The size before the row is added is the row's own index. Should several rows have the
        // key, the last one is kept.
        if (!classKey.isEmpty() && e.Key() == classKey)
            out.CurrentRow = int(out.Rows.size());
        out.Rows.push_back(std::move(row));
    }
    return out;
}

// Entries without text are passed over here, while FirstClassUnit accepts them, so pattern and
// unit can come from different entries.
std::optional<int> FirstClassPattern(const std::vector<TClassEntry> &entries, const QString &date)
{
    for (const TClassEntry &e : entries)
        if (e.InForce(date) && e.CarriesText())
            return e.Pattern;
    return std::nullopt;
}

QString FirstClassUnit(const std::vector<TClassEntry> &entries, const QString &date)
{
    for (const TClassEntry &e : entries)
        if (e.InForce(date))
            return e.Unit;
    return {};
}

// Without a heading the class keeps the one it has. ClearLevels also drops the parameters, so a
// caller has to set those after this call. A text "a^Cb" becomes the two lines "a" and "b".
void TakeClassEntry(TSkbObj &klass, const TClassEntry &entry, const std::optional<QString> &heading)
{
    klass.ClassKey = entry.Key();
    klass.Unit = entry.Unit;
    if (heading)
        klass.Heading = *heading;
    klass.Remark = entry.Texts[3];
    klass.Warning = entry.Texts[4];
    klass.ClearLevels();
    for (int level = 1; level <= 3; ++level)
        klass.Text(level) = ClassTextLines(DecodeCaretBreaks(entry.Texts[size_t(level - 1)]));
}

QString DesignMasterDate(TDbTblTool &tool)
{
    // The attribute record refines the date lookup when it can be read; otherwise the lookup runs
    // with a null record.
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        return GetBugakYmd(tool, nullptr).Ymd;
    return GetBugakYmd(tool, &*attributes).Ymd;
}

QStringList ClassUnits(TDbTblTool &tool)
{
    TPooledTable<TTblSKM> names(tool, std::nullopt, false);
    QStringList units;
    ForEachRow(*tool.Database,
               {QStringLiteral("Select SukbTani From %1").arg(CheckedTableName(names->TableName())),
                QStringLiteral("Group By SukbTani Order By SukbTani")},
               {}, [&units](TMyQry &q) {
                   const QString unit = q.FieldValue(QStringLiteral("SukbTani")).toString();
                   // Grouping already makes the units distinct; blank ones are dropped here.
                   if (!unit.trimmed().isEmpty())
                       units << unit;
               });
    return units;
}

} // namespace zq
