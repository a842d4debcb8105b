/*
 * Looks up a material's two rounding texts in its master and parses one into the conversion rule,
 * the other into the rounding for the given sheet.
 */
#include "formula/rules/ZairyoMarume.h"

#include "database/MasterLookups.h"
#include "foundation/TreeRecords.h"

namespace zq {

bool GetZairyoMarume(TTblZAM &table, const TLsObj &sheet, int16_t systemClass,
                     const QString &municipality, const QString &zairCode, const QString &date,
                     TLsCnvMarume &cnvMarume, TMarume &marume)
{
    QString convertTbl, taniMarume;
    // When no row is found, both output records stay untouched.
    if (!FindZairyoMarumeTexts(table, systemClass, municipality, zairCode, date, convertTbl,
                               taniMarume))
        return false;
    ReadLsCnvMarume(cnvMarume, convertTbl);
    ReadLsMarumeGZ(sheet, marume, taniMarume);
    return true;
}

} // namespace zq
