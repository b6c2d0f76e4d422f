/*
 * Turns the time left into a short label whose unit grows coarser the further away the end is.
 */
#include "OrvelUI/Seams/NotchCountdownText.h"

#include "OrvelBase/Numeric.h"
#include "OrvelCore/InterfaceLanguage.h"

#include <QLocale>

namespace orvel {

QString notchCountdownText(const CountdownState& state) {
    const std::optional<TimeInterval> remaining = state.remainingSeconds();
    if (!remaining || !(*remaining > 0)) {
        return QStringLiteral("—");
    }
    // Rounding comes before the unit is chosen: 3599.6 becomes 3600 and reads "1:00", not "60:00".
    const std::int64_t seconds = saturatingInt64(roundHalfAwayFromZero(*remaining));
    if (seconds < 3600) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    // The leftover seconds are dropped, not rounded: 5399 reads "1:29".
    if (seconds < 36'000) {
        return QStringLiteral("%1:%2")
            .arg(seconds / 3600)
            .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
    }
    const QLocale& locale = Locale::orvelInterface();
    if (seconds < 172'800) {
        return locale.toString(qlonglong(seconds / 3600)) + QStringLiteral("sa");
    }
    return locale.toString(qlonglong(seconds / 86'400)) + QStringLiteral("g");
}

} // namespace orvel
