#pragma once

#include "Platform/Workspace/DesktopEntries.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace orvel {

// The application whose window is in front: its desktop entry id (without ".desktop"), the
// name it shows, the process that owns the window, and the window itself (its X11 id).
struct FrontApplication {
    std::optional<QString> bundleID;
    std::optional<QString> name;
    qint64 processID = 0;
    quint64 windowID = 0;

    friend bool operator==(const FrontApplication&, const FrontApplication&) = default;
};

// Asks who is in front now; none when no window is active or the display cannot be reached.
using FrontApplicationQuery = std::function<std::optional<FrontApplication>()>;

// The desktop's (X11 on $DISPLAY): the active window's process and class, matched to an
// installed desktop entry. Keeps one connection, opened on first use.
[[nodiscard]] std::optional<FrontApplication> x11FrontApplication();

// The application that holds the clipboard now: the client that owns the CLIPBOARD selection,
// known by the process its window (or the window it belongs to) announces, else by the process
// the X server knows for that client, and named by that process's client window and desktop
// entry. None when nothing owns the clipboard or the owner's process has no window that says
// which application it is (a command-line tool such as xclip), or when the owner is the
// compositor's bridge for a Wayland window's copy: such a copy has no source. Keeps one
// connection, opened on first use.
[[nodiscard]] std::optional<FrontApplication> x11ClipboardOwner();
// The same on the display `displayName` ($DISPLAY when empty), over a connection of its own,
// with the desktop entries of `directories`.
[[nodiscard]] std::optional<FrontApplication>
x11ClipboardOwner(const QByteArray& displayName, const desktopentries::XdgDirectories& directories);

// Who holds the CLIPBOARD selection of $DISPLAY: the application (x11ClipboardOwner), or, in a
// Wayland session, the compositor holding it for a copy made in a Wayland window
// (`heldForWayland`, no application then: whose window it was, X11 does not tell).
struct X11ClipboardOwnership {
    std::optional<FrontApplication> application;
    bool heldForWayland = false;
};
[[nodiscard]] X11ClipboardOwnership x11ClipboardOwnership();

// The application that names itself `name` on the accessibility bus, from the process
// `processID` (0 when not known): its desktop entry as an X11 window's is found (the sandbox's
// id, the name as an entry's id or window class, the entry whose command line the process runs)
// and the entry's name, else the name itself. None when neither names anything.
[[nodiscard]] std::optional<FrontApplication> accessibleApplication(const QString& name,
                                                                    qint64 processID);

// The application of a Wayland window as the compositor names it: its desktop entry id (the
// window's app id, else the entry whose StartupWMClass is its class, else its class matched to an
// installed entry's id, as x11ClipboardOwner() names an X11 window's; else the app id or class
// itself) and the entry's name. None when the window names nothing.
[[nodiscard]] std::optional<FrontApplication>
waylandWindowApplication(const QString& desktopFileName, const QString& resourceClass,
                         const QString& resourceName, qint64 processID);
// The same with the desktop entries of `directories`.
[[nodiscard]] std::optional<FrontApplication>
waylandWindowApplication(const QString& desktopFileName, const QString& resourceClass,
                         const QString& resourceName, qint64 processID,
                         const desktopentries::XdgDirectories& directories);

// The desktop entry id for a window class: the first of the instance name, the class name and
// the class name in lower case that names an installed entry; otherwise the class name itself.
// `entryExists` answers whether "<id>.desktop" is installed.
[[nodiscard]] QString
bundleIDForWindowClass(const QString& instance, const QString& className,
                       const std::function<bool(const QString&)>& entryExists);

} // namespace orvel
