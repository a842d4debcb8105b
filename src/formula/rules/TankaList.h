#pragma once
// Unit prices of item codes at a project's price date and place, the sorted price lists the cost
// sheets keep while they work, and the registered prices of a work: prices typed on a unit-price
// sheet in place of the master price, kept so that later sheets of the work find them.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <optional>

namespace zq {

class TDbTblTool;
class TTblTLW;
class TTblYLW;
class TXMLTag;

// One price-list entry; the key is (code, month, name, 規格, unit).
struct TFYTankaItem
{
    QString Code;
    QString Ymd; // "YYYYMM01"
    QString Name;
    QString Kika;
    QString Tani;
    Extended MstTanka = 0;
    Extended InpTanka = 0;
};

class TFYTankaList : public TListObject<TFYTankaItem>
{
public:
    // The new entry, or nullptr when the code is not priced, Date gives no month, or the key is
    // already present.
    TFYTankaItem *AddItem(const QString &code, const QString &date, const QString &name,
                          const QString &kika, const QString &tani, Extended mstTanka,
                          Extended inpTanka);
    // The entry of the key, made when absent; Month is taken as it stands.
    TFYTankaItem *FindOrAdd(const QString &code, const QString &month, const QString &name,
                            const QString &kika, const QString &tani, Extended mstTanka,
                            Extended inpTanka);
    int Find(const QString &code, const QString &month, const QString &name, const QString &kika,
             const QString &tani) const;
    void Sort();
    // Writes the entries into the registered prices of the tool's work: a typed price that
    // differs from the master price is appended or updated, one equal to it removes the row.
    // True when any row changed.
    bool SaveToRegistered(TDbTblTool &tool) const;
    bool SaveToRegistered(TTblYLW &table) const;
};

// The typed price of the list's entry of the key.
bool SearchTankaList(const TFYTankaList &list, const QString &code, const QString &month,
                     const QString &name, const QString &kika, const QString &tani,
                     Extended &price);

// One entry of remarks per key.
struct TFYTankaTekiyoItem
{
    QString Code;
    QString Ymd;
    QString Name;
    QString Kika;
    QString Tani;
    TListString Remarks;
};

class TFYTankaTekiyoList : public TListObject<TFYTankaTekiyoItem>
{
public:
    // A new entry for a new key (nullptr also when an existing entry only received the remark).
    TFYTankaTekiyoItem *AddItem(const QString &code, const QString &date, const QString &name,
                                const QString &kika, const QString &tani, const QString &remark);
    int Find(const QString &code, const QString &month, const QString &name, const QString &kika,
             const QString &tani) const;
    void Sort();
};

// The master price of Code at Date ("YYYYMMDD") for the project's price area and district;
// 0 for a code without a unit price. The sheet's own typed price wins when it has one.
Extended GetTanka(TDbTblTool &tool, const QString &code, const QString &unitText,
                  const TXMLTag *doc, const QString &areaCode, const QString &districtCode,
                  const QString &date);
// The master price alone, through the caller's tool.
Extended GetTankaWithTool(const QString &code, const QString &unitText, const TXMLTag *doc,
                          const QString &areaCode, const QString &districtCode, const QString &date,
                          TDbTblTool &tool);
// Labour price of the area at a date in master key form.
Extended GetRoumuTanka(TDbTblTool &tool, const QString &code, const QString &areaCode,
                       const QString &date);
// Material and other prices: the district's price, else the area's.
Extended GetZairyoTanka(TDbTblTool &tool, const QString &code, const QString &areaCode,
                        const QString &districtCode, const QString &date);

// The price a priced row takes: from the list, else the work's registered prices, at the month
// of Date and then of SecondDate; Value when nothing is found and for a machine whose Value is
// set; Default for a code without a unit price.
Extended ResolveTanka(TDbTblTool &tool, const QString &code, const QString &date,
                      const QString &name, const QString &kika, const QString &tani,
                      const TFYTankaList *list, Extended value, Extended defaultValue,
                      const std::optional<QString> &secondDate = std::nullopt);

// The registered price of the key in the tool's work.
bool LookupRegisteredTanka(TDbTblTool &tool, const QString &code, const QString &month,
                           const QString &name, const QString &kika, const QString &tani,
                           Extended &price);

// Registers the prices typed on the price rows of sheet ListNo that no other sheet of the work
// uses; rows already registered stay as they are.
void RegisterInputTanka(TDbTblTool &tool, qint32 listNo);
void RegisterInputTanka(TTblTLW &rows, TTblYLW &registered, qint32 listNo);

} // namespace zq
