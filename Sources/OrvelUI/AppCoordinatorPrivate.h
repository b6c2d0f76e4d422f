#pragma once

#include "OrvelBase/Logging.h"

namespace orvel {

// The app coordinator's log ("app"), shared by its source files.
ORVEL_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace orvel
