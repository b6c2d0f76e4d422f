#pragma once

#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class BusNameOwner;

// Do-not-disturb from the notification service's Inhibited property (services that have one:
// it is true while notifications are held back) and, when given, GNOME's own switch (its
// notification service has no such property). Either one on is do-not-disturb; neither telling
// is no answer. Follows the property's change signal, the service coming and going and the
// GNOME setting's changes. The state may be read from any thread.
class FreedesktopFocusStatusCenter final : public QObject, public FocusStatusCenter {
    Q_OBJECT

public:
    explicit FreedesktopFocusStatusCenter(QDBusConnection bus,
                                          std::unique_ptr<GnomeDoNotDisturb> gnome = nullptr,
                                          QObject* parent = nullptr);
    ~FreedesktopFocusStatusCenter() override;

    [[nodiscard]] std::optional<bool> isFocused() const override;
    // GNOME's switch alone as last seen, for readers on any thread (none without GNOME); the
    // reader stays valid after the centre is gone, and then answers none.
    [[nodiscard]] std::function<std::optional<bool>()> gnomeReader() const;

    // The session's centre (the one FocusStatusCenter::system() gives), created on first use on
    // the interface thread.
    [[nodiscard]] static FreedesktopFocusStatusCenter& session();

signals:
    void focusChanged();

private slots:
    // Taken from any sender (naming the service would make the bus be asked for its owner, and
    // waited for) and kept only from the connection that owns the service's name.
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void refresh();
    void update(std::optional<bool> inhibited);
    void publish();

    QDBusConnection m_bus;
    BusNameOwner* m_serviceOwner;
    std::unique_ptr<GnomeDoNotDisturb> m_gnome;
    std::optional<bool> m_inhibited;
    // The combined answer for readers on any thread: -1 none, 0 off, 1 on.
    std::atomic<int> m_focused{-1};
    // GNOME's switch alone, the same way; shared with the readers handed out.
    std::shared_ptr<std::atomic<int>> m_gnomeState = std::make_shared<std::atomic<int>>(-1);
    int m_refreshGeneration = 0; // an answer to an older refresh is out of date
};

} // namespace orvel
