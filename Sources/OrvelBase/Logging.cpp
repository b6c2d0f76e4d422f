/*
 * Expands the header's table twice: into the category definitions and into the list of their
 * addresses.
 */
#include "OrvelBase/Logging.h"

namespace orvel {

// The prefix is spelled out because only literals concatenate here; it must stay equal to
// Orvel::bundleIdentifier.
#define ORVEL_DEFINE_LOGGING_CATEGORY(name, area)                                                  \
    Q_LOGGING_CATEGORY(name, "com.qelvoran.Orvel." area)
ORVEL_LOGGING_CATEGORIES(ORVEL_DEFINE_LOGGING_CATEGORY)
#undef ORVEL_DEFINE_LOGGING_CATEGORY

QList<const QLoggingCategory*> loggingCategories() {
#define ORVEL_LIST_LOGGING_CATEGORY(name, area) &name(),
    return {ORVEL_LOGGING_CATEGORIES(ORVEL_LIST_LOGGING_CATEGORY)};
#undef ORVEL_LIST_LOGGING_CATEGORY
}

} // namespace orvel
