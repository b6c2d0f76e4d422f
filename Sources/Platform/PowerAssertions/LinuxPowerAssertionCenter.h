#pragma once

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <algorithm>
#include <functional>
#include <map>

namespace orvel {

// Power assertions on a Linux desktop:
//   PreventUserIdleSystemSleep  logind Inhibit("sleep:idle", …, "block")
//   PreventSystemSleep          logind Inhibit("handle-lid-switch", …, "block")
//   PreventUserIdleDisplaySleep org.freedesktop.ScreenSaver Inhibit, given back by its cookie; on
//                               GNOME its session manager's Inhibit (idle), which is what GNOME
//                               honours whether or not a screen saver proxy runs
//   PreventDiskIdle             nothing holds it off; creating it fails
// logind's inhibitor lasts while its descriptor is open, so releasing one closes the descriptor.
// The requests go out without waiting: create answers at once with an id (pending), and an
// assertion released before the service answered is given back as soon as the answer arrives.
// Every answer is learnt: granted is held, a refusal is logged and refused (its id stays valid
// and releasing it does nothing), and a service not on the bus leaves it waiting: it is asked
// again as soon as the service's name appears.
class LinuxPowerAssertionCenter final : public QObject, public PowerAssertionCenter {
    Q_OBJECT

public:
    // Who holds off display sleep: the freedesktop screen saver, or GNOME's session manager.
    enum class DisplayInhibitor { screenSaver, gnomeSessionManager };

    LinuxPowerAssertionCenter(QDBusConnection systemBus, QDBusConnection sessionBus,
                              DisplayInhibitor displayInhibitor = DisplayInhibitor::screenSaver,
                              QObject* parent = nullptr);
    // Gives back every assertion still held.
    ~LinuxPowerAssertionCenter() override;

    std::optional<PowerAssertionID> create(const QString& type, const QString& name) override;
    void release(PowerAssertionID id) override;
    [[nodiscard]] PowerAssertionState state(PowerAssertionID id) const override;
    void watch(PowerAssertionID id, std::function<void()> onChange) override;
    // Asks each bus whether its service has an owner; a bus not connected has none.
    void findServices(std::function<void(bool logind, bool displayInhibitor)> answer) override;

    // Assertions created and not yet fully given back (released ones whose answer is still
    // outstanding count).
    [[nodiscard]] int outstandingCount() const { return int(m_assertions.size()); }
    // Requests the services have not answered yet.
    [[nodiscard]] int unansweredCount() const {
        return int(std::count_if(m_assertions.begin(), m_assertions.end(),
                                 [](const auto& entry) { return !entry.second.answered; }));
    }

private:
    struct Assertion {
        // What logind is asked to hold ("sleep:idle", …); empty for the screen saver.
        QString what;
        QString name;
        PowerAssertionState state = PowerAssertionState::pending;
        std::function<void()> onChange;
        bool answered = false;
        bool released = false;
        int descriptor = -1;        // a logind inhibitor
        std::optional<uint> cookie; // a display inhibition
    };

    void inhibitWithLogind(PowerAssertionID id, const QString& what, const QString& name);
    void inhibitDisplaySleep(PowerAssertionID id, const QString& name);
    void giveBack(Assertion& assertion);
    void ask(PowerAssertionID id);
    // Records the answer and tells the watcher; the assertion may be gone afterwards.
    void settle(PowerAssertionID id, PowerAssertionState state);
    // A service's name appeared: the assertions waiting for it are asked again.
    void serviceAppeared(bool logind);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    DisplayInhibitor m_displayInhibitor;
    std::map<PowerAssertionID, Assertion> m_assertions;
    PowerAssertionID m_nextID = 1;
    QDBusServiceWatcher* m_loginWatcher = nullptr;
    QDBusServiceWatcher* m_displayWatcher = nullptr;
};

} // namespace orvel
