/*
 * Checks a focus filter made of three allow/deny choices, first directly and then through the
 * D-Bus service that exposes it. The direct tests cover its defaults, its display text and the
 * state it writes into user defaults. The bus tests give each service a private bus and an
 * in-process store, call it by message over a second connection, and read the store back to see
 * what a call changed. The last tests cover ownership of the service name: a refused copy, a
 * handover after release, and a registration with no bus behind it.
 */
#include "App/Intents/FocusFilterService.h"
#include "App/Intents/OrvelFocusFilter.h"

#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/FocusFilterState.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The filter is filled by position: takeover, notifications, notch. So {true, false, true}
// switches off notifications only.
struct RepresentationCase {
    OrvelFocusFilter filter;
    QString subtitle;
};

// Sends one method call to the service's fixed name and path. The interface can be overridden so
// the same helper reaches the standard properties interface. If no answer comes in time the
// returned message is not a ReplyMessage, so callers check its type before its arguments.
QDBusMessage
call(const QDBusConnection& bus, const QString& method, const QVariantList& arguments,
     const QString& interface = QString::fromLatin1(FocusFilterService::interfaceName)) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(FocusFilterService::serviceName),
        QString::fromLatin1(FocusFilterService::objectPath), interface, method);
    message.setArguments(arguments);
    // The service lives in this process: wait for the answer on the event loop, never blocking.
    QDBusPendingCall pending = bus.asyncCall(message, 5000);
    testsupport::waitUntil([&] { return pending.isFinished(); }, 5000);
    return pending.reply();
}

} // namespace

TEST(OrvelFocusFilterTest, StartsWithEverythingAllowedUnderItsTitles) {
    const OrvelFocusFilter filter;
    EXPECT_TRUE(filter.allowsTakeover && filter.allowsNotifications && filter.allowsNotch);
    EXPECT_EQ(OrvelFocusFilter::title(), QStringLiteral("Orvel davranışı"));
    EXPECT_EQ(OrvelFocusFilter::parameterTitles(),
              (QStringList{QStringLiteral("Tam ekran uyarı"), QStringLiteral("Bildirimler"),
                           QStringLiteral("Notch arayüzü")}));
}

TEST(OrvelFocusFilterTest, ShowsWhatIsSwitchedOffInAFixedOrder) {
    const RepresentationCase cases[] = {
        {{true, true, true}, QStringLiteral("her şey açık")},
        {{true, false, true}, QStringLiteral("bildirim kapalı")},
        {{false, true, false}, QStringLiteral("tam ekran uyarı kapalı, notch kapalı")},
        {{false, false, false},
         QStringLiteral("tam ekran uyarı kapalı, bildirim kapalı, notch kapalı")},
    };
    for (const auto& [filter, subtitle] : cases) {
        const auto representation = filter.displayRepresentation();
        EXPECT_EQ(representation.title, QStringLiteral("Orvel"));
        EXPECT_EQ(representation.subtitle, subtitle);
    }
}

TEST(OrvelFocusFilterTest, RunningItStoresTheThreeChoicesWhole) {
    InProcessUserDefaults defaults;

    OrvelFocusFilter{true, false, true}.perform(defaults);
    EXPECT_EQ(FocusFilterState::read(defaults), (FocusFilterState{true, false, true}));

    // Uses the same store as the run above, so the notifications choice stored as false has to be
    // overwritten, not merged.
    OrvelFocusFilter{}.perform(defaults);
    EXPECT_EQ(FocusFilterState::read(defaults), FocusFilterState::unrestricted());
    // Allowing everything is stored as an entry of its own; the key is not left empty.
    EXPECT_TRUE(defaults.object(QString(FocusFilterState::key)).has_value());
}

TEST(FocusFilterServiceBusTest, RunsTheFilterForCallersOnTheSessionBus) {
    testsupport::PrivateBus serviceBus;
    ASSERT_TRUE(serviceBus.isRunning());
    // Declared before the service, which writes into it, so it is destroyed after it.
    InProcessUserDefaults defaults;
    FocusFilterService service(defaults);
    ASSERT_TRUE(service.registerOn(serviceBus.connection()));
    // A caller of its own, as the desktop would be.
    const QDBusConnection caller =
        QDBusConnection::connectToBus(serviceBus.address(), QStringLiteral("focus-filter-caller"));
    ASSERT_TRUE(caller.isConnected());

    // The three booleans travel by position, in the same order as the filter's fields.
    const QDBusMessage performed = call(caller, QStringLiteral("Perform"), {false, true, false});
    EXPECT_EQ(performed.type(), QDBusMessage::ReplyMessage)
        << performed.errorMessage().toStdString();
    EXPECT_EQ(FocusFilterState::read(defaults), (FocusFilterState{false, true, false}));

    const QDBusMessage shown =
        call(caller, QStringLiteral("DisplayRepresentation"), {true, false, true});
    ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(shown.arguments(),
              (QVariantList{QStringLiteral("Orvel"), QStringLiteral("bildirim kapalı")}));

    const QDBusMessage title =
        call(caller, QStringLiteral("Get"),
             {QString::fromLatin1(FocusFilterService::interfaceName), QStringLiteral("Title")},
             QStringLiteral("org.freedesktop.DBus.Properties"));
    ASSERT_EQ(title.type(), QDBusMessage::ReplyMessage);
    // A property's value comes wrapped in a D-Bus variant, so it is unwrapped once more before the
    // text is read. With no argument, value(0) gives an invalid QVariant and the comparison fails
    // without an out-of-range access.
    EXPECT_EQ(title.arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("Orvel davranışı"));
    // Qt keeps named connections for the whole process, and connecting again under a name still in
    // use returns the existing connection. Each test therefore uses its own name and drops it at
    // the end.
    QDBusConnection::disconnectFromBus(QStringLiteral("focus-filter-caller"));
}

TEST(FocusFilterServiceBusTest, ASecondCopyCannotTakeTheNameAndKeepsNothing) {
    testsupport::PrivateBus serviceBus;
    ASSERT_TRUE(serviceBus.isRunning());
    InProcessUserDefaults defaults;
    FocusFilterService first(defaults);
    ASSERT_TRUE(first.registerOn(serviceBus.connection()));
    // A separate connection is a separate peer on the bus, so the two services really compete for
    // the name.
    const QDBusConnection other =
        QDBusConnection::connectToBus(serviceBus.address(), QStringLiteral("second-copy"));

    FocusFilterService second(defaults);
    EXPECT_FALSE(second.registerOn(other));
    // The refused registration must leave no object exported at the path on this connection.
    EXPECT_TRUE(other.objectRegisteredAt(QString::fromLatin1(FocusFilterService::objectPath)) ==
                nullptr);

    // Once the first service lets go, the same second instance can register, so its earlier
    // refusal was not final.
    first.unregister();
    EXPECT_TRUE(second.registerOn(other));
    second.unregister();
    QDBusConnection::disconnectFromBus(QStringLiteral("second-copy"));
}

TEST(FocusFilterServiceBusTest, WithoutABusItReportsFailure) {
    InProcessUserDefaults defaults;
    FocusFilterService service(defaults);
    // A connection built from a name nobody opened is simply disconnected, so registration has to
    // return false.
    EXPECT_FALSE(service.registerOn(QDBusConnection(QStringLiteral("no-such-connection"))));
}
