// What only one implementation does; what every implementation does is in
// ScreenLockContractTests.cpp.

#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

std::optional<bool> query(ScreenLockSource& source) {
    std::optional<std::optional<bool>> answer;
    source.queryLocked([&](std::optional<bool> locked) { answer = locked; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

} // namespace

TEST(DesktopScreenLockTest, WhileTheScreenSaverAnswersLogindIsNotConsulted) {
    testsupport::PrivateBus sessionBus;
    testsupport::PrivateBus systemBus(testsupport::PrivateBus::Role::system);
    ASSERT_TRUE(sessionBus.isRunning());
    ASSERT_TRUE(systemBus.isRunning());
    const auto& screenSaver = sessionBus.startServices({QStringLiteral("screen-saver")});
    const auto& logind = systemBus.startServices({QStringLiteral("logind=locked")});
    ASSERT_TRUE(screenSaver.isReady());
    ASSERT_TRUE(logind.isReady());
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), false);

    std::vector<bool> changes;
    auto observation = source.observe([&](bool locked) { changes.push_back(locked); });
    logind.control(QStringLiteral("logind"), QStringLiteral("SetLockedHint"), {false});
    screenSaver.control(QStringLiteral("screen-saver"), QStringLiteral("SetActive"), {true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST(InProcessScreenLockSource, HeldQueriesAreAnsweredLater) {
    InProcessScreenLockSource source;
    source.setHoldsQueries(true);
    std::optional<std::optional<bool>> answer;
    source.queryLocked([&](std::optional<bool> locked) { answer = locked; });
    EXPECT_FALSE(answer.has_value());
    source.answerHeldQueries(true);
    EXPECT_EQ(answer, std::optional<std::optional<bool>>(true));
}
