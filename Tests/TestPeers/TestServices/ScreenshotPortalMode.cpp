// The test services' screenshot-portal mode: the desktop portal's Screenshot.

#include "Modes.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace {

class ScreenshotPortalObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    struct Pending {
        QString handle;
        QString caller;
    };

    explicit ScreenshotPortalObject(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    uint answer = 2;
    QString uri;
    bool held = false;
    std::vector<Pending> waiting;
    // "interactive" or "at once" per request, and its request path, oldest first.
    QStringList requests;
    QStringList handles;
    // The parent window each request named, oldest first.
    QStringList parentWindows;

    // Sends the answer now set to a request's caller.
    void respond(const Pending& request) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            request.caller, request.handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        QVariantMap results;
        if (!uri.isEmpty()) {
            results.insert(QStringLiteral("uri"), uri);
        }
        signal << answer << results;
        m_bus.send(signal);
    }

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options) {
        parentWindows.append(parentWindow);
        requests.append(options.value(QStringLiteral("interactive")).toBool()
                            ? QStringLiteral("interactive")
                            : QStringLiteral("at once"));
        // The request's path, as the portal makes it from the caller and its token.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const Pending request{QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                                  QLatin1Char('/') +
                                  options.value(QStringLiteral("handle_token")).toString(),
                              message().service()};
        handles.append(request.handle);
        if (held) {
            waiting.push_back(request);
        } else {
            // After the reply, as the portal answers once its backend has the picture.
            QTimer::singleShot(0, this, [this, request] { respond(request); });
        }
        return QDBusObjectPath(request.handle);
    }

private:
    QDBusConnection m_bus;
};

class ScreenshotPortalMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    ScreenshotPortalMode(QDBusConnection bus, QStringList options)
        : Mode(bus, std::move(options))
        , m_portal(bus) {
        exportObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.portal.Desktop")};
    }

public slots:
    // How the following requests are answered: the response code, and the uri in its results
    // (none when empty).
    void SetAnswer(uint response, const QString& uri) {
        m_portal.answer = response;
        m_portal.uri = uri;
    }
    // While held, requests wait for ReleaseHeld.
    void SetHeld(bool held) { m_portal.held = held; }
    void ReleaseHeld() {
        for (const ScreenshotPortalObject::Pending& request : std::exchange(m_portal.waiting, {})) {
            m_portal.respond(request);
        }
    }
    QStringList Requests() { return m_portal.requests; }
    QStringList Handles() { return m_portal.handles; }
    QStringList ParentWindows() { return m_portal.parentWindows; }

private:
    ScreenshotPortalObject m_portal;
};

} // namespace

std::unique_ptr<Mode> makeScreenshotPortalMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<ScreenshotPortalMode>(std::move(bus), std::move(options));
}

#include "ScreenshotPortalMode.moc"
