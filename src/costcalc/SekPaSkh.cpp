/*
 * Reads three overhead rates and their captions through the attribute table already held by m_db,
 * and writes typed rates back through a table opened just for that. Index 0, 1 and 2 stand for
 * KyoutuKasetuRitu, GenbaKanriRitu and IpanKanriRitu in both directions.
 */
#include "costcalc/SekPaSkh.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/ZQTypes.h"

#include <QScopeGuard>

namespace zq {

void TSekPaSkh::Setup()
{
    TTblATW &attributes = *m_db.TblATW;
    const auto field = [&](const char *name) {
        return attributes.IndexOfField(QString::fromLatin1(name));
    };
    TDesignMasterKey key;
    {
        TDbTblTool tool(&m_db);
        key.Date = GetBugakYmd(tool, &attributes).Ymd;
    }
    key.SystemKubn = attributes.GetSmallint(field("SYSTEMKUBN"));
    key.JichitaiCode = attributes.GetString(field("JICHITAICODE"));
    key.GyomuKubn = attributes.GetSmallint(field("GYOMUKUBN"));
    key.TrackWorkMode = true;
    static const char *const numbers[] = {"１. ", "２. ", "３. "};
    for (int i = 0; i < 3; ++i)
        Captions[size_t(i)] = QString::fromUtf8(numbers[i]) + GetSyokeihiName(i, key);
    TFKeiyakuRates rates;
    GetKeiyakuRates(&attributes, rates);
    Rates = {rates.KyoutuKasetuRitu, rates.GenbaKanriRitu, rates.IpanKanriRitu};
}

void TSekPaSkh::Store(const std::array<Extended, 3> &rates)
{
    TTblATW table(&m_db);
    table.DeclareWork(m_db.WorkId());
    table.Open();
    // Closes the table on every way out, including the throw for an empty table below.
    const auto close = qScopeGuard([&table] { table.Close(); });
    table.SelectIndex(0);
    table.First();
    // Checked before Edit, so a work without an attribute record is reported and nothing is
    // changed.
    if (table.Eof())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(table.TableName()));
    table.ReadRecord();
    table.Edit();
    // The order must match the one Setup uses to fill Rates.
    TFKeiyakuRates values;
    values.KyoutuKasetuRitu = rates[0];
    values.GenbaKanriRitu = rates[1];
    values.IpanKanriRitu = rates[2];
    SetKeiyakuRates(table, values);
    table.Post();
}

} // namespace zq
