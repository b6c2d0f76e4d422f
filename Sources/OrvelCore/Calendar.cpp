#include "OrvelCore/Calendar.h"

#include <QDateTime>
#include <QTime>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvel {

namespace {

std::optional<QDateTime> localDateTime(Date instant, const QTimeZone& zone) {
    const QDateTime utc = instant.toQDateTime();
    if (!utc.isValid()) {
        return std::nullopt;
    }
    const QDateTime local = utc.toTimeZone(zone);
    if (!local.isValid()) {
        return std::nullopt;
    }
    return local;
}

// Seconds of a wall-clock time counted as if the zone were UTC.
std::int64_t wallSeconds(QDate day, int hour, int minute, int second) {
    static const QDate unixEpoch(1970, 1, 1);
    return unixEpoch.daysTo(day) * 86400 + hour * 3600 + minute * 60 + second;
}

int offsetAt(const QTimeZone& zone, std::int64_t unixSeconds) {
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc()));
}

} // namespace

Calendar::Calendar(QTimeZone timeZone)
    : m_timeZone(std::move(timeZone)) {}

Calendar Calendar::current() {
    return Calendar(QTimeZone::systemTimeZone());
}

std::optional<QDate> Calendar::day(Date instant) const {
    const auto local = localDateTime(instant, m_timeZone);
    if (!local) {
        return std::nullopt;
    }
    return local->date();
}

std::optional<Date> Calendar::startOfDay(QDate day) const {
    if (!day.isValid()) {
        return std::nullopt;
    }
    const QDateTime start = day.startOfDay(m_timeZone);
    if (!start.isValid()) {
        return std::nullopt;
    }
    return Date::fromQDateTime(start);
}

std::optional<Date> Calendar::startOfDay(Date instant) const {
    const auto date = day(instant);
    return date ? startOfDay(*date) : std::nullopt;
}

std::optional<Date> Calendar::startOfNextDay(Date instant) const {
    const auto date = day(instant);
    return date ? startOfDay(date->addDays(1)) : std::nullopt;
}

std::optional<std::int64_t> Calendar::daysBetween(Date from, Date to) const {
    const auto first = day(from);
    const auto second = day(to);
    if (!first || !second) {
        return std::nullopt;
    }
    return first->daysTo(*second);
}

std::optional<int> Calendar::hour(Date instant) const {
    const auto local = localDateTime(instant, m_timeZone);
    return local ? std::optional<int>(local->time().hour()) : std::nullopt;
}

std::optional<int> Calendar::minute(Date instant) const {
    const auto local = localDateTime(instant, m_timeZone);
    return local ? std::optional<int>(local->time().minute()) : std::nullopt;
}

std::optional<Date> Calendar::dateBySettingTime(int hour, int minute, int second, Date day) const {
    const auto date = this->day(day);
    if (!date || !QTime::isValid(hour, minute, second)) {
        return std::nullopt;
    }
    const std::int64_t wall = wallSeconds(*date, hour, minute, second);
    // The offsets in force a day before and a day after bracket any change near this time; a
    // candidate is real when the zone's offset at it maps it back to the wall time.
    const int offsetBefore = offsetAt(m_timeZone, wall - 86400);
    const int offsetAfter = offsetAt(m_timeZone, wall + 86400);
    std::vector<std::int64_t> matches;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const std::int64_t candidate = wall - offset;
        if (offsetAt(m_timeZone, candidate) == offset) {
            matches.push_back(candidate);
        }
    }
    if (!matches.empty()) {
        // Of a repeated time, the first occurrence.
        return Date::fromUnix(
            static_cast<double>(*std::min_element(matches.begin(), matches.end())));
    }
    // Skipped by a clock change: the first instant after the gap, the change itself.
    const std::int64_t searchFrom = wall - std::max(offsetBefore, offsetAfter) - 1;
    const auto transition =
        m_timeZone.nextTransition(QDateTime::fromSecsSinceEpoch(searchFrom, QTimeZone::utc()));
    if (!transition.atUtc.isValid()) {
        return std::nullopt;
    }
    return Date::fromQDateTime(transition.atUtc);
}

namespace {

// A day format for a locale and a skeleton. Making one loads the locale's pattern data, a few
// milliseconds each time, and a list of days formats several: the formats are kept, per thread
// since ICU's formats may not be shared between threads.
const icu::SimpleDateFormat* dayFormat(const QString& skeleton, const QLocale& locale) {
    // A few locales and skeletons are ever in use; a bound keeps a caller looping over many from
    // growing the list without end.
    constexpr std::size_t keptFormats = 16;
    thread_local std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>>
        formats;
    const QString language = locale.bcp47Name();
    auto key = std::pair{language, skeleton};
    if (const auto found = formats.find(key); found != formats.end()) {
        return found->second.get();
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(language.toStdString(), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    const icu::UnicodeString icuSkeleton(reinterpret_cast<const UChar*>(skeleton.utf16()),
                                         static_cast<int32_t>(skeleton.size()));
    const icu::UnicodeString pattern = generator->getBestPattern(icuSkeleton, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // The day was already worked out in the caller's zone; its noon is formatted in GMT so that
    // no second zone database can move it to a neighbouring date.
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    if (formats.size() >= keptFormats) {
        formats.clear();
    }
    return formats.emplace(std::move(key), std::move(format)).first->second.get();
}

} // namespace

QString formatDay(QDate day, const QString& skeleton, const QLocale& locale) {
    if (!day.isValid()) {
        return {};
    }
    const icu::SimpleDateFormat* format = dayFormat(skeleton, locale);
    if (format == nullptr) {
        return {};
    }
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString result;
    format->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), result);
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

void prepareDayFormats(const QLocale& locale) {
    (void)formatDay(QDate(2026, 1, 5), QStringLiteral("EEEE"), locale);
}

} // namespace orvel
