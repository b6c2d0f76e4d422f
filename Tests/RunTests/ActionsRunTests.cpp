// The built application's named actions on the session bus: what it offers, and how a call it
// cannot run is refused.

#include "RunTestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

// All the bad calls go to one running application, so a refusal that damaged it would show in a
// later case or in the closing checks.
TEST(ActionsRunTest, TheShortcutActionsDebugHooksAndModuleSwitchesAreOfferedAndBadCallsRefused) {
    ApplicationRun::Options options = runOptions();
    options.display = false;
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    const QStringList names = run.actions();
    // Only presence is checked: further actions on the bus do not fail the test.
    for (const char* name :
         {"joinNextMeeting", "togglePanel", "toggleNotch", "snoozeCurrentAlert",
          "dismissCurrentAlert", "toggleAwake", "windowLeftHalf", "windowCenter", "openSettings",
          "forceDelete", "debugOverlay", "menuBar", "tabDiagnostic", "openPanel", "fileShelf",
          "systemDemo", "notch", "notchModule.awake", "notchModule.clipboard"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }

    // The parameter is a list so that a case can send none, one or too many values.
    struct Case {
        const char* what;
        QString action;
        QVariantList parameter;
        const char* error;
    };
    const char* const unknown = "com.qelvoran.Orvel.Error.UnknownAction";
    const char* const invalid = "com.qelvoran.Orvel.Error.InvalidParameter";
    // The cases fail at different depths. An unknown name gets its own error. For a known action,
    // a wrong count, a wrong type and a well-typed but unaccepted value all give the
    // invalid-parameter error: "wide" is a string, as "notch" expects, yet still refused.
    const Case cases[] = {
        {"no such action", QStringLiteral("launchRockets"), {}, unknown},
        {"a parameter it does not take", QStringLiteral("toggleNotch"), {true}, invalid},
        {"a parameter of another type", QStringLiteral("forceDelete"), {42}, invalid},
        {"its parameter missing", QStringLiteral("notch"), {}, invalid},
        {"two parameters", QStringLiteral("menuBar"), {true, false}, invalid},
        {"a band the notch does not have",
         QStringLiteral("notch"),
         {QStringLiteral("wide")},
         invalid},
        {"a module the notch does not have",
         QStringLiteral("notch"),
         {QStringLiteral("focus:nope")},
         invalid},
    };
    for (const Case& each : cases) {
        const QDBusMessage reply = run.activate(each.action, each.parameter);
        EXPECT_EQ(errorName(reply), QString::fromLatin1(each.error)) << each.what;
        // The caller must also get a readable message, not just an error name.
        EXPECT_FALSE(reply.errorMessage().isEmpty()) << each.what;
    }
    // Nothing above changed anything: the notch is still on.
    EXPECT_EQ(run.state(QStringLiteral("toggleNotch")), QVariant(true));
    // Refusing calls must not have ended the process, which is checked before stop() ends it on
    // purpose.
    EXPECT_TRUE(run.isRunning());
    EXPECT_EQ(run.stop(), 0);
}
