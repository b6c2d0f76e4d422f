// The test services' timedate1 mode: org.freedesktop.timedate1.

#include "Modes.h"

#include <utility>

namespace {

class Timedate final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
    Q_PROPERTY(QString Timezone READ timezone)

public:
    explicit Timedate(QDBusConnection bus)
        : m_bus(std::move(bus)) {}
    QString timezone() const { return m_zone; }

public slots:
    // Like timedated, announces the property even when the zone stays the same.
    void SetTimezone(const QString& zone, bool) {
        m_zone = zone;
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/timedate1"),
                              QStringLiteral("org.freedesktop.timedate1"),
                              {{QStringLiteral("Timezone"), zone}});
    }

private:
    QDBusConnection m_bus;
    QString m_zone = QStringLiteral("Etc/UTC");
};

// Driven through timedated's own SetTimezone; no control methods of its own.
class TimedateMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    TimedateMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_timedate(m_bus) {
        exportObject(QStringLiteral("/org/freedesktop/timedate1"), &m_timedate);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.timedate1")};
    }

private:
    Timedate m_timedate;
};

} // namespace

std::unique_ptr<Mode> makeTimedateMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<TimedateMode>(std::move(bus), std::move(options));
}

#include "TimedateMode.moc"
