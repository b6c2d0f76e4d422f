#include "DirarIvezuzIri/PrivilegedHelperClient.h"

#include "OrvelBase/Logging.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/HelperRegistration.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>

namespace orvel {

namespace {

PrivilegedHelperStatus statusAfterEnabling(ipc::HelperRegistration& registration) {
    if (const auto enabled = registration.enableAndStart(); !enabled) {
        qCWarning(lcForceDeleteHelper, "yardımcı kaydı başarısız: %s",
                  qPrintable(enabled.error().description));
        return PrivilegedHelperStatus::unavailable(
            enabled.error().kind == ipc::RegistrationError::Kind::denied
                ? PrivilegedHelperFailure::deniedByUser()
                : PrivilegedHelperFailure::registration(enabled.error().description));
    }
    const auto state = registration.state();
    return state && *state == ipc::HelperUnitState::enabled
               ? PrivilegedHelperStatus::ready()
               : PrivilegedHelperStatus::awaitingApproval();
}

PrivilegedHelperStatus registered(ipc::HelperRegistration& registration) {
    const auto state = registration.state();
    if (!state) {
        qCWarning(lcForceDeleteHelper, "yardımcı kaydı başarısız: %s",
                  qPrintable(state.error().description));
        return PrivilegedHelperStatus::unavailable(
            PrivilegedHelperFailure::registration(state.error().description));
    }
    switch (*state) {
    case ipc::HelperUnitState::enabled:
        return PrivilegedHelperStatus::ready();
    case ipc::HelperUnitState::missing:
        qCInfo(lcForceDeleteHelper, "yardımcı kurulu değil; ayrıcalıklı yardımcı kaydedilemiyor");
        return PrivilegedHelperStatus::unavailable(PrivilegedHelperFailure::notInstalled());
    case ipc::HelperUnitState::disabled:
        break;
    }
    return statusAfterEnabling(registration);
}

bool isGone(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

// What the remover shares with the client: the kept connection and whether removal may be tried.
struct PrivilegedHelperClient::Channel {
    PrivilegedHelperClient::Options options;
    std::atomic<bool> ready = false;
    std::mutex lock; // one exchange at a time on the one connection
    ipc::Descriptor connection;
    // Set by `abandonRemovals`: waits for removal replies stop, and no removal is sent.
    std::atomic<bool> abandoned = false;

    // Waits until the connection has something to read (or was closed); false when removals
    // were abandoned first.
    bool awaitReadable() const {
        pollfd watched{connection.get(), POLLIN, 0};
        for (;;) {
            if (abandoned) {
                return false;
            }
            const int ready = ::poll(&watched, 1, 200);
            if (ready > 0 || (ready < 0 && errno != EINTR)) {
                return true;
            }
        }
    }

    // One request and its reply; none when the connection broke or the reply did not come
    // within `timeoutMilliseconds` (0: no deadline); the connection is then dropped. A kept
    // connection that turns out to be closed (the helper was restarted) is replaced once when
    // `mayRetry`.
    std::optional<HelperReply> exchange(const HelperRequest& request, int timeoutMilliseconds,
                                        bool mayRetry) {
        const bool wasKept = connection.isValid();
        if (!connection) {
            connection = ipc::connectTo(options.socketPath);
            if (!connection) {
                qCWarning(lcForceDeleteHelper, "yardımcı bağlantısı koptu: %s",
                          qPrintable(QStringLiteral("no helper at ") + options.socketPath));
                return std::nullopt;
            }
        }
        ipc::setTimeouts(connection, timeoutMilliseconds);
        std::optional<HelperReply> reply;
        bool hungUp = false;
        if (ipc::writeFrame(connection.get(), request.encoded())) {
            if (timeoutMilliseconds == 0 && !awaitReadable()) {
                qCInfo(lcForceDeleteHelper, "yardımcının yanıtı artık beklenmiyor");
                connection.reset();
                return std::nullopt;
            }
            const auto frame =
                ipc::readFrame(connection.get(), privilegedhelper::maximumMessageSize);
            if (frame) {
                reply = HelperReply::decoded(*frame);
            } else {
                hungUp = frame.error() != ipc::FrameError::timedOut;
            }
        } else {
            hungUp = true;
        }
        if (!reply && hungUp && wasKept && mayRetry) {
            connection.reset();
            return exchange(request, timeoutMilliseconds, false);
        }
        if (!reply) {
            qCWarning(lcForceDeleteHelper, "yardımcı bağlantısı koptu: %s",
                      "no reply from the helper");
            connection.reset();
        }
        return reply;
    }

    PrivilegedRemoval remove(const QUrl& url) {
        if (!ready) {
            qCInfo(lcForceDeleteHelper, "yardımcı hazır değil; ayrıcalıklı silme yapılmadı");
            return false;
        }
        if (abandoned) {
            qCInfo(lcForceDeleteHelper, "yardımcının yanıtı artık beklenmiyor");
            return false;
        }
        const QString path = url.toLocalFile();
        const std::lock_guard guard(lock);
        // Asking for a token changes nothing, so it may be asked again on a new connection; a
        // removal is never sent twice.
        const auto authorised = exchange(HelperRequest{HelperRequest::Kind::authorize, path, {}},
                                         options.authorizeTimeoutMilliseconds, true);
        if (!authorised) {
            return false;
        }
        if (!authorised->token) {
            qCInfo(lcForceDeleteHelper, "yardımcı yolu yetkilendirmedi");
            return {false, authorised->refusal};
        }
        // No deadline: the helper may take minutes over a large tree, and giving up while it goes
        // on deleting would report a failure for an item that then vanishes.
        const auto removed = exchange(
            HelperRequest{HelperRequest::Kind::remove, path, *authorised->token}, 0, false);
        if (removed && removed->removed) {
            return true;
        }
        if (removed && removed->error) {
            qCWarning(lcForceDeleteHelper, "yardımcı silemedi: %s", qPrintable(*removed->error));
        }
        // The connection broke while the helper worked, or it reported a failure after part of
        // the work: what counts is whether the item is still there.
        const bool gone = isGone(path);
        return {gone, gone || !removed ? std::nullopt : removed->refusal};
    }
};

PrivilegedHelperClient::PrivilegedHelperClient(
    Scheduler& scheduler, std::shared_ptr<ipc::HelperRegistration> registration, Options options,
    QObject* parent)
    : QObject(parent)
    , m_registration(std::move(registration))
    , m_channel(std::make_shared<Channel>())
    , m_background(scheduler) {
    m_channel->options = std::move(options);
}

PrivilegedHelperClient::~PrivilegedHelperClient() {
    // A registration under way is not waited for: it holds the registration it works on, and
    // its outcome is dropped.
    abandonRemovals();
}

void PrivilegedHelperClient::abandonRemovals() {
    m_channel->abandoned = true;
}

void PrivilegedHelperClient::registerHelper() {
    if (m_registering) {
        return;
    }
    m_registering = true;
    m_background.run([registration = m_registration] { return registered(*registration); },
                     [this](const PrivilegedHelperStatus& status) {
                         m_registering = false;
                         setStatus(status);
                     });
}

void PrivilegedHelperClient::setStatus(const PrivilegedHelperStatus& status) {
    m_channel->ready = status.canDelete();
    if (status == m_status) {
        return;
    }
    m_status = status;
    emit statusChanged(m_status);
}

PrivilegedRemoval PrivilegedHelperClient::remove(const QUrl& url) {
    return m_channel->remove(url);
}

PrivilegedRemover PrivilegedHelperClient::remover() const {
    return [channel = std::weak_ptr<Channel>(m_channel)](const QUrl& url) {
        const auto alive = channel.lock();
        return alive ? alive->remove(url) : PrivilegedRemoval{};
    };
}

} // namespace orvel
