# Records, lists and the schedule document (no database access beyond the design's work tables).
set(ZQ_SCHEDULE_MODEL_SOURCES
  model/CoEntryList.h model/CoEntryList.cpp
  model/RestdayLib.h model/RestdayLib.cpp
  model/HolidayLib.h model/HolidayLib.cpp
  model/ScheduleLists.h model/ScheduleLists.cpp
  model/CoLibData.h model/CoLibData.cpp
  model/CoMainLib.h model/CoMainLib.cpp
  model/TaskTree.h model/TaskTree.cpp
  model/ScheduleDocument.h model/ScheduleDocument.cpp
  model/PeriodCalc.h model/PeriodCalc.cpp
  model/StandardDays.h model/StandardDays.cpp
  model/CoEntryInput.h model/CoEntryInput.cpp
  model/CoHistory.h model/CoHistory.cpp
  model/LinkTarget.h model/LinkTarget.cpp
  model/PeriodAdjust.h model/PeriodAdjust.cpp
  model/CoAttributes.h model/CoAttributes.cpp
  model/CoHosei.h model/CoHosei.cpp
)
