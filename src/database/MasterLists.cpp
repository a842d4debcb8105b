/*
 * Holds the look-ups between year editions and their dates, the choice of the date at which
 * masters are read, and the ordering and searching of several record buffers. The editions come
 * from an XML text in the assistance record, which is loaded into a sorted list afresh for each
 * look-up. GetBugakYmd takes the first date it can find in a work's attributes and says where it
 * came from, so that WarnNendoMissing can tell the user when today's date stands in for an unknown
 * edition. Each buffer is sorted and searched by the same codes, and is to be sorted before it is
 * searched.
 */
#include "database/MasterLists.h"

#include "database/DbTblTool.h"
#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {
// A longer text is not cut, so the columns of a joined key line up only while each text fits its
// width.
QString Padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

// The padding keeps the parts apart: without it, municipality "1" with edition "23" would sort the
// same as "12" with "3".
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
    // The callback both compares and swaps, and returns true when it swapped. Reading a row moves
    // the buffer's current row, so the first key is copied out before going to the second.
    mem.Sort([&](TMyMem &m, int i, int j) {
        m.SetRowIndex(i);
        const QString a = keyOf(m);
        m.SetRowIndex(j);
        const QString b = keyOf(m);
        // Equal keys are not swapped.
        if (Cp932Compare(b, a) >= 0)
            return false;
        m.Exchange(i, j);
        return true;
    });
}

template <class M, class K> int FindRow(M &mem, const QString &key, K &&keyOf)
{
    // The result is negative while the row's key lies before the sought one, the same direction in
    // which SortRows orders.
    return mem.Search(true, [&](TMyMem &m, int i) {
        m.SetRowIndex(i);
        return Cp932Compare(keyOf(m), key);
    });
}

// Work type and term as one key, so that both compare in that order.
QString MdhKey(TMyMem &m)
{
    // Work type "12" with term "A1" becomes "12  A1". FindCode has to build its key with the same
    // width of 4.
    return m.GetString(kMdhKOUSYUCODE).leftJustified(4, QLatin1Char(' ')) +
           m.GetString(kMdhYOUGOCODE);
}
} // namespace

TItemMAS_NSD *TLstMAS_NSD::NewItem()
{
    // The list owns the item; the pointer returned is for filling it in.
    Add(std::make_unique<TItemMAS_NSD>());
    return GetItem(Count() - 1);
}

void TLstMAS_NSD::LoadXML(const QString &text)
{
    // Cleared before any early return, so an empty text or one without a root leaves an empty list
    // and not the previous editions.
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
        // The code stands once on the table element and is copied to each of its editions.
        const QString code = doc.ReadString(table, QStringLiteral("JICHITAI_CODE"));
        for (TXMLNode *data = doc.GetNode(table, {QStringLiteral("CONV_DATA")}); data;
             data = doc.NextNode(data)) {
            TItemMAS_NSD *item = NewItem();
            item->JichitaiCode = code;
            item->Nendhan = doc.ReadString(data, QStringLiteral("NENDHAN"));
            item->TekiyouYmd = doc.ReadString(data, QStringLiteral("TEKIYOUYMD"));
        }
    }
    // Orders by municipality, then edition, then start date.
    Sort([](auto &l, int i, int j) {
        if (Cp932Compare(SortText(*l.GetItem(j)), SortText(*l.GetItem(i))) >= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

int TLstMAS_NSD::IndexOfNendo(const QString &municipality, const QString &edition) const
{
    // Both texts must match exactly, without trimming. Should an edition occur twice, the sort
    // order makes the one with the earlier start date the answer.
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

namespace {
// The year editions of the system's assistance record; false when the record is missing.
bool LoadNendoList(TTblMAS &table, qint16 systemKubn, TLstMAS_NSD &list)
{
    // The key looked up is the system number alone, and field 2 of the record found holds the XML
    // text.
    table.SelectIndex(0);
    if (!table.FindKey({systemKubn}))
        return false;
    list.LoadXML(table.GetString(2));
    return true;
}
} // namespace

// A missing record and an unknown edition both give an empty text; GetBugakYmd reports either as
// NendoMissing.
QString NendoStartYmd(TTblMAS &table, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan)
{
    TLstMAS_NSD list;
    if (!LoadNendoList(table, systemKubn, list))
        return QString();
    const int i = list.IndexOfNendo(jichitaiCode, nendohan);
    return i >= 0 ? list.GetItem(i)->TekiyouYmd : QString();
}

QString NendoOfYmd(TTblMAS &table, qint16 systemKubn, const QString &jichitaiCode,
                   const QString &ymd)
{
    TLstMAS_NSD list;
    if (!LoadNendoList(table, systemKubn, list))
        return QString();
    const int i = list.IndexOfDate(jichitaiCode, ymd);
    return i >= 0 ? list.GetItem(i)->Nendhan : QString();
}

QString NendoOfYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                   const QString &ymd)
{
    TPooledTable<TTblMAS> table(tool, std::nullopt, true);
    return NendoOfYmd(*table, systemKubn, jichitaiCode, ymd);
}

QString NendoStartYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan)
{
    TPooledTable<TTblMAS> table(tool, std::nullopt, true);
    return NendoStartYmd(*table, systemKubn, jichitaiCode, nendohan);
}

// The order of the tests is the order of precedence: KOJIBUGAKYMD, KOJIPLANYMD, the start of the
// edition in NENDOHAN, then today. The result thus always has a date, and From tells which step
// gave it.
TBugakYmd GetBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes)
{
    const auto today = [](TBugakFrom from) {
        return TBugakYmd{Today().toString(QStringLiteral("yyyyMMdd")), from};
    };
    if (!attributes)
        return today(TBugakFrom::NoDate);
    // Trimmed so that a field filled with blanks counts as empty and the next source is tried.
    auto text = [attributes](const char *name) {
        return attributes->GetString(attributes->IndexOfField(QString::fromLatin1(name))).trimmed();
    };
    if (const QString date = text("KOJIBUGAKYMD"); !date.isEmpty())
        return {NormalizeDateText(date, kYmd), TBugakFrom::BugakYmd};
    if (const QString date = text("KOJIPLANYMD"); !date.isEmpty())
        return {NormalizeDateText(date, kYmd), TBugakFrom::PlanYmd};
    const QString nendo = text("NENDOHAN");
    if (nendo.isEmpty())
        return today(TBugakFrom::NoDate);
    const QString date = NendoStartYmd(
        tool, attributes->GetSmallint(attributes->IndexOfField(QStringLiteral("SYSTEMKUBN"))),
        text("JICHITAICODE"), nendo);
    // Kept distinct from NoDate: here an edition was named but has no start date, and this is the
    // one case WarnNendoMissing speaks up about.
    if (date.isEmpty())
        return today(TBugakFrom::NendoMissing);
    return {NormalizeDateText(date, kYmd), TBugakFrom::Nendo};
}

TBugakYmd GetBugakMasterYmd(TDbTblTool &tool, TMyFieldAccess *attributes)
{
    TBugakYmd date = GetBugakYmd(tool, attributes);
    // Only the form of the date changes; From stays as GetBugakYmd set it.
    date.Ymd = ToMasterYmd(date.Ymd);
    return date;
}

TBugakYmd ResolveBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes, const QString &ymd)
{
    if (!ymd.isEmpty())
        return {NormalizeDateText(ymd, kYmd), TBugakFrom::Given};
    // Without attributes the result is a default TBugakYmd, whereas GetBugakYmd would fall back to
    // today.
    return attributes ? GetBugakYmd(tool, attributes) : TBugakYmd{};
}

// True tells the caller that the warning was shown.
bool WarnNendoMissing(const TBugakYmd &date)
{
    if (date.From != TBugakFrom::NendoMissing)
        return false;
    ShowWarning(
        QStringLiteral(
            "年度版の適用日がマスタに見つかりません。\r\n本日（%1）の日付でマスタを参照します。")
            .arg(SlashYmd(date.Ymd)));
    return true;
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
    // Padded as in MdhKey; a search for "12A1" would miss the row whose key is "12  A1".
    return FindRow(*this, workTypeCode.leftJustified(4, QLatin1Char(' ')) + termCode, MdhKey);
}

namespace {

// Compares the work type, then the term, as texts; Second is left out when null.
int CompareCodes(TMyMem &m, int first, const QString &a, int second, const QString &b)
{
    const int c = Cp932Compare(m.GetString(first), a);
    // The second code counts only when the first ones are equal. Comparing field by field needs no
    // padding, unlike the joined key of MdhKey.
    return c != 0 || second < 0 ? c : Cp932Compare(m.GetString(second), b);
}

void SortByCodes(TMyMem &mem, int first, int second)
{
    mem.Sort([first, second](TMyMem &m, int i, int j) {
        // Row j's codes are copied first, then row i is made current for CompareCodes. With "20"
        // in row i and "10" in row j the compare is positive and the rows are swapped.
        m.SetRowIndex(j);
        const QString a = m.GetString(first);
        const QString b = second >= 0 ? m.GetString(second) : QString();
        m.SetRowIndex(i);
        if (CompareCodes(m, first, a, second, b) <= 0)
            return false;
        m.Exchange(i, j);
        return true;
    });
}

} // namespace

void TMemMRK::Sort()
{
    // The -1 leaves the second code out, here and in Find.
    SortByCodes(*this, mrkKOUSYUCODE, -1);
}

int TMemMRK::Find(const QString &kousyuCode)
{
    // Kept in a member, which the compare callback reads through this.
    m_key = kousyuCode;
    return Search(true, [this](TMyMem &m, int i) {
        m.SetRowIndex(i);
        return CompareCodes(m, mrkKOUSYUCODE, m_key, -1, QString());
    });
}

void TMemMRE::Sort()
{
    SortByCodes(*this, mreKOUSYUCODE, mreYOUGOCODE);
}

// Expects the order made by Sort, which compares the same two fields; a row matches only when both
// codes do.
int TMemMRE::Find(const QString &kousyuCode, const QString &yougoCode)
{
    m_kousyu = kousyuCode;
    m_yougo = yougoCode;
    return Search(true, [this](TMyMem &m, int i) {
        m.SetRowIndex(i);
        return CompareCodes(m, mreKOUSYUCODE, m_kousyu, mreYOUGOCODE, m_yougo);
    });
}

} // namespace zq
