/*
 * Connects to a Wayland compositor, records the globals it announces and binds them on request.
 * connectTo() does the blocking part, connecting and one round trip, on whichever thread calls it;
 * follow() then watches the socket on the interface thread, where dispatch() reads events and runs
 * their listeners. open() does both steps in place, while whenSessionOpen() runs the first on the
 * background pool and shares one result among its callers.
 */
#include "Platform/Wayland/WaylandConnection.h"

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/InterfaceThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvel {

struct WaylandConnection::Registry {
    struct Global {
        std::uint32_t name = 0;
        std::uint32_t version = 0;
    };
    wl_registry* proxy = nullptr;
    std::map<std::string, Global> globals;
};

namespace {

// The session's connection: opened once, off the interface thread, and told to those waiting.
// Interface thread only.
struct SessionOpening {
    // The open state means the attempt has finished, not that it succeeded: connection may be null
    // then, and later callers get that null at once without a new attempt.
    enum class State { idle, opening, open };
    State state = State::idle;
    std::unique_ptr<WaylandConnection> connection;
    std::vector<std::pair<QPointer<QObject>, std::function<void(WaylandConnection*)>>> waiting;
};

SessionOpening& sessionOpening() {
    static SessionOpening opening;
    return opening;
}

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::connectTo(const QByteArray& socket) {
    // An empty name would fall back to "wayland-0", which may be another session's compositor.
    if (socket.isEmpty()) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(socket.constData());
    if (display == nullptr) {
        return nullptr;
    }
    auto registry = std::make_unique<Registry>();
    registry->proxy = wl_display_get_registry(display);
    if (registry->proxy == nullptr) {
        wl_display_disconnect(display);
        return nullptr;
    }
    // libwayland keeps the pointer to the listener rather than a copy, so the listener has to
    // outlive the registry proxy; hence static.
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::announced,
        .global_remove = &WaylandConnection::withdrawn,
    };
    wl_registry_add_listener(registry->proxy, &listener, registry.get());
    // From here on the destructor cleans up, so the failure return below needs no explicit calls.
    // Moving the unique_ptr leaves the Registry at the address given to the listener.
    std::unique_ptr<WaylandConnection> connection(
        new WaylandConnection(display, std::move(registry)));
    // The compositor announces every global before it answers the round trip.
    if (wl_display_roundtrip(display) < 0) {
        return nullptr;
    }
    // bind() asserts the interface thread, and this may be running on the pool. The seat stays
    // null if none was announced.
    connection->m_seat = static_cast<wl_seat*>(connection->bindGlobal(&wl_seat_interface, 1));
    return connection;
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(const QByteArray& socket) {
    assertInterfaceThread();
    std::unique_ptr<WaylandConnection> connection = connectTo(socket);
    if (connection) {
        connection->follow();
    }
    return connection;
}

void WaylandConnection::whenSessionOpen(QObject* context,
                                        std::function<void(WaylandConnection*)> ready) {
    assertInterfaceThread();
    SessionOpening& opening = sessionOpening();
    if (opening.state == SessionOpening::State::open) {
        ready(opening.connection.get());
        return;
    }
    opening.waiting.emplace_back(context, std::move(ready));
    if (opening.state == SessionOpening::State::opening) {
        return;
    }
    opening.state = SessionOpening::State::opening;
    QObject* application = QCoreApplication::instance();
    backgroundPool()([socket = qgetenv("WAYLAND_DISPLAY"), application] {
        // Handed over by its pointer: a queued call's function is copied.
        WaylandConnection* opened = connectTo(socket).release();
        // A QObject can only be pushed to another thread from the one it lives in, so the move
        // happens here, before the pointer is handed over.
        if (opened != nullptr) {
            // Its events are dispatched on the interface thread from now on.
            opened->moveToThread(application->thread());
        }
        QMetaObject::invokeMethod(
            application,
            [opened] {
                SessionOpening& opening = sessionOpening();
                // Kept for the process's life, like every part of the session's connection.
                opening.connection.reset(opened);
                if (opening.connection) {
                    // Left until now because flush() inside follow() asserts the interface thread.
                    opening.connection->follow();
                }
                // State and list are settled before any callback runs, so a callback that calls
                // whenSessionOpen() again is answered at once instead of growing the list being
                // walked.
                opening.state = SessionOpening::State::open;
                const auto waiting = std::exchange(opening.waiting, {});
                for (const auto& [context, ready] : waiting) {
                    if (context) {
                        ready(opening.connection.get());
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

WaylandConnection::WaylandConnection(wl_display* display, std::unique_ptr<Registry> registry)
    : m_display(display)
    , m_registry(std::move(registry)) {}

// The notifier goes before the descriptor it watches is closed, and the proxies before the display
// they belong to.
WaylandConnection::~WaylandConnection() {
    delete m_notifier;
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry && m_registry->proxy != nullptr) {
        wl_registry_destroy(m_registry->proxy);
    }
    if (m_display != nullptr) {
        wl_display_disconnect(m_display);
    }
}

void WaylandConnection::follow() {
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatch(); });
    // Sends requests still buffered from connectTo(), such as the seat binding made after its
    // round trip.
    flush();
}

void WaylandConnection::announced(void* data, wl_registry*, std::uint32_t name,
                                  const char* interface, std::uint32_t version) {
    auto* registry = static_cast<Registry*>(data);
    // The first of a kind is the one used (a second seat is not).
    registry->globals.try_emplace(interface, Registry::Global{name, version});
}

void WaylandConnection::withdrawn(void* data, wl_registry*, std::uint32_t name) {
    auto* registry = static_cast<Registry*>(data);
    // Globals are withdrawn by number, not by interface; the number of a duplicate that
    // announced() ignored matches nothing here.
    std::erase_if(registry->globals,
                  [name](const auto& entry) { return entry.second.name == name; });
}

std::uint32_t WaylandConnection::offeredVersion(const char* interface) const {
    assertInterfaceThread();
    const auto global = m_registry->globals.find(interface);
    return global == m_registry->globals.end() ? 0 : global->second.version;
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t version) {
    assertInterfaceThread();
    return bindGlobal(interface, version);
}

void* WaylandConnection::bindGlobal(const wl_interface* interface, std::uint32_t version) {
    const auto global = m_registry->globals.find(interface->name);
    if (global == m_registry->globals.end() || version == 0) {
        return nullptr;
    }
    // The lower version wins: asking for 4 where 2 is offered binds 2, asking for 1 where 7 is
    // offered binds 1.
    return wl_registry_bind(m_registry->proxy, global->second.name, interface,
                            std::min(version, global->second.version));
}

void WaylandConnection::flush() {
    assertInterfaceThread();
    wl_display_flush(m_display);
}

bool WaylandConnection::isAlive() const {
    assertInterfaceThread();
    return wl_display_get_error(m_display) == 0;
}

void WaylandConnection::dispatch() {
    // Events already queued are dispatched first; otherwise the socket, which is readable, is
    // read without waiting.
    if (wl_display_prepare_read(m_display) == 0) {
        // A successful prepare has to be followed by a read or a cancel. When it fails, the read
        // is skipped and the notifier reports the still unread socket again.
        wl_display_read_events(m_display);
    }
    wl_display_dispatch_pending(m_display);
    if (!isAlive()) {
        // The compositor went away: its socket would stay readable for ever.
        m_notifier->setEnabled(false);
        return;
    }
    // Listeners may have queued requests while the events were dispatched.
    flush();
}

} // namespace orvel
