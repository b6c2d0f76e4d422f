#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

class QSocketNotifier;

namespace orvel {

// The application's own connection to the compositor of its Wayland session, for the protocols
// no X11 window reaches (XWayland serves only X11) and Qt's Wayland platform keeps to itself:
// the compositor's globals as it announced them, its first seat, and the events of every object
// made here dispatched on the interface thread, as they come (a socket notifier: no wake-up
// while the compositor says nothing). Interface thread only, once open.
class WaylandConnection final : public QObject {
    Q_OBJECT

public:
    // Connects to the compositor at `socket` (a WAYLAND_DISPLAY value: a name in
    // XDG_RUNTIME_DIR, or a path) and reads its globals in one round trip, which waits for the
    // compositor; null when no compositor answers there.
    [[nodiscard]] static std::unique_ptr<WaylandConnection> open(const QByteArray& socket);
    // The session's, when the process runs in a Wayland session (WAYLAND_DISPLAY is set): opened
    // off the interface thread at the first call, since the round trip waits for the compositor,
    // and kept for the process's life. `ready` hears it on the interface thread once open (at
    // once when it already is), null when there is none; it is not called once `context` is gone.
    static void whenSessionOpen(QObject* context, std::function<void(WaylandConnection*)> ready);

    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    [[nodiscard]] wl_display* display() const { return m_display; }
    // The version of the global `interface` (its protocol name, "wl_seat") the compositor offers;
    // 0 when it offers none.
    [[nodiscard]] std::uint32_t offeredVersion(const char* interface) const;
    // Binds the global of `interface` at `version` (at most the offered one); null when not
    // offered.
    [[nodiscard]] void* bind(const wl_interface* interface, std::uint32_t version);
    // The compositor's first seat (its keyboard and pointer), bound at opening; null without one.
    [[nodiscard]] wl_seat* seat() const { return m_seat; }
    // Sends the requests made since the last flush.
    void flush();
    // Whether the compositor still answers: false once it closed the connection or reported an
    // error on it.
    [[nodiscard]] bool isAlive() const;

    struct Registry;

private:
    WaylandConnection(wl_display* display, std::unique_ptr<Registry> registry);
    // Connects and reads the globals (waits for the compositor: any thread); none when no
    // compositor answers.
    [[nodiscard]] static std::unique_ptr<WaylandConnection> connectTo(const QByteArray& socket);
    // Begins dispatching on the calling thread (the interface thread).
    void follow();
    [[nodiscard]] void* bindGlobal(const wl_interface* interface, std::uint32_t version);
    void dispatch();

    static void announced(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version);
    static void withdrawn(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* m_display = nullptr;
    std::unique_ptr<Registry> m_registry;
    wl_seat* m_seat = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orvel
