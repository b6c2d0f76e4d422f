#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// How the menu-bar text is composed.
struct StatusBarStyle {
    bool showsTitle = true;
    bool showsCountdown = true;
    // In user-perceived characters.
    std::int64_t maximumTitleLength = 20;
    // Remaining time below which whole seconds are shown (and ticked).
    TimeInterval showsSecondsBelow = 60;

    static const StatusBarStyle& defaultValue();

    friend bool operator==(const StatusBarStyle& lhs, const StatusBarStyle& rhs) = default;
};

// What the status item shows.
struct StatusBarPresentation {
    QString text;
    QString symbolName;
    bool needsAttention = false;
    bool isStale = false;

    friend bool operator==(const StatusBarPresentation& lhs,
                           const StatusBarPresentation& rhs) = default;
};

// The unit words of compact durations: Turkish for a Turkish locale, one letter otherwise.
struct CompactDurationUnits {
    QString second;
    QString minute;
    QString hour;
    QString day;

    explicit CompactDurationUnits(const QLocale& locale);
};

std::size_t qHash(const StatusBarStyle& style, std::size_t seed = 0);
std::size_t qHash(const StatusBarPresentation& presentation, std::size_t seed = 0);

[[nodiscard]] StatusBarPresentation statusBarPresentation(const CountdownState& state,
                                                          const std::optional<MeetingEvent>& event,
                                                          const StatusBarStyle& style,
                                                          bool isStale);

// "42s", "5m", "1h 1m", "1d 1h" (minutes are counted upward). Negative or NaN seconds count as 0.
[[nodiscard]] QString formatRemaining(TimeInterval seconds, TimeInterval showsSecondsBelow,
                                      const QLocale& locale);

// At most `limit` user-perceived characters, ending in "…" when shortened.
[[nodiscard]] QString truncate(const QString& title, std::int64_t limit);

} // namespace orvel
