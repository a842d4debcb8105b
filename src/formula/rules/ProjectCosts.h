#pragma once
// Cost settings of the project as a whole, kept in its attribute row: the construction place,
// the contract rates, the overhead corrections and the price dates of its contract prices,
// with two lookups on the productivity standards.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace zq {

class TXMLTag;
class TMyTbl;
class TDbTblTool;
class TRecMBA;

struct TFSekoChikuItem
{
    QString KenCode;      // KENCODE
    QString ChikuKenCode; // CHIKUKENCODE
    QString ChikuCode;    // CHIKUCODE
};

void InitSekoChiku(TFSekoChikuItem &item);
// Cleared without a table.
void GetSekoChiku(TMyTbl *table, TFSekoChikuItem &item);
void SetSekoChiku(TMyTbl *table, const TFSekoChikuItem &item);
bool SekoChikuEquals(TMyTbl *table, const TFSekoChikuItem &item);
bool HasSekoChiku(TMyTbl *table);

struct TFKeiyakuRates
{
    Extended KyoutuKasetuRitu = 0; // common temporary works
    Extended GenbaKanriRitu = 0;   // site management
    Extended IpanKanriRitu = 0;    // general management
};

void InitKeiyakuRates(TFKeiyakuRates &rates);
void GetKeiyakuRates(TMyTbl *table, TFKeiyakuRates &rates);
void ReadKeiyakuRates(const TXMLTag &doc, TFKeiyakuRates &rates);
void SetKeiyakuRates(TMyTbl &table, const TFKeiyakuRates &rates);
void WriteKeiyakuRates(TXMLTag &doc, const TFKeiyakuRates &rates);

// A flag with a rate or amount.
struct TFNinItem
{
    bool Umu = false;
    Extended Value = 0;
    bool operator==(const TFNinItem &) const = default;
};

struct TFSyokeihiHoseiItem
{
    QString Syukousyu;
    QString KkSekouTiiki;
    QString KkJyosetu;
    bool IuKeijyoumu = false;
    bool IuSigaiti = false;
    QString GkSekouTiiki;
    int32_t GkToukiNissu = 0;
    int32_t GkKoukiNissu = 0;
    QString GkSekisetuTiiki;
    bool GkKinkyu = false;
    bool GkSaboujisuberi = false;
    bool TkKeijyoumu = false;
    QString TkSekouTiiki;
    int32_t TkJyunkoujihi = 0;
    int32_t TkTsumiageHiyou = 0;
    int32_t TkTyusiNissu = 0;
    bool IkZaidanHoujin = false;
    QString IkMaebarai;
    QString IkKeiyakuHosyou;
    int32_t SyouhizeiRitu = -1;
    std::array<TFNinItem, 6> Nin;     // kk iu gk ik kr kj: ..niniumu / ..niniritu
    std::array<TFNinItem, 6> GsNin;   // gs..niniumu / gs..niniritu
    std::array<TFNinItem, 6> GsNinit; // gs..ninitumu / gs..ninitkin
    std::array<QString, 6> GsNinTeki; // gs..niniteki
    QString GsSyouhizeiTeki;
    TFSyokeihiHoseiItem();
};

// Block of the project document for an overhead-correction kind (0-2); empty otherwise.
QString SyokeihiHoseiBlock(int kind);
void InitSyokeihiHosei(TFSyokeihiHoseiItem &item);
void ReadSyokeihiHosei(int kind, TMyTbl *table, TFSyokeihiHoseiItem &item);
void ReadSyokeihiHosei(int kind, const TXMLTag &doc, TFSyokeihiHoseiItem &item);
void WriteSyokeihiHosei(int kind, TMyTbl &table, const TFSyokeihiHoseiItem &item);
void WriteSyokeihiHosei(int kind, TXMLTag &doc, const TFSyokeihiHoseiItem &item);
bool HasSyokeihiHosei(TMyTbl *table);

// The price dates of the project's contract prices (only when it is revised), then its own
// master date when asked; sorted, without duplicates.
void GetKeiyakuYmdList(TDbTblTool &tool, TMyTbl *table, QStringList &list, bool includeOwnDate);
// True when a selected unit-price row of a price-build-up sheet (of sheet SheetNo only, when it
// is not -1) has a price date outside the project's list or a place other than the project's.
bool HasTankaChikuMismatch(TDbTblTool &tool, TMyTbl &table, qint32 sheetNo = -1);

// The start date of the latest productivity standard valid at Ymd (cached by query).
void GetBugakStartYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &bugakariCode, const QString &ymd, QString &startYmd);
// The standard that starts at StartYmd with its conditions, components, constants and links
// (cached by query); nil when the cache holds no row for it.
const TRecMBA *GetBugakStandard(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                                const QString &bugakariCode, const QString &startYmd);
// The latest standard valid at Ymd with its details (cached by query); nil when none.
const TRecMBA *GetBugakStandardAt(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                                  const QString &bugakariCode, const QString &ymd);
// True when the standard's constants starting at Ymd hold a row with formula flag "8".
bool HasSikiFlag8(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                  const QString &bugakariCode, const QString &ymd);

// The small search records of the unit-price search dialogs. The unit-price search keeps its
// last search here: used, page, mode (0 words, 1 code, 2 classification), the texts price date
// "YYYYMMDD", words and code, and the entry chosen in each classification box.
struct TFTankaSearch
{
    bool Flag1 = false;
    int32_t Number = 0;
    quint8 Flag2 = 0; // a byte: the search mode takes three values
    std::array<QString, 3> Texts;
    std::array<int32_t, 4> Selectors{-1, -1, -1, -1};
};
using TankaSearchCond = TFTankaSearch;
struct TFTankaSelect
{
    bool Flag = false;
    std::array<int32_t, 6> Selectors{-1, -1, -1, -1, -1, -1};
    QString Text;
};
void InitTankaSearch(TFTankaSearch &record);
void CopyTankaSearch(const TFTankaSearch &source, TFTankaSearch &destination);
void InitTankaSelect(TFTankaSelect &record);

} // namespace zq
