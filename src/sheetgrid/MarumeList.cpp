#include "MarumeList.h"

namespace zq {

int TMarumeList::AddMarume(int index)
{
    if (index < 0 || index >= int(m_items.size())) {
        m_items.push_back(std::make_unique<TMarumeObj>());
        return int(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + index, std::make_unique<TMarumeObj>());
    return index;
}

TMarumeObj *TMarumeList::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

} // namespace zq
