#include "CalendarKit/CalendarProvider.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <QSet>

#include <algorithm>

namespace orvel {

std::optional<CalendarProviderError> summarizeReadProblems(const QStringList& lines,
                                                           const QList<CalendarInfo>& calendars) {
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    // A calendar that fails (too costly to read, damaged) fails with its lines: the line that
    // names its costly series is its failure said in full, not a problem beside a good read.
    QSet<QString> readable;
    for (const CalendarInfo& calendar : calendars) {
        if (calendar.failure) {
            continue;
        }
        for (const QString& line : calendar.problems) {
            readable.insert(line);
        }
    }
    // What failed first: a calendar that cannot be read must not hide behind the problems of
    // those that read.
    QStringList ordered = lines;
    std::ranges::stable_partition(ordered,
                                  [&](const QString& line) { return !readable.contains(line); });
    if (ordered.size() == 1) {
        return CalendarProviderError::provider(ordered.front());
    }
    return CalendarProviderError::provider(
        localizedFormat("CalendarKit", QStringLiteral("%@ (ve %lld sorun daha)"),
                        {ordered.front(), static_cast<std::int64_t>(ordered.size() - 1)}));
}

bool leadsWithReadableProblem(const QString& summary, const QList<CalendarInfo>& calendars) {
    return std::ranges::any_of(calendars, [&](const CalendarInfo& calendar) {
        return !calendar.failure &&
               std::ranges::any_of(calendar.problems, [&](const QString& line) {
                   return !line.isEmpty() && summary.startsWith(line);
               });
    });
}

bool operator==(const CalendarProviderError& lhs, const CalendarProviderError& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    return lhs.kind != CalendarProviderError::Kind::provider ||
           text::canonicallyEqual(lhs.message, rhs.message);
}

std::size_t qHash(const CalendarProviderError& error, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<qint64>(error.kind));
    if (error.kind == CalendarProviderError::Kind::provider) {
        seed = hashing::text(seed, error.message);
    }
    return seed;
}

bool operator==(const CalendarWriteError& lhs, const CalendarWriteError& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    return lhs.kind != CalendarWriteError::Kind::provider ||
           text::canonicallyEqual(lhs.message, rhs.message);
}

std::size_t qHash(const CalendarWriteError& error, std::size_t seed) {
    // The case's position (0 to 4), then the text for `provider`.
    seed = hashing::plain(seed, static_cast<qint64>(error.kind));
    if (error.kind == CalendarWriteError::Kind::provider) {
        seed = hashing::text(seed, error.message);
    }
    return seed;
}

} // namespace orvel
