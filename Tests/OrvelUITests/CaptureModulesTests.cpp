/*
 * Takes a screen capture inside a notch coordinator and follows it to a file on disk, to the
 * pasteboard and to a second module that accepts files. The coordinator builds both modules from
 * factories, and the test then looks up the capture module and its settings hook there. Through
 * that hook the save folder is first set, then cleared.
 */
#include "OrvelUI/Notch/CaptureModules.h"

#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A file shelf: keeps what it is handed.
class RecordingShelf final : public NotchModule, public NotchFileShelf {
public:
    RecordingShelf()
        : NotchModule(true) {}
    [[nodiscard]] QString id() const override { return QStringLiteral("shelf"); }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Raf"); }
    void activate() override {}
    void deactivate() override {}
    // Appends instead of replacing, so a capture delivered twice would show as a size of 2.
    void addFiles(const QList<QUrl>& files) override { received.append(files); }
    QList<QUrl> received;
};

} // namespace

TEST(AppCaptureModule, SavedCapturesLandOnTheShelfAndTheSettingsChooseTheFolder) {
    ManualScheduler scheduler;
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0);
    auto service = std::make_shared<InProcessScreenCaptureService>();
    ShareableContent content;
    content.displays = {{7, QRectF(0, 0, 1440, 900)}};
    service->setContent(content);
    // The ID has to name a display in the content: 7 is the only one listed, with the same 1440 by
    // 900 frame as the screen above.
    service->setMainDisplayID(7);
    auto pasteboard = std::make_shared<InProcessPasteboard>();
    // Only observes the module: the factory below sets it and gives the ownership away with the
    // unique_ptr it returns.
    RecordingShelf* shelf = nullptr;

    NotchCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    environment.now = [&] { return Date(800000000) + scheduler.monotonicNow(); };
    environment.screens = &screens;
    environment.sessionEvents = std::make_shared<InProcessSessionEventCenter>();
    environment.runsClock = false;
    NotchCoordinator coordinator(std::move(environment),
                                 {[&](NotchModuleContext&) -> std::unique_ptr<NotchModule> {
                                      auto made = std::make_unique<RecordingShelf>();
                                      shelf = made.get();
                                      return made;
                                  },
                                  captureModuleFactory(pasteboard, service)});
    auto* capture = coordinator.moduleWith<AppCaptureModule>();
    ASSERT_NE(capture, nullptr);
    // The shelf does not implement this interface, so the lookup must arrive at the capture
    // module.
    auto* hooks = coordinator.moduleWith<NotchModuleHooks>();
    ASSERT_EQ(hooks, static_cast<NotchModuleHooks*>(capture));

    QTemporaryDir folder;
    Settings settings;
    settings.captureDirectoryPath = folder.path();
    hooks->applySettings(settings);
    EXPECT_EQ(capture->directory(), std::optional<QString>(folder.path()));

    // Encoded and written on the thread pool, then finished on the interface thread.
    capture->captureScreen();
    // The manual scheduler runs nothing by itself, so each poll also runs its posted work;
    // otherwise the finishing step would stay queued and the shelf empty.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return !shelf->received.isEmpty();
    }));
    ASSERT_EQ(shelf->received.size(), 1);
    // The added slash demands a path inside the folder, not a sibling whose name merely begins the
    // same way.
    EXPECT_TRUE(shelf->received.first().toLocalFile().startsWith(folder.path() + u'/'));
    EXPECT_TRUE(QFileInfo::exists(shelf->received.first().toLocalFile()));
    EXPECT_EQ(pasteboard->writes().size(), 1);

    // No folder in the settings: the module's default one.
    settings.captureDirectoryPath.reset();
    hooks->applySettings(settings);
    EXPECT_EQ(capture->directory(), CaptureModule::defaultDirectory());
}
