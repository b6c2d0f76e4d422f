#pragma once

#include "OrvelCore/Countdown.h"

#include <QFont>
#include <QString>

namespace orvel {

// The notch's compact countdown, also used by the calm band: "—" when idle or nothing remains;
// otherwise the whole seconds s (rounded, halves away from zero) as "m:ss" below an hour, "h:mm"
// below ten hours, whole hours with the hour unit below two days ("14sa", "14h") and whole days
// with the day unit after ("3g", "3d"). Pure; callable from any thread.
[[nodiscard]] QString notchCountdownText(const CountdownState& state);
// Below this many seconds remaining the compact countdown shows seconds ("m:ss").
inline constexpr double notchCountdownSecondsBelow = 3600;

// The face a ticking countdown is drawn in: `face`'s size and weight in the monospaced design,
// whose digits all have one width, so "19:59" and "19:58" take the same room and the text does
// not jitter from one second to the next.
[[nodiscard]] QFont notchCountdownFont(const QFont& face);

} // namespace orvel
