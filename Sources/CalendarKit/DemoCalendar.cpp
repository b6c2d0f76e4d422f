/*
 * Builds a made-up working day for running without a real calendar. The events are laid out as
 * fixed offsets in seconds from one base time, derived from the given moment and optionally
 * rounded to a half hour. They refer to the two calendars by shared identifiers, and provider
 * packs both lists into a stub source.
 */
#include "CalendarKit/DemoCalendar.h"

#include <QDateTime>

#include <cmath>

namespace orvel::DemoCalendar {

namespace {

struct Person {
    QString name;
    QString address;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the other people below work the same way.
const Person& deniz() {
    static const Person person{QStringLiteral("Deniz Aksoy"),
                               QStringLiteral("deniz@ornek-ekip.example")};
    return person;
}
const Person& elif () {
    static const Person person{QStringLiteral("Elif Karaca"),
                               QStringLiteral("elif@ornek-ekip.example")};
    return person;
}
const Person& mert() {
    static const Person person{QStringLiteral("Mert Yalçın"),
                               QStringLiteral("mert@ornek-ekip.example")};
    return person;
}
const Person& user() {
    static const Person person{QStringLiteral("Sen"), QStringLiteral("sen@ornek-ekip.example")};
    return person;
}

// Address and name are both strings and the two flags are both bool, so swapped arguments would
// still compile. The order here has to follow the fields of MeetingAttendee.
MeetingAttendee attendee(const Person& person, ParticipantStatus status, bool isOrganizer = false,
                         bool isCurrentUser = false) {
    return MeetingAttendee{person.address, person.name, status, isOrganizer, isCurrentUser};
}

const QString firstMeetLink = QStringLiteral("https://meet.google.com/abc-defg-hij");
const QString secondMeetLink = QStringLiteral("https://meet.google.com/klm-nopq-rst");
const QString zoomLink = QStringLiteral("https://zoom.us/j/9876543210");
const QString teamsLink = QStringLiteral("https://teams.microsoft.com/l/meetup-join/demo");

// Events name their calendar by these identifiers and calendars() lists the same two, so an event
// given another value would belong to no listed calendar.
const QString work = QStringLiteral("demo.work");
const QString personal = QStringLiteral("demo.personal");

} // namespace

const QList<CalendarInfo>& calendars() {
    static const QList<CalendarInfo> list{
        CalendarInfo{work, QStringLiteral("Work"), QStringLiteral("Orvel"),
                     QList<double>{0.82, 0.27, 0.11, 1.0}, true},
        CalendarInfo{personal, QStringLiteral("Personal"), QStringLiteral("Orvel"),
                     QList<double>{0.18, 0.74, 0.48, 1.0}, true},
    };
    return list;
}

QList<MeetingEvent> events(Date now, double startsIn, bool roundStarts) {
    // startsIn is in minutes, the reference clock in seconds.
    double base = now.secondsSinceReference + startsIn * 60;
    if (roundStarts) {
        // Rounds up to a multiple of 1800 seconds. A base of 36600 gives 20.33 half hours, becomes
        // 21 and ends at 37800; a base already on the half hour, such as 36000, stays where it is.
        base = std::ceil(base / 1800) * 1800;
    }
    // Offsets are seconds from the base, and a negative one lies before it.
    const auto at = [base](double offset) { return Date(base + offset); };
    using S = ParticipantStatus;
    // Here the link sits on a line of its own between other text, whereas the other events with a
    // link pass the bare link in the same place.
    const QString agenda = QStringList{QStringLiteral("Agenda:"), QStringLiteral("- Sprint status"),
                                       firstMeetLink, QStringLiteral("- Risks")}
                               .join(QLatin1Char('\n'));
    // With a base of 10:00 the day runs: standup 08:00 to 08:15, design review 10:00 to 10:45,
    // one-to-one 12:00 to 12:30, vendor sync 12:00 to 13:00, planning 14:00 to 15:00, checklist
    // 16:30 to 17:00 and swim 18:00 to 19:00. The two meetings at noon overlap, so changing either
    // offset can remove the day's only conflict.
    return {
        MeetingEvent(QStringLiteral("demo.standup"), QStringLiteral("Daily standup"), at(-7200),
                     at(-6300), false, work, std::nullopt, firstMeetLink, std::nullopt, S::accepted,
                     deniz().name,
                     QList<MeetingAttendee>{attendee(deniz(), S::accepted, true),
                                            attendee(user(), S::accepted, false, true)}),
        MeetingEvent(
            QStringLiteral("demo.design-review"), QStringLiteral("Design review"), at(0), at(2700),
            false, work, std::nullopt, agenda, std::nullopt, S::accepted, elif ().name,
            QList<MeetingAttendee>{attendee(elif (), S::accepted, true),
                                   attendee(deniz(), S::accepted), attendee(mert(), S::tentative),
                                   attendee(user(), S::accepted, false, true)}),
        MeetingEvent(QStringLiteral("demo.one-to-one"), QStringLiteral("One-to-one"), at(7200),
                     at(9000), false, work, std::nullopt, zoomLink, std::nullopt, S::accepted,
                     mert().name,
                     QList<MeetingAttendee>{attendee(mert(), S::accepted, true),
                                            attendee(user(), S::accepted, false, true)}),
        MeetingEvent(QStringLiteral("demo.vendor-sync"), QStringLiteral("Vendor sync"), at(7200),
                     at(10800), false, work, std::nullopt, teamsLink, std::nullopt, S::pending,
                     elif ().name, std::int64_t{6}),
        MeetingEvent(QStringLiteral("demo.sprint-planning"), QStringLiteral("Sprint planning"),
                     at(14400), at(18000), false, work, std::nullopt, secondMeetLink, std::nullopt,
                     S::pending, deniz().name, std::int64_t{7}),
        MeetingEvent(QStringLiteral("demo.release-checklist"), QStringLiteral("Release checklist"),
                     at(23400), at(25200), false, work, std::nullopt, teamsLink, std::nullopt,
                     S::accepted, elif ().name, std::int64_t{3}),
        MeetingEvent(QStringLiteral("demo.gym"), QStringLiteral("Swim"), at(28800), at(32400),
                     false, personal, std::nullopt, std::nullopt, std::nullopt, S::accepted,
                     std::nullopt, std::int64_t{1}),
    };
}

Date currentDate() {
    // Read in UTC, so the local time zone and its clock changes play no part.
    return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
}

std::shared_ptr<StubCalendarProvider> provider(const std::function<Date()>& now, double startsIn,
                                               bool roundStarts, Scheduler& scheduler) {
    // The events are computed here, before the stub exists, so the day stays fixed to this moment
    // and does not move along as the clock advances.
    return std::make_shared<StubCalendarProvider>(CalendarAuthorization::fullAccess, true,
                                                  events(now(), startsIn, roundStarts), calendars(),
                                                  std::nullopt, scheduler);
}

} // namespace orvel::DemoCalendar
