/*
 * Builds a ready-to-use database from text files and gives a user a working copy of a stored
 * design. The schema is created first, then one administration row is added, then the master and
 * design rows are loaded; the design rows go into tables that the schema step has made. Handing
 * out a work is a separate step that copies a stored design into the user's own work tables.
 */
#include "database/SampleDesign.h"

#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "database/SchemaTool.h"
#include "database/TableDefs.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace zq {

namespace {

const TTableDef *DesignDefOfTable(const QString &name)
{
    for (const TTableDef *def : DesignTableDefs())
        if (def->BaseName == name)
            return def;
    return nullptr;
}

} // namespace

bool HasProgramTables(TMyDb &db)
{
    TTblADM adm(&db);
    return adm.IndexInDatabase() >= 0;
}

int LoadDesignFiles(TMyDb &db, const QString &folder)
{
    int rows = 0;
    for (const QFileInfo &info : TableFiles(folder)) {
        const TTableDef *def = DesignDefOfTable(info.completeBaseName());
        if (!def)
            throw EZQError(QStringLiteral("ファイル %1 の名前は設計書のテーブルではありません。")
                               .arg(info.fileName()));
        TMasterTbl table(&db, *def);
        rows += LoadTableFile(table, info);
    }
    return rows;
}

int CreateSampleDatabase(TMyDb &db, const QString &mastersFolder, const QString &designFolder)
{
    CreateStoredSchema(db);
    {
        TTblADM adm(&db);
        adm.Open();
        const auto close = qScopeGuard([&] { adm.Close(); });
        adm.Append();
        adm.SetInteger(0, 1);
        adm.SetString(1, kDbVersionText);
        adm.SetString(2, QStringLiteral("20240101"));
        adm.Post();
    }
    return LoadSampleMasters(db, mastersFolder) + LoadDesignFiles(db, designFolder);
}

bool GiveUserDesignWork(TDbZQ &db, const QString &kojiCode)
{
    {
        db.TblCTD->Open();
        const auto close = qScopeGuard([&] { db.TblCTD->Close(); });
        // A user who already has a work keeps it untouched; the guard closes the table on this
        // return as well.
        if (db.TblCTD->FindUserWork(db.UserId))
            return false;
    }
    db.TblCTD->AddWork(db.UserId, 0, kojiCode);
    if (!db.CreateWorkTables())
        throw EZQError(QStringLiteral("作業用ファイルを作成できませんでした。"));
    db.LoadDesignIntoWork(kojiCode);
    // The design comes as it is stored: nothing to save yet.
    db.TblCTD->Open();
    const auto close = qScopeGuard([&] { db.TblCTD->Close(); });
    // The table was closed after the first lookup, so the user's row is found again here. The flag
    // is reset last, after the loading that fills the work tables.
    if (db.TblCTD->FindUserWork(db.UserId)) {
        db.TblCTD->ReadRecord();
        db.TblCTD->Edit();
        db.TblCTD->SetSmallint(TTblCTD::fHnkoFlag, 0);
        db.TblCTD->Post();
    }
    return true;
}

} // namespace zq
