set(ZQ_SCHEDULE_MODEL_TESTS
  model/RestdayLibTest.cpp
  model/ScheduleListsTest.cpp
  model/CoLibDataTest.cpp
  model/CoMainLibTest.cpp
  model/TaskTreeTest.cpp
  model/ScheduleDocumentTest.cpp
)
