#pragma once
// The rounding of a material from the material master, for the sheet that uses it.
#include "formula/Marume.h"

#include <QString>
#include <cstdint>

namespace zq {

class TTblZAM;
struct TLsObj;

// The conversion rule and, for the sheet's kind, the rounding of a material at Date, from its
// last valid row in the material table (opened and closed again); false when none is valid.
bool GetZairyoMarume(TTblZAM &table, const TLsObj &sheet, int16_t systemClass,
                     const QString &municipality, const QString &zairCode, const QString &date,
                     TLsCnvMarume &cnvMarume, TMarume &marume);

} // namespace zq
