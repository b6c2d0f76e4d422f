/*
 * Turns a countdown state and its meeting into the text and symbol of the status item.
 * `statusBarPresentation` picks the symbol first, then joins up to two parts, the title shortened
 * by `truncate` and the time worded by `formatRemaining`, which takes its unit words from
 * `CompactDurationUnits`. Nothing is kept between calls except constants built on first use, so
 * the same arguments under the same interface language give the same result.
 */
#include "OrvelCore/MenuBarText.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/Text.h"

#include <QStringList>

#include <cmath>

namespace orvel {

namespace {

const QString& partSeparator() {
    static const QString separator = QStringLiteral(" \u00B7 ");
    return separator;
}

QString number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

// These values repeat the member defaults in the header, so a change to one has to be made in the
// other as well for the two to agree.
const StatusBarStyle& StatusBarStyle::defaultValue() {
    static const StatusBarStyle value{.showsTitle = true,
                                      .showsCountdown = true,
                                      .maximumTitleLength = 20,
                                      .showsSecondsBelow = 60};
    return value;
}

std::size_t qHash(const StatusBarStyle& style, std::size_t seed) {
    seed = hashing::plain(seed, style.showsTitle);
    seed = hashing::plain(seed, style.showsCountdown);
    seed = hashing::plain(seed, static_cast<qint64>(style.maximumTitleLength));
    return hashing::real(seed, style.showsSecondsBelow);
}

std::size_t qHash(const StatusBarPresentation& presentation, std::size_t seed) {
    seed = hashing::plain(seed, presentation.text);
    seed = hashing::plain(seed, presentation.symbolName);
    seed = hashing::plain(seed, presentation.needsAttention);
    return hashing::plain(seed, presentation.isStale);
}

// Only the language decides; the locale's territory plays no part.
CompactDurationUnits::CompactDurationUnits(const QLocale& locale) {
    if (locale.language() == QLocale::Turkish) {
        second = QStringLiteral("sn");
        minute = QStringLiteral("dk");
        hour = QStringLiteral("sa");
        day = QStringLiteral("g");
    } else {
        second = QStringLiteral("s");
        minute = QStringLiteral("m");
        hour = QStringLiteral("h");
        day = QStringLiteral("d");
    }
}

StatusBarPresentation statusBarPresentation(const CountdownState& state,
                                            const std::optional<MeetingEvent>& event,
                                            const StatusBarStyle& style, bool isStale) {
    using Kind = CountdownState::Kind;
    StatusBarPresentation result;
    result.isStale = isStale;
    // Staleness outranks the countdown: an imminent meeting in stale data gets the warning
    // triangle, and `needsAttention` stays false. The text below is still composed as usual.
    if (isStale) {
        result.symbolName = QStringLiteral("exclamationmark.triangle");
    } else {
        switch (state.kind) {
        case Kind::upcoming:
        case Kind::idle:
            result.symbolName = QStringLiteral("circle");
            break;
        case Kind::imminent:
            result.symbolName = QStringLiteral("circle.fill");
            result.needsAttention = true;
            break;
        case Kind::inProgress:
            result.symbolName = QStringLiteral("record.circle");
            break;
        }
    }
    // Idle has nothing to count down to, so the text stays empty even when an event is passed in.
    if (state.kind == Kind::idle) {
        return result;
    }

    QStringList parts;
    if (style.showsTitle && event && !event->title.isEmpty()) {
        parts.append(truncate(event->title, style.maximumTitleLength));
    }
    if (style.showsCountdown) {
        const QString remaining =
            formatRemaining(state.remaining, style.showsSecondsBelow, Locale::orvelInterface());
        if (state.kind == Kind::inProgress) {
            parts.append(localizedFormat("OrvelCore", QStringLiteral("%@ kaldı"), {remaining}));
        } else {
            parts.append(remaining);
        }
    }
    result.text = parts.join(partSeparator());
    return result;
}

QString formatRemaining(TimeInterval seconds, TimeInterval showsSecondsBelow,
                        const QLocale& locale) {
    const CompactDurationUnits units(locale);
    const double clean = seconds > 0 ? seconds : 0; // NaN and negatives count as 0
    // Rounding comes after the comparison, so with a limit of 60 a value of 59.6 reads "60s",
    // while 60 itself goes on to read "1m". A limit of 0 turns seconds off.
    if (showsSecondsBelow > 0 && clean < showsSecondsBelow) {
        return number(saturatingInt64(roundHalfAwayFromZero(clean))) + units.second;
    }
    // Saturates for durations beyond any calendar; the text stays well formed.
    const std::int64_t minutes = saturatingInt64(std::ceil(clean / 60));
    // Minutes were rounded up, so 61 seconds read "2m" and 3601 seconds become 61 minutes, "1h
    // 1m".
    if (minutes < 60) {
        return number(minutes) + units.minute;
    }
    if (minutes < 1440) {
        const std::int64_t hours = minutes / 60;
        const std::int64_t rest = minutes % 60;
        QString text = number(hours) + units.hour;
        if (rest != 0) {
            text += QLatin1Char(' ') + number(rest) + units.minute;
        }
        return text;
    }
    // From a day on, leftover minutes are dropped: 1500 minutes read "1d 1h", but 1470 read just
    // "1d".
    const std::int64_t days = minutes / 1440;
    const std::int64_t hours = (minutes / 60) % 24;
    QString text = number(days) + units.day;
    if (hours != 0) {
        text += QLatin1Char(' ') + number(hours) + units.hour;
    }
    return text;
}

QString truncate(const QString& title, std::int64_t limit) {
    if (limit < 1) {
        return {};
    }
    // Graphemes are counted rather than UTF-16 units, so an emoji or a letter with a combining
    // accent is never cut in half.
    if (text::graphemeCount(title) <= limit) {
        return title;
    }
    const QString ellipsis = QStringLiteral("\u2026");
    if (limit == 1) {
        return ellipsis;
    }
    // One character of the limit is kept for the ellipsis: a limit of 20 takes 19 characters of
    // the title. Trimming keeps a cut at a word gap from leaving a space before the ellipsis, so
    // the result can be shorter than the limit.
    return text::trimmedWhitespace(text::graphemePrefix(title, static_cast<qsizetype>(limit - 1))) +
           ellipsis;
}

} // namespace orvel
