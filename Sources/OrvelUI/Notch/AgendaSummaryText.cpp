/*
 * Turns a computed day agenda into localized strings and hour marks, through free functions that
 * keep no state. The summary joins the weekday with either two fixed phrases or the count, the
 * busy time and the free share, and the last two come from the duration and percentage helpers.
 * The progress text reads only the agenda's own fractions. The hour labels are the marks without
 * their positions, so both agree on number and order.
 */
#include "OrvelUI/Notch/AgendaSummaryText.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

const QString separator = QStringLiteral(" · ");

// The day is the one in the calendar's time zone; when the calendar yields none, the instant is
// converted through Qt with that same zone, so the weekday does not slip to the machine's zone.
QDate localDay(Date date, const Calendar& calendar) {
    return calendar.day(date).value_or(date.toQDateTime().toTimeZone(calendar.timeZone()).date());
}

// The first grapheme upper-cased by the locale's rules (Turkish "i" becomes "İ").
QString capitalized(const QString& text, const QLocale& locale) {
    if (text.isEmpty()) {
        return text;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // A grapheme may span several code units (a surrogate pair, a base letter with combining
    // marks), so cutting after one unit could split it. The finder returns -1 when it has no
    // further boundary, and the lower limit of 1 keeps left() and mid() from taking that as a
    // length.
    const qsizetype firstEnd = std::max<qsizetype>(graphemes.toNextBoundary(), 1);
    return locale.toUpper(text.left(firstEnd)) + text.mid(firstEnd);
}

// One locale both names the day and capitalizes it; mixing two could apply the wrong casing rule
// to the first letter.
QString weekdayName(Date date, const Calendar& calendar, const std::optional<QLocale>& locale) {
    const QLocale shown = locale.value_or(QLocale(QLocale::Turkish, QLocale::Turkey));
    return capitalized(formatDay(localDay(date, calendar), QStringLiteral("EEEE"), shown), shown);
}

} // namespace

QString agendaDuration(TimeInterval seconds) {
    // Rounding comes before the choice of form: 3599.6 s becomes 3600 and reads as one hour with
    // "00" minutes, not as 59 minutes. Seconds left over are dropped, so 2759 s gives 45 minutes.
    const std::int64_t whole = saturatingInt64(roundHalfAwayFromZero(seconds));
    const std::int64_t minutes = (whole % 3600) / 60;
    if (whole < 3600) {
        return localizedFormat(module, QStringLiteral("%llddk"), {minutes});
    }
    // The minutes go in as ready text because they need a leading zero: 7500 s is 2 hours and 300
    // s, hence "05".
    return localizedFormat(
        module, QStringLiteral("%lldsa %@dk"),
        {whole / 3600, QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))});
}

std::int64_t agendaPercent(double fraction) {
    // Not-a-number has to be caught here, since it would pass both the comparison with 0 and the
    // cap below. Infinity also gives 0, not 100. Finite values above 1 are capped, and 0.125
    // becomes 12.5 and then 13.
    if (!std::isfinite(fraction) || fraction < 0) {
        return 0;
    }
    return saturatingInt64(roundHalfAwayFromZero(std::min(fraction, 1.0) * 100));
}

QString agendaSummaryText(const DayAgenda& agenda, const Calendar& calendar,
                          const std::optional<QLocale>& locale) {
    QStringList parts{weekdayName(agenda.axisStart, calendar, locale)};
    if (agenda.meetingCount < 1) {
        parts << localized(module, QStringLiteral("toplantı yok"))
              << localized(module, QStringLiteral("gün boş"));
    } else {
        parts << localizedFormat(module, QStringLiteral("%lld toplantı"), {agenda.meetingCount})
              << agendaDuration(agenda.busySeconds)
              << localizedFormat(module, QStringLiteral("%%%lld boş"),
                                 {agendaPercent(agenda.freeRatio)});
    }
    return parts.join(separator);
}

QString agendaProgressText(const DayAgenda& agenda) {
    // Without a position on the axis, the progress tells the two sides apart: above 0 the day is
    // over, otherwise it has yet to begin.
    if (agenda.nowFraction) {
        return localizedFormat(module, QStringLiteral("Günün %%%lld'ü geçti"),
                               {agendaPercent(agenda.dayProgress)});
    }
    if (agenda.dayProgress > 0) {
        return localized(module, QStringLiteral("Gün bitti"));
    }
    return localized(module, QStringLiteral("Gün henüz başlamadı"));
}

QList<AgendaHourMark> agendaHourMarks(const DayAgenda& agenda, const Calendar& calendar,
                                      int maximum, const QLocale& locale) {
    const std::optional<int> first = calendar.hour(agenda.axisStart);
    std::optional<int> last = calendar.hour(agenda.axisEnd);
    // A day whose meetings run to midnight ends its axis at the start of the next day: its end
    // hour is 24, not the 0 of that next day.
    if (last && *last == 0 && calendar.startOfNextDay(agenda.axisStart) == agenda.axisEnd) {
        last = 24;
    }
    // This also guards the step below, where a `maximum` of 1 would divide by zero.
    if (!first || !last || *first >= *last || maximum < 2) {
        return {};
    }
    // Rounding the step up keeps the count within `maximum`. From 9 to 19 with 5 labels, 10 / 4 =
    // 2.5 becomes 3 and gives 9, 12, 15 and 18; the end hour 19 then has no label.
    const int step = std::max(1, int(std::ceil(double(*last - *first) / double(maximum - 1))));
    // A 12-hour clock marks the half of the day ("AP", "ap", "A" or "a" in the time format).
    const bool twelveHour =
        locale.timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
    const TimeInterval span = agenda.axisEnd - agenda.axisStart;
    QList<AgendaHourMark> marks;
    for (int hour = *first; hour <= *last; hour += step) {
        AgendaHourMark mark;
        if (twelveHour) {
            // Hours 0, 12 and 24 read as 12, and 13 reads as 1. The remainder by 24 below puts
            // hour 24 in the morning half, as midnight.
            const int clock = hour % 12 == 0 ? 12 : hour % 12;
            mark.text = QStringLiteral("%1 %2").arg(clock).arg(hour % 24 < 12 ? locale.amText()
                                                                              : locale.pmText());
        } else {
            mark.text = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        }
        // The hour's own instant on the axis's day, so a day with a clock change places its
        // later hours where its meetings are; an hour the change skips stands at the gap's end.
        const Date at = hour >= 24
                            ? agenda.axisEnd
                            : calendar.dateBySettingTime(hour, 0, 0, agenda.axisStart)
                                  .value_or(agenda.axisStart + double(hour - *first) * 3600.0);
        // On an axis from 9 to 18 without a clock change, 12 lies at 10800 / 32400, a third of the
        // way. The clamp matters when the axis starts within an hour: from 9:30, the mark for 9
        // would fall before the start and is held at 0.
        mark.fraction = span > 0 ? std::clamp((at - agenda.axisStart) / span, 0.0, 1.0) : 0.0;
        marks.append(std::move(mark));
    }
    return marks;
}

QStringList agendaHourLabels(const DayAgenda& agenda, const Calendar& calendar, int maximum,
                             const QLocale& locale) {
    QStringList labels;
    for (const AgendaHourMark& mark : agendaHourMarks(agenda, calendar, maximum, locale)) {
        labels.append(mark.text);
    }
    return labels;
}

} // namespace orvel
