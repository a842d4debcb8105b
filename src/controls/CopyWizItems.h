#pragma once
// The choices of the copy dialogs without their windows: which copied item supplies the data of
// each item of the destination (and which copied items are added as new ones), and which item
// of a standard drawing is copied into each item of a formula sheet.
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

// The copy-item choice of a standard drawing ("複写する項目の選択"): per destination item the
// drawing's item copied into it, and whether the drawing's sketch and its quantity per unit
// come along. An item whose level, parent and order are all 0 is its list's sketch (略図);
// every other item is copyable.
bool IsCopyWizSketch(const TTrObj &item);

struct TCopyWizUResult
{
    std::vector<const TTrObj *> Items; // per destination item: the source item, or nil
    // On the first sketch of the destination list, when the sketch choices were offered:
    // bit 0 copy the sketch, bit 1 copy the quantity per unit.
    quint8 SketchFlags = 0;
};

class TCopyWizUList
{
public:
    // SourceKind and DestinationKind are the sheet kinds of the drawing and the formula sheet.
    TCopyWizUList(std::vector<const TTrObj *> sources, std::vector<const TTrObj *> destinations,
                  int sourceKind, int destinationKind);

    // "[複写なし]" and the picked-up copyable sources, numbered over all copyable sources.
    const std::vector<TCopyWizEntry> &Entries() const { return m_entries; }
    // "略図を複写" and "単位当り数量を複写" are offered.
    bool OffersSketch() const;
    bool OffersPerQuantity() const;
    // The caption of the destination column: materials on a unit-quantity or unit-price sheet.
    QString TargetCaption() const;
    // One row per copyable destination (the picked-up ones with SelectedOnly), numbered over
    // the rows shown; the i-th row starts with the i-th entry after "[複写なし]", or with it.
    std::vector<TCopyWizRow> BuildRows(bool selectedOnly) const;
    // The rows' chosen texts; the sketch flags only where they were offered.
    TCopyWizUResult Result(const std::vector<TCopyWizRow> &rows, bool copySketch,
                           bool copyPerQuantity) const;

private:
    std::vector<const TTrObj *> m_sources;
    std::vector<const TTrObj *> m_destinations;
    std::vector<TCopyWizEntry> m_entries;
    int m_sourceKind, m_destinationKind;
    bool m_sourceSketch = false;
};

} // namespace zq
