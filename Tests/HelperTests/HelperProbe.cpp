// A client of OrvelHelper for the helper's security tests: stands in for the installed
// application (the tests copy it where the helper expects the application).
//
//   helper-probe <socket> <step>...
//
// Each step is sent in turn on one connection, and one line is printed for it: the reply, or
// "closed" when the helper ended the connection instead. Steps:
//   <json>          a request as it stands
//   huge:<bytes>    a frame announcing <bytes> bytes, with all of them
//   cut:<json>      a frame whose announced length is longer than what follows, then the end of
//                   the writing side

#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int largestReply = 64 * 1024;

bool sendAll(int socket, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(socket, bytes.constData() + done,
                                    static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += sent;
    }
    return true;
}

QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: helper-probe <socket> <step>...\n");
        return 2;
    }
    const ipc::Descriptor socket = ipc::connectTo(QString::fromLocal8Bit(argv[1]));
    if (!socket) {
        std::printf("no connection\n");
        return 1;
    }
    ipc::setTimeouts(socket, 20000);
    for (int index = 2; index < argc; ++index) {
        const QByteArray step(argv[index]);
        bool sent = true;
        if (step.startsWith("huge:")) {
            const auto size = step.mid(5).toUInt();
            sent = sendAll(socket.get(), header(size)) &&
                   sendAll(socket.get(), QByteArray(static_cast<qsizetype>(size), 'x'));
        } else if (step.startsWith("cut:")) {
            const QByteArray message = step.mid(4);
            sent = sendAll(socket.get(), header(static_cast<quint32>(message.size() + 10))) &&
                   sendAll(socket.get(), message);
            ::shutdown(socket.get(), SHUT_WR);
        } else {
            sent = ipc::writeFrame(socket.get(), step);
        }
        const auto reply = ipc::readFrame(socket.get(), largestReply);
        std::printf("%s\n", sent && reply ? reply->constData() : "closed");
        std::fflush(stdout);
        if (!reply) {
            break;
        }
    }
    return 0;
}
