#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// The Wayland windows of the session, which X11 does not show: in a Wayland session the window in
// front is often one of them. Only the desktop can move them, and only KDE Plasma's lets an
// application ask it to (KWin's scripting over D-Bus); elsewhere they cannot be placed.
// Interface thread only.
class WaylandWindows {
public:
    // Where the window goes on each screen: the window takes the frame of the screen that holds
    // its midpoint, or the first one's when none does.
    struct ScreenTarget {
        QRect screen;
        QRect frame;
        friend bool operator==(const ScreenTarget&, const ScreenTarget&) = default;
    };
    // The window's frame after the move (decorations included); none when no window of another
    // application was in front to move, or the desktop did not answer.
    using Placed = std::function<void(std::optional<QRect>)>;

    virtual ~WaylandWindows() = default;

    // Whether the desktop lets an application place the window in front.
    [[nodiscard]] virtual bool canPlace() const = 0;
    // Moves the window in front (never one of this process) to its target. Does not block: `done`
    // runs on the interface thread once the desktop has answered, at once when it cannot place.
    virtual void placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) = 0;

    // The application of the window in front, as the desktop names it.
    struct Application {
        // Its desktop entry id (a Wayland window's app id), as the window declares it.
        QString desktopFileName;
        // Its window class (an X11 window's WM_CLASS; a Wayland window's app id) and program.
        QString resourceClass;
        QString resourceName;
        qint64 processID = 0;
        // Whether the window is an X11 one (an XWayland client's), not a Wayland client's.
        bool isX11 = false;
        friend bool operator==(const Application&, const Application&) = default;
    };
    using Told = std::function<void(std::optional<Application>)>;
    // Asks the desktop whose window is in front. Does not block: `done` runs on the interface
    // thread once the desktop has answered, with none where no window is in front or the desktop
    // cannot tell (at once where it never can).
    virtual void activeApplication(Told done) {
        assertInterfaceThread();
        done(std::nullopt);
    }
    // Starts or stops following which window the desktop makes active, as it does so, so that
    // applicationCopiedAt() can tell a moment just past.
    virtual void followActivations(bool following) {
        assertInterfaceThread();
        static_cast<void>(following);
    }
    // The application whose window a copy offered at `when` was made in (milliseconds since the
    // epoch, on the system clock): the window active then, or the one active a moment before
    // when it went away meanwhile (ActivationHistory::copiedAt); the window in front now may have
    // come forward after that, when the one that was active closed. Does not block, like
    // activeApplication(); none where no window was active then or the desktop cannot tell. Where
    // activations are not followed, the window in front now.
    virtual void applicationCopiedAt(std::int64_t when, Told done) {
        static_cast<void>(when);
        activeApplication(std::move(done));
    }

    // The session's: null in an X11 session, where every window is an X11 one; KWin's on KDE
    // Plasma; one that cannot place elsewhere.
    static WaylandWindows* shared();
};

// The windows a desktop made active, each with the moment it did (milliseconds since the epoch,
// on the system clock), and the moments windows went away (closed or hidden); the latest `kept`
// of each are kept. Tells which one was active at a moment just past, however late the telling of
// each arrived.
class ActivationHistory {
public:
    static constexpr qsizetype kept = 64;
    // How long after the desktop took a copy its offer may reach this process: a window that
    // went away within that time before the offer arrived is still the one the copy was made in.
    static constexpr std::int64_t offerDelay = 250;

    // `application` is active from `since` on, its window known by `window`; none: no window
    // is. A `since` of 0: since before the history began.
    void record(std::int64_t since, std::optional<WaylandWindows::Application> application,
                const QString& window = {}) {
        qsizetype at = m_entries.size();
        while (at > 0 && m_entries.at(at - 1).since > since) {
            --at;
        }
        m_entries.insert(at, Entry{since, std::move(application), window});
        if (m_entries.size() > kept) {
            m_entries.removeFirst();
        }
    }
    // The window `window` went away (closed, hidden) at `at`.
    void recordGone(std::int64_t at, const QString& window) {
        m_gone.append(Gone{at, window});
        if (m_gone.size() > kept) {
            m_gone.removeFirst();
        }
    }
    // The application active at `when`: the latest activation at or before it, none where it
    // was no window; unknown (the outer none) where the history does not reach back that far.
    [[nodiscard]] std::optional<std::optional<WaylandWindows::Application>>
    at(std::int64_t when) const {
        const qsizetype index = entryAt(when);
        if (index < 0) {
            return std::nullopt;
        }
        return m_entries.at(index).application;
    }
    // The application a copy whose offer arrived at `offeredAt` was made in: the one active
    // then, unless a window active within `offerDelay` before went away by a moment after and no
    // other offer arrived since it went (the latest such). An application that hides or closes
    // its window as it copies does so before its copy's offer arrives, and the window then in
    // front never made it; a window the user merely left is still there, and a window gone gave
    // at most the first offer after it went. Keeps the offer's moment for the next question.
    [[nodiscard]] std::optional<std::optional<WaylandWindows::Application>>
    copiedAt(std::int64_t offeredAt) {
        const auto answer = madeAt(offeredAt);
        m_offers.append(offeredAt);
        if (m_offers.size() > kept) {
            m_offers.removeFirst();
        }
        return answer;
    }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() {
        m_entries.clear();
        m_gone.clear();
        m_offers.clear();
    }

private:
    [[nodiscard]] std::optional<std::optional<WaylandWindows::Application>>
    madeAt(std::int64_t offeredAt) const {
        const qsizetype now = entryAt(offeredAt);
        if (now < 0) {
            return std::nullopt;
        }
        for (qsizetype index = now; index >= 0; --index) {
            const Entry& entry = m_entries.at(index);
            const auto wentJustBefore = [&](const Gone& gone) {
                return gone.window == entry.window && gone.at >= entry.since &&
                       gone.at <= offeredAt + offerDelay &&
                       std::ranges::none_of(m_offers, [&](std::int64_t offer) {
                           return offer >= gone.at && offer < offeredAt;
                       });
            };
            if (entry.application && !entry.window.isEmpty() &&
                std::ranges::any_of(m_gone, wentJustBefore)) {
                return entry.application;
            }
            if (entry.since <= offeredAt - offerDelay) {
                break;
            }
        }
        return m_entries.at(now).application;
    }
    [[nodiscard]] qsizetype entryAt(std::int64_t when) const {
        for (qsizetype index = m_entries.size() - 1; index >= 0; --index) {
            if (m_entries.at(index).since <= when) {
                return index;
            }
        }
        return -1;
    }

    struct Entry {
        std::int64_t since = 0;
        std::optional<WaylandWindows::Application> application;
        QString window;
    };
    struct Gone {
        std::int64_t at = 0;
        QString window;
    };
    QList<Entry> m_entries;
    QList<Gone> m_gone;
    // The moments of the offers asked about.
    QList<std::int64_t> m_offers;
};

// A desktop that lets no application place its Wayland windows.
class UnplaceableWaylandWindows final : public WaylandWindows {
public:
    [[nodiscard]] bool canPlace() const override {
        assertInterfaceThread();
        return false;
    }
    void placeActiveWindow(const QList<ScreenTarget>&, Placed done) override {
        assertInterfaceThread();
        done(std::nullopt);
    }
};

// A Wayland window as the test sets it up; requests take effect at once and are recorded.
class InProcessWaylandWindows final : public WaylandWindows {
public:
    [[nodiscard]] bool canPlace() const override {
        assertInterfaceThread();
        return true;
    }
    void placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) override {
        assertInterfaceThread();
        m_requests.append(targets);
        if (!m_active || targets.isEmpty()) {
            done(std::nullopt);
            return;
        }
        const QPoint middle = m_active->center();
        ScreenTarget chosen = targets.constFirst();
        for (const ScreenTarget& each : targets) {
            if (each.screen.contains(middle)) {
                chosen = each;
                break;
            }
        }
        m_active = chosen.frame;
        done(m_active);
    }

    void activeApplication(Told done) override {
        assertInterfaceThread();
        done(m_application);
    }
    // From the activations the test recorded, where it recorded any; else the one in front.
    void applicationCopiedAt(std::int64_t when, Told done) override {
        assertInterfaceThread();
        if (m_activations.isEmpty()) {
            done(m_application);
            return;
        }
        done(m_activations.copiedAt(when).value_or(std::nullopt));
    }
    // `application` made active at `since`, in its window `window`; it is in front from then on.
    void activate(std::int64_t since, std::optional<Application> application,
                  const QString& window = {}) {
        m_activations.record(since, application, window);
        m_application = std::move(application);
    }
    // The window `window` went away at `at`.
    void windowGone(std::int64_t at, const QString& window) {
        m_activations.recordGone(at, window);
    }

    void setActiveWindow(std::optional<QRect> frame) { m_active = frame; }
    void setActiveApplication(std::optional<Application> application) {
        m_application = std::move(application);
    }
    [[nodiscard]] std::optional<QRect> activeWindow() const { return m_active; }
    [[nodiscard]] const QList<QList<ScreenTarget>>& requests() const { return m_requests; }

private:
    std::optional<QRect> m_active;
    std::optional<Application> m_application;
    ActivationHistory m_activations;
    QList<QList<ScreenTarget>> m_requests;
};

} // namespace orvel
