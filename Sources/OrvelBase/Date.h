#pragma once

#include <QDateTime>

#include <compare>
#include <cstddef>

namespace orvel {

using TimeInterval = double;

// An absolute instant: seconds since 2001-01-01 00:00:00 UTC, the reference instant of every
// stored form. Any double is a valid value (also NaN or infinity, which compare as unordered or
// far away); conversions never invoke undefined behaviour.
struct Date {
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double unixToReference = 978307200.0;

    double secondsSinceReference = 0;

    constexpr Date() = default;
    constexpr explicit Date(double seconds)
        : secondsSinceReference(seconds) {}

    static constexpr Date fromUnix(double unixSeconds) {
        return Date(unixSeconds - unixToReference);
    }
    [[nodiscard]] constexpr double unixTime() const {
        return secondsSinceReference + unixToReference;
    }

    // Millisecond precision (QDateTime's own); a non-finite or out-of-range instant gives an
    // invalid QDateTime.
    static Date fromQDateTime(const QDateTime& dateTime);
    [[nodiscard]] QDateTime toQDateTime() const;

    [[nodiscard]] constexpr TimeInterval since(Date other) const {
        return secondsSinceReference - other.secondsSinceReference;
    }

    friend constexpr Date operator+(Date date, TimeInterval seconds) {
        return Date(date.secondsSinceReference + seconds);
    }
    friend constexpr Date operator-(Date date, TimeInterval seconds) {
        return Date(date.secondsSinceReference - seconds);
    }
    friend constexpr TimeInterval operator-(Date lhs, Date rhs) { return lhs.since(rhs); }
    constexpr Date& operator+=(TimeInterval seconds) {
        secondsSinceReference += seconds;
        return *this;
    }

    friend constexpr bool operator==(Date lhs, Date rhs) {
        return lhs.secondsSinceReference == rhs.secondsSinceReference;
    }
    friend constexpr std::partial_ordering operator<=>(Date lhs, Date rhs) {
        return lhs.secondsSinceReference <=> rhs.secondsSinceReference;
    }
};

// Hash of an instant; 0 and -0 hash alike, as they compare equal.
std::size_t qHash(Date date, std::size_t seed = 0) noexcept;

} // namespace orvel

template <> struct std::hash<orvel::Date> {
    std::size_t operator()(orvel::Date date) const noexcept { return orvel::qHash(date); }
};
