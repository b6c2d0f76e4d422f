#pragma once

#include <QList>

#include <memory>

class QWidget;

namespace orvel {

// What the takeover needs to know about the keyboard to tell the user the truth about it.
class OverlayFocusProbe {
public:
    virtual ~OverlayFocusProbe() = default;

    // Whether the takeover's keys are read without the input focus here (an X server), so that
    // its windows need not take the keyboard.
    [[nodiscard]] virtual bool readsKeysWithoutFocus() const = 0;
    // Whether Escape reaches the takeover whichever window has the keyboard: an X server's grab
    // sees it in every window, XWayland's in none of the Wayland windows (in a Wayland session
    // only the keyboard given to the takeover brings it its keys).
    [[nodiscard]] virtual bool readsEscapeAnywhere() const = 0;
    // Whether one of `windows` has the keyboard now. Some window managers hand it to every
    // window that appears, whatever the window asks for.
    [[nodiscard]] virtual bool keyboardIsIn(const QList<const QWidget*>& windows) const = 0;
};

// The running desktop's: the X server's input focus, and the window Qt gives its key events to.
[[nodiscard]] std::unique_ptr<OverlayFocusProbe> systemOverlayFocusProbe();

} // namespace orvel
