/*
 * Tests how BusNameOwner learns which connection owns a well-known bus name, follows the name to
 * later owners and lets a receiver drop signals from other senders. Fixture tests run on a private
 * bus where BusClient objects play the service and the strangers, while the BusNameOwner and the
 * Listener share the fixture's connection. The owner is learnt asynchronously, so these tests wait
 * for isKnown() or an expected owner() before they rely on it. The offline test covers a
 * connection that never reached a bus.
 */
#include "Platform/DBus/BusNameOwner.h"

#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace orvel;
using testsupport::BusClient;
using testsupport::PrivateBus;

namespace {

const QString ownedName = QStringLiteral("org.orvel.Test.Owned");
const QString signalPath = QStringLiteral("/org/orvel/Test");
const QString signalInterface = QStringLiteral("org.orvel.Test");

// A receiver as the platform classes write them: subscribed without the service's name, keeping
// the signals whose sender owns it.
class Listener final : public QObject {
    Q_OBJECT

public:
    Listener(QDBusConnection bus, const BusNameOwner& owner)
        : m_owner(owner) {
        // The empty service name subscribes to Ping from any sender, so forged signals arrive as
        // well and isOwner() alone decides. The slot is looked up by its normalized signature,
        // where a const reference is written as the plain type.
        bus.connect(QString(), signalPath, signalInterface, QStringLiteral("Ping"), this,
                    SLOT(onPing(QDBusMessage)));
    }

    QStringList heard;    // every sender, forged or not
    QStringList accepted; // the senders kept

private slots:
    void onPing(const QDBusMessage& message) {
        // For a received signal, service() is the sender's unique name and not the well-known name
        // it may own, which is why the tests compare these lists with uniqueName().
        heard << message.service();
        if (m_owner.isOwner(message)) {
            accepted << message.service();
        }
    }

private:
    // Held by reference, so the BusNameOwner must outlive the listener; the tests declare it first
    // for that reason of lifetime.
    const BusNameOwner& m_owner;
};

class BusNameOwnerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a daemon.
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    // Sends Ping from `client` and waits until the test's connection has handled it.
    bool ping(BusClient& client) {
        return client.send(signalPath, signalInterface, QStringLiteral("Ping"), {},
                           bus.connection());
    }

    PrivateBus bus;
};

} // namespace

TEST_F(BusNameOwnerTest, LearnsTheOwnerWithoutMakingTheCallerWait) {
    BusClient service(bus);
    ASSERT_TRUE(service.claim(ownedName));
    std::unique_ptr<BusNameOwner> owner;
    {
        // With the daemon stopped, a constructor that asked the bus and waited would hang here
        // until the watchdog let the daemon go on.
        testsupport::StoppedBus stopped(bus.connection());
        ASSERT_TRUE(stopped.isStopped());
        owner = std::make_unique<BusNameOwner>(bus.connection(), ownedName);
        EXPECT_FALSE(stopped.resume()) << "the constructor waited for the bus";
        // Right after construction no answer has been handled, so the object must say that it does
        // not know the owner yet.
        EXPECT_FALSE(owner->isKnown());
        EXPECT_TRUE(owner->owner().isEmpty());
    }
    QString learnt = QStringLiteral("(none)");
    // The start value tells an emission that carries an empty owner from no emission at all.
    QObject::connect(owner.get(), &BusNameOwner::known, [&](const QString& now) { learnt = now; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner->isKnown(); }));
    EXPECT_EQ(owner->owner(), service.uniqueName());
    EXPECT_EQ(learnt, service.uniqueName());
    EXPECT_TRUE(owner->isOwner(service.uniqueName()));
    EXPECT_FALSE(owner->isOwner(bus.connection().baseService()));
    // An unowned name has an empty owner(), so a bare comparison would accept an empty sender;
    // isOwner() has to refuse it.
    EXPECT_FALSE(owner->isOwner(QString()));
}

TEST_F(BusNameOwnerTest, KeepsTheOwnersSignalsAndDropsTheSameSignalFromAnyoneElse) {
    BusClient service(bus);
    ASSERT_TRUE(service.claim(ownedName));
    BusNameOwner owner(bus.connection(), ownedName);
    Listener listener(bus.connection(), owner);
    // Without this wait the service's own Ping could be judged before its owner is known.
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.isKnown(); }));

    BusClient forger(bus);
    ASSERT_TRUE(ping(forger));
    ASSERT_TRUE(ping(service));
    // ping() returns once its signal was handled, which fixes the order in this list. Finding the
    // forger here shows that its signal arrived and that isOwner() kept it out of the other list.
    EXPECT_EQ(listener.heard, (QStringList{forger.uniqueName(), service.uniqueName()}));
    EXPECT_EQ(listener.accepted, QStringList{service.uniqueName()});
}

TEST_F(BusNameOwnerTest, FollowsTheNameToItsNextOwner) {
    BusClient first(bus);
    BusClient second(bus);
    ASSERT_TRUE(first.claim(ownedName));
    BusNameOwner owner(bus.connection(), ownedName);
    Listener listener(bus.connection(), owner);
    std::vector<std::pair<QString, QString>> changes;
    QObject::connect(
        &owner, &BusNameOwner::ownerChanged,
        [&](const QString& from, const QString& to) { changes.emplace_back(from, to); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.owner() == first.uniqueName(); }));
    EXPECT_TRUE(changes.empty()) << "the first answer is no change";

    // The service restarts: the name goes away, then comes back with another connection.
    ASSERT_TRUE(first.release(ownedName));
    // Awaiting the empty owner before the second claim keeps the two steps apart, so the record
    // must hold exactly first to empty, then empty to second.
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.owner().isEmpty(); }));
    ASSERT_TRUE(second.claim(ownedName));
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.owner() == second.uniqueName(); }));
    EXPECT_EQ(changes, (std::vector<std::pair<QString, QString>>{
                           {first.uniqueName(), QString()}, {QString(), second.uniqueName()}}));

    // The former owner is still connected and sends the same signal; it is heard but no longer
    // accepted.
    ASSERT_TRUE(ping(first));
    ASSERT_TRUE(ping(second));
    EXPECT_EQ(listener.heard.size(), 2);
    EXPECT_EQ(listener.accepted, QStringList{second.uniqueName()});
}

TEST_F(BusNameOwnerTest, AnUnownedNameHasNoOwnerAndNoSignalPasses) {
    BusNameOwner owner(bus.connection(), ownedName);
    Listener listener(bus.connection(), owner);
    // Known means that the question is settled, not that somebody owns the name.
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.isKnown(); }));
    EXPECT_TRUE(owner.owner().isEmpty());

    BusClient stranger(bus);
    ASSERT_TRUE(ping(stranger));
    EXPECT_EQ(listener.heard, QStringList{stranger.uniqueName()});
    EXPECT_TRUE(listener.accepted.isEmpty());
}

// Anyone may send a NameOwnerChanged that names itself the new owner; only the bus's own counts.
TEST_F(BusNameOwnerTest, AForgedOwnerChangeChangesNothing) {
    BusClient service(bus);
    ASSERT_TRUE(service.claim(ownedName));
    BusNameOwner owner(bus.connection(), ownedName);
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.isKnown(); }));
    int changes = 0;
    QObject::connect(&owner, &BusNameOwner::ownerChanged, [&] { ++changes; });

    BusClient forger(bus);
    // Path, interface, member and arguments (name, old owner, new owner) match the bus's own
    // signal; only the sender differs.
    ASSERT_TRUE(
        forger.send(QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("NameOwnerChanged"),
                    {ownedName, service.uniqueName(), forger.uniqueName()}, bus.connection()));
    EXPECT_EQ(owner.owner(), service.uniqueName());
    EXPECT_FALSE(owner.isOwner(forger.uniqueName()));
    EXPECT_EQ(changes, 0);
}

TEST(BusNameOwnerOffline, WithoutABusNobodyOwnsTheName) {
    const QString connectionName = QStringLiteral("orvel-owner-no-bus");
    {
        // The inner block destroys the owner before its connection is closed by name below.
        BusNameOwner owner(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), connectionName),
            ownedName);
        // No answer can ever come without a bus, so the state is settled at once, with an empty
        // owner.
        EXPECT_TRUE(owner.isKnown());
        EXPECT_TRUE(owner.owner().isEmpty());
        EXPECT_FALSE(owner.isOwner(QStringLiteral(":1.1")));
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

#include "BusNameOwnerTests.moc"
