/*
 * Builds a sorted list of price variants for one material code and writes the picked or newly
 * typed variant back into the caller's record. Setup has to run first, because it supplies the
 * item, the price list and the month the other methods read. BuildList then leaves m_list sorted,
 * which Lookup and Select rely on for their binary search. Register and Select change the item and
 * may add to the price list but leave m_list alone, so the variants show such a change after the
 * next BuildList.
 */
#include "costcalc/unitprice/ZryRefY.h"

#include "costcalc/unitprice/RegisteredPrices.h"
#include "formula/rules/TankaList.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"

namespace zq::unitprice {

namespace {

const QString kEnterText = QStringLiteral("%sを入力してください。");

// The item's own entry starts with SagyoFlag alone and so counts as unknown until a registered or
// listed price is merged into it.
bool Known(const TZryObj &entry)
{
    return entry.DoshituFlag == 1 || entry.CyotatuFlag == 1;
}

std::unique_ptr<TZryObj> Entry(const TFYTankaItem &price)
{
    auto entry = std::make_unique<TZryObj>();
    entry->Code = price.Code;
    entry->Name = price.Name;
    entry->Kika = price.Kika;
    entry->Tani = price.Tani;
    entry->PerAnsr = FloatToPlainStr(price.InpTanka);
    entry->PerSury = price.Ymd;
    entry->SagyoFlag = 0;
    return entry;
}

} // namespace

// ------------------------------------------------------------------ list

int TYList::Compare(const TZryObj &a, const QString &month, const QString &name,
                    const QString &kika, const QString &tani)
{
    // The first field that differs decides: "20240401" against "20240501" gives -1 whatever the
    // names are.
    for (const auto &[x, y] : {std::pair{&a.PerSury, &month}, std::pair{&a.Name, &name},
                               std::pair{&a.Kika, &kika}, std::pair{&a.Tani, &tani}})
        if (const int r = QString::compare(*x, *y, Qt::CaseSensitive))
            return r < 0 ? -1 : 1;
    return 0;
}

void TYList::Sort()
{
    TListObject::Sort([](TListObject<TZryObj> &l, int i, int j) {
        const TZryObj &b = *l[j];
        if (Compare(*l[i], b.PerSury, b.Name, b.Kika, b.Tani) <= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

// The unit stands before kika here but after it in Compare; as both are strings, exchanged
// arguments would still compile.
int TYList::Find(const QString &month, const QString &name, const QString &tani,
                 const QString &kika) const
{
    return BinarySearch(0, [&](const TListObject<TZryObj> &l, int i, int) {
        return Compare(*l[i], month, name, kika, tani);
    });
}

// ------------------------------------------------------------------ model

void TZryRefYModel::Setup(TZryObj *item, TFYTankaList *list, const QString &date, bool showPrice)
{
    m_item = item;
    m_priceList = list;
    // A date of "20240517" makes the month "20240501", the form that entries must carry to be
    // found by Lookup and Select.
    m_month = FirstOfMonthYmd(date);
    m_showPrice = showPrice;
}

// A later price overwrites an earlier one with the same month and texts. BuildList merges the
// price list second, so its price wins over a registered one, and the entry then carries both
// flags.
void TZryRefYModel::Merge(std::unique_ptr<TZryObj> entry, int flagOf)
{
    for (const auto &listed : m_list) {
        if (TYList::Compare(*listed, entry->PerSury, entry->Name, entry->Kika, entry->Tani) != 0)
            continue;
        listed->PerAnsr = entry->PerAnsr;
        (flagOf == 1 ? listed->DoshituFlag : listed->CyotatuFlag) = 1;
        return;
    }
    (flagOf == 1 ? entry->DoshituFlag : entry->CyotatuFlag) = 1;
    m_list.Add(std::move(entry));
}

void TZryRefYModel::BuildList(const std::vector<TFYTankaItem> &registered)
{
    m_list.Clear();
    // The own entry goes in first, so a price with the same month and texts merges into it and the
    // variant is listed once.
    auto own = std::make_unique<TZryObj>();
    own->Code = m_item->Code;
    own->Name = m_item->Name;
    own->Kika = m_item->Kika;
    own->Tani = m_item->Tani;
    own->PerSury = m_month;
    own->SagyoFlag = 1;
    m_list.Add(std::move(own));
    // The registered prices are taken without a look at their code, unlike the price list below;
    // the caller passes those of the item's code.
    for (const TFYTankaItem &price : registered)
        Merge(Entry(price), 1);
    if (m_priceList)
        for (const auto &price : *m_priceList)
            if (price->Code == m_item->Code)
                Merge(Entry(*price), 2);
    m_list.Sort();
}

std::vector<TYListRow> TZryRefYModel::Rows() const
{
    std::vector<TYListRow> rows;
    for (const auto &e : m_list) {
        QString price;
        if (m_showPrice)
            price = !Known(*e)             ? QStringLiteral("未登録")
                    : e->PerAnsr.isEmpty() ? QString()
                                           : YenText(StrToFloatSafe(e->PerAnsr));
        rows.push_back({MonthCaption(e->PerSury), e->Code, e->Name, e->Kika, e->Tani, price});
    }
    return rows;
}

int TZryRefYModel::OwnRow() const
{
    for (int i = 0; i < m_list.Count(); ++i)
        if (m_list[i]->SagyoFlag == 1)
            return i;
    return m_list.Count() > 0 ? 0 : -1;
}

TZryObj TZryRefYModel::RowTexts(int index) const
{
    // A copy, so the "0" put in for an empty price stays out of the list. The index must be a
    // valid row.
    TZryObj texts = *m_list[index];
    if (texts.PerAnsr.isEmpty())
        texts.PerAnsr = QStringLiteral("0");
    return texts;
}

TYLookup TZryRefYModel::Lookup(const QString &name, const QString &kika, const QString &tani) const
{
    TYLookup found;
    found.Index = m_list.Find(m_month, name, tani, kika);
    // An own entry without a price is found, with its index, yet leaves RegisterMode true.
    if (found.Index >= 0 && Known(*m_list[found.Index])) {
        found.RegisterMode = false;
        found.Price = m_list[found.Index]->PerAnsr;
    }
    return found;
}

void TZryRefYModel::AddToPriceList(const QString &name, const QString &kika, const QString &tani,
                                   const QString &price)
{
    if (m_priceList)
        m_priceList->AddItem(m_item->Code, m_month, name, kika, tani, 0, StrToFloatSafe(price));
}

std::optional<QString> TZryRefYModel::Register(const QString &name, const QString &kika,
                                               const QString &tani, const QString &price)
{
    // Checked before the first assignment, so a refused entry leaves the item as it was.
    if (name.isEmpty())
        return QString(kEnterText).replace(QLatin1String("%s"), QStringLiteral("名称"));
    m_item->Name = name;
    m_item->Kika = kika;
    m_item->Tani = tani;
    AddToPriceList(name, kika, tani, price);
    return std::nullopt;
}

bool TZryRefYModel::Select(const QString &name, const QString &kika, const QString &tani,
                           const QString &price)
{
    const int i = m_list.Find(m_month, name, tani, kika);
    if (i < 0)
        return false;
    const TZryObj &entry = *m_list[i];
    m_item->Name = entry.Name;
    m_item->Kika = entry.Kika;
    m_item->Tani = entry.Tani;
    if (!Known(entry))
        AddToPriceList(entry.Name, entry.Kika, entry.Tani, price);
    return true;
}

} // namespace zq::unitprice
