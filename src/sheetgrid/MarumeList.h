#pragma once
// The sheet's rounding items, which cells refer to by index for the rounding of their display.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zq {

struct TMarume;

struct TMarumeObj
{
    uint8_t Code = 0;
    QString Name;
    uint8_t Kind = 1; // 四捨五入
    int32_t Digits = 3;
};

class TMarumeList
{
public:
    // A new item with the defaults, appended when Index < 0, else inserted at Index.
    int AddMarume(int index = -1);
    TMarumeObj *GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TMarumeObj>> m_items;
};

// Items 0-6 of List from the targets of Marume: the input columns, the computed column, the
// result column and the quantity.
void ApplyMarumeItems(TMarumeList &list, const TMarume &marume);

} // namespace zq
