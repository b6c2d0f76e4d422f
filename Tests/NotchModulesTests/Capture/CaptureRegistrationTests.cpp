/*
 * Builds the capture module through its registration factory and runs it against in-process
 * displays, pasteboard and screens. The settings hook must run before the capture, because it
 * picks the folder the image is written to. A finished capture then shows up in three places: a
 * file in that folder, a shelf entry on the host, and one pasteboard write.
 */
#include "NotchModules/Capture/CaptureModule.h"
#include "NotchModules/Capture/CaptureRegistration.h"
#include "TestSupport/NotchFactoryHost.h"

#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::NotchFactoryHost;

TEST(CaptureRegistration, SavedCapturesLandOnTheShelfAndTheSettingsChooseTheFolder) {
    NotchFactoryHost stage;
    auto service = std::make_shared<InProcessScreenCaptureService>();
    ShareableContent content;
    content.displays = {{7, QRectF(0, 0, 1440, 900)}};
    service->setContent(content);
    service->setMainDisplayID(7);
    auto pasteboard = std::make_shared<InProcessPasteboard>();

    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0),
         InProcessScreenList::plainScreen(QStringLiteral("HDMI-1"), QRect(1440, 0, 1920, 1080), 0)},
        0};

    std::optional<NotchModuleRegistration> made =
        stage.build(captureModuleFactory(pasteboard, service, screens));
    ASSERT_TRUE(made);
    // The cast is unchecked and relies on the factory making a CaptureModule. The reference is
    // good only while the registration in made lives.
    auto& capture = static_cast<CaptureModule&>(*made->module);
    ASSERT_TRUE(made->hooks.applySettings);

    QTemporaryDir folder;
    Settings settings;
    settings.captureDirectoryPath = folder.path();
    made->hooks.applySettings(settings);
    EXPECT_EQ(capture.directory(), std::optional<QString>(folder.path()));

    // Encoded and written on the thread pool, then finished on the interface thread.
    capture.captureScreen();
    // The scheduler is run inside the wait because the worker's result can be posted at any
    // moment; one run before the wait could come too early and leave the shelf empty.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        stage.scheduler.runPosted();
        return !stage.shelved.isEmpty();
    }));
    ASSERT_EQ(stage.shelved.size(), 1);
    // The added slash keeps a sibling with the same beginning from passing: for a folder /tmp/a,
    // the file /tmp/ab/x.png is refused.
    EXPECT_TRUE(stage.shelved.first().toLocalFile().startsWith(folder.path() + u'/'));
    EXPECT_TRUE(QFileInfo::exists(stage.shelved.first().toLocalFile()));
    EXPECT_EQ(pasteboard->writes().size(), 1);

    // An area selection covers the given screens, one overlay each.
    capture.captureArea();
    EXPECT_EQ(capture.overlay().windows().size(), 2U);
    capture.deactivate();
    EXPECT_TRUE(capture.overlay().windows().empty());

    // No folder in the settings: the module's default one.
    settings.captureDirectoryPath.reset();
    made->hooks.applySettings(settings);
    EXPECT_EQ(capture.directory(), CaptureModule::defaultDirectory());
}
