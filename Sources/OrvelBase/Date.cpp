#include "OrvelBase/Date.h"

#include "OrvelBase/Numeric.h"

#include <QHashFunctions>

#include <cmath>

namespace orvel {

Date Date::fromQDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        return Date(std::nan(""));
    }
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toQDateTime() const {
    const double milliseconds = unixTime() * 1000.0;
    // QDateTime covers about ±292 million years; beyond that (and for NaN) there is no instant.
    constexpr double limit = 9.0e18;
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > limit) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(saturatingInt64(std::round(milliseconds)), Qt::UTC);
}

std::size_t qHash(Date date, std::size_t seed) noexcept {
    return ::qHash(hashableReal(date.secondsSinceReference), seed);
}

} // namespace orvel
