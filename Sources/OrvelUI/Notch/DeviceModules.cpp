#include "OrvelUI/Notch/DeviceModules.h"
