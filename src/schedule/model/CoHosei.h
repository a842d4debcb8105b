#pragma once
// The correction days of periods selected in the chart (補正日数の設定): whether they follow the
// schedule-wide restrictions and non-work days (全設定) or carry their own values of the same
// entries; set on the periods, copied to a clipboard of the editor or pasted from it.
#include "schedule/model/HolidayLib.h"
#include "schedule/model/RestdayLib.h"
#include "schedule/model/ScheduleLists.h"

#include <vector>

namespace zq {

struct TCoHoseiSet
{
    quint8 AllSettings = 1;
    TCoRestday_List Restdays;
    TCoHoliday_List Holidays;
};

// The state of the 全設定 box: unticked, ticked, or grayed (the periods differ).
enum class THoseiCheck { Unchecked, Checked, Partial };

class TCoHoseiEdit
{
public:
    enum TMode { SetPeriods = 0, Copy = 1, Paste = 2 };

    // The working lists: in Paste the clipboard's (empty without one); otherwise the schedule's
    // entries with the selected periods' own values merged in (each entry counting the periods
    // that agree on it).
    THoseiCheck Load(const TCoRestday_List &Restdays, const TCoHoliday_List &Holidays,
                     const TCoHoseiSet *Clipboard, int Mode,
                     const std::vector<TDtObj *> &Selection);
    // Copy: the working lists and the box into the clipboard. Otherwise every selected period
    // follows the schedule (box ticked or grayed) or takes the working lists as its own.
    void Store(THoseiCheck Check, TCoHoseiSet *Clipboard) const;
    // An entry shown silver: some but not all of the selected periods agree on it.
    bool Differs(int Count) const;

    TCoRestday_List Restdays;
    TCoHoliday_List Holidays;

private:
    int m_mode = SetPeriods;
    std::vector<TDtObj *> m_selection;
};

// The periods the correction days apply to: those of the valid tasks marked by their bar with
// days above 0.
std::vector<TDtObj *> MarkedPeriods(const TCoScheduleMode &Mode, TSlList &Tasks);

} // namespace zq
