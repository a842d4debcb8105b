#pragma once
// The item records and lists of the track-work estimate print-out (見積書, 見積内訳書, 単価表,
// 諸経費計算書): the cost build-up sheet fills the breakdown, the unit-price sheet its tables
// and overhead values.
#include "costcalc/printouts/PrintListBase.h"

#include <QString>
#include <array>

namespace zq::printouts {

// The cover letter.
struct TSekPaPrnItem_KGM
{
    QString KojiBangou, HakkouBi, AteSyaName, AteDaiName, KaisyaName, KaisyaJyusyo;
    QString DaiHyoYakuName, DaiHyoShimei;
    bool DairiNoPut = false; // the agent is not printed
    QString DairiName, DairiShimei, KojiName;
    Extended Kingaku = 0; // the sum of the breakdown's amounts
};
class TSekPaPrnList_KGM : public TPrintItemList<TSekPaPrnItem_KGM>
{
};

// One priced item of the estimate breakdown.
struct TSekPaPrnItem_UWK
{
    qint32 Key = 0; // TREENO of the item's node
    QString KoshuName, Name, Kikaku, Tani;
    Extended Suryo = 0, ZenkaiSuryo = 0, Tanka = 0, Kingaku = 0;
    QString TankaHyoText; // "第%s号単価表"
    bool Changed = false;
};
class TSekPaPrnList_UWK : public TKeyedPrintList<TSekPaPrnItem_UWK>
{
};

// One row of a unit-price table.
struct TSekPaPrnItem_TNK_M
{
    qint32 RefTankaNo = 0; // the list number of the row's item, 0 for total rows
    QString Code, Name, Kikaku, Tani;
    QString Suryo, ZenkaiSuryo, Tanka, ZenkaiTanka, Kingaku, ZenkaiKingaku;
    QString KanrihiKbn, RomuHosei, BugakariHosei;
    QString TankaHosei; // not printed
    qint32 RefTankaHyoNo = 0;
    bool Changed = false;
};
class TSekPaPrnList_TNK_M : public TPrintItemList<TSekPaPrnItem_TNK_M>
{
};

// One unit-price table; it owns its rows.
struct TSekPaPrnItem_TNK
{
    qint32 Order = 0;
    qint32 TankaNo = 0;
    qint16 Jisu = 0;
    QString Name, Kikaku, Tani;
    QString TaniSuryo, ZenkaiTaniSuryo, Tanka, ZenkaiTanka;
    TSekPaPrnList_TNK_M Rows;
    qint32 TankaHyoNo = 0;
    bool Changed = false;
};
class TSekPaPrnList_TNK : public TPriceTablePrintList<TSekPaPrnItem_TNK>
{
};

// One overhead statement.
struct TSekPaPrnItem_SKH
{
    QString KojiBangou, KojiName, ZaisanName, KojiKoshu, KojiShurui;
    // The three rates, the bases and supplied parts, the excluded amounts, the target amounts
    // and the overhead amounts of the item's 代価表.
    std::array<Extended, 19> Values{};
};
class TSekPaPrnList_SKH : public TPrintItemList<TSekPaPrnItem_SKH>
{
};

} // namespace zq::printouts
