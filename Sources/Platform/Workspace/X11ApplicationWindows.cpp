/*
 * Collects the hints by which a window can be matched to an application, all over one connection.
 * A window lacking some of them still gets its place in the result, with those fields left empty.
 */
#include "Platform/Workspace/X11ApplicationWindows.h"

#include <QByteArray>

namespace orvel::desktopapplications {

QList<applicationidentity::Window>
x11ApplicationWindows(const x11windows::DisplayConnection& display,
                      const QList<xcb_window_t>& windows) {
    QList<applicationidentity::Window> found;
    if (!display.isUsable()) {
        return found;
    }
    // The atom is the same for all windows of the display, so one lookup before the loop is
    // enough.
    const xcb_atom_t applicationID =
        x11windows::internAtom(display.connection, QByteArrayLiteral("_GTK_APPLICATION_ID"), true);
    found.reserve(windows.size());
    for (const xcb_window_t id : windows) {
        applicationidentity::Window window;
        // 0 stands for no process; callers check for it before matching by id.
        window.processID =
            x11windows::processID(display.connection, id, *display.atoms).value_or(0);
        if (const auto windowClass = x11windows::windowClass(display.connection, id)) {
            window.instance = windowClass->instance;
            window.className = windowClass->className;
        }
        window.applicationID = x11windows::textProperty(display.connection, id, applicationID);
        found.append(window);
    }
    return found;
}

} // namespace orvel::desktopapplications
