#include "Platform/MediaPlayers/MprisMediaPlayers.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace orvel {

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

class MprisChangeListener final : public QObject, public MediaPlayerChangeListener {
    Q_OBJECT
public:
    MprisChangeListener(QDBusConnection bus, std::function<void()> onChange)
        : m_bus(std::move(bus))
        , m_onChange(std::move(onChange)) {
        m_bus.connect(QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                      this, SLOT(onNameOwnerChanged(QString, QString, QString)));
        m_bus.connect(QString(), objectPath, propertiesInterface,
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
        m_bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this,
                      SLOT(onSeeked(QDBusMessage)));
    }
    ~MprisChangeListener() override {
        m_bus.disconnect(QStringLiteral("org.freedesktop.DBus"),
                         QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                         this, SLOT(onNameOwnerChanged(QString, QString, QString)));
        m_bus.disconnect(QString(), objectPath, propertiesInterface,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(onPropertiesChanged(QDBusMessage)));
        m_bus.disconnect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this,
                         SLOT(onSeeked(QDBusMessage)));
    }

private slots:
    void onNameOwnerChanged(const QString& name, const QString&, const QString&) {
        if (isMediaPlayerName(name)) {
            m_onChange();
        }
    }
    void onPropertiesChanged(const QDBusMessage& message) {
        // Changes of the root interface (Identity, CanQuit…) say nothing about what plays.
        if (message.arguments().value(0).toString() == playerInterface) {
            m_onChange();
        }
    }
    void onSeeked(const QDBusMessage&) { m_onChange(); }

private:
    QDBusConnection m_bus;
    std::function<void()> m_onChange;
};

const char* commandName(MediaPlayerCommand command) {
    switch (command) {
    case MediaPlayerCommand::previous:
        return "Previous";
    case MediaPlayerCommand::playPause:
        return "PlayPause";
    case MediaPlayerCommand::next:
        return "Next";
    }
    return "PlayPause";
}

} // namespace

MprisMediaPlayers::MprisMediaPlayers(QDBusConnection bus, int timeoutMilliseconds)
    : m_bus(std::move(bus))
    , m_timeout(timeoutMilliseconds) {}

QStringList MprisMediaPlayers::playerNames() {
    assertOffInterfaceThread();
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("ListNames")),
                   QDBus::Block, m_timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    QStringList names;
    for (const QString& name : reply.arguments().constFirst().toStringList()) {
        if (isMediaPlayerName(name)) {
            names << name;
        }
    }
    names.sort();
    return names;
}

std::expected<MediaPlayerState, MediaPlayerError> MprisMediaPlayers::state(const QString& player) {
    assertOffInterfaceThread();
    QDBusMessage call = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << playerInterface;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return std::unexpected(QDBusError(reply).type() == QDBusError::AccessDenied
                                   ? MediaPlayerError::refused
                                   : MediaPlayerError::unavailable);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.signature() != QLatin1String("a{sv}")) {
        return std::unexpected(MediaPlayerError::unavailable);
    }
    return mediaPlayerState(
        qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>()));
}

std::optional<QString> MprisMediaPlayers::identity(const QString& player) {
    assertOffInterfaceThread();
    QDBusMessage call = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface,
                                                       QStringLiteral("Get"));
    call << rootInterface << QStringLiteral("Identity");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<QString>() || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

bool MprisMediaPlayers::send(const QString& player, MediaPlayerCommand command) {
    assertOffInterfaceThread();
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(player, objectPath, playerInterface,
                                                  QString::fromLatin1(commandName(command))),
                   QDBus::Block, m_timeout);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::unique_ptr<MediaPlayerChangeListener>
MprisMediaPlayers::listenForChanges(std::function<void()> onChange) {
    return std::make_unique<MprisChangeListener>(m_bus, std::move(onChange));
}

MediaPlayers& MediaPlayers::system() {
    static MprisMediaPlayers players(QDBusConnection::sessionBus());
    return players;
}

} // namespace orvel

#include "MprisMediaPlayers.moc"
