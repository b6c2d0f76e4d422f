/*
 * Reads timestamps, colours and zone names, and writes UTC timestamps. A time text takes two
 * steps: parseTimestamp cuts it into unchecked fields with a forward-only Scanner, then
 * resolveDate settles their ranges by carrying and finds the instant. resolveDate and rfc3339UTC
 * both split seconds into whole days since 1970-01-01 and a second of the day with floorDivide,
 * and get the date back through civilFromDays, so times before 1970 need no case of their own. The
 * colour and zone readers stand apart from this.
 */
#include "CalendarProviders/ProviderFormats.h"

#include "OrvelCore/Calendar.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvel {

namespace {

// Walks forward over bytes it does not own, so they must outlive the scanner. take() leaves the
// position alone on a mismatch, which lets the parser try optional separators in turn; digits()
// keeps what it consumed when it fails, so a failed number has to end the parse.
class Scanner {
public:
    explicit Scanner(QByteArrayView bytes)
        : m_bytes(bytes) {}

    [[nodiscard]] qsizetype position() const { return m_position; }
    [[nodiscard]] qsizetype remaining() const { return m_bytes.size() - m_position; }
    [[nodiscard]] bool atEnd() const { return remaining() <= 0; }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : m_bytes[m_position]; }

    bool take(char expected) {
        if (atEnd() || m_bytes[m_position] != expected) {
            return false;
        }
        ++m_position;
        return true;
    }
    // `count` digits as one decimal number.
    std::optional<int> digits(int count) {
        int value = 0;
        for (int index = 0; index < count; ++index) {
            const char byte = peek();
            if (atEnd() || byte < '0' || byte > '9') {
                return std::nullopt;
            }
            value = value * 10 + (byte - '0');
            ++m_position;
        }
        return value;
    }
    void skipDigits() {
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++m_position;
        }
    }
    // Has no end check of its own: call it only when atEnd() is false.
    void skip() { ++m_position; }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// Rounds toward minus infinity, where plain division rounds toward zero; the divisor must be
// positive. For -1 and 86400 it gives -((1 + 86399) / 86400) = -1, so the second before 1970 falls
// on day -1 and leaves the remainder 86399, not a negative one.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Days from 1970-01-01 to the proleptic Gregorian date; months and days outside their range carry
// over into the neighbouring months and years.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Bring the month into 1...12 first.
    const std::int64_t monthIndex = month - 1;
    // Month 13 has index 12, which carries one year and leaves month 1; month 0 has index -1,
    // which carries minus one year and leaves month 12.
    const std::int64_t carriedYears = floorDivide(monthIndex, 12);
    year += carriedYears;
    month = monthIndex - carriedYears * 12 + 1;
    // Howard Hinnant's algorithm for the first of the month, then the day as an offset from it.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    // Years run from March here, so a leap day comes last and cannot shift the months before it.
    // An era is 400 years or 146097 days; the 399 makes the division round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and dayOfEra 135080: 4 * 146097 + 135080 - 719468 = 0. The day
    // is added last and unchecked, which is how day 32 or day 0 runs into a neighbouring month.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Inverse of daysFromCivil. Day 0 becomes 719468: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear
// 306, shiftedMonth 10, hence 1 January. January and February belong to the March-based year
// before, so the added 1 turns 1969 into 1970.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLineBreak(QChar character) {
    const char16_t code = character.unicode();
    return code == u'\n' || code == u'\r' || code == u'\v' || code == u'\f' || code == 0x85 ||
           code == 0x2028 || code == 0x2029;
}

bool isBlankWithoutLineBreak(QChar character) {
    return !isLineBreak(character) &&
           (character == u'\t' || character.category() == QChar::Separator_Space);
}

} // namespace

std::optional<ParsedTimestamp> parseTimestamp(QByteArrayView text) {
    Scanner scan(text);
    ParsedTimestamp result;
    const auto year = scan.digits(4);
    if (!year || !scan.take('-')) {
        return std::nullopt;
    }
    const auto month = scan.digits(2);
    if (!month || !scan.take('-')) {
        return std::nullopt;
    }
    const auto day = scan.digits(2);
    if (!day) {
        return std::nullopt;
    }
    result.year = *year;
    result.month = *month;
    result.day = *day;
    if (scan.atEnd()) {
        return result;
    }

    if (!scan.take('T') && !scan.take(' ')) {
        return std::nullopt;
    }
    const auto hour = scan.digits(2);
    if (!hour || !scan.take(':')) {
        return std::nullopt;
    }
    const auto minute = scan.digits(2);
    if (!minute) {
        return std::nullopt;
    }
    result.hour = *hour;
    result.minute = *minute;
    if (scan.atEnd()) {
        return result;
    }
    if (scan.take(':')) {
        const auto second = scan.digits(2);
        if (!second) {
            return std::nullopt;
        }
        result.second = *second;
    }

    if (scan.take('.')) {
        scan.skipDigits();
    }
    if (scan.atEnd()) {
        return result;
    }

    const char designator = scan.peek();
    scan.skip();
    if (designator == 'Z' || designator == 'z') {
        result.utcOffset = 0;
    } else if (designator == '+' || designator == '-') {
        const auto offsetHours = scan.digits(2);
        if (!offsetHours) {
            return std::nullopt;
        }
        scan.take(':');
        int offsetMinutes = 0;
        // Two bytes left are the minutes, none means whole hours, and a single one is passed over
        // here and rejected by the last atEnd() check. "+05:30" gives 5 * 3600 + 30 * 60 = 19800,
        // "-0330" gives -12600.
        if (scan.remaining() >= 2) {
            if (scan.remaining() != 2) {
                return std::nullopt;
            }
            const auto minutes = scan.digits(2);
            if (!minutes) {
                return std::nullopt;
            }
            offsetMinutes = *minutes;
        }
        const int sign = designator == '-' ? -1 : 1;
        result.utcOffset = sign * (*offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (!scan.atEnd()) {
        return std::nullopt;
    }
    return result;
}

// The temporary UTF-8 bytes live until the end of this statement, and the result holds only
// numbers, so nothing refers to them afterwards.
std::optional<ParsedTimestamp> parseTimestamp(const QString& text) {
    return parseTimestamp(QByteArrayView(text.toUtf8()));
}

std::optional<Date> resolveDate(const ParsedTimestamp& timestamp, const QTimeZone& fallback) {
    // The written wall-clock time as seconds since 1970 as if it were UTC; out-of-range fields
    // carry over here, once, the same way for every zone.
    const std::int64_t wallSeconds =
        daysFromCivil(timestamp.year, timestamp.month, timestamp.day) * 86400 +
        std::int64_t(timestamp.hour) * 3600 + std::int64_t(timestamp.minute) * 60 +
        timestamp.second;

    // A written 10:00 with "+02:00" is 36000 - 7200 = 28800 seconds into the day, 08:00 UTC.
    if (timestamp.utcOffset && std::abs(*timestamp.utcOffset) <= maximumFixedOffset) {
        return Date::fromUnix(double(wallSeconds - *timestamp.utcOffset));
    }

    // Splitting after the carry yields a real date and a time from 00:00:00 to 23:59:59: 10 March
    // 24:30 arrives here as 11 March 00:30.
    const std::int64_t days = floorDivide(wallSeconds, 86400);
    const std::int64_t secondOfDay = wallSeconds - days * 86400;
    const CivilDate civil = civilFromDays(days);
    const QDate date(static_cast<int>(civil.year), civil.month, civil.day);
    const Calendar calendar(fallback);
    const auto midnight = calendar.startOfDay(date);
    if (!midnight) {
        return std::nullopt;
    }
    // Set as a clock time, not added to midnight as seconds: on a day when the clocks change, the
    // two differ.
    return calendar.dateBySettingTime(static_cast<int>(secondOfDay / 3600),
                                      static_cast<int>(secondOfDay / 60 % 60),
                                      static_cast<int>(secondOfDay % 60), *midnight);
}

QString rfc3339UTC(Date instant) {
    // Floored before the split, so -0.5 becomes -1 and is written 1969-12-31T23:59:59Z. NaN,
    // infinities and magnitudes from 1e15 up are written as 1970-01-01T00:00:00Z; the bound keeps
    // the cast to an integer in range.
    const double unix = std::floor(instant.unixTime());
    const std::int64_t seconds =
        std::isfinite(unix) && std::abs(unix) < 1e15 ? static_cast<std::int64_t>(unix) : 0;
    const std::int64_t days = floorDivide(seconds, 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;
    const CivilDate civil = civilFromDays(days);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                  static_cast<long long>(civil.year), civil.month, civil.day,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return QString::fromLatin1(buffer);
}

std::optional<QList<double>> parseHexColor(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    qsizetype begin = 0;
    qsizetype end = text->size();
    while (begin < end && isBlankWithoutLineBreak(text->at(begin))) {
        ++begin;
    }
    while (end > begin && isBlankWithoutLineBreak(text->at(end - 1))) {
        --end;
    }
    QStringView digits = QStringView(*text).sliced(begin, end - begin);
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    if (digits.startsWith(u'#')) {
        digits = digits.sliced(1);
    }
    if (digits.size() != 6) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const QChar character : digits) {
        // isDigit() also accepts digits of other scripts, whose codes minus '0' are no hex value;
        // the limit of 128 leaves only 0 to 9.
        const int digit =
            character.isDigit() && character.unicode() < 128 ? character.unicode() - u'0'
            : (character >= u'a' && character <= u'f')       ? character.unicode() - u'a' + 10
            : (character >= u'A' && character <= u'F')       ? character.unicode() - u'A' + 10
                                                             : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    // "#FF8000" gives 255 / 255 = 1, 128 / 255 = about 0.502, 0 and the fixed alpha.
    return QList<double>{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                         (value & 0xFF) / 255.0, 1.0};
}

std::optional<QTimeZone> timeZoneNamed(const std::optional<QString>& identifier) {
    if (!identifier || identifier->isEmpty()) {
        return std::nullopt;
    }
    // An unknown name still constructs an object, but an invalid one, so validity is asked before
    // it is handed out.
    QTimeZone zone(identifier->toUtf8());
    if (!zone.isValid()) {
        return std::nullopt;
    }
    return zone;
}

} // namespace orvel
