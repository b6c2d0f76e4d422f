/*
 * Builds a lookup that finds the application behind a process ID by searching the X11 desktop's
 * managed windows. Each call connects, picks the default screen's root, interns the atoms and
 * compares window owners until one matches. Nothing is cached between calls, and a failure at any
 * stage reads the same as a process without windows.
 */
#include "ForceDeleteUI/DesktopApplications.h"

#include "Platform/Accessibility/X11Windows.h"

#include <xcb/xcb.h>

#include <memory>

namespace orvel {

ProcessApplicationLookup desktopApplicationLookup(QByteArray displayName) {
    return [displayName](std::int32_t pid) -> std::optional<ProcessApplication> {
        int screenNumber = 0;
        // xcb_connect returns a connection object even on failure, so the error is asked for
        // separately and xcb_disconnect must run in either case.
        const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber),
            &xcb_disconnect);
        if (xcb_connection_has_error(connection.get()) != 0) {
            return std::nullopt;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        // XCB screens can only be stepped through: display ":0.1" sets screenNumber to 1, which
        // takes one step.
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return std::nullopt;
        }
        const xcb_window_t root = screens.data->root;
        const auto atoms = x11windows::Atoms::intern(connection.get());
        if (!atoms) {
            return std::nullopt;
        }
        for (const xcb_window_t window :
             x11windows::clientWindows(connection.get(), root, *atoms)) {
            // The first matching window names the application; later windows of the same process
            // are not consulted.
            if (x11windows::processID(connection.get(), window, *atoms) != pid) {
                continue;
            }
            ProcessApplication application;
            if (const auto windowClass = x11windows::windowClass(connection.get(), window)) {
                application.localizedName = windowClass->className;
            }
            application.isRegular = true;
            return application;
        }
        return std::nullopt;
    };
}

} // namespace orvel
