#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Coding.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace orvel {

// How a keep-awake session ends.
struct AwakeSessionKind {
    // Only when stopped.
    struct Indefinite {};
    // That many seconds after its start.
    struct Duration {
        TimeInterval seconds = 0;
    };
    // At that moment.
    struct UntilTime {
        Date moment;
    };
    // When the application with that bundle identifier quits.
    struct WhileAppRunning {
        QString bundleIdentifier;
    };

    using Value = std::variant<Indefinite, Duration, UntilTime, WhileAppRunning>;
    Value value;

    static AwakeSessionKind indefinite() { return {Indefinite{}}; }
    static AwakeSessionKind duration(TimeInterval seconds) { return {Duration{seconds}}; }
    static AwakeSessionKind untilTime(Date moment) { return {UntilTime{moment}}; }
    static AwakeSessionKind whileAppRunning(QString bundleIdentifier) {
        return {WhileAppRunning{std::move(bundleIdentifier)}};
    }

    friend bool operator==(const AwakeSessionKind& lhs, const AwakeSessionKind& rhs);
};

// Which kinds of sleep a session holds off besides idle system sleep.
struct AwakeOptions {
    bool keepsDisplayAwake = true;
    bool worksWithLidClosed = false;
    bool keepsDiskAwake = false;

    static constexpr AwakeOptions defaultValue() { return {true, false, false}; }

    friend constexpr bool operator==(const AwakeOptions&, const AwakeOptions&) = default;
};

std::size_t qHash(const AwakeSessionKind& kind, std::size_t seed = 0);
std::size_t qHash(const AwakeOptions& options, std::size_t seed = 0);

// The planned end of a session of `kind` started at `start`, or none for sessions that end only
// when stopped or when their application quits. A negative or non-numeric duration counts as 0;
// an `untilTime` moment is taken as it is, even before the start.
[[nodiscard]] std::optional<Date> awakeSessionEnd(const AwakeSessionKind& kind, Date start);

template <> struct Codable<AwakeSessionKind> {
    static QJsonValue encode(const AwakeSessionKind& kind, coding::Encoder& encoder);
    static coding::Decoded<AwakeSessionKind> decode(const QJsonValue& json,
                                                    const coding::CodingPath& path);
};

template <> struct Codable<AwakeOptions> {
    static QJsonValue encode(const AwakeOptions& options, coding::Encoder& encoder);
    static coding::Decoded<AwakeOptions> decode(const QJsonValue& json,
                                                const coding::CodingPath& path);
};

} // namespace orvel

template <> struct std::hash<orvel::AwakeSessionKind> {
    std::size_t operator()(const orvel::AwakeSessionKind& value) const {
        return orvel::qHash(value);
    }
};
template <> struct std::hash<orvel::AwakeOptions> {
    std::size_t operator()(const orvel::AwakeOptions& value) const { return orvel::qHash(value); }
};
