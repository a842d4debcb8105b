/*
 * Wraps the sheet's items for the dialog: a wrapper keeps a reference to its item and reads
 * through to it, so the sheet's items must outlive the list.
 */
#include "costcalc/unitprice/CalPSekPaItems.h"

#include "controls/VstTree.h"
#include "costcalc/unitprice/CalPItemLook.h"

namespace zq::unitprice {

TCalPSekPaItem::TCalPSekPaItem(calcsheets::TSbtItem &item, bool revised)
    : m_item(item)
    , m_revised(revised)
{
}

TCalPSekPaItem::~TCalPSekPaItem() = default;

QString TCalPSekPaItem::Code() const
{
    return m_item.Sub.Code;
}

TXMLTag &TCalPSekPaItem::Document()
{
    return m_item.Body;
}

bool TCalPSekPaItem::Updated() const
{
    return m_revised && m_item.ZryLock;
}

int TCalPSekPaItem::ChildCount() const
{
    return m_item.Node ? m_item.Node->ChildCount() : 0;
}

ISekPaItem *TCalPSekPaItem::Child(int index)
{
    // Child wrappers are made on the first request and kept. The flag rather than an empty list
    // marks this, so a leaf is not walked again. An index out of range gives null.
    if (!m_childrenMade) {
        m_childrenMade = true;
        ForEachChild(m_item.Node, [this](calcsheets::TSbtItem &child) {
            m_children.push_back(std::make_unique<TCalPSekPaItem>(child, m_revised));
        });
    }
    return index >= 0 && index < int(m_children.size()) ? m_children[size_t(index)].get() : nullptr;
}

void TCalPSekPaItem::SettingsChanged()
{
    // The memo is read into Komk first, because the class copied into Sub on the next line comes
    // from there.
    ReadKomkItem(m_item.Body, nullptr, m_item.Komk);
    m_item.Sub.kanrihikbn = m_item.Komk.Kanrihi;
}

TCalPSekPaItems::TCalPSekPaItems(const std::vector<calcsheets::TSbtItem *> &items, bool revised)
{
    for (calcsheets::TSbtItem *item : items)
        m_items.push_back(std::make_unique<TCalPSekPaItem>(*item, revised));
}

std::vector<ISekPaItem *> TCalPSekPaItems::Pointers() const
{
    std::vector<ISekPaItem *> out;
    for (const auto &item : m_items)
        out.push_back(item.get());
    return out;
}

} // namespace zq::unitprice
