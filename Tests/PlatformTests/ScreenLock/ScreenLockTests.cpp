// What only one implementation does; what every implementation does is in
// ScreenLockContractTests.cpp.

#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"

#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Waits for the callback and flattens its answer: the outer optional tells whether it ran, the
// inner one is the lock state, if there is one.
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
    // The two services disagree on purpose: the screen saver says unlocked and logind says locked,
    // so an answer of false can only be the screen saver's.
    const auto& logind = systemBus.startServices({QStringLiteral("logind=locked")});
    ASSERT_TRUE(screenSaver.isReady());
    ASSERT_TRUE(logind.isReady());
    FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
    EXPECT_EQ(query(source), false);

    std::vector<bool> changes;
    auto observation = source.observe([&](bool locked) { changes.push_back(locked); });
    // logind changes first, and to false, so if it were listened to, a false would appear in the
    // list beside the screen saver's true.
    logind.control(QStringLiteral("logind"), QStringLiteral("SetLockedHint"), {false});
    screenSaver.control(QStringLiteral("screen-saver"), QStringLiteral("SetActive"), {true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !changes.empty(); }));
    // Exactly one entry is expected, and it is the screen saver's.
    EXPECT_EQ(changes, std::vector<bool>{true});
}

// Any client of either bus can send the screen saver's or logind's signals; only theirs say
// whether the screen is locked.
TEST(DesktopScreenLockTest, SignalsFromAnyoneButTheServicesAreIgnored) {
    // Each row is a complete signal with the path, interface and arguments the real service would
    // use, so only its sender differs. The logind row follows the standard PropertiesChanged
    // layout: interface name, changed properties, then invalidated names.
    const struct {
        const char* what;
        bool screenSaverRuns; // else logind's LockedHint is what counts
        QString path;
        QString interface;
        QString member;
        QVariantList arguments;
    } forgeries[] = {
        {"the screen saver's",
         true,
         QStringLiteral("/org/freedesktop/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver"),
         QStringLiteral("ActiveChanged"),
         {true}},
        {"logind's",
         false,
         QStringLiteral("/org/freedesktop/login1/session/_31"),
         QStringLiteral("org.freedesktop.DBus.Properties"),
         QStringLiteral("PropertiesChanged"),
         {QStringLiteral("org.freedesktop.login1.Session"),
          QVariantMap{{QStringLiteral("LockedHint"), true}}, QStringList()}},
    };
    // Each forgery gets new buses and a new source, so what one row did cannot affect the other.
    for (const auto& forgery : forgeries) {
        SCOPED_TRACE(forgery.what);
        testsupport::PrivateBus sessionBus;
        testsupport::PrivateBus systemBus(testsupport::PrivateBus::Role::system);
        ASSERT_TRUE(sessionBus.isRunning());
        ASSERT_TRUE(systemBus.isRunning());
        // Null in the logind row, and the code below uses that to choose both the bus and the
        // service that makes the real change.
        const testsupport::TestServices* screenSaver =
            forgery.screenSaverRuns ? &sessionBus.startServices({QStringLiteral("screen-saver")})
                                    : nullptr;
        // logind runs in both rows, unlocked. In the first it is merely present, because the
        // screen saver is the one that counts there.
        const auto& logind = systemBus.startServices({QStringLiteral("logind")});
        ASSERT_TRUE(logind.isReady());
        ASSERT_TRUE(screenSaver == nullptr || screenSaver->isReady());
        FreedesktopScreenLockSource source(sessionBus.connection(), systemBus.connection());
        // Both rows start from unlocked, so accepting the forged `true` would count as a change
        // and be recorded.
        EXPECT_EQ(query(source), false);
        std::vector<bool> changes;
        auto observation = source.observe([&](bool locked) { changes.push_back(locked); });

        // The signal has to travel on the bus of the service it imitates: the session bus for the
        // screen saver, the system bus for logind.
        const testsupport::PrivateBus& bus = screenSaver != nullptr ? sessionBus : systemBus;
        testsupport::BusClient forger(bus);
        ASSERT_TRUE(forger.send(forgery.path, forgery.interface, forgery.member, forgery.arguments,
                                bus.connection()));
        EXPECT_TRUE(changes.empty());

        // The real service now makes the very change the forgery claimed. Hearing it proves that
        // the observer was connected all along, so the empty list above was not mere deafness.
        if (screenSaver != nullptr) {
            screenSaver->control(QStringLiteral("screen-saver"), QStringLiteral("SetActive"),
                                 {true});
        } else {
            logind.control(QStringLiteral("logind"), QStringLiteral("SetLockedHint"), {true});
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !changes.empty(); }));
        // A single entry also rules out a forged signal that was recorded late, in addition to the
        // real one.
        EXPECT_EQ(changes, std::vector<bool>{true});
    }
}

TEST(InProcessScreenLockSource, HeldQueriesAreAnsweredLater) {
    InProcessScreenLockSource source;
    source.setHoldsQueries(true);
    std::optional<std::optional<bool>> answer;
    source.queryLocked([&](std::optional<bool> locked) { answer = locked; });
    // With holding switched on, queryLocked returns without having called back, which lets a test
    // act while a query is still pending.
    EXPECT_FALSE(answer.has_value());
    source.answerHeldQueries(true);
    // No waiting is needed here, as the fake calls back from within answerHeldQueries. The
    // expected value is nested because the outer optional stands for the callback having run.
    EXPECT_EQ(answer, std::optional<std::optional<bool>>(true));
}
