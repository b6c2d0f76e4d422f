// OrvelHelper: serves the installed application's removal requests as root.
//
// systemd starts it from the socket unit and hands it the listening socket (LISTEN_FDS). For tests
// and by hand: OrvelHelper --socket <path> --client <program>, optionally with
// --idle-timeout, --request-timeout and --authorization-timeout <milliseconds>.
//
// Who is served: a connection is admitted only from a process that runs the installed program
// (a first gate that any local user passes by starting that program), and every token is issued
// only after polkit's authority, asked about that very process, said yes: the administrator is
// asked, as polkit's policy for the action directs. The process is held by a pidfd from the
// moment it is accepted, and must still be there, unchanged, before and after polkit is asked.

#include "ConnectionTable.h"

#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/PrivilegedHelperService.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "OrvelBase/Logging.h"
#include "Platform/PrivilegedIPC/PeerCheck.h"
#include "Platform/PrivilegedIPC/PolkitAuthority.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

constexpr int firstPassedDescriptor = 3; // SD_LISTEN_FDS_START

// Connections served at once, in all and of one user. The application keeps one.
constexpr int connectionsAtOnce = 32;
constexpr int connectionsPerUser = 4;
// Connections waiting for the administrator's answer, counted apart, in all and of one user.
// The application asks one question at a time.
constexpr int waitingAtOnce = 16;
constexpr int waitingPerUser = 2;

// How long polkit may take to answer, the administrator's typing included: the answer must
// reach the application before it stops waiting for the reply.
constexpr auto authorizationBound =
    std::chrono::milliseconds(privilegedhelper::authorizeReplyTimeoutMilliseconds) - 5s;

struct Settings {
    QString client;
    ConnectionTiming timing;
    std::chrono::milliseconds authorizationTimeout = authorizationBound;
};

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

std::chrono::milliseconds milliseconds(const QStringList& arguments, const QString& name,
                                       std::chrono::milliseconds fallback) {
    bool ok = false;
    const qint64 value = optionValue(arguments, name).toLongLong(&ok);
    return ok && value > 0 ? std::chrono::milliseconds(value) : fallback;
}

// Whether the process that connected is still there as it was (not ended, its number not passed
// to another process) and still runs the program.
bool isStillTheRequester(const HelperPeer& peer, const Settings& settings) {
    if (!ipc::isStillTheSame({peer.process, peer.pid, peer.uid, peer.startTime})) {
        qCWarning(lcForceDeleteHelper,
                  "bağlanan süreç artık yok; yol yetkilendirilmedi (kullanıcı %u)", peer.uid);
        return false;
    }
    if (const auto trusted = ipc::runsProgram(peer.pid, settings.client); !trusted) {
        qCWarning(lcForceDeleteHelper, "doğrulanamayan bağlantı reddedildi: %s",
                  qPrintable(trusted.error()));
        return false;
    }
    return true;
}

// A text as the authentication dialog may show it: control and format characters (a line break,
// a change of writing direction) could make a path read as something else, so each becomes U+FFFD.
QString shownAs(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const auto category = character.category();
        shown += category == QChar::Other_Control || category == QChar::Other_Format
                     ? QChar(QChar::ReplacementCharacter)
                     : character;
    }
    return shown;
}

// Who asks, for the administrator: the account's name and number.
QString requesterName(std::uint32_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return QStringLiteral("%1 (%2)").arg(shownAs(QFile::decodeName(found->pw_name))).arg(uid);
    }
    return QString::number(uid);
}

// What the question's details say of an item beyond its path: when it holds entries of root's
// (or of nobody known), files with other names too or mounted volumes, how many entries it holds
// in all, whose they are ("root (0): 1, nobody (65534): 3"), how many have other names and how
// many volumes are mounted inside. Nothing for an item that is wholly the requester's. The
// action that tells of them names every one in its message, so every one is given.
QMap<QString, QString> contentDetails(const ItemContents& contents, std::uint32_t user) {
    if (!contents.isWorthTelling(user)) {
        return {};
    }
    QStringList owners;
    for (const auto& [owner, entries] : contents.owners) {
        owners.append(QStringLiteral("%1: %2").arg(requesterName(owner)).arg(entries));
    }
    return {{QStringLiteral("entries"), QString::number(contents.entries)},
            {QStringLiteral("owners"), owners.join(QStringLiteral(", "))},
            {QStringLiteral("otherLinks"), QString::number(contents.otherLinks)},
            {QStringLiteral("volumes"), QString::number(contents.volumes)}};
}

// Asks polkit whether the administrator lets the connecting process remove protected items.
// The process is checked before and after asking: polkit must have been asked about the process
// that connected, and that process must still be the one the token goes to.
// The administrator is told what: this one item, for this user (the policy's message names both,
// and asks again for every item), and what it holds when that is more than the user's own (then
// the question is the action whose message says so too).
std::optional<PrivilegedRefusal> administratorAgrees(const HelperPeer& peer, const QString& path,
                                                     const ItemContents& contents,
                                                     const Settings& settings,
                                                     ConnectionTable& table) {
    if (!isStillTheRequester(peer, settings)) {
        return PrivilegedRefusal::requesterChanged;
    }
    if (!table.beginWaiting(peer.connection)) {
        qCWarning(lcForceDeleteHelper,
                  "yönetici yanıtını bekleyen çok fazla istek var; yol yetkilendirilmedi "
                  "(kullanıcı %u)",
                  peer.uid);
        return PrivilegedRefusal::busy;
    }
    QMap<QString, QString> details = contentDetails(contents, peer.uid);
    const char* action = details.isEmpty() ? privilegedhelper::authorizationAction
                                           : privilegedhelper::authorizationActionTellingContents;
    details.insert(QStringLiteral("path"), shownAs(path));
    details.insert(QStringLiteral("requester"), requesterName(peer.uid));
    const ipc::AuthorityAnswer answer = ipc::checkAuthorization(
        QDBusConnection::systemBus(), QString::fromLatin1(action),
        {peer.pid, peer.startTime, peer.uid}, settings.authorizationTimeout, details);
    table.endWaiting(peer.connection);
    switch (answer.kind) {
    case ipc::AuthorityAnswer::Kind::authorized:
        if (!isStillTheRequester(peer, settings)) {
            return PrivilegedRefusal::requesterChanged;
        }
        return std::nullopt;
    case ipc::AuthorityAnswer::Kind::challenge:
        qCWarning(lcForceDeleteHelper,
                  "yönetici kimlik doğrulaması yapılamadı; yol yetkilendirilmedi (kullanıcı %u)",
                  peer.uid);
        break;
    case ipc::AuthorityAnswer::Kind::notAuthorized:
        qCWarning(lcForceDeleteHelper,
                  "yönetici izin vermedi; yol yetkilendirilmedi (kullanıcı %u)", peer.uid);
        break;
    case ipc::AuthorityAnswer::Kind::failed:
        qCWarning(lcForceDeleteHelper, "yönetici izni sorulamadı: %s; yol yetkilendirilmedi",
                  qPrintable(answer.detail));
        break;
    }
    return PrivilegedRefusal::notAllowed;
}

// `process` is the peer's pidfd, held for as long as the connection is served.
void serveConnection(ipc::Descriptor connection, ipc::Descriptor process, HelperPeer peer,
                     std::uint64_t slot, ConnectionTable& table, PrivilegedHelperService& service,
                     const Settings& settings) {
    peer.process = process.get();
    service.serve(connection, peer, settings.timing, [&](bool idle) { table.setIdle(slot, idle); });
    // The slot goes first: the table never shuts down a descriptor number reused meanwhile.
    table.release(slot);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString socketPath = optionValue(arguments, QStringLiteral("--socket"));
    static Settings settings;
    settings.client = optionValue(arguments, QStringLiteral("--client"));
    if (settings.client.isEmpty()) {
        settings.client = QStringLiteral(ORVEL_INSTALLED_APPLICATION);
    }
    settings.timing.idle =
        milliseconds(arguments, QStringLiteral("--idle-timeout"), settings.timing.idle);
    settings.timing.request =
        milliseconds(arguments, QStringLiteral("--request-timeout"), settings.timing.request);
    settings.authorizationTimeout = milliseconds(
        arguments, QStringLiteral("--authorization-timeout"), settings.authorizationTimeout);

    ipc::Descriptor listener = socketPath.isEmpty() ? passedSocket() : ipc::listenAt(socketPath);
    if (!listener) {
        std::fprintf(stderr, "%s: no socket to listen on\n", privilegedhelper::label);
        return EXIT_FAILURE;
    }
    // A connection is not displaced before its first request could have arrived.
    static ConnectionTable table({connectionsAtOnce, connectionsPerUser, waitingAtOnce,
                                  waitingPerUser, settings.timing.request});
    // Protected roots as the requesting user sees them: other users' homes stay out of reach.
    static PrivilegedHelperService service(
        [](std::uint32_t user) { return helperProtectedRootsForUser(user); },
        [](const HelperPeer& peer, const QString& path, const ItemContents& contents) {
            return administratorAgrees(peer, path, contents, settings, table);
        });
    for (;;) {
        ipc::Descriptor connection = ipc::acceptOn(listener);
        if (!connection) {
            // Out of descriptors or memory: give the connections being served time to end
            // instead of spinning.
            std::this_thread::sleep_for(100ms);
            continue;
        }
        // The very process that connected, held from now on: its number alone could pass to
        // another process once it ends.
        ipc::Descriptor process;
        const auto peerProcess = ipc::peerProcess(connection, process);
        if (!peerProcess) {
            qCWarning(lcForceDeleteHelper, "doğrulanamayan bağlantı reddedildi");
            continue;
        }
        if (const auto trusted = ipc::runsProgram(peerProcess->pid, settings.client); !trusted) {
            qCWarning(lcForceDeleteHelper, "doğrulanamayan bağlantı reddedildi: %s",
                      qPrintable(trusted.error()));
            continue;
        }
        const auto slot = table.admit(peerProcess->uid, connection.get());
        if (!slot) {
            qCWarning(lcForceDeleteHelper, "çok fazla bağlantı; bağlantı reddedildi (kullanıcı %u)",
                      peerProcess->uid);
            continue;
        }
        const HelperPeer peer{peerProcess->uid, peerProcess->pid, peerProcess->startTime, *slot,
                              process.get()};
        std::thread(serveConnection, std::move(connection), std::move(process), peer, *slot,
                    std::ref(table), std::ref(service), std::cref(settings))
            .detach();
    }
}
