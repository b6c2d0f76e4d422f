// The notch of the built application with the module list it really builds: every module the
// settings know is registered, in their order, each with its first-run switch, and a switch set
// through the module's action is stored and holds after a restart.

#include "RunTestSupport.h"

#include "OrvelCore/ModuleDescriptor.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

const QString prefix = QStringLiteral("notchModule.");

// The modules in registration order, as the running application lists their switches.
QStringList registeredModules(const ApplicationRun& run) {
    QStringList modules;
    for (const QString& name : run.actions()) {
        if (name.startsWith(prefix)) {
            modules.append(name.mid(prefix.size()));
        }
    }
    return modules;
}

} // namespace

TEST(NotchModulesRunTest, EveryModuleIsRegisteredWithItsSwitchAndASwitchSetByActionIsKept) {
    ApplicationRun run(runOptions());
    ASSERT_TRUE(run.isReady());
    DisplayProbe probe(run.displayName());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    QStringList known;
    for (const QLatin1StringView id : notchModuleIDs) {
        known.append(id);
    }
    // Every one but the menu-bar separator: no Linux tray places an item among the others, so
    // the application offers no separator to switch on.
    known.removeOne(QStringLiteral("menubar"));
    EXPECT_EQ(registeredModules(run), known);
    EXPECT_FALSE(run.state(prefix + QStringLiteral("menubar")).toBool());
    // On at the first run: what the user needs without setting anything up.
    const QSet<QString> onAtFirst{
        QStringLiteral("awake"),   QStringLiteral("battery"),       QStringLiteral("timer"),
        QStringLiteral("focus"),   QStringLiteral("shelf"),         QStringLiteral("forcedelete"),
        QStringLiteral("capture"), QStringLiteral("notifications"), QStringLiteral("systemmonitor"),
        QStringLiteral("window"),
    };
    for (const QString& id : known) {
        EXPECT_EQ(run.state(prefix + id), QVariant(onAtFirst.contains(id))) << id.toStdString();
    }

    // One switched off with its value, one toggled on without.
    ASSERT_EQ(errorName(run.activate(prefix + QStringLiteral("timer"), {false})), QString());
    ASSERT_EQ(errorName(run.activate(prefix + QStringLiteral("weather"))), QString());
    EXPECT_EQ(run.state(prefix + QStringLiteral("timer")), QVariant(false));
    EXPECT_EQ(run.state(prefix + QStringLiteral("weather")), QVariant(true));
    // The notch opens on a tab of its own through the notch action.
    EXPECT_EQ(errorName(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")})),
              QString());
    EXPECT_EQ(run.stop(), 0);

    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    EXPECT_EQ(run.state(prefix + QStringLiteral("timer")), QVariant(false));
    EXPECT_EQ(run.state(prefix + QStringLiteral("weather")), QVariant(true));
    EXPECT_EQ(run.state(prefix + QStringLiteral("awake")), QVariant(true));
    EXPECT_EQ(run.stop(), 0);
}
