#include "OrvelUI/Notch/CaptureModules.h"
