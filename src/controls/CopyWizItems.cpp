/*
 * Builds the rows and source choices of two copy lists and turns the edited rows back into one
 * source pointer per target slot. The constructors number the picked sources into entries,
 * BuildRows proposes an entry for each row, and Result finds the chosen entry again by its text.
 * TCopyWizList matches by content and can add sources as new targets; TCopyWizUList matches by
 * position and treats the sketch item apart. Both hold plain pointers, so the items must outlive
 * the list and its rows.
 */
#include "CopyWizItems.h"

#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"

#include <algorithm>

namespace zq {

namespace {

// At least three places, more when the count needs them: 12 gives 3, 1000 gives 4. Numbers are
// padded on the left, so 7 of 12 reads "[  7]".
int Places(int count)
{
    return std::max(3, int(QString::number(count).size()));
}

bool PickedUp(const TTrObj *item)
{
    return item && item->TrISlt == 1;
}

} // namespace

QString CopyWizItemText(const TTrObj &item)
{
    return AppendParenNote(item.TrNam, item.TrKika);
}

bool SameCopyWizItem(const TTrObj &a, const TTrObj &b)
{
    return a.TrNam == b.TrNam && a.TrKika == b.TrKika && a.TrTani == b.TrTani;
}

QString NumberedItemText(int number, int count, const QString &text)
{
    // The text is filled in last, so a "%1" inside an item name is not taken for a placeholder.
    return QStringLiteral("[%1] %2").arg(number, Places(count)).arg(text);
}

TCopyWizList::TCopyWizList(std::vector<const TTrObj *> sources,
                           std::vector<const TTrObj *> destinations)
    : m_sources(std::move(sources))
    , m_destinations(std::move(destinations))
{
    // Entry 0 stands for no copy and has no item; searches start at 1, where each entry has one.
    m_entries.push_back({QString::fromUtf16(kNoCopy), nullptr});
    const int count = int(m_sources.size());
    // The number is the position among all sources. With the second and fourth of five picked, the
    // entries begin "[  2]" and "[  4]".
    for (int i = 0; i < count; ++i)
        if (PickedUp(m_sources[size_t(i)]))
            m_entries.push_back(
                {NumberedItemText(i + 1, count, CopyWizItemText(*m_sources[size_t(i)])),
                 m_sources[size_t(i)]});
}

std::vector<TCopyWizRow> TCopyWizList::BuildRows(bool selectedOnly) const
{
    std::vector<TCopyWizRow> rows;
    // The width allows for both lists together, because added rows continue the numbering of the
    // destination rows.
    const int count = int(m_destinations.size() + m_sources.size());
    int number = 0;
    for (const TTrObj *item : m_destinations)
        if (item && (!selectedOnly || PickedUp(item)))
            rows.push_back({item, QString::fromUtf16(kNoCopy), QString(),
                            NumberedItemText(++number, count, CopyWizItemText(*item))});
    for (const TTrObj *item : m_sources)
        if (PickedUp(item))
            rows.push_back({item, QString::fromUtf16(kNoCopy), QStringLiteral("追加"),
                            NumberedItemText(++number, count, CopyWizItemText(*item))});
    // Items listed in the same order on both sides match row by row; one that differs holds
    // the pointer until its entry's item comes.
    size_t next = 1;
    // With entries A, B and destinations B, A, the first row stays at no copy and the second takes
    // A. Of the added rows that follow, A stays at no copy and B takes B.
    for (TCopyWizRow &row : rows)
        if (next < m_entries.size() && SameCopyWizItem(*row.Item, *m_entries[next].Item))
            row.Source = m_entries[next++].Text;
    return rows;
}

// Slots 0 to d-1 belong to the destinations, the rest to the sources as additions: with three
// destinations, the added row of the second source fills slot 4. Row order does not matter, and a
// slot without a row stays null.
std::vector<const TTrObj *> TCopyWizList::Result(const std::vector<TCopyWizRow> &rows) const
{
    const size_t d = m_destinations.size();
    std::vector<const TTrObj *> result(d + m_sources.size(), nullptr);
    for (const TCopyWizRow &row : rows) {
        const TTrObj *chosen = nullptr;
        for (size_t e = 1; e < m_entries.size(); ++e)
            if (m_entries[e].Text == row.Source) {
                chosen = m_entries[e].Item;
                break;
            }
        if (auto it = std::find(m_destinations.begin(), m_destinations.end(), row.Item);
            it != m_destinations.end())
            result[size_t(it - m_destinations.begin())] = chosen;
        else if (auto is = std::find(m_sources.begin(), m_sources.end(), row.Item);
                 is != m_sources.end())
            result[d + size_t(is - m_sources.begin())] = chosen;
    }
    return result;
}

bool IsCopyWizSketch(const TTrObj &item)
{
    return item.TrLvl == 0 && item.TrPNo == 0 && item.TrOrder == 0;
}

namespace {

bool MaterialSheet(int kind)
{
    const int base = SheetKindBase(kind);
    return base == skUnitQuantityCalc || base == skPriceBreakdown;
}

int CopyableCount(const std::vector<const TTrObj *> &items)
{
    return int(std::count_if(items.begin(), items.end(),
                             [](const TTrObj *i) { return i && !IsCopyWizSketch(*i); }));
}

} // namespace

TCopyWizUList::TCopyWizUList(std::vector<const TTrObj *> sources,
                             std::vector<const TTrObj *> destinations, int sourceKind,
                             int destinationKind)
    : m_sources(std::move(sources))
    , m_destinations(std::move(destinations))
    , m_sourceKind(sourceKind)
    , m_destinationKind(destinationKind)
{
    m_entries.push_back({QString::fromUtf16(kNoCopy), nullptr});
    const int count = CopyableCount(m_sources);
    int number = 0;
    for (const TTrObj *item : m_sources) {
        if (!item)
            continue;
        // The sketch is noted whether picked up or not, and takes neither a number nor an entry.
        // Sources sketch, A, B, C with B not picked up give "[  1]" for A and "[  3]" for C.
        if (IsCopyWizSketch(*item)) {
            m_sourceSketch = true;
            continue;
        }
        ++number; // an item not picked up leaves a gap in the numbering
        if (PickedUp(item))
            m_entries.push_back({NumberedItemText(number, count, CopyWizItemText(*item)), item});
    }
}

bool TCopyWizUList::OffersSketch() const
{
    return m_sourceSketch && SheetKindVariant(m_sourceKind) == 0;
}

bool TCopyWizUList::OffersPerQuantity() const
{
    return m_sourceSketch && MaterialSheet(m_destinationKind);
}

QString TCopyWizUList::TargetCaption() const
{
    return MaterialSheet(m_destinationKind) ? QStringLiteral("複写先材料名[規格]")
                                            : QStringLiteral("複写先細別名[規格]");
}

std::vector<TCopyWizRow> TCopyWizUList::BuildRows(bool selectedOnly) const
{
    std::vector<TCopyWizRow> rows;
    const int count = CopyableCount(m_destinations);
    for (const TTrObj *item : m_destinations) {
        if (!item || IsCopyWizSketch(*item) || (selectedOnly && !PickedUp(item)))
            continue;
        // Row n takes entry n whatever the names; the added 1 skips the no-copy entry. With two
        // picked sources and three rows, the third stays at no copy. Row numbers count only the
        // rows shown, so they have no gaps.
        const size_t entry = rows.size() + 1;
        rows.push_back(
            {item, entry < m_entries.size() ? m_entries[entry].Text : QString::fromUtf16(kNoCopy),
             QString(), NumberedItemText(int(rows.size()) + 1, count, CopyWizItemText(*item))});
    }
    return rows;
}

TCopyWizUResult TCopyWizUList::Result(const std::vector<TCopyWizRow> &rows, bool copySketch,
                                      bool copyPerQuantity) const
{
    TCopyWizUResult result;
    result.Items.assign(m_destinations.size(), nullptr);
    if (OffersSketch() || OffersPerQuantity()) {
        // Bit 1 is the sketch and bit 2 the per-quantity copy, so both give 3. A tick for
        // something not offered is ignored.
        result.SketchFlags = quint8((copySketch && OffersSketch() ? 1 : 0) |
                                    (copyPerQuantity && OffersPerQuantity() ? 2 : 0));
        const auto sketch = std::find_if(m_sources.begin(), m_sources.end(),
                                         [](const TTrObj *i) { return i && IsCopyWizSketch(*i); });
        const auto place = std::find_if(m_destinations.begin(), m_destinations.end(),
                                        [](const TTrObj *i) { return i && IsCopyWizSketch(*i); });
        // Either offer requires m_sourceSketch, so the search above has found a source and the
        // dereference holds. The slot is filled on the offer alone, even when both flags are 0.
        if (place != m_destinations.end())
            result.Items[size_t(place - m_destinations.begin())] = *sketch;
    }
    // BuildRows makes no row for a sketch, so its rows leave the slot set above untouched.
    for (const TCopyWizRow &row : rows) {
        const auto at = std::find(m_destinations.begin(), m_destinations.end(), row.Item);
        if (at == m_destinations.end())
            continue;
        for (size_t e = 1; e < m_entries.size(); ++e)
            if (m_entries[e].Text == row.Source) {
                result.Items[size_t(at - m_destinations.begin())] = m_entries[e].Item;
                break;
            }
    }
    return result;
}

} // namespace zq
