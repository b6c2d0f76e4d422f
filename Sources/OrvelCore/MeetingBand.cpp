/*
 * Turns a countdown state and pairs of instants into what the band shows: which banner, the
 * running time and the minutes past the end.
 */
#include "OrvelCore/MeetingBand.h"

#include "OrvelBase/Numeric.h"

#include <algorithm>

namespace orvel {

MeetingBanner meetingBanner(const CountdownState& state, bool isCaptureActive,
                            TimeInterval hintThreshold) {
    using Kind = CountdownState::Kind;
    switch (state.kind) {
    case Kind::upcoming:
    case Kind::imminent:
        // With a threshold of 300, a remaining time of 300 gives the hint; 301 and 0 give none.
        return state.remaining > 0 && state.remaining <= hintThreshold ? MeetingBanner::hint
                                                                       : MeetingBanner::none;
    case Kind::inProgress:
        return isCaptureActive ? MeetingBanner::live : MeetingBanner::hint;
    case Kind::idle:
        return MeetingBanner::none;
    }
    return MeetingBanner::none;
}

QString meetingElapsedText(Date start, Date now) {
    // A `now` before the start gives a negative difference, raised to 0. 65 seconds give "1:05",
    // 3599 give "59:59" and 3725 give "1:02:05".
    const std::int64_t elapsed = std::max<std::int64_t>(saturatingInt64(now - start), 0);
    if (elapsed < 3600) {
        return QString::asprintf("%lld:%02lld", static_cast<long long>(elapsed / 60),
                                 static_cast<long long>(elapsed % 60));
    }
    return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(elapsed / 3600),
                             static_cast<long long>((elapsed / 60) % 60),
                             static_cast<long long>(elapsed % 60));
}

std::int64_t meetingOverrunMinutes(Date end, Date now) {
    const TimeInterval overrun = now - end;
    // Written as a negation so that NaN, which fails the comparison, also returns 0.
    if (!(overrun >= 60)) {
        return 0;
    }
    return saturatingInt64(overrun / 60);
}

} // namespace orvel
