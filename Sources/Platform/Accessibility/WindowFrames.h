#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

// The window in front and its frame, for moving it within its screen. Coordinates are the
// windowing system's (origin at the top left of the virtual desktop, y growing downwards), and a
// frame is the whole window with the decorations the window manager draws around it.
// Interface thread only.
class WindowFrames {
public:
    using WindowID = quint64;

    virtual ~WindowFrames() = default;

    // The focused window of the application in front; none when nothing is in front, or when
    // what is in front is the desktop or a panel rather than an application's window.
    [[nodiscard]] virtual std::optional<WindowID> frontWindow() = 0;
    // The window's frame as it stands; none when it cannot be read (the window is gone).
    [[nodiscard]] virtual std::optional<QRect> frame(WindowID window) = 0;
    // Whether the window belongs to this process (the notch's panel, a window of ours): those are
    // never the user's window to move.
    [[nodiscard]] virtual bool isOwnWindow(WindowID window) = 0;
    // Asks for the window to take `frame`. A maximised window is unmaximised first, as it could
    // not be moved otherwise. Does not block: the window manager carries the request out, and
    // the application may keep a size of its own. `settled` (when given) runs on the interface
    // thread once the window has been configured to `frame`, or once the window manager has had
    // its time (about 200 ms) to do so: reading the frame back then tells whether it was.
    virtual void requestFrame(WindowID window, const QRect& frame,
                              std::function<void()> settled) = 0;
    void requestFrame(WindowID window, const QRect& frame) { requestFrame(window, frame, {}); }

    // The desktop's (X11 on $DISPLAY).
    static WindowFrames& shared();
};

// Windows as the test sets them up. A request takes effect at once, within the window's size
// limits; the requests are recorded.
class InProcessWindowFrames final : public WindowFrames {
public:
    struct Window {
        QRect frame;
        // The size the window keeps to, as an application that limits its size does.
        std::optional<QSize> minimumSize;
        std::optional<QSize> maximumSize;
        // A frame that can no longer be read, as when the window closed meanwhile.
        bool vanishesOnRequest = false;
    };
    struct Request {
        WindowID window = 0;
        QRect frame;
        friend bool operator==(const Request&, const Request&) = default;
    };

    using WindowFrames::requestFrame;

    [[nodiscard]] std::optional<WindowID> frontWindow() override {
        assertInterfaceThread();
        return m_front;
    }
    [[nodiscard]] bool isOwnWindow(WindowID window) override {
        assertInterfaceThread();
        return m_own.contains(window);
    }
    [[nodiscard]] std::optional<QRect> frame(WindowID window) override {
        assertInterfaceThread();
        ++m_frameReads;
        const auto found = m_windows.constFind(window);
        if (found == m_windows.cend()) {
            return std::nullopt;
        }
        return found->frame;
    }
    void requestFrame(WindowID window, const QRect& frame, std::function<void()> settled) override {
        assertInterfaceThread();
        apply(window, frame);
        if (!settled) {
            return;
        }
        if (m_settleLater) {
            m_unsettled.append(std::move(settled));
        } else {
            settled();
        }
    }
    void apply(WindowID window, const QRect& frame) {
        m_requests.append({window, frame});
        const auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            return;
        }
        if (found->vanishesOnRequest) {
            m_windows.erase(found);
            return;
        }
        QSize size = frame.size();
        if (found->minimumSize) {
            size = size.expandedTo(*found->minimumSize);
        }
        if (found->maximumSize) {
            size = size.boundedTo(*found->maximumSize);
        }
        found->frame = QRect(frame.topLeft(), size);
    }

    void setWindow(WindowID id, const Window& window) { m_windows.insert(id, window); }
    // The window closes: its frame can no longer be read.
    void removeWindow(WindowID id) { m_windows.remove(id); }
    // Marks a window as one of this process's own (the notch's panel).
    void setOwnWindow(WindowID id, bool own = true) {
        if (own) {
            m_own.insert(id);
        } else {
            m_own.remove(id);
        }
    }
    void setFrontWindow(std::optional<WindowID> window) { m_front = window; }
    // Requests settle only when the test says so (settleRequests), as a window manager that
    // takes its time.
    void setSettlesLater(bool later) { m_settleLater = later; }
    void settleRequests() {
        for (const auto& settled : std::exchange(m_unsettled, {})) {
            settled();
        }
    }
    [[nodiscard]] const QList<Request>& requests() const { return m_requests; }
    [[nodiscard]] int frameReads() const { return m_frameReads; }

private:
    QHash<WindowID, Window> m_windows;
    std::optional<WindowID> m_front;
    QSet<WindowID> m_own;
    QList<Request> m_requests;
    int m_frameReads = 0;
    bool m_settleLater = false;
    QList<std::function<void()>> m_unsettled;
};

} // namespace orvel
