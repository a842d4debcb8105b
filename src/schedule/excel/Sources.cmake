set(ZQ_SCHEDULE_EXCEL_SOURCES
  excel/CoScheduleBook.h excel/CoScheduleBook.cpp excel/CoChartShapes.cpp
  excel/CoXlsImport.h excel/CoXlsImport.cpp
  excel/CoUsageSheet.h excel/CoUsageSheet.cpp
)
set(ZQ_SCHEDULE_EXCEL_DEPENDS zq_output)
