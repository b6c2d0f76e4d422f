// Keep-awake in the built application: its shortcut action starts and ends a session, which
// holds a logind inhibitor (on a system bus of the test's own) while it lasts, and the action's
// state follows it.

#include "RunTestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

TEST(KeepAwakeRunTest, TheToggleActionHoldsAnInhibitorUntilToggledAgain) {
    ApplicationRun::Options options = runOptions();
    options.display = false;
    options.systemServices = {QStringLiteral("logind")};
    options.sessionServices = {QStringLiteral("screen-saver")};
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    const QString toggle = QStringLiteral("toggleAwake");
    const auto held = [&] {
        return run.systemServices()
                   ->controlValue(QStringLiteral("logind"), QStringLiteral("OpenInhibitors"))
                   .toInt() +
               int(run.sessionServices()
                       ->controlValue(QStringLiteral("screen-saver"), QStringLiteral("Inhibitions"))
                       .toStringList()
                       .size());
    };
    ASSERT_EQ(run.state(toggle), QVariant(false));
    ASSERT_EQ(held(), 0);

    ASSERT_EQ(errorName(run.activate(toggle)), QString());
    EXPECT_TRUE(waitUntil([&] { return run.state(toggle) == QVariant(true) && held() > 0; }));

    ASSERT_EQ(errorName(run.activate(toggle)), QString());
    EXPECT_TRUE(waitUntil([&] { return run.state(toggle) == QVariant(false) && held() == 0; }));
    EXPECT_EQ(run.stop(), 0);
}

// A desktop with neither a screen saver service nor logind: the shortcut's start stays off, and
// the keep-awake tile in the notch's Tools tab says that nothing here can hold the screen awake.
TEST(KeepAwakeRunTest, WithoutAnyServiceTheTileSaysNothingCanHoldTheScreenAwake) {
    ApplicationRun run(runOptions());
    ASSERT_TRUE(run.isReady());
    DisplayProbe probe(run.displayName());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    const QString toggle = QStringLiteral("toggleAwake");
    const QString nothing = QStringLiteral("Burada ekranı uyanık tutabilecek bir şey yok");
    const auto shown = [&run] {
        return run.state(QStringLiteral("visibleTexts")).toStringList().join(u'\n');
    };

    ASSERT_EQ(errorName(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")})),
              QString());
    ASSERT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("Uyanık tut")); }))
        << shown().toStdString();
    EXPECT_FALSE(shown().contains(nothing));

    ASSERT_EQ(errorName(run.activate(toggle)), QString());
    EXPECT_TRUE(waitUntil([&] { return shown().contains(nothing); })) << shown().toStdString();
    EXPECT_EQ(run.state(toggle), QVariant(false));
    EXPECT_EQ(run.stop(), 0);
}
