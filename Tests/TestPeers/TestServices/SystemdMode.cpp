// The test services' systemd mode: org.freedesktop.systemd1.

#include "Modes.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QHash>
#include <QSet>

#include <utility>

// One entry of EnableUnitFiles' answer: (type, file name, destination).
struct SystemdUnitFileChange {
    QString type;
    QString file;
    QString destination;
};
// Has to stand at global scope, and lets the struct travel in a QVariant, as the D-Bus type
// registration below requires.
Q_DECLARE_METATYPE(SystemdUnitFileChange)

QDBusArgument& operator<<(QDBusArgument& argument, const SystemdUnitFileChange& change) {
    // The structure brackets make each entry one (sss) value, so the list goes out as a(sss)
    // rather than as loose strings.
    argument.beginStructure();
    argument << change.type << change.file << change.destination;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SystemdUnitFileChange& change) {
    argument.beginStructure();
    // Must read in the order the other operator writes: all three are strings, so a swap would go
    // unnoticed by the type check.
    argument >> change.type >> change.file >> change.destination;
    argument.endStructure();
    return argument;
}

namespace {

// systemd's manager as far as registering a service goes. Every unit named in the options'
// first word ("enabled", "missing"; otherwise disabled) starts in that state; the calls that
// change the system are authorised the way systemd asks polkit: refused without the message's
// interactive-authorisation flag, and refused as the administrator's "no" with "deny".
class SystemdManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")

public:
    SystemdManager(QString initialState, bool denies)
        : m_initialState(std::move(initialState))
        , m_denies(denies) {}

    // Each method records itself before its checks, so refused and failed calls are listed too.
    QStringList calls;
    // Holds only units whose state has changed; the others fall back to the initial state.
    QHash<QString, QString> states;
    QSet<QString> started;

    QString stateOf(const QString& unit) const { return states.value(unit, m_initialState); }

public slots:
    QString GetUnitFileState(const QString& unit) {
        calls << QStringLiteral("GetUnitFileState");
        if (stateOf(unit) == QLatin1String("missing")) {
            // The error reply also marks the call as answered, so the empty string returned next
            // is not sent.
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                           QStringLiteral("Unit file %1 does not exist.").arg(unit));
            return {};
        }
        return stateOf(unit);
    }

    // QtDBus sends the returned bool as the first output and the non-const reference as the
    // second. Both unnamed flags are ignored.
    bool EnableUnitFiles(const QStringList& units, bool, bool,
                         QList<SystemdUnitFileChange>& changes) {
        calls << QStringLiteral("EnableUnitFiles");
        // Checked before any unit is looked at, so a refused call changes nothing.
        if (!authorised()) {
            return false;
        }
        for (const QString& unit : units) {
            if (stateOf(unit) == QLatin1String("missing")) {
                sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                               QStringLiteral("Unit file %1 does not exist.").arg(unit));
                return false;
            }
            // A unit already enabled adds no entry. Enabling a disabled "a.socket" gives one
            // change, with destination "/usr/lib/systemd/system/a.socket"; a second call succeeds
            // with an empty list.
            if (stateOf(unit) != QLatin1String("enabled")) {
                states.insert(unit, QStringLiteral("enabled"));
                changes.append({QStringLiteral("symlink"),
                                QStringLiteral("/etc/systemd/system/sockets.target.wants/") + unit,
                                QStringLiteral("/usr/lib/systemd/system/") + unit});
            }
        }
        return true;
    }

    void Reload() {
        calls << QStringLiteral("Reload");
        // The result is not needed: on refusal the error has already been sent, otherwise the
        // empty reply follows.
        authorised();
    }

    QDBusObjectPath StartUnit(const QString& unit, const QString&) {
        calls << QStringLiteral("StartUnit");
        if (!authorised()) {
            return {};
        }
        started.insert(unit);
        // The start takes effect at once, so the job path is a fixed placeholder, the same for
        // every unit.
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }

private:
    // Sends the error itself when it returns false, so callers need only return. It reads the
    // current D-Bus message and is therefore valid only within a call from the bus. The flag is
    // tested first: without it, a call gets InteractiveAuthorizationRequired even under "deny".
    bool authorised() {
        if (!message().isInteractiveAuthorizationAllowed()) {
            sendErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                QStringLiteral("Interactive authentication required."));
            return false;
        }
        if (m_denies) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Access denied"));
            return false;
        }
        return true;
    }

    QString m_initialState;
    bool m_denies;
};

// Joins the fake manager to the test's control object. Clients change the manager's state through
// its bus methods, and the control slots only read it.
class SystemdMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    // The options are copied into the base, not moved, because the manager's arguments read them
    // again. "missing,deny" starts units as missing and refuses changes; "deny" alone is no known
    // state, so units start disabled and changes are still refused.
    SystemdMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), options)
        , m_manager(options.value(0) == QLatin1String("enabled") ||
                            options.value(0) == QLatin1String("missing")
                        ? options.value(0)
                        : QStringLiteral("disabled"),
                    options.contains(QStringLiteral("deny"))) {
        // Both the entry and its list need registering before the export, or QtDBus could not
        // build the signature of EnableUnitFiles.
        qDBusRegisterMetaType<SystemdUnitFileChange>();
        qDBusRegisterMetaType<QList<SystemdUnitFileChange>>();
        exportObject(QStringLiteral("/org/freedesktop/systemd1"), &m_manager,
                     QDBusConnection::ExportAllSlots);
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.systemd1")};
    }

public slots:
    // The manager methods called so far, in order.
    QStringList Calls() const { return m_manager.calls; }
    // Reads the state directly, so it adds nothing to the recorded calls and answers "missing" as
    // a plain string instead of an error.
    QString UnitFileState(const QString& unit) const { return m_manager.stateOf(unit); }
    bool IsStarted(const QString& unit) const { return m_manager.started.contains(unit); }

private:
    SystemdManager m_manager;
};

} // namespace

std::unique_ptr<Mode> makeSystemdMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<SystemdMode>(std::move(bus), std::move(options));
}

#include "SystemdMode.moc"
