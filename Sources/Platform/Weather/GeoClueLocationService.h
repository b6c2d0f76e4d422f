#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/Weather/WeatherService.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;
class QDBusObjectPath;
class QDBusPendingCall;

namespace orvel {

// A coarse location from GeoClue2 (org.freedesktop.GeoClue2 on the system bus) at city
// accuracy. GeoClue asks the desktop's agent whether this application may have the location
// when the client starts; a refusal answers `locationDenied`, a missing service or no fix within
// `timeout` answers `locationUnavailable`. The client runs only while a fix is awaited. Its
// LocationUpdated is taken from any sender (naming the service would make the bus be asked for
// its owner, and waited for) and kept only from the connection that made the client.
class GeoClueLocationService final : public QObject, public LocationService {
    Q_OBJECT

public:
    static constexpr TimeInterval timeout = 30;

    GeoClueLocationService(QDBusConnection systemBus, Scheduler& scheduler,
                           QString desktopID = QStringLiteral("orvel"), QObject* parent = nullptr);
    // Stops a running client; a waiting call is not answered.
    ~GeoClueLocationService() override;

    // The desktop decides when the client starts, so there is nothing to ask beforehand.
    [[nodiscard]] LocationAuthorization authorization() const override {
        return LocationAuthorization::authorized;
    }
    void requestAuthorization() override {}
    void currentLocation(Completion done) override;
    void cancel() override;

private slots:
    void onLocationUpdated(const QDBusObjectPath& oldLocation, const QDBusObjectPath& newLocation,
                           const QDBusMessage& message);

private:
    template <typename Handler>
    void call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, Handler handler);
    void configureAndStart();
    void finish(std::expected<GeoLocation, WeatherError> result);
    void stopClient();

    QDBusConnection m_bus;
    Scheduler& m_scheduler;
    QString m_desktopID;
    Completion m_waiting;
    QString m_clientPath;
    QString m_clientOwner; // the unique name of the connection that answered GetClient
    TaskHandle m_timeout;
    // Answers of calls made for an earlier request are recognised and dropped.
    quint64 m_request = 0;
};

} // namespace orvel
