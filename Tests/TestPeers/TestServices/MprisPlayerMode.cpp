// The test services' mpris-player mode: one org.mpris.MediaPlayer2 player.

#include "Modes.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace {

// One media player at /org/mpris/MediaPlayer2, served by hand so that a test can make it answer
// what real players send, malformed metadata included: the metadata is kept exactly as the test
// set it and goes out with the types it came in. Commands are recorded; PlayPause also toggles
// between playing and paused, as players do.
class MprisPlayerObject final : public QDBusVirtualObject {
public:
    QString identity = QStringLiteral("Test Player");
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    qlonglong position = 0;
    bool refusing = false;
    QStringList commands;
    // Has to be set before the first PlayPause, as calling an empty std::function throws. The
    // mode's constructor sets it before the object is registered.
    std::function<void(const QVariantMap&)> onPlayerChanged;

    QString introspect(const QString&) const override { return {}; }

    // Built anew for each request, so a read gets the values as they are now.
    QVariantMap playerProperties() const {
        return {{QStringLiteral("PlaybackStatus"), status},
                {QStringLiteral("Metadata"), metadata},
                {QStringLiteral("Position"), position},
                {QStringLiteral("CanControl"), true}};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Comes before everything else, so property reads fail as well and refused commands are
        // not recorded.
        if (refusing) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                         QStringLiteral("refused by policy")));
            return true;
        }
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QString interface = arguments.value(0).toString();
            // Stays empty for an interface the player does not know: GetAll then answers with an
            // empty map, Get with UnknownProperty.
            QVariantMap properties;
            if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) {
                properties = playerProperties();
            } else if (interface == QLatin1String("org.mpris.MediaPlayer2")) {
                properties = {{QStringLiteral("Identity"), identity}};
            }
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(properties)));
                return true;
            }
            if (member == QLatin1String("Get") &&
                properties.contains(arguments.value(1).toString())) {
                // Get has to return a D-Bus variant, hence the QDBusVariant inside the QVariant;
                // without it the reply would carry the bare value, such as a plain string for the
                // status.
                connection.send(message.createReply(QVariant::fromValue(
                    QDBusVariant(properties.value(arguments.value(1).toString())))));
                return true;
            }
            // Set ends here too, so a client cannot change a property over the bus.
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), member));
            return true;
        }
        if (message.interface() == QLatin1String("org.mpris.MediaPlayer2.Player") &&
            (member == QLatin1String("PlayPause") || member == QLatin1String("Next") ||
             member == QLatin1String("Previous"))) {
            commands << member;
            // The caller gets its reply before PropertiesChanged announces the new status.
            connection.send(message.createReply());
            if (member == QLatin1String("PlayPause")) {
                // Playing becomes Paused; both Paused and Stopped become Playing. Next and
                // Previous are recorded without changing any state.
                status = status == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                            : QStringLiteral("Playing");
                onPlayerChanged({{QStringLiteral("PlaybackStatus"), status}});
            }
            return true;
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        return true;
    }
};

class MprisPlayerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    MprisPlayerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        // Option "demo" gives "org.mpris.MediaPlayer2.demo"; no option or an empty first one gives
        // the ending "testplayer". The list is checked for emptiness first because constFirst()
        // needs an element.
        m_name =
            QStringLiteral("org.mpris.MediaPlayer2.") +
            (m_options.isEmpty() || m_options.constFirst().isEmpty() ? QStringLiteral("testplayer")
                                                                     : m_options.constFirst());
        // The player object has no connection of its own, so its changes go out through the
        // mode's. Capturing this is sound as the player is a member and ends with the mode.
        m_player.onPlayerChanged = [this](const QVariantMap& changed) {
            emitPropertiesChanged(m_bus, path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                  changed);
        };
        if (!m_bus.registerVirtualObject(path, &m_player)) {
            fail(QStringLiteral("cannot export %1").arg(path));
        }
    }
    QStringList serviceNames() const override { return {m_name}; }

public slots:
    void SetPlaybackStatus(const QString& status) {
        m_player.status = status;
        // Sent even if the status is the same as before, and also while the player refuses calls,
        // since refusing affects only the replies.
        m_player.onPlayerChanged({{QStringLiteral("PlaybackStatus"), status}});
    }
    // Kept as given, types and all.
    void SetMetadata(const QVariantMap& metadata) {
        m_player.metadata = metadata;
        m_player.onPlayerChanged({{QStringLiteral("Metadata"), metadata}});
    }
    // Players announce a jump with Seeked; a position that just runs on is not announced.
    void SetPosition(qlonglong microseconds, bool seeked) {
        // The position stays where it was put, even while the status is Playing; with seeked
        // false, a client learns of it only by reading the property.
        m_player.position = microseconds;
        if (seeked) {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
            // Seeked carries the new position itself, not the distance jumped.
            signal << microseconds;
            m_bus.send(signal);
        }
    }
    // Sends no signal, so a client that has already read the name keeps it until it asks again.
    void SetIdentity(const QString& identity) { m_player.identity = identity; }
    // Every call is then answered with AccessDenied, as a bus policy would.
    void SetRefusing(bool refusing) { m_player.refusing = refusing; }
    // The commands received, oldest first.
    QStringList Commands() { return m_player.commands; }

private:
    static inline const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    QString m_name;
    MprisPlayerObject m_player;
};

} // namespace

std::unique_ptr<Mode> makeMprisPlayerMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<MprisPlayerMode>(std::move(bus), std::move(options));
}

#include "MprisPlayerMode.moc"
