#pragma once
// The standard daily work quantities of a schedule read from "SekouNichi.mdb" through the
// schedule's database layer and its query cache.
#include "schedule/db/CoDbLists.h"
#include "schedule/db/LibMDB.h"
#include "schedule/model/StandardDays.h"

namespace zq {

class TSekouNichiLookup : public ISekouNichiLookup
{
public:
    // Opens the file read-only when it exists; without it no code has rows.
    TSekouNichiLookup(const QString &fileName, TMDbCacheList &cache);
    std::vector<TNichiSagyouRow> Rows(const QString &Code, const QString &DateKey) override;

private:
    TMDbCacheList &m_cache;
    TDbMDB m_mdb;
    TMdbDb m_db;
};

} // namespace zq
