# Tests of the assist databases (included by ../CMakeLists.txt).
set(ZQ_SCHEDULE_ASSIST_TESTS
  assist/CoPlanAssistTest.cpp
)
