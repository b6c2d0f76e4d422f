/*
 * Checks how key codes map to overlay keys and how OverlayKeyMonitor watches the whole application
 * between start() and stop(). Keys are sent to a line edit in a separate window: its text shows
 * what was passed on, and the handler's record shows what was taken. A monitor holds one handler
 * at a time, which a further start() replaces.
 */
#include "OverlayKit/OverlayKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

// Return and keypad Enter are distinct Qt codes but yield the same overlay key. Any code outside
// the four gives an empty result, which is what lets the monitor leave other keys alone.
TEST(OverlayKey, MapsReturnEnterSpaceAndEscapeOnly) {
    struct Case {
        int key;
        std::optional<OverlayKey> expected;
    };
    const Case cases[] = {
        {Qt::Key_Return, OverlayKey::returnKey},
        {Qt::Key_Enter, OverlayKey::returnKey},
        {Qt::Key_Space, OverlayKey::space},
        {Qt::Key_Escape, OverlayKey::escape},
        {Qt::Key_A, std::nullopt},
        {Qt::Key_Tab, std::nullopt},
        {Qt::Key_Backspace, std::nullopt},
        {Qt::Key_unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlayKey(c.key), c.expected) << c.key;
    }
}

namespace {

// A line edit in a window of its own stands for whatever else the application shows.
struct OtherWindow {
    OtherWindow() {
        edit.show();
        edit.setFocus();
    }
    QLineEdit edit;
};

} // namespace

TEST(OverlayKeyMonitor, WatchesOnlyBetweenStartAndStop) {
    OverlayKeyMonitor monitor;
    QList<OverlayKey> keys;
    OtherWindow other;

    QTest::keyClick(&other.edit, Qt::Key_Escape);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_FALSE(monitor.isWatching());

    monitor.start([&](OverlayKey key) { keys.append(key); });
    EXPECT_TRUE(monitor.isWatching());
    QTest::keyClick(&other.edit, Qt::Key_Escape);
    // Modifiers do not matter: Enter with the keypad flag and Return with Shift are both reported
    // as returnKey.
    QTest::keyClick(&other.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&other.edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&other.edit, Qt::Key_Space);
    EXPECT_EQ(keys, (QList<OverlayKey>{OverlayKey::escape, OverlayKey::returnKey,
                                       OverlayKey::returnKey, OverlayKey::space}));

    monitor.stop();
    EXPECT_FALSE(monitor.isWatching());
    QTest::keyClick(&other.edit, Qt::Key_Escape);
    EXPECT_EQ(keys.size(), 4);
}

TEST(OverlayKeyMonitor, SwallowsItsKeysAndPassesOthersOn) {
    OverlayKeyMonitor monitor;
    int reported = 0;
    OtherWindow other;
    monitor.start([&](OverlayKey) { ++reported; });

    QTest::keyClicks(&other.edit, QStringLiteral("ab"));
    // Between "ab" and "c", so a space that was passed on would show as "ab c" instead of "abc".
    QTest::keyClick(&other.edit, Qt::Key_Space);
    QTest::keyClick(&other.edit, Qt::Key_C);
    EXPECT_EQ(other.edit.text(), QStringLiteral("abc"));
    EXPECT_EQ(reported, 1);

    // A handler that ignores the key still swallows it.
    monitor.start([](OverlayKey) {});
    QTest::keyClick(&other.edit, Qt::Key_Space);
    EXPECT_EQ(other.edit.text(), QStringLiteral("abc"));

    monitor.stop();
    QTest::keyClick(&other.edit, Qt::Key_Space);
    EXPECT_EQ(other.edit.text(), QStringLiteral("abc "));
}

TEST(OverlayKeyMonitor, ReportsAHeldKeyOnce) {
    OverlayKeyMonitor monitor;
    int reported = 0;
    OtherWindow other;
    monitor.start([&](OverlayKey) { ++reported; });
    QTest::keyPress(&other.edit, Qt::Key_Return);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The final true marks the event as an auto-repeat, as the system sends while a key is
        // held. One press and three repeats must give one report; otherwise holding Return could
        // answer several times.
        QKeyEvent autoRepeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&other.edit, &autoRepeat);
    }
    QTest::keyRelease(&other.edit, Qt::Key_Return);
    EXPECT_EQ(reported, 1);
}

TEST(OverlayKeyMonitor, StartingAgainReplacesTheHandlerAndAStopInsideTheHandlerIsSafe) {
    OverlayKeyMonitor monitor;
    int first = 0;
    int second = 0;
    OtherWindow other;
    monitor.start([&](OverlayKey) { ++first; });
    monitor.start([&](OverlayKey) {
        ++second;
        // Stops the monitor from within its own callback, as happens when an answer hides the
        // overlay. The handler must survive its own running call, and the second Escape then goes
        // unreported, so the count stays at 1.
        monitor.stop();
    });
    QTest::keyClick(&other.edit, Qt::Key_Escape);
    QTest::keyClick(&other.edit, Qt::Key_Escape);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(monitor.isWatching());
}
