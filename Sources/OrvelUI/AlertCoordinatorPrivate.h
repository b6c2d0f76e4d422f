#pragma once

#include "OrvelBase/Logging.h"

namespace orvel {

// The alert coordinator's log, shared by its two source files.
ORVEL_DECLARE_LOGGING_CATEGORY(lcAlerts)

} // namespace orvel
