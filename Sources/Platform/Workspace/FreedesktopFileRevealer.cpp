/*
 * Asks the file manager over D-Bus to show files and falls back to opening their folders when the
 * bus is down or the call ends in an error. reveal filters the files, sends one asynchronous call
 * and returns; the watcher's handler later reports the outcome or passes the same files to
 * openFolders. Private holds the shared state, and the handler reaches it through a weak pointer,
 * so when the revealer goes first, the answer is dropped and the completion is not called.
 */
#include "Platform/Workspace/FreedesktopFileRevealer.h"

#include "OrvelBase/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

namespace orvel {

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");

// The folders that hold `files`, each once, in the order of their first file.
QList<QUrl> foldersOf(const QList<QUrl>& files) {
    QList<QUrl> folders;
    for (const QUrl& file : files) {
        // cleanPath takes off a trailing slash, so "/a/b/" gives the parent "/a" and not "/a/b"
        // itself.
        const QString folder = QFileInfo(QDir::cleanPath(file.toLocalFile())).absolutePath();
        const QUrl url = QUrl::fromLocalFile(folder);
        if (!folders.contains(url)) {
            folders.append(url);
        }
    }
    return folders;
}

} // namespace

struct FreedesktopFileRevealer::Private {
    QDBusConnection bus{QString()};
    std::shared_ptr<Workspace> workspace;
    // Parent of the calls in flight, so that none answers into a revealer that is gone.
    QObject calls;

    // Needs at least one file: with no folder to open, nothing would call the completion. reveal
    // sees to that by returning early.
    void openFolders(const QList<QUrl>& files, const Completion& completion) {
        const QList<QUrl> folders = foldersOf(files);
        // The reveal has opened something once any folder opened; it failed when none did.
        struct Tally {
            qsizetype waiting;
            bool anyOpened = false;
            Completion completion;
        };
        // The count is complete before the first open, so an answer that comes within open()
        // cannot bring it to zero early. With two folders, one opened and one not, the second
        // answer reports openedFolders.
        auto tally = std::make_shared<Tally>(Tally{folders.size(), false, completion});
        for (const QUrl& folder : folders) {
            workspace->open(folder, OpenConfiguration{}, [tally](bool succeeded) {
                tally->anyOpened = tally->anyOpened || succeeded;
                if (--tally->waiting == 0 && tally->completion) {
                    tally->completion(tally->anyOpened ? Outcome::openedFolders : Outcome::failed);
                }
            });
        }
    }
};

FreedesktopFileRevealer::FreedesktopFileRevealer(std::shared_ptr<Workspace> workspace)
    : FreedesktopFileRevealer(QDBusConnection::sessionBus(), std::move(workspace)) {}

FreedesktopFileRevealer::FreedesktopFileRevealer(QDBusConnection bus,
                                                 std::shared_ptr<Workspace> workspace)
    : d(std::make_shared<Private>()) {
    d->bus = std::move(bus);
    Q_ASSERT(workspace);
    d->workspace = std::move(workspace);
}

FreedesktopFileRevealer::~FreedesktopFileRevealer() = default;

void FreedesktopFileRevealer::reveal(const QList<QUrl>& files, Completion completion) {
    QList<QUrl> local;
    QStringList uris;
    for (const QUrl& file : files) {
        if (file.isLocalFile() && !file.toLocalFile().isEmpty()) {
            local.append(file);
            uris.append(QUrl::fromLocalFile(file.toLocalFile()).toString(QUrl::FullyEncoded));
        }
    }
    if (local.isEmpty()) {
        if (completion) {
            completion(Outcome::failed);
        }
        return;
    }
    if (!d->bus.isConnected()) {
        d->openFolders(local, completion);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    // No startup notification: the file manager raises its window by itself.
    call << uris << QString();
    // No answer within the timeout ends the call with an error, which leads to the folders as
    // well.
    const QDBusPendingCall pending = d->bus.asyncCall(call, callTimeoutMilliseconds);
    auto* watcher = new QDBusPendingCallWatcher(pending, &d->calls);
    // A shared pointer in the handler would keep Private alive until the answer came, and with it
    // the call.
    const std::weak_ptr<Private> weak = d;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [weak, local, completion](QDBusPendingCallWatcher* finished) {
                         // The watcher is still sending its signal, so it is deleted later, from
                         // the event loop.
                         finished->deleteLater();
                         // Holds Private until the handler returns, even if the completion
                         // releases the revealer.
                         const std::shared_ptr<Private> self = weak.lock();
                         if (!self) {
                             return;
                         }
                         const QDBusPendingReply<> reply = *finished;
                         if (!reply.isError()) {
                             if (completion) {
                                 completion(Outcome::shownByFileManager);
                             }
                             return;
                         }
                         qCInfo(lcWorkspace).noquote()
                             << QStringLiteral("dosya yöneticisi yanıt vermedi (%1); klasör "
                                               "açılıyor")
                                    .arg(reply.error().name());
                         self->openFolders(local, completion);
                     });
}

} // namespace orvel
