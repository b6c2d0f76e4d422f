#pragma once

// One stand-in service of the test services program (TestServices.cpp), and what its modes share.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

inline constexpr auto exportEverything = QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllSignals |
                                         QDBusConnection::ExportAllProperties;

inline void emitPropertiesChanged(const QDBusConnection& bus, const QString& path,
                                  const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated = {}) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    bus.send(signal);
}

// One stand-in service. The object itself is the control object: its public slots are exported
// as org.orvel.TestControl (every subclass names that interface in its Q_CLASSINFO).
class Mode : public QObject {
    Q_OBJECT

public:
    Mode(QDBusConnection bus, QStringList options)
        : m_bus(std::move(bus))
        , m_options(std::move(options)) {}

    // The well-known names the mode owns, claimed once every mode's objects are exported.
    [[nodiscard]] virtual QStringList serviceNames() const = 0;
    // Whether the mode needs a bus at all.
    [[nodiscard]] virtual bool needsBus() const { return true; }
    // Why the mode could not start, if it could not.
    [[nodiscard]] QString error() const { return m_error; }

protected:
    [[nodiscard]] bool hasOption(const char* option) const {
        return m_options.contains(QString::fromLatin1(option));
    }
    void exportObject(const QString& path, QObject* object,
                      QDBusConnection::RegisterOptions options = exportEverything) {
        if (!m_bus.registerObject(path, object, options)) {
            m_error = QStringLiteral("cannot export %1").arg(path);
        }
    }
    void fail(const QString& error) { m_error = error; }

    QDBusConnection m_bus;
    QStringList m_options;

private:
    QString m_error;
};
