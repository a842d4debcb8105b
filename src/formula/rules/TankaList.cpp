/*
 * Works out unit prices of item codes and keeps the prices typed over them. The two in-memory
 * lists and the registered table share one key of code, month, name, kika and tani, so an entry of
 * one can be looked up in another. Master prices are found by kind of code and date instead, and a
 * price typed in the sheet's document goes before them. ResolveTanka reads the price list, then
 * the table; SaveToRegistered and RegisterInputTanka write the table. The lists must stay sorted,
 * because Find is a binary search.
 */
#include "formula/rules/TankaList.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <array>

namespace zq {

namespace {

using TKey = std::array<QString, 5>;

// The field order fixes the sort order of the lists and the range values for the registered table,
// so it must agree with that table's first index and with the names in AppendRegistered.
template <class Item> TKey KeyOf(const Item &item)
{
    return {item.Code, item.Ymd, item.Name, item.Kika, item.Tani};
}

// Field by field, ordinal and case-sensitive.
int CompareKeys(const TKey &a, const TKey &b)
{
    // The first differing field decides: with equal codes, 20240401 sorts before 20240501 whatever
    // the names are.
    for (size_t i = 0; i < a.size(); ++i)
        if (const int r = QString::compare(a[i], b[i], Qt::CaseSensitive))
            return r < 0 ? -1 : 1;
    return 0;
}

// Needs a list sorted by CompareKeys, otherwise a present key can be missed. Callers take a
// negative result as absent.
template <class List> int FindKey(const List &list, const TKey &key)
{
    return list.BinarySearch(
        key, [](const auto &l, int i, const TKey &k) { return CompareKeys(KeyOf(*l[i]), k); });
}

template <class List> void SortByKey(List &list)
{
    ShellSort(list, list.Count(), [](auto &l, int i, int j) {
        if (CompareKeys(KeyOf(*l[i]), KeyOf(*l[j])) <= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

int Field(TMyTbl &t, const char *name)
{
    return t.IndexOfField(QString::fromLatin1(name));
}

QVariantList KeyValues(const TKey &key)
{
    return {key[0], key[1], key[2], key[3], key[4]};
}

// Ranges the registered prices on Key; true when a row of it exists (the cursor stands on it).
bool RangeRegistered(TTblYLW &t, const TKey &key)
{
    if (!t.Active())
        t.Open();
    // The index is chosen first because the range values apply to its fields. Equal bounds leave
    // just this key, and First puts the cursor on its row, which SaveToRegistered then edits or
    // deletes.
    t.SelectIndex(0);
    t.SetRange(KeyValues(key), KeyValues(key));
    t.First();
    return !t.Eof();
}

void AppendRegistered(TTblYLW &t, const TKey &key, Extended price)
{
    t.Append();
    static const char *const names[] = {"YTNKCODE", "KOJITANKAYMD", "YTNKNAME", "YTNKKIKA",
                                        "YTNKTANI"};
    for (size_t i = 0; i < key.size(); ++i)
        t.SetString(Field(t, names[i]), key[i]);
    t.SetFloat(Field(t, "YTNKTANKA"), price);
    t.SetString(Field(t, "DATAHOZON"), QStringLiteral("0"));
    t.Post();
}

// The valid row's price of a master ranged on Key; 0 when none.
Extended ValidPrice(TMyTbl &t, const QVariantList &key, const QString &date, const char *priceField)
{
    // A valid row priced 0 and a missing row look the same to the caller, and GetZairyoTanka falls
    // back to the area on either.
    return FindValidMasterRow(t, key, date) ? t.GetFloat(Field(t, priceField)) : 0;
}

} // namespace

// ------------------------------------------------------------------ price list

TFYTankaItem *TFYTankaList::AddItem(const QString &code, const QString &date, const QString &name,
                                    const QString &kika, const QString &tani, Extended mstTanka,
                                    Extended inpTanka)
{
    if (!IsPricedCode(code))
        return nullptr;
    // The day drops out of the key: for the same item, 20240402 and 20240415 both become 20240401,
    // so the second is refused and the first entry keeps its prices.
    const QString month = FirstOfMonthYmd(date);
    if (month.isEmpty() || Find(code, month, name, kika, tani) >= 0)
        return nullptr;
    return FindOrAdd(code, month, name, kika, tani, mstTanka, inpTanka);
}

TFYTankaItem *TFYTankaList::FindOrAdd(const QString &code, const QString &month,
                                      const QString &name, const QString &kika, const QString &tani,
                                      Extended mstTanka, Extended inpTanka)
{
    // An existing entry comes back with its own prices; the two passed in count only for a new
    // one.
    if (const int i = Find(code, month, name, kika, tani); i >= 0)
        return GetItem(i);
    auto item = std::make_unique<TFYTankaItem>(
        TFYTankaItem{code, month, name, kika, tani, mstTanka, inpTanka});
    // Taken before the move empties item; after Sort the new entry's position is no longer known.
    TFYTankaItem *result = item.get();
    Add(std::move(item));
    Sort();
    return result;
}

int TFYTankaList::Find(const QString &code, const QString &month, const QString &name,
                       const QString &kika, const QString &tani) const
{
    return FindKey(*this, {code, month, name, kika, tani});
}

void TFYTankaList::Sort()
{
    SortByKey(*this);
}

bool TFYTankaList::SaveToRegistered(TTblYLW &t) const
{
    bool changed = false;
    for (const auto &item : *this) {
        const TKey key = KeyOf(*item);
        // With a master price of 1000, a typed 1200 is appended or replaces a registered 1100,
        // while a typed 1000 deletes the row. A table that already agrees is not written.
        const bool typed = !FloatEquals(item->InpTanka, item->MstTanka);
        if (!RangeRegistered(t, key)) {
            if (typed) {
                AppendRegistered(t, key, item->InpTanka);
                changed = true;
            }
        } else if (!typed) {
            t.Delete();
            changed = true;
        } else if (!FloatEquals(t.GetFloat(Field(t, "YTNKTANKA")), item->InpTanka)) {
            t.Edit();
            t.SetFloat(Field(t, "YTNKTANKA"), item->InpTanka);
            t.Post();
            changed = true;
        }
    }
    return changed;
}

bool TFYTankaList::SaveToRegistered(TDbTblTool &tool) const
{
    if (Count() == 0)
        return false;
    TPooledTable<TTblYLW> table(tool, std::nullopt, true);
    return SaveToRegistered(*table);
}

bool SearchTankaList(const TFYTankaList &list, const QString &code, const QString &month,
                     const QString &name, const QString &kika, const QString &tani, Extended &price)
{
    const int i = list.Find(code, month, name, kika, tani);
    if (i < 0)
        return false;
    price = list[i]->InpTanka;
    return true;
}

// ------------------------------------------------------------------ remark list

TFYTankaTekiyoItem *TFYTankaTekiyoList::AddItem(const QString &code, const QString &date,
                                                const QString &name, const QString &kika,
                                                const QString &tani, const QString &remark)
{
    if (!IsPricedCode(code))
        return nullptr;
    const QString month = FirstOfMonthYmd(date);
    if (month.isEmpty())
        return nullptr;
    // Remarks gather under one entry per key, each text once. The key does not change, so no new
    // sort is needed.
    if (const int i = Find(code, month, name, kika, tani); i >= 0) {
        TListString &remarks = GetItem(i)->Remarks;
        if (remarks.IndexOf(remark) < 0)
            remarks.Add(remark);
        return nullptr;
    }
    auto item = std::make_unique<TFYTankaTekiyoItem>();
    item->Code = code;
    item->Ymd = month;
    item->Name = name;
    item->Kika = kika;
    item->Tani = tani;
    // A blank remark still creates the entry, with an empty list.
    if (!remark.trimmed().isEmpty())
        item->Remarks.Add(remark);
    TFYTankaTekiyoItem *result = item.get();
    Add(std::move(item));
    Sort();
    return result;
}

int TFYTankaTekiyoList::Find(const QString &code, const QString &month, const QString &name,
                             const QString &kika, const QString &tani) const
{
    return FindKey(*this, {code, month, name, kika, tani});
}

void TFYTankaTekiyoList::Sort()
{
    SortByKey(*this);
}

// ------------------------------------------------------------------ master prices

Extended GetRoumuTanka(TDbTblTool &tool, const QString &code, const QString &areaCode,
                       const QString &date)
{
    TPooledTable<TTblMRT> t(tool, std::nullopt, true);
    return ValidPrice(*t, {code, QStringLiteral("2"), areaCode}, date, "ROUMUTANKA");
}

Extended GetZairyoTanka(TDbTblTool &tool, const QString &code, const QString &areaCode,
                        const QString &districtCode, const QString &date)
{
    // The numbered variant only when the district's first character names an existing table.
    QString suffix = districtCode.left(1);
    if (suffix.isEmpty() || !IsSafeIdentifier(suffix) || !tool.TableExists<TTblMZT>(suffix))
        suffix.clear();
    // Both lookups below use this one table, so the area's price also comes from the numbered
    // variant when that was chosen.
    TPooledTable<TTblMZT> t(tool, suffix, true);
    Extended price = 0;
    if (districtCode != areaCode)
        price = ValidPrice(*t, {code, QStringLiteral("3"), districtCode}, date, "ZAIRYTANKA");
    // A district price of 0 counts as none: district 0 and area 850 give 850, while district 900
    // is returned without this lookup. Equal codes skip the district step.
    if (price == 0)
        price = ValidPrice(*t, {code, QStringLiteral("2"), areaCode}, date, "ZAIRYTANKA");
    return price;
}

Extended GetTankaWithTool(const QString &code, const QString &unitText, const TXMLTag *doc,
                          const QString &areaCode, const QString &districtCode, const QString &date,
                          TDbTblTool &tool)
{
    if (!IsPricedCode(code))
        return 0;
    const QString key = ToMasterYmd(date);
    if (IsKikaiCode(code))
        return GetKikaiTanka(tool, code, unitText, doc, key);
    if (IsRoumuCode(code))
        return GetRoumuTanka(tool, code, areaCode, key);
    // Any priced code that is neither machine nor labour ends here, so the order of the tests
    // above decides which master is read.
    return GetZairyoTanka(tool, code, areaCode, districtCode, key);
}

Extended GetTanka(TDbTblTool &tool, const QString &code, const QString &unitText,
                  const TXMLTag *doc, const QString &areaCode, const QString &districtCode,
                  const QString &date)
{
    if (!IsPricedCode(code))
        return 0;
    if (doc) {
        TXMLNode *block = doc->GetNode(doc->FindRoot(), {QStringLiteral("%blst_data")});
        const QString typed = doc->ReadString(block, QStringLiteral("%st_inputtanka"));
        // Any text counts as a typed price, so an entered 0 is returned and does not fall back to
        // the master.
        if (!typed.isEmpty())
            return StrToFloatSafe(typed);
    }
    return GetTankaWithTool(code, unitText, doc, areaCode, districtCode, date, tool);
}

// ------------------------------------------------------------------ registered prices

bool LookupRegisteredTanka(TDbTblTool &tool, const QString &code, const QString &month,
                           const QString &name, const QString &kika, const QString &tani,
                           Extended &price)
{
    TPooledTable<TTblYLW> t(tool, std::nullopt, true);
    // The month is matched as given: a full date such as 20240415 would miss a row stored under
    // 20240401.
    if (!RangeRegistered(*t, {code, month, name, kika, tani}))
        return false;
    price = t->GetFloat(Field(*t, "YTNKTANKA"));
    return true;
}

Extended ResolveTanka(TDbTblTool &tool, const QString &code, const QString &date,
                      const QString &name, const QString &kika, const QString &tani,
                      const TFYTankaList *list, Extended value, Extended defaultValue,
                      const std::optional<QString> &secondDate)
{
    if (!IsPricedCode(code))
        return defaultValue;
    Extended price = 0;
    // The list goes first, so prices not yet saved win over registered ones, and the table is read
    // only on a miss.
    auto lookup = [&](const QString &month) {
        return (list && SearchTankaList(*list, code, month, name, kika, tani, price)) ||
               LookupRegisteredTanka(tool, code, month, name, kika, tani, price);
    };
    const QString m1 = FirstOfMonthYmd(date);
    bool found = lookup(m1);
    // The second date helps only in another month: 20240415 and 20240428 both give 20240401, and
    // the same lookup would miss again.
    if (!found && secondDate) {
        const QString m2 = FirstOfMonthYmd(*secondDate);
        if (m2 != m1)
            found = lookup(m2);
    }
    // For a machine a set value beats even a price found above: value 500 against a registered 700
    // gives 500, value 0 gives 700.
    if (IsKikaiCode(code) && !FloatIsZero(value))
        return value;
    return found ? price : value;
}

void RegisterInputTanka(TTblTLW &rows, TTblYLW &registered, qint32 listNo)
{
    // Registering waits until all rows are read, because a later row of another sheet can still
    // rule out a key of this one.
    TFYTankaList own, others;
    if (!rows.Active())
        rows.Open();
    rows.SelectIndex(0);
    // A range left on the table would hide rows of other sheets, and prices they share would then
    // be registered.
    rows.CancelRange();
    const int delCount = Field(rows, "DELCOUNT"), kind = Field(rows, "TANSLISTKUBN"),
              sign = Field(rows, "SENTAKUSIGN"), code = Field(rows, "ZAIRCODE"),
              doc = Field(rows, "TANSLISTSANSIKI"), sheet = Field(rows, "SUMLISTNO");
    const QString blcalc = QStringLiteral("%blcalc"), blprice = QStringLiteral("%blktankakeiyaku");
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (rows.GetInteger(delCount) != 0 || IsTLWRootRow(rows) ||
            SheetKindBase(SheetKindFromCode(rows.GetString(kind))) != skPriceBreakdown ||
            rows.GetSmallint(sign) != 1 || !IsPricedCode(rows.GetString(code)))
            continue;
        const std::shared_ptr<TXMLTag> xml = DocumentOf(rows, doc);
        TXMLNode *root = xml ? xml->FindRoot() : nullptr;
        TXMLNode *calc = xml ? xml->GetNode(root, {blcalc}) : nullptr;
        TXMLNode *price = xml ? xml->GetNode(root, {blprice}) : nullptr;
        if (!calc || !price)
            continue;
        const Extended typed = StrToFloatSafe(xml->ReadString(price, QStringLiteral("%inptnk")));
        const Extended master = rows.GetFloat(Field(rows, "MSTTANKA"));
        const bool ownSheet = rows.GetInteger(sheet) == listNo;
        // A row of another sheet counts even at the master price, since its use alone blocks the
        // key: typed 1200 here and 1000 there registers nothing.
        if (ownSheet && FloatEquals(typed, master))
            continue;
        (ownSheet ? own : others)
            .AddItem(rows.GetString(code), rows.GetString(Field(rows, "TEKIYOUYMD")),
                     rows.GetString(Field(rows, "TANSLISTNAME")),
                     rows.GetString(Field(rows, "TANSLISTKIKA")),
                     xml->ReadString(calc, QStringLiteral("%unt")), master, typed);
    }
    for (const auto &item : own) {
        const TKey key = KeyOf(*item);
        // A registered row is kept even when its price differs, unlike in SaveToRegistered, which
        // updates it.
        if (FindKey(others, key) < 0 && !RangeRegistered(registered, key))
            AppendRegistered(registered, key, item->InpTanka);
    }
}

void RegisterInputTanka(TDbTblTool &tool, qint32 listNo)
{
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    TPooledTable<TTblYLW> registered(tool, std::nullopt, true);
    RegisterInputTanka(*rows, *registered, listNo);
}

} // namespace zq
