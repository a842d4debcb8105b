/*
 * Upgrades flag texts of old data to the present layout and finds the number under which an equal
 * text was already written. The list keeps its items in byte order, which the binary search relies
 * on. FindOrAdd sets the search text that CompareSearch reads, so it must be set before each
 * search.
 */
#include "database/CSVFUnList.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"

namespace zq {

QString ConvertOldFlag(const QString &Text)
{
    return QStringLiteral("0") + Text;
}

// "2345" becomes "510345": one character goes out, three come in, so the text grows by two.
QString ConvertOldTotalFlag(const QString &Text)
{
    QString prefix;
    switch (StrToIntSafe(Text.left(1))) {
    case 1:
        prefix = QStringLiteral("110");
        break;
    case 2:
        prefix = QStringLiteral("510");
        break;
    case 3:
        prefix = QStringLiteral("910");
        break;
    default:
        prefix = QStringLiteral("000");
        break;
    }
    return prefix + Text.mid(1);
}

namespace {
int CompareBytes(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}
} // namespace

bool TCSVFUnList::CompareExchange(int I, int J)
{
    if (CompareBytes(GetItem(I)->Text, GetItem(J)->Text) <= 0)
        return false;
    Exchange(I, J);
    return true;
}

int TCSVFUnList::CompareSearch(int I) const
{
    return CompareBytes(GetItem(I)->Text, m_search);
}

qint32 TCSVFUnList::FindOrAdd(const QString &Text, qint32 Number)
{
    const QByteArray bytes = Cp932Encode(Text);
    // The limit counts encoded bytes: 512 double-byte characters make 1024 and are still shared.
    if (bytes.size() > kMaxSharedBytes)
        return Number;
    m_search = bytes;
    const int found =
        BinarySearch(0, [this](const auto &, int i, int) { return CompareSearch(i); });
    if (found >= 0)
        return GetItem(found)->Number;
    // Inserted at its place, the list stays sorted without a full sort.
    int lo = 0, hi = Count();
    // Finds the first item not below the search text: for "d" in "a", "c", "e", lo ends at 2,
    // before "e".
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareSearch(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto item = std::make_unique<TCSVFUnItem>();
    item->Text = bytes;
    item->Number = Number;
    Insert(lo, std::move(item));
    return Number;
}

} // namespace zq
