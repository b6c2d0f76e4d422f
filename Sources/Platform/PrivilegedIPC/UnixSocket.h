#pragma once

#include <QString>

#include <utility>

namespace orvel::ipc {

// An owned file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isValid() const { return m_fd >= 0; }
    explicit operator bool() const { return isValid(); }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// A stream socket listening at `path` (an old socket file there is replaced), readable and
// writable by everyone: the peer check, not the file mode, decides who is served.
[[nodiscard]] Descriptor listenAt(const QString& path);
// The next connection on a listening socket; invalid when accepting failed.
[[nodiscard]] Descriptor acceptOn(const Descriptor& listener);
// A connection to the socket at `path`; invalid when nothing listens there.
[[nodiscard]] Descriptor connectTo(const QString& path);
// Two connected ends, for tests that run both sides in one process.
[[nodiscard]] std::pair<Descriptor, Descriptor> connectedPair();
// Bounds how long a read or a write waits (0: for ever).
bool setTimeouts(const Descriptor& socket, int milliseconds);

} // namespace orvel::ipc
