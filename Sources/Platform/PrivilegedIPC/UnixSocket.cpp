/*
 * Opens, accepts and connects local stream sockets and hands each one out as an owning Descriptor.
 * Failures come back as an invalid Descriptor, and a socket opened before the failing step is
 * closed by its owner on return. Descriptors created here are close-on-exec, so programs the
 * process starts do not inherit them.
 */
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvel::ipc {

namespace {

// Fails for an empty path and for one that leaves no room for the terminating zero. The copy below
// brings no terminator of its own; the zeroed structure supplies it.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<size_t>(encoded.size()) >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

} // namespace

// Closes the descriptor held so far before taking the new one; the default of -1 just closes.
void Descriptor::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

Descriptor listenAt(const QString& path) {
    sockaddr_un address{};
    if (!addressOf(path, address)) {
        return {};
    }
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        return {};
    }
    // The socket is bound and listening under a name of its own and then renamed into place, so
    // that a client that finds the path never connects before the helper listens.
    sockaddr_un staging{};
    // The suffix takes four more bytes, so with Linux's 108-byte sun_path a 103-byte path can be
    // staged (107), but a 104-byte one cannot (108) and is bound directly under its final name.
    const bool staged = addressOf(path + QStringLiteral(".new"), staging);
    const sockaddr_un& bound = staged ? staging : address;
    ::unlink(bound.sun_path);
    // The order matters: the mode is set and listening begins before the rename makes the socket
    // visible under its final path.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::chmod(bound.sun_path, 0666) != 0 || ::listen(socket.get(), 16) != 0 ||
        (staged && ::rename(staging.sun_path, address.sun_path) != 0)) {
        ::unlink(bound.sun_path);
        return {};
    }
    return socket;
}

Descriptor acceptOn(const Descriptor& listener) {
    return Descriptor(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

Descriptor connectTo(const QString& path) {
    sockaddr_un address{};
    if (!addressOf(path, address)) {
        return {};
    }
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return socket;
}

std::pair<Descriptor, Descriptor> connectedPair() {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return {};
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// Splits the bound into seconds and microseconds: 2500 becomes 2 s and 500000 µs. True means that
// both directions were set.
bool setTimeouts(const Descriptor& socket, int milliseconds) {
    timeval limit{};
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    return ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
           ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

} // namespace orvel::ipc
