/*
 * Constructs the two tree views; the item tree gives itself to its walker.
 */
#include "calcsheets/ui/VstItem.h"

namespace zq::calcsheets {

TVstItem::TVstItem(QWidget *parent)
    : TVstView(parent)
    , m_walk(*this)
{
}

TTrvItem::TTrvItem(QWidget *parent)
    : TVstView(parent)
{
}

} // namespace zq::calcsheets
