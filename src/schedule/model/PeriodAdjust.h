#pragma once
// Replacing a run of periods of one task by a new run (期間の調整): the combined values of the
// periods taking part, and the new periods with the links of the surrounding periods repaired.
#include "schedule/model/CoLibData.h"
#include "schedule/model/ScheduleLists.h"

namespace zq {

// The values the adjustment starts from and the user changes, as the dialog's fields show them.
struct TPeriodAdjustFields
{
    QString Start;    // 開始: whole day number, blank when not above 0
    QString Days;     // 日数: the days of the run, two decimals
    QString Added;    // 加算: whole days, blank when not above 0
    QString Crews;    // 班数
    QString Rain;     // 雨休 (display only)
    QString Other;    // 他 (display only)
    QString Count;    // number of new periods
    QString Interval; // 日数間隔: days between consecutive new periods
};

// The fields as they are held after every change: start and added days whole (fractions cut),
// days at two decimals within 0.01 to 9999.99, crews and count whole and at least 1, the
// interval whole and at least 0; a blank start, added or days stays blank.
void NormalizeAdjustFields(TPeriodAdjustFields &Fields);

// What each new period gets: the days divided up to two decimals (1 when not computable), the
// added days divided up to a whole day, the crews at least 1.
struct TPeriodShare
{
    QString Days;
    int Added = 0;
    int Crews = 1;
};
TPeriodShare PeriodShareOf(const TPeriodAdjustFields &Fields);

// The only task whose marked periods (periods without days left aside) form one unbroken run;
// nullptr when no period is marked, a task has two runs or two tasks have one.
TSlObj *SelectedRunTask(const TCoScheduleMode &Mode, TSlList &Tasks);
// 期間の追加: the schedule's period count goes up by one and every task gets that period.
void AddSchedulePeriod(const TCoScheduleMode &Mode, TSlList &Tasks);
// 期間の削除: the last period taken out of every task's edited values and the period count
// lowered; false (after the warning or question) when it may not go.
bool DeleteLastPeriod(const TCoScheduleMode &Mode, TSlList &Tasks);

class TCoPeriodAdjust
{
public:
    enum TSelectionMode { AllPeriods = 1, MarkedPeriods = 2 };

    // Takes the task's periods with days above 0 (in MarkedPeriods only those marked by their
    // bar); false when none qualifies.
    bool Load(const TCoScheduleMode &Mode, int SelectionMode, TSlObj &Task, TSlList &Tasks);
    const TPeriodAdjustFields &Fields() const { return m_fields; }
    int SelectedCount() const { return m_selection.Count(); }
    int FirstNumber() const { return m_first; }
    int LastNumber() const { return m_last; }
    const TDtObj *StartPeriod() const { return m_startPeriod; }
    const TDtObj *EndPeriod() const { return m_endPeriod; }
    // The link point, link days and union of the links of the periods taking part.
    const TDtObj &Template() const { return m_template; }

    // The task's quantity for the days of the run (at most the whole quantity); 0 when it
    // cannot be worked out.
    Extended RunQuantity() const;
    // The range text "期間%d [%s～%s]" (or "期間%d～%d [...]") of the run from Start to End.
    QString RangeText(int Count, const QString &Start, const QString &End) const;
    // The refusal of the values, or empty when they can be applied.
    static QString CheckFields(const TPeriodAdjustFields &Fields);
    // Replaces the periods taking part by Count new ones built from the fields.
    void Apply(const TPeriodAdjustFields &Fields);

private:
    bool IsSelected(qint32 TaskNo, qint32 Number);

    TCoScheduleMode m_mode;
    int m_selectionMode = AllPeriods;
    TSlObj *m_task = nullptr;
    TSlList *m_tasks = nullptr;
    TPaList m_selection;
    TDtObj m_template;
    const TDtObj *m_startPeriod = nullptr;
    const TDtObj *m_endPeriod = nullptr;
    int m_first = 0;
    int m_last = 0;
    TPeriodAdjustFields m_fields;
};

} // namespace zq
