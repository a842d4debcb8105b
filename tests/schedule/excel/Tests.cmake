set(ZQ_SCHEDULE_EXCEL_TESTS
  excel/CoScheduleBookTest.cpp
)
