#include "Platform/Wayland/WaylandConnection.h"

#include "OrvelBase/InterfaceThread.h"
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>

namespace orvel {

std::unique_ptr<WaylandConnection> WaylandConnection::open(const QByteArray& socket) {
    assertInterfaceThread();
    // An empty name would fall back to "wayland-0", which may be another session's compositor.
    if (socket.isEmpty()) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(socket.constData());
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    if (!connection->readGlobals()) {
        return nullptr;
    }
    return connection;
}

WaylandConnection* WaylandConnection::session() {
    assertInterfaceThread();
    static const std::unique_ptr<WaylandConnection> connection = open(qgetenv("WAYLAND_DISPLAY"));
    return connection.get();
}

WaylandConnection::WaylandConnection(wl_display* display)
    : m_display(display) {}

WaylandConnection::~WaylandConnection() {
    delete m_notifier;
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    wl_display_disconnect(m_display);
}

bool WaylandConnection::readGlobals() {
    m_registry = wl_display_get_registry(m_display);
    if (m_registry == nullptr) {
        return false;
    }
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::announced,
        .global_remove = &WaylandConnection::withdrawn,
    };
    wl_registry_add_listener(m_registry, &listener, this);
    // The compositor announces every global before it answers the round trip.
    if (wl_display_roundtrip(m_display) < 0) {
        return false;
    }
    m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatch(); });
    flush();
    return true;
}

void WaylandConnection::announced(void* data, wl_registry*, std::uint32_t name,
                                  const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    // The first of a kind is the one used (a second seat is not).
    self->m_globals.try_emplace(interface, Global{name, version});
}

void WaylandConnection::withdrawn(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<WaylandConnection*>(data);
    std::erase_if(self->m_globals, [name](const auto& entry) { return entry.second.name == name; });
}

std::uint32_t WaylandConnection::offeredVersion(const char* interface) const {
    assertInterfaceThread();
    const auto global = m_globals.find(interface);
    return global == m_globals.end() ? 0 : global->second.version;
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t version) {
    assertInterfaceThread();
    const auto global = m_globals.find(interface->name);
    if (global == m_globals.end() || version == 0) {
        return nullptr;
    }
    return wl_registry_bind(m_registry, global->second.name, interface,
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
        wl_display_read_events(m_display);
    }
    wl_display_dispatch_pending(m_display);
    if (!isAlive()) {
        // The compositor went away: its socket would stay readable for ever.
        m_notifier->setEnabled(false);
        return;
    }
    flush();
}

} // namespace orvel
