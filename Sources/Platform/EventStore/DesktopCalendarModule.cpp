/*
 * Finds out whether the desktop's calendar service can be reached on the session bus and, if so,
 * loads the module that holds its store. open() probes first and loads second, so the module stays
 * closed when the service is missing. lazyStore() puts off both steps by handing open() to a
 * LazyEventStore.
 */
#include "Platform/EventStore/DesktopCalendarModule.h"

#include "OrvelBase/Logging.h"
#include "Platform/EventStore/LazyEventStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

namespace orvel::DesktopCalendarModule {

namespace {

const QString registryService = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

} // namespace

bool isServiceOffered() {
    // The random suffix gives each probe a connection name of its own, since Qt shares connections
    // by name across the process.
    const QString connectionName =
        QStringLiteral("orvel-calendar-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool offered = false;
    QString reason;
    {
        // The bus object is confined to this block so that no reference to the connection is left
        // when disconnectFromBus() runs.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        if (!bus.isConnected()) {
            reason = bus.lastError().message();
        } else if (QDBusConnectionInterface* interface = bus.interface()) {
            offered = interface->isServiceRegistered(registryService).value() ||
                      interface->activatableServiceNames().value().contains(registryService);
            if (!offered) {
                reason = QStringLiteral("%1 oturum veri yolunda yok").arg(registryService);
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!offered) {
        qCInfo(lcEvolution).noquote()
            << QStringLiteral("masaüstü takvim hizmeti yok: %1").arg(reason);
    }
    return offered;
}

std::shared_ptr<EventStore> open(const QStringList& folders) {
    if (!isServiceOffered()) {
        return nullptr;
    }
    const std::expected<void*, QString> found =
        LoadableModule::entry(QString::fromLatin1(name), entry, folders);
    if (!found) {
        qCWarning(lcEvolution).noquote()
            << QStringLiteral("masaüstü takvim modülü açılamadı: %1").arg(found.error());
        return nullptr;
    }
    // The cast must match the signature the module exports; the shared pointer takes ownership of
    // the raw store.
    return std::shared_ptr<EventStore>(reinterpret_cast<Entry>(*found)());
}

std::shared_ptr<EventStore> open() {
    return open(LoadableModule::searchFolders());
}

std::shared_ptr<EventStore> lazyStore() {
    return std::make_shared<LazyEventStore>([] { return open(); });
}

} // namespace orvel::DesktopCalendarModule
