// The desktop calendar service's store against a real evolution-data-server on a private bus.

#include "CalendarFolderFixture.h"
#include "CalendarZoneFixtures.h"
#include "DesktopCalendarService.h"
#include "ExportedCalendarFixtures.h"
#include "OverrideFixtures.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/EventStore/CombinedEventStore.h"
#include "Platform/EventStore/EvolutionEventStore.h"
#include "Platform/EventStore/ICalendarEventStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>

namespace orvel::testing {

namespace {

using namespace std::chrono_literals;

Date utc(const char* text) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

// An instant as readable text, for failure messages.
std::string text(Date date) {
    return date.toQDateTime().toUTC().toString(Qt::ISODate).toStdString();
}

QString lines(const QString& text) {
    return QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Berlin's zone with its daylight-saving rule, as calendar programs write it.
const QString kBerlin = QStringLiteral("BEGIN:VTIMEZONE\n"
                                       "TZID:Europe/Berlin\n"
                                       "BEGIN:DAYLIGHT\n"
                                       "TZOFFSETFROM:+0100\n"
                                       "TZOFFSETTO:+0200\n"
                                       "TZNAME:CEST\n"
                                       "DTSTART:19700329T020000\n"
                                       "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\n"
                                       "END:DAYLIGHT\n"
                                       "BEGIN:STANDARD\n"
                                       "TZOFFSETFROM:+0200\n"
                                       "TZOFFSETTO:+0100\n"
                                       "TZNAME:CET\n"
                                       "DTSTART:19701025T030000\n"
                                       "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
                                       "END:STANDARD\n"
                                       "END:VTIMEZONE\n");

QString event(const QString& uid, const QString& body) {
    return QStringLiteral("BEGIN:VEVENT\nUID:") + uid +
           QStringLiteral("\nDTSTAMP:20260101T000000Z\n") + body + QStringLiteral("END:VEVENT\n");
}

template <typename Fill> DesktopCalendarService::CalendarOptions with(Fill fill) {
    DesktopCalendarService::CalendarOptions options;
    fill(options);
    return options;
}

class EvolutionEventStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!service.isRunning()) {
            GTEST_SKIP() << "evolution-data-server is not installed or did not start";
        }
    }

    std::unique_ptr<EvolutionEventStore> makeStore(std::chrono::milliseconds timeout = 5000ms) {
        return std::make_unique<EvolutionEventStore>(EvolutionEventStore::Options{
            .callTimeout = timeout, .connectTimeout = 5000ms, .addressesFolder = {}});
    }

    static QSet<QString> identifiers(EventStore& store) {
        QSet<QString> all;
        for (const auto& calendar : store.calendars()) {
            all.insert(calendar.identifier);
        }
        return all;
    }

    static EventStoreQueryResult read(EventStore& store, const char* from, const char* to) {
        auto result = store.events(utc(from), utc(to), identifiers(store));
        std::stable_sort(result.events.begin(), result.events.end(),
                         [](const auto& lhs, const auto& rhs) { return lhs.start < rhs.start; });
        return result;
    }

    static std::optional<EventStoreCalendar> calendarTitled(EventStore& store,
                                                            const QString& title) {
        for (const auto& calendar : store.calendars()) {
            if (calendar.title == title) {
                return calendar;
            }
        }
        return std::nullopt;
    }

    // One read-only calendar of the service for each content, titled `title` with its number, and
    // a store that lists them all; the calendars' ids in the contents' order, none if one failed.
    QStringList addReadOnlyCalendars(const QString& title, const QStringList& contents) {
        QStringList ids;
        for (qsizetype index = 0; index < contents.size(); ++index) {
            const QString content = contents[index];
            const QString id = service.addCalendar(title.arg(index), with([&](auto& o) {
                                                       o.writable = false;
                                                       o.components = {content};
                                                   }));
            if (id.isEmpty()) {
                return {};
            }
            ids.append(id);
        }
        return ids;
    }

    DesktopCalendarService service;
};

// MARK: reading

TEST_F(EvolutionEventStoreTest, ListsTheShownCalendarsWithTitleAccountColourAndWriteState) {
    const QString work = service.addCalendar(
        QStringLiteral("İş"), with([](auto& o) { o.colour = QStringLiteral("#ff0000"); }));
    const QString holidays =
        service.addCalendar(QStringLiteral("Tatiller"), with([](auto& o) {
                                o.writable = false;
                                o.components = {event(QStringLiteral("h1"),
                                                      QStringLiteral("DTSTART;VALUE=DATE:20261225\n"
                                                                     "SUMMARY:Noel\n"))};
                            }));
    const QString hidden =
        service.addCalendar(QStringLiteral("Gizli"), with([](auto& o) { o.selected = false; }));
    const QString off = service.addCalendar(QStringLiteral("Kapalı"));
    ASSERT_FALSE(work.isEmpty());
    ASSERT_FALSE(holidays.isEmpty());
    ASSERT_TRUE(service.setEnabled(off, false));

    auto store = makeStore();
    ASSERT_TRUE(store->isAvailable());
    EXPECT_EQ(store->authorizationStatus(), EventStoreAuthorization::fullAccess);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return calendarTitled(*store, "Tatiller").has_value(); }));

    const auto listed = store->calendars();
    const auto workCalendar = calendarTitled(*store, QStringLiteral("İş"));
    ASSERT_TRUE(workCalendar);
    EXPECT_EQ(workCalendar->identifier, QStringLiteral("eds:") + work);
    EXPECT_TRUE(workCalendar->sourceTitle.has_value()); // the account that holds it
    ASSERT_TRUE(workCalendar->colorRGBA);
    EXPECT_EQ(*workCalendar->colorRGBA, (QList<double>{1, 0, 0, 1}));
    EXPECT_TRUE(workCalendar->allowsContentModifications);
    const auto readOnly = calendarTitled(*store, QStringLiteral("Tatiller"));
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->allowsContentModifications);
    EXPECT_FALSE(calendarTitled(*store, QStringLiteral("Gizli")));
    EXPECT_FALSE(calendarTitled(*store, QStringLiteral("Kapalı")));
    Q_UNUSED(hidden);

    // The identifiers are the sources' own, so a second store (the next run) finds the same.
    auto again = makeStore();
    EXPECT_EQ(identifiers(*again), identifiers(*store));
}

TEST_F(EvolutionEventStoreTest, ReadsZonedTimesSeriesWithExceptionsAndAttendeesAsFilesAre) {
    const QString uid = service.addCalendar(
        QStringLiteral("İş"), with([](auto& o) { o.address = QStringLiteral("ben@example.com"); }));
    ASSERT_FALSE(uid.isEmpty());
    ASSERT_EQ(
        service.addComponents(
            uid,
            {kBerlin,
             // Across the change to summer time: 09:00 in Berlin is 08:00 UTC, then 07:00.
             event(QStringLiteral("weekly"),
                   QStringLiteral("DTSTART;TZID=Europe/Berlin:20260319T090000\n"
                                  "DTEND;TZID=Europe/Berlin:20260319T093000\n"
                                  "RRULE:FREQ=WEEKLY;COUNT=4\n"
                                  "EXDATE;TZID=Europe/Berlin:20260402T090000\n"
                                  "SUMMARY:Haftalık\n"
                                  "ORGANIZER;CN=Ayşe:mailto:ayse@example.com\n"
                                  "ATTENDEE;CN=Ayşe;PARTSTAT=ACCEPTED:mailto:ayse@example.com\n"
                                  "ATTENDEE;PARTSTAT=TENTATIVE:MAILTO:Ben@Example.com\n"
                                  "ATTENDEE;CUTYPE=ROOM;CN=Oda 1:mailto:oda1@example.com\n"
                                  "X-ALT-DESC;FMTTYPE=text/html:<a "
                                  "href=\"https://meet.example.com/abc\">gir</a>\n")),
             event(QStringLiteral("weekly"),
                   QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20260326T090000\n"
                                  "DTSTART;TZID=Europe/Berlin:20260326T110000\n"
                                  "DTEND;TZID=Europe/Berlin:20260326T113000\n"
                                  "SUMMARY:Haftalık (kaydı)\n")),
             event(QStringLiteral("single"),
                   QStringLiteral("DTSTART:20260320T120000Z\nDTEND:20260320T130000Z\n"
                                  "SUMMARY:Tek\nLOCATION:Oda\n"))}),
        QString());

    auto store = makeStore();
    const auto result = read(*store, "2026-03-16T00:00:00", "2026-04-30T00:00:00");
    EXPECT_FALSE(result.failure);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join('\n').toStdString();
    ASSERT_EQ(result.events.size(), 4);

    struct Expected {
        const char* identifier;
        const char* start;
        const char* title;
    };
    const Expected expected[] = {
        {"weekly/20260319T080000Z", "2026-03-19T08:00:00", "Haftalık"},
        {"single", "2026-03-20T12:00:00", "Tek"},
        // The exception keeps its original start in its identifier (summer time starts on the
        // 29th).
        {"weekly/20260326T080000Z", "2026-03-26T10:00:00", "Haftalık (kaydı)"},
        // 2 April is excluded; summer time from here on.
        {"weekly/20260409T070000Z", "2026-04-09T07:00:00", "Haftalık"},
    };
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const auto& event = result.events[static_cast<qsizetype>(index)];
        SCOPED_TRACE(expected[index].identifier);
        EXPECT_EQ(event.identifier, QString::fromLatin1(expected[index].identifier));
        EXPECT_EQ(text(event.start), text(utc(expected[index].start)));
        EXPECT_EQ(event.title, QString::fromUtf8(expected[index].title));
        EXPECT_EQ(event.calendarIdentifier, QStringLiteral("eds:") + uid);
    }

    const auto& first = result.events.front();
    EXPECT_EQ(first.end, utc("2026-03-19T08:30:00"));
    EXPECT_EQ(first.organizerName, QStringLiteral("Ayşe"));
    EXPECT_EQ(first.url, QUrl(QStringLiteral("https://meet.example.com/abc")));
    ASSERT_EQ(first.participants.size(), 3);
    EXPECT_EQ(first.participants[0].role, EventStoreParticipantRole::chair);
    EXPECT_FALSE(first.participants[0].isCurrentUser);
    // The calendar's own address marks the user, whatever its case.
    EXPECT_EQ(first.participants[1].url, QStringLiteral("mailto:Ben@Example.com"));
    EXPECT_TRUE(first.participants[1].isCurrentUser);
    EXPECT_EQ(first.participants[1].status, EventStoreParticipantStatus::tentative);
    EXPECT_EQ(first.participants[2].type, EventStoreParticipantType::room);

    // One occurrence by its identifier, wherever it lies.
    const auto found = store->event(QStringLiteral("weekly/20260409T070000Z"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, utc("2026-04-09T07:00:00"));
    EXPECT_FALSE(store->event(QStringLiteral("weekly/20260402T070000Z"))); // excluded
}

// Files as other programs export them, read from the service as the folder reads them: the
// service hands out the components as written, and the same expansion reads them. Zones the
// system knows are left out: for them the service hands out its own full definitions in
// place of a file's, so they read right here whatever the expansion does.
TEST_F(EvolutionEventStoreTest, ExportedOverridesAndZonesReadAsInTheFolder) {
    const TimeZoneGuard zone("America/New_York");
    QList<exported::Case> cases = exported::recurrenceIDForms();
    cases.append(exported::zones(exported::ZoneIDs::unknownToTheSystem));
    QStringList contents;
    for (const auto& item : cases) {
        contents.append(item.components);
    }
    const QStringList calendars = addReadOnlyCalendars(QStringLiteral("Dışarıdan %1"), contents);
    ASSERT_EQ(calendars.size(), cases.size());

    auto store = makeStore();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return store->calendars().size() >= cases.size(); }, 10'000));
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const exported::Case& item = cases[index];
        SCOPED_TRACE(item.name);
        const QString calendar = QStringLiteral("eds:") + calendars[index];
        const auto result = store->events(utc(item.from), utc(item.to), {calendar});
        EXPECT_FALSE(result.failure);
        EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join('\n').toStdString();
        EXPECT_EQ(exported::lines(exported::describe(result.events)),
                  exported::lines(item.expected));
        if (item.serviceAgrees) {
            const QStringList second =
                service.instances(calendars[index], static_cast<qint64>(utc(item.from).unixTime()),
                                  static_cast<qint64>(utc(item.to).unixTime()));
            EXPECT_EQ(exported::lines(second), exported::lines(item.expected))
                << "the service's own expansion";
        }
    }
}

// Times without a zone and zones named as web mail names them, read from the service by a
// viewer in each zone: the service hands out the components as written, with no definition
// of a zone it does not know, and the expansion must read them as the folder does. (A
// calendar's X-WR-TIMEZONE does not come this way: the service's backends keep a calendar's
// components and drop the VCALENDAR around them.)
TEST_F(EvolutionEventStoreTest, FloatingTimesAndZoneNamesReadAsInTheFolder) {
    QList<zoneforms::Case> cases = zoneforms::floatingBesideZonedStart();
    cases.append(zoneforms::windowsDisplayNames());
    QStringList contents;
    for (const auto& item : cases) {
        contents.append(item.content);
    }
    const QStringList calendars = addReadOnlyCalendars(QStringLiteral("Saat %1"), contents);
    ASSERT_EQ(calendars.size(), cases.size());

    auto store = makeStore();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return store->calendars().size() >= cases.size(); }, 10'000));
    for (const char* viewer : zoneforms::kViewerZones) {
        const TimeZoneGuard zone(viewer);
        for (qsizetype index = 0; index < cases.size(); ++index) {
            const zoneforms::Case& item = cases[index];
            SCOPED_TRACE(std::string(item.name) + ", read in " + viewer);
            const auto result = store->events(utc(item.from), utc(item.to),
                                              {QStringLiteral("eds:") + calendars[index]});
            EXPECT_FALSE(result.failure);
            const QStringList& expected =
                item.expectedInBerlin && QByteArray(viewer) == "Europe/Berlin"
                    ? *item.expectedInBerlin
                    : item.expected;
            EXPECT_EQ(exported::lines(zoneforms::describe(result.events)),
                      exported::lines(expected));
            EXPECT_EQ(zoneforms::unmatchedProblems(result.problems, item.problems), "");
        }
    }
}

// Moves that name no occurrence of their series as written, held by the service as written and
// read through the same expansion as the folder's, in the series' zone and in another.
TEST_F(EvolutionEventStoreTest, MovedOccurrencesReadAsInTheFolder) {
    const QList<overrides::Case> cases = overrides::movedOccurrences();
    QStringList contents;
    for (const auto& item : cases) {
        contents.append(item.components);
    }
    const QStringList calendars = addReadOnlyCalendars(QStringLiteral("Taşınan %1"), contents);
    ASSERT_EQ(calendars.size(), cases.size());

    auto store = makeStore();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return store->calendars().size() >= cases.size(); }, 10'000));
    for (const char* zone : overrides::kViewerZones) {
        const TimeZoneGuard guard(zone);
        for (qsizetype index = 0; index < cases.size(); ++index) {
            const overrides::Case& item = cases[index];
            SCOPED_TRACE(std::string(item.name) + " in " + zone);
            const QString calendar = QStringLiteral("eds:") + calendars[index];
            const auto result = store->events(utc(item.from), utc(item.to), {calendar});
            EXPECT_FALSE(result.failure);
            EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join('\n').toStdString();
            EXPECT_EQ(exported::lines(exported::describe(result.events)),
                      exported::lines(item.expectedIn(zone)));
        }
    }
}

TEST_F(EvolutionEventStoreTest, CalendarsOfOtherStoresAreNotAskedFor) {
    auto store = makeStore();
    const auto result =
        store->events(utc("2026-03-01T00:00:00"), utc("2026-04-01T00:00:00"), {"work.ics"});
    EXPECT_TRUE(result.events.isEmpty());
    EXPECT_FALSE(result.failure);
}

// MARK: changes

TEST_F(EvolutionEventStoreTest, AnotherClientsChangeAndARegistryChangeAreNoticed) {
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    auto store = makeStore();
    ASSERT_FALSE(store->calendars().isEmpty()); // opens the calendar and its view
    std::atomic<int> changes = 0;
    const auto observation = store->observeChanges([&] { ++changes; });

    ASSERT_EQ(service.addComponents(
                  uid, {event(QStringLiteral("new"), QStringLiteral("DTSTART:20260320T120000Z\n"
                                                                    "DTEND:20260320T130000Z\n"
                                                                    "SUMMARY:Yeni\n"))}),
              QString());
    EXPECT_TRUE(testsupport::waitUntil([&] { return changes > 0; }, 2000));
    EXPECT_EQ(read(*store, "2026-03-20T00:00:00", "2026-03-21T00:00:00").events.size(), 1);

    changes = 0;
    ASSERT_TRUE(service.setEnabled(uid, false));
    EXPECT_TRUE(testsupport::waitUntil([&] { return changes > 0; }, 2000));
    EXPECT_FALSE(identifiers(*store).contains(QStringLiteral("eds:") + uid));
}

// MARK: writing

TEST_F(EvolutionEventStoreTest, CreatesAndReschedulesOneOccurrenceOnTheService) {
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    ASSERT_EQ(service.addComponents(
                  uid, {event(QStringLiteral("daily"),
                              QStringLiteral("DTSTART:20260316T090000Z\nDTEND:20260316T091500Z\n"
                                             "RRULE:FREQ=DAILY;COUNT=5\nSUMMARY:Günlük\n"))}),
              QString());
    service.setDefaultCalendar(uid);
    auto store = makeStore();

    const auto target = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->identifier, QStringLiteral("eds:") + uid);
    const auto created = store->saveNewEvent(
        {QStringLiteral("Hızlı toplantı"), utc("2026-03-17T14:00:00"), utc("2026-03-17T14:30:00"),
         target->identifier, std::nullopt, std::nullopt});
    ASSERT_TRUE(created.has_value());
    ASSERT_TRUE(created->has_value());
    const auto saved = store->event(**created);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, QStringLiteral("Hızlı toplantı"));
    EXPECT_EQ(saved->start, utc("2026-03-17T14:00:00"));
    EXPECT_FALSE(saved->notes);
    EXPECT_FALSE(saved->url);

    // A single event moves whole; one occurrence of a series moves alone.
    ASSERT_TRUE(store->moveEvent(**created, -900).has_value());
    ASSERT_TRUE(store->moveEvent(QStringLiteral("daily/20260318T090000Z"), 3600).has_value());
    const auto result = read(*store, "2026-03-16T00:00:00", "2026-03-23T00:00:00");
    ASSERT_FALSE(result.failure);
    std::vector<std::string> starts;
    for (const auto& event : result.events) {
        starts.push_back(event.identifier->toStdString() + " " + text(event.start));
    }
    const std::vector<std::string> expected{
        "daily/20260316T090000Z 2026-03-16T09:00:00Z",
        "daily/20260317T090000Z 2026-03-17T09:00:00Z",
        created->value().toStdString() + " 2026-03-17T13:45:00Z",
        "daily/20260318T090000Z 2026-03-18T10:00:00Z",
        "daily/20260319T090000Z 2026-03-19T09:00:00Z",
        "daily/20260320T090000Z 2026-03-20T09:00:00Z",
    };
    EXPECT_EQ(starts, expected);
    // The service holds the series and one override of it.
    EXPECT_EQ(service.componentsOf(uid, QStringLiteral("daily")).size(), 2);
}

TEST_F(EvolutionEventStoreTest, WritesAreRefusedAsTheErrorTableSays) {
    const QString readOnly =
        service.addCalendar(QStringLiteral("Tatiller"), with([](auto& o) {
                                o.writable = false;
                                o.components = {event(QStringLiteral("noel"),
                                                      QStringLiteral("DTSTART:20261225T090000Z\n"
                                                                     "DTEND:20261225T100000Z\n"
                                                                     "SUMMARY:Noel\n"))};
                            }));
    auto store = makeStore();
    ASSERT_FALSE(store->calendars().isEmpty());
    using Kind = EventStoreWriteError::Kind;
    const auto created = store->saveNewEvent({QStringLiteral("x"),
                                              utc("2026-12-24T09:00:00"),
                                              utc("2026-12-24T10:00:00"),
                                              QStringLiteral("eds:") + readOnly,
                                              {},
                                              {}});
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, Kind::readOnly);
    const auto moved = store->moveEvent(QStringLiteral("noel"), 60);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().kind, Kind::readOnly);
    const auto missing = store->moveEvent(QStringLiteral("yok"), 60);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Kind::notFound);
    const auto nowhere = store->saveNewEvent({QStringLiteral("x"),
                                              utc("2026-12-24T09:00:00"),
                                              utc("2026-12-24T10:00:00"),
                                              QStringLiteral("eds:yok"),
                                              {},
                                              {}});
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().kind, Kind::notFound);
    EXPECT_FALSE(
        store->setParticipation(QStringLiteral("noel"), EventStoreParticipantStatus::accepted));
}

// MARK: failures

TEST_F(EvolutionEventStoreTest,
       AFactoryKilledDuringARefreshNeverGivesAnEmptySuccessAndTheNextRefreshSucceeds) {
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    ASSERT_EQ(service.addComponents(
                  uid, {event(QStringLiteral("a"), QStringLiteral("DTSTART:20260320T120000Z\n"
                                                                  "DTEND:20260320T130000Z\n"))}),
              QString());
    // A time-out long enough for the service to start the backend again on a busy machine.
    auto store = makeStore(10'000ms);
    ASSERT_EQ(read(*store, "2026-03-20T00:00:00", "2026-03-21T00:00:00").events.size(), 1);

    // Stopped, the service holds the refresh; killed, it fails it.
    const auto processes = service.calendarProcessIDs();
    ASSERT_FALSE(processes.isEmpty());
    for (const qint64 process : processes) {
        ::kill(static_cast<pid_t>(process), SIGSTOP);
    }
    const auto ids = identifiers(*store);
    auto refresh = std::async(std::launch::async, [&] {
        return store->events(utc("2026-03-20T00:00:00"), utc("2026-03-21T00:00:00"), ids);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->isWaitingForService(); }));
    for (const qint64 process : processes) {
        ::kill(static_cast<pid_t>(process), SIGKILL);
    }
    const auto failed = refresh.get();
    // The refresh fails, unless the service was started again in time to answer it (on a busy
    // machine it can be); never an empty success.
    if (!failed.failure) {
        EXPECT_EQ(failed.events.size(), 1) << "a killed service's refresh came back empty";
    }

    // The next refresh starts the factory again.
    const auto recovered = read(*store, "2026-03-20T00:00:00", "2026-03-21T00:00:00");
    EXPECT_FALSE(recovered.failure) << recovered.failure.value_or(QString()).toStdString();
    EXPECT_EQ(recovered.events.size(), 1);
}

TEST_F(EvolutionEventStoreTest, AStoppedServiceCostsARefreshItsTimeOut) {
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    auto store = makeStore(800ms);
    // The service's first start can take longer than the short time-out on a busy machine, and
    // a listing that runs out comes back empty: list until the calendar is open, so that every
    // process serving it runs before they are all stopped.
    QSet<QString> ids;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            ids.clear();
            bool open = false;
            for (const auto& calendar : store->calendars()) {
                ids.insert(calendar.identifier);
                open = open || (calendar.identifier == QStringLiteral("eds:") + uid &&
                                calendar.allowsContentModifications);
            }
            return open;
        },
        20'000));
    const auto processes = service.calendarProcessIDs();
    for (const qint64 process : processes) {
        ::kill(static_cast<pid_t>(process), SIGSTOP);
    }
    const auto result = store->events(utc("2026-03-20T00:00:00"), utc("2026-03-21T00:00:00"), ids);
    EXPECT_TRUE(result.failure.has_value());
    for (const qint64 process : processes) {
        ::kill(static_cast<pid_t>(process), SIGCONT);
    }
    // Answering again, a later refresh succeeds (a busy machine may need more than one short
    // time-out to open the calendar again).
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return !read(*store, "2026-03-20T00:00:00", "2026-03-21T00:00:00").failure; },
        20'000));
}

// MARK: limits

// The service's calendars are read within the same limits as the folder's files: a rule libical
// could expand only within calls too long to interrupt (every second of the year) adds nothing
// and says why, in the reading and beside its calendar, and the meeting beside it is read; once
// the process quits, a read ends at once. The read asks for the rule's first minute, which the
// service's own range query finds at once: from a start inside the year, or a window later in
// it, the query stalls the service itself, and the read ends with the service's time-out, which
// is not this store's to bound.
TEST_F(EvolutionEventStoreTest, ARuleTooCostlyToExpandAddsNothingAndAReadEndsAtQuit) {
    QStringList hours;
    QStringList sixty;
    QStringList days;
    QStringList months;
    for (int value = 0; value < 60; ++value) {
        (value < 24 ? hours : sixty).append(QString::number(value));
    }
    sixty = hours + sixty;
    for (int value = 1; value <= 31; ++value) {
        (value <= 12 ? months : days).append(QString::number(value));
    }
    days = months + days;
    const QString everySecond =
        QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2;BYHOUR=%3;BYMINUTE=%4;BYSECOND=%4")
            .arg(months.join(QLatin1Char(',')), days.join(QLatin1Char(',')),
                 hours.join(QLatin1Char(',')), sixty.join(QLatin1Char(',')));
    const QStringList calendars = addReadOnlyCalendars(
        QStringLiteral("Takvim %1"),
        {event(QStringLiteral("good"), QStringLiteral("DTSTART:20270101T000030Z\n"
                                                      "DTEND:20270101T003000Z\n"
                                                      "SUMMARY:Toplantı\n")),
         event(QStringLiteral("dense"), QStringLiteral("DTSTART:20270101T000000Z\n"
                                                       "DURATION:PT1S\nRRULE:") +
                                            everySecond + QStringLiteral("\nSUMMARY:Pahalı\n"))});
    ASSERT_EQ(calendars.size(), 2);

    auto store = makeStore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->calendars().size() >= 2; }, 20'000));
    const auto result = read(*store, "2027-01-01T00:00:00", "2027-01-01T00:01:00");

    EXPECT_FALSE(result.failure) << result.failure.value_or(QString()).toStdString();
    EXPECT_EQ(exported::lines(zoneforms::describe(result.events)),
              exported::lines({QStringLiteral("2027-01-01T00:00Z 29m Toplantı")}));
    EXPECT_EQ(zoneforms::unmatchedProblems(
                  result.problems,
                  {QStringLiteral("Takvim 1: “Pahalı” yinelemesinin okunması çok uzun sürüyor")}),
              "");
    const auto dense = calendarTitled(*store, QStringLiteral("Takvim 1"));
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->failure.value_or(QString()).toStdString(),
              "Okuması çok uzun sürüyor; bir kısmı okunmadı");
    EXPECT_EQ(calendarTitled(*store, QStringLiteral("Takvim 0"))->failure, std::nullopt);

    const QSet<QString> all = identifiers(*store);
    store->abandonReads();
    QElapsedTimer ending;
    ending.start();
    const auto later = store->events(utc("2027-01-01T00:00:00"), utc("2027-01-01T00:01:00"), all);
    EXPECT_TRUE(later.failure.has_value());
    EXPECT_LT(ending.elapsed(), 100);
}

// MARK: both sources

TEST_F(EvolutionEventStoreTest, TheCombinedStoreReadsTheServiceAndTheFolderApart) {
    const QString uid = service.addCalendar(QStringLiteral("İş"));
    ASSERT_EQ(service.addComponents(
                  uid, {event(QStringLiteral("desk"), QStringLiteral("DTSTART:20260320T120000Z\n"
                                                                     "DTEND:20260320T130000Z\n"))}),
              QString());
    const QString folder = ICalendarEventStore::defaultFolder();
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("work.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines(QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//T//EN\n") +
                     event(QStringLiteral("file"), QStringLiteral("DTSTART:20260320T150000Z\n"
                                                                  "DTEND:20260320T160000Z\n")) +
                     QStringLiteral("END:VCALENDAR\n"))
                   .toUtf8());
    file.close();

    ManualScheduler scheduler;
    CombinedEventStore store(
        {makeStore(), std::make_shared<ICalendarEventStore>(folder, scheduler)});
    EXPECT_EQ(store.authorizationStatus(), EventStoreAuthorization::fullAccess);
    const auto result = read(store, "2026-03-20T00:00:00", "2026-03-21T00:00:00");
    ASSERT_EQ(result.events.size(), 2);
    EXPECT_EQ(result.events[0].calendarIdentifier, QStringLiteral("eds:") + uid);
    EXPECT_EQ(result.events[1].calendarIdentifier, QStringLiteral("work.ics"));
    // Each write goes to the store that holds the event.
    ASSERT_TRUE(store.moveEvent(QStringLiteral("file"), 600).has_value());
    ASSERT_TRUE(store.moveEvent(QStringLiteral("desk"), 600).has_value());
    const auto moved = read(store, "2026-03-20T00:00:00", "2026-03-21T00:00:00");
    ASSERT_EQ(moved.events.size(), 2);
    EXPECT_EQ(moved.events[0].start, utc("2026-03-20T12:10:00"));
    EXPECT_EQ(moved.events[1].start, utc("2026-03-20T15:10:00"));
}

} // namespace

// Without the service (a bus that cannot start it) the folder is read alone, at once.
TEST(EvolutionEventStoreWithoutService, TheFolderIsReadAloneWithoutError) {
    testsupport::TemporaryHome home;
    testsupport::PrivateBus bus; // starts nothing
    ASSERT_TRUE(bus.isRunning());
    testsupport::EnvironmentGuard sessionBus("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    auto desktop = std::make_shared<EvolutionEventStore>();
    EXPECT_FALSE(desktop->isAvailable());
    EXPECT_TRUE(desktop->calendars().isEmpty());

    const QString folder = ICalendarEventStore::defaultFolder();
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("work.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines(QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//T//EN\n") +
                     event(QStringLiteral("file"), QStringLiteral("DTSTART:20260320T150000Z\n"
                                                                  "DTEND:20260320T160000Z\n")) +
                     QStringLiteral("END:VCALENDAR\n"))
                   .toUtf8());
    file.close();
    ManualScheduler scheduler;
    CombinedEventStore store({desktop, std::make_shared<ICalendarEventStore>(folder, scheduler)});
    EXPECT_EQ(store.authorizationStatus(), EventStoreAuthorization::fullAccess);
    const auto calendars = store.calendars();
    ASSERT_EQ(calendars.size(), 1);
    const auto result = store.events(utc("2026-03-20T00:00:00"), utc("2026-03-21T00:00:00"),
                                     {calendars.front().identifier});
    EXPECT_EQ(result.events.size(), 1);
    EXPECT_FALSE(result.failure);
    EXPECT_TRUE(result.problems.isEmpty());
    const auto target = store.defaultCalendarForNewEvents();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->identifier, QStringLiteral("work.ics"));
}

} // namespace orvel::testing
