#pragma once

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QDBusConnection>
#include <QObject>

#include <algorithm>
#include <map>

namespace orvel {

// Power assertions on a Linux desktop:
//   PreventUserIdleSystemSleep  logind Inhibit("sleep:idle", …, "block")
//   PreventSystemSleep          logind Inhibit("handle-lid-switch", …, "block")
//   PreventUserIdleDisplaySleep org.freedesktop.ScreenSaver Inhibit, given back by its cookie
//   PreventDiskIdle             nothing holds it off; creating it fails
// logind's inhibitor lasts while its descriptor is open, so releasing one closes the descriptor.
// The requests go out without waiting: create answers at once with an id, and an assertion
// released before the service answered is given back as soon as the answer arrives. A request
// the service refuses is logged; its id stays valid and releasing it does nothing.
class LinuxPowerAssertionCenter final : public QObject, public PowerAssertionCenter {
    Q_OBJECT

public:
    LinuxPowerAssertionCenter(QDBusConnection systemBus, QDBusConnection sessionBus,
                              QObject* parent = nullptr);
    // Gives back every assertion still held.
    ~LinuxPowerAssertionCenter() override;

    std::optional<PowerAssertionID> create(const QString& type, const QString& name) override;
    void release(PowerAssertionID id) override;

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
        bool answered = false;
        bool released = false;
        int descriptor = -1;        // a logind inhibitor
        std::optional<uint> cookie; // a screen saver inhibition
    };

    void inhibitWithLogind(PowerAssertionID id, const QString& what, const QString& name);
    void inhibitWithScreenSaver(PowerAssertionID id, const QString& name);
    void giveBack(Assertion& assertion);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::map<PowerAssertionID, Assertion> m_assertions;
    PowerAssertionID m_nextID = 1;
};

} // namespace orvel
