#pragma once

#include <QByteArray>

#include <chrono>
#include <expected>

namespace orvel::ipc {

// Why a frame could not be read or written.
enum class FrameError {
    closed,    // the peer closed the connection before a frame began
    truncated, // the connection ended inside a frame
    tooLarge,  // the announced length exceeds the limit: the frame is not read
    timedOut,  // nothing arrived within the socket's receive timeout, or the frame's deadline
    failed,    // any other error of the socket
};

// A frame is a 4-byte big-endian length, then that many bytes.
[[nodiscard]] QByteArray framed(const QByteArray& message);

// Writes one frame, all of it; false when the socket fails.
bool writeFrame(int socket, const QByteArray& message);

// Reads one frame of at most `maximumSize` bytes, blocking as the socket does (its receive
// timeout bounds the wait). An over-long frame is refused from its length alone.
[[nodiscard]] std::expected<QByteArray, FrameError> readFrame(int socket, int maximumSize);

// Reads one frame of at most `maximumSize` bytes that must arrive whole within `deadline` of the
// call, however the bytes are spread out: a peer sending one byte now and then cannot stretch it.
[[nodiscard]] std::expected<QByteArray, FrameError>
readFrameWithin(int socket, int maximumSize, std::chrono::milliseconds deadline);

// Waits up to `bound` for the socket to have something to read (data, or the peer's end); false
// when the bound passed first.
[[nodiscard]] bool waitUntilReadable(int socket, std::chrono::milliseconds bound);

} // namespace orvel::ipc
