#pragma once

#include "AXKit/Keystroke.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace orvel {

class Accessibility;
class RunningApplications;

// Types a keystroke into a running application, which need not be in front: its active window,
// else its topmost, is brought forward and the keys go there once it is in front (never into
// another window meanwhile). Command is sent as Control, the application
// shortcut modifier on Linux desktops. Interface thread only.
namespace KeystrokeSender {

// Told whether the keys were typed into the target window; false, with a log line, when the
// window did not come forward and nothing was typed.
using Done = std::function<void(bool typed)>;

// True when the keystroke is on its way to a window of a running instance of
// `bundleIdentifier` (`done` then hears whether it arrived); false, with a log line, without
// trust or a running instance, and false when the application has no window or the key has no
// X11 counterpart.
bool send(const Keystroke& keystroke, const QString& bundleIdentifier, Accessibility& accessibility,
          RunningApplications& applications, Done done = {});

// The same for one window, by its X11 id, whatever program owns it: no desktop entry needed.
bool sendToWindow(const Keystroke& keystroke, quint64 window, Accessibility& accessibility,
                  Done done = {});

} // namespace KeystrokeSender

} // namespace orvel
