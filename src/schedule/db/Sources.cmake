# The schedule's database files and their record lists (included by ../CMakeLists.txt).
set(ZQ_SCHEDULE_DB_SOURCES
  db/LibMDB.h db/LibMDB.cpp
  db/CoDbLists.h db/CoDbLists.cpp
)
