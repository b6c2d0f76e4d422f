/*
 * Sends due notifications to the desktop's service as D-Bus Notify calls and turns the service's
 * signals back into responses. A presented notification passes through a capability query, the
 * Notify call and its answer; the returned id then keys it in m_shown and m_shownOrder until a
 * signal, an expiry, a removal or a new service owner takes it out. Signals that arrive ahead of
 * the Notify answer wait in m_earlySignals, and notifications that found no service wait in
 * m_undelivered. Shown ids and unanswered closes together form the JSON record, which is not
 * written until the bus has given its id.
 */
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "Platform/DBus/BusNameOwner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// The reason NotificationClosed gives when the user dismissed the notification.
constexpr uint closedByUser = 2;

// The freedesktop urgency for each level. Critical is the one urgency that desktops let through
// do-not-disturb, and most servers keep such a notification on screen until it is closed, so
// only the critical level gets it; a time-sensitive notice is normal and expires.
uchar urgency(NotificationInterruptionLevel level) {
    switch (level) {
    case NotificationInterruptionLevel::passive:
        return 0;
    case NotificationInterruptionLevel::active:
    case NotificationInterruptionLevel::timeSensitive:
        return 1;
    case NotificationInterruptionLevel::critical:
        return 2;
    }
    // Reached when the level matches none of the cases above; it then counts as normal urgency.
    return 1;
}

// Milliseconds until the notification expires; -1 (the server's own choice) without a date.
int expireTimeout(const NotificationContent& content, Date now) {
    if (!content.expirationDate) {
        return -1;
    }
    // Rounding up keeps the notification from expiring ahead of its date: 1.2345 s left becomes
    // 1235 ms, not 1234.
    const double milliseconds = std::ceil((*content.expirationDate - now) * 1000);
    // A date already past lands here too: 3 s ago gives -3000 and so a timeout of 1 ms. Written as
    // a negation, the test also catches NaN.
    if (!(milliseconds >= 1)) {
        return 1; // 0 would mean "never"
    }
    // Compared as a double before the cast, because converting a value beyond int's range is
    // undefined. 30 days would be 2,592,000,000 ms and is held to 2,147,483,647, a little under 25
    // days.
    return milliseconds >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                           : static_cast<int>(milliseconds);
}

// The errors that say nobody answers for the service name, as opposed to a server that refused.
bool meansNoService(QDBusError::ErrorType type) {
    // A server that does not answer in time counts as absent, so onNotifyAnswered keeps its
    // notification for the next owner of the name instead of dropping it.
    switch (type) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

// Addressed to the well-known name, so whichever connection owns it at that moment answers.
// closeOnService builds its own message because it must reach one particular connection.
QDBusMessage serviceCall(const QString& method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(FreedesktopUserNotificationCenter::serviceName),
        QString::fromLatin1(FreedesktopUserNotificationCenter::objectPath), interfaceName, method);
}

} // namespace

FreedesktopUserNotificationCenter::FreedesktopUserNotificationCenter(QDBusConnection bus,
                                                                     Scheduler& scheduler,
                                                                     std::function<Date()> now,
                                                                     QString recordPath,
                                                                     QObject* parent)
    : QObject(parent)
    , ScheduledNotificationCenter(scheduler, std::move(now))
    , m_bus(std::move(bus))
    , m_serviceOwner(new BusNameOwner(m_bus, QString::fromLatin1(serviceName), this))
    , m_recordPath(std::move(recordPath)) {
    // newOwner is empty when the name has lost its owner, and onServiceOwnerChanged handles that
    // case as well as a new server.
    connect(m_serviceOwner, &BusNameOwner::ownerChanged, this,
            [this](const QString&, const QString& newOwner) { onServiceOwnerChanged(newOwner); });
    const QString path = QString::fromLatin1(objectPath);
    // QtDBus fills a trailing QDBusMessage parameter with the signal's message, and the slots need
    // it to check the sender. The SLOT strings are matched at run time, so a changed slot
    // signature must be changed here too; the compiler will not notice a mismatch.
    m_bus.connect(QString(), path, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvokedSignal(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), path, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosedSignal(uint, uint, QDBusMessage)));
    // Without a path m_recordReady stays false and writeRecord returns at once, so this center
    // keeps no file.
    if (!m_recordPath.isEmpty()) {
        readLeftovers();
    }
}

FreedesktopUserNotificationCenter::~FreedesktopUserNotificationCenter() = default;

void FreedesktopUserNotificationCenter::notificationSettings(
    std::function<void(NotificationSettings)> completion) {
    // With no connection the completion runs before this method returns; otherwise it runs from
    // the event loop once the service has answered. Callers must cope with both.
    if (!m_bus.isConnected()) {
        completion({NotificationAuthorizationStatus::denied, NotificationAlertStyle::none});
        return;
    }
    // The center is the watcher's parent and the context of the connection, so if it is destroyed
    // while the call is open, the completion is not run.
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // A service that answers shows notifications as banners that time out.
                completion(call->isError()
                               ? NotificationSettings{NotificationAuthorizationStatus::denied,
                                                      NotificationAlertStyle::none}
                               : NotificationSettings{NotificationAuthorizationStatus::authorized,
                                                      NotificationAlertStyle::banner});
            });
}

void FreedesktopUserNotificationCenter::requestAuthorization(
    NotificationAuthorizationOptions,
    std::function<void(std::expected<bool, UserNotificationError>)> completion) {
    // refusal looks at the connection and not at its argument, so an empty request is enough here.
    if (auto error = refusal({})) {
        completion(std::unexpected(std::move(*error)));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // The user is not asked: an answer to GetServerInformation counts as granted. A
                // service that fails to answer gives false, while the error value is kept for a
                // missing bus connection.
                completion(!call->isError());
            });
}

std::optional<UserNotificationError>
FreedesktopUserNotificationCenter::refusal(const NotificationRequest&) {
    // This is about the bus and not the service. With a bus but no service the request is let
    // through, and its notification ends up in m_undelivered once Notify fails.
    if (m_bus.isConnected()) {
        return std::nullopt;
    }
    return UserNotificationError{UserNotificationError::Code::serviceConnectionInterrupted,
                                 QStringLiteral("oturum veri yoluna bağlantı yok")};
}

void FreedesktopUserNotificationCenter::present(const DeliveredNotification& notification,
                                                NotificationPresentationOptions options) {
    // Options that ask for sound alone end here as well.
    if (!options.banner && !options.list) {
        return; // the delegate wants it neither on screen nor in the list
    }
    // onServiceOwnerChanged sends kept notifications through here again, and some may have expired
    // during the wait.
    if (hasExpired(notification.request)) {
        return;
    }
    // Captured by value, because the answer may arrive long after the caller's references are
    // gone.
    withCapabilities([this, notification, options](const QStringList& capabilities) {
        notify(notification, options, capabilities);
    });
}

void FreedesktopUserNotificationCenter::withCapabilities(
    std::function<void(const QStringList&)> continuation) {
    // With cached capabilities the continuation runs before this method returns. Calls made while
    // a query is still open send a query of their own.
    if (m_capabilities) {
        continuation(*m_capabilities);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, continuation = std::move(continuation)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                // A failed query does not end the delivery: Notify still goes out, and its own
                // answer decides whether the notification is shown, kept or dropped.
                if (reply.isError()) {
                    continuation({}); // plain text is safe with any server; ask again next time
                    return;
                }
                m_capabilities = reply.value();
                continuation(*m_capabilities);
            });
}

void FreedesktopUserNotificationCenter::notify(const DeliveredNotification& notification,
                                               NotificationPresentationOptions options,
                                               const QStringList& capabilities) {
    const NotificationRequest& request = notification.request;
    const NotificationContent& content = request.content;
    // Clicking the notification itself is the "default" action. Servers that list actions show
    // its label too, so it needs one: an empty label is drawn as a bare mark.
    QStringList actions{QStringLiteral("default"),
                        localized("NotificationsKit", QStringLiteral("Aç"))};
    // Actions travel as a flat list of key and label pairs, so a category with one action "reply"
    // titled "Reply" gives default, Aç, reply, Reply. The key comes back as actionKey in
    // ActionInvoked. An unknown category leaves just the default pair.
    if (const auto found = category(content.categoryIdentifier)) {
        for (const NotificationAction& action : found->actions) {
            actions << action.identifier << action.title;
        }
    }
    // The desktop entry lets the server group our notifications under the application, show its
    // name and icon and apply the user's per-application settings.
    const QString applicationID = QString::fromUtf8(Orvel::bundleIdentifier);
    // urgency() returns uchar so that the variant is marshalled as a D-Bus byte, the type the
    // notification specification gives this hint.
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(urgency(content.interruptionLevel))},
        {QStringLiteral("desktop-entry"), applicationID}};
    // Leaving out sound-name would still let the server play a sound of its own, so silence is
    // asked for explicitly.
    if (options.sound && content.playsDefaultSound) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // Servers with markup would read "Q&A" or "<3" as broken markup.
    const QString body = capabilities.contains(QStringLiteral("body-markup"))
                             ? content.body.toHtmlEscaped()
                             : content.body;
    // The arguments must keep the order and types of Notify's signature, susssasa{sv}i. uint(0) is
    // the id to replace, meaning a new notification; a plain 0 would be marshalled as a signed
    // integer. The title is not escaped, because markup applies to the body alone.
    QDBusMessage call = serviceCall(QStringLiteral("Notify"));
    call << QStringLiteral("Orvel") << uint(0) << applicationID << content.title << body << actions
         << hints << expireTimeout(content, now());
    // Raised before the call goes out and lowered in onNotifyAnswered whatever the outcome. While
    // it is above zero, signals about unknown ids are kept, since one of the open calls may turn
    // out to have made the id.
    ++m_notifyCallsInFlight;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification, options](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                onNotifyAnswered(notification, options, call->reply());
            });
}

void FreedesktopUserNotificationCenter::onNotifyAnswered(const DeliveredNotification& notification,
                                                         NotificationPresentationOptions options,
                                                         const QDBusMessage& reply) {
    --m_notifyCallsInFlight;
    const QDBusPendingReply<uint> answer(reply);
    if (answer.isError()) {
        if (meansNoService(answer.error().type())) {
            keepUndelivered(notification, options);
        } else {
            // The service is there and refused this one; asking again would be refused too.
            qCWarning(lcNotificationService).noquote()
                << "bildirim gösterilemedi:" << notification.request.identifier
                << answer.error().message();
        }
    } else {
        m_lostService = false;
        // This must come before the replay, because the signal handlers look the id up in m_shown.
        // reply.service() is the unique name of the connection that answered, which later tells
        // closeOnService where to send the close.
        remember(answer.value(), notification, reply.service());
        replayEarlySignals(answer.value());
    }
    if (m_notifyCallsInFlight == 0) {
        // Every id we will ever hear of is known now: the rest were about others' notifications.
        m_earlySignals.clear();
    }
}

void FreedesktopUserNotificationCenter::keepUndelivered(const DeliveredNotification& notification,
                                                        NotificationPresentationOptions options) {
    // The flag is still false at the first failure, so an outage is logged once however many
    // notifications it holds up. A successful Notify or a new owner clears it.
    if (!m_lostService) {
        qCCritical(lcNotificationService).noquote()
            << "bildirim servisi yok; bildirimler servis dönünce gösterilecek:"
            << notification.request.identifier;
    }
    m_lostService = true;
    m_undelivered.push_back(Undelivered{notification, options});
}

void FreedesktopUserNotificationCenter::onServiceOwnerChanged(const QString& newOwner) {
    // Another server has other capabilities and other notification ids; the old one's
    // notifications went with it.
    m_capabilities.reset();
    m_shown.clear();
    m_shownOrder.clear();
    // Closes addressed to another connection are dropped with that connection's ids. An empty
    // newOwner therefore clears the whole list, as closeOnService does not add entries without a
    // server.
    std::erase_if(m_closing, [&](const Closing& closing) { return closing.server != newOwner; });
    writeRecord();
    if (newOwner.isEmpty()) {
        return;
    }
    m_lostService = false;
    // The list is taken out before the loop because present can lead back to keepUndelivered,
    // which appends to m_undelivered. A notification that fails again waits there for the next
    // owner.
    std::vector<Undelivered> waiting = std::exchange(m_undelivered, {});
    for (const Undelivered& entry : waiting) {
        present(entry.notification, entry.options);
    }
}

void FreedesktopUserNotificationCenter::remember(uint id, const DeliveredNotification& notification,
                                                 const QString& server) {
    // m_shown and m_shownOrder must hold the same ids, each once in the order; the at() calls
    // elsewhere rely on it. An id that is already known is overwritten and keeps its place.
    if (!m_shown.contains(id)) {
        m_shownOrder.push_back(id);
    }
    Shown& shown = m_shown[id];
    shown.notification = notification;
    shown.server = server;
    // An overwritten entry may still carry the timer of its earlier notification, which would
    // close the new one at the old date.
    shown.expiry.cancel();
    if (const std::optional<Date>& expiration = notification.request.content.expirationDate) {
        // The center closes the notification itself, since a server may keep it on screen past the
        // timeout given to Notify. A date already past gives a delay of 0.
        shown.expiry = scheduler().after(std::max(0.0, *expiration - now()), [this, id] {
            // Looked up again by id when the timer runs, as the notification may have been
            // answered, removed or evicted by then.
            const auto found = m_shown.find(id);
            if (found != m_shown.end()) {
                const QString owner = found->second.server;
                take(id);
                closeOnService(id, owner);
            }
        });
    }
    // The oldest goes first: with 256 remembered, the 257th pushes out the first. Later signals
    // about an evicted id find nothing in m_shown and bring no response.
    while (m_shownOrder.size() > static_cast<std::size_t>(rememberedNotifications)) {
        m_shown.erase(m_shownOrder.front());
        m_shownOrder.pop_front();
    }
    writeRecord();
}

std::optional<DeliveredNotification> FreedesktopUserNotificationCenter::take(uint id) {
    // Removes the id from the map and the order together and rewrites the record. No value means
    // that the id is not ours, is not known yet or has already been dealt with, which is how a
    // second signal about one notification is ignored.
    const auto found = m_shown.find(id);
    if (found == m_shown.end()) {
        return std::nullopt;
    }
    DeliveredNotification notification = found->second.notification;
    m_shown.erase(found);
    std::erase(m_shownOrder, id);
    writeRecord();
    return notification;
}

void FreedesktopUserNotificationCenter::closeOnService(uint id, const QString& server) {
    // A record entry without a server name reads back as an empty string, which leaves no
    // connection to send the close to.
    if (server.isEmpty()) {
        return;
    }
    // Listed before the call is sent, so the id stays in the record until the server answers. If
    // this run ends first, the next one reads the entry and sends the close again.
    m_closing.push_back(Closing{id, server});
    writeRecord();
    // To the connection that showed it: under the well-known name another server could close
    // a notification of its own that happens to have the same id.
    QDBusMessage call =
        QDBusMessage::createMethodCall(server, QString::fromLatin1(objectPath), interfaceName,
                                       QStringLiteral("CloseNotification"));
    call << id;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, server](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                // An error answer removes the entry too, so a refused close is not repeated at the
                // next launch. Both id and server must match, because two servers can give out the
                // same id.
                std::erase_if(m_closing, [&](const Closing& closing) {
                    return closing.id == id && closing.server == server;
                });
                writeRecord();
            });
}

void FreedesktopUserNotificationCenter::deliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    QList<DeliveredNotification> delivered;
    for (const uint id : m_shownOrder) {
        delivered.append(m_shown.at(id).notification);
    }
    // Notifications waiting for a service are past due, so they are reported as delivered, after
    // the ones on screen.
    for (const Undelivered& entry : m_undelivered) {
        delivered.append(entry.notification);
    }
    completion(std::move(delivered));
}

void FreedesktopUserNotificationCenter::removeDeliveredNotifications(
    const QStringList& identifiers) {
    // A waiting notification has no id to close, so forgetting it is enough.
    std::erase_if(m_undelivered, [&](const Undelivered& entry) {
        return identifiers.contains(entry.notification.request.identifier);
    });
    // Walks a copy because take erases from m_shownOrder. It removes just the id in hand, so at()
    // still finds the ids that follow.
    const std::deque<uint> shownOrder = m_shownOrder;
    for (const uint id : shownOrder) {
        const Shown& shown = m_shown.at(id);
        if (identifiers.contains(shown.notification.request.identifier)) {
            // Copied out because take destroys the entry that shown refers to.
            const QString server = shown.server;
            take(id);
            closeOnService(id, server);
        }
    }
}

void FreedesktopUserNotificationCenter::onActionInvokedSignal(uint id, const QString& actionKey,
                                                              const QDBusMessage& message) {
    // Another client could otherwise answer our notifications in the user's name.
    if (m_serviceOwner->isOwner(message)) {
        onActionInvoked(id, actionKey);
    }
}

void FreedesktopUserNotificationCenter::onNotificationClosedSignal(uint id, uint reason,
                                                                   const QDBusMessage& message) {
    // A close from some other connection would make the center forget a notification that is still
    // on screen.
    if (m_serviceOwner->isOwner(message)) {
        onNotificationClosed(id, reason);
    }
}

void FreedesktopUserNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    // Forgetting the notification here also ignores the NotificationClosed that servers send
    // after an action, which must not read as a dismissal.
    const auto shown = m_shown.find(id);
    // Read before take erases the entry. For an unknown id it stays empty and unused, as the
    // method returns below.
    const QString server = shown != m_shown.end() ? shown->second.server : QString();
    const auto notification = take(id);
    if (!notification) {
        if (m_notifyCallsInFlight > 0) {
            m_earlySignals.push_back(EarlySignal{id, false, actionKey, 0});
        }
        return;
    }
    // Answered, it has done its work; many servers keep a notification on screen after an
    // action until it is closed. The record keeps the close for the next run should this one
    // end first.
    closeOnService(id, server);
    // "default" is the key that notify gave to a click on the notification itself; other keys are
    // passed on as the category's action identifiers. By now the notification is out of m_shown,
    // so code that respond runs no longer finds it among the delivered ones.
    respond(*notification,
            actionKey == QStringLiteral("default") ? defaultActionIdentifier() : actionKey);
}

void FreedesktopUserNotificationCenter::onNotificationClosed(uint id, uint reason) {
    const auto notification = take(id);
    if (!notification) {
        // A server may send this before its answer to the Notify call that made the id.
        if (m_notifyCallsInFlight > 0) {
            m_earlySignals.push_back(EarlySignal{id, true, {}, reason});
        }
        return;
    }
    // An expiry or a close requested by the application just drops the notification, since the
    // user made no choice.
    if (reason != closedByUser) {
        return;
    }
    // The category is looked up now rather than when the notification was shown, so the current
    // registration decides whether a dismissal is reported.
    const auto found = category(notification->request.content.categoryIdentifier);
    if (found && found->reportsDismissal) {
        respond(*notification, dismissActionIdentifier());
    }
}

void FreedesktopUserNotificationCenter::replayEarlySignals(uint id) {
    // Matching signals are taken out first, because the handlers may append to m_earlySignals.
    // With an early action and an early close for one id, the action takes the notification, and
    // the close finds it gone and is put back if another Notify is still open.
    std::vector<EarlySignal> early;
    std::erase_if(m_earlySignals, [&](const EarlySignal& signal) {
        if (signal.id != id) {
            return false;
        }
        early.push_back(signal);
        return true;
    });
    for (const EarlySignal& signal : early) {
        if (signal.closed) {
            onNotificationClosed(signal.id, signal.reason);
        } else {
            onActionInvoked(signal.id, signal.actionKey);
        }
    }
}

// MARK: the record

QString FreedesktopUserNotificationCenter::defaultRecordPath() {
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory specification has relative paths ignored, so a value such as state/x
    // falls back to the default just as an unset variable does.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome)) {
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return stateHome + QStringLiteral("/Orvel/notifications.json");
}

void FreedesktopUserNotificationCenter::readLeftovers() {
    QFile file(m_recordPath);
    std::vector<Closing> leftovers;
    QString bus;
    // A missing or malformed file gives no leftovers, but the bus is still asked for its id below,
    // because writeRecord waits for it.
    if (file.open(QIODevice::ReadOnly)) {
        m_writtenRecord = file.readAll();
        const QJsonObject record = QJsonDocument::fromJson(m_writtenRecord).object();
        bus = record[QStringLiteral("bus")].toString();
        for (const QJsonValue& entry : record[QStringLiteral("notifications")].toArray()) {
            const QJsonObject object = entry.toObject();
            // A missing or non-numeric id reads as 0, which is not a valid notification id. The
            // upper bound of 4294967295 keeps the cast to uint from wrapping a larger number onto
            // another notification's id.
            const qint64 id = object[QStringLiteral("id")].toInteger();
            if (id > 0 && id <= std::numeric_limits<uint>::max()) {
                leftovers.push_back(
                    Closing{static_cast<uint>(id), object[QStringLiteral("server")].toString()});
            }
        }
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, bus, leftovers](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QString> reply = *answered;
                if (reply.isError()) {
                    return; // no bus: nothing can be closed, and the record stays as it is
                }
                // The bus id has to be set before m_recordReady lets writeRecord through, and both
                // before the closes below, since closeOnService writes the record.
                m_busID = reply.value();
                m_recordReady = true;
                // Ids from another bus (another login) belong to other notifications now.
                if (bus == m_busID) {
                    for (const Closing& leftover : leftovers) {
                        closeOnService(leftover.id, leftover.server);
                    }
                }
                // Needed even without leftovers: it replaces a record from another bus and takes
                // in notifications shown while GetId was open, whose own writes were skipped.
                writeRecord();
            });
}

void FreedesktopUserNotificationCenter::writeRecord() {
    if (m_recordPath.isEmpty() || !m_recordReady) {
        return;
    }
    QJsonArray notifications;
    // Shown notifications and open closes share one array, and readLeftovers treats them alike,
    // using just id and server. One shown notification gives
    // {"bus":"b1","notifications":[{"id":7,"request":"meeting","server":":1.42"}]}.
    for (const uint id : m_shownOrder) {
        const Shown& shown = m_shown.at(id);
        notifications.append(
            QJsonObject{{QStringLiteral("id"), static_cast<qint64>(id)},
                        {QStringLiteral("server"), shown.server},
                        {QStringLiteral("request"), shown.notification.request.identifier}});
    }
    for (const Closing& closing : m_closing) {
        notifications.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(closing.id)},
                                         {QStringLiteral("server"), closing.server}});
    }
    const QByteArray record =
        QJsonDocument(QJsonObject{{QStringLiteral("bus"), m_busID},
                                  {QStringLiteral("notifications"), notifications}})
            .toJson(QJsonDocument::Compact);
    // The existence check brings the file back if it was deleted while its content stayed the
    // same.
    if (record == m_writtenRecord && QFileInfo::exists(m_recordPath)) {
        return;
    }
    QDir().mkpath(QFileInfo(m_recordPath).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so an interrupted write
    // leaves the previous record whole.
    QSaveFile file(m_recordPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(record);
    if (!file.commit()) {
        qCWarning(lcNotificationService).noquote()
            << "bildirim kaydı yazılamadı:" << m_recordPath << file.errorString();
        return;
    }
    // Updated after a successful commit alone, so that a failed write is tried again at the next
    // call instead of being taken for unchanged.
    m_writtenRecord = record;
}

} // namespace orvel
