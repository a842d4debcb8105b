#pragma once
// The work sections (工区) of the work-section management summary: up to five other designs
// whose quantities stand beside the open design's. Each has the smallest free number and a
// display order; the list is kept in the "%blkbsum" block of the work's attribute record, and
// each tree record holds a section's quantities under the same item name.
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TDbTblTool;

namespace summaries {

// One work section.
struct TColObjItem
{
    int Index = 0; // the section number: its item is "%kbsum_<Index>"
    QString KojiCode, KojiName, KojiTisaki;
    int DspOrder = 0;
    // The item's name in the "%blkbsum" blocks.
    QString TagName() const;
};

// The sections, in display order.
class TColObjList
{
public:
    static constexpr int kMaxSections = 5;
    std::vector<std::unique_ptr<TColObjItem>> Items;

    int Count() const { return int(Items.size()); }
    TColObjItem &operator[](int i) const { return *Items[size_t(i)]; }
    // A new last section with the smallest number not in use; Renumber: the display orders
    // follow the positions.
    TColObjItem &AddSection(bool renumber);
    void SortByIndex();
    void SortByOrder();
    // Every section's display order becomes its position.
    void Renumber();
    // Moves section From to position To and renumbers.
    void Move(int from, int to);
    // Removes section I and renumbers.
    void Remove(int i);
};

// What the buttons of the section list allow with Selected (-1 for none) chosen.
struct TKBSelButtons
{
    bool Add = false, Replace = false, Delete = false, Up = false, Down = false;
};
TKBSelButtons KBSelButtons(const TColObjList &list, int selected);

// A tree record's settings text before and after a section's quantities left it.
struct TSectionText
{
    qint32 TreeNo = 0;
    QString Before, After;
};

// The stored form of the sections, on the open work of Tool.
class TKBSections
{
public:
    TKBSections(TDbZQ &db, TDbTblTool &tool);
    // The sections of the attribute record, in display order.
    void Read(TColObjList &list);
    // Section's code, name, site name and display order into the attribute record.
    void StoreSection(const TColObjItem &section);
    // Every section's display order into the attribute record.
    void StoreOrder(const TColObjList &list);
    // Section I goes from the attribute record and from the tree records that hold it, in one
    // transaction (an emptied block goes too), then from List.
    void DeleteSection(TColObjList &list, int i);
    // Section's quantities go from every tree record that holds them (its number, order and
    // names stay), in one transaction; the records changed, to restore them.
    std::vector<TSectionText> ClearSectionQuantities(const TColObjItem &section);
    void RestoreSectionQuantities(const std::vector<TSectionText> &texts);
    // Section takes the design code, name and site name of the attribute record of Work.
    void TakeDesignNames(TColObjItem &section, const QString &work);

private:
    std::vector<TSectionText> RemoveFromTree(const QString &name);
    void WriteTreeTexts(const std::vector<TSectionText> &texts, bool before);

    TDbZQ &m_db;
    TDbTblTool &m_tool;
};

} // namespace summaries
} // namespace zq
