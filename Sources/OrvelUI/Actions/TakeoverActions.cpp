#include "OrvelUI/Actions/TakeoverActions.h"

#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"

namespace orvel {

namespace {

// How often and how long the debug overlay waits for the first meeting.
constexpr int debugOverlayRounds = 12;
constexpr TimeInterval debugOverlayWait = 0.25;

struct OverlayTargets {
    ActionContext& context;
    AlertCoordinator& alerts;
    MeetingModel& model;
    std::function<OverlayReadiness()> readiness;
};

void showDebugOverlay(const OverlayTargets& targets, int waited) {
    MeetingModel& model = targets.model;
    if (!model.nextMeeting() && waited < debugOverlayRounds) {
        targets.context.after(debugOverlayWait,
                              [targets, waited] { showDebugOverlay(targets, waited + 1); });
        return;
    }
    const Date now = targets.context.now();
    const MeetingEvent event = model.nextMeeting().value_or(debugSampleMeeting(now));
    std::optional<MeetingEvent> following;
    for (const MeetingEvent& upcoming : model.upcoming()) {
        if (upcoming.id != event.id) {
            following = upcoming;
            break;
        }
    }
    AlertCoordinator& alerts = targets.alerts;
    alerts.overlay().show(OverlayContent(event, model.links(event), now, following),
                          targets.readiness(),
                          [&alerts](const OverlayAction&) { alerts.overlay().hide(); });
}

} // namespace

ActionSource takeoverActions(ActionContext& context, AlertCoordinator& alerts, MeetingModel& model,
                             std::function<OverlayReadiness()> readiness) {
    const OverlayTargets overlay{context, alerts, model, std::move(readiness)};
    return [overlay] {
        AlertCoordinator& alerts = overlay.alerts;
        ActionList actions;
        actions.push_back({QStringLiteral("snoozeCurrentAlert"),
                           {},
                           false,
                           {},
                           [&alerts](const QVariant&) -> ActionResult {
                               Usage::send(UsageEvent::alertSnoozed);
                               alerts.snoozeVisibleAlert(300);
                               return {};
                           },
                           std::nullopt});
        actions.push_back({QStringLiteral("dismissCurrentAlert"),
                           {},
                           false,
                           {},
                           [&alerts](const QVariant&) -> ActionResult {
                               Usage::send(UsageEvent::alertDismissed);
                               alerts.dismissVisibleAlert();
                               return {};
                           },
                           std::nullopt});
        actions.push_back(
            {QStringLiteral("debugOverlay"),
             {},
             false,
             {},
             [overlay](const QVariant&) -> ActionResult {
                 showDebugOverlay(overlay, 0);
                 return {};
             },
             StartVariable{"ORVEL_DEBUG_OVERLAY", StartVariable::presence(), 0, true}});
        return actions;
    };
}

} // namespace orvel
