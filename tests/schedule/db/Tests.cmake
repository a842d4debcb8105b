# Tests of the schedule's database files (included by ../CMakeLists.txt).
set(ZQ_SCHEDULE_DB_TESTS
  db/LibMDBTest.cpp
  db/CoDbListsTest.cpp
)
