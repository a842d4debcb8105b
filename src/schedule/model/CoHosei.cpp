/*
 * Loads the correction-day settings of selected periods into working lists, then writes the edited
 * result to those periods or to a clipboard. Load remembers the mode and the selection for Store
 * and Differs, so it has to run first, and the selected periods must outlive the edit because they
 * are held as plain pointers. MarkedPeriods gathers periods in the form that Load takes as its
 * selection.
 */
#include "schedule/model/CoHosei.h"

#include "foundation/LibNumber.h"
#include "schedule/model/CoLibData.h"

namespace zq {

THoseiCheck TCoHoseiEdit::Load(const TCoRestday_List &ScheduleRestdays,
                               const TCoHoliday_List &ScheduleHolidays,
                               const TCoHoseiSet *Clipboard, int Mode,
                               const std::vector<TDtObj *> &Selection)
{
    m_mode = Mode;
    m_selection = Selection;
    Restdays.Clear();
    Holidays.Clear();
    if (Mode == Paste) {
        if (!Clipboard)
            return THoseiCheck::Checked;
        Restdays.CopyFrom(Clipboard->Restdays);
        Holidays.CopyFrom(Clipboard->Holidays);
        return Clipboard->AllSettings == 1 ? THoseiCheck::Checked : THoseiCheck::Unchecked;
    }
    Restdays.CopyFrom(ScheduleRestdays);
    Holidays.CopyFrom(ScheduleHolidays);
    size_t following = 0;
    for (size_t i = 0; i < Selection.size(); ++i) {
        Restdays.MergeFrom(Selection[i]->Restdays, int(i));
        Holidays.MergeFrom(Selection[i]->Holidays, int(i));
        following += Selection[i]->AllSettings ? 1 : 0;
    }
    // Tested before the comparison with the size, so an empty selection gives Unchecked. With
    // three periods, two following give Partial.
    if (following == 0)
        return THoseiCheck::Unchecked;
    return following == Selection.size() ? THoseiCheck::Checked : THoseiCheck::Partial;
}

void TCoHoseiEdit::Store(THoseiCheck Check, TCoHoseiSet *Clipboard) const
{
    if (m_mode == Copy) {
        if (!Clipboard)
            return;
        Clipboard->Restdays.Clear();
        Clipboard->Holidays.Clear();
        Clipboard->Restdays.CopyFrom(Restdays);
        Clipboard->Holidays.CopyFrom(Holidays);
        Clipboard->AllSettings = Check == THoseiCheck::Checked ? 1 : 0;
        return;
    }
    for (TDtObj *period : m_selection) {
        // Partial counts as following: unless the box is unticked, a period gives up its own
        // entries.
        period->AllSettings = Check == THoseiCheck::Unchecked ? 0 : 1;
        if (period->AllSettings) {
            period->Restdays.Clear();
            period->Holidays.Clear();
        } else {
            period->Restdays.CopyFrom(Restdays);
            period->Holidays.CopyFrom(Holidays);
        }
    }
}

bool TCoHoseiEdit::Differs(int Count) const
{
    // With three selected periods, counts 1 and 2 differ, while 0 and 3 do not.
    return Count > 0 && Count != int(m_selection.size());
}

std::vector<TDtObj *> MarkedPeriods(const TCoScheduleMode &Mode, TSlList &Tasks)
{
    std::vector<TDtObj *> marked;
    for (int i = 0; i < Tasks.Count(); ++i) {
        TSlObj *task = Tasks[i];
        if (!TSlList::IsTask(task))
            continue;
        // Needs the edited set to have its period list, which ReadValueSet creates when absent.
        TDspDtList &periods = *TaskKindData(Mode, *task).Periods;
        for (int j = 0; j < periods.ItemCount(); ++j)
            if (periods[j]->Selection == 1 && StrToFloatSafe(periods[j]->Days) > 0)
                marked.push_back(periods[j]);
    }
    return marked;
}

} // namespace zq
