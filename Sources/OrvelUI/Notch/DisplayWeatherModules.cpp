#include "OrvelUI/Notch/DisplayWeatherModules.h"
