/*
 * Compares, hashes, encodes and decodes the settings field by field, and derives from them the
 * smaller option structs used elsewhere. `Settings::forEachField` drives the first group: it hands
 * each visitor a field's name and member pointer, and overloads of `fieldEqual` and `fieldHash` or
 * the JSON reader and writer do the work for the field's type. A field listed there is therefore
 * covered by all of them at once. The derived structs are filled by hand, so a new option has to
 * be copied in its own method.
 */
#include "OrvelCore/Settings.h"

#include "OrvelCore/AlertPlan.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/Suppression.h"
#include "OrvelCore/Text.h"
#include "OrvelCore/TextSets.h"

#include <type_traits>

namespace orvel {

namespace {

// Lets `decode` tell at compile time which fields may be absent.
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// Equality of one field: texts canonically, sets as sets, numbers with floating-point equality.
bool fieldEqual(const std::optional<QString>& a, const std::optional<QString>& b) {
    return hashing::optionalTextEqual(a, b);
}
bool fieldEqual(const QSet<QString>& a, const QSet<QString>& b) {
    return text::setsCanonicallyEqual(a, b);
}
// Order matters here, unlike for sets. The sizes are compared first because this form of
// `std::equal` reads as many elements from `b` as `a` has, which would run past the end of a
// shorter `b`.
bool fieldEqual(const QStringList& a, const QStringList& b) {
    return a.size() == b.size() &&
           std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const QString& x, const QString& y) {
               return text::canonicallyEqual(x, y);
           });
}
template <typename T> bool fieldEqual(const T& a, const T& b) {
    return a == b;
}

std::size_t fieldHash(std::size_t seed, bool value) {
    return hashing::plain(seed, value);
}
std::size_t fieldHash(std::size_t seed, std::int64_t value) {
    // `std::int64_t` and `qint64` can be different types of the same width (long and long long),
    // hence the cast.
    return hashing::plain(seed, static_cast<qint64>(value));
}
std::size_t fieldHash(std::size_t seed, double value) {
    return hashing::real(seed, value);
}
std::size_t fieldHash(std::size_t seed, const QString& value) {
    return hashing::text(seed, value);
}
// A `QSet` has no fixed iteration order, so folding its elements in one after another could give
// equal sets different hashes.
std::size_t fieldHash(std::size_t seed, const QSet<QString>& value) {
    return text::canonicalSetHash(value, seed);
}
std::size_t fieldHash(std::size_t seed, Date value) {
    return hashing::real(seed, value.secondsSinceReference);
}
std::size_t fieldHash(std::size_t seed, MetricID value) {
    return qHash(value, seed);
}
std::size_t fieldHash(std::size_t seed, InterfaceLanguage value) {
    return qHash(value, seed);
}
std::size_t fieldHash(std::size_t seed, const AwakeOptions& value) {
    return hashing::combine(seed, qHash(value));
}
// Takes the types that bring their own `qHash` and have no closer overload here. Lists, maps and
// optionals still go to the templates below, which are more specialised.
template <typename T>
requires requires(const T& v) {
    qHash(v);
}
std::size_t fieldHash(std::size_t seed, const T& value) {
    return hashing::combine(seed, qHash(value));
}
template <typename T> std::size_t fieldHash(std::size_t seed, const std::optional<T>& value) {
    return hashing::optional(seed, value,
                             [](std::size_t s, const T& v) { return fieldHash(s, v); });
}
// The count goes in first to mark where a list ends. Without it, two neighbouring list fields
// holding [a] and [] would feed the hash the same sequence as [] and [a].
template <typename T> std::size_t fieldHash(std::size_t seed, const QList<T>& values) {
    seed = hashing::plain(seed, static_cast<qint64>(values.size()));
    for (const T& value : values) {
        seed = fieldHash(seed, value);
    }
    return seed;
}
// `QMap` iterates in key order, so the order of insertion does not affect the hash.
template <typename T> std::size_t fieldHash(std::size_t seed, const QMap<QString, T>& values) {
    seed = hashing::plain(seed, static_cast<qint64>(values.size()));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        seed = hashing::text(seed, it.key());
        seed = fieldHash(seed, it.value());
    }
    return seed;
}

} // namespace

// Built on the first call and then shared; the names stand in the order in which `forEachField`
// visits them.
const QStringList& Settings::fieldNames() {
    static const QStringList names = [] {
        QStringList result;
        forEachField([&result](QLatin1StringView name, auto) { result.append(name.toString()); });
        return result;
    }();
    return names;
}

bool operator==(const Settings& lhs, const Settings& rhs) {
    bool equal = true;
    Settings::forEachField([&](QLatin1StringView, auto member) {
        // The walk visits every field, but once a difference is found the `&&` skips the remaining
        // comparisons.
        equal = equal && fieldEqual(lhs.*member, rhs.*member);
    });
    return equal;
}

// Each field's hash becomes the seed of the next, so the result depends on the order of
// `forEachField`. Every `fieldHash` has to agree with its `fieldEqual`: fields that compare equal
// must hash alike.
std::size_t qHash(const Settings& settings, std::size_t seed) {
    Settings::forEachField(
        [&](QLatin1StringView, auto member) { seed = fieldHash(seed, settings.*member); });
    return seed;
}

// The list of excluded calendars is left empty, so this filter rules out no event by its calendar;
// only the all-day, declined, solo and duration settings are carried over.
EventFilter Settings::eventFilter() const {
    EventFilter filter;
    filter.excludedCalendarIDs = {};
    filter.excludesAllDay = excludesAllDayEvents;
    filter.excludesDeclined = excludesDeclinedEvents;
    filter.excludesSoloEvents = excludesSoloEvents;
    filter.minimumDuration = minimumEventDuration;
    return filter;
}

// Sets all four members, so none of the defaults of `StatusBarStyle` show through.
StatusBarStyle Settings::statusBarStyle() const {
    StatusBarStyle style;
    style.showsTitle = showsTitleInMenuBar;
    style.showsCountdown = showsCountdownInMenuBar;
    style.maximumTitleLength = maximumTitleLength;
    style.showsSecondsBelow = showsSecondsBelow;
    return style;
}

SuppressionRules Settings::suppressionRules() const {
    SuppressionRules rules;
    rules.suppressesDuringScreenSharing = suppressesDuringScreenSharing;
    rules.suppressesDuringFocus = suppressesDuringFocus;
    rules.suppressesWhenScreenLocked = suppressesWhenScreenLocked;
    rules.suppressesDuringFullScreen = suppressesDuringFullScreen;
    rules.recentJoinWindow = recentJoinWindow;
    return rules;
}

// Joins two kinds of state: lead times, delay and filter come from these settings, while the
// muted, dismissed, snoozed and joined events come from the caller and are passed on unchanged.
AlertSettings Settings::alertSettings(const QSet<QString>& mutedEventIDs,
                                      const QSet<QString>& dismissedEventIDs,
                                      const QHash<QString, Date>& snoozedUntil,
                                      const QSet<QString>& joinedEventIDs) const {
    AlertSettings settings;
    settings.noticeLeadTime = noticeLeadTime;
    settings.takeoverLeadTime = takeoverLeadTime;
    settings.takeoverEnabled = takeoverEnabled;
    settings.escalationDelay = escalationDelay;
    settings.joinedEventIDs = joinedEventIDs;
    settings.filter = eventFilter();
    settings.mutedEventIDs = mutedEventIDs;
    settings.dismissedEventIDs = dismissedEventIDs;
    settings.snoozedUntil = snoozedUntil;
    return settings;
}

// Keys are the names given by `forEachField`, the same ones `decode` looks up, so renaming a field
// there changes the stored format.
QJsonValue Codable<Settings>::encode(const Settings& settings, coding::Encoder& encoder) {
    coding::ObjectWriter out(encoder);
    Settings::forEachField(
        [&](QLatin1StringView name, auto member) { out.put(name, settings.*member); });
    return out.take();
}

coding::Decoded<Settings> Codable<Settings>::decode(const QJsonValue& json,
                                                    const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    Settings settings;
    // `settings.*member` is an lvalue, so `decltype` yields a reference type. Without
    // `remove_cvref_t`, `IsOptional` would be false even for optional fields and they would all be
    // read as required.
    Settings::forEachField([&](QLatin1StringView name, auto member) {
        using Field = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (IsOptional<Field>::value) {
            in.optional(name, settings.*member);
        } else {
            in.required(name, settings.*member);
        }
    });
    return in.finish(std::move(settings));
}

} // namespace orvel
