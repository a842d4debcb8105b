#pragma once
// The items of an open unit-price sheet as the calculation-condition dialog sees them: each
// item's memo, its updated mark and its children in the 細別 tree; a written memo is read back
// into the item's settings.
#include "calcsheets/SbtItem.h"
#include "costcalc/SekPaJkn.h"

#include <memory>
#include <vector>

namespace zq::unitprice {

class TCalPSekPaItem : public ISekPaItem
{
public:
    TCalPSekPaItem(calcsheets::TSbtItem &item, bool revised);
    ~TCalPSekPaItem() override;

    QString Code() const override;
    TXMLTag &Document() override;
    bool Updated() const override;
    int ChildCount() const override;
    ISekPaItem *Child(int index) override;
    void SettingsChanged() override;

private:
    calcsheets::TSbtItem &m_item;
    bool m_revised;
    std::vector<std::unique_ptr<TCalPSekPaItem>> m_children;
    bool m_childrenMade = false;
};

// The items of the nodes, owned by the list; Pointers() hands them to the dialog.
class TCalPSekPaItems
{
public:
    TCalPSekPaItems(const std::vector<calcsheets::TSbtItem *> &items, bool revised);
    std::vector<ISekPaItem *> Pointers() const;

private:
    std::vector<std::unique_ptr<TCalPSekPaItem>> m_items;
};

} // namespace zq::unitprice
