/*
 * Copies the parts ticked in the choice from a material's master row into the design's row and the
 * caller's rounding objects. The lookup runs first, so a miss returns before any write, and parts
 * left unticked keep their values.
 */
#include "costcalc/unitprice/ZryIni.h"

#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"

namespace zq::unitprice {

bool ResetToMaster(TTblZAM &materials, const TZryIniKey &key, const TLsObj &sheet,
                   const TZryIniChoice &choice, TZryObj &row, TLsCnvMarume &cnvMarume,
                   TMarume &marume)
{
    const auto master =
        FindValidZairyoRow(materials, key.SystemKubn, key.JichitaiCode, row.Code, key.Date);
    if (!master)
        return false;
    if (choice.Name)
        row.Name = master->Name;
    if (choice.Kika)
        row.Kika = master->Kika;
    if (choice.Tani)
        row.Tani = master->Tani;
    if (choice.Param) {
        // The digit order is fixed: the first four fill the four flags in turn.
        const auto flags = TotalFlagDigits(master->TotalFlag);
        row.SagyoFlag = flags[0];
        row.DoshituFlag = flags[1];
        row.CyotatuFlag = flags[2];
        row.VolExistFlag = flags[3];
        // These two are emptied rather than refilled, so their earlier contents are lost.
        row.DoryoHenkaRitu.clear();
        row.SiyoRitu.clear();
        row.ZairDist = master->ZairDist;
    }
    if (choice.Marume) {
        ReadLsCnvMarume(cnvMarume, master->ConvertTbl);
        ReadLsMarumeGZ(sheet, marume, master->TaniMarume);
    }
    return true;
}

} // namespace zq::unitprice
