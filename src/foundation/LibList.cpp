/*
 * Implements the integer and string lists on top of the shared search and sort templates, and the
 * splitting of a text into tokens. Each list supplies a three-way comparison for searching and a
 * compare-and-exchange step for sorting, and both must express the same order. Find bisects and
 * therefore needs a prior Sort, while IndexOf scans and works in any order.
 */
#include "LibList.h"

#include "Cp932.h"
#include "LibText.h"

namespace zq {

EListError::EListError(int index)
    : EZQError(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index))
{
}

void detail::ThrowListIndex(int index)
{
    throw EListError(index);
}

namespace {
// Compares instead of subtracting, since a difference of two distant 32-bit values could overflow.
int Compare3(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

// Among duplicates the hit need not be the first: in 5, 5, 5 Find returns 1, IndexOf 0.
int TListInteger::Find(int32_t Value) const
{
    return BinarySearch(m_items, Count(), Value,
                        [](const std::vector<int32_t> &l, int i, int32_t key) {
                            return Compare3(l[size_t(i)], key);
                        });
}

int TListInteger::IndexOf(int32_t Value) const
{
    return LinearSearch(m_items, Count(), Value,
                        [](const std::vector<int32_t> &l, int i, int32_t key) {
                            return Compare3(l[size_t(i)], key);
                        });
}

void TListInteger::Sort()
{
    ShellSort(m_items, Count(), [](std::vector<int32_t> &l, int i, int j) {
        // Equal items must report false, otherwise they would be swapped for nothing.
        if (l[size_t(j)] >= l[size_t(i)])
            return false;
        std::swap(l[size_t(i)], l[size_t(j)]);
        return true;
    });
}

QString TListString::GetItem(int Index) const
{
    detail::CheckIndex(Index, m_items.size());
    return m_items[size_t(Index)].Text;
}

void TListString::PutItem(int Index, const QString &Text)
{
    detail::CheckIndex(Index, m_items.size());
    // Text and Bytes are replaced together; a stale key would break searching and sorting.
    m_items[size_t(Index)] = TItemString{Text, Cp932Encode(Text)};
}

int TListString::Add(const QString &Text)
{
    m_items.push_back(TItemString{Text, Cp932Encode(Text)});
    return Count() - 1;
}

void TListString::Insert(int Index, const QString &Text)
{
    // Index equal to Count is allowed and appends.
    if (Index < 0 || Index > Count())
        detail::ThrowListIndex(Index);
    m_items.insert(m_items.begin() + Index, TItemString{Text, Cp932Encode(Text)});
}

void TListString::Delete(int Index)
{
    detail::CheckIndex(Index, m_items.size());
    m_items.erase(m_items.begin() + Index);
}

namespace {
// The key arrives already encoded, so a search encodes its text once rather than at each step.
int CompareItem(const std::vector<TItemString> &l, int i, const QByteArray &key)
{
    const int r = l[size_t(i)].Bytes.compare(key);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
} // namespace

int TListString::Find(const QString &Text) const
{
    return BinarySearch(m_items, Count(), Cp932Encode(Text), CompareItem);
}

int TListString::IndexOf(const QString &Text) const
{
    return LinearSearch(m_items, Count(), Cp932Encode(Text), CompareItem);
}

void TListString::Sort()
{
    ShellSort(m_items, Count(), [](std::vector<TItemString> &l, int i, int j) {
        if (l[size_t(j)].Bytes.compare(l[size_t(i)].Bytes) >= 0)
            return false;
        std::swap(l[size_t(i)], l[size_t(j)]);
        return true;
    });
}

int SplitToList(std::unique_ptr<QStringList> &List, const QString &Text, const QString &Separators)
{
    // The old list is released before Text is read, so Text must not refer to one of its elements.
    List = std::make_unique<QStringList>();
    if (Text.isEmpty())
        return 0;
    QString token;
    // Only the first call passes the text; later calls pass an empty string and count on NextToken
    // to carry on from where it stopped.
    for (const QString *text = &Text; NextToken(token, *text, Separators) >= 0;) {
        static const QString none;
        List->append(token);
        text = &none;
    }
    return int(List->size());
}

void FreeSplitList(std::unique_ptr<QStringList> &List)
{
    List.reset();
}

} // namespace zq
