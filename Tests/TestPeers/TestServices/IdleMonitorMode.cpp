// The test services' idle-monitor mode: GNOME's org.gnome.Mutter.IdleMonitor.

#include "Modes.h"

#include <utility>

namespace {

// Mutter's idle monitor: the user's idle time in milliseconds, as the test sets it.
class IdleMonitorObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    // Does not grow by itself: after SetIdleMilliseconds(60000) each GetIdletime answers 60000
    // until the test sets another value.
    quint64 idleMilliseconds = 0;

public slots:
    quint64 GetIdletime() { return idleMilliseconds; }
};

// Joins the two sides: the test writes the idle time through the control interface, and the
// application reads it from the monitor object. No signal announces a change, so the application
// sees it at its next GetIdletime.
class IdleMonitorMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    IdleMonitorMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        // Exporting the slots is enough, as the object has neither signals nor D-Bus properties.
        exportObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &m_monitor,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.gnome.Mutter.IdleMonitor")};
    }

public slots:
    void SetIdleMilliseconds(qulonglong milliseconds) { m_monitor.idleMilliseconds = milliseconds; }

private:
    IdleMonitorObject m_monitor;
};

} // namespace

std::unique_ptr<Mode> makeIdleMonitorMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<IdleMonitorMode>(std::move(bus), std::move(options));
}

#include "IdleMonitorMode.moc"
