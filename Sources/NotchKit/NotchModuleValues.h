#pragma once

#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QString>

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace orvel {

// How much a module's glyph or event weighs; the higher raw value wins, and the comparison
// operators below order by it.
enum class NotchPriority { userInitiated, system, ambient };

template <> struct EnumCases<NotchPriority> {
    static constexpr std::array all{NotchPriority::userInitiated, NotchPriority::system,
                                    NotchPriority::ambient};
    static constexpr std::int64_t raw(NotchPriority priority) {
        switch (priority) {
        case NotchPriority::userInitiated:
            return 800;
        case NotchPriority::system:
            return 600;
        case NotchPriority::ambient:
            return 400;
        }
        return 0;
    }
};

// Orders by raw value: ambient < system < userInitiated.
[[nodiscard]] constexpr std::strong_ordering comparePriority(NotchPriority lhs, NotchPriority rhs) {
    return toRaw(lhs) <=> toRaw(rhs);
}

// The enumerators are declared highest first, so the built-in order of the enumeration would be
// the reverse of their weight: every comparison goes by raw value instead (std::max, sorting).
[[nodiscard]] constexpr std::strong_ordering operator<=>(NotchPriority lhs, NotchPriority rhs) {
    return comparePriority(lhs, rhs);
}
[[nodiscard]] constexpr bool operator<(NotchPriority lhs, NotchPriority rhs) {
    return comparePriority(lhs, rhs) < 0;
}
[[nodiscard]] constexpr bool operator>(NotchPriority lhs, NotchPriority rhs) {
    return comparePriority(lhs, rhs) > 0;
}
[[nodiscard]] constexpr bool operator<=(NotchPriority lhs, NotchPriority rhs) {
    return comparePriority(lhs, rhs) <= 0;
}
[[nodiscard]] constexpr bool operator>=(NotchPriority lhs, NotchPriority rhs) {
    return comparePriority(lhs, rhs) >= 0;
}

// A module's mark beside the calm notch.
struct NotchGlyph {
    enum class Side { leading, trailing };

    QString id;
    NotchPriority priority = NotchPriority::ambient;
    Side side = Side::leading;

    friend bool operator==(const NotchGlyph&, const NotchGlyph&) = default;
};

// A module's request for the hint band; without a duration the hint stays until it is withdrawn
// or replaced.
struct NotchEvent {
    QString id;
    NotchPriority priority = NotchPriority::ambient;
    std::optional<TimeInterval> duration;
    // The outcome of something the user has just asked for in the notch (a screenshot taken or
    // cancelled): they look for it where they asked, so for its duration it stands in front of
    // the meeting's band too, which comes back after it. Only with a duration.
    bool answersUser = false;

    friend bool operator==(const NotchEvent&, const NotchEvent&) = default;
};

// Where a module's expanded view goes: the band (every module's default), the chrome row, or
// nowhere.
enum class NotchPlacement { band, chrome, none };

// One glyph offered for selection; `order` is its module's place in registration order.
struct GlyphCandidate {
    QString id;
    NotchPriority priority = NotchPriority::ambient;
    NotchGlyph::Side side = NotchGlyph::Side::leading;
    bool wantsAttention = false;
    int order = 0;

    friend bool operator==(const GlyphCandidate&, const GlyphCandidate&) = default;
};

// The glyphs shown on `side`, best first, at most `limit`: those that want attention first, then
// by priority, then in registration order (a stable sort: equal ones keep their given order).
[[nodiscard]] QList<GlyphCandidate> visibleGlyphs(const QList<GlyphCandidate>& candidates,
                                                  NotchGlyph::Side side, int limit);

} // namespace orvel
