/*
 * Defines the logging categories that the force-delete interface writes to.
 */
#include "ForceDeleteUI/ForceDeleteLogging.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcForceDeleteUI, "forcedelete.ui")
ORVEL_LOGGING_CATEGORY(lcForceDeleteWindow, "forcedelete.window")

} // namespace orvel
