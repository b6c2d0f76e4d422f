/*
 * Runs openbox as a child process on a given display and holds the constructor until it is ready
 * to manage windows. The constructor polls the root window over a short-lived connection of its
 * own and keeps the outcome in one flag, for callers to check before they map windows; the
 * destructor ends the process.
 */
#pragma once

#include "TestSupport/TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvel::testsupport {

// A real window manager (openbox) on the display, killed by its process id when the object
// goes; up once it has announced itself.
class OpenboxWindowManager final {
public:
    explicit OpenboxWindowManager(const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The flag stays false on this path; the destructor still kills a process that is slow to
        // start.
        if (!m_process.waitForStarted(5000)) {
            return;
        }
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Up once it has announced itself and published its client list: a window mapped
        // before that may never be managed.
        m_running = waitUntil([&] {
            bool found = true;
            for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"}) {
                xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                    nullptr);
                const xcb_atom_t property = atom != nullptr ? atom->atom : XCB_NONE;
                std::free(atom);
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1),
                    nullptr);
                // A property that is not there still yields a reply, with type None, so the type
                // decides. An empty client list counts, since its type is set all the same.
                found = found && reply != nullptr && reply->type == XCB_ATOM_WINDOW;
                std::free(reply);
            }
            return found && m_process.state() == QProcess::Running;
        });
        xcb_disconnect(connection);
    }
    ~OpenboxWindowManager() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    OpenboxWindowManager(const OpenboxWindowManager&) = delete;
    OpenboxWindowManager& operator=(const OpenboxWindowManager&) = delete;
    // Tells how the start went; it does not change if openbox ends later.
    [[nodiscard]] bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

} // namespace orvel::testsupport
