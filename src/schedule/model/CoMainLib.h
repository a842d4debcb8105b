#pragma once
// Small sorted look-up lists: CSV line texts to codes (to recognise the header lines of an
// imported file), keys to the tree node and document element of a tree being rebuilt level by
// level, the bars of the chart as last drawn, and the critical chain through the period links.
#include "schedule/model/CoLibData.h"

#include "foundation/LibList.h"

#include <QDate>
#include <QString>

namespace zq {

class TDesignNode;
class TXMLNode;

struct TPCSVItem
{
    int Code = 0;
    QString Text; // a whole CSV line
};

class TPCSVList : public TFindOrderList<TPCSVItem>
{
public:
    // A cleared item, appended or inserted where the last search ended.
    TPCSVItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TPCSVItem>::AddNew;
    // Appends an item.
    TPCSVItem *AddPair(int Code, const QString &Text);
    // Ascending by text (CP932 byte order).
    void Sort();
    // The item of that text, or nullptr; the list must be sorted.
    TPCSVItem *Find(const QString &Text);
};

// One level or number of a tree being rebuilt: where its latest node and element are.
struct TTrNodeItem
{
    qint32 Number = 0;
    qint32 Level = 0;
    TDesignNode *Node = nullptr; // not owned
    TXMLNode *Element = nullptr; // not owned
};

// Kept in the order of the one key its user searches by: each new entry goes in with
// AddNew(false) right after an unsuccessful search by that key.
class TTrNodeList : public TFindOrderList<TTrNodeItem>
{
public:
    TTrNodeItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TTrNodeItem>::AddNew;
    TTrNodeItem *FindByNumber(qint32 Number);
    TTrNodeItem *FindByLevel(qint32 Level);
    // FindByLevel, and when absent a new entry of that level at its place.
    TTrNodeItem *ForceLevel(qint32 Level);
};

// Where one bar was drawn, in grid client pixels.
struct TDrawBarItem
{
    quint8 Reserved = 0;
    qint32 Kind = 0; // 1 the compared value set, 0 the edited one
    qint32 TaskNo = 0;
    qint32 PeriodNo = 0;
    TDtObj *Period = nullptr; // not owned
    qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The bars in (kind, task, period) order once sorted, and the earliest start and latest end
// drawn per kind (index 0 the edited kind, 1 the compared; null: none yet).
class TDrawBars : public TFindOrderList<TDrawBarItem>
{
public:
    // A zeroed record, appended or placed where the last search ended.
    TDrawBarItem *AddBar(bool Append);
    // Sorts first when a bar was added since the last sort.
    TDrawBarItem *FindBar(qint32 Kind, qint32 TaskNo, qint32 PeriodNo);
    void Sort();
    void NoteStart(int Kind, const QDate &Date);
    void NoteEnd(int Kind, const QDate &Date);
    QDate EarliestStart(int Kind) const { return m_earliest[Kind ? 1 : 0]; }
    QDate LatestEnd(int Kind) const { return m_latest[Kind ? 1 : 0]; }
    void Clear() override;

private:
    bool m_sorted = false;
    QDate m_earliest[2], m_latest[2];
};

// One step of a critical chain.
struct TCriticalItem
{
    TSlObj *Task = nullptr;   // not owned
    TDtObj *Period = nullptr; // not owned
    qint32 Reach = 0;     // latest 終了 reachable through the successors, this period included
    qint32 Start = 0;     // working start day
    qint32 End = 0;       // 終了, raised to the end of the run of same-task successors
    qint32 TaskOrder = 0; // the task's output row (the workbook sets it), 0 before
};

// Kept in descending (reach, end, task order) by insertion after a failed Find.
class TCriticalList : public TFindOrderList<TCriticalItem>
{
public:
    TCriticalItem *AddItem(bool Append) { return NewItem(Append); }
    TCriticalItem *Find(qint32 Reach, qint32 End, qint32 Order);
    // Descending by (優先, reach, end, task order).
    void Sort();
};

struct TArrowObjItem
{
    TDtObj *Period = nullptr; // not owned
    Extended LeftX = 0;
    Extended RightX = 0; // may be pulled back to the next arrow's left
    Extended Y = 0;      // bar bottom + 2
};

class TArrowObjList : public TListObject<TArrowObjItem>
{
public:
    TArrowObjItem *AddItem() { return AppendNew(); }
};

// Appends the chain from Period of Task: at every step the successor whose run reaches the
// latest end (a 優先 period first). A link to a period that does not exist is skipped; a link
// back into the chain ends it.
void BuildCriticalChain(const TCoScheduleMode &Mode, TSlList &Tasks, TCriticalList &List,
                        TSlObj *Task, TDtObj *Period);

} // namespace zq
