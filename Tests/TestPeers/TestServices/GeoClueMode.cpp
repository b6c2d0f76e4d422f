// The test services' geoclue mode: org.freedesktop.GeoClue2.

#include "Modes.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QTimer>

#include <utility>

namespace {

// Plays GeoClue on the bus with one fixed client and one fixed location. An application asks the
// manager for the client's path, sets the client's properties and calls Start, which leads to
// LocationUpdated naming the location object, where the coordinates can be read. The mode owns all
// three objects, copies its options into the client before exporting them, and reads the client's
// fields back for the test through the control interface.
const QString geoClueClientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString geoClueLocationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");

class GeoClueLocation final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude MEMBER latitude)
    Q_PROPERTY(double Longitude MEMBER longitude)
    Q_PROPERTY(double Accuracy MEMBER accuracy)

public:
    double latitude = 41.0082;
    double longitude = 28.9784;
    double accuracy = 5000;
};

// A client as GeoClue hands it out: the application sets its desktop id and accuracy, starts
// it, and hears of each fix through LocationUpdated.
class GeoClueClient final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QString DesktopId MEMBER desktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel MEMBER requestedAccuracyLevel)
    Q_PROPERTY(bool Active MEMBER active)

public:
    QString desktopId;
    uint requestedAccuracyLevel = 0;
    bool active = false;
    bool denies = false;
    bool silent = false;
    int stops = 0;

public slots:
    void Start() {
        if (denies || desktopId.isEmpty()) {
            // GeoClue refuses clients without a desktop id as well.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("agent refused"));
            // sendErrorReply marks the call as answered, so returning sends no second reply;
            // active keeps its earlier value.
            return;
        }
        active = true;
        if (!silent) {
            // Waits for the event loop so that the reply to Start leaves first: QtDBus sends it
            // once the slot returns, and a signal emitted directly here would overtake it.
            QTimer::singleShot(0, this, [this] {
                // The old path is "/" at each start, GeoClue's way of saying that there was no
                // earlier location.
                emit LocationUpdated(QDBusObjectPath(QStringLiteral("/")),
                                     QDBusObjectPath(geoClueLocationPath));
            });
        }
    }
    void Stop() {
        active = false;
        // Counts calls, not running clients: a Stop without a Start raises it too.
        ++stops;
    }

signals:
    void LocationUpdated(const QDBusObjectPath& old, const QDBusObjectPath& location);
};

class GeoClueManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")

public slots:
    // Every caller gets the same path, so a desktop id set by one application is still there for
    // the next.
    QDBusObjectPath GetClient() { return QDBusObjectPath(geoClueClientPath); }
};

class GeoClueMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    GeoClueMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_client.denies = hasOption("deny");
        m_client.silent = hasOption("silent");
        exportObject(QStringLiteral("/org/freedesktop/GeoClue2/Manager"), &m_manager);
        exportObject(geoClueClientPath, &m_client);
        exportObject(geoClueLocationPath, &m_location);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.GeoClue2")};
    }

public slots:
    QString DesktopId() { return m_client.desktopId; }
    uint AccuracyLevel() { return m_client.requestedAccuracyLevel; }
    int Stops() { return m_client.stops; }

private:
    GeoClueManager m_manager;
    GeoClueClient m_client;
    GeoClueLocation m_location;
};

} // namespace

std::unique_ptr<Mode> makeGeoClueMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<GeoClueMode>(std::move(bus), std::move(options));
}

#include "GeoClueMode.moc"
