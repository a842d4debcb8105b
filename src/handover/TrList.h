#pragma once
// The item lists of the hand-over jobs: items of a hand-over tree kept sorted by the key a job
// searches them by, found by bisection. A TTrList owns its items; a TTrLink only refers to
// items owned by another list.
#include "formula/Marume.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

class TXMLNode;
struct TTrObj;

struct TTrItem
{
    qint32 Id = 0;             // TREENO, SUMLISTNO or TANSLISTNO; 0 for a common cost row
    TTrItem *Parent = nullptr; // a node item, a sheet item or none
    TXMLNode *Node = nullptr;  // the row element built for it
    TTrObj *Obj = nullptr;     // the tree object of a node made by an import
    qint32 Level = 0;
    qint32 Count = 0; // children made under it by an import
    qint32 Order = 0; // its own order in the mirror of an import
    QString Name, Name2;
    qint32 UniqueNo = 0;
    bool Used = false; // matched by an import
    QString Code;
    TMarume Rounding;
    TTrCnvMarume Conversion;
};

class TTrList
{
public:
    TTrList() = default;
    virtual ~TTrList() = default;
    TTrList(const TTrList &) = delete;
    TTrList &operator=(const TTrList &) = delete;

    int Count() const { return int(m_items.size()); }
    TTrItem *operator[](int index) const { return m_items[size_t(index)]; }

    // A cleared item: at the end with Append, else where the last failed search ended, so
    // that a list searched and filled by one key stays sorted by it.
    TTrItem *AddItem(bool append);
    // Refers to an item owned elsewhere (the same places as AddItem).
    void AddRef(TTrItem *item, bool append);

    TTrItem *FindById(qint32 id);
    TTrItem *FindByLevel(qint32 level);
    TTrItem *FindByName(const QString &name);
    TTrItem *FindByUnique(qint32 uniqueNo);
    TTrItem *FindByCode(const QString &code);
    // The first unused item of Name in its run: back over unused ones, then on over used ones.
    TTrItem *FindFreeByName(const QString &name);

    void SortByName(); // Name, then Name2 (ordinal)
    // Puts the items Moved, whose names changed, back into the order of SortByName without
    // sorting the others again.
    void ResortByName(const std::vector<TTrItem *> &moved);
    void SortByUnique();
    void SortById();

protected:
    std::vector<TTrItem *> m_items;

private:
    template <class Key> TTrItem *Find(const Key &key, Key TTrItem::*field);
    void Place(TTrItem *item, bool append);

    std::vector<std::unique_ptr<TTrItem>> m_owned;
    size_t m_insertAt = 0;
};

// Refers to items of other lists; adding creates nothing.
class TTrLink : public TTrList
{
public:
    // A link list makes no items of its own.
    TTrItem *AddItem(bool append) = delete;
};

} // namespace zq
