// The test services' kglobalaccel mode: KDE's shortcut service, org.kde.kglobalaccel.

#include "Modes.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QMap>
#include <QSet>

#include <utility>

namespace {

// The keys each action of each component holds, as org.kde.KGlobalAccel's setShortcut hands
// them out: a key another component holds goes to nobody.
class GlobalAccel final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")

public:
    bool refusing = false;
    // "component/action" to its key, for every registered action.
    QMap<QString, QList<int>> keys;
    QSet<QString> registered;
    QSet<int> heldElsewhere;

public slots:
    void doRegister(const QStringList& actionId) {
        if (actionId.size() >= 2) {
            registered.insert(actionId.at(0) + QLatin1Char('/') + actionId.at(1));
        }
    }
    QList<int> setShortcut(const QStringList& actionId, const QList<int>& requested, uint) {
        if (refusing) {
            sendErrorReply(QStringLiteral("org.kde.kglobalaccel.NoSuchComponent"),
                           QStringLiteral("refused"));
            return {};
        }
        const QString name = actionId.value(0) + QLatin1Char('/') + actionId.value(1);
        if (!registered.contains(name)) {
            return {};
        }
        QList<int> given;
        for (const int key : requested) {
            bool held = heldElsewhere.contains(key);
            for (auto other = keys.cbegin(); other != keys.cend(); ++other) {
                held = held || (other.key() != name && other.value().contains(key));
            }
            if (!held) {
                given.append(key);
            }
        }
        keys.insert(name, given);
        return given;
    }
    bool unregister(const QString& component, const QString& action) {
        const QString name = component + QLatin1Char('/') + action;
        keys.remove(name);
        return registered.remove(name);
    }
};

class GlobalAccelMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    GlobalAccelMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_service.refusing = hasOption("refusing");
        exportObject(QStringLiteral("/kglobalaccel"), &m_service, QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.kde.kglobalaccel")}; }

public slots:
    // A key another application's component holds.
    void TakeElsewhere(int key) { m_service.heldElsewhere.insert(key); }
    // Sends the component's pressed signal for the action, as the service does when its key is
    // pressed; false (and no signal) for an action that holds no key.
    bool Press(const QString& component, const QString& action) {
        if (m_service.keys.value(component + QLatin1Char('/') + action).isEmpty()) {
            return false;
        }
        QString path = component;
        for (QChar& character : path) {
            if (!character.isLetterOrNumber() || character.unicode() > 0x7f) {
                character = QLatin1Char('_');
            }
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/component/") + path, QStringLiteral("org.kde.kglobalaccel.Component"),
            QStringLiteral("globalShortcutPressed"));
        signal << component << action << qlonglong(1);
        return m_bus.send(signal);
    }
    // "component/action=key,key" for every action that holds a key, in name order.
    QStringList Shortcuts() {
        QStringList entries;
        for (auto entry = m_service.keys.cbegin(); entry != m_service.keys.cend(); ++entry) {
            if (entry.value().isEmpty()) {
                continue;
            }
            QStringList keys;
            for (const int key : entry.value()) {
                keys.append(QString::number(key));
            }
            entries.append(entry.key() + QLatin1Char('=') + keys.join(QLatin1Char(',')));
        }
        return entries;
    }

private:
    GlobalAccel m_service;
};

} // namespace

std::unique_ptr<Mode> makeGlobalAccelMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<GlobalAccelMode>(std::move(bus), std::move(options));
}

#include "GlobalAccelMode.moc"
