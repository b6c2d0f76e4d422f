/*
 * Defines the four logging categories of the deletion code, each named with a "forcedelete"
 * prefix.
 */
#include "DirarIvezuzIri/ForceDeleteLogging.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcForceDelete, "forcedelete")
ORVEL_LOGGING_CATEGORY(lcForceDeleteOperations, "forcedelete.ops")
ORVEL_LOGGING_CATEGORY(lcForceDeleteEnvironment, "forcedelete.env")
ORVEL_LOGGING_CATEGORY(lcForceDeleteHelper, "forcedelete.helper")

} // namespace orvel
