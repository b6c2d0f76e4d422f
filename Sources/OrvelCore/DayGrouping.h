#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <cstddef>

namespace orvel {

// The meetings that start on one calendar day, under its heading.
struct DaySection {
    // The start of the day.
    Date id;
    QString label;
    // By start; equal starts keep their input order.
    QList<MeetingEvent> events;

    friend bool operator==(const DaySection& lhs, const DaySection& rhs);
};

std::size_t qHash(const DaySection& section, std::size_t seed = 0);

// One section per day on which a meeting starts, in day order. A meeting belongs to the day it
// starts on, however long it lasts; one whose start has no day (not a finite instant) is left out.
[[nodiscard]] QList<DaySection> groupByDay(const QList<MeetingEvent>& events, Date now,
                                           const Calendar& calendar, const QLocale& locale);

// "Bugün", "Yarın", "Dün", the weekday name for 2 to 6 days ahead, otherwise a short date
// (day of month, abbreviated month and weekday in the locale's order).
[[nodiscard]] QString dayLabel(Date day, Date now, const Calendar& calendar, const QLocale& locale);

} // namespace orvel
