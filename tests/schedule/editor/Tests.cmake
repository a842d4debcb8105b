set(ZQ_SCHEDULE_EDITOR_TESTS
  editor/CoEditCoreTest.cpp
  editor/CoSummaryTest.cpp
  editor/CoBarChartTest.cpp
)
