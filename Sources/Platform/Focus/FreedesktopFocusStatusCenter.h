#pragma once

#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {

class BusNameOwner;

// Do-not-disturb from the notification service's Inhibited property (services that have one:
// it is true while notifications are held back) and, when given, GNOME's own switch (its
// notification service has no such property). Either one on is do-not-disturb; neither telling
// is no answer. Follows the property's change signal, the service coming and going and the
// GNOME setting's changes. The state may be read from any thread.
//
// GNOME's switch is made (its module opened, its settings read) `gnomeDelay` after the centre,
// or at the first isFocused() on the centre's thread if that comes sooner: the centre is made
// while the application starts, which needs no do-not-disturb state in its first moments.
// Readings on other threads before then go without GNOME's switch.
class FreedesktopFocusStatusCenter final : public QObject, public FocusStatusCenter {
    Q_OBJECT

public:
    // GNOME's switch, called on the centre's thread with what to call when it changes; none: no
    // such switch here.
    using GnomeSwitch =
        std::function<std::unique_ptr<GnomeDoNotDisturb>(GnomeDoNotDisturb::OnChange onChange)>;

    explicit FreedesktopFocusStatusCenter(QDBusConnection bus, GnomeSwitch gnome = {},
                                          std::chrono::milliseconds gnomeDelay = {},
                                          QObject* parent = nullptr);
    ~FreedesktopFocusStatusCenter() override;

    // On the centre's thread, the first call makes GNOME's switch if it is not yet made.
    [[nodiscard]] std::optional<bool> isFocused() const override;
    // GNOME's switch alone as last seen, for readers on any thread (none without GNOME); the
    // reader stays valid after the centre is gone, and then answers none.
    [[nodiscard]] std::function<std::optional<bool>()> gnomeReader() const;

    // The session's centre (the one FocusStatusCenter::system() gives), created on first use on
    // the interface thread.
    [[nodiscard]] static FreedesktopFocusStatusCenter& session();

signals:
    void focusChanged();
    // A switch changed, whether or not the combined state did (GNOME's switch or the Inhibited
    // property alone), or the notification service came, went or changed hands.
    void switchesChanged();

private slots:
    // Taken from any sender (naming the service would make the bus be asked for its owner, and
    // waited for) and kept only from the connection that owns the service's name.
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void makeGnome();
    void refresh();
    void update(std::optional<bool> inhibited);
    void publish();

    QDBusConnection m_bus;
    BusNameOwner* m_serviceOwner;
    GnomeSwitch m_makeGnome; // emptied once called
    QTimer m_gnomeTimer;
    std::unique_ptr<GnomeDoNotDisturb> m_gnome;
    std::optional<bool> m_inhibited;
    // The switches as last told (-1 none, 0 off, 1 on): GNOME's, then the Inhibited property.
    std::pair<int, int> m_toldSwitches{-1, -1};
    // The combined answer for readers on any thread: -1 none, 0 off, 1 on.
    std::atomic<int> m_focused{-1};
    // GNOME's switch alone, the same way; shared with the readers handed out.
    std::shared_ptr<std::atomic<int>> m_gnomeState = std::make_shared<std::atomic<int>>(-1);
    int m_refreshGeneration = 0; // an answer to an older refresh is out of date
};

} // namespace orvel
