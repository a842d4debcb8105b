#pragma once
// The schedule's working data in memory: one task per 細別 item with five value sets, the
// numbered periods of each value set with their links, the usage items of the usage-days sheet,
// the work-class parameters of "工事区分Ab.dat" and the six-entry history list.
#include "schedule/model/HolidayLib.h"
#include "schedule/model/RestdayLib.h"

#include "foundation/ZQTypes.h"

#include <array>
#include <memory>
#include <vector>

namespace zq {

struct TTrObj;
class TDesignNode;
class TXMLNode;
struct TSlObj;
struct TCoScheduleMode;

// The number of period columns every schedule editor shows (at least 1); periods numbered
// beyond it are invisible to every walk of a value set's periods.
int SchedulePeriodCount();
void SetSchedulePeriodCount(int Count);

// A link to another period: its task number and period number.
struct TPaItem
{
    quint8 InUse = 0;
    qint32 TaskNo = 0;
    qint32 PeriodNo = 0;
};

class TPaList : public TFindOrderList<TPaItem>
{
public:
    // A new entry (all 0), appended or placed where the last search ended.
    TPaItem *AddNew(bool Append);
    using TListObject<TPaItem>::AddNew;
    // The link to that period (the list is sorted by task and period number first), or nullptr.
    TPaItem *FindLink(qint32 TaskNo, qint32 PeriodNo);
    int IndexOfLink(qint32 TaskNo, qint32 PeriodNo);
    // Appends an entry in use.
    TPaItem *AddLink(qint32 TaskNo, qint32 PeriodNo);

private:
    bool m_sorted = false;
};

// One period (期間) of a value set. Days are day numbers held as texts: day 1 is the first day
// of the construction period.
struct TDtObj
{
    quint8 LinkStart = 0;  // the start is still to be placed after the preparation work (X)
    QString Start;         // 開始
    QString EffStart;      // first working day at or after the start (computed)
    QString Days;          // 日数: working days, two decimals
    QString Added;         // 加算: added calendar days
    QString Crews;         // 班数
    QString Critical;      // クリ: critical-path sequence number
    QString DayCorrection; // 日補: from the restriction entries (computed)
    QString RainSet;       // 雨休 N: set by the non-working-day rates
    QString Rain;          // 雨休: from the rain and holiday rate (computed)
    QString Other;         // 他: holidays skipped inside the period (computed)
    QString End;           // 終了
    QString StdStart;      // V of 開始, "*" while the start is to be placed
    QString StdDays;       // V of 日数
    QString StdCrews;      // V of 班数
    TSlObj *Owner = nullptr;
    qint32 Number = 0;    // 1..the period count; the key of its list
    quint8 Priority = 0;  // 優先
    qint32 LinkPoint = 1; // 接続点: 0 after the predecessors' latest start, else their latest end
    qint32 LinkDay = 1;   // 接続日: days added to that day
    TPaList Links;        // 接続: predecessors
    TPaList Successors;   // 接続子: mirror of other periods' links
    quint8 Selection = 0;   // 0 none, 1 marked by its bar, 2 the link dialog's period
    quint8 AllSettings = 1; // 全設定: the schedule-wide lists apply, else the period's own
    TCoRestday_List Restdays;
    TCoHoliday_List Holidays;
    quint8 Computed = 0; // calculated in the current pass
    qint32 Depth = 0;    // visits on the current path of the link-cycle check
};

// Copies the mark, the fourteen texts, owner, number, priority, link point and day, selection,
// 全設定, computed mark and depth; neither the link lists nor the own lists.
void CopyPeriodValues(TDtObj &Target, const TDtObj &Source);

// Periods of one task (or, without owner, of nobody in particular).
class TDtListBase : public TFindOrderList<TDtObj>
{
public:
    explicit TDtListBase(TSlObj *Owner = nullptr)
        : m_owner(Owner)
    {
    }
    TSlObj *Owner() const { return m_owner; }
    // A new period of the owner (number 0), placed among the first ItemCount() items.
    TDtObj *AddNew(bool Append);
    using TListObject<TDtObj>::AddNew;
    // Bisection by number over ItemCount() items (periods are made only here, so the list
    // stays in number order); with Create a missing period is inserted at its place.
    TDtObj *FindPeriod(qint32 Number, bool Create);
    // Ascending by effective start, ties by end; descending by end, ties by effective start.
    void SortByStart();
    void SortByEndDesc();

private:
    TSlObj *m_owner;
};

// The period list of a value set: periods past the schedule's period count are hidden.
class TDspDtList : public TDtListBase
{
public:
    using TDtListBase::TDtListBase;
    int ItemCount() const override;
};

// The aggregated periods of a work-type summary row.
class TWrkDtList : public TDtListBase
{
public:
    using TDtListBase::TDtListBase;
};

// A view of periods owned elsewhere.
class TDtLinkList
{
public:
    int Count() const { return int(m_items.size()); }
    TDtObj *GetItem(int Index) const { return m_items.at(size_t(Index)); }
    TDtObj *operator[](int Index) const { return GetItem(Index); }
    void Add(TDtObj *Period) { m_items.push_back(Period); }
    void Exchange(int I, int J) { std::swap(m_items.at(size_t(I)), m_items.at(size_t(J))); }
    void Clear() { m_items.clear(); }
    void SortByStart();
    void SortByEndDesc();

private:
    std::vector<TDtObj *> m_items;
};
using TDspDtLink = TDtLinkList;
using TWrkDtLink = TDtLinkList;

// The values of one value kind of a task (今回, 当初, 前回, 実績 or 実施).
struct TTlObj
{
    QString Amount;                        // 金額
    QString Quantity;                      // 数量
    QString DailyAmount;                   // 日当り作業量
    QString StdDailyAmount;                // its V: the standard daily quantity
    quint8 SubItemFlag = 0;                // 1: the standard days cannot come from the sub-items
    QString StdDays;                       // 標準作業日数
    QString SubItemDays;                   // sum of the sub-items' 施工日数
    QString RainTotal;                     // 雨休: 雨休日合計
    QString RainByRate;                    // 雨休率による
    QString SiteClosure;                   // 現場閉所日
    QString Weather;                       // 気象による
    QString DaysLeft;                      // 設定残日数
    QString RainRate;                      // 雨休率
    QString Holiday = QStringLiteral("1"); // 休日: "1" when holidays are skipped
    std::array<QString, 3> Usage;          // 供用1-3
    QString Remarks;                       // 摘要, CR LF line breaks
    std::unique_ptr<TDspDtList> Periods;
};

// Clears every text, sets the holiday switch and, when asked, gives the set an empty period
// list owned by Task.
void ResetValueSet(TTlObj &Set, TSlObj *Task, bool CreatePeriods);
void FreeValueSetPeriods(TTlObj &Set);

// The value sets of a task in their order.
enum TValueSetIndex { vsKonkai = 0, vsTousho = 1, vsZenkai = 2, vsJisseki = 3, vsJissi = 4 };

// One schedule task: a 細別 node of the design's work-type tree.
struct TSlObj
{
    quint8 InUse = 0;
    qint32 TaskNo = 0;      // 番号 of the node's 体系 element; the key of the task list
    qint32 RowOrder = 0;    // row in the item sheet
    TTrObj *Node = nullptr; // the work-type node's record, not owned
    TDesignNode *TreeNode = nullptr; // node of the editor's work-type tree, not owned
    TXMLNode *Element = nullptr;     // the task's 体系 element in the schedule document
    std::array<TTlObj, 5> Sets;      // by TValueSetIndex
    quint8 RoundKind = 1;            // of the quantity
    qint32 RoundDigits = 3;
    qint32 GridRow = 0;
    quint8 NormalTask = 1; // 0 for the preparation and the clean-up task
    std::unique_ptr<TWrkDtList> Compared;
    std::unique_ptr<TWrkDtList> Current;
    qint32 ChartRow = 0;
};

class TSlList : public TFindOrderList<TSlObj>
{
public:
    // A task not in use, with five empty value sets and two empty work lists.
    TSlObj *AddNew(bool Append);
    using TListObject<TSlObj>::AddNew;
    // By task number; the list is sorted by number first unless it is sorted.
    TSlObj *FindByKey(qint32 TaskNo);
    int IndexOfKey(qint32 TaskNo);
    void SortById();
    void SortByOrder();
    static bool IsTask(const TSlObj *Task);
    // The task and, in its edited value set, the period; true when both exist.
    bool FindPeriod(const TCoScheduleMode &Mode, qint32 TaskNo, qint32 PeriodNo, TSlObj *&Task,
                    TDtObj *&Period);
    // Set while the summary list is rebuilt: the chart draws nothing meanwhile.
    bool Busy = false;

private:
    bool m_sorted = false;
};

// A machine or material of the usage-days sheet and the spans of the periods that use it.
struct TUDnItem
{
    qint32 Key = 0;              // the usage item number
    TSlObj *FirstTask = nullptr; // the task and period with the earliest effective start
    TDtObj *FirstPeriod = nullptr;
    TSlObj *LastTask = nullptr; // the task and period with the latest end
    TDtObj *LastPeriod = nullptr;
    TDtListBase Spans; // copies of start, effective start and end of each span
    QString Item;      // 項目
    QString Spec;      // 規格
    QString Rent;      // 賃料
    QString Remarks;   // 備考
};

class TUDnList : public TFindOrderList<TUDnItem>
{
public:
    TUDnItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TUDnItem>::AddNew;
    // By key; the list stays in key order when new items follow a failed FindKey.
    TUDnItem *FindKey(qint32 Key);
};

// One work class of "工事区分Ab.dat".
struct TTAbItem
{
    QString Name; // 名称
    Extended A = 0;
    Extended B = 0;     // b
    qint32 Prep = 0;    // 準備: preparation days
    qint32 Cleanup = 0; // 後片付: clean-up days
};

class TTAbList : public TFindOrderList<TTAbItem>
{
public:
    TTAbItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TTAbItem>::AddNew;
    // Replaces the list by the 工事区分 elements of the file, in order (missing values 0).
    void LoadFromFile(const QString &Path);
};

// One entry of the history list: 0 the current data, 1-5 saved histories.
struct TCoHisFld
{
    quint8 Present = 0;
    qint32 Number = 0;
    QString StartDate;      // 開始日, "YYYYMMDD"
    QString EndDate;        // 終了日
    QString Remarks;        // 備考
    qint32 PeriodCount = 1; // 期間数
};

class TCoHisLst
{
public:
    // Appends an empty entry; the new count.
    int AddNew();
    int Count() const { return m_items.Count(); }
    TCoHisFld *GetItem(int Index) const { return m_items.GetItem(Index); }
    TCoHisFld *operator[](int Index) const { return GetItem(Index); }
    void Clear() { m_items.Clear(); }

private:
    TListObject<TCoHisFld> m_items;
};

} // namespace zq
