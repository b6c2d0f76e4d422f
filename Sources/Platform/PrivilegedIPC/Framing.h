#pragma once

#include <QByteArray>

#include <expected>

namespace orvel::ipc {

// Why a frame could not be read or written.
enum class FrameError {
    closed,    // the peer closed the connection before a frame began
    truncated, // the connection ended inside a frame
    tooLarge,  // the announced length exceeds the limit: the frame is not read
    timedOut,  // nothing arrived within the socket's receive timeout
    failed,    // any other error of the socket
};

// A frame is a 4-byte big-endian length, then that many bytes.
[[nodiscard]] QByteArray framed(const QByteArray& message);

// Writes one frame, all of it; false when the socket fails.
bool writeFrame(int socket, const QByteArray& message);

// Reads one frame of at most `maximumSize` bytes, blocking as the socket does (its receive
// timeout bounds the wait). An over-long frame is refused from its length alone.
[[nodiscard]] std::expected<QByteArray, FrameError> readFrame(int socket, int maximumSize);

} // namespace orvel::ipc
