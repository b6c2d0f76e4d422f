#pragma once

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

// The desktop entry id for a window class: the first of the instance name, the class name and
// the class name in lower case that names an installed entry; otherwise the class name itself.
// `entryExists` answers whether "<id>.desktop" is installed.
[[nodiscard]] QString
bundleIDForWindowClass(const QString& instance, const QString& className,
                       const std::function<bool(const QString&)>& entryExists);

} // namespace orvel
