# The weather data of the non-working-day rate (included by ../CMakeLists.txt).
set(ZQ_SCHEDULE_WEATHER_SOURCES
  weather/XcoWeather.h weather/XcoWeather.cpp
  weather/XcoIni.h weather/XcoIni.cpp
  weather/XcoRates.h weather/XcoRates.cpp
  weather/XcoConditions.h weather/XcoConditions.cpp
  weather/XcoSheets.h weather/XcoSheets.cpp
)
