#pragma once

#include "Platform/StatusItem/StatusNotifierTypes.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>

namespace orvel::testsupport {

// Waits until `item` has no call to the bus outstanding: every answer it asked for (whether it is
// registered, whether a tray host shows it) has been handled.
inline bool waitUntilAnswered(const QObject& item) {
    return waitUntil([&] { return item.findChildren<QDBusPendingCallWatcher*>().isEmpty(); });
}

// Talks to the tray of the test services' status-notifier-watcher mode: which items it shows and
// what it last read of them. Control calls are waited for on the event loop, because the tray
// calls back into this process (to read the item's properties) while it answers.
class TrayControl final {
public:
    static QString mode() { return QStringLiteral("status-notifier-watcher"); }

    TrayControl() = default;
    explicit TrayControl(const TestServices* services)
        : m_services(services) {}
    // The tray to talk to from now on, e.g. after a restart.
    void use(const TestServices* services) { m_services = services; }

    QVariant call(const QString& method, const QVariantList& arguments = {}) const {
        return m_services != nullptr ? m_services->controlValue(mode(), method, arguments)
                                     : QVariant();
    }

    QStringList items() const { return call(QStringLiteral("Items")).toStringList(); }

    int fetchCount(const QString& service) const {
        const QVariant count = call(QStringLiteral("FetchCount"), {service});
        return count.isValid() ? count.toInt() : -1;
    }

    QVariant property(const QString& service, const QString& name) const {
        return call(QStringLiteral("Property"), {service, name});
    }

    template <typename T> T decoded(const QString& service, const QString& name) const {
        return qdbus_cast<T>(property(service, name).value<QDBusArgument>());
    }

    bool waitForItem(const QString& service, bool present = true) const {
        return waitUntil([&] { return items().contains(service) == present; });
    }

private:
    const TestServices* m_services = nullptr;
};

} // namespace orvel::testsupport
