#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The weather over GeoClue2 on the system bus and Open-Meteo's forecast service
// (ORVEL_WEATHER_URL replaces the service's address, for a mirror or a test server).
[[nodiscard]] NotchModuleFactory weatherModuleFactory();

} // namespace orvel
