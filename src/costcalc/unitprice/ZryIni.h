#pragma once
// 初期値に戻す without its window: puts the chosen parts of a material row (name, 規格, unit,
// the setting classes, the roundings) back to its material master row valid at the design's date.
#include "calcsheets/SbtItem.h"

namespace zq {

class TTblZAM;
struct TLsObj;

namespace unitprice {

using calcsheets::TZryObj;

struct TZryIniChoice
{
    bool Name = false, Kika = false, Tani = false, Param = false, Marume = false;
};

// What identifies the master row: the design's system class, municipality and master date.
struct TZryIniKey
{
    qint16 SystemKubn = 0;
    QString JichitaiCode;
    QString Date; // "YYYYMMDD"
};

// False, with nothing changed, when the row's code has no master row valid at the date.
bool ResetToMaster(TTblZAM &materials, const TZryIniKey &key, const TLsObj &sheet,
                   const TZryIniChoice &choice, TZryObj &row, TLsCnvMarume &cnvMarume,
                   TMarume &marume);

} // namespace unitprice
} // namespace zq
