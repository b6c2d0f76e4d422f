/*
 * Builds two actions that answer the current takeover and one that shows a takeover on demand. The
 * answers go to the coordinator, while the debug action polls the model through the context's
 * timer and then drives the coordinator's overlay directly. Context, coordinator and model are
 * held by reference, so they must outlive the source, its actions and a round still waiting.
 */
#include "OrvelUI/Actions/TakeoverActions.h"

#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"

namespace orvel {

namespace {

// How often and how long the debug overlay waits for the first meeting.
constexpr int debugOverlayRounds = 12;
// Seconds between rounds: 12 rounds of 0.25 make the longest wait 3 seconds.
constexpr TimeInterval debugOverlayWait = 0.25;

// Copied whole into each waiting round, so a round depends on no stack frame of the one before;
// only the referenced objects must still exist.
struct OverlayTargets {
    ActionContext& context;
    AlertCoordinator& alerts;
    MeetingModel& model;
    std::function<OverlayReadiness()> readiness;
};

// Waits without blocking by scheduling itself again with `waited` one higher. Started at 0, it
// looks at the model up to 13 times and goes ahead at once when a meeting is there, or at `waited`
// 12 without one.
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
    // The first upcoming meeting with another id, so the one being shown is not also announced as
    // the following one; it stays empty when there is no other.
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
        // Refers to the coordinator itself, not to the captured `overlay`, so the actions below do
        // not depend on the source's lifetime.
        AlertCoordinator& alerts = overlay.alerts;
        ActionList actions;
        actions.push_back({.name = QStringLiteral("snoozeCurrentAlert"),
                           .activate = [&alerts](const QVariant&) -> ActionResult {
                               Usage::send(UsageEvent::alertSnoozed);
                               // In seconds: five minutes.
                               alerts.snoozeVisibleAlert(300);
                               return {};
                           }});
        actions.push_back({.name = QStringLiteral("dismissCurrentAlert"),
                           .activate = [&alerts](const QVariant&) -> ActionResult {
                               Usage::send(UsageEvent::alertDismissed);
                               alerts.dismissVisibleAlert();
                               return {};
                           }});
        actions.push_back({.name = QStringLiteral("debugOverlay"),
                           .activate = [overlay](const QVariant&) -> ActionResult {
                               // Succeeds at once, even when the takeover itself appears only
                               // after some rounds.
                               showDebugOverlay(overlay, 0);
                               return {};
                           },
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_OVERLAY",
                                                          .read = StartVariable::presence(),
                                                          .needsStatusItem = true}});
        return actions;
    };
}

} // namespace orvel
