/*
 * Runs the freedesktop notification centre against a notification service on a private D-Bus bus
 * and checks both directions of the traffic. Requests go in through the centre and come due when
 * the manual scheduler is advanced. The service's recorded calls then show what was posted or
 * closed. In return the tests make the service emit action and close signals, and the recording
 * delegate collects the responses that result. Time is manual but the bus is real, so a test
 * advances the scheduler first and then waits for the bus. To show that something did not happen,
 * tests often send a later marker and check that nothing else arrived before it.
 */
#include "OrvelBase/ManualScheduler.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "PlatformTests/DBus/BusClient.h"
#include "RecordingDelegate.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QString meetingCategory = QStringLiteral("orvel.category.meeting");

// With the default argument a user's dismissal of the notification is reported to the delegate.
// Passing false keeps the same identifier and actions and changes only that, so a test can swap
// this category for the other without touching its requests.
NotificationCategory category(bool reportsDismissal = true) {
    return NotificationCategory{
        meetingCategory,
        {NotificationAction{QStringLiteral("orvel.action.join"), QStringLiteral("Katıl"), true},
         NotificationAction{QStringLiteral("orvel.action.snooze5"), QStringLiteral("5 dk ertele"),
                            false},
         NotificationAction{QStringLiteral("orvel.action.dismiss"), QStringLiteral("Kapat"),
                            false}},
        reportsDismissal};
}

// The delay counts from the moment the request is added, while the expiration date is absolute.
// Added at Date 1000 with delay 1 and expiration now() + 61, a request is due at 1001 and expires
// at 1061, which leaves it 60 seconds on screen.
NotificationRequest meetingRequest(const QString& identifier, TimeInterval delay,
                                   QString body = QStringLiteral("5 dakika sonra"),
                                   std::optional<Date> expirationDate = std::nullopt) {
    return NotificationRequest{
        identifier,
        NotificationContent{QStringLiteral("Haftalık toplantı"), std::move(body), true,
                            meetingCategory, QStringLiteral("E1"),
                            NotificationInterruptionLevel::timeSensitive, 1.0, expirationDate},
        delay};
}

QList<uint> idsOf(const QJsonArray& array) {
    QList<uint> ids;
    for (const QJsonValue& value : array) {
        // Ids are unsigned 32-bit on D-Bus but plain numbers in JSON, so they are read as 64-bit
        // integers and narrowed. An element that is not an integer becomes 0.
        ids.append(static_cast<uint>(value.toInteger()));
    }
    return ids;
}

// A notification service on a bus of the test's own, and our centre talking to it.
class FreedesktopNotificationCenterTest : public ::testing::Test {
protected:
    testsupport::PrivateBus bus;
    // Points at the service in use and is set again by each startService(), so tests that kill and
    // restart the service must go through this pointer.
    testsupport::TestServices* service = nullptr;
    ManualScheduler scheduler;
    std::unique_ptr<FreedesktopUserNotificationCenter> center;
    testsupport::RecordingDelegate delegate;

    // The service is up before the centre is built. A failed ASSERT inside startService() returns
    // only from that function, so makeCenter() still runs, but gtest skips the test body after any
    // fatal failure in SetUp.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        startService();
        center = makeCenter();
    }

    // Wall-clock time is tied to the scheduler, so advancing it moves due times and expiration
    // dates together. After advance(5) on a new fixture this returns Date(1005).
    Date now() const { return Date(1000 + scheduler.monotonicNow()); }

    // Every centre made here shares the fixture's bus connection, scheduler and delegate, so
    // responses from successive centres end up in one list. The clock lambda holds `this`, so a
    // centre must not outlive the fixture.
    std::unique_ptr<FreedesktopUserNotificationCenter> makeCenter(QString recordPath = {}) {
        auto made = std::make_unique<FreedesktopUserNotificationCenter>(
            bus.connection(), scheduler, [this] { return now(); }, std::move(recordPath));
        made->setDelegate(&delegate);
        made->setNotificationCategories({category()});
        return made;
    }

    void startService() {
        service = &bus.startServices({QStringLiteral("notifications")});
        ASSERT_TRUE(service->isReady());
    }

    // The ids of the CloseNotification calls the service has had, once there are `count`.
    QList<uint> waitForCloseCalls(qsizetype count) {
        // The service hands over its close calls as JSON text, parsed again on each poll. The list
        // is cumulative and in call order, so callers compare it with every id closed so far.
        // After a timeout it holds whatever was last read, and the comparison in the caller fails.
        QList<uint> ids;
        testsupport::waitUntil([&] {
            ids = idsOf(QJsonDocument::fromJson(service
                                                    ->controlValue(QStringLiteral("notifications"),
                                                                   QStringLiteral("CloseCalls"))
                                                    .toString()
                                                    .toUtf8())
                            .array());
            return ids.size() >= count;
        });
        return ids;
    }

    QStringList delivered() {
        QStringList identifiers;
        // The callback fills a local list that is returned straight away, so this relies on
        // deliveredNotifications() calling back before it returns.
        center->deliveredNotifications([&](const QList<DeliveredNotification>& notifications) {
            for (const DeliveredNotification& notification : notifications) {
                identifiers << notification.request.identifier;
            }
        });
        return identifiers;
    }

    void add(const NotificationRequest& request) { addTo(*center, request); }
    static void addTo(FreedesktopUserNotificationCenter& target,
                      const NotificationRequest& request) {
        target.add(request, [](std::expected<void, UserNotificationError> outcome) {
            EXPECT_TRUE(outcome.has_value());
        });
    }

    QJsonArray waitForCalls(qsizetype count) {
        QJsonArray calls;
        // The count is a lower limit: a call too many also ends the wait, and after a timeout the
        // array may be shorter. Callers therefore check the exact size before they index into it.
        testsupport::waitUntil([&] {
            calls = service->notifyCalls();
            return calls.size() >= count;
        });
        return calls;
    }

    // Posts a notification and returns the server's id for it.
    uint show(const QString& identifier) {
        // Counting the earlier calls first lets this work in the middle of a test. With two calls
        // already made, it waits for the third and takes the id from that last entry. It also
        // moves the clock on by one second, which counts towards any other pending delay or
        // expiry.
        const qsizetype before = service->notifyCalls().size();
        add(meetingRequest(identifier, 1));
        scheduler.advance(1);
        const QJsonArray calls = waitForCalls(before + 1);
        // ASSERT macros cannot be used in a function that returns a value, so a missing call is
        // recorded with EXPECT and 0 is returned. The notification protocol never gives out 0 as
        // an id.
        EXPECT_EQ(calls.size(), before + 1);
        return calls.isEmpty()
                   ? 0
                   : static_cast<uint>(calls.last().toObject()[QStringLiteral("id")].toInteger());
    }

    void serverControl(const QString& method, const QVariantList& arguments) {
        // Ids and close reasons are passed as unsigned values such as 2u, because the protocol's
        // signals carry them as unsigned 32-bit integers.
        service->control(QStringLiteral("notifications"), method, arguments);
    }

    bool waitForResponses(std::size_t count) {
        // Returns as soon as there are enough responses, so tests that rule out extra ones also
        // compare the exact size afterwards.
        return testsupport::waitUntil([&] { return delegate.responses.size() >= count; });
    }
};

} // namespace

TEST_F(FreedesktopNotificationCenterTest, ADueRequestReachesTheServiceWithActionsAndHints) {
    add(meetingRequest(QStringLiteral("orvel.alert.notice.E1"), 120, QStringLiteral("Q&A <3")));
    // One second short of the 120-second delay the delegate has not been asked yet. The next
    // second makes the request due, which both asks the delegate and posts the notification.
    scheduler.advance(119);
    EXPECT_TRUE(delegate.presentations.empty());

    scheduler.advance(1);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject call = calls.at(0).toObject();
    EXPECT_EQ(call[QStringLiteral("appName")].toString(), QStringLiteral("Orvel"));
    EXPECT_EQ(call[QStringLiteral("appIcon")].toString(), QStringLiteral("com.qelvoran.Orvel"))
        << "the icon installed into the hicolor theme";
    EXPECT_EQ(call[QStringLiteral("summary")].toString(), QStringLiteral("Haftalık toplantı"));
    EXPECT_EQ(call[QStringLiteral("body")].toString(), QStringLiteral("Q&amp;A &lt;3"))
        << "the server reads markup, so the text is escaped";
    // The protocol wants a flat list in which action keys and labels alternate. The click action
    // "default" comes first, followed by the category's three actions in the order they were
    // registered.
    EXPECT_EQ(call[QStringLiteral("actions")].toArray().toVariantList(),
              (QVariantList{QStringLiteral("default"), QStringLiteral("Aç"),
                            QStringLiteral("orvel.action.join"), QStringLiteral("Katıl"),
                            QStringLiteral("orvel.action.snooze5"), QStringLiteral("5 dk ertele"),
                            QStringLiteral("orvel.action.dismiss"), QStringLiteral("Kapat")}));
    const QJsonObject hints = call[QStringLiteral("hints")].toObject();
    EXPECT_EQ(hints[QStringLiteral("urgency")].toInt(), 1)
        << "time-sensitive is normal urgency, which servers let expire";
    EXPECT_EQ(hints[QStringLiteral("sound-name")].toString(),
              QStringLiteral("message-new-instant"));
    // The sound hints exclude each other: a notification that may sound names its sound, and a
    // silent one carries suppress-sound instead.
    EXPECT_FALSE(hints.contains(QStringLiteral("suppress-sound")));
    EXPECT_EQ(hints[QStringLiteral("desktop-entry")].toString(),
              QStringLiteral("com.qelvoran.Orvel"));
    // The request has no expiration date, and -1 leaves the time on screen to the server.
    EXPECT_EQ(call[QStringLiteral("expireTimeout")].toInt(), -1);
}

// Critical urgency stays on screen on most servers until closed, so only the level that asks to
// break through do-not-disturb gets it; an expiration date becomes the server's expiry.
TEST_F(FreedesktopNotificationCenterTest, UrgencyFollowsTheLevelAndTheExpiryTheExpirationDate) {
    const struct {
        NotificationInterruptionLevel level;
        std::optional<TimeInterval> expiresAfterDue;
        int urgency;
        int expireTimeout;
    } cases[] = {
        {NotificationInterruptionLevel::passive, std::nullopt, 0, -1},
        {NotificationInterruptionLevel::active, std::nullopt, 1, -1},
        {NotificationInterruptionLevel::timeSensitive, 300, 1, 300'000},
        {NotificationInterruptionLevel::timeSensitive, 0.25, 1, 250},
        {NotificationInterruptionLevel::critical, std::nullopt, 2, -1},
    };
    qsizetype count = 0;
    for (const auto& testCase : cases) {
        NotificationRequest request = meetingRequest(QStringLiteral("a"), 1);
        request.content.interruptionLevel = testCase.level;
        if (testCase.expiresAfterDue) {
            // The date is set relative to the due time, one second from now. In the third case
            // now() is 1002, so the request is due at 1003 and expires at 1303, and the server
            // must be told 300 seconds, or 300,000 ms. The 0.25 case checks that fractions of a
            // second survive as 250 ms.
            request.content.expirationDate = now() + 1 + *testCase.expiresAfterDue;
        }
        add(request);
        scheduler.advance(1);
        // Every case reuses the identifier "a", yet each must produce a Notify call of its own, so
        // the expected total grows by one per round.
        const QJsonArray calls = waitForCalls(++count);
        ASSERT_EQ(calls.size(), count);
        const QJsonObject call = calls.last().toObject();
        EXPECT_EQ(call[QStringLiteral("hints")].toObject()[QStringLiteral("urgency")].toInt(),
                  testCase.urgency)
            << static_cast<int>(testCase.level);
        EXPECT_EQ(call[QStringLiteral("expireTimeout")].toInt(), testCase.expireTimeout)
            << static_cast<int>(testCase.level);
    }
}

TEST_F(FreedesktopNotificationCenterTest, AShownNotificationIsClosedWhenItExpiresOrIsRemoved) {
    add(meetingRequest(QStringLiteral("expiring"), 1, QStringLiteral("yakında"), now() + 61));
    scheduler.advance(1);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const uint expiring =
        static_cast<uint>(calls.at(0).toObject()[QStringLiteral("id")].toInteger());
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("expiring")});
    // The notification came due at 1001 and expires at 1061. This step stops at 1060.9, where no
    // close may have been sent, and the next 0.1 seconds reach the expiration date. A wait for 0
    // calls is satisfied by the first read and so reports the calls made up to now.
    scheduler.advance(59.9);
    EXPECT_TRUE(waitForCloseCalls(0).isEmpty());
    scheduler.advance(0.1);
    EXPECT_EQ(waitForCloseCalls(1), QList<uint>{expiring});
    EXPECT_TRUE(delivered().isEmpty());

    const uint removed = show(QStringLiteral("removed"));
    const uint kept = show(QStringLiteral("kept"));
    // No notification called "pending" exists here. Naming it must add no close call, so the list
    // below grows only by the id of "removed".
    center->removeDeliveredNotifications({QStringLiteral("removed"), QStringLiteral("pending")});
    EXPECT_EQ(waitForCloseCalls(2), (QList<uint>{expiring, removed}));
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("kept")});
    // Withdrawing answers nothing; the notification left still takes its answer.
    serverControl(QStringLiteral("InvokeAction"), {kept, QStringLiteral("default")});
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(delegate.responses.size(), 1u);
}

TEST_F(FreedesktopNotificationCenterTest, ARequestThatExpiredBeforeItWasDueIsNeverShown) {
    // The request is due at 1010 but expires at 1005, so it is already out of date when its turn
    // comes.
    add(meetingRequest(QStringLiteral("late"), 10, QStringLiteral("geç"), now() + 5));
    scheduler.advance(10);
    EXPECT_TRUE(delegate.presentations.empty()) << "nobody is asked about it";
    // The marker is due later, so once its Notify call has arrived, a call for "late" would have
    // been counted as well. A total of one means it was never posted.
    show(QStringLiteral("marker"));
    EXPECT_EQ(waitForCalls(1).size(), 1);
}

// A server may send the signal about a notification before its answer to the Notify call that
// created it; the signal must not be lost for an id not known yet.
TEST_F(FreedesktopNotificationCenterTest, ASignalThatOvertakesTheNotifyReplyIsStillHandled) {
    // The control makes the service send the signal just before it answers the next Notify call.
    // For closes the argument is the protocol's reason: 2 is a dismissal by the user and must be
    // reported, 1 is an expiry and must not.
    const struct {
        const char* control;
        QVariant argument;
        const char* expectedResponse; // none: nothing reported
    } cases[] = {
        {"InvokeActionBeforeNextReply", QStringLiteral("orvel.action.snooze5"),
         "orvel.action.snooze5"},
        {"CloseBeforeNextReply", 2u, "dismiss"},
        {"CloseBeforeNextReply", 1u, nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.control);
        delegate.responses.clear();
        serverControl(QString::fromLatin1(testCase.control), {testCase.argument});
        const uint id = show(QStringLiteral("early"));
        // A later answer is ignored: the early signal already ended the notification.
        serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("orvel.action.join")});
        const uint marker = show(QStringLiteral("marker"));
        serverControl(QStringLiteral("InvokeAction"), {marker, QStringLiteral("default")});
        // The marker's click is one response in every case, and the early signal adds another if
        // it is to be reported. Because the marker is answered last, a response wrongly given to
        // the later "join" would already be in the list and make the exact count fail.
        const std::size_t expected = testCase.expectedResponse != nullptr ? 2 : 1;
        ASSERT_TRUE(waitForResponses(expected));
        ASSERT_EQ(delegate.responses.size(), expected);
        if (testCase.expectedResponse != nullptr) {
            EXPECT_EQ(delegate.responses.at(0).notification.request.identifier,
                      QStringLiteral("early"));
            EXPECT_EQ(delegate.responses.at(0).actionIdentifier,
                      QString::fromLatin1(testCase.expectedResponse));
        }
        EXPECT_EQ(delegate.responses.back().notification.request.identifier,
                  QStringLiteral("marker"));
        EXPECT_TRUE(delivered().isEmpty());
    }
}

TEST_F(FreedesktopNotificationCenterTest, NotificationsDueWithoutAServiceAreShownWhenOneAppears) {
    service->kill();
    // Waits until nobody owns the service's name on the bus, so that the deliveries below find no
    // service to take them.
    ASSERT_TRUE(bus.waitForName(QString::fromLatin1(FreedesktopUserNotificationCenter::serviceName),
                                false));
    add(meetingRequest(QStringLiteral("waiting"), 5));
    // Due at 1005 and expiring at 1008. The advance by 5 makes it fail to be delivered, and the
    // advance by 3 further down lands exactly on its expiration date.
    add(meetingRequest(QStringLiteral("expires"), 5, QStringLiteral("kısa"), now() + 8));
    add(meetingRequest(QStringLiteral("withdrawn"), 5));
    scheduler.advance(5);
    // Each delivery fails on its own answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered().size() == 3; }));
    EXPECT_TRUE(center->hasLostService()) << "a failed delivery means the service is gone";
    // The failed deliveries' answers come back in no fixed order.
    QStringList failed = delivered();
    failed.sort();
    EXPECT_EQ(failed, (QStringList{QStringLiteral("expires"), QStringLiteral("waiting"),
                                   QStringLiteral("withdrawn")}));
    // Withdrawing must also work for a notification that no service ever showed, so that it does
    // not turn up when one appears.
    center->removeDeliveredNotifications({QStringLiteral("withdrawn")});
    scheduler.advance(3); // "expires" has expired while nobody could show it

    startService();
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).toObject()[QStringLiteral("body")].toString(),
              QStringLiteral("5 dakika sonra"));
    EXPECT_FALSE(center->hasLostService());
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered().size() == 1; }));
    const uint id = static_cast<uint>(calls.at(0).toObject()[QStringLiteral("id")].toInteger());
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("orvel.action.join")});
    ASSERT_TRUE(waitForResponses(1));
    // "withdrawn" had the same body text as "waiting", so the text checked above cannot tell them
    // apart. The identifier in the response can.
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier, QStringLiteral("waiting"));
}

TEST_F(FreedesktopNotificationCenterTest, TheNextRunClosesWhatARunThatEndedLeftOnScreen) {
    QTemporaryDir folder;
    // Nothing here creates the state/Orvel folders below the temporary one, so the centre has to
    // create them before it can write its record.
    const QString record = folder.filePath(QStringLiteral("state/Orvel/notifications.json"));
    center = makeCenter(record);
    const uint left = show(QStringLiteral("left"));
    const uint closed = show(QStringLiteral("closed"));
    serverControl(QStringLiteral("Close"), {closed, 1u});
    // Two notifications were shown and the service closed one, so the record must come down to a
    // single entry. The wait makes sure this state is on disk before the centre goes away, as the
    // next one knows only what the file says.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll())
                                                         .object()[QStringLiteral("notifications")]
                                                         .toArray()
                                                         .size() == 1;
    }));
    center.reset(); // as a crash would leave it: nothing withdrawn

    center = makeCenter(record);
    // Only the id still in the record is closed. "closed" had left the screen during the first run
    // and must not be closed again.
    EXPECT_EQ(waitForCloseCalls(1), QList<uint>{left});
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll())
                                                     .object()[QStringLiteral("notifications")]
                                                     .toArray()
                                                     .isEmpty();
    })) << "once closed, the record forgets it";

    // Ids recorded on another bus (another login) name other notifications: left alone.
    center = makeCenter();
    const uint other = show(QStringLiteral("other"));
    // The record is written by hand with an id that is really on screen and the service's real bus
    // name. Only the "bus" value differs, so that alone must keep the new centre from closing the
    // notification.
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("bus"), QStringLiteral("elsewhere")},
                                         {QStringLiteral("notifications"),
                                          QJsonArray{QJsonObject{
                                              {QStringLiteral("id"), static_cast<qint64>(other)},
                                              {QStringLiteral("server"), service->uniqueName()}}}}})
                   .toJson());
    // Closing flushes the buffered text, which must be in the file before the next centre reads
    // it.
    file.close();
    center = makeCenter(record);
    // The record is read before anything is posted, so the marker comes after any close.
    show(QStringLiteral("marker"));
    // Close calls add up over the whole test, so the one from the second run is still listed. A
    // second entry would mean that "other" had been closed.
    EXPECT_EQ(waitForCloseCalls(1), QList<uint>{left});
}

TEST_F(FreedesktopNotificationCenterTest, ARunWithNothingToChangeLeavesTheRecordAsItIs) {
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("state/Orvel/notifications.json"));
    // The first run has no record yet: it writes one, naming its bus and nothing shown.
    center = makeCenter(record);
    // The file must exist before the centre is destroyed, or there would be no record to date
    // back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(record); }));
    center.reset();
    // Dated in the past, so that a record written again shows.
    const QDateTime past(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    // Builds a new QFileInfo on each call, because one that is kept may return a cached time and
    // miss a later write.
    const auto modified = [&] { return QFileInfo(record).fileTime(QFile::FileModificationTime); };
    {
        QFile file(record);
        // ReadWrite keeps the contents, whereas WriteOnly would empty the file and leave the next
        // run a different record to read. The block closes the file before that run starts.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFile::FileModificationTime));
    }

    // The next run reads the same record. The bus answers its id before a later call's reply,
    // and the answer is handled once the events posted meanwhile are.
    center = makeCenter(record);
    const QDBusMessage answered = bus.connection().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    ASSERT_EQ(answered.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(modified(), past) << "a record that would not change is not written again";

    // What is shown still reaches the record.
    show(QStringLiteral("shown"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return modified() != past; }));
}

TEST(FreedesktopNotificationRecord, LivesInTheUsersStateFolder) {
    testsupport::EnvironmentGuard home("HOME", QByteArray("/home/ayse"));
    // XDG_STATE_HOME counts only if it holds an absolute path. Unset, empty or relative, it gives
    // way to .local/state below HOME, so "relative/state" leads to the same path as no value at
    // all.
    const struct {
        std::optional<QByteArray> stateHome;
        const char* expected;
    } cases[] = {
        {QByteArray("/var/state"), "/var/state/Orvel/notifications.json"},
        {std::nullopt, "/home/ayse/.local/state/Orvel/notifications.json"},
        {QByteArray(""), "/home/ayse/.local/state/Orvel/notifications.json"},
        {QByteArray("relative/state"), "/home/ayse/.local/state/Orvel/notifications.json"},
    };
    for (const auto& testCase : cases) {
        // Set anew inside the loop, so each case runs with its own value.
        testsupport::EnvironmentGuard state("XDG_STATE_HOME", testCase.stateHome);
        EXPECT_EQ(FreedesktopUserNotificationCenter::defaultRecordPath(),
                  QString::fromLatin1(testCase.expected))
            << testCase.stateHome.value_or("(unset)").constData();
    }
}

TEST_F(FreedesktopNotificationCenterTest, ARemovedRequestNeverReachesTheService) {
    add(meetingRequest(QStringLiteral("removed"), 10));
    add(meetingRequest(QStringLiteral("kept"), 20));
    center->removePendingRequests({QStringLiteral("removed")});
    // Goes past both due times, 10 and 20, so the removed request would have shown up if it were
    // still scheduled. The single recorded presentation also proves that the delegate was not
    // asked about it.
    scheduler.advance(30);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(delegate.presentations.size(), 1u);
    EXPECT_EQ(delegate.presentations.at(0).request.identifier, QStringLiteral("kept"));
}

TEST_F(FreedesktopNotificationCenterTest, PresentationOptionsDecideWhetherAndHowItIsShown) {
    // With the third flag off the notification is still shown, but silently. Further down that
    // flag is the only one on, and it is not enough to show anything.
    delegate.options = NotificationPresentationOptions{true, true, false, false};
    add(meetingRequest(QStringLiteral("quiet"), 1));
    scheduler.advance(1);
    const QJsonArray calls = waitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject hints = calls.at(0).toObject()[QStringLiteral("hints")].toObject();
    EXPECT_TRUE(hints[QStringLiteral("suppress-sound")].toBool());
    EXPECT_FALSE(hints.contains(QStringLiteral("sound-name")));
    EXPECT_EQ(hints[QStringLiteral("desktop-entry")].toString(),
              QStringLiteral("com.qelvoran.Orvel"))
        << "every notification names its application";

    delegate.options = NotificationPresentationOptions{false, false, true, false};
    add(meetingRequest(QStringLiteral("hidden"), 1));
    scheduler.advance(1);
    // Added while the hiding options are still set and shown all the same, because the delegate's
    // options are read when a request comes due, not when it is added. The options may change only
    // after "hidden" has had its turn in the advance above.
    add(meetingRequest(QStringLiteral("marker"), 1));
    delegate.options = NotificationPresentationOptions{true, true, true, false};
    scheduler.advance(1);
    const QJsonArray after = waitForCalls(2);
    ASSERT_EQ(after.size(), 2) << "nothing posted for a notification the delegate hides";
}

TEST_F(FreedesktopNotificationCenterTest, AnActionComesBackAsAResponseAndIsNotAlsoADismissal) {
    const uint id = show(QStringLiteral("orvel.alert.notice.E1"));
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("orvel.action.snooze5")});
    // Servers close a notification after an action; that close is no dismissal.
    serverControl(QStringLiteral("Close"), {id, 2u});
    // The marker is closed with the same reason but was never answered, so its close does count as
    // a dismissal. It comes last, so a false dismissal of the first notification would already be
    // among the responses.
    const uint marker = show(QStringLiteral("marker"));
    serverControl(QStringLiteral("Close"), {marker, 2u});

    ASSERT_TRUE(waitForResponses(2));
    ASSERT_EQ(delegate.responses.size(), 2u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier,
              QStringLiteral("orvel.alert.notice.E1"));
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier, QStringLiteral("orvel.action.snooze5"));
    EXPECT_EQ(delegate.responses.at(1).notification.request.identifier, QStringLiteral("marker"));
    EXPECT_EQ(delegate.responses.at(1).actionIdentifier,
              UserNotificationCenter::dismissActionIdentifier());
}

// An answered notice has done its work: it leaves the screen whatever the server does after an
// action (many keep it until it is closed), and a run that ends before the close is answered
// leaves it to the next run.
TEST_F(FreedesktopNotificationCenterTest, AnAnsweredNotificationLeavesTheScreen) {
    const QString answers[] = {QStringLiteral("orvel.action.join"),
                               QStringLiteral("orvel.action.snooze5"), QStringLiteral("default")};
    QList<uint> answered;
    for (const QString& answer : answers) {
        const uint id = show(QStringLiteral("orvel.alert.notice.") + answer);
        serverControl(QStringLiteral("InvokeAction"), {id, answer});
        answered.append(id);
        // The list holds the closes of all rounds, so after the second answer both ids are
        // expected in order. Here the service sends only the action signal, so each close must
        // come from the centre itself.
        EXPECT_EQ(waitForCloseCalls(answered.size()), answered) << answer.toStdString();
    }
    ASSERT_TRUE(waitForResponses(3));
    EXPECT_EQ(delegate.responses.size(), 3u) << "the close that follows is no dismissal";
    EXPECT_TRUE(delivered().isEmpty());
}

// Any client of the session bus can send the service's signals with our notification's id; only
// the service's own may answer or dismiss it in the user's name.
TEST_F(FreedesktopNotificationCenterTest, SignalsFromAnyoneButTheServiceAreIgnored) {
    const QString path = QString::fromLatin1(FreedesktopUserNotificationCenter::objectPath);
    const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // Each entry holds the signal's name and its second argument, which is the action key for
    // ActionInvoked and the reason for NotificationClosed. The notification's real id goes first,
    // so the sender is all that sets these signals apart from the service's own.
    const struct {
        const char* what;
        QString member;
        QVariant second;
    } forgeries[] = {
        {"an action", QStringLiteral("ActionInvoked"), QStringLiteral("orvel.action.join")},
        {"a click", QStringLiteral("ActionInvoked"), QStringLiteral("default")},
        {"the user's dismissal", QStringLiteral("NotificationClosed"), 2u},
    };
    const uint id = show(QStringLiteral("orvel.alert.notice.E1"));
    testsupport::BusClient forger(bus);
    ASSERT_TRUE(forger.isConnected());
    for (const auto& forgery : forgeries) {
        ASSERT_TRUE(
            forger.send(path, interface, forgery.member, {id, forgery.second}, bus.connection()))
            << forgery.what;
        // Checked after each signal, so that a failure names the one that got through.
        EXPECT_TRUE(delegate.responses.empty()) << forgery.what;
    }

    // The notification is still ours to answer: the service's own action comes through.
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("orvel.action.snooze5")});
    ASSERT_TRUE(waitForResponses(1));
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier, QStringLiteral("orvel.action.snooze5"));
}

TEST_F(FreedesktopNotificationCenterTest, ClickingTheNotificationIsTheDefaultAction) {
    const uint id = show(QStringLiteral("orvel.alert.notice.E1"));
    serverControl(QStringLiteral("InvokeAction"), {id, QStringLiteral("default")});
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(delegate.responses.at(0).actionIdentifier,
              UserNotificationCenter::defaultActionIdentifier());
}

TEST_F(FreedesktopNotificationCenterTest, OnlyTheUsersDismissalIsReported) {
    const uint expired = show(QStringLiteral("expired"));
    const uint closedByCall = show(QStringLiteral("closed"));
    const uint dismissed = show(QStringLiteral("dismissed"));
    // The reasons are those of the protocol: 1 for expired, 2 for dismissed by the user, 3 for
    // closed by a CloseNotification call. Of the three notifications shown, only the one closed
    // with 2 may reach the delegate.
    serverControl(QStringLiteral("Close"), {expired, 1u});
    serverControl(QStringLiteral("Close"), {closedByCall, 3u});
    serverControl(QStringLiteral("Close"), {dismissed, 2u});
    serverControl(QStringLiteral("Close"), {4242u, 2u}); // not ours
    ASSERT_TRUE(waitForResponses(1));
    // The dismissal was the last of our signals, so the others have been handled by now.
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier,
              QStringLiteral("dismissed"));
}

TEST_F(FreedesktopNotificationCenterTest, ACategoryWithoutDismissalReportingStaysQuiet) {
    // Takes the place of the category that makeCenter() registered under the same identifier, so
    // the request from show() now refers to this one.
    center->setNotificationCategories({category(false)});
    const uint dismissed = show(QStringLiteral("dismissed"));
    serverControl(QStringLiteral("Close"), {dismissed, 2u});
    const uint marker = show(QStringLiteral("marker"));
    // An action is still reported in this category. Its response arrives after the dismissal was
    // handled, so a single response means the dismissal was dropped.
    serverControl(QStringLiteral("InvokeAction"), {marker, QStringLiteral("orvel.action.join")});
    ASSERT_TRUE(waitForResponses(1));
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses.at(0).notification.request.identifier, QStringLiteral("marker"));
}

TEST_F(FreedesktopNotificationCenterTest, PermissionAndStyleFollowTheServicesPresence) {
    std::optional<NotificationSettings> settings;
    center->notificationSettings([&](NotificationSettings answer) { settings = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings.has_value(); }));
    EXPECT_EQ(settings->authorizationStatus, NotificationAuthorizationStatus::authorized);
    EXPECT_EQ(settings->alertStyle, NotificationAlertStyle::banner);
    // The outer optional tells whether an answer has come at all, and the inner value is either
    // the decision or an error. That keeps "not answered yet", "refused" and "failed" apart.
    std::optional<std::expected<bool, UserNotificationError>> granted;
    center->requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return granted.has_value(); }));
    EXPECT_EQ(granted->value_or(false), true);

    service->kill();
    // Both must be emptied, or the wait below would be satisfied at once by the answers from
    // before the service was killed.
    settings.reset();
    granted.reset();
    center->notificationSettings([&](NotificationSettings answer) { settings = answer; });
    center->requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings && granted; }));
    EXPECT_EQ(settings->authorizationStatus, NotificationAuthorizationStatus::denied);
    EXPECT_EQ(settings->alertStyle, NotificationAlertStyle::none);
    ASSERT_TRUE(granted->has_value()) << "an absent service is a refusal, not an error";
    EXPECT_FALSE(granted->value());
}

TEST_F(FreedesktopNotificationCenterTest, AServiceThatVanishedBeforeTheDueTimeCostsNothingElse) {
    add(meetingRequest(QStringLiteral("lost"), 5));
    service->kill();
    scheduler.advance(5);
    // The delegate is asked at the due time even though no service is left to show the
    // notification.
    EXPECT_EQ(delegate.presentations.size(), 1u);
    add(meetingRequest(QStringLiteral("next"), 5));
    std::optional<qsizetype> pendingCount;
    center->pendingRequests([&](auto requests) { pendingCount = requests.size(); });
    // Only "next" is pending. "lost" left the pending requests when it came due although it could
    // not be shown, and its failure does not keep later requests from being accepted.
    EXPECT_EQ(pendingCount, 1);
}

TEST(FreedesktopNotificationCenterWithoutBus, RequestsAndPermissionFailWithALostConnection) {
    ManualScheduler scheduler;
    const QString name = QStringLiteral("orvel-test-nowhere");
    // Nothing listens at this address, so the centre starts with a connection that was never
    // established.
    FreedesktopUserNotificationCenter center(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/orvel-bus"), name),
        scheduler, [] { return Date(0); });
    std::optional<UserNotificationError> error;
    center.add(meetingRequest(QStringLiteral("a"), 10),
               [&](std::expected<void, UserNotificationError> outcome) {
                   if (!outcome) {
                       error = outcome.error();
                   }
               });
    // Checked without waiting or advancing the scheduler, so add() must refuse at once through its
    // callback rather than accept the request and fail after its 10 seconds.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, UserNotificationError::Code::serviceConnectionInterrupted);

    std::optional<std::expected<bool, UserNotificationError>> granted;
    center.requestAuthorization({}, [&](auto answer) { granted = answer; });
    ASSERT_TRUE(granted.has_value());
    // Without a bus the answer is an error. With a working bus and no service, it is a plain
    // refusal instead.
    ASSERT_FALSE(granted->has_value());
    EXPECT_EQ(granted->error().code, UserNotificationError::Code::serviceConnectionInterrupted);
    // Qt keeps connections in a table by name, and this releases the entry so the name can be used
    // again.
    QDBusConnection::disconnectFromBus(name);
}
