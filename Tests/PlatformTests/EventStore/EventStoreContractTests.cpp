// What every EventStore does, run against the in-process fake and the iCalendar files store
// alike: each backend prepares the same calendars and events its own way (the fake through its
// setters, the files store as .ics files and item folders in a temporary data home), then the
// same cases run through the interface alone.

#include "CalendarFolderFixture.h"
#include "Platform/EventStore/InProcessEventStore.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

using namespace orvel;

namespace {

// Must stay the address that ICalendarFilesBackend puts in EMAIL, with "mailto:" in front. The
// ATTENDEE lines veventText() writes carry no mark of who the user is, so the address is what ties
// the entry to the user, and myReply() fails without such a participant.
const QString kMe = QStringLiteral("mailto:me@example.com");
const QString kColleague = QStringLiteral("mailto:can@example.com");
// In seconds: 604800. A fixed step matches a weekly rule here because the events start at UTC
// times, which no daylight-saving change shifts.
constexpr TimeInterval kWeek = 7 * 86400;

// The text has no offset, so it is parsed as local time. Setting the zone keeps the date and clock
// reading and changes only their meaning: "2026-12-14T09:00:00" becomes 09:00 UTC on any machine.
// Converting to UTC instead would shift the hour by the machine's own offset.
Date utc(const char* text) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

// SetUp() fills this by position, so the order of the fields is part of its use: UID, title,
// start, duration, occurrences, reply. What is left out gives a single half-hour event without
// participants.
struct EventSpec {
    QString uid;
    QString title;
    Date start;
    // In seconds. Zero is allowed and gives an event whose end equals its start, as "instant@test"
    // has.
    TimeInterval duration = 1800;
    // More than one: a weekly series of that many occurrences.
    int weeklyOccurrences = 1;
    // When set, the user is invited with this reply, beside a colleague who accepted.
    std::optional<EventStoreParticipantStatus> myReply;
};

// `name` decides the identifier both backends must return: "work" becomes "work.ics" as a file,
// while "team" stays "team" as a folder. SetUp() uses designated initialisers, which C++ accepts
// only in the order of declaration.
struct CalendarSpec {
    QString name;
    QString title;
    bool isFolder = false;
    bool writable = true;
    QList<EventSpec> events;
};

// The identifier of each occurrence a spec stands for: the UID for a single event, the UID and
// the original start for each occurrence of a series.
QStringList occurrenceIdentifiers(const EventSpec& spec) {
    // The same limit as in veventText(), which writes a rule only above one occurrence; the two
    // must agree, or the fake and the files would name the same event differently.
    if (spec.weeklyOccurrences <= 1) {
        return {spec.uid};
    }
    QStringList identifiers;
    for (int index = 0; index < spec.weeklyOccurrences; ++index) {
        // For "weekly@test" from 1 December 2026 at 07:00 UTC, index 1 gives
        // "weekly@test/20261208T070000Z", the form the cases below spell out.
        identifiers.append(spec.uid + QLatin1Char('/') +
                           eventstore::basicUtcText(spec.start + index * kWeek));
    }
    return identifiers;
}

// The fake, prepared through its setters with the occurrences a real store would expand.
class InProcessBackend {
public:
    static constexpr const char* name = "InProcess";

    EventStore& store() { return m_store; }

    // The lists in the members grow with each call and go to the setters whole, earlier calendars
    // included. An identifier is returned even for a read-only calendar, so with this backend the
    // read-only cases are run.
    std::optional<QString> addCalendar(const CalendarSpec& spec) {
        const QString identifier = spec.isFolder ? spec.name : spec.name + QStringLiteral(".ics");
        // The two empty fields are expected empty from both backends by the test that lists the
        // calendars.
        m_calendars.append({identifier, spec.title, std::nullopt, std::nullopt, spec.writable});
        m_store.setCalendars(m_calendars);
        // A real store offers its first writable calendar; the fake is told which.
        if (spec.writable && !m_hasDefault) {
            // Only the first writable calendar gets here. SetUp() adds "work" first, so "team"
            // does not replace it as the default.
            m_store.setDefaultCalendar(identifier);
            m_hasDefault = true;
        }
        for (const EventSpec& event : spec.events) {
            const QStringList identifiers = occurrenceIdentifiers(event);
            for (int index = 0; index < identifiers.size(); ++index) {
                // The index does two jobs: it picks the identifier and tells occurrence() how many
                // weeks after the first start this one lies.
                m_events.append(occurrence(event, identifiers[index], identifier, index));
            }
        }
        m_store.setEvents(m_events);
        return identifier;
    }

    void withoutAccess() { m_store.setAuthorization(EventStoreAuthorization::notDetermined); }

    // Two settings, because the test looks twice: at the status before and after asking, and at
    // the answer requestFullAccess() gives in between.
    void denyAccess() {
        m_store.setAuthorization(EventStoreAuthorization::denied);
        m_store.setAccessAnswer(false);
    }

private:
    // Builds one occurrence complete with title, calendar and participants, since the fake is
    // given occurrences rather than a rule. Index 2 of "weekly@test" starts on 15 December at
    // 07:00 and ends at 07:30.
    static EventStoreEvent occurrence(const EventSpec& spec, const QString& identifier,
                                      const QString& calendar, int index) {
        EventStoreEvent event;
        event.identifier = identifier;
        event.title = spec.title;
        event.start = spec.start + index * kWeek;
        event.end = event.start + spec.duration;
        event.calendarIdentifier = calendar;
        // The user comes first and the colleague second, the order in which veventText() writes
        // its ATTENDEE lines; a test reads the colleague at index 1. Without a reply the list
        // stays empty, which the "not invited" case depends on.
        if (spec.myReply) {
            using Role = EventStoreParticipantRole;
            using Type = EventStoreParticipantType;
            event.participants = {
                {kMe, QStringLiteral("Ben"), *spec.myReply, Role::required, Type::person, true},
                {kColleague, QStringLiteral("Can"), EventStoreParticipantStatus::accepted,
                 Role::required, Type::person, false}};
        }
        return event;
    }

    InProcessEventStore m_store;
    QList<EventStoreCalendar> m_calendars;
    QList<EventStoreEvent> m_events;
    bool m_hasDefault = false;
};

// Sets or clears the immutable attribute, which binds even the superuser (who ignores plain
// permissions) where the file system has it.
bool setImmutable(const QString& path, bool immutable) {
    // Read-only access is enough for the flag calls, and a folder cannot be opened for writing at
    // all, so one way of opening serves both kinds of calendar.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes and the file's other
    // attributes are written back as they were.
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Linux lets only a process with the right capability change this bit, and not every file
        // system has it. For an ordinary user the call therefore fails, and protect() falls back
        // on permissions.
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

// The iCalendar store over real files: a calendar is a .ics file (titled by X-WR-CALNAME) or a
// folder of one item per event (titled by its "displayname" file); a read-only calendar is one
// this process cannot write.
class ICalendarFilesBackend {
public:
    static constexpr const char* name = "ICalendarFiles";

    // The members are built before this body runs, so the temporary home and EMAIL are in place
    // when the folder is asked for and the store created. The folder is made first, so that the
    // store starts with access.
    ICalendarFilesBackend() {
        QDir().mkpath(folder());
        m_store = std::make_unique<ICalendarEventStore>(folder(), m_scheduler);
    }

    // This body runs before the members are destroyed, so the files are released while the
    // temporary home still exists. An immutable file cannot be deleted, even by the superuser.
    ~ICalendarFilesBackend() { releaseProtections(); }

    ICalendarFilesBackend(const ICalendarFilesBackend&) = delete;
    ICalendarFilesBackend& operator=(const ICalendarFilesBackend&) = delete;

    EventStore& store() { return *m_store; }

    // Writes the files first and protects them last, since a protected file could no longer be
    // filled. Only a read-only calendar can come back as nullopt; SetUp() relies on that when it
    // dereferences the other two results unchecked.
    std::optional<QString> addCalendar(const CalendarSpec& spec) {
        const QString path = QDir(folder()).filePath(spec.name);
        if (spec.isFolder) {
            QDir().mkpath(path);
            write(path + QStringLiteral("/displayname"), spec.title);
            for (const EventSpec& event : spec.events) {
                write(path + QLatin1Char('/') + event.uid + QStringLiteral(".ics"),
                      calendarText(veventText(event)));
            }
        } else {
            QString events;
            for (const EventSpec& event : spec.events) {
                events += veventText(event);
            }
            // The events share one VCALENDAR, with the title among the calendar's properties ahead
            // of the first event.
            write(path + QStringLiteral(".ics"),
                  calendarText(events, QStringLiteral("X-WR-CALNAME:") + spec.title + u'\n'));
        }
        const QString target = spec.isFolder ? path : path + QStringLiteral(".ics");
        if (!spec.writable && !protect(target)) {
            // This machine cannot make the calendar read-only: leave it out altogether.
            if (spec.isFolder) {
                // Deleting works here because protect() has already lifted its protections before
                // it returned false.
                QDir(target).removeRecursively();
            } else {
                QFile::remove(target);
            }
            return std::nullopt;
        }
        // The last part of the path, "work.ics" or "team", is the same identifier the fake builds,
        // which lets the cases name calendars alike for both.
        return QFileInfo(target).fileName();
    }

    // The folder is not there yet, as before the user was first asked.
    void withoutAccess() {
        // Must come before the removal: an immutable calendar would survive it, the folder would
        // stay, and the store would not look as if access had never been asked for.
        releaseProtections();
        QDir(folder()).removeRecursively();
    }

    // A file stands where the folder should be.
    void denyAccess() {
        // The folder has to be gone first, because a file of the same name cannot be created while
        // it stands.
        withoutAccess();
        write(folder(), QString());
    }

private:
    static QString folder() { return ICalendarEventStore::defaultFolder(); }

    static void write(const QString& path, const QString& text) {
        QFile file(path);
        // A failed ASSERT leaves only this function: the test is marked as failed, but the caller
        // carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        QString lines = text;
        // iCalendar lines end in CR LF. Callers build their text with a bare line feed and must
        // not add a carriage return themselves, or it would be doubled. The copy above is needed
        // because replace() changes the string in place.
        file.write(lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    }

    // Both parts are pasted in as they are, so each must be empty or end in a line feed; otherwise
    // its last line would run into the next one.
    static QString calendarText(const QString& components, const QString& header = {}) {
        return QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Contract//EN\n") +
               header + components + QStringLiteral("END:VCALENDAR\n");
    }

    // The default covers `pending`, the reply the invitations start with, and also `unknown`.
    static QString partstat(EventStoreParticipantStatus status) {
        switch (status) {
        case EventStoreParticipantStatus::accepted:
            return QStringLiteral("ACCEPTED");
        case EventStoreParticipantStatus::declined:
            return QStringLiteral("DECLINED");
        case EventStoreParticipantStatus::tentative:
            return QStringLiteral("TENTATIVE");
        default:
            return QStringLiteral("NEEDS-ACTION");
        }
    }

    // Writes a series as one VEVENT with a rule and leaves the expansion to the store, unlike the
    // fake's ready-made occurrences. The texts are filled in by a single arg() call, so a percent
    // sign in a title is not taken for a placeholder.
    static QString veventText(const EventSpec& spec) {
        QString text = QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTAMP:20260101T000000Z\n"
                                      "DTSTART:%2\nDTEND:%3\nSUMMARY:%4\n")
                           .arg(spec.uid, eventstore::basicUtcText(spec.start),
                                eventstore::basicUtcText(spec.start + spec.duration), spec.title);
        // COUNT includes the first occurrence: three from 1 December are the 1st, 8th and 15th, so
        // 22 December lies past the end.
        if (spec.weeklyOccurrences > 1) {
            text += QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=%1\n").arg(spec.weeklyOccurrences);
        }
        if (spec.myReply) {
            text += QStringLiteral("ATTENDEE;CN=Ben;PARTSTAT=%1:%2\n"
                                   "ATTENDEE;CN=Can;PARTSTAT=ACCEPTED:%3\n")
                        .arg(partstat(*spec.myReply), kMe, kColleague);
        }
        return text + QStringLiteral("END:VEVENT\n");
    }

    // Makes `path` refuse writes: the immutable attribute where it can be set, plain permissions
    // otherwise. False when neither binds this process.
    bool protect(const QString& path) {
        // Noted before anything is tried, so that releaseProtections() also undoes an attempt that
        // only half worked.
        m_protected.append(path);
        if (!setImmutable(path, true)) {
            QFile::setPermissions(path, QFile::permissions(path) &
                                            ~(QFile::WriteOwner | QFile::WriteUser |
                                              QFile::WriteGroup | QFile::WriteOther));
        }
        // Asks the system for the outcome instead of relying on the steps above: for the
        // superuser, cleared permission bits still leave the file writable, and only the immutable
        // attribute makes this check fail.
        if (::access(QFile::encodeName(path).constData(), W_OK) == 0) {
            releaseProtections();
            return false;
        }
        return true;
    }

    // The attribute is cleared before the permissions, which cannot be changed on an immutable
    // file. Emptying the list makes a second call do nothing, as when withoutAccess() is followed
    // by the destructor.
    void releaseProtections() {
        for (const QString& path : std::as_const(m_protected)) {
            setImmutable(path, false);
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        }
        m_protected.clear();
    }

    // Declared first, so it is built before the other members and destroyed after them; the store
    // never outlives its home or the scheduler it was given.
    testsupport::TemporaryHome m_home;
    testsupport::EnvironmentGuard m_email{"EMAIL", QByteArray("me@example.com")};
    ManualScheduler m_scheduler;
    std::unique_ptr<ICalendarEventStore> m_store;
    QStringList m_protected;
};

// Every backend holds the same calendars:
//   work.ics (writable): a single event, a weekly series of three the user is invited to, an
//     invitation, an event of no length;
//   team (a folder, writable): one event;
//   holidays.ics (read-only, where this machine can make one): an invitation.
template <typename Backend> class EventStoreContract : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may move, save or reply without
    // affecting the next. The dates and lengths here are the basis of the expected values in the
    // cases below.
    void SetUp() override {
        using Status = EventStoreParticipantStatus;
        work = *backend.addCalendar(
            {.name = QStringLiteral("work"),
             .title = QStringLiteral("İş"),
             .events = {
                 {QStringLiteral("single@test"), QStringLiteral("Tek"), utc("2026-12-14T09:00:00")},
                 {QStringLiteral("weekly@test"), QStringLiteral("Haftalık"),
                  utc("2026-12-01T07:00:00"), 1800, 3, Status::pending},
                 {QStringLiteral("invite@test"), QStringLiteral("Davet"),
                  utc("2026-12-16T13:00:00"), 3600, 1, Status::pending},
                 {QStringLiteral("instant@test"), QStringLiteral("An"), utc("2026-12-14T12:00:00"),
                  0}}});
        team = *backend.addCalendar(
            {.name = QStringLiteral("team"),
             .title = QStringLiteral("Ekip"),
             .isFolder = true,
             .events = {{QStringLiteral("standup@test"), QStringLiteral("Günlük"),
                         utc("2026-12-14T10:00:00"), 900}}});
        // Stays empty where no read-only calendar can be made; tests that use it have to check
        // first.
        holidays = backend.addCalendar(
            {.name = QStringLiteral("holidays"),
             .title = QStringLiteral("Tatiller"),
             .writable = false,
             .events = {{QStringLiteral("holiday@test"), QStringLiteral("Bayram"),
                         utc("2026-12-15T08:00:00"), 3600, 1, Status::pending}}});
    }

    EventStore& store() { return backend.store(); }

    // Leaves out the read-only calendar where it does not exist, so a range query names only
    // calendars the backend really holds.
    QStringList allCalendars() const {
        QStringList identifiers{work, team};
        if (holidays) {
            identifiers.append(*holidays);
        }
        return identifiers;
    }

    // The identifiers of the occurrences in [from, to), sorted.
    QStringList identifiersIn(Date from, Date to, const QStringList& calendars) {
        const auto result =
            store().events(from, to, QSet<QString>(calendars.begin(), calendars.end()));
        QStringList identifiers;
        for (const auto& event : result.events) {
            // An event without an identifier shows up as "?" and breaks the comparison, instead of
            // going unnoticed.
            identifiers.append(event.identifier.value_or(QStringLiteral("?")));
        }
        // The order of a store's results is not tested, so the expected lists must be written in
        // sorted order: "instant@test", "single@test", "standup@test".
        identifiers.sort();
        return identifiers;
    }

    // Reports its own failures with ADD_FAILURE, because an ASSERT cannot be used in a function
    // that returns a value. The `unknown` that follows is only there to have something to return.
    EventStoreParticipantStatus myReply(const QString& identifier) {
        const auto found = store().event(identifier);
        if (!found) {
            ADD_FAILURE() << identifier.toStdString() << " is gone";
            return EventStoreParticipantStatus::unknown;
        }
        for (const auto& participant : found->participants) {
            if (participant.isCurrentUser) {
                return participant.status;
            }
        }
        ADD_FAILURE() << "the user is not among the participants of " << identifier.toStdString();
        return EventStoreParticipantStatus::unknown;
    }

    Backend backend;
    QString work;
    QString team;
    std::optional<QString> holidays;
};

// GoogleTest takes the readable part of each test's name from here, so a failure shows which
// backend it belongs to.
struct BackendName {
    template <typename Backend> static std::string GetName(int) { return Backend::name; }
};

using Backends = ::testing::Types<InProcessBackend, ICalendarFilesBackend>;
TYPED_TEST_SUITE(EventStoreContract, Backends, BackendName);

} // namespace

TYPED_TEST(EventStoreContract, AccessNotAskedForYetIsGrantedOnRequest) {
    this->backend.withoutAccess();
    EXPECT_EQ(this->store().authorizationStatus(), EventStoreAuthorization::notDetermined);

    // Two layers: the outer one tells whether asking worked at all, the inner one is the answer.
    const auto granted = this->store().requestFullAccess();

    ASSERT_TRUE(granted.has_value()) << granted.error().toStdString();
    EXPECT_TRUE(*granted);
    EXPECT_EQ(this->store().authorizationStatus(), EventStoreAuthorization::fullAccess);
}

TYPED_TEST(EventStoreContract, RefusedAccessStaysRefused) {
    this->backend.denyAccess();
    EXPECT_EQ(this->store().authorizationStatus(), EventStoreAuthorization::denied);

    const auto granted = this->store().requestFullAccess();

    // A refusal is a normal answer, false, and not an error of the call.
    ASSERT_TRUE(granted.has_value()) << granted.error().toStdString();
    EXPECT_FALSE(*granted);
    EXPECT_EQ(this->store().authorizationStatus(), EventStoreAuthorization::denied);
}

TYPED_TEST(EventStoreContract, ListsEveryCalendarWithItsTitleAndWhetherItTakesChanges) {
    auto calendars = this->store().calendars();
    std::sort(calendars.begin(), calendars.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.identifier < rhs.identifier; });
    QList<EventStoreCalendar> expected;
    // Added in the order of the sorted identifiers, "holidays.ics", "team", "work.ics", since the
    // lists are compared element by element.
    if (this->holidays) {
        expected.append(
            {QStringLiteral("holidays.ics"), QStringLiteral("Tatiller"), {}, {}, false});
    }
    expected.append({QStringLiteral("team"), QStringLiteral("Ekip"), {}, {}, true});
    expected.append({QStringLiteral("work.ics"), QStringLiteral("İş"), {}, {}, true});
    EXPECT_EQ(calendars, expected);

    const auto defaultCalendar = this->store().defaultCalendarForNewEvents();
    ASSERT_TRUE(defaultCalendar);
    // Which writable calendar is the default is left to the backend; it only has to be one of
    // those listed, with equal details.
    EXPECT_TRUE(defaultCalendar->allowsContentModifications);
    EXPECT_TRUE(calendars.contains(*defaultCalendar));
}

TYPED_TEST(EventStoreContract, EventsOverlappingTheRangeInTheNamedCalendars) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        // Empty: every calendar.
        QStringList calendars;
        QStringList expected;
    };
    const QString work = this->work;
    // The edges come from the events' own times. The occurrence of 8 December runs from 07:00 to
    // 07:30, so a range from 07:30 misses it; "single@test" ends at 09:30:00, so a range from
    // 09:29:59 still meets it. The event of no length counts at 12:00 when the range starts there,
    // but not when it ends there.
    const Case cases[] = {
        {"a day of several calendars",
         "2026-12-14T00:00:00",
         "2026-12-15T00:00:00",
         {},
         {QStringLiteral("instant@test"), QStringLiteral("single@test"),
          QStringLiteral("standup@test")}},
        {"each occurrence of a series in the range",
         "2026-12-01T00:00:00",
         "2026-12-16T00:00:00",
         {work},
         {QStringLiteral("instant@test"), QStringLiteral("single@test"),
          QStringLiteral("weekly@test/20261201T070000Z"),
          QStringLiteral("weekly@test/20261208T070000Z"),
          QStringLiteral("weekly@test/20261215T070000Z")}},
        {"only the calendars named", "2026-12-14T00:00:00", "2026-12-15T00:00:00",
         QStringList{this->team}, QStringList{QStringLiteral("standup@test")}},
        {"no calendar named", "2026-12-01T00:00:00", "2026-12-31T00:00:00",
         QStringList{QStringLiteral("nowhere.ics")}, QStringList{}},
        {"past the series' last occurrence", "2026-12-22T00:00:00", "2026-12-23T00:00:00",
         QStringList{work}, QStringList{}},
        {"an event ending where the range starts is outside", "2026-12-08T07:30:00",
         "2026-12-08T08:00:00", QStringList{work}, QStringList{}},
        {"an event starting where the range ends is outside", "2026-12-14T08:00:00",
         "2026-12-14T09:00:00", QStringList{work}, QStringList{}},
        {"an event overlapping the range's start is inside", "2026-12-14T09:29:59",
         "2026-12-14T11:00:00", QStringList{work}, QStringList{QStringLiteral("single@test")}},
        {"an event of no length at the range's start is inside", "2026-12-14T12:00:00",
         "2026-12-14T12:30:00", QStringList{work}, QStringList{QStringLiteral("instant@test")}},
        {"an event of no length at the range's end is outside", "2026-12-14T11:00:00",
         "2026-12-14T12:00:00", QStringList{work}, QStringList{}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Because an empty list stands for all calendars, the case that should match none names
        // one that does not exist. The first case gives the same result with or without the
        // read-only calendar, whose event is on the 15th.
        const QStringList calendars =
            testCase.calendars.isEmpty() ? this->allCalendars() : testCase.calendars;
        EXPECT_EQ(this->identifiersIn(utc(testCase.from), utc(testCase.to), calendars),
                  testCase.expected);
    }
}

TYPED_TEST(EventStoreContract, AnOccurrenceCarriesItsSeriesDetailsAndIsFoundWhereverItLies) {
    const auto result =
        this->store().events(utc("2026-12-08T00:00:00"), utc("2026-12-09T00:00:00"), {this->work});
    ASSERT_EQ(result.events.size(), 1);
    const EventStoreEvent& second = result.events.front();
    EXPECT_EQ(second.identifier, QStringLiteral("weekly@test/20261208T070000Z"));
    EXPECT_EQ(second.title, QStringLiteral("Haftalık"));
    EXPECT_EQ(second.start, utc("2026-12-08T07:00:00"));
    EXPECT_EQ(second.end, utc("2026-12-08T07:30:00"));
    EXPECT_FALSE(second.isAllDay);
    EXPECT_EQ(second.calendarIdentifier, this->work);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u'\n').toStdString();

    // Looked up by identifier, the same occurrence, with no range.
    EXPECT_EQ(this->store().event(QStringLiteral("weekly@test/20261208T070000Z")), second);
    const auto standup = this->store().event(QStringLiteral("standup@test"));
    ASSERT_TRUE(standup);
    EXPECT_EQ(standup->calendarIdentifier, this->team);
    EXPECT_EQ(standup->end, utc("2026-12-14T10:15:00"));
    // Fits the weekly rhythm but would be the fourth of three occurrences, so it must not be
    // found.
    EXPECT_FALSE(this->store().event(QStringLiteral("weekly@test/20261222T070000Z")));
    EXPECT_FALSE(this->store().event(QStringLiteral("nobody@test")));
}

TYPED_TEST(EventStoreContract, ASavedEventReadsBackFromFileAndFolderCalendars) {
    // The two calendars are stored differently by the files store, one file for many events
    // against one item per event, so both ways of adding an event are covered.
    for (const QString& calendar : {this->work, this->team}) {
        SCOPED_TRACE(calendar.toStdString());
        const EventStoreNewEvent event{
            QStringLiteral("Hızlı toplantı"), utc("2026-12-17T13:00:00"),
            utc("2026-12-17T13:30:00"),       calendar,
            QStringLiteral("Notlar"),         QUrl(QStringLiteral("https://meet.example.com/abc"))};

        const auto saved = this->store().saveNewEvent(event);

        ASSERT_TRUE(saved.has_value()) << saved.error().message.toStdString();
        // An error, a save without an identifier and a save with one are three different results;
        // the identifier is reached only through both layers.
        ASSERT_TRUE(saved->has_value());
        const auto created = this->store().event(**saved);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->identifier, **saved);
        EXPECT_EQ(created->title, event.title);
        EXPECT_EQ(created->start, event.start);
        EXPECT_EQ(created->end, event.end);
        EXPECT_EQ(created->calendarIdentifier, calendar);
        EXPECT_EQ(created->notes, event.notes);
        EXPECT_EQ(created->url, event.url);
        // Finding the event by its identifier does not prove that a range query sees it, so that
        // is checked too.
        EXPECT_TRUE(
            this->identifiersIn(utc("2026-12-17T00:00:00"), utc("2026-12-18T00:00:00"), {calendar})
                .contains(**saved));
    }
}

TYPED_TEST(EventStoreContract, MovingShiftsOneEventOrOneOccurrenceOnly) {
    // Offsets are in seconds, and the end moves along: 900 less turns 09:00 to 09:30 into 08:45 to
    // 09:15.
    ASSERT_TRUE(this->store().moveEvent(QStringLiteral("single@test"), -900).has_value());
    ASSERT_TRUE(
        this->store().moveEvent(QStringLiteral("weekly@test/20261208T070000Z"), 3600).has_value());
    ASSERT_TRUE(this->store().moveEvent(QStringLiteral("instant@test"), 0).has_value());

    const auto single = this->store().event(QStringLiteral("single@test"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->start, utc("2026-12-14T08:45:00"));
    EXPECT_EQ(single->end, utc("2026-12-14T09:15:00"));
    // The moved occurrence keeps its identifier; the rest of the series stays where it was.
    QList<Date> starts;
    // Asked for by original start. The middle one is still "20261208T070000Z" although it now
    // begins at 08:00.
    for (const char* key : {"20261201T070000Z", "20261208T070000Z", "20261215T070000Z"}) {
        const auto occurrence =
            this->store().event(QStringLiteral("weekly@test/") + QString::fromLatin1(key));
        ASSERT_TRUE(occurrence) << key;
        starts.append(occurrence->start);
    }
    EXPECT_EQ(starts, (QList<Date>{utc("2026-12-01T07:00:00"), utc("2026-12-08T08:00:00"),
                                   utc("2026-12-15T07:00:00")}));
    EXPECT_EQ(this->store().event(QStringLiteral("weekly@test/20261208T070000Z"))->end,
              utc("2026-12-08T08:30:00"));
    EXPECT_EQ(this->store().event(QStringLiteral("instant@test"))->start,
              utc("2026-12-14T12:00:00"));
}

TYPED_TEST(EventStoreContract, TheUsersReplyIsRecordedForTheWholeInvitation) {
    using Status = EventStoreParticipantStatus;
    ASSERT_TRUE(this->store()
                    .setParticipation(QStringLiteral("invite@test"), Status::declined)
                    .has_value());
    // Replies through the third occurrence only; the loop below expects the answer on the earlier
    // two as well.
    ASSERT_TRUE(
        this->store()
            .setParticipation(QStringLiteral("weekly@test/20261215T070000Z"), Status::tentative)
            .has_value());

    EXPECT_EQ(this->myReply(QStringLiteral("invite@test")), Status::declined);
    for (const char* key : {"20261201T070000Z", "20261208T070000Z", "20261215T070000Z"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(this->myReply(QStringLiteral("weekly@test/") + QString::fromLatin1(key)),
                  Status::tentative);
    }
    // The colleague's reply stays as it was.
    const auto invite = this->store().event(QStringLiteral("invite@test"));
    ASSERT_TRUE(invite);
    // Still two: the reply changes the user's entry and does not add another.
    ASSERT_EQ(invite->participants.size(), 2);
    EXPECT_EQ(invite->participants[1].url, kColleague);
    EXPECT_FALSE(invite->participants[1].isCurrentUser);
    EXPECT_EQ(invite->participants[1].status, Status::accepted);
}

TYPED_TEST(EventStoreContract, WritesToWhatIsNotThereOrNotTheUsersAreRefusedAndChangeNothing) {
    using Kind = EventStoreWriteError::Kind;
    using Status = EventStoreParticipantStatus;
    using Result = std::expected<void, EventStoreWriteError>;
    EventStore& store = this->store();
    // Each write is kept as a function, so that the whole table can be built before the first
    // snapshot and the observer, and nothing is written until the loop runs.
    struct Case {
        const char* name;
        std::function<Result()> write;
        Kind expected;
    };
    const auto saveInto = [&store](const QString& calendar) {
        // The calendar is captured by value because the inner function is called after saveInto()
        // has returned and its parameter is gone.
        return [&store, calendar]() -> Result {
            const auto saved = store.saveNewEvent({QStringLiteral("Yeni"),
                                                   utc("2026-12-17T09:00:00"),
                                                   utc("2026-12-17T10:00:00"),
                                                   calendar,
                                                   {},
                                                   {}});
            // Drops the identifier a save returns, so that the three kinds of write share one
            // result type.
            if (!saved) {
                return std::unexpected(saved.error());
            }
            return {};
        };
    };
    const auto move = [&store](const char* identifier) {
        // Shifts by a minute, not by zero: a move by nothing may succeed without changing
        // anything, and a write that wrongly got through would go unseen.
        return
            [&store, identifier] { return store.moveEvent(QString::fromLatin1(identifier), 60); };
    };
    const auto reply = [&store](const char* identifier) {
        return [&store, identifier] {
            return store.setParticipation(QString::fromLatin1(identifier), Status::accepted);
        };
    };
    std::vector<Case> cases = {
        {"saving into an unknown calendar", saveInto(QStringLiteral("nowhere.ics")),
         Kind::notFound},
        {"moving an unknown event", move("nobody@test"), Kind::notFound},
        {"moving an occurrence past the series' end", move("weekly@test/20261222T070000Z"),
         Kind::notFound},
        {"replying to an unknown event", reply("nobody@test"), Kind::notFound},
        {"replying where the user is not invited", reply("single@test"), Kind::notAnAttendee},
    };
    if (this->holidays) {
        cases.push_back(
            {"saving into a read-only calendar", saveInto(*this->holidays), Kind::readOnly});
        cases.push_back({"moving in a read-only calendar", move("holiday@test"), Kind::readOnly});
        cases.push_back(
            {"replying in a read-only calendar", reply("holiday@test"), Kind::readOnly});
    }
    const QStringList calendars = this->allCalendars();
    const QSet<QString> everyCalendar(calendars.begin(), calendars.end());
    const auto before =
        store.events(utc("2026-12-01T00:00:00"), utc("2026-12-31T00:00:00"), everyCalendar);
    int changes = 0;
    // Has to be kept in a variable until the end, since letting go of the observation ends the
    // reports and the count would stay at zero for the wrong reason.
    const auto observation = store.observeChanges([&] { ++changes; });

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto result = testCase.write();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, testCase.expected);
    }

    const auto after =
        store.events(utc("2026-12-01T00:00:00"), utc("2026-12-31T00:00:00"), everyCalendar);
    // The same number of events, each equal to one from before, shows that nothing was added,
    // removed or altered, whatever the order.
    EXPECT_EQ(after.events.size(), before.events.size());
    for (const auto& event : before.events) {
        EXPECT_TRUE(after.events.contains(event)) << event.identifier->toStdString();
    }
    EXPECT_EQ(changes, 0);
    // Comes last so that the other refusals have already been checked; skipping only makes visible
    // that the read-only ones were left out.
    if (!this->holidays) {
        GTEST_SKIP() << "this machine cannot make a calendar read-only; those cases did not run";
    }
}

TYPED_TEST(EventStoreContract, ObserversHearOfEveryWriteThatChangedSomething) {
    EventStore& store = this->store();
    int changes = 0;
    // Optional so that the test can end the observation halfway by resetting it.
    std::optional<EventStoreObservation> observation = store.observeChanges([&] { ++changes; });

    ASSERT_TRUE(store
                    .saveNewEvent({QStringLiteral("Yeni"),
                                   utc("2026-12-17T09:00:00"),
                                   utc("2026-12-17T10:00:00"),
                                   this->work,
                                   {},
                                   {}})
                    .has_value());
    // Checked straight after the write, without waiting or advancing a scheduler: a store must
    // tell its observers by the time the write returns.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(store.moveEvent(QStringLiteral("single@test"), 600).has_value());
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(
        store.setParticipation(QStringLiteral("invite@test"), EventStoreParticipantStatus::accepted)
            .has_value());
    EXPECT_EQ(changes, 3);
    // A move by nothing changes nothing, and a refused write neither.
    ASSERT_TRUE(store.moveEvent(QStringLiteral("single@test"), 0).has_value());
    EXPECT_FALSE(store.moveEvent(QStringLiteral("nobody@test"), 600).has_value());
    EXPECT_EQ(changes, 3);

    observation.reset();
    // The move itself still works; only the report is gone, so the count stays at three.
    ASSERT_TRUE(store.moveEvent(QStringLiteral("single@test"), 600).has_value());
    EXPECT_EQ(changes, 3);
}
