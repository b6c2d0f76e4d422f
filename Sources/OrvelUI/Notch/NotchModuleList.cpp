#include "OrvelUI/Notch/NotchModuleList.h"

#include "ClipboardKit/ClipboardStore.h"
#include "MeetingControl/MeetingController.h"
#include "OrvelBase/Logging.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/AwakeModules.h"
#include "OrvelUI/Notch/CaptureModules.h"
#include "OrvelUI/Notch/ClipboardModules.h"
#include "OrvelUI/Notch/DeviceModules.h"
#include "OrvelUI/Notch/DictationModules.h"
#include "OrvelUI/Notch/DisplayWeatherModules.h"
#include "OrvelUI/Notch/NotificationTimerModules.h"
#include "OrvelUI/Notch/NowPlayingModules.h"
#include "OrvelUI/Notch/PlacementModules.h"
#include "OrvelUI/Notch/ShelfModules.h"
#include "OrvelUI/Notch/SystemMonitorModules.h"

namespace orvel {

namespace {

// The in-meeting controls as the meeting controller carries them out; leaving a meeting the
// service cannot be told to leave brings the model's meeting forward through its link.
NotchMeetingActions meetingActions(const std::shared_ptr<MeetingController>& controller,
                                   MeetingModel& model) {
    NotchMeetingActions actions;
    actions.refresh = [controller](MeetingProvider provider) { controller->refresh(provider); };
    actions.setMuted = [controller](bool muted, MeetingProvider provider) {
        controller->setMuted(muted, provider);
    };
    actions.toggleCamera = [controller](MeetingProvider provider) {
        controller->toggleCamera(provider, {});
    };
    actions.leave = [controller, &model](MeetingProvider provider) {
        std::optional<DetectedLink> link;
        if (const auto next = model.nextMeeting()) {
            const QList<DetectedLink> links = model.links(*next);
            if (!links.isEmpty()) {
                link = links.first();
            }
        }
        controller->exit(provider, link);
    };
    actions.liveEnvironment = [controller](MeetingProvider provider) {
        return notchLiveEnvironment(*controller, provider);
    };
    return actions;
}

} // namespace

std::vector<NotchModuleFactory>
standardNotchModules(std::shared_ptr<ClipboardStore> clipboardStore) {
    // In this order, each where it belongs once it exists: "awake", "battery", "systemmonitor",
    // "timer", "focus", "shelf", "nowplaying", "clipboard" (only with a clipboard store),
    // "weather", "bluetooth", "systemhud", "capture", "window", "dictation", "menubar",
    // "notifications", "forcedelete". A factory answers null to leave its module out.
    std::vector<NotchModuleFactory> modules;
    modules.push_back(awakeModuleFactory());
    modules.push_back(batteryModuleFactory());
    modules.push_back(systemMonitorModuleFactory());
    modules.push_back(timerModuleFactory());
    modules.push_back(focusModuleFactory());
    modules.push_back(shelfModuleFactory());
    modules.push_back(nowPlayingModuleFactory());
    if (clipboardStore) {
        modules.push_back(clipboardModuleFactory(std::move(clipboardStore)));
    }
    modules.push_back(weatherModuleFactory());
    modules.push_back(bluetoothModuleFactory());
    modules.push_back(systemHUDModuleFactory());
    modules.push_back(captureModuleFactory());
    modules.push_back(windowModuleFactory());
    modules.push_back(dictationModuleFactory());
    modules.push_back(menuBarModuleFactory());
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
    environment.activitySources.push_back(chargerWatcherFactory());
    environment.activitySources.push_back(downloadsWatcherFactory());
    // The meeting controller behind the live band's and the meeting tab's controls and the
    // takeover's readiness row.
    auto meetings = std::make_shared<MeetingController>(MeetingController::Effects::system(),
                                                        context.scheduler);
    environment.meetingControls =
        std::make_shared<MeetingControllerControls>(meetings, context.model, context.settings);
    environment.meetingActions = meetingActions(meetings, context.model);
    std::shared_ptr<ClipboardStore> clipboardStore;
    if (auto opened = ClipboardStore::open()) {
        clipboardStore = std::move(*opened);
    } else {
        qCWarning(lcNotch).noquote() << "clipboard history unavailable:" << opened.error().message;
    }
    auto coordinator = std::make_shared<NotchCoordinator>(
        std::move(environment), standardNotchModules(std::move(clipboardStore)));
    return std::make_unique<NotchModules>(notchModules(std::move(coordinator)));
}

} // namespace orvel
