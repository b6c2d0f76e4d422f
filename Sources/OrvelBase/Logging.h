#pragma once

#include <QLoggingCategory>

#include <string_view>

namespace orvel::Orvel {

// The application's identity: the logging subsystem of every component and the user-defaults
// domain.
inline constexpr std::string_view bundleIdentifier = "com.qelvoran.Orvel";

} // namespace orvel::Orvel

// Declares and defines a logging category for one component, named
// "com.qelvoran.Orvel.<category>", e.g. ORVEL_LOGGING_CATEGORY(lcSettings, "settings").
#define ORVEL_LOGGING_CATEGORY(name, category)                                                     \
    Q_LOGGING_CATEGORY(name, "com.qelvoran.Orvel." category)
#define ORVEL_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
