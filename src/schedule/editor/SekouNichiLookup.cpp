// The standard daily work quantities from "SekouNichi.mdb".
#include "schedule/editor/SekouNichiLookup.h"

#include <QFileInfo>

namespace zq {

TSekouNichiLookup::TSekouNichiLookup(const QString &fileName, TMDbCacheList &cache)
    : m_cache(cache)
{
    if (!QFileInfo::exists(fileName))
        return;
    // CheckFile runs on the cache that Rows hands to the query later.
    m_cache.CheckFile(fileName);
    m_mdb.OpenEngine();
    m_mdb.OpenDatabaseReadOnly(fileName, QString(), m_db);
}

std::vector<TNichiSagyouRow> TSekouNichiLookup::Rows(const QString &Code, const QString &DateKey)
{
    std::vector<TNichiSagyouRow> rows;
    // m_db is unset when the constructor returned early, and the query below dereferences it.
    if (!m_db)
        return rows;
    const TtNSList &found = StandardDailyWork(m_cache, m_mdb, *m_db, Code, DateKey);
    // Every found item is copied in list order, so the caller's vector stands apart from the list.
    for (int i = 0; i < found.Count(); ++i)
        rows.push_back({found.GetItem(i)->vJyoken, found.GetItem(i)->dSagyouRyou});
    return rows;
}

} // namespace zq
