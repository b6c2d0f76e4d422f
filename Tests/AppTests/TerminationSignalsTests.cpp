#include "App/TerminationSignals.h"

#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;

TEST(TerminationSignalsTest, SigtermAndSigintArriveOnTheEventLoop) {
    QList<int> received;
    TerminationSignals signalsSeen([&](int number) { received.append(number); });
    ASSERT_TRUE(signalsSeen.isInstalled());

    ::raise(SIGTERM);
    // The handler only writes to a pipe: nothing runs before the event loop reads it.
    EXPECT_TRUE(received.isEmpty());
    ::raise(SIGINT);

    EXPECT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }, 2000));
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
}
