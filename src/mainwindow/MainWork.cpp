/*
 * Reads the attributes of the user's open work and decides what happens to a design file given on
 * the command line. ReadOpenWork first asks IsWorkOpen, then combines the control record with the
 * work's single attribute record; CurrentDesignFileName builds on it. ChooseCommandLineDesign
 * opens the control table itself and looks up the user's work there, so it does not need the work
 * to be open already.
 */
#include "mainwindow/MainWork.h"

#include "database/DbZQ.h"
#include "database/LockZQD.h"
#include "database/NodeComment.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace zq {

namespace {

// Opens the work's attribute table on its one record; raises for an empty table.
void ReadAttributeRecord(TTblATW &atw, const QString &workNo)
{
    atw.DeclareWork(workNo);
    atw.Open();
    atw.SelectIndex(0);
    atw.First();
    // Both callers set their closing guard before calling, so the table is closed when this
    // raises.
    if (atw.Eof())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw.TableName()));
    atw.ReadRecord();
}

} // namespace

bool IsWorkOpen(TDbZQ &db)
{
    // The order matters: TblCTD is tested for null before it is used.
    return db.Connected() && db.TblCTD && db.TblCTD->IsWorkOpen();
}

std::optional<TWorkAttributes> ReadOpenWork(TDbZQ &db)
{
    if (!IsWorkOpen(db))
        return std::nullopt;
    TWorkAttributes work;
    work.DataId = db.TblCTD->GetSmallint(TTblCTD::fDataId);
    TTblATW atw(&db);
    const auto close = qScopeGuard([&] { atw.Close(); });
    ReadAttributeRecord(atw, db.WorkId());
    const auto field = [&](const char *name) { return atw.IndexOfField(QLatin1String(name)); };
    work.GyomuKubn = atw.GetSmallint(field("GYOMUKUBN"));
    work.SystemKubn = atw.GetSmallint(field("SYSTEMKUBN"));
    work.JichitaiCode = atw.GetString(field("JICHITAICODE"));
    work.RenkeiKubn = atw.GetSmallint(field("RENKEIKUBN"));
    work.RevisionCount = atw.GetSmallint(field("KOJIUPCOUNT"));
    work.Product = atw.GetSmallint(field("PRODUCT"));
    work.FileName = TLockZQD::ImpExpFileName(atw);
    work.KojiName = atw.GetString(field("KOJINAME"));
    work.KojiJigo = atw.GetString(field("KOJIJIGO"));
    work.KojiKubnName = atw.GetString(field("KOJIKUBNNAME"));
    work.PlanYmd = atw.GetString(field("KOJIPLANYMD"));
    GetSekoChiku(&atw, work.SekoChiku);
    return work;
}

QString DesignFileNameForUse(const QString &fileName, bool checkExists)
{
    if (fileName.isEmpty())
        return {};
    QString name = fileName;
    // The suffix is what follows the last dot: "plan" becomes "plan.ZQD", but "plan.v2" counts as
    // having an extension and stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".ZQD");
    if (checkExists && !QFileInfo::exists(name))
        return {};
    return name;
}

QString CurrentDesignFileName(TDbZQ &db, bool checkExists)
{
    const std::optional<TWorkAttributes> work = ReadOpenWork(db);
    return work ? DesignFileNameForUse(work->FileName, checkExists) : QString();
}

QString TreeCommentHint(const TTrObj *record, bool optionOn)
{
    // Either mark bit is enough, so a value of 1, 2 or 3 lets the comment through.
    if (!record || !optionOn || !(record->TrMrk & (1 | 2)))
        return {};
    return ReadNodeComment(*record);
}

TCommandLineDesign ChooseCommandLineDesign(TDbZQ &db, const QStringList &arguments)
{
    QString file;
    for (const QString &a : arguments)
        if (a.toUpper().endsWith(QStringLiteral(".ZQD")) && QFileInfo(a).isFile()) {
            // Made absolute so that a relative argument can match the stored name below.
            file = QFileInfo(a).absoluteFilePath();
            break;
        }
    if (file.isEmpty())
        return {};
    TTblCTD control(&db);
    control.Open();
    const auto close = qScopeGuard([&] { control.Close(); });
    // The user has no work, so nothing stands in the way of the file.
    if (!control.FindUserWork(db.UserId))
        return {file, {}};
    control.ReadRecord();
    TTblATW atw(&db);
    const auto closeAtw = qScopeGuard([&] { atw.Close(); });
    ReadAttributeRecord(atw, control.GetString(TTblCTD::fWorkId));
    // Existence is not checked: a work whose design file has since gone is still compared by name.
    const QString current = DesignFileNameForUse(TLockZQD::ImpExpFileName(atw), false);
    if (QString::compare(QFileInfo(current).absoluteFilePath(), file, Qt::CaseInsensitive) == 0 &&
        !current.isEmpty())
        return {}; // the work is that design: it is reloaded
    // A flag of 0 lets the file replace the work. Any other value returns only a warning that
    // names both designs, with File left empty.
    if (control.GetSmallint(TTblCTD::fHnkoFlag) != 0)
        return {{},
                QStringLiteral("%1(%2)が編集状態のため、\r\n%3を開く事は出来ません。\r\n"
                               "編集中の設計書を閉じてください。")
                    .arg(atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME"))),
                         QFileInfo(current).fileName(), QFileInfo(file).fileName())};
    return {file, {}};
}

} // namespace zq
