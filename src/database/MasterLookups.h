#pragma once
// Look-ups over the masters that dialogs fill their lists from, valid at a design's date, and
// the fixed cost-item names. The database controller offers them for the open design.
#include "database/TreeMaster.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace zq {

class TMyDb;
class TZQResource;

// What the look-ups need of the open design.
struct TDesignMasterKey
{
    QString Date; // the design's reference date "YYYYMMDD"
    qint16 SystemKubn = -1;
    QString JichitaiCode;
    qint16 GyomuKubn = -1;
    bool TrackWorkMode = false; // the track-work quotation edition
    bool Complete() const { return SystemKubn >= 0 && !JichitaiCode.isEmpty() && GyomuKubn >= 0; }
};

// Reads TREEMST rows of the given keys (a negative number or an empty text: any) up to
// MaxLevel into List and, when View is given, the rows of levels 0 to 2 into View.
int QueryTreeMaster(TMyDb &db, TMasterNodeView *view, TMstLstTRM &list, qint16 gyomuKubn,
                    qint16 systemClass, const QString &municipality, const QString &date,
                    int maxLevel);
// Empties View2 and List2 and copies View's nodes, depth first, with copies of their items.
void CopyTreeMaster(TMasterNodeView &view, TMasterNodeView &view2, TMstLstTRM &list2);

// Prefectures valid at Date: "code：name", price-region code and code.
void FillKenLists(TMyDb &db, QStringList *target1, QStringList *target2, QStringList *target3,
                  const QString &date);
// Price districts of a prefecture valid at Date: "code：name" and code.
void FillChikuLists(TMyDb &db, QStringList *target1, QStringList *target2, const QString &kenCode,
                    const QString &date);
// Displayed work types of the design: "code：name", code and application standard.
void FillKousyuLists(TMyDb &db, const TDesignMasterKey &design, QStringList *target1,
                     QStringList *target2, QStringList *target3);
// Displayed overhead terms of the design whose code begins with the prefix PrefixIndex.
void FillYougoLists(TMyDb &db, const TDesignMasterKey &design, QStringList *target1,
                    QStringList *target2, QStringList *target3, int prefixIndex);
// The large-city coefficient of a work type and term at the design's date.
bool GetDaitoshiKeisu(TMyDb &db, const TDesignMasterKey &design, const QString &kousyuCode,
                      const QString &yougoCode, Extended &value);

// Distinct units of a master for one system and municipality, kept until another key is asked.
struct TUnitNameCache
{
    qint16 Key = -1;
    QString KeyText;
    QStringList Items;
};
// Units of the tree master (into Box).
void FillTaniList(TMyDb &db, TUnitNameCache &cache, QStringList &box, qint16 systemClass,
                  const QString &municipality);
// Units of the material master.
void FillZairTaniList(TMyDb &db, TUnitNameCache &cache, QStringList &box, qint16 systemClass,
                      const QString &municipality);

// The recent orderer names.
void FillRecentHachu(QStringList &box);

// The conversion and rounding rule texts (CONVERTTBL, TANIMARUME) of a material: of its last
// row valid at Date in the material table, which is opened for the search and closed again on
// every path. False when no row is valid.
bool FindZairyoMarumeTexts(TTblZAM &table, qint16 systemClass, const QString &municipality,
                           const QString &zairCode, const QString &date, QString &convertTbl,
                           QString &taniMarume);

// The four one-character flags of a TOTALFLAG text; anything but a digit counts as 0.
std::array<qint32, 4> TotalFlagDigits(const QString &text);

// The fields of a material's last ZAIRYMST row valid at Date that the material dialogs show.
struct TZairyoMasterRow
{
    QString Name, Kika, Tani, ConvertTbl, TaniMarume, TotalFlag;
    qint32 ZairDist = 0;
};
// The last row of the material valid at Date (texts compared as CP932); the table is opened for
// the search and closed again on every path. None when no row is valid.
std::optional<TZairyoMasterRow> FindValidZairyoRow(TTblZAM &table, qint16 systemClass,
                                                   const QString &municipality,
                                                   const QString &zairCode, const QString &date);

// The sales-tax rate valid at the design's date; 0 without a date.
int GetDesignSalesTaxRate(const TZQResource &resource, const TDesignMasterKey &design);

// ---- cost name tables
QString GetSyokeihiName(int index, const TDesignMasterKey &design);
// Mode 0 and 1 append the suffix of that mode; any other mode gives the name alone.
QString GetSyokeihiNameEx(int index, int suffixIndex, int mode, const TDesignMasterKey &design);
QString GetCostLevelName(int index);
// Plain, or enclosed in full-width parentheses.
QString GetCostLevelNameEx(int index, bool plain);
QString GetKasetuItemName(int index, const TDesignMasterKey &design);
// The overhead-term prefixes.
const QStringList &OverheadTermPrefixes();
inline bool BothOne(int a, int b)
{
    return a == 1 && b == 1;
}

} // namespace zq
