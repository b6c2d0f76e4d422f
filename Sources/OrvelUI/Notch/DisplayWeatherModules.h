#pragma once

// The system display, weather and charger notch modules as the application wires them.

#include "OrvelUI/Notch/NotchCoordinator.h"

#include <memory>

namespace orvel {

class PowerSources;

// The system display over the sound server's default output, the X11 media keys and the
// kernel's backlight.
[[nodiscard]] NotchModuleFactory systemHUDModuleFactory();

// The weather over GeoClue2 on the system bus and Open-Meteo's forecast service
// (ORVEL_WEATHER_URL replaces the service's address, for a mirror or a test server).
[[nodiscard]] NotchModuleFactory weatherModuleFactory();

// The charger watcher over `sources` (the machine's when null), publishing into the notch's
// activities.
[[nodiscard]] NotchActivitySourceFactory
chargerWatcherFactory(std::shared_ptr<PowerSources> sources = nullptr);

} // namespace orvel
