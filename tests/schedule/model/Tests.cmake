set(ZQ_SCHEDULE_MODEL_TESTS
  model/RestdayLibTest.cpp
  model/CoMainLibTest.cpp
)
