#pragma once

#include "ClipboardUI/FrontApplication.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// What the clipboard module asks of the desktop: who is in front (the paste target), who holds
// the clipboard (the source of a copy) and pasting into an application. Interface thread only.
class ClipboardDesktop {
public:
    virtual ~ClipboardDesktop() = default;

    // The application whose window is in front; none when no window is active or the display
    // cannot be reached.
    [[nodiscard]] virtual std::optional<FrontApplication> frontApplication() = 0;
    // The application that holds the clipboard, whatever window has the focus; none when no
    // application can be named.
    [[nodiscard]] virtual std::optional<FrontApplication> copySource() = 0;
    // The application whose Wayland window is in front (a window X11 does not see), for a copy
    // made in a Wayland window; `done` hears it once on the interface thread, at once or when
    // the desktop has answered, and none where the desktop cannot tell.
    using ApplicationTold = std::function<void(std::optional<FrontApplication>)>;
    virtual void activeWaylandApplication(ApplicationTold done) { done(std::nullopt); }
    // The application whose Wayland window was active when a copy that did not come through
    // XWayland was offered, at `offeredAt` (milliseconds since the epoch; none: the window in
    // front now). Never an X11 window's or this process's own: such a copy was not made there.
    virtual void waylandCopySource(std::optional<std::int64_t> offeredAt, ApplicationTold done) {
        static_cast<void>(offeredAt);
        activeWaylandApplication(std::move(done));
    }
    // While copies are recorded, the desktop follows which window is active, for
    // waylandCopySource().
    virtual void followWaylandCopies(bool following) { static_cast<void>(following); }
    // Whether synthetic keystrokes may be sent.
    [[nodiscard]] virtual bool isTrusted() = 0;
    // Told whether the paste shortcut reached the target's window.
    using PasteDone = std::function<void(bool typed)>;

    // Brings the target's window forward and types the paste shortcut into it; false when that
    // could not be begun. `done` then hears, once, whether the keys were typed into the target
    // (false when the window did not come forward in time, or nothing could be begun).
    virtual bool sendPaste(const FrontApplication& target, PasteDone done = {}) = 0;
};

} // namespace orvel
