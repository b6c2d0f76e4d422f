#pragma once

#include "OverlayKit/OverlayKeyMonitor.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>

namespace orvel {

// The overlay's Escape read without the input focus: a passive grab on the root window for
// Escape, also with Caps Lock and Num Lock on, made on the application's own X connection so
// that the presses arrive in its event loop. Every other key (Return and Space too) goes on to
// the window that has the focus, so the user keeps typing where they were. The grab lives as
// long as the object; a key held down is reported once.
class OverlayKeyGrab final : public QAbstractNativeEventFilter {
public:
    // Whether the application runs on an X server, where the grabs are possible.
    [[nodiscard]] static bool isAvailable();

    // Grabs the keys; nullptr when the application does not run on an X server.
    [[nodiscard]] static std::unique_ptr<OverlayKeyGrab>
    grab(std::function<void(OverlayKey)> handler);
    ~OverlayKeyGrab() override;
    OverlayKeyGrab(const OverlayKeyGrab&) = delete;
    OverlayKeyGrab& operator=(const OverlayKeyGrab&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct State;
    explicit OverlayKeyGrab(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace orvel
