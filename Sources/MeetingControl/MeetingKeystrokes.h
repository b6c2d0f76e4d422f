#pragma once

#include "AXKit/Keystroke.h"

#include <QString>

namespace orvel {

// What a meeting control asks a meeting service's window to do by keystroke.
enum class MeetingKeyAction { toggleMute, toggleVideo, leave };

// The keys that make a service's client on this desktop do `action`. The browser clients of
// Google Meet and Microsoft Teams take the same keys everywhere (Command is sent as Control).
// Zoom's desktop client for Linux binds its meeting actions to Alt combinations instead of the
// Command+Shift ones of its other clients, and leaves with Alt+Q (Command+W closes nothing of a
// meeting there), so the table carries those: the keystroke must perform the action, not merely
// be the one other platforms use.
//
//   service                 action        keys sent here
//   Zoom (us.zoom.xos)      toggleMute    Alt+A
//   Zoom (us.zoom.xos)      toggleVideo   Alt+V
//   Zoom (us.zoom.xos)      leave         Alt+Q
//   Google Meet (browser)   toggleVideo   Control+E       (Keystroke::meetToggleVideo)
//   Microsoft Teams (web)   toggleVideo   Control+Shift+O (Keystroke::teamsToggleVideo)
[[nodiscard]] Keystroke zoomKeystroke(MeetingKeyAction action);

} // namespace orvel
