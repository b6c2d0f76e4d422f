// What the built application keeps out of memory at start-up: with every notch module on and the
// demo calendar, neither the desktop calendar service's libraries nor the speech engine's are
// loaded; their modules are opened only when a calendar is read through the service or
// dictation starts.

#include "RunTestSupport.h"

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

} // namespace
