/*
 * Publishes the Focus filter on a D-Bus connection and turns each remote call into a short-lived
 * `OrvelFocusFilter` built from the call's arguments. The service keeps no choices of its own:
 * performing writes them to the user defaults, and describing only formats them. The stored
 * connection is present exactly while the registration stands.
 */
#include "App/Intents/FocusFilterService.h"

#include "App/Intents/OrvelFocusFilter.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"

#include <QDBusConnectionInterface>

namespace orvel {

FocusFilterService::FocusFilterService(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults) {
    assertInterfaceThread();
}

FocusFilterService::~FocusFilterService() {
    assertInterfaceThread();
    unregister();
}

bool FocusFilterService::registerOn(QDBusConnection bus) {
    assertInterfaceThread();
    // An earlier registration is given up first, even if the new attempt then fails.
    unregister();
    if (!bus.isConnected()) {
        qCWarning(lcApp) << "odak süzgeci yayınlanamadı: oturum veri yolu yok";
        return false;
    }
    const QString path = QString::fromLatin1(objectPath);
    // The object goes up before the name, so that whoever sees the name appear already finds the
    // object behind it.
    if (!bus.registerObject(
            path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        qCWarning(lcApp) << "odak süzgeci yayınlanamadı: nesne kaydedilemedi";
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(serviceName))) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("odak süzgeci yayınlanamadı: %1").arg(bus.lastError().message());
        // Takes the object down again, so that a failed attempt leaves nothing exported and
        // `m_bus` empty.
        bus.unregisterObject(path);
        return false;
    }
    m_bus = bus;
    return true;
}

void FocusFilterService::unregister() {
    assertInterfaceThread();
    // Empty unless `registerOn` succeeded, so a repeated call, or the destructor's after an
    // explicit one, does nothing.
    if (!m_bus) {
        return;
    }
    m_bus->unregisterService(QString::fromLatin1(serviceName));
    m_bus->unregisterObject(QString::fromLatin1(objectPath));
    m_bus.reset();
}

QString FocusFilterService::title() const {
    return OrvelFocusFilter::title();
}

QStringList FocusFilterService::parameterTitles() const {
    return OrvelFocusFilter::parameterTitles();
}

void FocusFilterService::Perform(bool allowsTakeover, bool allowsNotifications, bool allowsNotch) {
    assertInterfaceThread();
    OrvelFocusFilter{allowsTakeover, allowsNotifications, allowsNotch}.perform(m_defaults);
}

// The returned title is the first D-Bus result; Qt sends the non-const reference `subtitle` as the
// second.
QString FocusFilterService::DisplayRepresentation(bool allowsTakeover, bool allowsNotifications,
                                                  bool allowsNotch, QString& subtitle) {
    assertInterfaceThread();
    const auto representation =
        OrvelFocusFilter{allowsTakeover, allowsNotifications, allowsNotch}.displayRepresentation();
    subtitle = representation.subtitle;
    return representation.title;
}

} // namespace orvel
