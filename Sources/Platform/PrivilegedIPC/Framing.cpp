#include "Platform/PrivilegedIPC/Framing.h"

#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>

namespace orvel::ipc {

namespace {

enum class ReadEnd { complete, closedAtStart, closedInside, timedOut, failed };

ReadEnd readExactly(int socket, char* buffer, qsizetype length) {
    qsizetype done = 0;
    while (done < length) {
        const ssize_t got = ::recv(socket, buffer + done, static_cast<size_t>(length - done), 0);
        if (got > 0) {
            done += got;
            continue;
        }
        if (got == 0) {
            return done == 0 ? ReadEnd::closedAtStart : ReadEnd::closedInside;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadEnd::timedOut : ReadEnd::failed;
    }
    return ReadEnd::complete;
}

} // namespace

QByteArray framed(const QByteArray& message) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(message.size()), frame.data());
    return frame + message;
}

bool writeFrame(int socket, const QByteArray& message) {
    const QByteArray frame = framed(message);
    qsizetype done = 0;
    while (done < frame.size()) {
        const ssize_t sent = ::send(socket, frame.constData() + done,
                                    static_cast<size_t>(frame.size() - done), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += sent;
    }
    return true;
}

std::expected<QByteArray, FrameError> readFrame(int socket, int maximumSize) {
    char header[4];
    switch (readExactly(socket, header, sizeof header)) {
    case ReadEnd::complete:
        break;
    case ReadEnd::closedAtStart:
        return std::unexpected(FrameError::closed);
    case ReadEnd::closedInside:
        return std::unexpected(FrameError::truncated);
    case ReadEnd::timedOut:
        return std::unexpected(FrameError::timedOut);
    case ReadEnd::failed:
        return std::unexpected(FrameError::failed);
    }
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > static_cast<quint32>(maximumSize)) {
        return std::unexpected(FrameError::tooLarge);
    }
    QByteArray message(static_cast<qsizetype>(length), Qt::Uninitialized);
    switch (readExactly(socket, message.data(), message.size())) {
    case ReadEnd::complete:
        return message;
    case ReadEnd::closedAtStart:
    case ReadEnd::closedInside:
        return std::unexpected(FrameError::truncated);
    case ReadEnd::timedOut:
        return std::unexpected(FrameError::timedOut);
    case ReadEnd::failed:
        break;
    }
    return std::unexpected(FrameError::failed);
}

} // namespace orvel::ipc
