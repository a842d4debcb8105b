#pragma once
// The choice of the sub-item copy dialog without its window: which copied item supplies the
// data of each item of the destination, and which copied items are added as new ones.
#include "foundation/TreeRecords.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

// "名称（規格）", the size and grade left out when blank.
QString CopyWizItemText(const TTrObj &item);
// Same name, size and grade, and unit.
bool SameCopyWizItem(const TTrObj &a, const TTrObj &b);
// "[  7] text": the number right-aligned in Width places, at least three.
QString NumberedItemText(int number, int count, const QString &text);

inline constexpr char16_t kNoCopy[] = u"[複写なし]";

struct TCopyWizEntry
{
    QString Text;
    const TTrObj *Item = nullptr; // nil for no copy
};

struct TCopyWizRow
{
    const TTrObj *Item = nullptr;
    QString Source; // the chosen entry's text
    QString Mark;   // "追加" for a copied item added as new
    QString Target;
};

class TCopyWizList
{
public:
    TCopyWizList(std::vector<const TTrObj *> sources, std::vector<const TTrObj *> destinations);

    // "[複写なし]" and the picked-up copied items.
    const std::vector<TCopyWizEntry> &Entries() const { return m_entries; }
    // Rows for every destination item (only picked-up ones with SelectedOnly), then the
    // picked-up copied items to add; matched in order where the items are the same.
    std::vector<TCopyWizRow> BuildRows(bool selectedOnly) const;
    // One entry per destination item, then one per copied item: the copied item chosen for it,
    // or nil.
    std::vector<const TTrObj *> Result(const std::vector<TCopyWizRow> &rows) const;

private:
    std::vector<const TTrObj *> m_sources;
    std::vector<const TTrObj *> m_destinations;
    std::vector<TCopyWizEntry> m_entries;
};

} // namespace zq
