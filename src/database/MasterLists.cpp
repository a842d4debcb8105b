#include "database/MasterLists.h"

#include "database/DbTblTool.h"
#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {
QString Padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

QString SortText(const TItemMAS_NSD &i)
{
    return Padded(i.JichitaiCode, 5) + Padded(i.Nendhan, 4) + Padded(i.TekiyouYmd, 8);
}

const QString kYmd = QStringLiteral("YYYYMMDD");

constexpr int kMrnYOUGOCODE = 3;
constexpr int kMdhKOUSYUCODE = 3;
constexpr int kMdhYOUGOCODE = 5;

// Orders a record buffer by the compare of two rows' key texts.
template <class M, class K> void SortRows(M &mem, K &&keyOf)
{
    mem.Sort([&](TMyMem &m, int i, int j) {
        m.SetRowIndex(i);
        const QString a = keyOf(m);
        m.SetRowIndex(j);
        const QString b = keyOf(m);
        if (Cp932Compare(b, a) >= 0)
            return false;
        m.Exchange(i, j);
        return true;
    });
}

template <class M, class K> int FindRow(M &mem, const QString &key, K &&keyOf)
{
    return mem.Search(true, [&](TMyMem &m, int i) {
        m.SetRowIndex(i);
        return Cp932Compare(keyOf(m), key);
    });
}

// Work type and term as one key, so that both compare in that order.
QString MdhKey(TMyMem &m)
{
    return m.GetString(kMdhKOUSYUCODE).leftJustified(4, QLatin1Char(' ')) +
           m.GetString(kMdhYOUGOCODE);
}
} // namespace

TItemMAS_NSD *TLstMAS_NSD::NewItem()
{
    Add(std::make_unique<TItemMAS_NSD>());
    return GetItem(Count() - 1);
}

void TLstMAS_NSD::LoadXML(const QString &text)
{
    Clear();
    if (text.isEmpty())
        return;
    TXMLTag doc;
    TXMLNode *document = doc.LoadFromString(text);
    // Whatever the root element is called, the tables stand under it.
    TXMLNode *root = document ? document->DocumentElement() : nullptr;
    if (!root)
        return;
    for (TXMLNode *table = doc.GetNode(root, {QStringLiteral("CONV_TABLE")}); table;
         table = doc.NextNode(table)) {
        const QString code = doc.ReadString(table, QStringLiteral("JICHITAI_CODE"));
        for (TXMLNode *data = doc.GetNode(table, {QStringLiteral("CONV_DATA")}); data;
             data = doc.NextNode(data)) {
            TItemMAS_NSD *item = NewItem();
            item->JichitaiCode = code;
            item->Nendhan = doc.ReadString(data, QStringLiteral("NENDHAN"));
            item->TekiyouYmd = doc.ReadString(data, QStringLiteral("TEKIYOUYMD"));
        }
    }
    Sort([](auto &l, int i, int j) {
        if (Cp932Compare(SortText(*l.GetItem(j)), SortText(*l.GetItem(i))) >= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

int TLstMAS_NSD::IndexOfNendo(const QString &municipality, const QString &edition) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->JichitaiCode == municipality && GetItem(i)->Nendhan == edition)
            return i;
    return -1;
}

int TLstMAS_NSD::IndexOfDate(const QString &municipality, const QString &date) const
{
    int last = -1;
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->JichitaiCode != municipality)
            continue;
        if (Cp932Compare(GetItem(i)->TekiyouYmd, date) > 0)
            return i;
        last = i;
    }
    return last;
}

QString NendoStartYmd(TTblMAS &table, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan)
{
    table.SelectIndex(0);
    if (!table.FindKey({systemKubn}))
        return QString();
    TLstMAS_NSD list;
    list.LoadXML(table.GetString(2));
    const int i = list.IndexOfNendo(jichitaiCode, nendohan);
    return i >= 0 ? list.GetItem(i)->TekiyouYmd : QString();
}

QString NendoStartYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan)
{
    TPooledTable<TTblMAS> table(tool, std::nullopt, true);
    return NendoStartYmd(*table, systemKubn, jichitaiCode, nendohan);
}

QString GetBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes)
{
    QString date;
    if (attributes) {
        auto text = [attributes](const char *name) {
            return attributes->GetString(attributes->IndexOfField(QString::fromLatin1(name)))
                .trimmed();
        };
        date = text("KOJIBUGAKYMD");
        if (date.isEmpty())
            date = text("KOJIPLANYMD");
        if (date.isEmpty()) {
            const QString nendo = text("NENDOHAN");
            if (!nendo.isEmpty())
                date = NendoStartYmd(
                    tool,
                    attributes->GetSmallint(attributes->IndexOfField(QStringLiteral("SYSTEMKUBN"))),
                    text("JICHITAICODE"), nendo);
        }
    }
    if (date.isEmpty())
        return Today().toString(QStringLiteral("yyyyMMdd"));
    return NormalizeDateText(date, kYmd);
}

QString GetBugakMasterYmd(TDbTblTool &tool, TMyFieldAccess *attributes)
{
    return ToMasterYmd(GetBugakYmd(tool, attributes));
}

QString ResolveBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes, const QString &ymd)
{
    if (!ymd.isEmpty())
        return NormalizeDateText(ymd, kYmd);
    return attributes ? GetBugakYmd(tool, attributes) : QString();
}

void TMemMRN::SortByCode()
{
    SortRows(*this, [](TMyMem &m) { return m.GetString(kMrnYOUGOCODE); });
}

int TMemMRN::FindCode(const QString &code)
{
    return FindRow(*this, code, [](TMyMem &m) { return m.GetString(kMrnYOUGOCODE); });
}

void TMemMDH::SortByCode()
{
    SortRows(*this, MdhKey);
}

int TMemMDH::FindCode(const QString &workTypeCode, const QString &termCode)
{
    return FindRow(*this, workTypeCode.leftJustified(4, QLatin1Char(' ')) + termCode, MdhKey);
}

} // namespace zq
