#pragma once

#include "OrvelCore/Calendar.h"
#include "OrvelCore/DayAgenda.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// The short texts of the notch's Today tab, in the notch's compact style: units follow the
// number ("45dk", "2sa 05dk"), percentages put the sign where the language does ("%40 boş"), parts
// of a line are joined with " · ". Texts are looked up in the interface's string table.

// The summary under the day's heading: the weekday of the axis start, then either "toplantı yok ·
// gün boş" or the meeting count, the busy time and the free share. The weekday is named in
// `locale` (the calendar's locale), in Turkish when none is given, and capitalized for it.
[[nodiscard]] QString agendaSummaryText(const DayAgenda& agenda, const Calendar& calendar,
                                        const std::optional<QLocale>& locale = std::nullopt);

// "Gün henüz başlamadı" before the axis, "Gün bitti" after it, otherwise how much of the day has
// passed ("Günün %40'ü geçti").
[[nodiscard]] QString agendaProgressText(const DayAgenda& agenda);

// One hour label under the day strip: its text and where its hour lies on the axis, from 0 (the
// axis's start) to 1 (its end), as the strip places its meetings.
struct AgendaHourMark {
    QString text;
    double fraction = 0;

    friend bool operator==(const AgendaHourMark&, const AgendaHourMark&) = default;
};

// Hour labels under the day strip from the axis's start hour to its end hour (in `calendar`), at
// most `maximum` of them, evenly stepped by whole hours; the end hour is the last label only when
// the step divides the span. An axis that runs to the next day's midnight ends at hour 24. Two
// digits where `locale` tells time on a 24-hour clock ("09"), the hour and its half of the day
// where it uses a 12-hour one ("9 AM"), as its times read. None when the end hour is not after
// the start hour or `maximum` is below 2. Each stands at its own hour: a label does not name an
// hour it is not at.
[[nodiscard]] QList<AgendaHourMark> agendaHourMarks(const DayAgenda& agenda,
                                                    const Calendar& calendar, int maximum,
                                                    const QLocale& locale = QLocale());
// The marks' texts.
[[nodiscard]] QStringList agendaHourLabels(const DayAgenda& agenda, const Calendar& calendar,
                                           int maximum, const QLocale& locale = QLocale());

// A compact span: "%llddk" below an hour, else "%lldsa %@dk" with the minutes in two digits.
[[nodiscard]] QString agendaDuration(TimeInterval seconds);

// A fraction as a whole percentage from 0 to 100 (rounded half away from zero); not finite or
// negative gives 0.
[[nodiscard]] std::int64_t agendaPercent(double fraction);

} // namespace orvel
