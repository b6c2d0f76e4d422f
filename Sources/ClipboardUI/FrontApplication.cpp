#include "ClipboardUI/FrontApplication.h"

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Workspace/DesktopEntries.h"

#include <xcb/xcb.h>

#include <memory>

namespace orvel {

namespace {

struct Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    x11windows::Atoms atoms;

    ~Connection() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }
};

Connection* sharedConnection() {
    static std::unique_ptr<Connection> shared;
    if (shared && xcb_connection_has_error(shared->connection) != 0) {
        shared.reset();
    }
    if (!shared) {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        auto made = std::make_unique<Connection>();
        made->connection = connection;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return nullptr;
        }
        made->root = screens.data->root;
        const auto atoms = x11windows::Atoms::intern(connection);
        if (!atoms) {
            return nullptr;
        }
        made->atoms = *atoms;
        shared = std::move(made);
    }
    return shared.get();
}

} // namespace

QString bundleIDForWindowClass(const QString& instance, const QString& className,
                               const std::function<bool(const QString&)>& entryExists) {
    for (const QString& candidate : {instance, className, className.toLower()}) {
        if (!candidate.isEmpty() && entryExists(candidate)) {
            return candidate;
        }
    }
    return className.isEmpty() ? instance : className;
}

std::optional<FrontApplication> x11FrontApplication() {
    Connection* x = sharedConnection();
    if (x == nullptr) {
        return std::nullopt;
    }
    const std::optional<xcb_window_t> window =
        x11windows::activeWindow(x->connection, x->root, x->atoms);
    if (!window || *window == XCB_NONE) {
        return std::nullopt;
    }
    FrontApplication front;
    front.windowID = *window;
    front.processID = x11windows::processID(x->connection, *window, x->atoms).value_or(0);
    if (const auto windowClass = x11windows::windowClass(x->connection, *window)) {
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        std::optional<desktopentries::DesktopEntry> entry;
        const QString id = bundleIDForWindowClass(
            windowClass->instance, windowClass->className, [&](const QString& candidate) {
                const auto path = desktopentries::findDesktopEntry(
                    candidate + QStringLiteral(".desktop"), directories);
                if (path) {
                    entry = desktopentries::readDesktopEntry(*path);
                }
                return path.has_value();
            });
        if (!id.isEmpty()) {
            front.bundleID = id;
        }
        const QString name = entry && !entry->name.isEmpty() ? entry->name : windowClass->className;
        if (!name.isEmpty()) {
            front.name = name;
        }
    }
    if (!front.bundleID && front.processID == 0) {
        return std::nullopt;
    }
    return front;
}

} // namespace orvel
