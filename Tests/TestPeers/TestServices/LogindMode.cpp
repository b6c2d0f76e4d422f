// The test services' logind mode: org.freedesktop.login1.

#include "Modes.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

class LoginManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~LoginManager() override {
        for (const Inhibitor& inhibitor : inhibitors) {
            ::close(inhibitor.readEnd);
        }
    }

    // One inhibitor handed out: the read end of its pipe, kept here as logind keeps it; the
    // client holds the write end, and the inhibitor lasts until every copy of that is closed.
    struct Inhibitor {
        int readEnd = -1;
        QString description; // "what|who|why|mode"
    };
    std::vector<Inhibitor> inhibitors;
    int handedOut = 0;
    bool refusesInhibit = false;

    // Forgets the inhibitors whose write end is closed everywhere (the read end hangs up).
    void collectReleasedInhibitors() {
        std::erase_if(inhibitors, [](const Inhibitor& inhibitor) {
            pollfd descriptor{inhibitor.readEnd, POLLIN, 0};
            if (::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLHUP) != 0) {
                ::close(inhibitor.readEnd);
                return true;
            }
            return false;
        });
    }

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(sessionPath); }
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        if (refusesInhibit) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibitor refused"));
            return {};
        }
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return {};
        }
        inhibitors.push_back({ends[0], QStringList{what, who, why, mode}.join(QLatin1Char('|'))});
        ++handedOut;
        // The descriptor object keeps a copy of its own; the original is closed here so that
        // the client's copy is the only write end once the answer is sent.
        QDBusUnixFileDescriptor writeEnd(ends[1]);
        ::close(ends[1]);
        return writeEnd;
    }

signals:
    void PrepareForSleep(bool start);
};

class LoginSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool active() const { return m_active; }
    bool lockedHint() const { return m_locked; }
    bool m_active = true;
    bool m_locked = false;
};

// The manager and the user's session (always _31). Option: "locked" starts with LockedHint set.
class LogindMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    LogindMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        m_session.m_locked = hasOption("locked");
        exportObject(QStringLiteral("/org/freedesktop/login1"), &m_manager);
        exportObject(sessionPath, &m_session);
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.freedesktop.login1")}; }

public slots:
    void EmitPrepareForSleep(bool start) { emit m_manager.PrepareForSleep(start); }
    void SetSessionActive(bool active) {
        m_session.m_active = active;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface,
                              {{QStringLiteral("Active"), active}});
    }
    // Changes Active but announces only that it changed, without the value.
    void InvalidateSessionActive(bool active) {
        m_session.m_active = active;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface, {}, {QStringLiteral("Active")});
    }
    void SetLockedHint(bool locked) {
        m_session.m_locked = locked;
        emitPropertiesChanged(m_bus, sessionPath, sessionInterface,
                              {{QStringLiteral("LockedHint"), locked}});
    }
    // How many inhibitors handed out are still held by a client.
    int OpenInhibitors() {
        m_manager.collectReleasedInhibitors();
        return int(m_manager.inhibitors.size());
    }
    // "what|who|why|mode" of each inhibitor still held, oldest first.
    QStringList Inhibitors() {
        m_manager.collectReleasedInhibitors();
        QStringList descriptions;
        for (const auto& inhibitor : m_manager.inhibitors) {
            descriptions << inhibitor.description;
        }
        return descriptions;
    }
    // How many inhibitors were ever handed out.
    int InhibitorsHandedOut() { return m_manager.handedOut; }
    // Makes Inhibit answer with an error, as logind does for a request it refuses.
    void SetRefusesInhibit(bool refuses) { m_manager.refusesInhibit = refuses; }

private:
    LoginManager m_manager;
    LoginSession m_session;
};

} // namespace

std::unique_ptr<Mode> makeLogindMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<LogindMode>(std::move(bus), std::move(options));
}

#include "LogindMode.moc"
