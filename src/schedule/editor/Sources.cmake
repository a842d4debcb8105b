set(ZQ_SCHEDULE_EDITOR_SOURCES
  editor/CoEditSheets.h editor/CoEditSheets.cpp
  editor/CoEditCore.h editor/CoEditCore.cpp editor/CoTaskRows.cpp
  editor/CoSummary.h editor/CoSummary.cpp
  editor/CoBarChart.h editor/CoBarChart.cpp
  editor/SekouNichiLookup.h editor/SekouNichiLookup.cpp
)
set(ZQ_SCHEDULE_EDITOR_DEPENDS zq_sheetgrid)
