#include "OrvelUI/Notch/NotchModuleList.h"

#include "ClipboardUI/ClipboardModuleRegistration.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "DictationKit/LinuxDictationDesktop.h"
#include "NotchModules/Awake/AwakeRegistration.h"
#include "NotchModules/Battery/BatteryRegistration.h"
#include "NotchModules/Bluetooth/BluetoothRegistration.h"
#include "NotchModules/Capture/CaptureRegistration.h"
#include "NotchModules/Dictation/DictationRegistration.h"
#include "NotchModules/Downloads/DownloadsRegistration.h"
#include "NotchModules/Focus/FocusRegistration.h"
#include "NotchModules/ForceDelete/ForceDeleteRegistration.h"
#include "NotchModules/MenuBar/MenuBarRegistration.h"
#include "NotchModules/Notifications/NotificationsRegistration.h"
#include "NotchModules/NowPlaying/NowPlayingRegistration.h"
#include "NotchModules/Power/PowerRegistration.h"
#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "NotchModules/Shelf/ShelfRegistration.h"
#include "NotchModules/SystemHUD/SystemHUDRegistration.h"
#include "NotchModules/Timer/TimerRegistration.h"
#include "NotchModules/Weather/WeatherRegistration.h"
#include "NotchModules/Window/WindowRegistration.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelUI/Notch/NotchFaces.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AtspiAccessibleApplications.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/AudioDevices/MicrophoneCapture.h"
#include "Platform/Backlight/SysfsBacklight.h"
#include "Platform/CaptureDevices/CameraSettings.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Focus/DesktopFocus.h"
#include "Platform/HotKeys/X11MediaKeySource.h"
#include "Platform/MediaPlayers/MediaPlayers.h"
#include "Platform/Pasteboard/QtPasteboard.h"
#include "Platform/Pasteboard/WaylandDataControl.h"
#include "Platform/Pasteboard/WaylandSessionClipboard.h"
#include "Platform/Pasteboard/X11SelectionReader.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/ScreenCapture/PortalScreenshots.h"
#include "Platform/ScreenCapture/QtScreenCaptureService.h"
#include "Platform/Screens/ScreenList.h"
#include "Platform/StandIns/MenuBarStatusArea.h"
#include "Platform/StandIns/SpeechRecognizer.h"
#include "Platform/Workspace/FreedesktopFileRevealer.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "SystemMonitorUI/SystemMonitorModuleRegistration.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace orvel {

namespace {

// In GNOME Shell's Wayland session only the accessibility bus tells whose Wayland window is in
// front; followed from the first notch on, for the process's life. Null elsewhere.
AccessibleApplications* accessibleApplications() {
    static AccessibleApplications* applications = []() -> AccessibleApplications* {
        const DesktopSession& session = DesktopSession::current();
        if (!session.isWayland() || session.desktop != DesktopSession::Desktop::gnome) {
            return nullptr;
        }
        return new AtspiAccessibleApplications(QDBusConnection::sessionBus(), QtScheduler::shared(),
                                               QCoreApplication::applicationPid());
    }();
    return applications;
}

} // namespace

std::vector<NotchModuleFactory> standardNotchModules(ClipboardStoreOpening openClipboardStore) {
    // One factory per id of `notchModuleIDs`, in its order (NotchModuleListTests fails when the
    // two part). The clipboard's only with a way to open its store; a factory answers null to
    // leave its module out.
    const ScreenList& screens = ScreenList::system();
    std::vector<NotchModuleFactory> modules;
    modules.push_back(awakeModuleFactory(RunningApplications::shared()));
    modules.push_back(batteryModuleFactory(PowerSources::system()));
    modules.push_back(systemMonitorModuleFactory());
    modules.push_back(timerModuleFactory());
    modules.push_back(focusModuleFactory(DesktopFocus::system()));
    std::shared_ptr<Workspace> workspace = XdgWorkspace::shared();
    modules.push_back(
        shelfModuleFactory({.workspace = workspace,
                            .revealer = std::make_shared<FreedesktopFileRevealer>(workspace),
                            .desktop = std::make_shared<LocalShelfDesktop>()}));
    modules.push_back(nowPlayingModuleFactory(
        NowPlayingServices::system(MediaPlayers::system(), AudioDevices::system())));
    if (openClipboardStore) {
        // In a Wayland session the compositor's data control, where offered, tells of every copy
        // in any window at once; XWayland's clipboard, on KWin, hears of a Wayland window's copy
        // only when an X11 window next gets the keyboard. The data control is connected off the
        // interface thread: XWayland's clipboard serves until then, and again whenever the
        // compositor ends the data control.
        std::shared_ptr<Pasteboard> clipboard = std::make_shared<QtPasteboard>();
        std::shared_ptr<PasteboardReader> clipboardReader = std::make_shared<X11SelectionReader>();
        if (DesktopSession::current().isWayland()) {
            auto session = std::make_shared<WaylandSessionClipboard>(
                std::move(clipboard), std::move(clipboardReader),
                [] { return WaylandDataControl::connect(); }, QtScheduler::shared());
            clipboardReader = session->reader();
            clipboard = std::move(session);
        }
        modules.push_back(clipboardModuleFactory(
            std::move(openClipboardStore), std::move(clipboard), std::move(clipboardReader),
            std::make_shared<X11ClipboardDesktop>(
                Accessibility::shared(), RunningApplications::shared(), WaylandWindows::shared(),
                accessibleApplications())));
    }
    modules.push_back(weatherModuleFactory());
    modules.push_back(bluetoothModuleFactory());
    modules.push_back(systemHUDModuleFactory({.audio = &AudioDevices::system(),
                                              .mediaKeys = std::make_shared<X11MediaKeySource>(),
                                              .backlight = std::make_shared<SysfsBacklight>()}));
    // XWayland's screen shows none of the Wayland windows: there the desktop portal takes the
    // pictures.
    modules.push_back(captureModuleFactory(
        std::make_shared<QtPasteboard>(), std::make_shared<QtScreenCaptureService>(screens),
        screens,
        DesktopSession::current().isWayland()
            ? std::make_shared<PortalScreenshots>(QDBusConnection::sessionBus())
            : nullptr));
    modules.push_back(windowModuleFactory(WindowMover(
        Accessibility::shared(), WindowFrames::shared(), screens, WaylandWindows::shared())));
    modules.push_back(
        dictationModuleFactory({std::make_shared<LinuxDictationDesktop>(
                                    Accessibility::shared(), RunningApplications::shared()),
                                std::make_shared<QtPasteboard>(), SpeechRecognizer::system(),
                                MicrophoneCapture::system()}));
    modules.push_back(menuBarModuleFactory(MenuBarStatusArea::shared(), screens));
    modules.push_back(notificationsModuleFactory());
    modules.push_back(forceDeleteModuleFactory());
    return modules;
}

std::unique_ptr<NotchModules> makeNotch(SubsystemContext& context,
                                        std::function<void()> openSettings) {
    NotchCoordinator::Environment environment;
    environment.scheduler = &context.scheduler;
    environment.now = context.now;
    environment.keepAwake = context.keepAwake;
    environment.metrics = context.metrics;
    environment.openSettings = std::move(openSettings);
    // The camera pill opens the desktop's camera privacy page only where there is one.
    if (std::shared_ptr<CameraSettings> camera = CameraSettings::system(); camera->canOpen()) {
        environment.openCameraSettings = [camera] { camera->open(); };
    }
    environment.activitySources.push_back(chargerWatcherFactory(PowerSources::system()));
    environment.activitySources.push_back(downloadsWatcherFactory());
    environment.meetingController = context.meetingController;
    auto coordinator = std::make_shared<NotchCoordinator>(
        std::move(environment), standardNotchModules(clipboardStoreOpening()));
    return std::make_unique<NotchModules>(notchModules(std::move(coordinator)));
}

} // namespace orvel
