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
