#pragma once
// The estimating-condition check list (積算条件一覧表) of the open design: the picked-up tree
// items with their shown quantities, the element conditions of the level-4 items and the
// unit-price rows (代価表) under them with their work conditions, in the order they print.
#include "casedata/CaseConditions.h"
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <memory>

namespace zq {

class IXlsProgress;
class TVstDisp;

struct TCPDItem
{
    qint32 Level = -1;
    QString Code, Name, Spec;
    Extended Qty = 0;
    QString Unit;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
    std::unique_ptr<TJknList> Conditions;
    QString OrderKey;
    qint32 TansListNo = 0, Order = 0, ParentNo = 0;
    TCPDItem *Parent = nullptr;
    bool Nested = false;
};

class TCPDList : public TFindOrderList<TCPDItem>
{
public:
    TCPDItem *AddNew() override { return NewItem(true); }
    void SortByTansListNo();
    // Ordinal.
    void SortByOrderKey();
    // Binary search; the list sorted by number.
    TCPDItem *FindByTansListNo(qint32 tansListNo);
    // Parents, order keys written with as many digits as the largest order needs, the order
    // of the keys, and the rows under ordinary item codes left out.
    void Arrange();

    Extended UnitQty = 0;
    QString Unit;
    quint8 RoundMethod = 0;
    qint32 RoundDigits = 0;
};

struct TSekTrItem
{
    qint32 Level = -1;
    QString Name, Spec, Unit;
    Extended Qty = 0;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
    std::unique_ptr<TJknList> Conditions;
    std::unique_ptr<TCPDList> Breakdown;
};

class TSekTrList : public TListObject<TSekTrItem>
{
public:
    TSekTrItem *AddNew() override { return AppendNew(); }
    QString ProjectName;
    qint32 Revision = 0;
};

// What the check lists print beside the tree: codes, element and work conditions.
struct TCheckListChoices
{
    bool PutCode = true;
    bool PutL4Jkn = false;
    bool PutL6Jkn = true;
};

// Fills List from the open work tables, walking Tree in display order; the work tables are
// opened and closed here.
void BuildCheckList(TVstDisp &tree, TSekTrList &list, IXlsProgress *progress = nullptr);

} // namespace zq
