/*
 * Turns a countdown's state into one short string, choosing the unit from the seconds after
 * rounding, and derives the monospaced font it is drawn in.
 */
#include "OrvelUI/Notch/NotchCountdownText.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelDesign/Typography.h"

namespace orvel {

namespace {
const char* const module = "OrvelUI";
} // namespace

QString notchCountdownText(const CountdownState& state) {
    const std::optional<TimeInterval> remaining = state.remainingSeconds();
    // Written as a negated comparison so that NaN also ends in the dash; a remainder of 0.3 passes
    // and shows as "0:00".
    if (!remaining || !(*remaining > 0)) {
        return QStringLiteral("—");
    }
    // Rounding before the unit is chosen keeps 3599.6 from reading "60:00": it becomes 3600 and
    // shows as "1:00".
    const std::int64_t seconds = saturatingInt64(roundHalfAwayFromZero(*remaining));
    if (seconds < std::int64_t(notchCountdownSecondsBelow)) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (seconds < 36'000) {
        return QStringLiteral("%1:%2")
            .arg(seconds / 3600)
            .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
    }
    // The division drops the part hour, so 172,799 seconds still counts as 47 hours.
    if (seconds < 172'800) {
        return localizedFormat(module, QStringLiteral("%lldsa"), {seconds / 3600});
    }
    return localizedFormat(module, QStringLiteral("%lldg"), {seconds / 86'400});
}

QFont notchCountdownFont(const QFont& face) {
    return ovSystemFont(ovFontSize(face), static_cast<QFont::Weight>(face.weight()),
                        OvFontDesign::monospaced);
}

} // namespace orvel
