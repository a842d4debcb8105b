# The assist databases: plans registered from schedules, plan and case assist (included by
# ../CMakeLists.txt).
set(ZQ_SCHEDULE_ASSIST_SOURCES
  assist/CoPlanAssist.h assist/CoPlanAssist.cpp
  assist/CoCaseAssist.h assist/CoCaseAssist.cpp
)
