/*
 * Checks the system calendar source against an in-memory event store, and the functions that turn
 * store records into shared models. Each test first sets up the store (calendars, events, access
 * or a failure to come), then calls the source through the fixture's helpers and compares the
 * answer with what the store holds afterwards. Answers come back through a manual scheduler, so
 * nothing arrives until the test runs posted work, which the helpers do by way of awaitResult. The
 * mapping tests need neither store nor scheduler and call the functions directly.
 */
#include "CalendarKit/EventKitCalendarProvider.h"
#include "CalendarKit/EventStoreMapping.h"
#include "CalendarTestSupport.h"
#include "Platform/EventStore/InProcessEventStore.h"

#include <QUuid>

#include <thread>

using namespace orvel;
using orvel::testing::awaitResult;

namespace {

using EventsResult = std::expected<CalendarEvents, CalendarProviderError>;
using WriteResult = std::expected<void, CalendarWriteError>;
using CreateResult = std::expected<QString, CalendarWriteError>;

// The two middle fields stay unset. The sorting test relies on this when it expects an empty
// source title and no colour.
EventStoreCalendar storeCalendar(const QString& identifier, const QString& title,
                                 bool writable = true) {
    return EventStoreCalendar{identifier, title, std::nullopt, std::nullopt, writable};
}

// The title repeats the identifier, and the event lasts 1800 seconds: one starting at Date(900)
// ends at Date(2700).
EventStoreEvent storeEvent(const QString& identifier, Date start, const QString& calendar) {
    EventStoreEvent event;
    event.identifier = identifier;
    event.title = identifier;
    event.start = start;
    event.end = start + 1800;
    event.calendarIdentifier = calendar;
    return event;
}

// An empty url stands for a participant without an address, and a missing name is distinct from an
// empty one. The role is required for all; a test that needs a chair sets it afterwards.
EventStoreParticipant
participant(QString url, std::optional<QString> name, EventStoreParticipantStatus status,
            EventStoreParticipantType type = EventStoreParticipantType::person,
            bool isCurrentUser = false) {
    return EventStoreParticipant{std::move(url), std::move(name),
                                 status,         EventStoreParticipantRole::required,
                                 type,           isCurrentUser};
}

// The system source over an in-memory event store.
class SystemSourceTest : public ::testing::Test {
protected:
    // One writable and one read-only calendar, with the writable one as default, are the starting
    // point. Tests that need other calendars replace the whole list.
    SystemSourceTest() {
        store->setCalendars(
            {storeCalendar(QStringLiteral("work"), QStringLiteral("İş")),
             storeCalendar(QStringLiteral("subscribed"), QStringLiteral("Tatiller"), false)});
        store->setDefaultCalendar(QStringLiteral("work"));
    }

    // The range from 0 to 100,000 covers the events these tests place in the store, so an event
    // missing from the answer was left out for another reason. An empty set reads all calendars.
    // The set is moved inside the lambda, which may therefore run just once.
    EventsResult events(QSet<QString> calendarIDs = {}) {
        return awaitResult<EventsResult>(scheduler, [&](auto done) {
            source.events(Date(0), Date(100'000), std::move(calendarIDs), done);
        });
    }

    // The event is fixed at 5000 to 8600, one hour. Without a calendar ID the source falls back to
    // the store's default calendar.
    CreateResult create(std::optional<QString> calendarID, std::optional<QString> notes = {},
                        std::optional<QUrl> url = {}) {
        return awaitResult<CreateResult>(scheduler, [&](auto done) {
            source.createEvent(QStringLiteral("Odak"), Date(5000), Date(8600), calendarID, notes,
                               url, done);
        });
    }

    WriteResult reschedule(const QString& eventID, TimeInterval shift) {
        return awaitResult<WriteResult>(
            scheduler, [&](auto done) { source.reschedule(eventID, shift, done); });
    }

    WriteResult respond(const QString& eventID, ParticipantStatus status) {
        return awaitResult<WriteResult>(scheduler,
                                        [&](auto done) { source.respond(eventID, status, done); });
    }

    // The source is declared last because it is built from the two members above it, and so it is
    // also destroyed first. The test keeps its own pointer to the store in order to change and
    // inspect it behind the source's back.
    ManualScheduler scheduler;
    std::shared_ptr<InProcessEventStore> store = std::make_shared<InProcessEventStore>();
    EventKitCalendarProvider source{store, scheduler};
};

} // namespace

TEST(EventStoreMapping, AttendeesFromParticipants) {
    using Status = EventStoreParticipantStatus;
    struct Case {
        const char* name;
        EventStoreParticipant participant;
        QString id;
        QString displayName;
    };
    // The id is the address without mailto:, or the trimmed name if there is no address. The shown
    // name is the trimmed name, or else a piece of the address: "ayse.demir" from before the @,
    // but "example.com" when nothing stands before it. That third row passes an empty name, which
    // counts as none.
    const Case cases[] = {
        {"mail address without a name",
         participant(QStringLiteral("mailto:ayse.demir@example.com"), std::nullopt,
                     Status::accepted),
         QStringLiteral("ayse.demir@example.com"), QStringLiteral("ayse.demir")},
        {"name with blanks and no address",
         participant(QString(), QStringLiteral("  Can Öz \n"), Status::accepted),
         QStringLiteral("Can Öz"), QStringLiteral("Can Öz")},
        {"address starting with @",
         participant(QStringLiteral("mailto:@example.com"), QString(), Status::accepted),
         QStringLiteral("@example.com"), QStringLiteral("example.com")},
        {"address and a name",
         participant(QStringLiteral("mailto:x@example.com"), QStringLiteral("Xavier"),
                     Status::accepted),
         QStringLiteral("x@example.com"), QStringLiteral("Xavier")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const MeetingAttendee attendee = meetingAttendee(testCase.participant);
        EXPECT_EQ(attendee.id, testCase.id);
        EXPECT_EQ(attendee.name, testCase.displayName);
    }

    // With neither address nor name there is nothing to derive an id from, so a UUID is made up
    // and the name is left empty.
    const MeetingAttendee nobody =
        meetingAttendee(participant(QString(), std::nullopt, Status::pending));
    // fromString gives a null UUID for text it cannot parse, so this shows that the id is well
    // formed without knowing its value.
    EXPECT_EQ(QUuid::fromString(nobody.id).isNull(), false);
    EXPECT_TRUE(nobody.name.isEmpty());
}

TEST(EventStoreMapping, StatusesTitlesAndSelfStatus) {
    using Status = EventStoreParticipantStatus;
    // The last three store statuses have no counterpart in the shared model and fall back to
    // unknown.
    const std::pair<Status, ParticipantStatus> statuses[] = {
        {Status::unknown, ParticipantStatus::unknown},
        {Status::pending, ParticipantStatus::pending},
        {Status::accepted, ParticipantStatus::accepted},
        {Status::declined, ParticipantStatus::declined},
        {Status::tentative, ParticipantStatus::tentative},
        {Status::delegated, ParticipantStatus::unknown},
        {Status::completed, ParticipantStatus::unknown},
        {Status::inProcess, ParticipantStatus::unknown},
    };
    for (const auto& [store, shared] : statuses) {
        EXPECT_EQ(participantStatus(store), shared) << static_cast<int>(store);
    }

    // No identifier is set, so the event has to take the fallback passed to meetingEvent. The
    // title is nothing but white space, which counts as untitled.
    EventStoreEvent event;
    event.title = QStringLiteral(" \n\t ");
    event.calendarIdentifier = QStringLiteral("work");
    event.location = QString();
    // The room is marked as the current user and has declined, while the user in person has
    // accepted. The two disagree so that the result shows which of them was used.
    auto room = participant(QStringLiteral("mailto:oda@example.com"), QStringLiteral("Oda"),
                            Status::declined, EventStoreParticipantType::room, true);
    auto me = participant(QStringLiteral("mailto:me@example.com"), QStringLiteral("Ben"),
                          Status::accepted, EventStoreParticipantType::person, true);
    auto chair = participant(QStringLiteral("mailto:chair@example.com"), QStringLiteral("Başkan"),
                             Status::accepted);
    // The chair role is what becomes the organizer flag on the attendee.
    chair.role = EventStoreParticipantRole::chair;
    // The order matters: the user's status comes from the first participant marked as the current
    // user, and the room stands before the person.
    event.participants = {room, me, chair};

    const MeetingEvent meeting = meetingEvent(event, QStringLiteral("fallback"));

    EXPECT_EQ(meeting.title, QStringLiteral("(Başlıksız)"));
    EXPECT_EQ(meeting.id, QStringLiteral("fallback"));
    EXPECT_EQ(meeting.location, QString()); // empty stays empty, not absent
    EXPECT_FALSE(meeting.notes);
    // The room is not a person at the meeting, but it speaks for the user first.
    EXPECT_EQ(meeting.selfStatus, ParticipantStatus::declined);
    // Three participants went in and the room was dropped, so the user is now at index 0 and the
    // chair at index 1. The size must hold before the list is indexed.
    ASSERT_EQ(meeting.attendees.size(), 2);
    EXPECT_TRUE(meeting.attendees[0].isCurrentUser);
    EXPECT_TRUE(meeting.attendees[1].isOrganizer);
    // The stored count follows the filtered list and gives 2, not the 3 participants of the store.
    EXPECT_EQ(meeting.storedAttendeeCount, 2);

    // The user's own status goes through the same mapping as the table above, so delegated ends as
    // unknown.
    event.participants = {participant(QStringLiteral("mailto:me@example.com"), std::nullopt,
                                      Status::delegated, EventStoreParticipantType::person, true)};
    EXPECT_EQ(meetingEvent(event, {}).selfStatus, ParticipantStatus::unknown);
}

TEST_F(SystemSourceTest, CalendarsAreSortedAsFileNamesAreAndKeepEqualTitlesInOrder) {
    // The titles differ in case and in the length of their numbers. Plain text order would put
    // "Takvim 10" before "takvim 2"; here 2 comes before 10 and case is ignored.
    store->setCalendars({storeCalendar(QStringLiteral("c10"), QStringLiteral("Takvim 10")),
                         storeCalendar(QStringLiteral("c2"), QStringLiteral("takvim 2")),
                         storeCalendar(QStringLiteral("b1"), QStringLiteral("Aile")),
                         storeCalendar(QStringLiteral("b2"), QStringLiteral("aile"))});

    const auto calendars =
        awaitResult<QList<CalendarInfo>>(scheduler, [&](auto done) { source.calendars(done); });

    QStringList ids;
    for (const auto& calendar : calendars) {
        ids.append(calendar.id);
        EXPECT_TRUE(calendar.sourceTitle.isEmpty());
        EXPECT_FALSE(calendar.colorRGBA);
    }
    // "Aile" and "aile" compare as equal, so b1 stays ahead of b2 as the store listed them. An
    // unstable sort could swap them.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("c2"),
                                QStringLiteral("c10")}));
}

TEST_F(SystemSourceTest, EventsBySelectionInStartOrder) {
    // The events are stored out of order, and two of them share the start 100. Sorting by start
    // must keep tie-1 before tie-2, as they were stored.
    store->setEvents({storeEvent(QStringLiteral("late"), Date(900), QStringLiteral("work")),
                      storeEvent(QStringLiteral("tie-1"), Date(100), QStringLiteral("work")),
                      storeEvent(QStringLiteral("holiday"), Date(50), QStringLiteral("subscribed")),
                      storeEvent(QStringLiteral("tie-2"), Date(100), QStringLiteral("work"))});
    // Reads the events straight from the result, so it must be given one that holds a value.
    const auto idsOf = [](const EventsResult& result) {
        QStringList ids;
        for (const auto& event : result->events) {
            ids.append(event.id);
        }
        return ids;
    };

    const auto all = events();
    const auto work = events({QStringLiteral("work")});
    // Taken after the two reads above, so that the comparison at the end covers just the read for
    // the unknown calendar.
    const int queriesBefore = store->queryCount();
    // A set naming an unknown calendar is not the same as an empty set: the empty one reads
    // everything, this one nothing.
    const auto none = events({QStringLiteral("gone")});

    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(idsOf(all), (QStringList{QStringLiteral("holiday"), QStringLiteral("tie-1"),
                                       QStringLiteral("tie-2"), QStringLiteral("late")}));
    EXPECT_EQ(idsOf(work), (QStringList{QStringLiteral("tie-1"), QStringLiteral("tie-2"),
                                        QStringLiteral("late")}));
    // A selection that names no calendar reads nothing, and does not ask the store.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->events.isEmpty());
    EXPECT_EQ(store->queryCount(), queriesBefore);
}

TEST_F(SystemSourceTest, ReadsRunOnTheSourcesOwnThreadAndAnswerOnTheCallers) {
    store->setEvents({storeEvent(QStringLiteral("a"), Date(10), QStringLiteral("work"))});
    std::optional<std::thread::id> answeredOn;

    // This calls the source directly, not through events(), because awaitResult would run the
    // posted work and hide when and where the answer arrives.
    source.events(Date(0), Date(100), {},
                  [&](EventsResult) { answeredOn = std::this_thread::get_id(); });
    EXPECT_FALSE(answeredOn); // never from inside the call

    // The callback runs inside runPosted(), on this thread, so the optional it fills needs no
    // lock.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return answeredOn.has_value();
    }));
    EXPECT_EQ(*answeredOn, std::this_thread::get_id());
    // The store notes the thread that queried it; it has to differ from the caller's, or a slow
    // read would block the caller.
    EXPECT_NE(store->lastQueryThread(), std::this_thread::get_id());
}

TEST_F(SystemSourceTest, WithoutFullAccessNothingIsReadOrWritten) {
    // Write-only access is refused like the others, even for creating an event: the source works
    // with full access or not at all.
    for (const auto authorization :
         {EventStoreAuthorization::writeOnly, EventStoreAuthorization::denied,
          EventStoreAuthorization::notDetermined}) {
        SCOPED_TRACE(static_cast<int>(authorization));
        store->setAuthorization(authorization);
        EXPECT_EQ(events().error(), CalendarProviderError::notAuthorized());
        EXPECT_EQ(create(std::nullopt).error(), CalendarWriteError::notAuthorized());
        // No event "x" exists, yet the error is about access, so access is checked before the
        // event is looked up.
        EXPECT_EQ(reschedule(QStringLiteral("x"), 60).error(), CalendarWriteError::notAuthorized());
        // The count is never reset, so zero in each round means that none of the calls so far has
        // queried the store.
        EXPECT_EQ(store->queryCount(), 0);
    }
    // The loop ended on notDetermined, so write-only is set again. It is reported as a status of
    // its own, though reads and writes are refused under it.
    store->setAuthorization(EventStoreAuthorization::writeOnly);
    EXPECT_EQ(awaitResult<CalendarAuthorization>(
                  scheduler, [&](auto done) { source.authorizationStatus(done); }),
              CalendarAuthorization::writeOnly);
}

TEST_F(SystemSourceTest, PartlyReadStoreStillGivesItsEventsAndOneLineOfProblems) {
    store->setEvents({storeEvent(QStringLiteral("a"), Date(10), QStringLiteral("work"))});
    // Three problems become one line: the first in full, then the number of those left, 3 - 1 = 2.
    store->setProblems({QStringLiteral("bozuk.ics: okunamadı"), QStringLiteral("b.ics: x"),
                        QStringLiteral("c.ics: y")});

    const auto result = events();

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->events.size(), 1);
    // The failure travels beside the events and not in place of them, so the result holds a value
    // and the problem has to be looked for here.
    ASSERT_TRUE(result->partialFailure);
    EXPECT_EQ(result->partialFailure->kind, CalendarProviderError::Kind::provider);
    EXPECT_EQ(result->partialFailure->message,
              QStringLiteral("bozuk.ics: okunamadı (ve 2 sorun daha)"));
}

TEST_F(SystemSourceTest, EventWithoutIdentifierGetsTheSameFallbackEveryTime) {
    auto unnamed = storeEvent(QString(), Date(10), QStringLiteral("work"));
    // The identifier is made absent, not just empty, which is what calls for the fallback.
    unnamed.identifier.reset();
    store->setEvents({unnamed});

    const auto first = events();
    const auto second = events();

    ASSERT_EQ(first->events.size(), 1);
    EXPECT_TRUE(first->events[0].id.startsWith(QStringLiteral("orvel-")));
    // Two separate reads must agree, so the fallback cannot be random or counted up per read. A
    // changing id would make the same event look new after each refresh.
    EXPECT_EQ(first->events[0].id, second->events[0].id);
}

TEST_F(SystemSourceTest, ChangeStreamsAreIndependent) {
    int first = 0;
    int second = 0;
    // The returned stream keeps the subscription alive, so it has to be held in a variable
    // although it is not used again.
    auto firstStream = source.changes([&] { ++first; });
    // Held in an optional so that this subscription can be ended halfway through by reset().
    std::optional<ChangeStream> secondStream = source.changes([&] { ++second; });

    store->simulateExternalChange();
    // Posted work is run before the second stream is ended, so both have counted the first change.
    // The second change then reaches the first stream alone, giving 2 and 1.
    scheduler.runPosted();
    secondStream.reset();
    store->simulateExternalChange();
    scheduler.runPosted();

    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(SystemSourceTest, CreatingPicksTheCalendarAndChecksIt) {
    const auto inDefault = create(std::nullopt);
    const auto inMissing = create(QStringLiteral("gone"));
    const auto inReadOnly = create(QStringLiteral("subscribed"));

    ASSERT_TRUE(inDefault.has_value());
    const auto created = store->event(*inDefault);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->calendarIdentifier, QStringLiteral("work"));
    EXPECT_EQ(created->title, QStringLiteral("Odak"));
    EXPECT_FALSE(created->notes);
    EXPECT_FALSE(created->url);
    // An unknown calendar is reported with the same error as an unknown event; there is no
    // separate one for calendars.
    EXPECT_EQ(inMissing.error(), CalendarWriteError::eventNotFound());
    EXPECT_EQ(inReadOnly.error(), CalendarWriteError::calendarIsReadOnly());
    // Of the three attempts just the one in the default calendar was saved; the refused ones leave
    // nothing behind.
    EXPECT_EQ(store->allEvents().size(), 1);

    // With no calendar named and no default to fall back on, the answer is the same as for an
    // unknown calendar.
    store->setDefaultCalendar(std::nullopt);
    EXPECT_EQ(create(std::nullopt).error(), CalendarWriteError::eventNotFound());
}

TEST_F(SystemSourceTest, CreatingReportsTheStoresRefusalAndAMissingIdentifier) {
    // The failure applies to one write, so the next create is saved. The store's own text is
    // passed on unchanged.
    store->failNextWrite(QStringLiteral("disk dolu"));
    EXPECT_EQ(create(QStringLiteral("work")).error(),
              CalendarWriteError::provider(QStringLiteral("disk dolu")));

    // Here the store saves the event but gives no identifier, and the caller gets an error because
    // there is no id to return.
    store->omitNextIdentifier();
    EXPECT_EQ(create(QStringLiteral("work")).error(),
              CalendarWriteError::provider(QStringLiteral("Etkinlik kimliği alınamadı")));
    // The single event is from the second call; the first was refused before anything was stored.
    // An error from create does not therefore prove that nothing was saved.
    EXPECT_EQ(store->allEvents().size(), 1); // saved all the same
}

TEST_F(SystemSourceTest, ReschedulingMovesStartAndEndTogether) {
    // The same event is placed in the writable and in the read-only calendar, so the calendar
    // alone decides the different outcomes below.
    store->setEvents({storeEvent(QStringLiteral("a"), Date(10'000), QStringLiteral("work")),
                      storeEvent(QStringLiteral("h"), Date(10'000), QStringLiteral("subscribed"))});

    ASSERT_TRUE(reschedule(QStringLiteral("a"), -900).has_value());
    // A shift of zero is accepted as a success and leaves the times as the first move set them.
    ASSERT_TRUE(reschedule(QStringLiteral("a"), 0).has_value());

    const auto moved = store->event(QStringLiteral("a"));
    // The event ran from 10,000 to 11,800; moved by -900 it runs from 9,100 to 10,900, with its
    // length of 1,800 kept.
    EXPECT_EQ(moved->start, Date(9'100));
    EXPECT_EQ(moved->end, Date(10'900));
    EXPECT_EQ(reschedule(QStringLiteral("gone"), 60).error(), CalendarWriteError::eventNotFound());
    EXPECT_EQ(reschedule(QStringLiteral("h"), 60).error(),
              CalendarWriteError::calendarIsReadOnly());
    store->failNextWrite(QStringLiteral("kilitli"));
    EXPECT_EQ(reschedule(QStringLiteral("a"), 60).error(),
              CalendarWriteError::provider(QStringLiteral("kilitli")));
}

// A reply cannot reach the organizer through the system calendar, so none is recorded either.
TEST_F(SystemSourceTest, RespondingIsRefusedWhateverTheAnswerAndChangesNothing) {
    // The invitation is pending and addressed to the user, the case where recording a reply would
    // be most expected.
    auto invited = storeEvent(QStringLiteral("invite"), Date(10'000), QStringLiteral("work"));
    invited.participants = {participant(QStringLiteral("mailto:me@example.com"), std::nullopt,
                                        EventStoreParticipantStatus::pending,
                                        EventStoreParticipantType::person, true)};
    store->setEvents({invited});
    int changes = 0;
    // Observes the store itself, after the event was put in, so the setup is not counted. The
    // handle is kept because the observation lasts as long as it does.
    const auto observation = store->observeChanges([&] { ++changes; });
    const auto refusal = CalendarWriteError::provider(QStringLiteral(
        "Sistem takvimi üzerinden katılım yanıtı gönderilemiyor. Google veya Outlook "
        "hesabını Orvel'a doğrudan bağlayarak yanıt verebilirsin."));

    for (const auto status :
         {ParticipantStatus::accepted, ParticipantStatus::declined, ParticipantStatus::tentative,
          ParticipantStatus::pending, ParticipantStatus::unknown}) {
        SCOPED_TRACE(static_cast<int>(status));
        EXPECT_EQ(respond(QStringLiteral("invite"), status).error(), refusal);
        // An event that does not exist gets the same refusal and not eventNotFound, so the answer
        // does not depend on any lookup.
        EXPECT_EQ(respond(QStringLiteral("gone"), status).error(), refusal);
    }
    // Even without access the refusal stays the same, so it comes ahead of the access check that
    // the other writes make.
    store->setAuthorization(EventStoreAuthorization::denied);
    EXPECT_EQ(respond(QStringLiteral("invite"), ParticipantStatus::accepted).error(), refusal);

    // Whole events are compared, so a changed status of the participant would show as well as a
    // lost or added event.
    EXPECT_EQ(store->allEvents(), QList<EventStoreEvent>{invited});
    EXPECT_EQ(changes, 0);
}

TEST_F(SystemSourceTest, WritableCalendarsLeaveOutReadOnlyOnes) {
    // The read-only calendar's title would sort first, so leaving it out shows at the head of the
    // list as well as in the count. The two others are stored in the wrong order.
    store->setCalendars({storeCalendar(QStringLiteral("c10"), QStringLiteral("Proje 10")),
                         storeCalendar(QStringLiteral("ro"), QStringLiteral("Abonelik"), false),
                         storeCalendar(QStringLiteral("c2"), QStringLiteral("Proje 2"))});

    const auto calendars = awaitResult<QList<CalendarInfo>>(
        scheduler, [&](auto done) { source.writableCalendars(done); });

    ASSERT_EQ(calendars.size(), 2);
    // The list is sorted like the full one, by the value of the number, so "Proje 2" comes before
    // "Proje 10".
    EXPECT_EQ(calendars[0].id, QStringLiteral("c2"));
    EXPECT_EQ(calendars[1].id, QStringLiteral("c10"));
}
