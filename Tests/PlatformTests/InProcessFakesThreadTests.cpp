#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Bluetooth/InProcessBluetoothCenter.h"
#include "Platform/CaptureDevices/CameraSettings.h"
#include "Platform/HotKeys/InProcessHotKeyCenter.h"
#include "Platform/HotKeys/MediaKeys.h"
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"
#include "Platform/StandIns/MenuBarStatusArea.h"

#include "ThreadChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace orvel;

// The fakes stand in for backends that may only be used on the interface thread, so they refuse
// a worker thread as those backends do: a test that drives one from elsewhere ends there instead
// of passing where the application would abort. The fakes are made on the test's thread, as a
// test makes them, and only the call is made from a worker.
TEST(InProcessFakesThreadDeathTest, ACallFromAWorkerThreadEndsTheProgramNamingTheEntryPoint) {
    if (!orvelTestChecksThreads) {
        GTEST_SKIP() << "built without ORVEL_CHECK_THREADS";
    }
    InProcessAccessibility accessibility;
    InProcessWindowFrames frames;
    InProcessWaylandWindows waylandWindows;
    UnplaceableWaylandWindows unplaceable;
    InProcessMenuBarStatusArea statusArea;
    InProcessCameraSettings cameraSettings;
    InProcessHotKeyCenter hotKeys;
    InProcessMediaKeySource mediaKeys;
    InProcessBluetoothCenter bluetooth;
    InProcessScreenCaptureService screens;

    struct Case {
        // Matched against the function the check names.
        const char* entryPoint;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"InProcessAccessibility::isTrusted", [&] { (void)accessibility.isTrusted(); }},
        {"InProcessWindowFrames::requestFrame", [&] { frames.requestFrame(1, QRect(0, 0, 9, 9)); }},
        {"InProcessWaylandWindows::placeActiveWindow",
         [&] { waylandWindows.placeActiveWindow({}, [](std::optional<QRect>) {}); }},
        {"UnplaceableWaylandWindows::canPlace", [&] { (void)unplaceable.canPlace(); }},
        {"InProcessMenuBarStatusArea::addItem",
         [&] { (void)statusArea.addItem(20, QStringLiteral("item")); }},
        {"InProcessCameraSettings::open", [&] { cameraSettings.open(); }},
        {"InProcessHotKeyCenter::setHandler", [&] { hotKeys.setHandler({}); }},
        {"InProcessMediaKeySource::stop", [&] { mediaKeys.stop(); }},
        {"InProcessBluetoothCenter::devices", [&] { (void)bluetooth.devices(); }},
        {"InProcessScreenCaptureService::mainDisplayID", [&] { (void)screens.mainDisplayID(); }},
    };

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.entryPoint);
        // On the test's own thread the call goes through.
        each.call();
        EXPECT_DEATH(std::thread(each.call).join(),
                     std::string(each.entryPoint) + ".*called off the interface thread");
    }
}
