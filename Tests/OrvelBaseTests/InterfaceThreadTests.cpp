#include "OrvelBase/InterfaceThread.h"

#include "ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;

namespace {

void touchesTheInterface() {
    assertInterfaceThread();
}

} // namespace

// On the interface thread the check lets the call through; from any other thread it ends the
// program there, naming the function that was called.
TEST(InterfaceThreadDeathTest, ACallOffTheInterfaceThreadEndsTheProgramNamingTheCaller) {
    if (!orvelTestChecksThreads) {
        GTEST_SKIP() << "built without ORVEL_CHECK_THREADS";
    }
    touchesTheInterface();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread(touchesTheInterface).join(),
                 "touchesTheInterface.*called off the interface thread");
}

namespace {

void waitsForAnotherProgram() {
    assertOffInterfaceThread();
}

} // namespace

// The reverse: from any other thread the call goes through; on the interface thread it ends the
// program there, naming the function that would have blocked it.
TEST(InterfaceThreadDeathTest, ABlockingCallOnTheInterfaceThreadEndsTheProgramNamingTheCaller) {
    if (!orvelTestChecksThreads) {
        GTEST_SKIP() << "built without ORVEL_CHECK_THREADS";
    }
    std::thread(waitsForAnotherProgram).join();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(waitsForAnotherProgram(),
                 "waitsForAnotherProgram.*called on the interface thread");
}
