/*
 * Creates and drops the physical tables of the database by walking the list of design field
 * tables. The same definitions give the stored form and the work form, so a new design table is
 * picked up by all three functions; a work form also needs its work number declared before it is
 * created or dropped.
 */
#include "database/SchemaTool.h"

#include "database/DesignTables.h"

namespace zq {

namespace {
// A design table's stored form declared from its field table alone.
class TAnyStoredTbl : public TDesignStoredTbl<TDesignWorkTbl>
{
public:
    using TDesignStoredTbl::TDesignStoredTbl;
};
} // namespace

void CreateStoredSchema(TMyDb &db)
{
    TTblCTD ctd(&db);
    ctd.CreateTable();
    TTblADM adm(&db);
    adm.CreateTable();
    TTblUSM usm(&db);
    usm.CreateTable();
    for (const TTableDef *def : DesignTableDefs()) {
        TAnyStoredTbl stored(&db, *def);
        stored.CreateTable(7, def->BlockSize, 95);
    }
}

void CreateWorkSchema(TMyDb &db, const QString &workNo)
{
    for (const TTableDef *def : DesignTableDefs()) {
        TDesignWorkTbl work(&db, *def);
        work.DeclareWork(workNo);
        work.CreateWork();
    }
}

void DropWorkSchema(TMyDb &db, const QString &workNo)
{
    for (const TTableDef *def : DesignTableDefs()) {
        TDesignWorkTbl work(&db, *def);
        work.DeclareWork(workNo);
        // Tables that are absent are passed over, so a partly created set can be dropped too.
        if (work.IndexInDatabase() >= 0)
            work.DeleteTable();
    }
}

} // namespace zq
