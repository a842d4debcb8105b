#pragma once
// The registered unit-price picker (登録単価選択) without its window: every known variant of a
// registered-price code (the item itself, the work's registered prices, the entries of the
// caller's price list) sorted by month and texts, the look-up of the typed texts in the current
// month that decides between picking an entry and registering a new one, and the two ends.
#include "calcsheets/SbtItem.h"
#include "foundation/LibList.h"

#include <optional>
#include <vector>

namespace zq {

class TFYTankaList;
struct TFYTankaItem;

namespace unitprice {

using calcsheets::TZryObj;

// The variants. Of each TZryObj: Code, Name, Kika, Tani; PerAnsr the price as text (may be
// empty); PerSury the month "YYYYMMDD"; SagyoFlag 1 for the item's own entry, DoshituFlag 1 for a
// registered price, CyotatuFlag 1 for an entry of the price list.
class TYList : public TListObject<TZryObj>
{
public:
    // Month, name, 規格, unit, each by ordinal comparison.
    static int Compare(const TZryObj &a, const QString &month, const QString &name,
                       const QString &kika, const QString &tani);
    void Sort();
    // Binary search of the sorted list; -1 when absent.
    int Find(const QString &month, const QString &name, const QString &tani,
             const QString &kika) const;
};

// One row of the list view.
struct TYListRow
{
    QString Month, Code, Name, Kika, Tani, Price;
};

// What the typed texts find in the current month.
struct TYLookup
{
    int Index = -1;           // the entry found, -1 none
    bool RegisterMode = true; // 新規登録 enabled, 選択 disabled, the price editable
    QString Price;            // the found entry's price text when it is registered or listed
};

class TZryRefYModel
{
public:
    // Item is the material record the choice goes into, List the caller's price list (neither
    // owned). The current month is the first of the month of Date; ShowPrice is the price
    // column of the public-works cost mode.
    void Setup(TZryObj *item, TFYTankaList *list, const QString &date, bool showPrice);
    // Fills the variants from the item, Registered (the work's prices of the code) and the
    // price list, merged where month and texts agree, and sorted.
    void BuildList(const std::vector<TFYTankaItem> &registered);

    const TYList &Entries() const { return m_list; }
    const QString &Month() const { return m_month; }
    bool ShowPrice() const { return m_showPrice; }
    std::vector<TYListRow> Rows() const;
    // The row to focus: the item's own entry, else the first; -1 for an empty list.
    int OwnRow() const;
    // The edits' texts a row puts into the panel (price "0" when empty).
    TZryObj RowTexts(int index) const;
    TYLookup Lookup(const QString &name, const QString &kika, const QString &tani) const;
    // 新規登録: an error text for an empty name; otherwise the record takes the texts and the
    // list the typed price of the current month.
    std::optional<QString> Register(const QString &name, const QString &kika, const QString &tani,
                                    const QString &price);
    // 選択: false when the texts are not an entry of the current month; otherwise the record
    // takes the entry's texts, and an entry neither registered nor listed adds the typed price.
    bool Select(const QString &name, const QString &kika, const QString &tani,
                const QString &price);

private:
    void Merge(std::unique_ptr<TZryObj> entry, int flagOf);
    void AddToPriceList(const QString &name, const QString &kika, const QString &tani,
                        const QString &price);

    TZryObj *m_item = nullptr;
    TFYTankaList *m_priceList = nullptr;
    QString m_month;
    bool m_showPrice = false;
    TYList m_list;
};

} // namespace unitprice
} // namespace zq
