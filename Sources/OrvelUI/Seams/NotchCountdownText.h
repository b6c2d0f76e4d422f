#pragma once

// Seam: the notch's compact countdown belongs to the notch host's meeting views, which are not
// built yet; the menu hero card already uses it. It moves there with the notch.

#include "OrvelCore/Countdown.h"

#include <QString>

namespace orvel {

// "—" when idle or nothing remains; otherwise the whole seconds s as "m:ss" below an hour,
// "h:mm" below ten hours, whole hours and "sa" below two days, whole days and "g" after.
[[nodiscard]] QString notchCountdownText(const CountdownState& state);

} // namespace orvel
