#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvel {

// An application with windows on the desktop, as the desktop session sees it.
struct ProcessApplication {
    QString localizedName;
    // The application's desktop-entry id; empty when unknown.
    QString desktopEntryID;
    // The application shows ordinary windows (so it may hold unsaved work).
    bool isRegular = true;
};

// Finds the application a process belongs to; none for a process without windows. The desktop
// layer supplies it (the window list of the X11 session); the privileged helper has none.
using ProcessApplicationLookup = std::function<std::optional<ProcessApplication>(std::int32_t pid)>;

// Asks the application of a process to quit as the user would (closing its windows); true when
// there was an application to ask. Called on the engine's worker thread.
using QuitRequest = std::function<bool(std::int32_t pid)>;

} // namespace orvel
