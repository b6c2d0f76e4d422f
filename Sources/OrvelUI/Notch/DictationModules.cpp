#include "OrvelUI/Notch/DictationModules.h"
