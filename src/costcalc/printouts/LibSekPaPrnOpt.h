#pragma once
// The item records and lists into which the cost forms print dialog collects what it prints
// (cover, design breakdown, unit-price tables, registered prices, overhead breakdowns and
// settings, batch-update settings), filled by the cost build-up sheet, the unit-price sheet
// and the settings dialogs; and the default names of the print kinds.
#include "costcalc/printouts/PrintListBase.h"

#include <QString>
#include <array>

namespace zq::printouts {

// The default names of the print kinds, in kind order.
extern const std::array<QString, 8> TPrnOptType_Str;

// A registered unit price.
struct TSekPaPrnOptItem_TRK
{
    QString Code, Name, Kikaku, Tani;
    Extended Tanka = 0;
    QString TorokuYM; // "YYYY年MM月"; empty for special items
    QString Tekiyo;
    bool Used = false;    // a 代価表 row of the design uses the price
    bool Special = false; // taken from a 代価表 row, not from the registered prices
};
class TSekPaPrnOptList_TRK : public TPrintItemList<TSekPaPrnOptItem_TRK>
{
public:
    // By code, name, 規格, unit and registration month, each compared by its CP932 bytes.
    void Sort();
};

// One row of an overhead breakdown.
struct TSekPaPrnOptItem_SKU
{
    QString Caption;
    Extended Value = 0;
    bool HasValue = false; // false: a text row
    QString UnitText;      // "  " after an amount, "% " after a rate
    QString Tekiyo;
};
class TSekPaPrnOptList_SKU : public TPrintItemList<TSekPaPrnOptItem_SKU>
{
};

// The overhead settings as the settings dialog shows them, in its fixed order of 32 texts.
struct TSekPaPrnOptItem_SKH
{
    std::array<QString, 32> Texts;
};
class TSekPaPrnOptList_SKH : public TPrintItemList<TSekPaPrnOptItem_SKH>
{
};

// The batch update's application date and place.
struct TSekPaPrnOptItem_IKT
{
    QString TekiyoYMD; // "YYYYMMDD"
    QString SekoKen, SekoChiku;
};
class TSekPaPrnOptList_IKT : public TPrintItemList<TSekPaPrnOptItem_IKT>
{
};

// The cover's data.
struct TSekPaPrnOptItem_KGM
{
    QString KojiCode, KojiName, KojiChimei, HachuYM, HachuName, Jimusho, KeiyakuKbn;
    qint32 HenkoKaisu = 0; // 0 = the initial design
    QString ShuKoshu, ShutaruKoshu;
    qint32 KojiRyo = 0;
    QString KokiNissu; // the days followed by "日間"
    QString KokiFrom, KokiTo, ZenkaiKokiTo;
    QString SekoKen, SekoChiku;
    QString TekiyoYMD; // "YYYY年MM月DD日"
    Extended KojiHi = 0, ZenkaiKojiHi = 0;
    std::array<QString, 24> Syokei; // the 諸経費情報 column: headings and values
};
class TSekPaPrnOptList_KGM : public TPrintItemList<TSekPaPrnOptItem_KGM>
{
};

// One row of the design breakdown.
struct TSekPaPrnOptItem_UWK
{
    qint32 Key = 0; // TREENO of the row's node
    QString HenkoTitle, JigyoKbn, KojiKbn;
    qint32 Level = 0; // 1 工事区分, 2 工種, 3 種別, 4 細別
    QString Name, Kikaku, Tani;
    Extended Suryo = 0, ZenkaiSuryo = 0;
    Extended Tanka = 0, ZenkaiTanka = 0;
    Extended Kingaku = 0, ZenkaiKingaku = 0;
    Extended SuryoZogen = 0, KingakuZogen = 0;
    qint32 TankaNo = 0;    // the 代価表's first live row, for a 細別 with one
    qint32 TankaHyoNo = 0; // the table's number among the printed ones
    bool Changed = false;
};
class TSekPaPrnOptList_UWK : public TKeyedPrintList<TSekPaPrnOptItem_UWK>
{
};

// One row of a unit-price table.
struct TSekPaPrnOptItem_TNK_M
{
    qint32 RefTankaNo = 0; // the table the row refers to, 0 for none
    QString Code, Name, Kikaku, Tani;
    QString Suryo, ZenkaiSuryo, Tanka, ZenkaiTanka, Kingaku, ZenkaiKingaku;
    QString KanrihiKbn, Shikyuhin, RomuWarimashi, ZairyoHosei, TankaHosei, TekiyoText;
    qint32 RefTankaHyoNo = 0;
    bool Changed = false;
    QString Tekiyo;
};
class TSekPaPrnOptList_TNK_M : public TPrintItemList<TSekPaPrnOptItem_TNK_M>
{
};

// One unit-price table (代価表); it owns its rows.
struct TSekPaPrnOptItem_TNK
{
    qint32 Order = 0;   // running order in the collection
    qint32 TankaNo = 0; // the table's identity, the list number of the item it prices
    qint16 Jisu = 0;    // 1 = 1次, 2 = 2次 ...
    QString Name, Kikaku, Tani;
    QString TaniSuryo, ZenkaiTaniSuryo, Tanka, ZenkaiTanka;
    TSekPaPrnOptList_TNK_M Rows;
    qint32 TankaHyoNo = 0;
    bool Changed = false;
    bool RatioMode = false; // the rows give composition ratios
};
class TSekPaPrnOptList_TNK : public TPriceTablePrintList<TSekPaPrnOptItem_TNK>
{
};

} // namespace zq::printouts
