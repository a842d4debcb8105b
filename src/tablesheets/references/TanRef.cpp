// The standard drawing collection, level by level.
#include "TanRef.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/QueryRows.h"
#include "foundation/LibCSV.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>

namespace zq {

namespace {

// Walks a drawing collection held as a tree of table rows, from groups at level 0 to sheets at
// level 5, and finds the figure of a sheet. Each level is read with the number of the row chosen
// above as its parent, and an entry is preselected from codes saved in a work node's XML or given
// as a path. Choosing an entry rereads all the levels below it. The figure lookup works apart from
// the levels, on a reference whose class and municipality are already resolved to the keys of the
// unit master.
const QString kCalc = QStringLiteral("%blcalc");

// Runs the lines with the bound values; one item per row.
QList<TTanRefItem> ReadItems(TMyDb &db, const QStringList &sql,
                             const std::map<QString, QVariant> &params)
{
    QList<TTanRefItem> items;
    ForEachRow(db, sql, params, [&items](const TMyQry &q) {
        TTanRefItem item;
        item.Ref.SystemKubn = q.FieldByName(QStringLiteral("SYSTEMKUBN")).AsInteger();
        item.Ref.TanRefNo = q.FieldByName(QStringLiteral("TANREFNO")).AsInteger();
        item.Text = q.FieldByName(QStringLiteral("TANINAME")).AsString();
        item.Code = q.FieldByName(QStringLiteral("TANICODE")).AsString();
        items << item;
    });
    return items;
}

QString TableName()
{
    // A table name cannot be bound as a value, so it goes into the text through CheckedTableName;
    // the callers' conditions are bound.
    return QStringLiteral("Select * From ") + CheckedTableName(TableDefTAM().BaseName);
}

} // namespace

// Turns the class of a group into the keys the master is searched by. Classes 10 and 101 become
// system 1 with municipality 99999; the others keep their class, so 201 stays 201 with 47000, and
// class 1 takes the project's city.
TTanRefObj ResolveTanRef(const TTanRefObj &entry, const QString &projectCity)
{
    TTanRefObj out = entry;
    if (entry.SystemKubn == 10 || entry.SystemKubn == 101) {
        out.SystemKubn = 1;
        out.JichitaiCode = QStringLiteral("99999");
    } else {
        out.JichitaiCode = entry.SystemKubn > 200 ? QStringLiteral("47000") : projectCity;
    }
    return out;
}

QList<TTanRefItem> ReadTanRefGroups(TMyDb &db, int mode, int projectClass)
{
    // Mode 2 ignores the project's class. Otherwise class 1 and 10 are listed along with the
    // project's own class; for a project of class 1 that place goes to 201.
    const std::array<int, 3> classes = mode == 2 ? std::array<int, 3>{10, 101, 201}
                                       : projectClass == 1
                                           ? std::array<int, 3>{1, 10, 201}
                                           : std::array<int, 3>{1, projectClass, 10};
    return ReadItems(
        db,
        {TableName(), QStringLiteral("Where TanRefLevel = 0"),
         QStringLiteral("  And (SystemKubn = :C1 or"), QStringLiteral("       SystemKubn = :C2 or"),
         QStringLiteral("       SystemKubn = :C3)"), QStringLiteral("Order By TanRefOrder")},
        {{QStringLiteral("C1"), classes[0]},
         {QStringLiteral("C2"), classes[1]},
         {QStringLiteral("C3"), classes[2]}});
}

QList<TTanRefItem> ReadTanRefLevel(TMyDb &db, int level, qint32 parentNo)
{
    QList<TTanRefItem> items = ReadItems(
        db,
        {TableName(), QStringLiteral("Where TanRefLevel = :RefLevel"),
         QStringLiteral("  And ParentNo = :RefParentNo"), QStringLiteral("Order By TanRefOrder")},
        {{QStringLiteral("RefLevel"), level}, {QStringLiteral("RefParentNo"), parentNo}});
    // Only level 5 entries are sheets, so only they carry the unit code and name that TanRefFigure
    // searches by.
    if (level == 5)
        for (TTanRefItem &item : items) {
            item.Ref.TaniCode = item.Code;
            item.Ref.TaniName = item.Text;
        }
    return items;
}

// Returns the index to select, or -1 for none. A single entry is taken even when no code matches
// it.
int PreselectTanRef(int level, const QList<TTanRefItem> &items, const TTanRefPreselection &pick)
{
    int chosen = -1;
    if (level == 0) {
        for (int i = 0; i < items.size() && chosen < 0; ++i)
            if (items.at(i).Ref.SystemKubn == pick.Class)
                chosen = i;
        // Runs after the class match and overrides it: the first group of class 10, when listed,
        // wins over pick.Class.
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).Ref.SystemKubn == 10) {
                chosen = i;
                break;
            }
    } else {
        // Levels 1 to 4 use Codes[0] to Codes[3], level 5 the unit code. An empty code matches
        // nothing, and only level 1 then falls back to its first entry.
        const QString &code = level == 5 ? pick.UnitCode : pick.Codes.at(size_t(level - 1));
        for (int i = 0; i < items.size() && chosen < 0 && !code.isEmpty(); ++i)
            if (items.at(i).Code == code)
                chosen = i;
        if (chosen < 0 && level == 1 && !items.isEmpty())
            chosen = 0;
    }
    if (chosen < 0 && items.size() == 1)
        chosen = 0;
    return chosen;
}

TTanRefPreselection ReadTanRefPreselection(TDbZQ &db, const TTrObj *node, const QString &codePath,
                                           int mode)
{
    TTanRefPreselection pick;
    db.OpenWorkTables();
    // Closes the work tables on every way out, including an exception while the record is read.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    TTblTRW &tree = *db.TblTRW;
    tree.SelectIndex(0);
    // Without a node, or when its record is gone, the codes stay empty and codePath is not used
    // either.
    if (node && tree.FindKey({node->TrNo})) {
        tree.ReadRecord();
        TXMLTag doc;
        doc.SetTagText(tree.GetString(trwTREESANSIKI));
        TXMLNode *calc = doc.GetNode(doc.FindRoot(), {kCalc});
        QString path = doc.ReadString(calc, QStringLiteral("%trdna"));
        // The path saved in the node comes first; the caller's path only fills in for an empty
        // one.
        if (path.isEmpty())
            path = codePath;
        TCSVList csv;
        csv.SetCSVText(path);
        for (int i = 0; i < 4; ++i)
            pick.Codes[size_t(i)] = csv.value(i);
        pick.UnitCode = doc.ReadString(calc, QStringLiteral("%utc"));
        pick.Class = db.TblATW->GetSmallint(atwSystemKubn);
    }
    if (mode == 2)
        pick.Class = 10;
    return pick;
}

std::optional<qint32> TanRefFigure(TDbTblTool &tool, const TTanRefObj &resolved,
                                   const QString &date)
{
    TPooledTable<TTblTSM> masters(tool, std::nullopt, true);
    masters->SelectIndex(1);
    const qint16 system = qint16(resolved.SystemKubn);
    masters->SetRange({system, resolved.JichitaiCode, resolved.TaniCode},
                      {system, resolved.JichitaiCode, resolved.TaniCode});
    for (masters->First(); !masters->Eof(); masters->Next()) {
        masters->ReadRecord();
        // Both ends of the validity period count as valid. The dates are compared as text, so date
        // must have the same sortable form as the stored ones.
        if (masters->GetInteger(tsmTANIORDER) != 0 || date < masters->GetString(tsmSTARTYMD) ||
            date > masters->GetString(tsmQUITYMD))
            continue;
        TXMLTag doc;
        doc.SetTagText(masters->GetString(tsmTANISANSIKI));
        const qint32 fig =
            doc.ReadInteger(doc.GetNode(doc.FindRoot(), {kCalc}), QStringLiteral("%fig"), 0);
        TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
        figures->SelectIndex(0);
        // The first valid master row decides: when it has no figure number or the figure is not
        // stored, later rows are not tried.
        if (fig == 0 || !figures->FindKey({fig}))
            return std::nullopt;
        return fig;
    }
    return std::nullopt;
}

TTanRefLevels::TTanRefLevels(TMyDb &db, int mode, int projectClass, TTanRefPreselection pick)
    : m_db(db)
    , m_mode(mode)
    , m_class(projectClass)
    , m_pick(std::move(pick))
{
}

void TTanRefLevels::Fill()
{
    m_items[0] = ReadTanRefGroups(m_db, m_mode, m_class);
    m_chosen[0] = PreselectTanRef(0, m_items[0], m_pick);
    FillFrom(1);
}

// Needs a level of at least 1, since it reads the choice one level above. All levels from here
// down are emptied first, so stopping at a level without a choice leaves no stale entries below.
void TTanRefLevels::FillFrom(int level)
{
    for (int l = level; l < kLevels; ++l) {
        m_items[size_t(l)].clear();
        m_chosen[size_t(l)] = -1;
    }
    for (int l = level; l < kLevels; ++l) {
        const int above = m_chosen[size_t(l - 1)];
        if (above < 0)
            return;
        m_items[size_t(l)] =
            ReadTanRefLevel(m_db, l, m_items[size_t(l - 1)].at(above).Ref.TanRefNo);
        m_chosen[size_t(l)] = PreselectTanRef(l, m_items[size_t(l)], m_pick);
    }
}

// An index out of range clears the choice, which also empties the levels below. The refill uses
// the same preselection, so saved codes can match again under the new parent.
void TTanRefLevels::Choose(int level, int index)
{
    m_chosen[size_t(level)] = index >= 0 && index < m_items[size_t(level)].size() ? index : -1;
    if (level + 1 < kLevels)
        FillFrom(level + 1);
}

// The pointer refers into the level 5 list, so it must not be kept across a Fill or a Choose on a
// higher level.
const TTanRefItem *TTanRefLevels::Sheet() const
{
    const int i = m_chosen[5];
    return i >= 0 ? &m_items[5].at(i) : nullptr;
}

} // namespace zq
