// What the built application keeps out of memory at start-up: with every notch module on and the
// demo calendar, neither the desktop calendar service's libraries nor the speech engine's are
// loaded; their modules are opened only when a calendar is read through the service or
// dictation starts.

#include "RunTestSupport.h"
#include "TestSupport/TestSupport.h"

#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Settings.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

void everyNotchModuleOn(Settings& settings) {
    for (const QLatin1StringView id : notchModuleIDs) {
        settings.moduleOverrides.insert(QString(id), true);
    }
}

TEST(ModuleLoadingRunTest,
     AStartWithEveryModuleOnOpensNeitherTheCalendarServiceNorTheSpeechEngine) {
    ApplicationRun::Options options = runOptions();
    options.environment.append({QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")});
    options.settings = everyNotchModuleOn;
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

// The sound server's client and GNOME's settings are not linked with the program: the running
// application finds and opens their modules (the meeting controls' first reading of the devices
// and the volume band's change listener; GNOME's do-not-disturb switch in a GNOME session).
TEST(ModuleLoadingRunTest, TheSoundServerAndGnomeSettingsModulesAreOpenedWhileTheApplicationRuns) {
    ApplicationRun::Options options = runOptions();
    options.environment.append({QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")});
    options.environment.append({QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")});
    // GNOME's settings in memory: the desktop's real ones are not read.
    options.environment.append({QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")});
    options.settings = everyNotchModuleOn;
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
    ASSERT_TRUE(run.start()) << run.failure().toStdString();

    const auto mapped = [&] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(run.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    // The modules and the libraries they bring, loaded once the start is over.
    const QList<QByteArray> libraries = {"orvel-pulse.so", "libpulse.so", "orvel-gsettings.so",
                                         "libgio-2.0", "libgobject-2.0"};
    QByteArray now;
    const bool loaded = testsupport::waitUntil(
        [&] {
            now = mapped();
            return std::all_of(libraries.begin(), libraries.end(),
                               [&](const QByteArray& library) { return now.contains(library); });
        },
        30'000);
    for (const QByteArray& library : libraries) {
        EXPECT_TRUE(now.contains(library)) << library.constData() << " was not loaded";
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(run.isRunning());
}

} // namespace
