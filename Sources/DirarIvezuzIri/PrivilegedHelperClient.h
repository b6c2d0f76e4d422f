#pragma once

#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "OrvelBase/BackgroundRunner.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace orvel {

namespace ipc {
class HelperRegistration;
}

// The application's side of OrvelHelper: registers the helper's units with the service manager
// when asked, keeps the helper's status, and removes a path through the helper in two requests
// (a one-time token for the path, then the removal with it) on one kept connection.
//
// Lives on the interface thread: `registerHelper` works on a worker of its own and reports
// through `statusChanged` on the thread of the scheduler it is given. The application hands it
// the helper's units through systemd on the system bus (`ipc::SystemdHelperRegistration`). `remove`
// blocks for the helper's replies: it is made on the deletion engine's worker thread, never the
// interface thread.
class PrivilegedHelperClient final : public QObject {
    Q_OBJECT

public:
    static constexpr int authorizeTimeoutMilliseconds =
        privilegedhelper::authorizeReplyTimeoutMilliseconds;

    struct Options {
        QString socketPath = QString::fromLatin1(privilegedhelper::socketPath);
        // How long a token request waits for its reply. A removal waits for as long as the
        // helper works on it (a large tree takes minutes): only a broken connection ends it.
        int authorizeTimeoutMilliseconds = PrivilegedHelperClient::authorizeTimeoutMilliseconds;
    };

    // `scheduler` is where the registration's outcome is delivered; it outlives the client.
    PrivilegedHelperClient(Scheduler& scheduler,
                           std::shared_ptr<ipc::HelperRegistration> registration, Options options,
                           QObject* parent = nullptr);
    // Never waits: a registration under way ends on its own, unreported.
    ~PrivilegedHelperClient() override;

    [[nodiscard]] PrivilegedHelperStatus status() const { return m_status; }

    // Registers the helper if it is not yet: reads the socket unit's state, enables and starts
    // it when it is not enabled (the administrator is asked), and sets the status from the
    // outcome. A registration already under way is not started twice.
    void registerHelper();

    // Removed when the helper reports that it removed the item, or when the item is gone once
    // the removal request has been sent and its reply did not come (the connection broke while
    // the helper worked). Not removed without asking when the status is not `ready`; not removed
    // when the helper gives no token (a protected path, an item that is not the user's, or the
    // administrator said no: the helper's reason comes along) or no token reply within the
    // deadline, when it fails and the item is still there (with the helper's reason when it
    // refused), or when the connection breaks before the removal was sent (the connection is
    // then dropped; the next removal makes a new one).
    PrivilegedRemoval remove(const QUrl& url);

    // Stops waiting for the replies of removals under way (they answer as the item then stands;
    // the helper itself carries on) and sends no removal from then on: for when the application
    // goes away and must not hang on a helper that works for minutes.
    void abandonRemovals();

    // A remover for the deletion operations. It holds the client's connection, not the client:
    // once the client is gone it answers false.
    [[nodiscard]] PrivilegedRemover remover() const;

signals:
    void statusChanged(const orvel::PrivilegedHelperStatus& status);

private:
    struct Channel;
    void setStatus(const PrivilegedHelperStatus& status);

    std::shared_ptr<ipc::HelperRegistration> m_registration;
    std::shared_ptr<Channel> m_channel;
    PrivilegedHelperStatus m_status;
    bool m_registering = false;
    // Registers off the interface thread; last, so that nothing is delivered to a client being
    // destroyed.
    BackgroundRunner m_background;
};

} // namespace orvel
