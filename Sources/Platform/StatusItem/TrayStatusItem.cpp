/*
 * Forwards a status item to one of two backends and swaps them as the StatusNotifierWatcher comes
 * and goes. The first install() asks the bus whether the watcher's name has an owner, and the
 * answer picks the StatusNotifierItem or the fallback; later choices follow the service watcher's
 * signals. Each change of backend goes through adopt(), which carries over the stored appearance
 * and the wish to be installed. m_wanted holds that wish, and the handlers do nothing while it is
 * false.
 */
#include "Platform/StatusItem/TrayStatusItem.h"

#include "Platform/StatusItem/StatusNotifierItem.h"
#include "Platform/StatusItem/TrayIconStatusItem.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace orvel {

// Both parts are deferred, so no tray icon is built unless the fallback is really used.
TrayStatusItem::Fallback TrayStatusItem::trayIconFallback() {
    return Fallback{[] { return std::make_unique<TrayIconStatusItem>(); },
                    [] { return TrayIconStatusItem::isTrayAvailable(); }};
}

TrayStatusItem::TrayStatusItem(QString id, QDBusConnection connection, Fallback fallback,
                               QObject* parent)
    : StatusItem(parent)
    , m_id(std::move(id))
    , m_connection(std::move(connection))
    , m_fallback(std::move(fallback)) {
    // Without a bus there is nothing to watch, and install() then goes straight to the fallback.
    if (m_connection.isConnected()) {
        m_serviceWatcher = new QDBusServiceWatcher(
            QString::fromLatin1(StatusNotifierItem::watcherService), m_connection,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
            this);
        connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayStatusItem::onWatcherRegistered);
        connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
                &TrayStatusItem::onWatcherUnregistered);
    }
}

// Each item on a session-bus connection of its own: a tray reads an item at
// "/StatusNotifierItem" of its bus name, and one connection can export that path only once, so
// a second item (the metrics item beside the meeting item) would otherwise never appear.
TrayStatusItem::TrayStatusItem(QString id, QObject* parent)
    : TrayStatusItem(id,
                     QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                   QStringLiteral("orvel-status-item-") + id),
                     trayIconFallback(), parent) {}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::install() {
    if (m_wanted) {
        return;
    }
    m_wanted = true;
    // Makes any answer still on its way from an earlier install out of date.
    ++m_generation;
    // remove() keeps the backend, so a second install() reuses it without asking the bus again.
    if (m_item) {
        m_item->install();
        return;
    }
    chooseInitialBackend();
}

void TrayStatusItem::chooseInitialBackend() {
    if (!m_connection.isConnected()) {
        useFallback();
        return;
    }
    // Asked without blocking: the icon appears one bus round trip later.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QString::fromLatin1(StatusNotifierItem::watcherService);
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation](QDBusPendingCallWatcher* finished) {
                // The watcher is emitting this very signal, so it is deleted from the event loop
                // instead of here.
                finished->deleteLater();
                // Drops the answer if the item was removed, installed anew or given a backend in
                // the meantime. After install, remove and install, the first answer holds
                // generation 1 while m_generation is 2, so only the second one decides.
                if (!m_wanted || generation != m_generation || m_item) {
                    return;
                }
                QDBusPendingReply<bool> reply = *finished;
                // A failed call counts as no watcher.
                if (!reply.isError() && reply.value()) {
                    useStatusNotifier();
                } else {
                    useFallback();
                }
            });
}

void TrayStatusItem::useStatusNotifier() {
    adopt(std::make_unique<StatusNotifierItem>(m_id, m_connection), Backend::statusNotifier);
}

void TrayStatusItem::useFallback() {
    // With no way to make a fallback the current backend stays; if there is none, a watcher that
    // registers later can still supply one.
    if (!m_fallback.make) {
        return;
    }
    adopt(m_fallback.make(), Backend::trayIcon);
}

// Replaces the backend. The label abilities are noted first because the old item is gone by the
// time they are compared.
void TrayStatusItem::adopt(std::unique_ptr<StatusItem> item, Backend kind) {
    const bool showedLabel = showsLabel();
    const bool drewLabel = drawsLabel();
    if (m_item) {
        // Taken down before its successor is installed, so that the two do not show side by side.
        m_item->remove();
    }
    // Destroys the old item. The kind must change along with it, since statusNotifierItem() casts
    // on the strength of m_backendKind.
    m_item = std::move(item);
    m_backendKind = kind;
    if (!m_item) {
        m_backendKind = Backend::none;
        return;
    }
    connect(m_item.get(), &StatusItem::activated, this, &StatusItem::activated);
    connect(m_item.get(), &StatusItem::capabilitiesChanged, this, &StatusItem::capabilitiesChanged);
    // Set before install(), so the new backend has its icon and texts from the start.
    m_item->setAppearance(m_appearance);
    if (m_wanted) {
        m_item->install();
    }
    // Callers hear of the swap only if it changes how the label is shown, for example when an item
    // that shows labels gives way to the tray icon.
    if (showedLabel != showsLabel() || drewLabel != drawsLabel()) {
        emit capabilitiesChanged();
    }
}

void TrayStatusItem::onWatcherRegistered() {
    if (!m_wanted) {
        return;
    }
    // A newly started watcher does not know the items of the one before it, so an existing
    // StatusNotifierItem registers again. With the fallback or no backend, the item moves to the
    // watcher; an initial bus answer still pending then finds m_item set and is ignored.
    if (auto* item = statusNotifierItem()) {
        item->registerWithWatcher();
    } else {
        useStatusNotifier();
    }
}

void TrayStatusItem::onWatcherUnregistered() {
    // A tray that restarts comes back under the same name; only move to the XEmbed tray when
    // one is there to take the icon.
    if (m_wanted && m_backendKind == Backend::statusNotifier && m_fallback.isAvailable &&
        m_fallback.isAvailable()) {
        useFallback();
    }
}

// The backend is only taken down, not destroyed, and clearing m_wanted also voids a bus answer
// that is still pending.
void TrayStatusItem::remove() {
    if (!m_wanted) {
        return;
    }
    m_wanted = false;
    if (m_item) {
        m_item->remove();
    }
}

void TrayStatusItem::setAppearance(const StatusItemAppearance& appearance) {
    // Kept even without a backend, because adopt() hands it to whichever one comes next.
    m_appearance = appearance;
    if (m_item) {
        m_item->setAppearance(appearance);
    }
}

// False until a backend is chosen; adopt() announces it when the answer changes.
bool TrayStatusItem::showsLabel() const {
    return m_item && m_item->showsLabel();
}

bool TrayStatusItem::drawsLabel() const {
    return m_item && m_item->drawsLabel();
}

StatusItemPlacement TrayStatusItem::placement() const {
    if (!m_item) {
        // Tells apart an item that waits for the bus answer or a usable tray from one that nobody
        // installed.
        return {false, m_wanted ? QStringLiteral("still looking for a tray")
                                : QStringLiteral("not installed")};
    }
    return m_item->placement();
}

std::optional<QRect> TrayStatusItem::geometry() const {
    return m_item ? m_item->geometry() : std::nullopt;
}

StatusNotifierItem* TrayStatusItem::statusNotifierItem() const {
    return m_backendKind == Backend::statusNotifier ? static_cast<StatusNotifierItem*>(m_item.get())
                                                    : nullptr;
}

} // namespace orvel
