#include "OrvelUI/Notch/ShelfModules.h"
