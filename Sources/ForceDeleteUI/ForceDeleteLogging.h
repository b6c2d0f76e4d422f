/*
 * Declares the force-delete logging categories for use across source files.
 */
#pragma once

#include "OrvelBase/Logging.h"

namespace orvel {

ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDeleteUI)
ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDeleteWindow)

} // namespace orvel
