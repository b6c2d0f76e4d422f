#pragma once

#include "Platform/Focus/FocusStatusCenter.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace orvel {

// Do-not-disturb from the notification service's Inhibited property (services that have one:
// it is true while notifications are held back). Follows the property's change signal and the
// service coming and going; a service without the property gives no answer.
class FreedesktopFocusStatusCenter final : public QObject, public FocusStatusCenter {
    Q_OBJECT

public:
    explicit FreedesktopFocusStatusCenter(QDBusConnection bus, QObject* parent = nullptr);
    ~FreedesktopFocusStatusCenter() override;

    [[nodiscard]] std::optional<bool> isFocused() const override { return m_focused; }

signals:
    void focusChanged();

private slots:
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void refresh();
    void update(std::optional<bool> focused);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher;
    std::optional<bool> m_focused;
    int m_refreshGeneration = 0; // an answer to an older refresh is out of date
};

} // namespace orvel
