/*
 * Follows logind through asynchronous D-Bus calls and signals, so the constructor doesn't wait for
 * replies. Sleep signals are connected first, then the session is looked up by process id and, if
 * that fails, by the id in the environment. Once a path is found, watchSession() subscribes to its
 * property changes and reads Active. Both the signals and that read end in report(), which decides
 * whether the session has just become active.
 */
#include "Platform/SessionEvents/LogindWatcher.h"

#include "OrvelBase/Logging.h"
#include "Platform/DBus/BusNameOwner.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace orvel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

LogindWatcher::LogindWatcher(QDBusConnection bus, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_callbacks(std::move(callbacks)) {
    // Without a bus nothing is connected, so the slots that use m_logind never run while it is
    // null.
    if (!m_bus.isConnected()) {
        qCInfo(lcSystemEvents, "sistem veri yolu yok: uyku ve oturum olayları izlenmiyor");
        return;
    }
    m_logind = new BusNameOwner(m_bus, kService, this);
    // The slot's last parameter is not part of the signal. Qt fills it with the message itself,
    // which the owner check needs to see the sender.
    m_bus.connect(QString(), kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"),
                  this, SLOT(onPrepareForSleep(bool, QDBusMessage)));
    resolveSession();
}

void LogindWatcher::onPrepareForSleep(bool start, const QDBusMessage& message) {
    if (!m_logind->isOwner(message)) {
        return;
    }
    // True comes before sleeping and false after waking, so the one signal serves both callbacks.
    const auto& callback = start ? m_callbacks.willSleep : m_callbacks.didWake;
    if (callback) {
        callback();
    }
}

void LogindWatcher::resolveSession() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    // The watcher is a child of this object and the connection has it as context, so a reply that
    // arrives after destruction runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                // Any error leads to the second lookup, not just the one for a process without a
                // session.
                if (reply.isError()) {
                    lookUpSessionById();
                    return;
                }
                watchSession(reply.value().path());
            });
}

void LogindWatcher::lookUpSessionById() {
    // A process started outside the session's cgroup (a user service, say) is found by the
    // session id its environment carries.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    // Only the session events are given up here; PrepareForSleep was connected before the lookup
    // began and still arrives.
    if (id.isEmpty()) {
        qCInfo(lcSystemEvents, "oturum bulunamadı: oturum olayları izlenmiyor");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetSession"));
    call << id;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    qCInfo(lcSystemEvents, "oturum bulunamadı: %s",
                           qUtf8Printable(reply.error().message()));
                    return;
                }
                watchSession(reply.value().path());
            });
}

void LogindWatcher::watchSession(const QString& path) {
    m_sessionPath = path;
    // Subscribed before the first read, so a change made between the two is not missed.
    m_bus.connect(
        QString(), path, kProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    readActive();
}

void LogindWatcher::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                               const QStringList& invalidated,
                                               const QDBusMessage& message) {
    // The signal covers every interface of the object, so changes to others are dropped along with
    // messages from other senders.
    if (!m_logind->isOwner(message) || interface != kSessionInterface) {
        return;
    }
    // A change normally carries the new value. If the property is only listed as invalidated, the
    // value has to be fetched.
    if (const auto found = changed.constFind(QStringLiteral("Active"));
        found != changed.constEnd()) {
        report(found->toBool());
    } else if (invalidated.contains(QStringLiteral("Active"))) {
        readActive();
    }
}

void LogindWatcher::readActive() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, m_sessionPath, kProperties, QStringLiteral("Get"));
    call << kSessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // Get wraps its result in a D-Bus variant, hence the two steps to reach the bool.
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // A failed read leaves m_active as it was. If it was still empty, the next value
                // received becomes the baseline.
                if (!reply.isError()) {
                    report(reply.value().variant().toBool());
                }
            });
}

void LogindWatcher::report(bool active) {
    // The first reading only sets the baseline; afterwards a change to active is the event.
    const std::optional<bool> previous = m_active;
    m_active = active;
    // Readings of true, false, false, true call back once, at the last one. A first reading of
    // true calls nothing, and neither does a repeated true.
    if (previous.has_value() && !*previous && active && m_callbacks.sessionBecameActive) {
        m_callbacks.sessionBecameActive();
    }
}

} // namespace orvel
