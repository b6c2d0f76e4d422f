/*
 * Measures the user's idle time by one query to the X screen-saver extension. Each call opens its
 * own connection and goes through its steps in order: connect, check the extension, find the root
 * of the default screen, ask. A step that fails ends the call with nothing.
 */
#include "Platform/Screens/X11IdleTime.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace orvel {

std::optional<double> readX11IdleSeconds(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // Closes the connection on each return path, also when xcb_connect handed back one in an error
    // state.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection,
                                                                               &xcb_disconnect);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    // Checked first because xcb shuts a connection down when a request needs an extension the
    // server lacks.
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (extension == nullptr || extension->present == 0) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return std::nullopt;
    }
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, screens.data->root), nullptr);
    if (info == nullptr) {
        return std::nullopt;
    }
    // The server counts in milliseconds: 2500 becomes 2.5.
    const double seconds = info->ms_since_user_input / 1000.0;
    std::free(info);
    return seconds;
}

} // namespace orvel
