#include "OrvelUI/Notch/NotificationTimerModules.h"
