#include "OrvelUI/Notch/PlacementModules.h"
