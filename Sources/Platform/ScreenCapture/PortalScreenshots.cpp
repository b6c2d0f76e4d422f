#include "Platform/ScreenCapture/PortalScreenshots.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

namespace orvel {

namespace {

const QString portalObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString portalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The errors that mean nobody serves screenshots here, as opposed to a service that refused.
bool meansNoPortal(const QString& errorName) {
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
    };
    return names.contains(errorName);
}

} // namespace

// One screenshot asked of the portal, from the call until its end; it deletes itself then.
class PortalScreenshotRequest final : public QObject {
    Q_OBJECT

public:
    PortalScreenshotRequest(QDBusConnection bus, QString token,
                            DesktopScreenshots::Completion completion, QObject* parent)
        : QObject(parent)
        , m_bus(std::move(bus))
        , m_token(std::move(token))
        , m_completion(std::move(completion)) {}

    void start(bool interactive, const QString& parentWindow) {
        // The portal names the request after the caller and the token; listening there before
        // the call means that no answer can come before anyone listens for it. No service is
        // named, as naming one makes QtDBus wait for the bus to tell its owner: the answer is
        // taken from the connection that answered the call (see onResponse).
        QString sender = m_bus.baseService();
        sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        listen(portalObjectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
               m_token);

        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(PortalScreenshots::serviceName), portalObjectPath,
            portalScreenshotInterface, QStringLiteral("Screenshot"));
        // The parent is what brings the dialog to the front: without one, GNOME opens it behind
        // the window that has the focus and only says in a banner that it is ready.
        call << parentWindow
             << QVariantMap{{QStringLiteral("handle_token"), m_token},
                            {QStringLiteral("interactive"), interactive},
                            {QStringLiteral("modal"), false}};
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    onCallAnswered(finished->reply());
                });
    }

private slots:
    void onResponse(const QDBusMessage& message) {
        // Only the portal that took the request answers it, and which one that is shows in its
        // reply to the call. QtDBus may hand the answer over before that reply even though the
        // portal sent it after: such an answer waits for the reply.
        if (m_portal.isEmpty()) {
            m_early.append(message);
            return;
        }
        if (message.service() != m_portal) {
            return;
        }
        const QList<QVariant> arguments = message.arguments();
        const uint response = arguments.value(0).toUInt();
        QVariantMap results;
        if (arguments.size() > 1) {
            results = qdbus_cast<QVariantMap>(arguments.at(1));
        }
        switch (response) {
        case 0: {
            const QString uri = results.value(QStringLiteral("uri")).toString();
            if (uri.isEmpty()) {
                finish(std::unexpected(DesktopScreenshots::Failure{
                    DesktopScreenshots::Failure::Kind::failed,
                    QStringLiteral("the portal answered without a picture")}));
                return;
            }
            finish(QUrl(uri));
            return;
        }
        case 1:
            finish(std::unexpected(DesktopScreenshots::Failure{
                DesktopScreenshots::Failure::Kind::cancelled, QStringLiteral("cancelled")}));
            return;
        default:
            finish(std::unexpected(DesktopScreenshots::Failure{
                DesktopScreenshots::Failure::Kind::failed,
                QStringLiteral("the portal answered %1").arg(response)}));
            return;
        }
    }

private:
    void listen(const QString& path) {
        if (!m_path.isEmpty()) {
            m_bus.disconnect(QString(), m_path, portalRequestInterface, QStringLiteral("Response"),
                             this, SLOT(onResponse(QDBusMessage)));
        }
        m_path = path;
        m_bus.connect(QString(), m_path, portalRequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
    }

    void onCallAnswered(const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            finish(std::unexpected(DesktopScreenshots::Failure{
                meansNoPortal(reply.errorName()) ? DesktopScreenshots::Failure::Kind::unavailable
                                                 : DesktopScreenshots::Failure::Kind::failed,
                reply.errorName() + QStringLiteral(": ") + reply.errorMessage()}));
            return;
        }
        m_portal = reply.service();
        // A portal older than request tokens names the request itself.
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != m_path) {
            listen(handle);
        }
        for (const QDBusMessage& early : std::exchange(m_early, {})) {
            if (early.path() == m_path) {
                onResponse(early);
            }
        }
        if (!m_completion) {
            return;
        }
        // The portal may go (a crash, the session ending) without ever answering.
        auto* watcher = new QDBusServiceWatcher(m_portal, m_bus,
                                                QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            finish(std::unexpected(DesktopScreenshots::Failure{
                DesktopScreenshots::Failure::Kind::unavailable,
                QStringLiteral("the portal left the bus before it answered")}));
        });
    }

    void finish(std::expected<QUrl, DesktopScreenshots::Failure> outcome) {
        if (!m_completion) {
            return;
        }
        m_bus.disconnect(QString(), m_path, portalRequestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(QDBusMessage)));
        const DesktopScreenshots::Completion completion = std::exchange(m_completion, {});
        deleteLater();
        if (!outcome) {
            qCInfo(lcCapture).noquote()
                << QStringLiteral("masaüstü portalı ekran görüntüsü vermedi: %1")
                       .arg(outcome.error().detail);
        }
        completion(std::move(outcome));
    }

    QDBusConnection m_bus;
    QString m_token;
    DesktopScreenshots::Completion m_completion;
    QString m_path;
    // The unique name of the portal that took the call, once it replied.
    QString m_portal;
    // Answers handed over before the reply to the call.
    QList<QDBusMessage> m_early;
};

PortalScreenshots::PortalScreenshots(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

PortalScreenshots::~PortalScreenshots() = default;

void PortalScreenshots::takeScreenshot(bool interactive, const QString& parentWindow,
                                       Completion completion) {
    assertInterfaceThread();
    // Tokens must be unique among this connection's requests, and are plain identifiers.
    const QString token = QStringLiteral("orvel%1_%2")
                              .arg(++m_requests)
                              .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    auto* request = new PortalScreenshotRequest(m_bus, token, std::move(completion), this);
    request->start(interactive, parentWindow);
}

QString portalParentWindow(QStringView platform, quintptr windowID) {
    if (platform != u"xcb" || windowID == 0) {
        return {};
    }
    return QStringLiteral("x11:") + QString::number(windowID, 16);
}

} // namespace orvel

#include "PortalScreenshots.moc"
