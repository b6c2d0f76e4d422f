#pragma once

#include "NotchKit/NotchModuleRegistration.h"

namespace orvel {

// The timer on the notch's scheduler and clock, the user's calendar and the shared keep-awake
// controller (without one, countdowns run without keeping the machine awake); it takes the stored
// streak, tells the application of every finished work round, tells the desktop when a countdown
// ended and looks at its deadline again whenever the machine woke or the clock moved.
[[nodiscard]] NotchModuleFactory timerModuleFactory();

} // namespace orvel
