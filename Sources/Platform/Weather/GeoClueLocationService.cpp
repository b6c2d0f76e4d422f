/*
 * Fetches one location fix per request through a chain of asynchronous D-Bus calls: get a client,
 * set its properties, start it, wait for its LocationUpdated signal, then read the coordinates
 * from the object the signal names. Once a request is accepted, its success, failure, timeout or
 * cancellation ends in `finish`, which stops the client and answers the caller. `m_waiting` marks
 * a request in progress, and `m_request` tells its replies from those of earlier ones. The
 * client's path and owner are held only while it is in use.
 */
#include "Platform/Weather/GeoClueLocationService.h"

#include "OrvelBase/Localization.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace orvel {

namespace {
const char* const module = "Weather";
const QString service = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// GeoClue's accuracy levels: 4 is a city, about the kilometre a weather report needs.
constexpr uint cityAccuracy = 4;

WeatherError unavailable(const QString& detail) {
    return WeatherError{WeatherError::Kind::locationUnavailable, detail};
}
} // namespace

GeoClueLocationService::GeoClueLocationService(QDBusConnection systemBus, Scheduler& scheduler,
                                               QString desktopID, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(systemBus))
    , m_scheduler(scheduler)
    , m_desktopID(std::move(desktopID)) {}

// The callback is dropped uncalled before the client is stopped. Call watchers still pending are
// children of this object and go with it.
GeoClueLocationService::~GeoClueLocationService() {
    m_waiting = {};
    stopClient();
}

// Sends a call without blocking and passes its reply to `handler` only while the request that made
// it is still open. The first request runs as number 1 and `finish` moves the count to 2, so a
// reply arriving afterwards carries 1 and is ignored; the next request is number 3.
template <typename Handler>
void GeoClueLocationService::call(const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& arguments,
                                  Handler handler) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    const quint64 request = m_request;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request, handler = std::move(handler)](QDBusPendingCallWatcher* pending) {
                // Deferred because the watcher is still emitting its signal; done for ignored
                // replies too, which would otherwise pile up until this object goes.
                pending->deleteLater();
                if (request == m_request && m_waiting) {
                    handler(*pending);
                }
            });
}

void GeoClueLocationService::currentLocation(Completion done) {
    // A second request is refused at once and leaves the running one untouched.
    if (m_waiting) {
        done(std::unexpected(
            WeatherError{WeatherError::Kind::other,
                         localized(module, QStringLiteral("Konum zaten isteniyor"))}));
        return;
    }
    ++m_request;
    // Stored before the bus is checked, because `finish` answers whatever is stored here. Without
    // a bus the caller is thus answered before this method returns.
    m_waiting = std::move(done);
    if (!m_bus.isConnected()) {
        finish(std::unexpected(unavailable(QStringLiteral("no system bus"))));
        return;
    }
    // Started ahead of the first call, so the limit covers the whole exchange and not just the
    // wait for a fix.
    m_timeout = m_scheduler.after(timeout, [this] {
        finish(std::unexpected(unavailable(QStringLiteral("no fix in time"))));
    });
    call(managerPath, managerInterface, QStringLiteral("GetClient"), {},
         [this](const QDBusPendingCall& pending) {
             const QDBusPendingReply<QDBusObjectPath> reply = pending;
             if (reply.isError()) {
                 finish(std::unexpected(unavailable(reply.error().message())));
                 return;
             }
             m_clientPath = reply.value().path();
             // The reply's sender is the connection's unique bus name, which `onLocationUpdated`
             // compares with the sender of each signal.
             m_clientOwner = pending.reply().service();
             configureAndStart();
         });
}

void GeoClueLocationService::configureAndStart() {
    // Subscribed before Start, so a fix sent right after starting is not missed. The trailing
    // QDBusMessage parameter makes Qt pass the message itself, which carries the sender.
    m_bus.connect(QString(), m_clientPath, clientInterface, QStringLiteral("LocationUpdated"), this,
                  SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath, QDBusMessage)));
    // The properties are set in order before Start; a failed set shows at Start.
    call(m_clientPath, propertiesInterface, QStringLiteral("Set"),
         {clientInterface, QStringLiteral("DesktopId"),
          QVariant::fromValue(QDBusVariant(m_desktopID))},
         [](const QDBusPendingCall&) {});
    // Wrapped in QDBusVariant because Set takes its value as a D-Bus variant.
    call(m_clientPath, propertiesInterface, QStringLiteral("Set"),
         {clientInterface, QStringLiteral("RequestedAccuracyLevel"),
          QVariant::fromValue(QDBusVariant(cityAccuracy))},
         [](const QDBusPendingCall&) {});
    call(m_clientPath, clientInterface, QStringLiteral("Start"), {},
         [this](const QDBusPendingCall& pending) {
             if (!pending.isError()) {
                 return; // the fix comes as LocationUpdated
             }
             const QDBusError error = pending.error();
             // A refusal is kept apart from other failures so that the caller can tell the two
             // cases.
             if (error.type() == QDBusError::AccessDenied) {
                 finish(std::unexpected(
                     WeatherError{WeatherError::Kind::locationDenied, error.message()}));
             } else {
                 finish(std::unexpected(unavailable(error.message())));
             }
         });
}

// The signal carries object paths, not coordinates, so those take one more call. If a second
// update comes before that reply, both are read and the first reply to arrive ends the request;
// the other is then out of date and ignored.
void GeoClueLocationService::onLocationUpdated(const QDBusObjectPath&,
                                               const QDBusObjectPath& newLocation,
                                               const QDBusMessage& message) {
    // Another client of the bus could otherwise hand us a location of its choosing.
    if (!m_waiting || m_clientOwner.isEmpty() || message.service() != m_clientOwner) {
        return;
    }
    call(newLocation.path(), propertiesInterface, QStringLiteral("GetAll"), {locationInterface},
         [this](const QDBusPendingCall& pending) {
             const QDBusPendingReply<QVariantMap> reply = pending;
             if (reply.isError()) {
                 finish(std::unexpected(unavailable(reply.error().message())));
                 return;
             }
             bool latitudeOK = false;
             bool longitudeOK = false;
             const GeoLocation location{
                 reply.value().value(QStringLiteral("Latitude")).toDouble(&latitudeOK),
                 reply.value().value(QStringLiteral("Longitude")).toDouble(&longitudeOK)};
             // A missing entry converts to 0, which is also a valid coordinate, so the flags
             // decide and not the values.
             if (!latitudeOK || !longitudeOK) {
                 finish(std::unexpected(unavailable(QStringLiteral("no coordinates"))));
                 return;
             }
             finish(location);
         });
}

void GeoClueLocationService::cancel() {
    if (m_waiting) {
        finish(std::unexpected(WeatherError{WeatherError::Kind::cancelled, {}}));
    }
}

// The timer, the request number and the client are dealt with before the callback runs, and
// `m_waiting` is emptied first, so the callback may ask for a new location straight away. The new
// number also silences replies still on their way.
void GeoClueLocationService::finish(std::expected<GeoLocation, WeatherError> result) {
    m_timeout.cancel();
    ++m_request;
    stopClient();
    if (Completion done = std::exchange(m_waiting, {})) {
        done(std::move(result));
    }
}

// Does nothing without a client, so it may be called repeatedly. Disconnecting takes the same
// arguments as connecting did. The reply to Stop is not waited for, and clearing the owner makes a
// late signal fail the sender check.
void GeoClueLocationService::stopClient() {
    if (m_clientPath.isEmpty()) {
        return;
    }
    m_bus.disconnect(QString(), m_clientPath, clientInterface, QStringLiteral("LocationUpdated"),
                     this, SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath, QDBusMessage)));
    m_bus.asyncCall(QDBusMessage::createMethodCall(service, m_clientPath, clientInterface,
                                                   QStringLiteral("Stop")));
    m_clientPath.clear();
    m_clientOwner.clear();
}

} // namespace orvel
