#include "mainwindow/MainWork.h"

#include "database/DbZQ.h"
#include "database/LockZQD.h"

#include <QScopeGuard>

namespace zq {

bool IsWorkOpen(TDbZQ &db)
{
    return db.Connected() && db.TblCTD && db.TblCTD->IsWorkOpen();
}

std::optional<TWorkAttributes> ReadOpenWork(TDbZQ &db)
{
    if (!IsWorkOpen(db))
        return std::nullopt;
    TWorkAttributes work;
    work.DataId = db.TblCTD->GetSmallint(TTblCTD::fDataId);
    TTblATW atw(&db);
    atw.DeclareWork(db.WorkId());
    atw.Open();
    const auto close = qScopeGuard([&] { atw.Close(); });
    atw.SelectIndex(0);
    atw.First();
    if (atw.Eof())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw.TableName()));
    atw.ReadRecord();
    const auto field = [&](const char *name) { return atw.IndexOfField(QLatin1String(name)); };
    work.GyomuKubn = atw.GetSmallint(field("GYOMUKUBN"));
    work.SystemKubn = atw.GetSmallint(field("SYSTEMKUBN"));
    work.JichitaiCode = atw.GetString(field("JICHITAICODE"));
    work.RenkeiKubn = atw.GetSmallint(field("RENKEIKUBN"));
    work.RevisionCount = atw.GetSmallint(field("KOJIUPCOUNT"));
    work.Product = atw.GetSmallint(field("PRODUCT"));
    work.FileName = TLockZQD::ImpExpFileName(atw);
    return work;
}

} // namespace zq
