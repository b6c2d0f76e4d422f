/*
 * Declares the categories, so that several source files can log to the same ones.
 */
#pragma once

#include "OrvelBase/Logging.h"

namespace orvel {

ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDelete)
ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDeleteOperations)
ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDeleteEnvironment)
ORVEL_DECLARE_LOGGING_CATEGORY(lcForceDeleteHelper)

} // namespace orvel
