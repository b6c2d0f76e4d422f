// OrvelHelper: serves the installed application's removal requests as root.
//
// systemd starts it from the socket unit and hands it the listening socket (LISTEN_FDS). For tests
// and by hand: OrvelHelper --socket <path> --client <program>.

#include "DirarIvezuzIri/ForceDeleteLogging.h"
#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/PrivilegedHelperService.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "Platform/PrivilegedIPC/PeerCheck.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int firstPassedDescriptor = 3; // SD_LISTEN_FDS_START

// The listening socket systemd passed, when it passed one to this very process.
ipc::Descriptor passedSocket() {
    bool ok = false;
    const auto pid = qEnvironmentVariable("LISTEN_PID").toLongLong(&ok);
    if (!ok || pid != ::getpid() || qEnvironmentVariableIntValue("LISTEN_FDS") < 1) {
        return {};
    }
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    return ipc::Descriptor(firstPassedDescriptor);
}

QString optionValue(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

void serveConnection(ipc::Descriptor connection, const QString& client,
                     PrivilegedHelperService& service) {
    const auto peer = ipc::peerCredentials(connection);
    if (!peer) {
        qCWarning(lcForceDeleteHelper, "doğrulanamayan bağlantı reddedildi");
        return;
    }
    if (const auto trusted = ipc::runsProgram(peer->pid, client); !trusted) {
        qCWarning(lcForceDeleteHelper, "doğrulanamayan bağlantı reddedildi: %s",
                  qPrintable(trusted.error()));
        return;
    }
    service.serve(connection, peer->uid);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString socketPath = optionValue(arguments, QStringLiteral("--socket"));
    QString client = optionValue(arguments, QStringLiteral("--client"));
    if (client.isEmpty()) {
        client = QStringLiteral(ORVEL_INSTALLED_APPLICATION);
    }
    ipc::Descriptor listener = socketPath.isEmpty() ? passedSocket() : ipc::listenAt(socketPath);
    if (!listener) {
        std::fprintf(stderr, "%s: no socket to listen on\n", privilegedhelper::label);
        return EXIT_FAILURE;
    }
    // Protected roots as the requesting user sees them: other users' homes stay out of reach.
    static PrivilegedHelperService service(
        [](std::uint32_t user) { return protectedRootsForUser(user); });
    for (;;) {
        ipc::Descriptor connection = ipc::acceptOn(listener);
        if (!connection) {
            // Out of descriptors or memory: give the connections being served time to end
            // instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        std::thread(serveConnection, std::move(connection), client, std::ref(service)).detach();
    }
}
