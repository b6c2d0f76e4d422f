#pragma once

#include "AXKit/Keystroke.h"

#include <QString>

namespace orvel {

class Accessibility;
class RunningApplications;

// Types a keystroke into a running application, which need not be in front: its first window
// is brought forward and the keys go there. Command is sent as Control, the application
// shortcut modifier on Linux desktops. Interface thread only.
namespace KeystrokeSender {

// True when the key events were handed to the display server for the first running instance
// of `bundleIdentifier`; false, with a log line, without trust or a running instance, and
// false when the application has no window or the key has no X11 counterpart.
bool send(const Keystroke& keystroke, const QString& bundleIdentifier);
bool send(const Keystroke& keystroke, const QString& bundleIdentifier, Accessibility& accessibility,
          RunningApplications& applications);

} // namespace KeystrokeSender

} // namespace orvel
