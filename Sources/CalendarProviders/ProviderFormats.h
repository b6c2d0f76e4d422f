#pragma once

// Texts of the cloud calendar services that every source reads alike: timestamps, colours, zone
// names and whole response bodies. Pure functions; no state, no logging, nothing thrown: every
// failure is an absent result that the caller turns into a skipped event or a missing colour.

#include "OrvelBase/Date.h"
#include "OrvelCore/Coding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace orvel {

// The fields of a timestamp text as written, before a zone is applied. A date-only text has hour,
// minute and second 0 and no offset; no field's range is checked.
struct ParsedTimestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Seconds east of UTC; no value when the text has no zone designator, 0 for "Z".
    std::optional<int> utcOffset;

    friend bool operator==(const ParsedTimestamp&, const ParsedTimestamp&) = default;
};

// The largest offset a fixed zone may have; a text beyond it is placed in the fallback zone.
inline constexpr int maximumFixedOffset = 18 * 3600;

// Reads "YYYY-MM-DD", optionally followed by "T" or a space, "HH:MM", optionally ":SS", an
// optional fraction (dropped) and an optional zone ("Z", "z", "±HH", "±HH:", "±HHMM", "±HH:MM").
// One positional scan over the UTF-8 bytes; nothing is trimmed.
[[nodiscard]] std::optional<ParsedTimestamp> parseTimestamp(QByteArrayView text);
[[nodiscard]] std::optional<ParsedTimestamp> parseTimestamp(const QString& text);

// The instant of the written fields: in the fixed zone of the written offset when it lies within
// `maximumFixedOffset`, otherwise in `fallback`. Fields beyond their usual range carry over
// (month 13 is January of the next year, hour 24 midnight of the next day). No value only when the
// zone cannot place the time.
[[nodiscard]] std::optional<Date> resolveDate(const ParsedTimestamp& timestamp,
                                              const QTimeZone& fallback);

// "YYYY-MM-DDTHH:MM:SSZ" of the instant in UTC, the fraction of a second dropped.
[[nodiscard]] QString rfc3339UTC(Date instant);

// "#RRGGBB" or "RRGGBB" (spaces and tabs around it allowed) as red, green, blue and alpha 1, each
// from 0 to 1. Short, alpha-carrying and malformed forms give no colour.
[[nodiscard]] std::optional<QList<double>> parseHexColor(const std::optional<QString>& text);

// The zone of an identifier such as "Europe/Istanbul"; no value for an absent or unknown name.
[[nodiscard]] std::optional<QTimeZone> timeZoneNamed(const std::optional<QString>& identifier);

// A response page may be larger than any stored document; this bounds what one page may take.
inline constexpr qsizetype maximumResponseBodySize = 64 * 1024 * 1024;

// Decodes a whole response body as `T`: a missing key or null is an absent field, a present key of
// the wrong JSON type fails the body, unknown keys are ignored.
template <typename T> coding::Decoded<T> decodeResponseBody(QByteArrayView body) {
    return decodeJsonDocument<T>(body, maximumResponseBodySize);
}

} // namespace orvel
