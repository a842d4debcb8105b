#pragma once
// What the schedule editor holds and does without its windows: the schedule document, the task
// list with the item tree built from the document, the schedule-wide lists, the mode and range;
// the task rows of the item and data sheets loaded from and stored into the document, committed
// cell values normalised into the tasks' value sets, and the rows and periods recalculated.
#include "schedule/editor/CoEditSheets.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/PeriodCalc.h"

#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zq {

// A node of the editor's work-type tree, built from a 体系 element of the document.
struct TCoNode
{
    std::unique_ptr<TTrObj> Rec; // number, item code, name, 規格, unit, level
    TCoNode *Parent = nullptr;
    TXMLNode *Element = nullptr;
    bool Changed = false; // 変更フラグ
};

// What a committed value changed.
struct TCoCellChange
{
    bool Recalc = false;
    bool Period = false; // a period's start, days, added days or crews
    bool Rain = false;   // 現場閉所日 or 気象による
    bool Days = false;   // 日当り作業量 or 標準作業日数
};

class TCoEditCore
{
public:
    TCoEditCore();
    virtual ~TCoEditCore();
    TCoEditCore(const TCoEditCore &) = delete;
    TCoEditCore &operator=(const TCoEditCore &) = delete;

    TXMLTag Doc;
    TSlList Tasks;
    TSlList Summary;
    std::vector<TSlObj *> Preparation;
    std::vector<TSlObj *> Cleanup;
    TCoHisLst History;
    TCoRestday_List Restdays;
    TCoHoliday_List Holidays;
    TCoScheduleMode Mode;
    int Revision = 0; // the design's revision count (KOJIUPCOUNT)
    TCoScheduleInfo Info;
    quint8 SaveFlags = 0;        // 1: the 今回 values are stored
    quint8 PeriodDaysAnswer = 0; // 0 not asked, 1 yes, 2 no
    quint8 PeriodRainAnswer = 0;
    bool SummaryValid = false;
    int BarChart = 0; // the option KPLNBarChart
    // Runs at the end of every recalculation (the window's header and chart follow it).
    std::function<void()> AfterRecalc;

    // The sheets the rows live on; set by the window once it built them.
    TSheet *ItemTree = nullptr;  // 細別毎 of the item tree
    TSheet *Data = nullptr;      // データ
    TSheet *Chart = nullptr;     // バーチャート beside the data
    TSheet *KindTree = nullptr;  // 工種毎 of the work-type tree
    TSheet *KindChart = nullptr; // バーチャート beside it

    // Mode 0 for revision 0, 2 (compared with 当初) for revision 1, 1 (前回) beyond.
    static TCoScheduleMode ModeForRevision(int Revision);
    virtual void SetScheduleMode(const TCoScheduleMode &Value, bool Reset);
    bool HasComparison() const;

    // The work-type tree from the document's 体系 elements down to level 4, below a root named
    // after 工事名.
    void BuildTree();
    const std::vector<std::unique_ptr<TCoNode>> &Nodes() const { return m_nodes; }
    const TCoNode *NodeOf(const TSlObj &Task) const;
    // The 種別 a 細別 task belongs to (its parent node's name); empty for other tasks.
    QString KindName(const TSlObj &Task) const;

    // The task of a body row of the item tree; nullptr for other rows.
    TSlObj *TaskOfRow(int Row) const;
    // The task a row of a sheet stands for (the task list owns it).
    static void AttachRowTask(TSheet &Sheet, int Row, TSlObj *Task);
    static TSlObj *RowTask(const TSheet &Sheet, int Row);
    // The chart beside a tree gets its rows: as many, as high.
    static void MatchChartRows(TSheet &Chart, TSheet &Tree);
    int BodyRows() const;

    // Task rows from the document's history History (0: the current data; rows rebuilt), and
    // back into it.
    void LoadTasks(int History);
    void StoreTasks(int History);

    // The construction period and the rate from 鏡ブロック, the rows (0: all), the periods of
    // every task and the chart range.
    virtual void RecalcSchedule(int Row);
    void RecalcRows(int Row);
    void RecalcTaskRow(TSlObj &Task, int Row);
    void ShowTaskRow(TSlObj &Task, int Row);
    void ShowPeriodCells();
    // Writes a data cell's current and (with Compared) compared value.
    void WriteSheetCell(int Col, TTlObj &Current, TTlObj *Compared, TSlObj &Task, int Row);

    // A committed value of a data cell: normalised, stored into the edited value set, the
    // dependent updates of period 1, the row recalculated. Nothing for a protected cell unless
    // Forced.
    void ApplyCellEdit(bool Forced, const QString &Value, int Row, int Col);
    TCoCellChange StoreCellValue(int Col, const QString &Value, TSlObj &Task, int Row);
    // One value committed into rows Top to Bottom of a column: the questions about period 1
    // are asked once for all of them.
    void ApplyToRows(const QString &Value, int Top, int Bottom, int Col);
    // Every editable data cell whose text differs from its task's value is committed (what a
    // paste spread over several cells); the questions about period 1 are asked once.
    void CommitChangedCells();
    // The tree columns, marks and first data cells of every row rewritten from the document
    // (after its attributes or an import changed it).
    void RefreshTaskRows();
    // After the attributes dialog: 施工日数 of each task element as its standard days.
    void ApplyStandardDays();
    // The questions of a multi-row edit, answered once while an answer is held.
    bool AskPeriodDays();
    bool AskPeriodRain();
    void AskAlignStartsToPreparation();

    // The level-K rows from the item rows: one summary task per work type (when the summary
    // no longer matches the tasks).
    void BuildWorkTypeView();
    // Appends a copy of the task of every level-4 row of the item tree, in row order (the copy's
    // row order is the row); the editor's tasks stay as they are.
    void CopyItemTasks(TSlList &List) const;
    // Groups List by work type (Level 2), by work type and kind (3) or not at all, adding the
    // amounts and merging the periods.
    void SummariseTasks(TSlList &List, int Level);
    // The first row after (Down) or before From whose task's name holds Text (without
    // MatchCase in half-width, katakana and lower case); 0 when none does.
    int FindTaskRow(const QString &Text, int From, bool Down, bool MatchCase) const;
    // The period of a data cell: 1 + its place in the block, 0 when the cell is none.
    int PeriodAtCell(int Col, int Row, TSlObj *&Task, TDtObj *&Period);

private:
    void DeleteBodyRows();
    void WriteTreeColumns(TSlObj &Task, int Row);
    void SetEditable(int Col, int Row, bool Editable);
    void ReadMirrorInfo();

    std::vector<std::unique_ptr<TCoNode>> m_nodes;
    std::unordered_map<const TTrObj *, TCoNode *> m_byRecord;
};

} // namespace zq
