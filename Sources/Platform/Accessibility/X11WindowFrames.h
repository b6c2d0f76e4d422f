#pragma once

#include "Platform/Accessibility/WindowFrames.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace orvel {

namespace x11frames {
struct Display;
}

// The window in front and its frame on X11, through the window manager's EWMH hints: the front
// window is the root's _NET_ACTIVE_WINDOW (the desktop and panels do not count), a frame is the
// client's geometry widened by its _NET_FRAME_EXTENTS, and a move is a _NET_MOVERESIZE_WINDOW
// request (after a _NET_WM_STATE request that drops a maximised state). A window is ours when its
// _NET_WM_PID names this process. Where no window manager
// runs, the window is configured directly. A request is settled once the client window's
// ConfigureNotify reports the frame asked for, or after the settle wait (200 ms). The questions
// (the front window, a frame, whose a window is) share one connection, made at the first and
// kept: the notch asks for the front window as the pointer reaches it and as it opens, where a
// connection of their own (its greeting and atoms) cost several round trips each time. A broken
// connection is made again, and the question that met the break asked again on it, so a display
// that went away and came back is found again. Each request has a connection of its own.
class X11WindowFrames final : public WindowFrames {
public:
    // An empty display name means $DISPLAY. `settleWait`: how long a request waits for the
    // window manager to configure the window.
    explicit X11WindowFrames(QByteArray displayName = {},
                             std::chrono::milliseconds settleWait = defaultSettleWait);
    ~X11WindowFrames() override;
    X11WindowFrames(const X11WindowFrames&) = delete;
    X11WindowFrames& operator=(const X11WindowFrames&) = delete;

    [[nodiscard]] std::optional<WindowID> frontWindow() override;
    [[nodiscard]] std::optional<QRect> frame(WindowID window) override;
    // The window's _NET_WM_PID is this process's id.
    [[nodiscard]] bool isOwnWindow(WindowID window) override;
    using WindowFrames::requestFrame;
    void requestFrame(WindowID window, const QRect& frame, std::function<void()> settled) override;

    static constexpr std::chrono::milliseconds defaultSettleWait{200};

    // The first word of a _NET_MOVERESIZE_WINDOW request that sets position and size with the
    // frame's top left as reference point, sent as a pager would.
    static constexpr std::uint32_t moveResizeFlags =
        1u /* NorthWestGravity */ | (0xfu << 8) /* x, y, width, height */ | (2u << 12);

private:
    // The answer of `question` asked over the kept connection; `none` without a display.
    template <typename Answer, typename Question> Answer ask(Answer none, Question question);

    QByteArray m_displayName;
    std::chrono::milliseconds m_settleWait;
    std::unique_ptr<x11frames::Display> m_questions;
};

} // namespace orvel
