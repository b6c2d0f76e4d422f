#pragma once

#include "OrvelUI/Actions/NamedAction.h"
#include "OverlayKit/OverlayContent.h"

#include <functional>

namespace orvel {

class AlertCoordinator;
class MeetingModel;

// The takeover's actions: `snoozeCurrentAlert` and `dismissCurrentAlert` (their global shortcuts:
// the takeover on screen, if any) and `debugOverlay`: the takeover of the next meeting, or of
// a sample meeting when the calendar has none after three seconds, that any button only closes
// (ORVEL_DEBUG_OVERLAY, any value, at start with a tray item). `readiness` is what the takeover
// says about the microphone, the output and the camera.
[[nodiscard]] ActionSource takeoverActions(ActionContext& context, AlertCoordinator& alerts,
                                           MeetingModel& model,
                                           std::function<OverlayReadiness()> readiness);

} // namespace orvel
