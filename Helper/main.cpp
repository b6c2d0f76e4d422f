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
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "Platform/PrivilegedIPC/PeerCheck.h"
#include "Platform/PrivilegedIPC/PolkitAuthority.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTranslator>

#include <algorithm>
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

// How much of a path the question shows, and of an account's name: enough to tell the item, and
// never so much that the dialog's own sentences scroll out of sight.
constexpr qsizetype shownPathLength = 240;
constexpr qsizetype shownNameLength = 64;

QString escaped(char32_t character) {
    return QStringLiteral("\\u{") +
           QString::number(static_cast<uint>(character), 16).toUpper().rightJustified(4, u'0') +
           QLatin1Char('}');
}

// A text as the authentication dialog shows it, so that no name can read as another sentence of
// the question: every character that is neither a plain space nor one that is printed (a line or
// paragraph separator, a control, a change of writing direction, an invisible or unusual space) is
// written as "\u{XXXX}"; so is the ellipsis, which stands here for what a long text leaves out,
// and the backslash is written "\\", so that no name spells an escape. A text longer than `bound`
// keeps its beginning and its end, neither cut inside an escape.
QString shownAs(const QString& text, qsizetype bound) {
    std::vector<QString> pieces;
    qsizetype length = 0;
    for (const char32_t character : text.toUcs4()) {
        QString piece;
        switch (QChar::category(character)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            piece = character == U' ' ? QStringLiteral(" ") : escaped(character);
            break;
        default:
            if (character == U'\\') {
                piece = QStringLiteral("\\\\");
            } else if (character == U'\u2026') {
                piece = escaped(character);
            } else {
                piece = QString::fromUcs4(&character, 1);
            }
        }
        length += piece.size();
        pieces.push_back(std::move(piece));
    }
    QString shown;
    if (length <= bound) {
        for (const QString& piece : pieces) {
            shown += piece;
        }
        return shown;
    }
    // A third for the beginning (where the item lies), the rest for the end (its name).
    std::size_t head = 0;
    while (head < pieces.size() && shown.size() + pieces[head].size() <= bound / 3) {
        shown += pieces[head++];
    }
    QString tail;
    for (std::size_t index = pieces.size(); index > head; --index) {
        if (shown.size() + 1 + tail.size() + pieces[index - 1].size() > bound) {
            break;
        }
        tail.prepend(pieces[index - 1]);
    }
    return shown + QChar(0x2026) + tail;
}

// Who asks, for the administrator: the account's name and number.
QString requesterName(std::uint32_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return QStringLiteral("%1 (%2)")
            .arg(shownAs(QFile::decodeName(found->pw_name), shownNameLength))
            .arg(uid);
    }
    return QString::number(uid);
}

// The application's English texts, for the policy's English message.
const QTranslator& englishTexts() {
    static const auto* const translator = [] {
        auto* loaded = new QTranslator;
        if (!Locale::loadInterfaceTranslation(*loaded, QStringLiteral("en"))) {
            qCWarning(lcForceDeleteHelper, "İngilizce metinler yüklenemedi");
        }
        return loaded;
    }();
    return *translator;
}

// A clause of the second action's message, in each language the policy writes the message in:
// polkit picks the message by the agent's language and puts in the details as they are, so the
// clause goes as two details, "<key>.tr" and "<key>.en" (empty when `count` is none: a clause of
// nothing is not said).
void addClause(QMap<QString, QString>& details, const QString& key, const char* turkish,
               qsizetype count) {
    QString english = englishTexts().translate("DirarIvezuzIri", turkish);
    if (english.isEmpty()) {
        english = QString::fromUtf8(turkish);
    }
    const auto said = [count](const QString& format) {
        return count > 0 ? insertValues(format, {static_cast<std::int64_t>(count)}) : QString();
    };
    details.insert(key + QStringLiteral(".tr"), said(QString::fromUtf8(turkish)));
    details.insert(key + QStringLiteral(".en"), said(english));
}

// What the question's details say of an item beyond its path: when it holds entries of root's
// (or of nobody known), files with other names too or mounted volumes, how many entries it holds
// in all, whose they are ("root (0): 1, nobody (65534): 3"), how many files have other names and
// how many volumes are mounted inside (as numbers, for rules to read, and as the message's
// clauses). Nothing for an item that is wholly the requester's. The action that tells of them says
// every one in its message, so every one is given.
QMap<QString, QString> contentDetails(const ItemContents& contents, std::uint32_t user) {
    if (!contents.isWorthTelling(user)) {
        return {};
    }
    QStringList owners;
    for (const auto& [owner, entries] : contents.owners) {
        owners.append(QStringLiteral("%1: %2").arg(requesterName(owner)).arg(entries));
    }
    QMap<QString, QString> details{
        {QStringLiteral("entries"), QString::number(contents.entries)},
        {QStringLiteral("owners"), owners.join(QStringLiteral(", "))},
        {QStringLiteral("otherLinks"), QString::number(contents.otherLinks)},
        {QStringLiteral("volumes"), QString::number(contents.volumes)}};
    addClause(details, QStringLiteral("otherLinks"),
              "; bunların %lld tanesi başka adları da olan dosya", contents.otherLinks);
    addClause(details, QStringLiteral("volumes"), "; içine bağlı %lld birim olduğu gibi kalır",
              contents.volumes);
    return details;
}

// Logs why polkit's answer is no yes; the answer is not `authorized`.
void logRefusal(const ipc::AuthorityAnswer& answer, std::uint32_t user) {
    switch (answer.kind) {
    case ipc::AuthorityAnswer::Kind::authorized:
        break;
    case ipc::AuthorityAnswer::Kind::challenge:
        qCWarning(lcForceDeleteHelper,
                  "yönetici kimlik doğrulaması yapılamadı; yol yetkilendirilmedi (kullanıcı %u)",
                  user);
        break;
    case ipc::AuthorityAnswer::Kind::notAuthorized:
        qCWarning(lcForceDeleteHelper,
                  "yönetici izin vermedi; yol yetkilendirilmedi (kullanıcı %u)", user);
        break;
    case ipc::AuthorityAnswer::Kind::failed:
        qCWarning(lcForceDeleteHelper, "yönetici izni sorulamadı: %s; yol yetkilendirilmedi",
                  qPrintable(answer.detail));
        break;
    }
}

// Asks polkit whether the administrator lets the connecting process remove protected items.
// The process is checked before and after asking: polkit must have been asked about the process
// that connected, and that process must still be the one the token goes to.
// The administrator is told what: this one item, for this user (the policy's message names both,
// and asks again for every item), and what it holds when that is more than the user's own (then
// the question is the action whose message says so too). A site's rules are written for the
// first action: for an item that the second one is asked about, the first is asked too, of the
// rules alone (no dialog), and its no is final; its yes lets the second one ask all the same.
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
    const bool tellsContents = !details.isEmpty();
    details.insert(QStringLiteral("path"), shownAs(path, shownPathLength));
    details.insert(QStringLiteral("requester"), requesterName(peer.uid));
    const ipc::ProcessSubject subject{peer.pid, peer.startTime, peer.uid};
    const auto deadline = std::chrono::steady_clock::now() + settings.authorizationTimeout;
    const auto remaining = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(1));
    };
    ipc::AuthorityAnswer answer;
    if (tellsContents) {
        answer = ipc::checkAuthorization(QDBusConnection::systemBus(),
                                         QString::fromLatin1(privilegedhelper::authorizationAction),
                                         subject, remaining(), details, ipc::Interaction::none);
    }
    if (!tellsContents || answer.kind == ipc::AuthorityAnswer::Kind::authorized ||
        answer.kind == ipc::AuthorityAnswer::Kind::challenge) {
        const char* action = tellsContents ? privilegedhelper::authorizationActionTellingContents
                                           : privilegedhelper::authorizationAction;
        answer = ipc::checkAuthorization(QDBusConnection::systemBus(), QString::fromLatin1(action),
                                         subject, remaining(), details);
    }
    table.endWaiting(peer.connection);
    if (!answer.isYes()) {
        logRefusal(answer, peer.uid);
        return PrivilegedRefusal::notAllowed;
    }
    if (!isStillTheRequester(peer, settings)) {
        return PrivilegedRefusal::requesterChanged;
    }
    return std::nullopt;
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

    // Loaded once, before any connection's thread asks for it.
    static_cast<void>(englishTexts());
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
