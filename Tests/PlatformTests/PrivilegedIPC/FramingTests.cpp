/*
 * Exercises length-prefixed messages over Unix sockets: whole frames, frames cut short, oversized
 * or stalled, and a listener bound to a path. The broken cases put raw bytes on a connected pair,
 * bypassing writeFrame, so that readFrame meets input the writer would not produce.
 */
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>

using namespace orvel;
using ipc::FrameError;

namespace {

void sendRaw(const ipc::Descriptor& socket, const QByteArray& bytes) {
    ASSERT_EQ(::send(socket.get(), bytes.constData(), static_cast<size_t>(bytes.size()), 0),
              bytes.size());
}

// Builds the four-byte big-endian length alone, so a case can announce more bytes than it sends.
QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

TEST(Framing, FramesCarryTheirMessagesWhole) {
    auto [one, other] = ipc::connectedPair();
    ASSERT_TRUE(one && other);
    const QByteArray messages[] = {QByteArray(), QByteArray("{}"), QByteArray(60000, 'x')};
    // Writing runs on its own thread because 60000 bytes may not fit the socket buffer, and a
    // blocked writer needs the reader below to drain it.
    std::thread writer([&, &sender = one] {
        for (const QByteArray& message : messages) {
            ipc::writeFrame(sender.get(), message);
        }
    });
    for (const QByteArray& message : messages) {
        EXPECT_EQ(ipc::readFrame(other.get(), 65536), message);
    }
    writer.join();
    EXPECT_EQ(ipc::framed("ab"), header(2) + "ab");
}

TEST(Framing, BrokenFramesAreTold) {
    // header(5).left(2) stops after 2 of 4 header bytes, while header(5) + "ab" delivers 2 of 5
    // message bytes. The 10 MiB header comes without a body on an open socket, so tooLarge instead
    // of timedOut shows that the length alone was enough.
    const struct {
        const char* name;
        QByteArray bytes;
        bool closeAfter;
        FrameError expected;
    } cases[] = {
        {"closed before a frame", {}, true, FrameError::closed},
        {"closed inside the header", header(5).left(2), true, FrameError::truncated},
        {"closed inside the message", header(5) + "ab", true, FrameError::truncated},
        {"longer than allowed, refused from the header", header(10 * 1024 * 1024), false,
         FrameError::tooLarge},
        {"nothing more within the timeout", header(5) + "ab", false, FrameError::timedOut},
    };
    for (const auto& testCase : cases) {
        auto [sender, receiver] = ipc::connectedPair();
        ipc::setTimeouts(receiver, 100);
        if (!testCase.bytes.isEmpty()) {
            sendRaw(sender, testCase.bytes);
        }
        if (testCase.closeAfter) {
            sender.reset();
        }
        const auto result = ipc::readFrame(receiver.get(), 65536);
        ASSERT_FALSE(result) << testCase.name;
        EXPECT_EQ(result.error(), testCase.expected) << testCase.name;
    }
}

TEST(UnixSocket, AListenerAcceptsConnectionsAtItsPath) {
    const QString path = QStringLiteral("/tmp/orvel-ipc-%1.sock").arg(::getpid());
    const ipc::Descriptor listener = ipc::listenAt(path);
    ASSERT_TRUE(listener);
    const ipc::Descriptor client = ipc::connectTo(path);
    ASSERT_TRUE(client);
    const ipc::Descriptor served = ipc::acceptOn(listener);
    ASSERT_TRUE(served);
    ASSERT_TRUE(ipc::writeFrame(client.get(), "hello"));
    EXPECT_EQ(ipc::readFrame(served.get(), 16), QByteArray("hello"));
    ::unlink(path.toLocal8Bit().constData());
    EXPECT_FALSE(ipc::connectTo(path));
    // A Unix socket address holds 108 bytes of path on Linux, so 200 characters cannot be bound.
    EXPECT_FALSE(ipc::listenAt(QString(200, QLatin1Char('x'))));
}
