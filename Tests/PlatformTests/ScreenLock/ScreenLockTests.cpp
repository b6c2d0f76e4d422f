#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include "TestPeers.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A session bus with (optionally) a screen saver, and a bus standing in for the system bus
// with (optionally) logind.
class DesktopScreenLockTest : public ::testing::Test {
protected:
    testpeers::PrivateBus sessionBus;
    testpeers::PrivateBus systemBus;
    std::unique_ptr<testpeers::TestServiceProcess> screenSaver;
    std::unique_ptr<testpeers::TestServiceProcess> logind;

    void SetUp() override {
        ASSERT_TRUE(sessionBus.isRunning());
        ASSERT_TRUE(systemBus.isRunning());
    }
    void startScreenSaver(bool active) {
        screenSaver = std::make_unique<testpeers::TestServiceProcess>(
            QStringList{QStringLiteral("screensaver"), sessionBus.address(), active ? "1" : "0"});
        ASSERT_TRUE(screenSaver->isReady());
    }
    void startLogind(bool locked) {
        logind = std::make_unique<testpeers::TestServiceProcess>(
            QStringList{QStringLiteral("logind"), systemBus.address(), locked ? "1" : "0"});
        ASSERT_TRUE(logind->isReady());
    }
    static std::optional<bool> query(ScreenLockSource& source) {
        std::optional<std::optional<bool>> answer;
        source.queryLocked([&](std::optional<bool> locked) { answer = locked; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }
};

} // namespace

TEST_F(DesktopScreenLockTest, TheScreenSaverAnswersAndAnnouncesChanges) {
    startScreenSaver(true);
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), true);

    std::vector<bool> changes;
    auto observation = source.observe([&](bool locked) { changes.push_back(locked); });
    testpeers::control(sessionBus.connection(), QStringLiteral("org.freedesktop.ScreenSaver"),
                       QStringLiteral("SetActive"), {false});
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes.size() == 1; }));
    EXPECT_FALSE(changes.at(0));
    EXPECT_EQ(query(source), false);

    observation.reset();
    testpeers::control(sessionBus.connection(), QStringLiteral("org.freedesktop.ScreenSaver"),
                       QStringLiteral("SetActive"), {true});
    EXPECT_EQ(query(source), true);
    EXPECT_EQ(changes.size(), 1u) << "an ended observation hears nothing";
}

TEST_F(DesktopScreenLockTest, WithoutAScreenSaverLogindsLockedHintIsUsed) {
    startLogind(true);
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), true);

    std::vector<bool> changes;
    auto observation = source.observe([&](bool locked) { changes.push_back(locked); });
    testpeers::control(systemBus.connection(), QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("SetLockedHint"), {false});
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes.size() == 1; }));
    EXPECT_FALSE(changes.at(0));
    EXPECT_EQ(query(source), false);
}

TEST_F(DesktopScreenLockTest, WhileTheScreenSaverAnswersLogindIsNotConsulted) {
    startScreenSaver(false);
    startLogind(true);
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), false);

    std::vector<bool> changes;
    auto observation = source.observe([&](bool locked) { changes.push_back(locked); });
    testpeers::control(systemBus.connection(), QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("SetLockedHint"), {false});
    testpeers::control(sessionBus.connection(), QStringLiteral("org.freedesktop.ScreenSaver"),
                       QStringLiteral("SetActive"), {true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(DesktopScreenLockTest, NothingAnswersWithoutEitherService) {
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), std::nullopt);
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
