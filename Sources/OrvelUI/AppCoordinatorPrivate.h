#pragma once

#include "OrvelBase/Logging.h"

namespace orvel {

// The app coordinator's log ("app"), shared with its settings fan-out and action dispatcher.
ORVEL_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace orvel
