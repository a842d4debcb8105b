#pragma once
// The sortable list of named view items that the print book and the reference view build per
// 細別 item: one item per printed line group.
#include "calcsheets/RowList.h"
#include "foundation/LibList.h"

#include <QString>

namespace zq::calcsheets {

struct TViewItem
{
    QString SortKey;
    qint32 FontColor = -1; // palette position
    qint32 BackColor = -1; // palette position; -1 for none
    TRowItem *Row = nullptr;
    qint32 Group = 0;
    QString Text;
    qint32 LineCount = 0;
    quint8 Total = 1;
    quint8 Spare = 0;
    qint32 RunTotal = 0;
};

class TViewList : public TListObject<TViewItem>
{
public:
    TViewItem *AddNew() override { return AppendNew(); }
    // By SortKey ascending in byte order (CP932), with the list's shell sort.
    void Sort();
};

} // namespace zq::calcsheets
