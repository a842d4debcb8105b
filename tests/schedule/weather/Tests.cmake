# Tests of the weather data files and settings (included by ../CMakeLists.txt).
set(ZQ_SCHEDULE_WEATHER_TESTS
  weather/XcoWeatherTest.cpp
  weather/XcoRatesTest.cpp
  weather/XcoConditionsTest.cpp
  weather/XcoSheetsTest.cpp
)
