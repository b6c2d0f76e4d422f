// The test services' screen-saver mode: org.freedesktop.ScreenSaver.

#include "Modes.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// Plays the desktop screen saver on D-Bus: it reports whether the screen is locked and keeps the
// inhibitions its clients take out. ScreenSaverMode owns and exports the object, and its control
// slots flip the lock state and list the inhibitions in force.
class ScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

    // Inhibition cookies handed out and not given back, with the reason of each.
    QHash<uint, QString> inhibitions;
    uint nextCookie = 1;

public slots:
    bool GetActive() { return active; }
    uint Inhibit(const QString&, const QString& reason) {
        const uint cookie = nextCookie++;
        inhibitions.insert(cookie, reason);
        return cookie;
    }
    // An unknown or already returned cookie is ignored.
    void UnInhibit(uint cookie) { inhibitions.remove(cookie); }

signals:
    void ActiveChanged(bool active);
};

// Option: "active" starts with the screen locked.
class ScreenSaverMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    ScreenSaverMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_screenSaver.active = hasOption("active");
        exportObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.ScreenSaver")};
    }

public slots:
    void SetActive(bool active) {
        // Set before the signal, so GetActive already agrees when a client hears of the change.
        m_screenSaver.active = active;
        emit m_screenSaver.ActiveChanged(active);
    }
    // The reasons of the inhibitions still in force, oldest cookie first.
    QStringList Inhibitions() {
        // QHash has no order, but cookies count up from 1, so sorting them gives age order: after
        // cookies 1, 2 and 3 and UnInhibit(2), the reasons of 1 and 3 remain.
        QList<uint> cookies = m_screenSaver.inhibitions.keys();
        std::sort(cookies.begin(), cookies.end());
        QStringList reasons;
        for (const uint cookie : cookies) {
            reasons << m_screenSaver.inhibitions.value(cookie);
        }
        return reasons;
    }

private:
    ScreenSaver m_screenSaver;
};

} // namespace

std::unique_ptr<Mode> makeScreenSaverMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<ScreenSaverMode>(std::move(bus), std::move(options));
}

#include "ScreenSaverMode.moc"
