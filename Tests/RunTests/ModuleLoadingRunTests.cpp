// What the built application keeps out of memory at start-up: with every notch module on and the
// demo calendar, neither the desktop calendar service's libraries nor the speech engine's are
// loaded; their modules are opened only when a calendar is read through the service or
// dictation starts.

#include "RunTestSupport.h"
#include "TestSupport/TestSupport.h"

#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Settings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

TEST(ModuleLoadingRunTest,
     AStartWithEveryModuleOnOpensNeitherTheCalendarServiceNorTheSpeechEngine) {
    ApplicationRun::Options options = runOptions();
    options.environment.append({QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")});
    options.settings = [](Settings& settings) {
        for (const QLatin1StringView id : notchModuleIDs) {
            settings.moduleOverrides.insert(QString(id), true);
        }
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(run.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core")) << "the maps were read";
    for (const char* library : {"orvel-desktop-calendar.so", "libecal-", "libedataserver-",
                                "orvel-speech.so", "libpocketsphinx", "libsphinxbase"}) {
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded";
    }
}

// The sound server's client and GNOME's settings are not in the program: its start maps them only
// through their modules, which are opened once it has run a while (the volume band's change
// listener; GNOME's do-not-disturb switch in a GNOME session).
TEST(ModuleLoadingRunTest, TheSoundServerAndGnomeSettingsComeOnlyThroughTheirModules) {
    ApplicationRun::Options options = runOptions();
    options.environment.append({QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")});
    options.environment.append({QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")});
    // GNOME's settings in memory: the desktop's real ones are not read.
    options.environment.append({QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")});
    options.settings = [](Settings& settings) {
        for (const QLatin1StringView id : notchModuleIDs) {
            settings.moduleOverrides.insert(QString(id), true);
        }
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    const auto mapped = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(run.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    const auto bothOpen = [&] {
        const QByteArray now = mapped();
        return now.contains("orvel-pulse.so") && now.contains("orvel-gsettings.so");
    };
    ASSERT_TRUE(testsupport::waitUntil(bothOpen, 30'000)) << "the modules were opened";
    const QByteArray modules = mapped();
    for (const char* library : {"libpulse.so", "libgio-2.0", "libgobject-2.0"}) {
        EXPECT_TRUE(modules.contains(library)) << library << " came with its module";
    }
    EXPECT_TRUE(run.isRunning());
}

} // namespace
