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
//   drip:<ms>:<json> the frame one byte at a time, waiting up to <ms> after each for the helper
//                   to hang up; prints "closed after <n> bytes" when it did
//   idle:<ms>       sends nothing and waits up to <ms> for the helper to hang up: "closed" or
//                   "open"
//   hold:<n>        opens <n> more connections, prints "held", and keeps them (and this one)
//                   until its standard input ends
//   fresh:<n>:<json> opens <n> more connections, prints "opened", waits for a line on its
//                   standard input, then sends the request on each connection, this one first,
//                   and prints each reply
//   flood:<n>:<json> opens <n> more connections, sends the request on each, prints "sent", and
//                   keeps them (and this one) until its standard input ends
//   send:<json>     a request, without waiting for its reply (nothing is printed)
//   read            waits for one reply and prints it
//   detach:<folder> hands the connection to a child process and ends once <folder>/leave
//                   exists; the child goes on with the steps once <folder>/go exists, prints to
//                   <folder>/out instead, and creates <folder>/done when it is through

#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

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

// Waits until `path` exists (at most a minute).
void waitFor(const QByteArray& path) {
    for (int round = 0; round < 6000 && ::access(path.constData(), F_OK) != 0; ++round) {
        ::usleep(10000);
    }
}

// Whether the helper hung up within `milliseconds`.
bool hungUpWithin(int socket, int milliseconds) {
    pollfd entry{socket, POLLIN, 0};
    if (::poll(&entry, 1, milliseconds) <= 0) {
        return false;
    }
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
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
    QByteArray detachedTo;
    for (int index = 2; index < argc; ++index) {
        const QByteArray step(argv[index]);
        bool sent = true;
        if (step.startsWith("detach:")) {
            detachedTo = step.mid(7);
            const pid_t child = ::fork();
            if (child < 0) {
                std::printf("no child\n");
                return 1;
            }
            if (child > 0) {
                waitFor(detachedTo + "/leave");
                return 0;
            }
            waitFor(detachedTo + "/go");
            if (std::freopen((detachedTo + "/out").constData(), "a", stdout) == nullptr) {
                return 1;
            }
            continue;
        }
        if (step.startsWith("fresh:") || step.startsWith("flood:")) {
            const bool flooding = step.startsWith("flood:");
            const QList<QByteArray> parts = step.split(':');
            const int count = parts.value(1).toInt();
            const QByteArray request = step.mid(6 + parts.value(1).size() + 1);
            std::vector<ipc::Descriptor> more;
            for (int opened = 0; opened < count; ++opened) {
                more.push_back(ipc::connectTo(QString::fromLocal8Bit(argv[1])));
                ipc::setTimeouts(more.back(), 20000);
            }
            if (flooding) {
                static_cast<void>(ipc::writeFrame(socket.get(), request));
                for (const ipc::Descriptor& connection : more) {
                    static_cast<void>(ipc::writeFrame(connection.get(), request));
                }
                std::printf("sent\n");
                std::fflush(stdout);
                char buffer[64];
                while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
                }
                return 0;
            }
            std::printf("opened\n");
            std::fflush(stdout);
            char go = 0;
            while (::read(STDIN_FILENO, &go, 1) == 1 && go != '\n') {
            }
            more.insert(more.begin(), ipc::Descriptor(::dup(socket.get())));
            for (const ipc::Descriptor& connection : more) {
                const bool written = ipc::writeFrame(connection.get(), request);
                const auto reply = ipc::readFrame(connection.get(), largestReply);
                std::printf("%s\n", written && reply ? reply->constData() : "closed");
            }
            std::fflush(stdout);
            continue;
        }
        if (step.startsWith("send:")) {
            if (!ipc::writeFrame(socket.get(), step.mid(5))) {
                std::printf("closed\n");
                break;
            }
            continue;
        }
        if (step == "read") {
            const auto reply = ipc::readFrame(socket.get(), largestReply);
            std::printf("%s\n", reply ? reply->constData() : "closed");
            std::fflush(stdout);
            continue;
        }
        if (step.startsWith("idle:")) {
            std::printf("%s\n",
                        hungUpWithin(socket.get(), step.mid(5).toInt()) ? "closed" : "open");
            return 0;
        }
        if (step.startsWith("hold:")) {
            std::vector<ipc::Descriptor> held;
            for (int count = step.mid(5).toInt(); count > 0; --count) {
                held.push_back(ipc::connectTo(QString::fromLocal8Bit(argv[1])));
            }
            std::printf("held\n");
            std::fflush(stdout);
            char buffer[64];
            while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
            }
            return 0;
        }
        if (step.startsWith("drip:")) {
            const QList<QByteArray> parts = step.split(':');
            const int pause = parts.value(1).toInt();
            const QByteArray frame = ipc::framed(step.mid(5 + parts.value(1).size() + 1));
            for (qsizetype at = 0; at < frame.size(); ++at) {
                if (!sendAll(socket.get(), frame.mid(at, 1)) ||
                    (at + 1 < frame.size() && hungUpWithin(socket.get(), pause))) {
                    std::printf("closed after %lld bytes\n", static_cast<long long>(at + 1));
                    return 0;
                }
            }
        } else if (step.startsWith("huge:")) {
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
    if (!detachedTo.isEmpty()) {
        std::fflush(stdout);
        const int done = ::open((detachedTo + "/done").constData(), O_WRONLY | O_CREAT, 0644);
        ::close(done);
    }
    return 0;
}
