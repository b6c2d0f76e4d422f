#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

// The session the application runs in, as its environment tells: a Wayland session (whose X11
// windows XWayland serves) or an X11 one, and the desktop that runs it. In a Wayland session an
// application reaches only its own windows and X11 ones through X11: the areas that act on the
// rest of the desktop (window placement, screenshots, keep-awake, idle time) pick the
// desktop's own services there.
struct DesktopSession {
    enum class Kind { x11, wayland };
    enum class Desktop { kde, gnome, other };

    Kind kind = Kind::x11;
    Desktop desktop = Desktop::other;
    // Whether an X11 display is there (in a Wayland session: XWayland).
    bool hasX11Display = true;

    [[nodiscard]] bool isWayland() const { return kind == Kind::wayland; }

    // From the variables `environment` reads (empty when unset): WAYLAND_DISPLAY or
    // XDG_SESSION_TYPE=wayland make a Wayland session; XDG_CURRENT_DESKTOP (a colon-separated
    // list) names the desktop; DISPLAY the X11 display.
    [[nodiscard]] static DesktopSession
    fromEnvironment(const std::function<QByteArray(const char*)>& environment);
    // This process's, read once at the first call.
    [[nodiscard]] static const DesktopSession& current();

    // "X11" or "Wayland (KDE Plasma)" and the like, for the log.
    [[nodiscard]] QString description() const;

    friend bool operator==(const DesktopSession&, const DesktopSession&) = default;
};

// How far one of the tools that act on the rest of the desktop reaches in a session: its name
// and a plain word on what works, as the log at start tells them.
struct SessionTool {
    QString name;
    QString reach;
    friend bool operator==(const SessionTool&, const SessionTool&) = default;
};

// What the desktop was found to offer once asked, beyond what the environment tells.
struct SessionServices {
    // The desktop portal bound the global shortcuts: they fire whatever window is in front.
    bool portalShortcuts = false;
    // The compositor tells its Wayland clients how long the seat is idle.
    bool idleNotifier = false;
    // Which of the services that hold a keep-awake session are on their buses; none until
    // asked. logind (on the system bus) keeps the system from sleeping, the display's
    // inhibitor (the screen saver service, on GNOME its session manager) the screen.
    struct KeepAwake {
        bool logind = false;
        bool displayInhibitor = false;
        friend bool operator==(const KeepAwake&, const KeepAwake&) = default;
    };
    std::optional<KeepAwake> keepAwake;

    // What the application has found so far in this process (interface thread).
    [[nodiscard]] static SessionServices& found();

    friend bool operator==(const SessionServices&, const SessionServices&) = default;
};

// The tools whose reach the session decides, in a fixed order: window placement, screenshots,
// global hot keys (at `hotKeysTool`), keystrokes into other windows, keep-awake (at
// `keepAwakeTool`) and the idle time.
inline constexpr qsizetype hotKeysTool = 2;
inline constexpr qsizetype keepAwakeTool = 4;
[[nodiscard]] QList<SessionTool> sessionTools(const DesktopSession& session,
                                              const SessionServices& services = {});

// A tool's name or reach from sessionTools() in the interface's language, for the settings
// window; the log at start writes them as they stand.
[[nodiscard]] QString localizedSessionText(const QString& text);

} // namespace orvel
