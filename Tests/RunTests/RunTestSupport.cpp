/*
 * Gives the run tests their common starting options and a view of the X display from outside the
 * application. A probe opens one XCB connection and keeps it until it is destroyed. Each question
 * is a blocking round trip on that connection, so an answer shows the server's state at that
 * moment and tests poll for changes. Replies are allocated by XCB and released here with free.
 */
#include "RunTestSupport.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvel::testsupport {

namespace {

// The 0 passed as only_if_exists makes the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

ApplicationRun::Options runOptions() {
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    return options;
}

// xcb_connect reports failure through an error state on the object it returns, so the constructor
// cannot tell; callers ask isConnected.
DisplayProbe::DisplayProbe(const QByteArray& display)
    : m_connection(xcb_connect(display.constData(), nullptr)) {}

DisplayProbe::~DisplayProbe() {
    xcb_disconnect(m_connection);
}

bool DisplayProbe::isConnected() const {
    return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0;
}

// Without a connection the list is empty, just as with no windows, so a test that expects a title
// to be absent must check isConnected first.
QStringList DisplayProbe::mappedWindowTitles() const {
    QStringList titles;
    if (!isConnected()) {
        return titles;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const xcb_atom_t name = atomNamed(m_connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atomNamed(m_connection, "UTF8_STRING");
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
    if (tree == nullptr) {
        return titles;
    }
    // The children array lies inside the tree reply, which therefore has to outlive the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[index]), nullptr);
        // A window destroyed since the tree was read gives a null reply and counts as unmapped.
        const bool mapped =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!mapped) {
            continue;
        }
        // The length counts 32-bit units, so at most 1024 bytes of a title are read. A property of
        // another type than UTF8_STRING returns no value and is skipped.
        xcb_get_property_reply_t* title = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, children[index], name, utf8, 0, 256),
            nullptr);
        if (title != nullptr && xcb_get_property_value_length(title) > 0) {
            titles.append(QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title)),
                                            xcb_get_property_value_length(title)));
        }
        std::free(title);
    }
    std::free(tree);
    return titles;
}

bool DisplayProbe::clipboardHasOwner() const {
    if (!isConnected()) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atomNamed(m_connection, "CLIPBOARD")),
        nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

QString errorName(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

} // namespace orvel::testsupport
