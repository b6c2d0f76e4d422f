// One copy per session, decided over the application's name on a private session bus. The two
// "processes" are two connections of this process to that bus; the later start waits for the
// first one's answer on the event loop, so the first one answers although both live here.

#include "App/SingleInstance.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }
    void TearDown() override {
        for (const QString& name : connectionNames) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name) {
        connectionNames.append(name);
        return QDBusConnection::connectToBus(bus.address(), name);
    }

    [[nodiscard]] QString owner() const {
        return bus.connection()
            .interface()
            ->serviceOwner(QString::fromLatin1(SingleInstance::serviceName))
            .value();
    }

    testsupport::PrivateBus bus;
    QStringList connectionNames;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartShowsTheFirstAndEndsWhileTheFirstKeepsTheName) {
    const QDBusConnection firstBus = connect(QStringLiteral("first"));
    SingleInstance first(firstBus);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    EXPECT_EQ(owner(), firstBus.baseService());
    int activations = 0;
    first.setOnActivate([&] { ++activations; });

    const QDBusConnection secondBus = connect(QStringLiteral("second"));
    {
        SingleInstance second(secondBus);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    }
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(owner(), firstBus.baseService()) << "the second start must not take the name";

    // A third start does the same.
    SingleInstance third(connect(QStringLiteral("third")));
    EXPECT_EQ(third.claim(), SingleInstance::Claim::handedOver);
    EXPECT_EQ(activations, 2);
}

TEST_F(SingleInstanceTest, AnActivationBeforeTheApplicationIsReadyWaitsForIt) {
    SingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    SingleInstance second(connect(QStringLiteral("second")));
    ASSERT_EQ(second.claim(), SingleInstance::Claim::handedOver);

    int activations = 0;
    first.setOnActivate([&] { ++activations; });
    EXPECT_EQ(activations, 1);
    first.setOnActivate([&] { activations += 10; });
    EXPECT_EQ(activations, 1) << "an activation runs once";
}

// (A first copy that dies is left to the application's own run test: the bus frees the name of
// a process that is gone.)
TEST_F(SingleInstanceTest, AfterTheFirstEndsTheNextStartIsTheFirstAgain) {
    {
        SingleInstance ended(connect(QStringLiteral("ended")));
        ASSERT_EQ(ended.claim(), SingleInstance::Claim::first);
    }
    ASSERT_TRUE(bus.waitForName(QString::fromLatin1(SingleInstance::serviceName), false));
    const QDBusConnection nextBus = connect(QStringLiteral("next"));
    SingleInstance next(nextBus);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
    EXPECT_EQ(owner(), nextBus.baseService());
}

TEST_F(SingleInstanceTest, AnOwnerThatCannotShowItselfStillCountsAsRunning) {
    // A process holding the name without the activation object (an older copy, say).
    QDBusConnection holderBus = connect(QStringLiteral("holder"));
    ASSERT_TRUE(holderBus.registerService(QString::fromLatin1(SingleInstance::serviceName)));

    SingleInstance second(connect(QStringLiteral("second")));
    EXPECT_EQ(second.claim(), SingleInstance::Claim::handedOver);
    EXPECT_EQ(owner(), holderBus.baseService());
}

TEST_F(SingleInstanceTest, WithoutASessionBusItStartsUnableToTell) {
    SingleInstance alone(QDBusConnection(QStringLiteral("no-bus-in-this-test")));
    EXPECT_EQ(alone.claim(), SingleInstance::Claim::unclaimed);
}
