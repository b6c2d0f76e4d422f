/*
 * Answers a lock query from the session bus first and the system bus second, and merges change
 * signals from both into one stream of observer notifications. A failed GetActive call, or a
 * session bus that is not connected, leads to queryLogind, which first gets the session's object
 * path from withSessionPath. Replies normally arrive later through the event loop, but with
 * neither bus connected the completion runs inside queryLocked. m_screenSaverAnswers links the two
 * paths: replies, ActiveChanged and the loss of the service's owner update it, and while it is
 * true logind's property changes are dropped.
 */
#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"

#include "Platform/DBus/BusNameOwner.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace orvel {

namespace {
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString lockedHint = QStringLiteral("LockedHint");

// Sends the call without blocking and hands the finished reply, good or failed, to the handler.
// The context owns the watcher and bounds the connection, so if it is destroyed first the handler
// never runs, nor does a completion stored inside it.
template <typename Handler>
void whenFinished(QObject* context, const QDBusConnection& bus, const QDBusMessage& call,
                  Handler handler) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handler = std::move(handler)](QDBusPendingCallWatcher* pending) mutable {
                         // The watcher is still emitting its signal here, so it can only be
                         // deleted once control is back in the event loop.
                         pending->deleteLater();
                         handler(*pending);
                     });
}
} // namespace

FreedesktopScreenLockSource::FreedesktopScreenLockSource(QDBusConnection sessionBus,
                                                         QDBusConnection systemBus, QObject* parent)
    : QObject(parent)
    , m_sessionBus(std::move(sessionBus))
    , m_systemBus(std::move(systemBus))
    , m_screenSaver(new BusNameOwner(m_sessionBus, screenSaverService, this))
    , m_logind(new BusNameOwner(m_systemBus, loginService, this)) {
    // Once the name has no owner, logind's changes count again. A new owner does not set the flag;
    // only a reply or an accepted signal does.
    connect(m_screenSaver, &BusNameOwner::ownerChanged, this,
            [this](const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    m_screenSaverAnswers = false;
                }
            });
    // The trailing QDBusMessage in the slot's signature makes Qt pass the signal's message along,
    // which onActiveChanged needs to check the sender.
    m_sessionBus.connect(QString(), screenSaverPath, screenSaverService,
                         QStringLiteral("ActiveChanged"), this,
                         SLOT(onActiveChanged(bool, QDBusMessage)));
    // PropertiesChanged is emitted by the session's own object, so its path must be known before
    // subscribing; without a path no subscription is made.
    withSessionPath([this](std::optional<QString> path) {
        if (path) {
            m_systemBus.connect(QString(), *path, propertiesInterface,
                                QStringLiteral("PropertiesChanged"), this,
                                SLOT(onSessionPropertiesChanged(QDBusMessage)));
        }
    });
}

FreedesktopScreenLockSource::~FreedesktopScreenLockSource() = default;

void FreedesktopScreenLockSource::queryLocked(std::function<void(std::optional<bool>)> completion) {
    if (!m_sessionBus.isConnected()) {
        queryLogind(std::move(completion));
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("GetActive"));
    whenFinished(
        this, m_sessionBus, call,
        [this, completion = std::move(completion)](const QDBusPendingCall& pending) mutable {
            const QDBusPendingReply<bool> reply = pending;
            // Every reply refreshes the flag, so one error, a timeout included, lets logind's
            // signals through until the service answers or signals again.
            m_screenSaverAnswers = !reply.isError();
            if (m_screenSaverAnswers) {
                completion(reply.value());
            } else {
                queryLogind(std::move(completion));
            }
        });
}

// Takes up to two round trips, one for the session path and one for the property; once the path is
// cached only the second remains.
void FreedesktopScreenLockSource::queryLogind(std::function<void(std::optional<bool>)> completion) {
    withSessionPath([this,
                     completion = std::move(completion)](std::optional<QString> path) mutable {
        if (!path) {
            completion(std::nullopt);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(loginService, *path, propertiesInterface,
                                                           QStringLiteral("Get"));
        call << sessionInterface << lockedHint;
        whenFinished(this, m_systemBus, call,
                     [completion = std::move(completion)](const QDBusPendingCall& pending) {
                         const QDBusPendingReply<QDBusVariant> reply = pending;
                         const QVariant value =
                             reply.isError() ? QVariant() : reply.value().variant();
                         // Only a real boolean counts as an answer. An error leaves an invalid
                         // QVariant, whose toBool() would give false and pass for an unlocked
                         // screen.
                         completion(value.metaType().id() == QMetaType::Bool
                                        ? std::optional<bool>(value.toBool())
                                        : std::nullopt);
                     });
    });
}

// Runs the continuation at once when the path is cached or the system bus is not connected,
// otherwise when the reply arrives, so callers must cope with both. A failure is not cached, and
// the next call asks again.
void FreedesktopScreenLockSource::withSessionPath(
    std::function<void(std::optional<QString>)> continuation) {
    if (m_sessionPath) {
        continuation(m_sessionPath);
        return;
    }
    if (!m_systemBus.isConnected()) {
        continuation(std::nullopt);
        return;
    }
    // "auto" is the caller's session, or the user's graphical one when the caller has none.
    QDBusMessage call = QDBusMessage::createMethodCall(
        loginService, loginPath, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    whenFinished(this, m_systemBus, call,
                 [this, continuation = std::move(continuation)](const QDBusPendingCall& pending) {
                     const QDBusPendingReply<QDBusObjectPath> reply = pending;
                     if (reply.isError()) {
                         continuation(std::nullopt);
                         return;
                     }
                     m_sessionPath = reply.value().path();
                     continuation(m_sessionPath);
                 });
}

std::unique_ptr<ScreenLockObservation>
FreedesktopScreenLockSource::observe(std::function<void(bool locked)> onChange) {
    return m_observers.add(std::move(onChange));
}

void FreedesktopScreenLockSource::onActiveChanged(bool active, const QDBusMessage& message) {
    if (!m_screenSaver->isOwner(message)) {
        return;
    }
    // An accepted signal proves the service works as well as a reply does; from here on logind's
    // report of the same change is ignored, so observers are not told twice.
    m_screenSaverAnswers = true;
    m_observers.notify(active);
}

void FreedesktopScreenLockSource::onSessionPropertiesChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // The signal carries the interface name, then a map of changed properties; the size check must
    // come before at(0) and at(1) are read.
    if (m_screenSaverAnswers || !m_logind->isOwner(message) || arguments.size() < 2 ||
        arguments.at(0).toString() != sessionInterface) {
        return;
    }
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    // A change that does not include LockedHint, such as one of IdleHint alone, notifies nobody.
    if (const auto found = changed.constFind(lockedHint); found != changed.constEnd()) {
        m_observers.notify(found->toBool());
    }
}

ScreenLockSource& ScreenLockSource::system() {
    // Created once and never deleted, so its destructor does not run during static destruction at
    // exit.
    static auto* source = new FreedesktopScreenLockSource(QDBusConnection::sessionBus(),
                                                          QDBusConnection::systemBus());
    return *source;
}

} // namespace orvel
