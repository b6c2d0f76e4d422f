#pragma once

#include "OrvelUI/Actions/NamedAction.h"

namespace orvel {

class MeetingControllerControls;
class MeetingModel;

// The meetings' actions: `joinNextMeeting` (its global shortcut: the next meeting's one link,
// else the tray item's panel to choose from) and `tabDiagnostic` (a browser's desktop-entry id,
// empty for the default browser: writes what its front tab shows as "[sekme] " lines;
// ORVEL_DEBUG_TAB, "1" for the default browser, at start with a tray item).
[[nodiscard]] ActionSource meetingActions(ActionContext& context, MeetingModel& model,
                                          const MeetingControllerControls& controls);

} // namespace orvel
