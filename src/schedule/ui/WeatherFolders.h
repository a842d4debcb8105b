#pragma once
// The file dialogs that pick the folder of precipitation or WBGT files: the user chooses one
// file, and every file of its folder is read.
#include "schedule/weather/XcoWeather.h"

class QWidget;

namespace zq {

TWeatherFileChooser ChoosePrecipitationFolder(QWidget *owner);
TWeatherFileChooser ChooseWbgtFolder(QWidget *owner);

} // namespace zq
