#include "OrvelUI/Notch/NowPlayingModules.h"
