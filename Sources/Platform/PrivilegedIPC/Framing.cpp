/*
 * Moves length-prefixed messages over a stream socket. Reads go through readFrameUntil, which
 * calls readExactly once for the 4-byte header and once for the body, then turns its ReadEnd into
 * a FrameError. An optional absolute time point chooses the mode: without it the blocking recv
 * sets the pace, with it each recv is preceded by a poll in readableBefore. After any read error
 * the stream may stand in the middle of a frame, so the next bytes can't be taken for a header.
 */
#include "Platform/PrivilegedIPC/Framing.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace orvel::ipc {

namespace {

// Tells an end before the first byte from one after it, because only the header read may treat the
// former as an orderly close.
enum class ReadEnd { complete, closedAtStart, closedInside, timedOut, failed };

using Clock = std::chrono::steady_clock;

// Waits until the socket is readable or `until` passes; false when it passed.
bool readableBefore(int socket, std::optional<Clock::time_point> until) {
    for (;;) {
        // poll takes -1 as no limit, which applies when there is no deadline.
        int wait = -1;
        if (until) {
            // Rounded up, so that 0.3 ms left waits 1 ms instead of counting as passed.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            // Tested before polling: a bound of zero gives false even if data is already waiting.
            if (left <= 0) {
                return false;
            }
            // Capped at an hour to fit poll's int; a longer wait goes round the loop and
            // recomputes what is left.
            wait = static_cast<int>(std::min<long long>(left, 60 * 60 * 1000));
        }
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        // A hang-up or socket error also counts as ready, and recv then tells which it was.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return true; // the read that follows reports the error
        }
    }
}

// Reads `length` bytes; with `until`, only as long as that point has not passed (the socket's
// own receive timeout still bounds each read).
ReadEnd readExactly(int socket, char* buffer, qsizetype length,
                    std::optional<Clock::time_point> until = std::nullopt) {
    qsizetype done = 0;
    while (done < length) {
        if (until && !readableBefore(socket, until)) {
            return ReadEnd::timedOut;
        }
        // poll may report a socket readable and recv still find nothing; with a deadline that must
        // not block, so the loop polls again against the same time point.
        const ssize_t got = ::recv(socket, buffer + done, static_cast<size_t>(length - done),
                                   until ? MSG_DONTWAIT : 0);
        if (got > 0) {
            done += got;
            continue;
        }
        if (got == 0) {
            return done == 0 ? ReadEnd::closedAtStart : ReadEnd::closedInside;
        }
        if (errno == EINTR || (until && (errno == EAGAIN || errno == EWOULDBLOCK))) {
            continue;
        }
        // Without a deadline, EAGAIN from a blocking socket means its own receive timeout ran out.
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadEnd::timedOut : ReadEnd::failed;
    }
    return ReadEnd::complete;
}

std::expected<QByteArray, FrameError> readFrameUntil(int socket, int maximumSize,
                                                     std::optional<Clock::time_point> until) {
    char header[4];
    switch (readExactly(socket, header, sizeof header, until)) {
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
    // Checked before the allocation, so a peer's announced length can't make this side reserve
    // more than the limit.
    if (length > static_cast<quint32>(maximumSize)) {
        return std::unexpected(FrameError::tooLarge);
    }
    QByteArray message(static_cast<qsizetype>(length), Qt::Uninitialized);
    // A length of 0 completes without touching the socket and yields an empty message.
    switch (readExactly(socket, message.data(), message.size(), until)) {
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

} // namespace

QByteArray framed(const QByteArray& message) {
    QByteArray frame(4, Qt::Uninitialized);
    // A message of 300 bytes gets the header 00 00 01 2C.
    qToBigEndian(static_cast<quint32>(message.size()), frame.data());
    return frame + message;
}

bool writeFrame(int socket, const QByteArray& message) {
    const QByteArray frame = framed(message);
    qsizetype done = 0;
    while (done < frame.size()) {
        // send may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an EPIPE error instead of a SIGPIPE, which would end the process.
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
    return readFrameUntil(socket, maximumSize, std::nullopt);
}

std::expected<QByteArray, FrameError> readFrameWithin(int socket, int maximumSize,
                                                      std::chrono::milliseconds deadline) {
    // Fixed once here, so header and body share a single deadline.
    return readFrameUntil(socket, maximumSize, Clock::now() + deadline);
}

bool waitUntilReadable(int socket, std::chrono::milliseconds bound) {
    return readableBefore(socket, Clock::now() + bound);
}

} // namespace orvel::ipc
